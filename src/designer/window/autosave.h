#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

namespace korvel {

class TKRepDesigner;

// A copy of the report being edited, written every few minutes while it has
// unsaved changes, so that a crash loses little. The copy goes to "Backups"
// under the program folder, never over the user's own file; it is removed
// as soon as the report has no unsaved changes any more (saved, or the
// window closed normally). A copy still there when the designer starts
// again was left by a crash and is offered back.
class TDesignerAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultInterval = 3 * 60 * 1000;

    TDesignerAutosave(TKRepDesigner *engine, const QString &programFolder, QObject *parent = nullptr);

    int Interval() const;
    void SetInterval(int milliseconds);
    QTimer *Timer() const { return m_timer; }

    QString BackupFolder() const;
    QString BackupFile() const;
    // The name of the report the copy was made of; empty for an untitled one.
    std::function<QString()> ReportName;

    // One tick of the timer: writes the copy while the report is modified,
    // removes it otherwise. False when a copy was due but could not be written.
    bool Tick();
    void Remove();

    // A copy left behind by a crash: its report's name and when it was
    // written. False when there is none, or when the report itself was saved
    // after it (the copy is then removed: it holds nothing new).
    bool FindLeftCopy(QString &reportName, QDateTime &written);

private:
    QString InfoFile() const;

    QPointer<TKRepDesigner> m_engine;
    QString m_folder;
    QTimer *m_timer;
};

} // namespace korvel
