/*
 * Reads a report file made of consecutive parts — header, data module, report and optional add-ons
 * — from one byte buffer whose position each part advances. One component reader is reused, and
 * before each part its hooks are swapped: text rewriting, the root name to use, and what to do
 * after reading. Data-module roots get unique application-wide names with an "_n" suffix while
 * loading, and RenameDatamodule settles the final name afterwards. Report elements end up owned by
 * the report window, and band-link properties are recorded and restored around every ownership
 * move. A load always clears the previous report and data module first.
 */
#include "storage/runtimeloader.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QWidget>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/report.h"
#include "storage/componentloader.h"
#include "datasetup/runtimedatamodule.h"
#include "storage/fileparts.h"
#include "storage/stream/streamvalue.h"

namespace korvel {

namespace {

// This is the root name a fresh data module gets, and the name written back when no other name was
// stored.
const QString DatamoduleName = QStringLiteral("RuntimeDatamodule");

bool isBeingDestroyed(const QObject *o)
{
    const Component *c = Component::from(o);
    return c && c->hasState(Component::Destroying);
}

// For example, "Label12" becomes "Label", while a name made only of digits becomes empty.
QString stripTrailingDigits(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    return name.left(end);
}

// These are the band-link properties saved and restored around ownership moves. Only those present
// and writable on an object are recorded.
const char *const BandReferenceNames[] = {"HeaderBand", "FooterBand", "ParentBand", "Master", "LinkBand"};

} // namespace

bool TReportFileData::AtEnd() const
{
    // Trailing spaces, line breaks, tabs and NUL bytes count as the end, so padding after the
    // report part does not start an add-on read.
    for (qsizetype i = pos; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
            return false;
    }
    return true;
}

// ------------------------------------------------------------ band references

BandReferences::BandReferences(QObject *report)
{
    if (!report)
        return;
    // Direct component children of the report get all five links recorded. Their component
    // children get only Master.
    auto record = [this](QObject *o, bool onlyMaster) {
        const QMetaObject *meta = o->metaObject();
        for (const char *name : BandReferenceNames) {
            if (onlyMaster && qstrcmp(name, "Master") != 0)
                continue;
            const int index = meta->indexOfProperty(name);
            if (index < 0 || !meta->property(index).isWritable())
                continue;
            m_entries.append(Entry{o, name, meta->property(index).read(o)});
        }
    };
    for (QObject *child : report->children()) {
        if (!Component::from(child))
            continue;
        record(child, false);
        for (QObject *grandChild : child->children())
            if (Component::from(grandChild))
                record(grandChild, true);
    }
}

void BandReferences::Restore() const
{
    // Entries whose object pointer is null are skipped, so deleted objects are not touched.
    for (const Entry &e : m_entries)
        if (e.object)
            e.object->setProperty(e.property.constData(), e.value);
}

// ------------------------------------------------------------ the loader

TRuntimeComponentLoader::TRuntimeComponentLoader(Component *owner, QObject *parent)
    : QObject(parent), Component(this, owner),
      m_header(new TComponentFileHeader(this)),
      m_addons(new TPropertyAddons(this)),
      m_loader(new TComponentLoader(this))
{
    // The reader asks this loader both to name each child and to resolve references to objects
    // outside the part being read.
    m_loader->OnSetName = [this](QObject *child, QString &name) { SetChildName(child, name); };
    m_loader->OnFindExternal = [this](const QString &root, const QString &object) {
        return FindExternal(root, object);
    };
    // Every loader starts with exactly one data module under the default name.
    TRuntimeDatamodule *datamodule = CreateDatamodule();
    datamodule->setObjectName(DatamoduleName);
    m_datamodules.append(datamodule);
    m_storedDatamoduleName = DatamoduleName;
}

TRuntimeComponentLoader::~TRuntimeComponentLoader()
{
    setState(Destroying, true);
    // The Destroying state is set first, so lookups that check it skip this loader during
    // teardown.
    for (const QPointer<TRuntimeDatamodule> &dm : m_datamodules)
        delete dm.data();
}

QObject *TRuntimeComponentLoader::ParentControlObject() const
{
    return m_report.data();
}

void TRuntimeComponentLoader::SetParentControlObject(QObject *report)
{
    m_report = qobject_cast<TCustomKorvelRep *>(report);
}

QString TRuntimeComponentLoader::RuntimeMessage(const QString &key) const
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : m_runtimeMessages)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    // An unknown key comes back as the key itself, so callers always get some text.
    return key;
}

