/*
 * Keeps the designer's undo and redo history as whole-report byte snapshots. Snapshot writes the
 * report through the writer into memory. TakeSnapshot, or TakePending followed by CommitPending,
 * pushes a snapshot onto the undo list and empties the redo list. Undo and Redo both go through
 * Step: it snapshots the current state, restores the newest entry of one list, then moves the
 * current state onto the other list. Restore frees the elements, resets the report to the defaults
 * of a freshly made report of its class, and reads the bytes back in. Push caps both lists at
 * m_levels by dropping their oldest entries from the front.
 */
#include "designer/engine/undostack.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QObject>

#include <memory>

#include "platform/classregistry.h"
#include "platform/component.h"
#include "report/design/designreport.h"
#include "report/report.h"
#include "storage/fileparts.h"
#include "storage/reportwriter.h"

namespace korvel {

namespace {

// Nested objects that point back at their holder must not be followed
// forever.
constexpr int MaxNestedDepth = 16;

// A property whose type is a QObject pointer is a link or a nested object, not a plain value, so
// copyState handles it separately.
bool holdsObject(const QMetaProperty &property)
{
    return property.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// Makes to match from, property by property, down to MaxNestedDepth levels. Plain writable
// properties are copied. Component pointers are copied as references. Collections are emptied and
// refilled with copies of the source's items. Other nested objects are updated in place. After
// that, the defined properties of Persistent objects are matched by name.
void copyState(QObject *from, QObject *to, int depth)
{
    for (const QMetaProperty &property : publishedProperties(to->metaObject())) {
        if (holdsObject(property)) {
            QObject *source = property.read(from).value<QObject *>();
            QObject *target = property.read(to).value<QObject *>();
            // If either side is a component, the property is a link between components, so the
            // pointer itself is written and never followed.
            if (Component::from(source) || Component::from(target)) {
                // A reference: a new report refers to nothing.
                if (property.isWritable())
                    property.write(to, property.read(from));
                continue;
            }
            // A missing target, an object that holds itself, or depth 16 ends the descent, so
            // self-referring chains stop.
            if (!target || target == to || depth >= MaxNestedDepth)
                continue;
            // Items are not matched one to one. The target list is cleared and gets one new item
            // per non-null source item, each filled recursively.
            if (auto *items = dynamic_cast<Collection *>(target)) {
                items->clearItems();
                if (auto *fresh = dynamic_cast<Collection *>(source))
                    for (int i = 0; i < fresh->itemCount(); ++i)
                        if (QObject *item = fresh->item(i))
                            copyState(item, items->addItem(), depth + 1);
                continue;
            }
            if (source)
                copyState(source, target, depth + 1);
            continue;
        }
        if (property.isWritable())
            property.write(to, property.read(from));
    }
    // Second pass for values kept outside the meta-object. It is skipped unless both objects are
    // Persistent.
    auto *source = dynamic_cast<Persistent *>(from);
    auto *target = dynamic_cast<Persistent *>(to);
    if (!source || !target)
        return;
    const QList<DefinedProperty> fresh = source->definedProperties();
    for (const DefinedProperty &defined : target->definedProperties()) {
        if (!defined.read)
            continue;
        // Every source entry with the same name and a write function feeds its value to the target
        // entry's read function, so a name that appears twice is applied twice.
        for (const DefinedProperty &value : fresh)
            if (value.name == defined.name && value.write)
                defined.read(value.write());
    }
}

} // namespace

bool ResetReportToDefaults(QObject *report)
{
    if (!report)
        return false;
    // The fresh report has no owner or parent, and the unique_ptr deletes it on every return path.
    std::unique_ptr<QObject> fresh(ClassRegistry::instance().create(streamClassName(report), nullptr, nullptr));
    // The meta-object must be exactly the report's own. A registry class that differs gives false,
    // and Restore then falls back to ResetDesign.
    if (!fresh || fresh->metaObject() != report->metaObject())
        return false;
    copyState(fresh.get(), report, 0);
    return true;
}

// Only addons with a live component count. Values are trimmed before toInt, so " 7 " gives 7,
// while text that is not a number gives 0 and leaves the maximum unchanged. A null or empty list
// gives 0.
int HighestGroupID(const TPropertyAddons *addons)
{
    int highest = 0;
    if (!addons)
        return highest;
    for (const TPropertyAddon *addon : addons->Addons())
        if (addon->AddonComponent())
            highest = std::max(highest, addon->Value(QStringLiteral("GroupID")).trimmed().toInt());
    return highest;
}

TDesignUndoStack::TDesignUndoStack(TKRReportWriter *writer) : m_writer(writer) {}

void TDesignUndoStack::SetUndoLevels(int levels)
{
    // For example, 1 becomes 3 and 5000 becomes 1000. Shrinking drops entries from the front of
    // each list, where the oldest snapshots lie.
    m_levels = std::clamp(levels, MinimumLevels, MaximumLevels);
    while (m_undo.size() > m_levels)
        m_undo.removeFirst();
    while (m_redo.size() > m_levels)
        m_redo.removeFirst();
}

// The error is cleared first, so after a successful call LastError is empty. A writer exception
// becomes LastError and an empty result rather than leaving this method.
std::optional<QByteArray> TDesignUndoStack::Snapshot()
{
    m_lastError.clear();
    if (!m_writer || !m_writer->ParentControl()) {
        m_lastError = QStringLiteral("Er is geen rapport om vast te leggen.");
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        m_writer->WriteReport(buffer);
    } catch (const std::exception &e) {
        m_lastError = QString::fromStdString(e.what());
        return std::nullopt;
    }
    return bytes;
}

// The newest snapshot goes at the end, where Step takes it from. Any excess is trimmed from the
// front.
void TDesignUndoStack::Push(QList<QByteArray> &stack, QByteArray snapshot)
{
    stack.append(std::move(snapshot));
    while (stack.size() > m_levels)
        stack.removeFirst();
}

bool TDesignUndoStack::TakeSnapshot()
{
    std::optional<QByteArray> snapshot = Snapshot();
    if (!snapshot)
        return false;
    // An open pending snapshot is dropped. Otherwise a later CommitPending would push a state
    // older than this one on top of it.
    m_pending.reset();
    Push(m_undo, std::move(*snapshot));
    m_redo.clear();
    return true;
}

bool TDesignUndoStack::TakePending()
{
    // A failed snapshot replaces any earlier pending state with nothing, so HasPending is then
    // false.
    m_pending = Snapshot();
    return m_pending.has_value();
}

// A new change invalidates the redo history, just as TakeSnapshot does.
bool TDesignUndoStack::CommitPending()
{
    if (!m_pending)
        return false;
    Push(m_undo, std::move(*m_pending));
    m_pending.reset();
    m_redo.clear();
    return true;
}

void TDesignUndoStack::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_pending.reset();
}

// The steps run in this order: BeforeRestore, remember the zoom, set the wait cursor, free the
// elements, reset the defaults, read the snapshot. The zoom, the cursor and AfterRestore are
// handled whether or not reading threw. A throw returns false with LastError set.
bool TDesignUndoStack::Restore(const QByteArray &snapshot)
{
    if (BeforeRestore)
        BeforeRestore();
    TCustomKorvelRep *report = m_writer->ParentControl();
    // The zoom is how the user looks at the report, not a change to undo.
    const int zoom = report->Zoom();
    // The cursor can only be overridden in a GUI application; with a bare QCoreApplication this
    // step is skipped.
    const bool waitCursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (waitCursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        m_writer->FreeReportElements();
        // Values at their default are not in the snapshot: without the reset
        // a changed title or column count would survive the undo.
        if (!ResetReportToDefaults(report))
            if (auto *design = qobject_cast<TDesignKorvelReport *>(report))
                design->ResetDesign();
        TReportFileData data{snapshot, 0};
        m_writer->ReadReport(data);
    } catch (const std::exception &e) {
        m_lastError = QString::fromStdString(e.what());
        ok = false;
    }
    if (report->Zoom() != zoom)
        report->SetZoom(zoom);
    if (waitCursor)
        QGuiApplication::restoreOverrideCursor();
    if (AfterRestore)
        AfterRestore();
    return ok;
}

// The current state is written first, so if it cannot be written nothing changes. For example,
// with undo [A, B], redo [] and current state C, Undo shows B, leaves undo [A] and sets redo to
// [C].
bool TDesignUndoStack::Step(QList<QByteArray> &from, QList<QByteArray> &to)
{
    if (from.isEmpty() || !m_writer || !m_writer->ParentControl())
        return false;
    std::optional<QByteArray> current = Snapshot();
    if (!current)
        return false;
    m_pending.reset();
    // When reading the entry fails, the state just written is read back. The first error is kept,
    // because the second Restore would overwrite LastError. Both lists stay untouched.
    if (!Restore(from.last())) {
        const QString error = m_lastError;
        Restore(*current);
        m_lastError = error;
        return false;
    }
    from.removeLast();
    // Push trims the target list to m_levels as well.
    Push(to, std::move(*current));
    return true;
}

bool TDesignUndoStack::Undo()
{
    return Step(m_undo, m_redo);
}

bool TDesignUndoStack::Redo()
{
    return Step(m_redo, m_undo);
}

} // namespace korvel
