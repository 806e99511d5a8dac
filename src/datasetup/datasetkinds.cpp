/*
 * Implements dataset kinds, the objects a designer uses to create, name, describe and edit tables
 * and queries, and to reach query parameters. Each kind adds itself to a process-wide list when
 * constructed and leaves it when destroyed, so KindOf can map a dataset back to the kind whose
 * DataSetClass it inherits. Creating and editing go through the attached TKRDatasetEditor and
 * raise EDatasetKindError when none is set. CreateDataSet builds the dataset through Qt's
 * meta-object, places it in the owner, fires AfterDatasetCreated and then runs the ApplySettings
 * chain, each subclass calling its base first. The concrete table and query kinds register their
 * dataset class and TDataSource in the ClassRegistry as they are constructed.
 */
#include "datasetup/datasetkinds.h"

#include "datasetup/datasetactions.h"
#include "datasetup/runtimedatamodule.h"
#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"

#include <QPointer>

namespace korvel {

namespace {

// The list is a function-local static, so it already exists when the first kind's constructor
// appends to it. The QPointer entries turn null once a kind's QObject is gone, which Kinds() and
// the destructor both allow for.
QList<QPointer<TkrbaseDatasetInterface>> &liveKinds()
{
    static QList<QPointer<TkrbaseDatasetInterface>> list;
    return list;
}

// Every parameter method reaches the query through this cast, so a null or non-SQL dataset raises
// EDatabaseError naming the dataset, or a placeholder when it is null.
TCustomSQLDataSet *sqlDataSet(TDataSet *dataSet)
{
    auto *q = qobject_cast<TCustomSQLDataSet *>(dataSet);
    if (!q)
        throw EDatabaseError(QStringLiteral("%1 is geen query").arg(dataSet ? dataSet->objectName() : QStringLiteral("(geen)")));
    return q;
}

// What happens for an unknown parameter name is left to ParamByName; the dataset is checked first.
TParam *paramOf(TDataSet *dataSet, const QString &name)
{
    return sqlDataSet(dataSet)->Params()->ParamByName(name);
}

// Names of 18 characters or fewer stay as they are. A 30-character name keeps its first 3 and last
// 12 characters with "..." between them, giving 18 characters.
QString shortDatabaseName(const QString &name)
{
    if (name.size() <= 18)
        return name;
    return name.left(3) + QStringLiteral("...") + name.right(12);
}

} // namespace

// ------------------------------------------------------------------ base kind

TkrbaseDatasetInterface::TkrbaseDatasetInterface(QObject *parent) : TkrbaseDatasetInterface(nullptr, parent) {}

TkrbaseDatasetInterface::TkrbaseDatasetInterface(Component *owner, QObject *parent)
    : QObject(parent), Component(this, owner)
{
    // Registration happens in the base constructor, so every concrete kind joins the list as soon
    // as it is built, in construction order.
    liveKinds().append(this);
}

TkrbaseDatasetInterface::~TkrbaseDatasetInterface()
{
    // This removes the entry that still points at this object, because the QObject part is not yet
    // destroyed. The next line also sweeps out any entries that have already gone null.
    liveKinds().removeAll(this);
    liveKinds().removeAll(nullptr);
}

QList<TkrbaseDatasetInterface *> TkrbaseDatasetInterface::Kinds()
{
    QList<TkrbaseDatasetInterface *> out;
    // Only live kinds are copied, in the order they were added; KindOf depends on that order.
    for (const auto &k : std::as_const(liveKinds()))
        if (k)
            out.append(k.data());
    return out;
}

TkrbaseDatasetInterface *TkrbaseDatasetInterface::KindOf(const TDataSet *dataSet)
{
    // The first match wins. A dataset whose class inherits the dataset classes of several kinds
    // goes to the earliest-created of them.
    for (TkrbaseDatasetInterface *k : Kinds())
        if (k->HandlesDataSet(dataSet))
            return k;
    return nullptr;
}

bool TkrbaseDatasetInterface::HandlesDataSet(const TDataSet *dataSet) const
{
    // The check goes through the meta-object, so subclasses of DataSetClass count as handled. A
    // null dataset is never handled.
    return dataSet && dataSet->metaObject()->inherits(DataSetClass());
}

void TkrbaseDatasetInterface::RegisterDataSourceClass()
{
    ClassRegistry::instance().registerClass<TDataSource>(QStringLiteral("TDataSource"));
}

void TkrbaseDatasetInterface::RequireEditor() const
{
    if (!m_editor)
        throw EDatasetKindError(QStringLiteral("RuntimeEditor not assigned!"));
}

const QMetaObject *TkrbaseDatasetInterface::DataSourceClass() const
{
    return &TDataSource::staticMetaObject;
}

bool TkrbaseDatasetInterface::EditDataSet(Component *owner, TDataSet *dataSet, bool isNew)
{
    RequireEditor();
    return m_editor->EditDataSet(*this, owner, dataSet, isNew);
}

bool TkrbaseDatasetInterface::EditDataSetNamed(Component *owner, TDataSet *dataSet, bool isNew)
{
    // RequireEditor runs before the null check, so a missing designer raises even for a null
    // dataset.
    RequireEditor();
    if (!dataSet)
        return false;
    // The unnamed dataset takes a name free in the given owner, else in its own owner. The dataset
    // is passed as the exception, so its own entry does not block a name: with "Dataset1" taken,
    // the result is "Dataset2".
    if (dataSet->objectName().isEmpty()) {
        const Component *names = owner ? owner : dataSet->owner();
        dataSet->setObjectName(UniqueComponentName(names, QStringLiteral("Dataset"), dataSet));
    }
    const QString oldName = dataSet->objectName();
    // The handler or editor may delete the dataset, so its name is read afterwards only through
    // this guard.
    const QPointer<TDataSet> guard(dataSet);
    bool changed = false;
    // When OnDatasetEdit is set it replaces the editor dialog entirely. It reports through
    // changed, which starts as false.
    if (OnDatasetEdit)
        OnDatasetEdit(this, dataSet, isNew, changed);
    else
        changed = EditDataSet(owner, dataSet, isNew);
    // Only a reported change tells the designer. A rename reported as "unchanged" still reaches
    // the data module below.
    if (changed)
        m_editor->Modified();
    // Data modules follow renames of their own children already; this covers
    // a dataset the editor moved or renamed while it was not tracked.
    if (guard && guard->objectName() != oldName)
        if (auto *dm = dynamic_cast<TRuntimeDatamodule *>(guard->owner()))
            dm->DataSetRenamed(oldName, guard->objectName());
    return changed;
}

TDataSet *TkrbaseDatasetInterface::CreateDataSet(Component *owner)
{
    RequireEditor();
    QObject *parent = owner ? owner->object() : nullptr;
    // newInstance needs a Q_INVOKABLE constructor taking a QObject parent. Without one it yields
    // null, and the cast below fails for a null result as well as for a non-dataset.
    QObject *made = DataSetClass()->newInstance(Q_ARG(QObject *, parent));
    auto *dataSet = qobject_cast<TDataSet *>(made);
    if (!dataSet) {
        delete made;
        throw EDatasetKindError(QStringLiteral("Dataset van klasse %1 kan niet worden aangemaakt").arg(
            QString::fromLatin1(DataSetClass()->className())));
    }
    // The parent may already have made owner the dataset's owner; insertComponent is called only
    // when it has not.
    if (owner && dataSet->owner() != owner)
        owner->insertComponent(dataSet);
    // The handler runs before ApplySettings, so any property it sets that the kind also sets is
    // overwritten by the kind's setting.
    if (AfterDatasetCreated)
        AfterDatasetCreated(this, dataSet);
    ApplySettings(dataSet);
    return dataSet;
}

TDataSource *TkrbaseDatasetInterface::CreateDataSource(TDataSet *dataSet)
{
    // Unlike CreateDataSet, this needs no designer attached.
    if (!dataSet)
        return nullptr;
    Component *owner = dataSet->owner();
    auto *source = new TDataSource(owner ? owner->object() : nullptr);
    if (owner && source->owner() != owner)
        owner->insertComponent(source);
    // For a dataset "Orders" the source is "OrdersDatasource". If another component holds that
    // name, the first free number is appended, as in "OrdersDatasource1". The source is passed as
    // the exception so its own name does not count. Without an owner the plain name is used.
    const QString plain = dataSet->objectName() + QStringLiteral("Datasource");
    source->setObjectName(!owner || owner->isNameFree(plain, source) ? plain
                                                                   : UniqueComponentName(owner, plain, source));
    source->SetDataSet(dataSet);
    if (AfterDatasourceCreated)
        AfterDatasourceCreated(this, source);
    return source;
}

QString TkrbaseDatasetInterface::DescribeDataSet(TDataSet *dataSet) const
{
    if (!dataSet)
        return {};
    const QString database = dataSet->property("DatabaseName").toString();
    const QString table = dataSet->property("TableName").toString();
    QString text = dataSet->objectName();
    // Database and table are shown only when TableName is set. Example: name "Orders", database
    // "SALES", table "orders.db" gives "Orders<tab>SALES:orders.db". A database containing a
    // backslash is joined with "\" instead of ":".
    if (!table.isEmpty()) {
        text += QLatin1Char('\t');
        if (!database.isEmpty())
            text += shortDatabaseName(database)
                + (database.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral(":"));
        text += table;
    }
    if (!dataSet->Active())
        text += QStringLiteral(" (closed)");
    return text;
}

QString TkrbaseDatasetInterface::DefaultName(TDataSet *dataSet) const
{
    QString source = dataSet ? dataSet->property("TableName").toString() : QString();
    if (!source.isEmpty()) {
        // The extension is cut only when the last dot comes after the last path separator. "my
        // orders.db" becomes "my orders", while "dir.v2\orders" keeps its text; folders in the
        // path are not stripped.
        const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = std::max(source.lastIndexOf(QLatin1Char('/')), source.lastIndexOf(QLatin1Char('\\')));
        if (dot > slash)
            source.truncate(dot);
    }
    if (source.isEmpty())
        source = MenuTitle();
    QString name;
    // Spaces become "_" and only ASCII letters, digits and "_" are kept, so "my orders" gives
    // "my_orders".
    for (QChar c : std::as_const(source)) {
        if (c == QLatin1Char(' '))
            name += QLatin1Char('_');
        else if (c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber()))
            name += c;
    }
    return name;
}