QList<TRuntimeDatamodule *> TRuntimeComponentLoader::Datamodules() const
{
    QList<TRuntimeDatamodule *> result;
    // Modules that have already been deleted are left out.
    for (const QPointer<TRuntimeDatamodule> &dm : m_datamodules)
        if (dm)
            result.append(dm);
    return result;
}

TRuntimeDatamodule *TRuntimeComponentLoader::Datamodule() const
{
    const QList<TRuntimeDatamodule *> all = Datamodules();
    return all.isEmpty() ? nullptr : all.first();
}

QObject *TRuntimeComponentLoader::ReportWindow() const
{
    if (!m_report)
        return nullptr;
    // The report window is the report's owner, or null when the report has no owner.
    const Component *owner = m_report->owner();
    return owner ? owner->object() : nullptr;
}

QList<TDataSet *> TRuntimeComponentLoader::DataSets() const
{
    const TRuntimeDatamodule *dm = Datamodule();
    return dm ? dm->DataSets() : QList<TDataSet *>();
}

TRuntimeDatamodule *TRuntimeComponentLoader::CreateDatamodule()
{
    return new TRuntimeDatamodule(this, this);
}

bool TRuntimeComponentLoader::IsApplicationNameTaken(const QString &name, const QObject *except)
{
    return TRuntimeDatamodule::IsNameTaken(name, except);
}

QString TRuntimeComponentLoader::UniqueRootName(const QString &stored, const QObject *root)
{
    // An empty name or a free name is kept. If "RuntimeDatamodule" is taken,
    // "RuntimeDatamodule_1", "_2" and so on are tried in order.
    if (stored.isEmpty() || !IsApplicationNameTaken(stored, root))
        return stored;
    for (int n = 1;; ++n) {
        const QString candidate = stored + QStringLiteral("_%1").arg(n);
        if (!IsApplicationNameTaken(candidate, root))
            return candidate;
    }
}

void TRuntimeComponentLoader::SetChildName(QObject *child, QString &name) const
{
    if (name.isEmpty())
        return;
    const Component *window = Component::from(ReportWindow());
    // A name counts as taken in the window, or in the child's owner when that owner is the root of
    // the part being read and not the window.
    auto taken = [&](const QString &candidate) {
        if (window && !window->isNameFree(candidate, child))
            return true;
        // The part's root owns what was read before this child.
        const Component *owner = Component::from(child) ? Component::from(child)->owner() : nullptr;
        return owner && owner != window && !owner->isNameFree(candidate, child);
    };
    if (!taken(name))
        return;
    // The digits are replaced, not added to. If "Label12" is taken, the names "Label1", "Label2"
    // and so on are tried.
    const QString base = stripTrailingDigits(name);
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!taken(candidate)) {
            name = candidate;
            return;
        }
    }
}

QObject *TRuntimeComponentLoader::FindExternal(const QString &rootName, const QString &objectName) const
{
    auto inside = [&](const QObject *root) -> QObject * {
        const Component *c = Component::from(root);
        return c ? c->findComponent(objectName) : nullptr;
    };
    auto named = [&](const QObject *o) { return o && o->objectName().compare(rootName, Qt::CaseInsensitive) == 0; };
    // Lookup order: this loader's data modules, the dataset owner, the report window, any data
    // module found by name, and finally the top-level widgets. Root names are compared
    // case-insensitively.
    for (const QPointer<TRuntimeDatamodule> &dm : m_datamodules)
        if (named(dm.data()))
            return inside(dm);
    if (named(m_datasetOwner.data()))
        return inside(m_datasetOwner);
    if (named(ReportWindow()))
        return inside(ReportWindow());
    if (TRuntimeDatamodule *dm = TRuntimeDatamodule::FindDataModule(rootName))
        return inside(dm);
    // The widget search runs only in a GUI application. Windows being destroyed are skipped, and a
    // window that lacks the object lets the search continue.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (named(w) && !isBeingDestroyed(w))
                if (QObject *found = inside(w))
                    return found;
    return nullptr;
}

void TRuntimeComponentLoader::ApplyReadingTextHook(QByteArray &text) const
{
    const QString dmName = Datamodule() ? Datamodule()->objectName() : QString();
    const qsizetype underscore = dmName.indexOf(QLatin1Char('_'));
    // If the live module is "RuntimeDatamodule_1", each "RuntimeDatamodule." in the text is
    // rewritten to "RuntimeDatamodule_1." so references reach the renamed module.
    if (underscore >= 0)
        replaceIgnoringCase(text, (dmName.left(underscore) + QLatin1Char('.')).toUtf8(),
                            (dmName + QLatin1Char('.')).toUtf8());
    // This is the reverse of the writing hook: " = DatabaseOwner." points back at the current
    // dataset owner.
    if (m_datasetOwner)
        replaceIgnoringCase(text, QByteArrayLiteral(" = DatabaseOwner."),
                            QByteArrayLiteral(" = ") + m_datasetOwner->objectName().toUtf8() + '.');
    replaceIgnoringCase(text, QByteArrayLiteral(": TKRDWQuery"), QByteArrayLiteral(": TQuery"));
}

