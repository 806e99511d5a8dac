/*
 * Writes a report as four consecutive parts (header, data module, report, add-ons) through a
 * component saver, and saves them to a device, a byte array, a file or a database field.
 * Text-rewriting hooks undo the loader's renames on the way out, so the file keeps the data-module
 * name it was read with. Around the report part, the window's elements are moved under the report
 * for the write and handed back afterwards, with band links restored each time. A file save builds
 * the whole byte array first and replaces the target only after an optional backup copy succeeds.
 */
#include "storage/reportwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "platform/data/field.h"
#include "platform/safefile.h"
#include "platform/userprompt.h"
#include "datasetup/runtimedatamodule.h"
#include "report/report.h"
#include "storage/componentloader.h"
#include "storage/fileparts.h"
#include "storage/stream/streamvalue.h"

namespace korvel {

namespace {

// Returns null when the report window is not a widget, so the prompt then gets no parent.
QWidget *dialogParent(const QObject *window)
{
    return qobject_cast<QWidget *>(const_cast<QObject *>(window));
}

} // namespace

TKRReportWriter::TKRReportWriter(Component *owner, QObject *parent)
    : TRuntimeComponentLoader(owner, parent), m_saver(new TComponentSaver(this))
{
    // Every component the saver writes passes through the writing hook before it is emitted.
    m_saver->BeforeComponentWrite = [this](QByteArray &text) { ApplyWritingTextHook(text); };
    ChooseOpenFile = [this](const QString &folder) {
        return chooseReportFile(UserPrompt::FileMode::Open, folder, QString());
    };
    ChooseSaveFile = [this](const QString &folder, const QString &suggested) {
        return chooseReportFile(UserPrompt::FileMode::Save, folder, suggested);
    };
}

// With the default ".KR3" the suffix is "KR3" and the filter is "Rapporten (*.KR3)". A cancelled
// prompt yields an empty string.
QString TKRReportWriter::chooseReportFile(UserPrompt::FileMode mode, const QString &folder,
                                          const QString &suggested) const
{
    UserPrompt::FileRequest request;
    request.mode = mode;
    request.folder = folder;
    request.defaultSuffix = m_reportExtension.startsWith(QLatin1Char('.')) ? m_reportExtension.mid(1) : m_reportExtension;
    request.filter = QStringLiteral("Rapporten (*.%1)").arg(request.defaultSuffix);
    request.suggested = suggested;
    return userPrompt().chooseFile(dialogParent(ReportWindow()), request).value_or(QString());
}

void TKRReportWriter::ApplyWritingTextHook(QByteArray &text) const
{
    // This mirrors the reading hook. For a dataset owner named "MainForm", " = MainForm." is
    // written as " = DatabaseOwner.".
    if (DatasetOwner() && !DatasetOwner()->objectName().isEmpty())
        replaceIgnoringCase(text, QByteArrayLiteral(" = ") + DatasetOwner()->objectName().toUtf8() + '.',
                            QByteArrayLiteral(" = DatabaseOwner."));
    replaceIgnoringCase(text, QByteArrayLiteral(": TKRDWQuery"), QByteArrayLiteral(": TQuery"));
    // A file keeps the data module name it was read with: the live module
    // was numbered only because another report of the program holds it.
    const QObject *dm = Datamodule();
    const QString stored = StoredDatamoduleName();
    // Only active during a whole-file save. For example, a live module "RuntimeDatamodule_1" read
    // as "RuntimeDatamodule" gets its root line and its " = RuntimeDatamodule_1." references
    // written back under the stored name.
    if (m_writingFile && dm && !stored.isEmpty() && stored != dm->objectName()) {
        const QByteArray current = dm->objectName().toUtf8();
        const QByteArray root = "object " + current + ": ";
        if (text.startsWith(root))
            text.replace(0, root.size(), "object " + stored.toUtf8() + ": ");
        replaceIgnoringCase(text, " = " + current + '.', " = " + stored.toUtf8() + '.');
    }
}

void TKRReportWriter::AppendPart(QIODevice &device, const QObject *root)
{
    const QByteArray bytes = m_saver->WriteComponent(root);
    // A short write is treated as failure and carries the device's error text.
    if (device.write(bytes) != bytes.size())
        throw stream::Error(QStringLiteral("Het rapport kan niet worden geschreven: %1").arg(device.errorString()));
}

void TKRReportWriter::WriteHeader(QIODevice &device)
{
    // The callback may fill the header's user data just before the header is written.
    if (OnSaveUserData) {
        QByteArray userData;
        OnSaveUserData(userData);
        Header()->SetUserData(userData);
    }
    AppendPart(device, Header());
}

void TKRReportWriter::WriteDataModule(QIODevice &device)
{
    QObject *dm = Datamodule();
    // A report file always needs a data-module part, so saving without one fails.
    if (!dm)
        throw stream::Error(QStringLiteral("Het rapport heeft geen datamodule."));
    AppendPart(device, dm);
}

// The window owns the report's elements, so for the write, each widget inside the report that is
// not a designer decoration moves under the report's ownership. Band links are recorded first and
// written back afterwards so the change of owner does not lose them.
void TKRReportWriter::HandWindowToReport()
{
    TCustomKorvelRep *report = ParentControl();
    Component *window = Component::from(ReportWindow());
    if (!report || !window)
        return;
    const BandReferences references(report);
    const QList<QObject *> owned = window->components();
    for (QObject *o : owned) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == report || !report->isAncestorOf(w) || IsDesignDecoration(o))
            continue;
        if (Component *c = Component::from(o))
            report->insertComponent(c);
    }
    references.Restore();
}

