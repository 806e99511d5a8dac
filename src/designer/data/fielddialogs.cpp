/*
 * Creates calculated and lookup fields, edits one field's label, format and precision, and lets
 * the user pick stored columns, all driven from the field list dialog. TFieldPropertyForm lists
 * the dataset's fields, or its stored column definitions while it has no field objects. Each
 * button runs one of the smaller dialogs through RunDialog, then refills the list with the touched
 * field selected. Before any change, ensurePersistent gives every stored column a persistent
 * field, and the dataset is closed before fields are created or deleted. TLookupFieldEditForm
 * reuses the calculated-field accept path and overrides kind and completeField to add its lookup
 * settings.
 */
#include "designer/data/fielddialogs.h"

#include "datasetup/datasetactions.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Pairs a type's Dutch display name with its field type; the array order is the order of the type
// combo, and the name is also the key for mapping the chosen text back.
struct TypeEntry { const char *name; TFieldType type; };
const TypeEntry kCalcTypes[] = {
    {"Karakterveld", ftString}, {"Smallint veld", ftSmallint}, {"Integer veld", ftInteger}, {"WordField", ftWord},
    {"Logisch veld", ftBoolean}, {"Float veld", ftFloat},      {"Muntveld", ftCurrency},     {"Datumveld", ftDate},
    {"Tijdveld", ftTime},        {"Blobveld", ftBlob},
};

// Returns the box for the caller to place; the OK button comes back through the reference so a
// dialog can keep it as m_ok.
QDialogButtonBox *okCancel(QDialog *dialog, QPushButton *&ok)
{
    auto *box = new QDialogButtonBox(dialog);
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// A null dataset gives an empty list. A dataset with field objects lists their names; only when it
// has none does it fall back to the stored column definitions. If reading those throws, the names
// gathered so far are returned.
QStringList fieldNames(TDataSet *dataSet)
{
    QStringList names;
    if (!dataSet)
        return names;
    for (TField *f : dataSet->Fields())
        names << f->FieldName();
    if (names.isEmpty()) {
        try {
            for (const TFieldDef &def : dataSet->FieldDefs())
                names << def.Name;
        } catch (const std::exception &) {
            // Nothing to choose from a dataset that cannot be described.
        }
    }
    return names;
}

// Asks Qt's meta-object, so properties such as DisplayFormat or Precision are only read or written
// on field classes that declare them.
bool hasProperty(const QObject *o, const char *name) { return o->metaObject()->indexOfProperty(name) >= 0; }

void warn(QWidget *parent, const QString &title, const QString &text)
{
    userPrompt().message(parent, title, text, UserPrompt::Icon::Warning);
}

} // namespace

// Names in kCalcTypes order, so a combo filled from this list has the same rows as the table.
QStringList CalcFieldTypeNames()
{
    QStringList out;
    for (const TypeEntry &e : kCalcTypes)
        out << QString::fromLatin1(e.name);
    return out;
}

// Linear search on the exact display text; a name not in the table, such as an empty combo text,
// gives ftUnknown.
TFieldType CalcFieldTypeOfName(const QString &name)
{
    for (const TypeEntry &e : kCalcTypes)
        if (name == QLatin1String(e.name))
            return e.type;
    return ftUnknown;
}

// --- TCalcFieldEditForm --------------------------------------------------------------------------------

TCalcFieldEditForm::TCalcFieldEditForm(TDataSet *dataSet, QWidget *parent) : QDialog(parent), m_dataSet(dataSet)
{
    // Size runs 0..8192 starting at 20, precision 0..18 starting at 15. m_form is a member so the
    // lookup subclass can append its rows below these.
    setObjectName(QStringLiteral("CalcFieldEditForm"));
    setWindowTitle(QStringLiteral("Geprogrammeerd berekeningsveld"));
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_label = new QLineEdit(this);
    m_type = new QComboBox(this);
    m_type->addItems(CalcFieldTypeNames());
    m_size = new QSpinBox(this);
    m_size->setRange(0, 8192);
    m_size->setValue(20);
    m_format = new QLineEdit(this);
    m_precision = new QSpinBox(this);
    m_precision->setRange(0, 18);
    m_precision->setValue(15);
    m_form->addRow(QStringLiteral("Naam:"), m_name);
    m_form->addRow(QStringLiteral("Label:"), m_label);
    m_form->addRow(QStringLiteral("Type:"), m_type);
    m_form->addRow(QStringLiteral("Grootte:"), m_size);
    m_form->addRow(QStringLiteral("Formaat:"), m_format);
    m_form->addRow(QStringLiteral("Precisie:"), m_precision);
    layout->addLayout(m_form);
    layout->addWidget(okCancel(this, m_ok));
}