// ------------------------------------------------------------ reading the parts

void TRuntimeComponentLoader::ReadHeader(TReportFileData &data)
{
    // The header is read raw under the fixed root name "Header", with no hooks left over from an
    // earlier part.
    m_loader->BeforeComponentRead = nullptr;
    m_loader->AfterComponentRead = nullptr;
    m_loader->OnRootName = [](QString &name) { name = QStringLiteral("Header"); };
    // The user data is reset so that a file without user data does not report the previous file's
    // data.
    m_header->SetUserData(QByteArray());
    m_loader->ReadComponent(data.bytes, &data.pos, m_header);
    if (OnLoadUserData && !m_header->UserData().isEmpty())
        OnLoadUserData(m_header->UserData());
}

void TRuntimeComponentLoader::ReadDataModule(TReportFileData &data)
{
    TRuntimeDatamodule *dm = Datamodule();
    // The name is emptied before reading. If it is still empty afterwards, no root name was
    // applied, and LoadSequence's recovery relies on that.
    dm->setObjectName(QString());
    m_loader->BeforeComponentRead = [this](QByteArray &text) { ApplyReadingTextHook(text); };
    m_loader->AfterComponentRead = [this, dm](QObject *) { AfterDatamoduleRead(dm); };
    m_loader->OnRootName = [this, dm](QString &name) {
        // The file's own name is kept for writing back, while the live module may carry an "_n"
        // suffix.
        m_storedDatamoduleName = name;
        name = UniqueRootName(name, dm);
    };
    m_loader->ReadComponent(data.bytes, &data.pos, dm);
}

void TRuntimeComponentLoader::AfterDatamoduleRead(TRuntimeDatamodule *datamodule)
{
    const QList<TDataSet *> dataSets = DataSets();
    // Every dataset gets the shared calculated-fields handler and the before-open callback before
    // the module-loaded callback runs.
    for (TDataSet *ds : dataSets) {
        if (OnCalcFields)
            ds->OnCalcFields = OnCalcFields;
        if (BeforeOpenDataset)
            BeforeOpenDataset(ds);
    }
    if (OnDatamoduleLoaded)
        OnDatamoduleLoaded(datamodule);
}

void TRuntimeComponentLoader::ReadReport(TReportFileData &data)
{
    if (!m_report)
        throw stream::Error(QStringLiteral("Er is geen rapport om in te lezen."));
    m_loader->BeforeComponentRead = [this](QByteArray &text) { ApplyReadingTextHook(text); };
    m_loader->AfterComponentRead = nullptr;
    TCustomKorvelRep *report = m_report;
    // The report keeps a unique root name; its own object is passed as the exception so it never
    // clashes with itself.
    m_loader->OnRootName = [report](QString &name) { name = UniqueRootName(name, report); };
    try {
        m_loader->ReadComponent(data.bytes, &data.pos, report);
    } catch (const std::exception &) {
        // What was read stays with the window, as after a complete read.
        HandReportToWindow();
        throw;
    }
    HandReportToWindow();
    // Add-ons from the previous file are always cleared, and a file with nothing after the report
    // part leaves none.
    m_addons->Clear();
    if (!data.AtEnd())
        ReadAddons(data);
}

void TRuntimeComponentLoader::ReadAddons(TReportFileData &data)
{
    m_loader->BeforeComponentRead = [this](QByteArray &text) { ApplyReadingTextHook(text); };
    m_loader->AfterComponentRead = nullptr;
    m_loader->OnRootName = [](QString &name) { name.clear(); };
    // Add-ons belong to the elements of this report, whichever window they
    // were saved from: a window of the same name that is still open (the
    // designer beside a viewer) must not lend them its elements.
    const auto previous = m_loader->OnFindExternal;
    m_loader->OnFindExternal = [this](const QString &, const QString &object) -> QObject * {
        if (const Component *window = Component::from(ReportWindow()))
            return window->findComponent(object);
        // Names are looked up in the report window first, or in the report itself when there is no
        // window.
        return m_report ? m_report->findComponent(object) : nullptr;
    };
    try {
        m_loader->ReadComponent(data.bytes, &data.pos, m_addons);
    } catch (const std::exception &) {
        m_loader->OnFindExternal = previous;
        // Add-ons whose targets were not found are removed even when reading fails.
        m_addons->RemoveUnresolved();
        throw;
    }
    m_loader->OnFindExternal = previous;
    m_addons->RemoveUnresolved();
}

