/*
 * Builds the test host whose editor is a report designer. The designer is bound to the host's
 * report, scroll area and clock, and its element menu and dataset choice are answered from lists
 * the test controls.
 */
#include "reportdesigner_support.h"

#include "engine_support.h"

namespace korvel::test {

ReportDesignerHost::ReportDesignerHost(bool showWindow) : DesignerHost(showWindow)
{
    prepareEngineClasses();
    // The base host's editor goes first, so that `editor` and `designer` point at the one live
    // designer.
    delete editor;
    designer = new TKRepDesigner(this, this);
    editor = designer;
    designer->setObjectName(QStringLiteral("KRepDesigner1"));
    designer->SetKReport(report);
    designer->SetBoundsRectControl(scroll);
    // The mover reads the host's `now`, so tests move time forward by hand between clicks.
    designer->Mover()->SetClock([this] { return now; });
    designer->SetUndoEnabled(true);
    designer->SetUndoLevels(50);
    designer->SetAutoEditAfterInsert(false);
    designer->ChooseFromElementMenu = [this](const QList<ElementMenuEntry> &entries, const QPoint &) {
        menusShown.append(entries);
        return menuAnswers.isEmpty() ? int(emNone) : menuAnswers.takeFirst();
    };
    designer->ChooseDataset = [](const QList<TDataSet *> &, QWidget *) -> TDataSet * { return nullptr; };
    designer->SetEditingEnabled(true);
}

} // namespace korvel::test
