#pragma once

#include "expr/reporthost.h"

namespace korvel {

class TCustomKorvelRep;
class TKRCustomBand;

// Answers the function library's questions about the running report (page,
// column, record number, print position, NEWPAGE, GROUPPRINTED, RESETEXPR)
// from the newest report that is generating. The questions about forms,
// data modules and elements are left to a subclass in a higher layer.
class TKREngineReportHost : public TKRReportHost
{
public:
    std::optional<int> PageNumber() override;
    std::optional<int> DetailCount() override;
    std::optional<int> DetailNo() override;
    std::optional<int> ColumnNo() override;
    std::optional<int> VertPrintPos() override;
    std::optional<int> Pixels(double value) override;
    bool NewPage() override;
    std::optional<bool> GroupPrinted(const QString &bandName) override;
    void ResetExpression(const QString &elementName) override;

protected:
    // The newest generating report, or nullptr.
    static TCustomKorvelRep *RunningReport();
};

// The final print decision of a group band's latest print (after its
// BeforePrint handlers); false until it was first decided.
void RecordPrintDecision(TKRCustomBand *band, bool printed);
std::optional<bool> LastPrintDecision(const QString &bandName);

} // namespace korvel