void TRuntimeComponentLoader::HandReportToWindow()
{
    Component *window = Component::from(ReportWindow());
    if (!m_report || !window)
        return;
    const BandReferences references(m_report);
    const QList<QObject *> owned = m_report->components();
    for (QObject *o : owned) {
        Component *c = Component::from(o);
        if (!c)
            continue;
        // An element whose name the window already uses loses its name instead of blocking the
        // move.
        if (!window->isNameFree(o->objectName(), o))
            o->setObjectName(QString());
        window->insertComponent(c);
    }
    references.Restore();
}

// ------------------------------------------------------------ the sequence

void TRuntimeComponentLoader::FreeReportElements()
{
    if (!m_report)
        return;
    const QList<QObject *> children = m_report->children();
    // Only widget children that are components are deleted; other children of the report stay.
    for (QObject *child : children)
        if (child->isWidgetType() && Component::from(child))
            delete child;
}

void TRuntimeComponentLoader::ResetDatamodule()
{
    // All modules are deleted, including any created by a previous load, and one fresh module
    // replaces them.
    for (const QPointer<TRuntimeDatamodule> &dm : m_datamodules)
        delete dm.data();
    m_datamodules.clear();
    TRuntimeDatamodule *dm = CreateDatamodule();
    dm->setObjectName(DatamoduleName);
    m_datamodules.append(dm);
    m_storedDatamoduleName = DatamoduleName;
}

void TRuntimeComponentLoader::ClearReport()
{
    FreeReportElements();
    ResetDatamodule();
}

void TRuntimeComponentLoader::RenameDatamodule()
{
    TRuntimeDatamodule *dm = Datamodule();
    const QString name = dm->objectName();
    // The temporary suffix is dropped once loading is done. For example, "RuntimeDatamodule_1"
    // becomes "RuntimeDatamodule" if that name is free, and otherwise "RuntimeDatamodule1",
    // "RuntimeDatamodule2" and so on.
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    const QString base = stripTrailingDigits(name.left(underscore));
    if (base.isEmpty())
        return;
    if (!IsApplicationNameTaken(base, dm)) {
        dm->setObjectName(base);
        return;
    }
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!IsApplicationNameTaken(candidate, dm)) {
            dm->setObjectName(candidate);
            return;
        }
    }
}

void TRuntimeComponentLoader::LoadSequence(TReportFileData &data)
{
    // A load always starts from an empty report and a fresh data module. A failing header read
    // propagates and stops the load.
    ClearReport();
    ReadHeader(data);
    try {
        ReadDataModule(data);
    } catch (const std::exception &) {
        // A broken data part costs the datasets, not the report: the
        // position is past it unless the part itself could not be parsed,
        // and then the report part fails in turn.
        TRuntimeDatamodule *dm = Datamodule();
        // If reading failed before a root name was applied, the module still gets a unique usable
        // name.
        if (dm && dm->objectName().isEmpty())
            dm->setObjectName(UniqueRootName(DatamoduleName, dm));
    }
    ReadReport(data);
    // This runs only after the report part has loaded successfully.
    RenameDatamodule();
}

void TRuntimeComponentLoader::LoadReportBytes(const QByteArray &bytes)
{
    TReportFileData data{bytes, 0};
    LoadSequence(data);
}

void TRuntimeComponentLoader::LoadReportStream(QIODevice &device)
{
    LoadReportBytes(device.readAll());
}

void TRuntimeComponentLoader::LoadReportBlob(TField *field)
{
    if (!field)
        throw stream::Error(QStringLiteral("Er is geen veld om het rapport uit te lezen."));
    // The field's bytes are copied into a local array, and the buffer reads from that copy.
    QByteArray bytes = field->AsBytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadReportStream(buffer);
}

void TRuntimeComponentLoader::LoadReportFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw stream::Error(QStringLiteral("Het rapport \"%1\" kan niet worden geopend: %2")
                                .arg(fileName, file.errorString()));
    // The name is only set while the load runs. The file name itself is updated only after a
    // successful load.
    m_loadingFileName = fileName;
    try {
        LoadReportStream(file);
    } catch (const std::exception &) {
        m_loadingFileName.clear();
        throw;
    }
    m_loadingFileName.clear();
    m_fileName = fileName;
}

} // namespace korvel
