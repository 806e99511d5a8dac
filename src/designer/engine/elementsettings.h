#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "storage/fileparts.h"

namespace korvel {

// The designer's own settings of an element, kept beside its published
// properties in the report file's add-on part: the Block switches that keep
// an element from being moved, resized, edited, deleted or retyped, and the
// number of the group it belongs to.
class TElementSettings : public QObject
{
    Q_OBJECT

public:
    static inline const QString BlockMove = QStringLiteral("BlockMove");
    static inline const QString BlockResize = QStringLiteral("BlockResize");
    static inline const QString BlockEdit = QStringLiteral("BlockEdit");
    static inline const QString BlockDelete = QStringLiteral("BlockDelete");
    static inline const QString BlockChange = QStringLiteral("BlockChange");
    static inline const QString GroupIDKey = QStringLiteral("GroupID");

    explicit TElementSettings(TPropertyAddons *addons, QObject *parent = nullptr);

    TPropertyAddons *Addons() const { return m_addons; }

    // A switch reads as set only when its text, trimmed and upper-cased, is
    // "TRUE": files written by hand with "1" or "yes" stay unblocked.
    bool Flag(const QObject *element, const QString &key) const;
    // True writes "True"; false removes the line, and the element's add-on
    // when nothing else is left in it.
    void SetFlag(QObject *element, const QString &key, bool on);
    // 0 when absent or not a number.
    int GroupID(const QObject *element) const;
    // 0 removes the line.
    void SetGroupID(QObject *element, int id);
    // The highest group number any element carries.
    int HighestGroupID() const;

    // Streaming (saving, undo snapshots, the clipboard) destroys and
    // recreates elements whose settings must survive; while suspended, a
    // destroyed element keeps its add-on. Calls nest.
    void SuspendCleanup() { ++m_suspended; }
    void ResumeCleanup();
    bool CleanupSuspended() const { return m_suspended > 0; }

    // Frees each element's add-on when the element goes; call after
    // add-ons were read from a file.
    void WatchAll();

private:
    void Watch(QObject *element);
    void Write(QObject *element, const QString &key, const QString &value);
    // An element must bear a name before the add-on part can refer to it.
    static void EnsureName(QObject *element);
    void ElementDestroyed(QObject *element);

    QPointer<TPropertyAddons> m_addons;
    int m_suspended = 0;
};

// Suspends the add-on clean-up for one scope.
class TElementSettingsSuspend
{
public:
    explicit TElementSettingsSuspend(TElementSettings *settings) : m_settings(settings)
    {
        if (m_settings)
            m_settings->SuspendCleanup();
    }
    ~TElementSettingsSuspend()
    {
        if (m_settings)
            m_settings->ResumeCleanup();
    }
    TElementSettingsSuspend(const TElementSettingsSuspend &) = delete;
    TElementSettingsSuspend &operator=(const TElementSettingsSuspend &) = delete;

private:
    QPointer<TElementSettings> m_settings;
};

} // namespace korvel
