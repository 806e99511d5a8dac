#pragma once

#include "designer_support.h"

#include "designer/engine/reportdesigner.h"

#include <QList>

namespace korvel::test {

// The shared designer host with the report designer in place of the plain
// component editor: the report is its design owner, editing is on, undo
// is on (50 steps) and the property dialog after an insertion is off. The
// element menu and the dataset choice are answered by the test.
class ReportDesignerHost : public DesignerHost
{
public:
    explicit ReportDesignerHost(bool showWindow = true);

    TKRepDesigner *designer = nullptr;
    // Codes the element menu answers, taken from the front; dismissed
    // when empty. Every menu shown is kept.
    QList<int> menuAnswers;
    QList<QList<ElementMenuEntry>> menusShown;

    QByteArray Bytes() const { return designer->SaveReportBytes(); }
};

} // namespace korvel::test