// ------------------------------------------------------------------ tables and queries

TkrbaseTableInterface::TkrbaseTableInterface(QObject *parent) : TkrbaseTableInterface(nullptr, parent) {}

TkrbaseTableInterface::TkrbaseTableInterface(Component *owner, QObject *parent)
    : TkrbaseDatasetInterface(owner, parent)
{
    // This overrides the base default "Dataset", which DefaultName uses when a dataset has no
    // table name.
    SetMenuTitle(QStringLiteral("Table"));
}

void TkrbaseTableInterface::ApplySettings(TDataSet *dataSet)
{
    // The setting is written through its property name on the new dataset.
    dataSet->setProperty("ReadOnly", m_readOnly);
}

TkrbaseQueryInterface::TkrbaseQueryInterface(QObject *parent) : TkrbaseQueryInterface(nullptr, parent) {}

TkrbaseQueryInterface::TkrbaseQueryInterface(Component *owner, QObject *parent)
    : TkrbaseDatasetInterface(owner, parent)
{
    // This overrides the base default "Dataset", which DefaultName uses when a dataset has no
    // table name.
    SetMenuTitle(QStringLiteral("Query"));
}

void TkrbaseQueryInterface::ApplySettings(TDataSet *dataSet)
{
    dataSet->setProperty("RequestLive", m_requestLive);
    dataSet->setProperty("UniDirectional", m_uniDirectional);
}

