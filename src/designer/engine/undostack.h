#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace korvel {

class TKRReportWriter;
class TPropertyAddons;

// The designer's undo and redo: snapshots of the whole report as the
// writer's report part plus the add-on part, so Block settings and groups
// come back with the elements. The data module is not part of a snapshot:
// dataset changes are not undone.
class TDesignUndoStack
{
public:
    static constexpr int MinimumLevels = 3;
    static constexpr int MaximumLevels = 1000;
    static constexpr int DefaultLevels = 50;

    explicit TDesignUndoStack(TKRReportWriter *writer);

    // Kept between MinimumLevels and MaximumLevels; a smaller depth drops
    // the oldest snapshots at once.
    int UndoLevels() const { return m_levels; }
    void SetUndoLevels(int levels);

    // The state before a command. Pushing a snapshot makes redo impossible.
    bool TakeSnapshot();
    // For commands whose change is known only later (a dialog that may be
    // cancelled): the state is taken now and pushed only by CommitPending.
    bool TakePending();
    bool HasPending() const { return m_pending.has_value(); }
    bool CommitPending();
    void DiscardPending() { m_pending.reset(); }

    bool CanUndo() const { return !m_undo.isEmpty(); }
    bool CanRedo() const { return !m_redo.isEmpty(); }
    int UndoCount() const { return int(m_undo.size()); }
    int RedoCount() const { return int(m_redo.size()); }
    // False (and nothing changed) with an empty stack or when the report
    // could not be written or read back; see LastError.
    bool Undo();
    bool Redo();
    // A new or another report: nothing of the previous one may come back.
    void Clear();

    // Called around every restore: before it, the window empties the
    // selection, takes the selection frame off the bands (it would go with
    // them) and drops every pointer into the old elements.
    std::function<void()> BeforeRestore;
    std::function<void()> AfterRestore;

    QString LastError() const { return m_lastError; }
    // The report part and the add-on part as the writer writes them.
    std::optional<QByteArray> Snapshot();

private:
    bool Restore(const QByteArray &snapshot);
    bool Step(QList<QByteArray> &from, QList<QByteArray> &to);
    void Push(QList<QByteArray> &stack, QByteArray snapshot);

    TKRReportWriter *m_writer;
    int m_levels = DefaultLevels;
    QList<QByteArray> m_undo;
    QList<QByteArray> m_redo;
    std::optional<QByteArray> m_pending;
    QString m_lastError;
};

// Every published property of report (and of the objects nested in it)
// back to the value a new report of its class has, so that reading a
// snapshot that leaves out default values gives exactly the stored state.
// False when no new report of the class can be made.
bool ResetReportToDefaults(QObject *report);

// The highest "GroupID" in use by a live element: the group counter after
// loading or undo, so that a new group never takes a number in use.
int HighestGroupID(const TPropertyAddons *addons);

} // namespace korvel
