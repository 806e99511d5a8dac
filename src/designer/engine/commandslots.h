#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace korvel {

// The controls the report designer drives: one slot per command, each
// holding any button, action or menu item the window puts there. The
// designer connects the control's click to the slot's command and sets its
// enabled, visible and down/checked state; a control that goes away leaves
// its slot empty.
class TKRCommandSlots : public QObject
{
    Q_OBJECT

public:
    explicit TKRCommandSlots(const QStringList &names, QObject *parent = nullptr);

    QStringList Names() const { return m_names; }
    bool HasSlot(const QString &name) const { return m_names.contains(name); }
    QObject *Slot(const QString &name) const { return m_slots.value(name); }
    // Unknown names are ignored.
    void SetSlot(const QString &name, QObject *control);
    // The slot a control is in; empty when none.
    QString SlotOf(const QObject *control) const;

    // State of the control in a slot; an empty slot takes nothing.
    void SetEnabled(const QString &name, bool on);
    void SetVisible(const QString &name, bool on);
    // "down" for buttons that have it, otherwise "checked".
    void SetDown(const QString &name, bool on);
    bool IsEnabled(const QString &name) const;
    bool IsDown(const QString &name) const;

private:
    QStringList m_names;
    QHash<QString, QPointer<QObject>> m_slots;
};

// The tool-bar, palette and property-bar buttons.
class TKRSpeedButtons : public TKRCommandSlots
{
    Q_OBJECT
public:
    explicit TKRSpeedButtons(QObject *parent = nullptr);
    static QStringList SlotNames();
};

// The menu items.
class TKRMenuItems : public TKRCommandSlots
{
    Q_OBJECT
public:
    explicit TKRMenuItems(QObject *parent = nullptr);
    static QStringList SlotNames();
};

} // namespace korvel