TTParamQueryInterface::TTParamQueryInterface(QObject *parent) : TTParamQueryInterface(nullptr, parent) {}

TTParamQueryInterface::TTParamQueryInterface(Component *owner, QObject *parent)
    : TkrbaseQueryInterface(owner, parent)
{
}

int TTParamQueryInterface::ParamCount(TDataSet *dataSet) const
{
    return sqlDataSet(dataSet)->ParamCount();
}

QString TTParamQueryInterface::ParamName(TDataSet *dataSet, int index) const
{
    // A null item, such as one for an out-of-range index, raises EDatabaseError carrying the
    // index.
    TParam *p = sqlDataSet(dataSet)->Params()->Items(index);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter %1 bestaat niet").arg(index));
    return p->Name();
}

QString TTParamQueryInterface::ParamValueText(TDataSet *dataSet, const QString &name) const
{
    return paramOf(dataSet, name)->Text();
}

TFieldType TTParamQueryInterface::ParamDataType(TDataSet *dataSet, const QString &name) const
{
    return paramOf(dataSet, name)->DataType();
}

void TTParamQueryInterface::SetParamDataType(TDataSet *dataSet, const QString &name, TFieldType type)
{
    paramOf(dataSet, name)->SetDataType(type);
}

void TTParamQueryInterface::SetParamValue(TDataSet *dataSet, const QString &name, const QVariant &value)
{
    paramOf(dataSet, name)->SetValue(value);
}