TFieldKind TCalcFieldEditForm::kind() const { return fkCalculated; }

bool TCalcFieldEditForm::completeField(TField *) { return true; }

// The steps run in order: a non-empty name, then no field of that name yet, then the field is
// built. Each failure warns and returns without calling QDialog::accept, so the dialog stays open.
void TCalcFieldEditForm::accept()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        warn(this, windowTitle(), QStringLiteral("Geef het veld een naam."));
        m_name->setFocus();
        return;
    }
    if (m_dataSet->FindField(name)) {
        warn(this, windowTitle(), QStringLiteral("De dataset heeft al een veld %1.").arg(name));
        m_name->setFocus();
        return;
    }
    TFieldDef def;
    def.Name = name;
    def.DataType = CalcFieldTypeOfName(m_type->currentText());
    // Only a string field gets a size, at least 1: a Karakterveld with size 0 gets 1, and every
    // other type gets 0.
    def.Size = def.DataType == ftString ? qMax(1, m_size->value()) : 0;
    m_dataSet->Close();
    TField *field = nullptr;
    try {
        // The field is owned by the dataset's parent; if creation throws, its message is shown and
        // the dialog stays open.
        field = m_dataSet->CreatePersistentField(def, m_dataSet->parent());
    } catch (const std::exception &e) {
        warn(this, windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    // kind() is virtual, so a lookup form marks the field fkLookup here.
    field->SetFieldKind(kind());
    if (!m_label->text().trimmed().isEmpty())
        field->SetDisplayLabel(m_label->text().trimmed());
    // The format is set only when one was typed and the field class has the property; precision is
    // set whenever the property exists, even at its default.
    if (!m_format->text().isEmpty() && hasProperty(field, "DisplayFormat"))
        field->setProperty("DisplayFormat", m_format->text());
    if (hasProperty(field, "Precision"))
        field->setProperty("Precision", m_precision->value());
    // A refused lookup setup deletes the half-built field, so the dataset is not left with it, and
    // keeps the dialog open.
    if (!completeField(field)) {
        delete field;
        return;
    }
    // CreatedField stays null unless this point is reached.
    m_created = field;
    QDialog::accept();
}

// --- TLookupFieldEditForm --------------------------------------------------------------------------------

TLookupFieldEditForm::TLookupFieldEditForm(TDataSet *dataSet, const QList<TDataSet *> &lookupSets, QWidget *parent)
    : TCalcFieldEditForm(dataSet, parent)
{
    setObjectName(QStringLiteral("LookupFieldEditForm"));
    setWindowTitle(QStringLiteral("Zoekveld"));
    m_keyField = new QComboBox(this);
    // The key field lists the fields of the dataset being edited; the other combos list fields of
    // the chosen lookup set.
    m_keyField->addItems(fieldNames(dataSet));
    m_lookupSet = new QComboBox(this);
    m_lookupKey = new QComboBox(this);
    m_result = new QComboBox(this);
    // The dataset itself is left out; m_sets holds the offered sets in combo order, so a combo
    // index is also an index into m_sets.
    for (TDataSet *ds : lookupSets)
        if (ds != dataSet) {
            m_sets << ds;
            m_lookupSet->addItem(ds->objectName());
        }
    m_form->addRow(QStringLiteral("Sleutelveld:"), m_keyField);
    m_form->addRow(QStringLiteral("Dataset:"), m_lookupSet);
    m_form->addRow(QStringLiteral("Zoeksleutel:"), m_lookupKey);
    m_form->addRow(QStringLiteral("Resultaat:"), m_result);
    connect(m_lookupSet, &QComboBox::currentIndexChanged, this, &TLookupFieldEditForm::lookupSetChosen);
    // The first fill is done by hand because the signal fires only on later changes; with no
    // lookup sets the index is -1 and both lists stay empty.
    lookupSetChosen(m_lookupSet->currentIndex());
}

void TLookupFieldEditForm::lookupSetChosen(int index)
{
    m_lookupKey->clear();
    m_result->clear();
    // An index out of range, or a set that has since been destroyed (the QPointer reads null),
    // gives empty key and result lists.
    TDataSet *ds = index >= 0 && index < m_sets.size() ? m_sets[index].data() : nullptr;
    const QStringList names = fieldNames(ds);
    m_lookupKey->addItems(names);
    m_result->addItems(names);
}

TFieldKind TLookupFieldEditForm::kind() const { return fkLookup; }

bool TLookupFieldEditForm::completeField(TField *field)
{
    const int i = m_lookupSet->currentIndex();
    TDataSet *ds = i >= 0 && i < m_sets.size() ? m_sets[i].data() : nullptr;
    // All four choices are needed; any missing one warns, and accept then deletes the new field.
    if (!ds || m_keyField->currentText().isEmpty() || m_lookupKey->currentText().isEmpty()
        || m_result->currentText().isEmpty()) {
        warn(this, windowTitle(), QStringLiteral("Kies het sleutelveld, de dataset, de zoeksleutel en het resultaat."));
        return false;
    }
    field->SetKeyFields(m_keyField->currentText());
    field->SetLookupDataSet(ds);
    field->SetLookupKeyFields(m_lookupKey->currentText());
    field->SetLookupResultField(m_result->currentText());
    return true;
}

// --- TFieldEditForm ------------------------------------------------------------------------------------------

TFieldEditForm::TFieldEditForm(TField *field, QWidget *parent) : QDialog(parent), m_field(field)
{
    setObjectName(QStringLiteral("FieldEditForm"));
    setWindowTitle(field->FieldName());
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_label = new QLineEdit(field->DisplayLabel(), this);
    m_format = new QLineEdit(this);
    m_precision = new QSpinBox(this);
    m_precision->setRange(0, 18);
    // Format and precision are enabled only when the field class has the property; disabled ones
    // are neither shown nor written back.
    m_format->setEnabled(hasProperty(field, "DisplayFormat"));
    m_precision->setEnabled(hasProperty(field, "Precision"));
    if (m_format->isEnabled())
        m_format->setText(field->property("DisplayFormat").toString());
    if (m_precision->isEnabled())
        m_precision->setValue(field->property("Precision").toInt());
    form->addRow(QStringLiteral("Label:"), m_label);
    form->addRow(QStringLiteral("Formaat:"), m_format);
    form->addRow(QStringLiteral("Precisie:"), m_precision);
    layout->addLayout(form);
    layout->addWidget(okCancel(this, m_ok));
}

void TFieldEditForm::accept()
{
    // The label is written even when emptied.
    m_field->SetDisplayLabel(m_label->text());
    if (m_format->isEnabled())
        m_field->setProperty("DisplayFormat", m_format->text());
    if (m_precision->isEnabled())
        m_field->setProperty("Precision", m_precision->value());
    QDialog::accept();
}

// --- TFieldSelectForm ---------------------------------------------------------------------------------------

TFieldSelectForm::TFieldSelectForm(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FieldSelectForm"));
    setWindowTitle(QStringLiteral("Selecteer een veld"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    // Several columns can be chosen at once; the OK button is not kept.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->addItems(names);
    layout->addWidget(m_list);
    QPushButton *ok = nullptr;
    layout->addWidget(okCancel(this, ok));
}

// The selected texts in list order, not in selection order.
QStringList TFieldSelectForm::Chosen() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            out << m_list->item(i)->text();
    return out;
}

// --- TFieldPropertyForm -----------------------------------------------------------------------------------

TFieldPropertyForm::TFieldPropertyForm(TDataSet *dataSet, const TDataSetupSettings &settings, QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet), m_settings(settings)
{
    setObjectName(QStringLiteral("FieldPropertyForm"));
    setWindowTitle(QStringLiteral("Veld eigenschappen"));
    auto *layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FieldList"));
    layout->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    m_up = new QPushButton(QStringLiteral("Omhoog"), this);
    m_down = new QPushButton(QStringLiteral("Omlaag"), this);
    m_add = new QPushButton(QStringLiteral("&Toevoegen"), this);
    m_delete = new QPushButton(QStringLiteral("&Verwijder"), this);
    m_edit = new QPushButton(QStringLiteral("&Bewerk"), this);
    m_lookup = new QPushButton(QStringLiteral("Voeg &zoektabel in"), this);
    m_calc = new QPushButton(QStringLiteral("Voeg &Berekingsveld in"), this);
    // The calc button follows the settings; AddCalcField checks them again so direct calls are
    // refused too.
    m_calc->setEnabled(settings.AllowNewCalcFields);
    auto *close = new QPushButton(QStringLiteral("Sluiten"), this);
    for (QPushButton *b : {m_up, m_down, m_add, m_delete, m_edit, m_lookup, m_calc})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddDataFields(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(m_lookup, &QPushButton::clicked, this, [this] { AddLookupField(); });
    connect(m_calc, &QPushButton::clicked, this, [this] { AddCalcField(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    // Dragging a field to another place in the list moves it there.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    // Reacts to a drag inside the list. m_filling keeps rows added during a refill from being
    // taken for moves.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                if (m_filling)
                    return;
                // The name is read by the row it had before the move, before any refill changes
                // m_names.
                const QString name = m_names.value(from);
                // to counts rows before the move: dragging row 1 to just above row 4 gives to 4,
                // so index 3; dragging row 3 to the top gives 0.
                const int index = to > from ? to - 1 : to;
                // The list is refilled once the model has finished its own move.
                QMetaObject::invokeMethod(this, [this, name, index] {
                    // An empty name or a failed ensurePersistent refills the list so it shows the
                    // dataset's order again.
                    if (name.isEmpty() || !ensurePersistent())
                        return fill();
                    if (TField *f = m_dataSet->FindField(name)) {
                        f->SetIndex(index);
                        m_changed = true;
                        fill(f);
                    }
                }, Qt::QueuedConnection);
            });
    fill();
    resize(480, 360);
}

void TFieldPropertyForm::fill(TField *select)
{
    // The rollback restores the previous m_filling when fill returns.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_names.clear();
    m_list->clear();
    const QString keep = select ? select->FieldName() : QString();
    auto add = [&](const QString &name, const QString &label) {
        m_names << name;
        // Shows "name (label)" when the label differs: field Klant with label Klantnaam shows
        // "Klant (Klantnaam)".
        m_list->addItem(label == name || label.isEmpty() ? name : name + QStringLiteral(" (") + label + QLatin1Char(')'));
        if (!keep.isEmpty() && name == keep)
            m_list->setCurrentRow(m_list->count() - 1);
    };
    if (!m_dataSet->Fields().isEmpty()) {
        for (TField *f : m_dataSet->Fields())
            add(f->FieldName(), f->DisplayLabel());
    } else {
        // No fields yet: the stored columns, which get fields of their own
        // on the first change.
        try {
            for (const TFieldDef &def : m_dataSet->FieldDefs())
                add(def.Name, QString());
        } catch (const std::exception &) {
            // A dataset that cannot be described shows an empty list.
        }
    }
    // Without a matching field to select, the first row is selected.
    if (m_list->currentRow() < 0 && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

TField *TFieldPropertyForm::selected() const
{
    const int row = m_list->currentRow();
    // Maps the row to a name and then to a field; a stored column with no field yet gives nullptr.
    return row >= 0 && row < m_names.size() ? m_dataSet->FindField(m_names[row]) : nullptr;
}

bool TFieldPropertyForm::ensurePersistent()
{
    // A dataset that already has persistent fields needs nothing.
    if (!m_dataSet->DefaultFields() && !m_dataSet->Fields().isEmpty())
        return true;
    TFieldDefs defs;
    try {
        defs = m_dataSet->FieldDefs();
    } catch (const std::exception &e) {
        warn(this, windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
    // The row is saved because fill resets the selection to the first row, and callers read the
    // current row right after this returns.
    const int row = m_list->currentRow();
    m_dataSet->Close();
    for (const TFieldDef &def : defs)
        if (!m_dataSet->FindField(def.Name))
            m_dataSet->CreatePersistentField(def, m_dataSet->parent());
    fill();
    m_list->setCurrentRow(row);
    return true;
}

bool TFieldPropertyForm::MoveSelected(int by)
{
    // by is -1 or +1 from the buttons; fields are made persistent first so Index and SetIndex act
    // on real field objects.
    if (m_list->currentRow() < 0 || !ensurePersistent())
        return false;
    TField *f = selected();
    if (!f)
        return false;
    const int to = f->Index() + by;
    // Moving the first field up gives -1 and moving the last one down gives the field count, so
    // both are refused.
    if (to < 0 || to >= m_dataSet->Fields().size())
        return false;
    f->SetIndex(to);
    m_changed = true;
    fill(f);
    return true;
}

bool TFieldPropertyForm::AddDataFields()
{
    TFieldDefs defs;
    try {
        defs = m_dataSet->FieldDefs();
    } catch (const std::exception &e) {
        warn(this, windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
    // With persistent fields, only columns without one are offered; with default or no fields,
    // every column is offered.
    const bool persistent = !m_dataSet->DefaultFields() && !m_dataSet->Fields().isEmpty();
    QStringList missing;
    for (const TFieldDef &def : defs)
        if (!persistent || !m_dataSet->FindField(def.Name))
            missing << def.Name;
    TFieldSelectForm form(missing, this);
    if (RunDialog(&form) != QDialog::Accepted || form.Chosen().isEmpty())
        return false;
    m_dataSet->Close();
    TField *last = nullptr;
    // Fields are created in column order, skipping any that already exist; the last one created is
    // selected, and if none was created the first row is.
    for (const TFieldDef &def : defs)
        if (form.Chosen().contains(def.Name) && !m_dataSet->FindField(def.Name))
            last = m_dataSet->CreatePersistentField(def, m_dataSet->parent());
    m_changed = true;
    fill(last);
    return true;
}

bool TFieldPropertyForm::DeleteSelected()
{
    if (m_list->currentRow() < 0 || !ensurePersistent())
        return false;
    TField *f = selected();
    if (!f)
        return false;
    // The dataset is closed before the field object is deleted; the refill then selects the first
    // row.
    m_dataSet->Close();
    delete f;
    m_changed = true;
    fill();
    return true;
}

bool TFieldPropertyForm::EditSelected()
{
    if (m_list->currentRow() < 0 || !ensurePersistent())
        return false;
    TField *f = selected();
    if (!f)
        return false;
    TFieldEditForm form(f, this);
    // Cancelling leaves m_changed as it was.
    if (RunDialog(&form) != QDialog::Accepted)
        return false;
    m_changed = true;
    fill(f);
    return true;
}

bool TFieldPropertyForm::AddLookupField()
{
    if (!ensurePersistent())
        return false;
    QList<TDataSet *> sets;
    // Candidates are the datasets that are direct children of this dataset's owner; the lookup
    // form drops the dataset itself. Without an owner the list is empty and the form cannot be
    // confirmed.
    if (QObject *owner = m_dataSet->parent())
        sets = owner->findChildren<TDataSet *>(Qt::FindDirectChildrenOnly);
    TLookupFieldEditForm form(m_dataSet, sets, this);
    if (RunDialog(&form) != QDialog::Accepted)
        return false;
    m_changed = true;
    fill(form.CreatedField());
    return true;
}

bool TFieldPropertyForm::AddCalcField()
{
    // Checked before ensurePersistent, so a refused call creates no fields.
    if (!m_settings.AllowNewCalcFields) {
        warn(this, windowTitle(), QStringLiteral("Nieuwe berekeningsvelden zijn niet toegestaan."));
        return false;
    }
    if (!ensurePersistent())
        return false;
    TCalcFieldEditForm form(m_dataSet, this);
    if (RunDialog(&form) != QDialog::Accepted)
        return false;
    m_changed = true;
    fill(form.CreatedField());
    return true;
}

} // namespace korvel
