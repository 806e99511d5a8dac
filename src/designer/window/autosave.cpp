/*
 * Keeps a crash copy of the edited report. A repeating timer calls Tick, which asks the engine for
 * the report's bytes and writes them to Backups/Autosave.KR3 under the program folder, with an
 * Autosave.ini recording the report's name and write time. Tick deletes both files once the report
 * is no longer modified. At the next start, FindLeftCopy reads them back and drops a copy that is
 * older than the report file it came from.
 */
#include "designer/window/autosave.h"

#include "designer/engine/reportdesigner.h"
#include "platform/inifile.h"
#include "report/design/designreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace korvel {

TDesignerAutosave::TDesignerAutosave(TKRepDesigner *engine, const QString &programFolder, QObject *parent)
    : QObject(parent), m_engine(engine), m_folder(programFolder), m_timer(new QTimer(this))
{
    m_timer->setInterval(DefaultInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer->start();
}

int TDesignerAutosave::Interval() const
{
    return m_timer->interval();
}

void TDesignerAutosave::SetInterval(int milliseconds)
{
    // QTimer::start with an interval restarts the countdown from now. Values below 1 ms are raised
    // to 1.
    m_timer->start(qMax(1, milliseconds));
}

QString TDesignerAutosave::BackupFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("Backups"));
}

QString TDesignerAutosave::BackupFile() const
{
    return QDir(BackupFolder()).filePath(QStringLiteral("Autosave.KR3"));
}

QString TDesignerAutosave::InfoFile() const
{
    return QDir(BackupFolder()).filePath(QStringLiteral("Autosave.ini"));
}

bool TDesignerAutosave::Tick()
{
    if (!m_engine)
        return false;
    // An unmodified report means the user's file holds everything, so any earlier copy is dropped
    // on the very next tick.
    if (!m_engine->Modified()) {
        Remove();
        return true;
    }
    // A preview run moves the bands about: the next tick writes the copy.
    if (TDesignKorvelReport *report = m_engine->KReport(); report && report->InRun())
        return true;
    const QByteArray bytes = m_engine->SaveReportBytes();
    // Returns false for an empty serialization and also when the Backups folder cannot be created.
    // Either way no copy is attempted.
    if (bytes.isEmpty() || !QDir().mkpath(BackupFolder()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
    // therefore leaves the previous copy in place.
    QSaveFile file(BackupFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    IniFile info;
    info.setPath(InfoFile());
    info.setValue(QStringLiteral("Autosave"), QStringLiteral("File"), ReportName ? ReportName() : QString());
    info.setValue(QStringLiteral("Autosave"), QStringLiteral("Written"),
                  QDateTime::currentDateTime().toString(Qt::ISODate));
    info.save();
    return true;
}

void TDesignerAutosave::Remove()
{
    if (QFile::exists(BackupFile()))
        QFile::remove(BackupFile());
    if (QFile::exists(InfoFile()))
        QFile::remove(InfoFile());
}

bool TDesignerAutosave::FindLeftCopy(QString &reportName, QDateTime &written)
{
    const QFileInfo copy(BackupFile());
    if (!copy.exists())
        return false;
    const IniFile info(InfoFile());
    reportName = info.value(QStringLiteral("Autosave"), QStringLiteral("File"));
    written = copy.lastModified();
    const QFileInfo report(reportName);
    // The copy is kept for an untitled report and when the report file is missing. It is removed
    // only when the report file was modified after the copy was written, because the user then
    // saved later than the crash copy.
    if (!reportName.isEmpty() && report.exists() && report.lastModified() > written) {
        Remove();
        return false;
    }
    return true;
}

} // namespace korvel
