/*
 * Rebuilds the persistent data fields of a runtime data module's closed datasets from their
 * current field definitions, then opens those datasets. Each new field takes over the component
 * name and writable published settings of the old data field with the same field name. Display
 * labels come from "name=label" lines. ApplyFieldDisplayLabels applies the same labels to one
 * dataset's existing fields without rebuilding them.
 */
#include "datasetup/opendatasets.h"

#include "datasetup/runtimedatamodule.h"
#include "platform/data/dataset.h"

#include <QMetaProperty>
#include <QPointer>
#include <QVariantMap>

namespace korvel {

namespace {

// What a stored data field carries that its replacement keeps.
struct StoredField
{
    QString componentName;
    QString fieldName;
    QVariantMap settings;
};

bool isIdentity(const char *name)
{
    // These properties describe the column itself, so they are taken from the new definition
    // rather than copied over.
    static const char *const skipped[] = {"FieldName", "FieldKind", "DataSet", "Size", "Index",
                                          "Calculated", "Lookup", "Required"};
    for (const char *s : skipped)
        if (qstrcmp(name, s) == 0)
            return true;
    return false;
}

StoredField remember(const TField *field)
{
    StoredField s{field->objectName(), field->FieldName(), {}};
    for (const QMetaProperty &p : publishedProperties(field->metaObject()))
        if (!isIdentity(p.name()) && p.isWritable())
            s.settings.insert(QString::fromLatin1(p.name()), p.read(field));
    return s;
}

void restore(TField *field, const StoredField &stored)
{
    field->setObjectName(stored.componentName);
    const QMetaObject *meta = field->metaObject();
    for (auto it = stored.settings.cbegin(); it != stored.settings.cend(); ++it) {
        const int i = meta->indexOfProperty(it.key().toLatin1().constData());
        // Settings whose property is missing or read-only on the new field's class are skipped.
        if (i >= 0 && meta->property(i).isWritable())
            meta->property(i).write(field, it.value());
    }
}

QString labelFor(const QStringList &labels, const TDataSet *dataSet, const QString &fieldName)
{
    if (labels.isEmpty())
        return {};
    // The bare field name is tried against every line before the table-qualified forms. With
    // TableName "orders", "CUSTNO=Customer" matches field "CustNo", and so does
    // "'orders'.custno=Customer", since the comparison ignores case. The label is everything after
    // the first "=". A line that starts with "=" never matches.
    QStringList keys{fieldName};
    const QString table = dataSet->property("TableName").toString();
    if (!table.isEmpty()) {
        keys << QLatin1Char('"') + table + QStringLiteral("\".") + fieldName
             << QLatin1Char('\'') + table + QStringLiteral("'.") + fieldName;
    }
    for (const QString &key : std::as_const(keys)) {
        for (const QString &line : labels) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
    }
    return {};
}

void rebuildFields(TRuntimeDatamodule &dataModule, TDataSet *dataSet, const QStringList &labels)
{
    QList<StoredField> stored;
    const QList<TField *> fields = dataSet->Fields();
    for (TField *f : fields) {
        // Only data fields are deleted and rebuilt; calculated and lookup fields stay in place.
        if (f->FieldKind() != fkData)
            continue;
        stored.append(remember(f));
        delete f;
    }
    dataSet->UpdateFieldDefs();
    const TFieldDefs defs = dataSet->FieldDefs();
    for (const TFieldDef &def : defs) {
        // A definition that already has a field, such as a kept non-data field of the same name,
        // gets no new one.
        if (dataSet->FindField(def.Name))
            continue;
        TField *field = dataSet->CreatePersistentField(def, &dataModule);
        for (const StoredField &s : std::as_const(stored)) {
            // The first stored field whose field name matches, ignoring case, supplies the old
            // name and settings.
            if (s.fieldName.compare(def.Name, Qt::CaseInsensitive) == 0) {
                restore(field, s);
                break;
            }
        }
        const QString label = labelFor(labels, dataSet, def.Name);
        if (!label.isEmpty())
            field->SetDisplayLabel(label);
    }
}

} // namespace

void OpenDatasets(TRuntimeDatamodule &dataModule, const QStringList &fieldDisplayLabels)
{
    const QList<TDataSet *> dataSets = dataModule.DataSets();
    // The guards let a dataset destroyed during an earlier open be skipped. Datasets are handled
    // from last to first, and open ones keep their fields untouched.
    QList<QPointer<TDataSet>> guarded(dataSets.cbegin(), dataSets.cend());
    for (qsizetype i = guarded.size() - 1; i >= 0; --i) {
        TDataSet *dataSet = guarded[i];
        if (!dataSet || dataSet->Active())
            continue;
        rebuildFields(dataModule, dataSet, fieldDisplayLabels);
        dataSet->Open();
    }
}

void ApplyFieldDisplayLabels(TDataSet &dataSet, const QStringList &fieldDisplayLabels)
{
    if (fieldDisplayLabels.isEmpty())
        return;
    const QList<TField *> fields = dataSet.Fields();
    for (TField *field : fields) {
        const QString label = labelFor(fieldDisplayLabels, &dataSet, field->FieldName());
        if (!label.isEmpty())
            field->SetDisplayLabel(label);
    }
}

} // namespace korvel
