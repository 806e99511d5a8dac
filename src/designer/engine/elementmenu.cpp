/*
 * Builds the designer's right-click menu for report elements. ElementMenuSituationFor classifies
 * the click, and ElementEnabledStateOf reads the element's switch through Qt's meta-object system.
 * ElementMenuEntries turns those two results into an ordered entry list. BuildElementMenu creates
 * a QMenu whose actions carry their command codes, and ExecElementMenu reads the chosen code back
 * through ElementMenuCodeOf.
 */
#include "designer/engine/elementmenu.h"

#include "designer/engine/designermessages.h"

#include <QAction>
#include <QMenu>
#include <QMetaProperty>
#include <QObject>

namespace korvel {

namespace {

// Looks the property up by name at run time, so any QObject works. "EditorEnabled" is preferred
// when a class has both properties, and -1 means neither property exists or there is no element.
int switchProperty(const QObject *element)
{
    if (!element)
        return -1;
    const QMetaObject *meta = element->metaObject();
    const int editor = meta->indexOfProperty("EditorEnabled");
    return editor >= 0 ? editor : meta->indexOfProperty("Enabled");
}

ElementMenuEntry entry(int code, const char *key, char mark = ' ')
{
    return ElementMenuEntry{code, mark, QString::fromLatin1(key)};
}

ElementMenuEntry separator()
{
    return ElementMenuEntry{};
}

} // namespace

ElementMenuSituation ElementMenuSituationFor(int selectionCount, bool clickedInGroup, bool clickedIsBand,
                                             bool scriptsOffered)
{
    // The checks run in priority order. No selection comes first, then a click inside a group,
    // which outranks the count. For example, 3 selected with the click in a group gives
    // ClickedInGroup, not Several.
    if (selectionCount <= 0)
        return scriptsOffered ? ElementMenuSituation::NothingSelectedWithScripts
                              : ElementMenuSituation::NothingSelectedWithoutScripts;
    if (clickedInGroup)
        return ElementMenuSituation::ClickedInGroup;
    if (selectionCount >= 2)
        return ElementMenuSituation::Several;
    // With exactly one element selected, a band gets the Scripts entry only when scripts are
    // offered; otherwise it is treated like any element.
    if (scriptsOffered && clickedIsBand)
        return ElementMenuSituation::OneBandWithScripts;
    return ElementMenuSituation::OneElement;
}

ElementEnabledState ElementEnabledStateOf(const QObject *element)
{
    const int index = switchProperty(element);
    if (index < 0)
        return ElementEnabledState::Neither;
    return element->metaObject()->property(index).read(element).toBool() ? ElementEnabledState::On
                                                                          : ElementEnabledState::Off;
}

bool ToggleElementEnabled(QObject *element)
{
    const int index = switchProperty(element);
    if (index < 0)
        return false;
    const QMetaProperty property = element->metaObject()->property(index);
    // Writes the inverse of the value just read; the result is whatever QMetaProperty::write
    // reports.
    return property.write(element, !property.read(element).toBool());
}

QList<ElementMenuEntry> ElementMenuEntries(ElementMenuSituation situation, ElementEnabledState enabled)
{
    // Neither maps to 'D', which BuildElementMenu shows as checked but disabled.
    const char mark = enabled == ElementEnabledState::On ? 'Y' : enabled == ElementEnabledState::Off ? 'N' : 'D';
    const ElementMenuEntry enabledEntry = entry(emEnabled, "PopupMenuEnabled", mark);
    const ElementMenuEntry properties = entry(emProperties, "PopupMenuProperties");
    const ElementMenuEntry options = entry(emOptions, "PopupMenuOptions");
    const ElementMenuEntry scripts = entry(emScripts, "PopupMenuScripts");
    const ElementMenuEntry front = entry(emBringToFront, "PopupMenuBringToFront");
    const ElementMenuEntry back = entry(emSendToBack, "PopupMenuSendToBack");
    const ElementMenuEntry group = entry(emGroup, "PopupMenuGroup");
    switch (situation) {
    case ElementMenuSituation::NothingSelectedWithScripts:
        return {properties, separator(), scripts};
    case ElementMenuSituation::NothingSelectedWithoutScripts:
        return {};
    case ElementMenuSituation::ClickedInGroup:
        return {enabledEntry, separator(), properties, options, separator(), front, back, separator(), group,
                entry(emUngroup, "PopupMenuUngroup"), entry(emUngroupAll, "PopupMenuUngroupAll")};
    case ElementMenuSituation::OneBandWithScripts:
        return {enabledEntry, separator(), properties, options, separator(), scripts, separator(), front, back};
    case ElementMenuSituation::OneElement:
        return {enabledEntry, separator(), properties, options, separator(), front, back};
    case ElementMenuSituation::Several:
        // The selected elements may differ in state, so here the switch always shows 'D', whatever
        // enabled says.
        return {entry(emEnabled, "PopupMenuEnabled", 'D'), separator(), properties, options, separator(), front,
                back, separator(), group};
    }
    // Reached only for a value outside the enum.
    return {};
}

std::unique_ptr<QMenu> BuildElementMenu(const QList<ElementMenuEntry> &entries, const QStringList &messages,
                                        QWidget *parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    for (const ElementMenuEntry &e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(DesignerMessage(messages, e.captionKey));
        action->setData(e.code);
        // Only the Enabled entry carries a mark; ' ' leaves an ordinary, non-checkable action.
        if (e.mark != ' ') {
            action->setCheckable(true);
            action->setChecked(e.mark == 'Y' || e.mark == 'D');
            action->setEnabled(e.mark != 'D');
        }
    }
    return menu;
}

int ElementMenuCodeOf(const QAction *chosen)
{
    // A dismissed menu gives a null action, and an action whose data doesn't convert to an int
    // also yields emNone.
    if (!chosen || chosen->isSeparator())
        return emNone;
    bool ok = false;
    const int code = chosen->data().toInt(&ok);
    return ok ? code : emNone;
}

int ExecElementMenu(QMenu &menu, const QPoint &at)
{
    return ElementMenuCodeOf(menu.exec(at));
}

} // namespace korvel
