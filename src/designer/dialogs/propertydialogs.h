#pragma once

#include "designer/dialogs/dialogtoolkit.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace korvel {

class TKRCustomBand;
class TKRDesignDBText;
class TKRStringsBand;
class TRuntimeComponentEditor;

// Which dialog a designable class opens: the first row whose class the
// element inherits wins, so the more special classes come first.
struct TDialogChoice
{
    QString elementClass;
    QString dialogClass;
    QString caption;
    QString section;
    int helpContext; // 0: none
};
const QList<TDialogChoice> &DialogChoices();
// The row for element; nullptr when it has no dialog.
const TDialogChoice *ChooseDialog(const QObject *element);

// The dialog for element, filled and ready to run (nullptr when it has
// none). The gallery and tests look at it before it runs.
std::unique_ptr<TPropertyDialog> CreatePropertyDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                      QWidget *element, const TDialogSettings &settings);

// Opens the element's dialog modally; true when OK wrote anything back.
// Cancel, OK without a change and elements without a dialog give false and
// leave the report and the undo stack as they were.
bool EditElementProperties(TRuntimeComponentEditor &engine, QWidget *window, QWidget *element,
                           const TDialogSettings &settings);

// Two or more selected: the data-field dialog for the whole selection. Its
// boxes start three-state where the elements disagree and only what the
// user changed goes to every element that is not edit-blocked.
std::unique_ptr<TPropertyDialog> CreateSeveralElementsDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                             const TDialogSettings &settings);
bool EditSeveralElements(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings);

// The frame of the first selected element, or of the report when nothing is
// selected; on OK to one element or to every selected one.
std::unique_ptr<TPropertyDialog> CreateFrameDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                   const TDialogSettings &settings);
bool EditFrame(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings);

// The value map of a data field: lines of display text, tab, stored value.
std::unique_ptr<TPropertyDialog> CreateValueMapDialog(QWidget *window, QStringList *mapList,
                                                      const TDialogSettings &settings);
bool EditValueMap(QWidget *window, QStringList &mapList, const TDialogSettings &settings);
// The strings band's items, a line each.
std::unique_ptr<TPropertyDialog> CreateStringbandItemsDialog(QWidget *window, QStringList *items,
                                                             const TDialogSettings &settings);
bool EditStringbandItems(QWidget *window, QStringList &items, const TDialogSettings &settings);

// Whether the element carries "BlockChange".
bool ChangeBlocked(TRuntimeComponentEditor &engine, const QObject *element);

// The report of the engine and every band of it, in component order.
QList<TKRCustomBand *> ReportBands(TRuntimeComponentEditor &engine);

} // namespace korvel