bool TTParamQueryInterface::ParamBound(TDataSet *dataSet, const QString &name) const
{
    return paramOf(dataSet, name)->Bound();
}

void TTParamQueryInterface::SetParamBound(TDataSet *dataSet, const QString &name, bool bound)
{
    paramOf(dataSet, name)->SetBound(bound);
}

// ------------------------------------------------------------------ database kinds

TKRDesignBDETableInterface::TKRDesignBDETableInterface(QObject *parent) : TKRDesignBDETableInterface(nullptr, parent) {}

TKRDesignBDETableInterface::TKRDesignBDETableInterface(Component *owner, QObject *parent)
    : TkrbaseTableInterface(owner, parent)
{
    // Creating the kind registers TTable, so report files can name tables while the kind exists.
    ClassRegistry::instance().registerClass<TTable>(QStringLiteral("TTable"));
    RegisterDataSourceClass();
}

const QMetaObject *TKRDesignBDETableInterface::DataSetClass() const
{
    return &TTable::staticMetaObject;
}

void TKRDesignBDETableInterface::ApplySettings(TDataSet *dataSet)
{
    TkrbaseTableInterface::ApplySettings(dataSet);
    // The static_cast holds because CreateDataSet only passes instances built from TTable's
    // meta-object. The base settings are applied first.
    auto *table = static_cast<TTable *>(dataSet);
    table->SetSessionName(m_sessionName);
    table->SetDatabaseName(m_databaseName);
}

TKRDesignBDEQueryInterface::TKRDesignBDEQueryInterface(QObject *parent) : TKRDesignBDEQueryInterface(nullptr, parent) {}

TKRDesignBDEQueryInterface::TKRDesignBDEQueryInterface(Component *owner, QObject *parent)
    : TTParamQueryInterface(owner, parent)
{
    // Creating the kind registers TQuery, so report files can name queries while the kind exists.
    ClassRegistry::instance().registerClass<TQuery>(QStringLiteral("TQuery"));
    RegisterDataSourceClass();
}

const QMetaObject *TKRDesignBDEQueryInterface::DataSetClass() const
{
    return &TQuery::staticMetaObject;
}

void TKRDesignBDEQueryInterface::ApplySettings(TDataSet *dataSet)
{
    // The query base settings (RequestLive and UniDirectional) go on first; the static_cast relies
    // on the dataset being built from TQuery's meta-object.
    TkrbaseQueryInterface::ApplySettings(dataSet);
    auto *query = static_cast<TQuery *>(dataSet);
    query->SetSessionName(m_sessionName);
    query->SetDatabaseName(m_databaseName);
}

// This registers the same classes the concrete kinds register, without needing any kind to exist,
// plus the data module class.
void RegisterDatasetupClasses()
{
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerClass<TRuntimeDatamodule>(QStringLiteral("TRuntimeDatamodule"));
    registry.registerClass<TTable>(QStringLiteral("TTable"));
    registry.registerClass<TQuery>(QStringLiteral("TQuery"));
    registry.registerClass<TDataSource>(QStringLiteral("TDataSource"));
}

} // namespace korvel
