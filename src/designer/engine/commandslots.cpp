/*
 * Keeps a fixed list of command names and maps each name to one control. It reads and writes that
 * control's state only through Qt's property system, so any QObject that declares "enabled",
 * "visible", "checked" or "down" can sit in a slot. SetSlot fills a slot only when its name was in
 * the list given at construction. The state methods look the control up by name and do nothing, or
 * report false, when the slot is empty. The two subclasses differ only in the name list they pass
 * up: the speed buttons take one slot per insert code followed by the edit, align and font
 * commands, and the menu items take a fixed list.
 */
#include "designer/engine/commandslots.h"

#include "designer/engine/insertkinds.h"

#include <QVariant>

namespace korvel {

namespace {

// Counts only properties the meta-object declares; a dynamic property set at run time gives -1
// here.
bool has(const QObject *o, const char *name)
{
    return o->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

// The name list is stored as given; a duplicate name stays in the list but shares one hash entry.
TKRCommandSlots::TKRCommandSlots(const QStringList &names, QObject *parent) : QObject(parent), m_names(names) {}

void TKRCommandSlots::SetSlot(const QString &name, QObject *control)
{
    // A second call with the same name replaces the earlier control, and a null control empties
    // the slot.
    if (m_names.contains(name))
        m_slots.insert(name, control);
}

QString TKRCommandSlots::SlotOf(const QObject *control) const
{
    // Without this check a null control would match any slot whose QPointer has gone null.
    if (!control)
        return QString();
    // Walks every slot; if one control sits in two slots, which name comes back follows the hash's
    // iteration order.
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
        if (it.value() == control)
            return it.key();
    return QString();
}

void TKRCommandSlots::SetEnabled(const QString &name, bool on)
{
    // QObject::setProperty on a name the control does not declare adds a dynamic property rather
    // than failing.
    if (QObject *o = Slot(name))
        o->setProperty("enabled", on);
}

void TKRCommandSlots::SetVisible(const QString &name, bool on)
{
    if (QObject *o = Slot(name))
        o->setProperty("visible", on);
}

void TKRCommandSlots::SetDown(const QString &name, bool on)
{
    QObject *o = Slot(name);
    if (!o)
        return;
    // A checkable button keeps its state through "checked"; "down" alone
    // would be undone by the next repaint of a plain push button.
    if (has(o, "checkable") && o->property("checkable").toBool())
        o->setProperty("checked", on);
    else if (has(o, "down"))
        o->setProperty("down", on);
    else
        o->setProperty("checked", on);
}

bool TKRCommandSlots::IsEnabled(const QString &name) const
{
    const QObject *o = Slot(name);
    // An undeclared "enabled" gives an invalid QVariant, which reads as false.
    return o && o->property("enabled").toBool();
}

bool TKRCommandSlots::IsDown(const QString &name) const
{
    const QObject *o = Slot(name);
    if (!o)
        return false;
    // The checks follow SetDown's order, so a state written there is read back from the same
    // property.
    if (has(o, "checkable") && o->property("checkable").toBool())
        return o->property("checked").toBool();
    if (has(o, "down"))
        return o->property("down").toBool();
    return o->property("checked").toBool();
}

QStringList TKRSpeedButtons::SlotNames()
{
    QStringList names;
    // Insert-code slots come first, in the order InsertCodes gives them, and the fixed commands
    // follow.
    for (const TKRInsertCode &code : InsertCodes())
        names.append(QString::fromLatin1(code.slot));
    names << QStringLiteral("Cut") << QStringLiteral("Copy") << QStringLiteral("Paste") << QStringLiteral("Delete")
          << QStringLiteral("Undo") << QStringLiteral("Redo") << QStringLiteral("BringToFront")
          << QStringLiteral("SendToBack") << QStringLiteral("AlignLeft") << QStringLiteral("AlignRight")
          << QStringLiteral("AlignTop") << QStringLiteral("AlignBottom") << QStringLiteral("CenterHorizontal")
          << QStringLiteral("CenterVertical") << QStringLiteral("ParentCenterHorizontal")
          << QStringLiteral("ParentCenterVertical") << QStringLiteral("EqualSpaceHorizontal")
          << QStringLiteral("EqualSpaceVertical") << QStringLiteral("FontBold") << QStringLiteral("FontItalic")
          << QStringLiteral("FontUnderline") << QStringLiteral("TextLeftAlign") << QStringLiteral("TextCenter")
          << QStringLiteral("TextRightAlign") << QStringLiteral("FontColor");
    return names;
}

// SlotNames is static, so it can build the list before the base class is constructed.
TKRSpeedButtons::TKRSpeedButtons(QObject *parent) : TKRCommandSlots(SlotNames(), parent) {}

QStringList TKRMenuItems::SlotNames()
{
    return {QStringLiteral("Undo"),
            QStringLiteral("Redo"),
            QStringLiteral("Cut"),
            QStringLiteral("Copy"),
            QStringLiteral("Paste"),
            QStringLiteral("Delete"),
            QStringLiteral("AlignLeft"),
            QStringLiteral("AlignRight"),
            QStringLiteral("AlignTop"),
            QStringLiteral("AlignBottom"),
            QStringLiteral("CenterHorizontal"),
            QStringLiteral("CenterVertical"),
            QStringLiteral("ParentCenterHorizontal"),
            QStringLiteral("ParentCenterVertical"),
            QStringLiteral("EqualSpaceHorizontal"),
            QStringLiteral("EqualSpaceVertical"),
            QStringLiteral("BringToFront"),
            QStringLiteral("SendToBack"),
            QStringLiteral("SelectPrinter"),
            QStringLiteral("ShowDatafields"),
            QStringLiteral("Zoom100"),
            QStringLiteral("ZoomIn"),
            QStringLiteral("ZoomOut"),
            QStringLiteral("RotateBands"),
            QStringLiteral("HideBands"),
            QStringLiteral("RestoreBands")};
}

TKRMenuItems::TKRMenuItems(QObject *parent) : TKRCommandSlots(SlotNames(), parent) {}

} // namespace korvel