// This is the reverse move: everything the report owns goes back to the window. It runs after both
// a successful and a failed write.
void TKRReportWriter::HandReportBackToWindow()
{
    TCustomKorvelRep *report = ParentControl();
    Component *window = Component::from(ReportWindow());
    if (!report || !window)
        return;
    const BandReferences references(report);
    const QList<QObject *> owned = report->components();
    for (QObject *o : owned)
        if (Component *c = Component::from(o))
            window->insertComponent(c);
    references.Restore();
}

void TKRReportWriter::WriteReport(QIODevice &device)
{
    TCustomKorvelRep *report = ParentControl();
    if (!report)
        throw stream::Error(QStringLiteral("Er is geen rapport om te schrijven."));
    HandWindowToReport();
    // Ownership must be handed back even when writing fails, or the window would lose its
    // elements; the error is then rethrown.
    try {
        AppendPart(device, report);
    } catch (const std::exception &) {
        HandReportBackToWindow();
        throw;
    }
    HandReportBackToWindow();
    AppendPart(device, Addons());
}

bool TKRReportWriter::SaveReportStream(QIODevice &device)
{
    bool ok = true;
    // Turns on the stored-name restore in the writing hook; undo snapshots write without it.
    m_writingFile = true;
    try {
        // The header carries the report's title so it can be known without reading the report
        // part.
        if (ParentControl())
            Header()->SetReportTitle(ParentControl()->ReportTitle());
        WriteHeader(device);
        WriteDataModule(device);
        WriteReport(device);
    } catch (const std::exception &e) {
        m_lastSaveError = QString::fromStdString(e.what());
        ok = false;
    }
    m_writingFile = false;
    // Rewinding lets the caller read back what was just written from the start.
    if (!device.isSequential())
        device.seek(0);
    return ok;
}

QByteArray TKRReportWriter::SaveReportBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // On failure the partial buffer is dropped, so callers can treat an empty array as failure.
    if (!SaveReportStream(buffer))
        return QByteArray();
    return bytes;
}

bool TKRReportWriter::SaveReport(const QString &fileName)
{
    // The error is cleared up front so that a stale message never describes this save.
    m_lastSaveError.clear();
    QString target = fileName;
    if (target.isEmpty()) {
        // Without a chooser, or when the user cancels, nothing is saved and false is returned.
        target = ChooseSaveFile ? ChooseSaveFile(m_defaultSaveDir, QString()) : QString();
        if (target.isEmpty())
            return false;
    }
    // The whole report in memory first: a report that cannot be written
    // touches no file at all.
    const QByteArray bytes = SaveReportBytes();
    if (bytes.isEmpty()) {
        if (m_lastSaveError.isEmpty())
            m_lastSaveError = QStringLiteral("Het rapport kan niet worden geschreven.");
        return false;
    }
    SafeFile file(target);
    // The new bytes are written and finished without replacing the target; that happens only at
    // commit.
    if (!file.open() || !file.write(bytes) || !file.finish()) {
        m_lastSaveError = QStringLiteral("Het rapport \"%1\" kan niet worden opgeslagen: %2").arg(target, file.errorReason());
        return false;
    }
    // The existence check sees the old report, still in place. For "Sales.KR3" the backup is
    // "Sales.BAK"; an older backup is removed first.
    if (m_saveBackupFiles && QFileInfo::exists(target)) {
        // A copy, not a rename: the old report stays under its own name
        // until the new one takes its place in one step.
        const QFileInfo info(target);
        const QString backup = info.dir().filePath(info.completeBaseName() + m_backupExtension);
        QFile::remove(backup);
        if (!QFile::copy(target, backup)) {
            m_lastSaveError = QStringLiteral("De reservekopie \"%1\" kan niet worden gemaakt.").arg(backup);
            return false;
        }
    }
    // A failed backup returns before this point, so the old report then stays untouched.
    if (!file.commit()) {
        m_lastSaveError = QStringLiteral("Het rapport \"%1\" kan niet worden opgeslagen: %2").arg(target, file.errorReason());
        return false;
    }
    // The writer's file name changes only after a save that fully succeeded.
    SetFileName(target);
    return true;
}

bool TKRReportWriter::SaveReportAs()
{
    if (!ChooseSaveFile)
        return false;
    const QFileInfo current(FileName());
    // Without a current file, or when its path is empty, the dialog opens in the default save
    // folder.
    const QString folder = FileName().isEmpty() || current.path().isEmpty() ? m_defaultSaveDir : current.path();
    const QString target = ChooseSaveFile(folder.isEmpty() ? m_defaultSaveDir : folder, current.fileName());
    if (target.isEmpty())
        return false;
    return SaveReport(target);
}

bool TKRReportWriter::SaveReportBlob(TField *field)
{
    if (!field)
        return false;
    const QByteArray bytes = SaveReportBytes();
    if (bytes.isEmpty())
        return false;
    try {
        // A field that rejects the value yields false instead of propagating the exception.
        field->SetValue(QVariant(bytes));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool TKRReportWriter::OpenReport(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = ChooseOpenFile ? ChooseOpenFile(m_defaultOpenDir) : QString();
        if (name.isEmpty())
            return false;
    }
    try {
        // Any loading exception becomes a plain false; the reason is not kept.
        LoadReportFile(name);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace korvel
