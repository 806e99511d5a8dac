#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace korvel {

// The commands of the element context menu.
enum ElementMenuCode {
    emNone = -1,
    emEnabled = 0,
    emProperties = 1,
    emOptions = 2,
    emScripts = 3,
    emBringToFront = 4,
    emSendToBack = 5,
    emGroup = 6,
    emUngroup = 7,
    emUngroupAll = 8,
};

// What the right click met.
enum class ElementMenuSituation {
    NothingSelectedWithScripts,
    NothingSelectedWithoutScripts, // no menu: properties at once
    ClickedInGroup,
    OneBandWithScripts,
    OneElement,
    Several,
};

ElementMenuSituation ElementMenuSituationFor(int selectionCount, bool clickedInGroup, bool clickedIsBand,
                                             bool scriptsOffered);

// The element's switch as the Enabled entry shows it: checked ('Y'),
// unchecked ('N'), or checked and disabled ('D') when it has neither
// "EditorEnabled" nor "Enabled".
enum class ElementEnabledState { On, Off, Neither };
ElementEnabledState ElementEnabledStateOf(const QObject *element);
// Toggles "EditorEnabled" (bands) or else "Enabled"; false when neither.
bool ToggleElementEnabled(QObject *element);

struct ElementMenuEntry
{
    int code = emNone;  // emNone for a separator
    char mark = ' ';    // 'Y', 'N', 'D' or ' '
    QString captionKey; // a RuntimeMessages key; empty for a separator
    bool isSeparator() const { return code == emNone; }
    bool operator==(const ElementMenuEntry &) const = default;
};

// Empty for NothingSelectedWithoutScripts: no menu, the properties are
// edited at once.
QList<ElementMenuEntry> ElementMenuEntries(ElementMenuSituation situation, ElementEnabledState enabled);

// The menu of entries, captions looked up in messages (key=text lines);
// each action carries its code as data.
std::unique_ptr<QMenu> BuildElementMenu(const QList<ElementMenuEntry> &entries, const QStringList &messages,
                                        QWidget *parent = nullptr);
// The code of a chosen action, emNone for none.
int ElementMenuCodeOf(const QAction *chosen);
// Shows the menu modally at a screen point; the chosen code or emNone when
// dismissed.
int ExecElementMenu(QMenu &menu, const QPoint &at);

} // namespace korvel
