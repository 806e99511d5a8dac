#pragma once

#include <QHash>
#include <QPointer>

namespace korvel {

class TCustomKorvelRep;
class TKRController;
class TKRCustomBand;
class TKRCustomController;
class TKREvElement;
class TKRGroup;
struct TKREvValue;
class TKRPage;
class TKRPrinter;
class TKRPrintable;
struct TKRRunState;

// One generation run of one report: the data loop, band order, page and
// column breaks, and (in bandlayout.cpp) the layout of each band. The run
// state itself lives in the report, so the report's own queries
// (RemainingSpace, CurrentY) see it; this object adds what only the engine
// needs while the run lasts.
class TKRGeneration
{
public:
    explicit TKRGeneration(TCustomKorvelRep &report);
    TKRGeneration(const TKRGeneration &) = delete;
    TKRGeneration &operator=(const TKRGeneration &) = delete;

    // The generation of the report, while it runs; nullptr otherwise.
    static TKRGeneration *Of(const TCustomKorvelRep *report);

    void GenerateReport(bool compositePart);
    void Execute(TKRController &controller);
    // The loop of any member controller (data, loop or strings).
    void ExecuteMember(TKRCustomController *member);

    void PrintBand(TKRCustomBand *band);
    void StartNewColumn();
    void StartNewPage();
    void FinishPage();
    void ForcePageBreak();
    void ForceColumnBreak();
    // NEWPAGE of the function library: the next page now.
    void NewPageRequested();

    TCustomKorvelRep &Report() const { return m_report; }
    int SavedUnits() const { return m_savedUnits; }

private:
    void Run(bool compositePart);
    void ExecuteLoop(TKRCustomController &controller);
    void PrintWhenEmpty(TKRController &controller);
    void RunBeforeMembers(TKRCustomController &controller);
    void RunAfterMembers(TKRCustomController &controller);
    bool CheckGroups(TKRCustomController &controller);
    // The group's value for the current record; false (and the run
    // stopped) when it is an error.
    bool GroupValue(TKRGroup &group, TKREvValue &value);
    void ReprintGroupHeaders(TKRCustomController &controller);
    void PrintGroupFooters(TKRCustomController &controller);
    void RenderBand(TKRCustomBand *band);
    void LayoutBand(TKRCustomBand *band);
    void EnsureSpace(TKRCustomBand *band);
    bool PageBegun() const;
    double PaperLength() const;
    void PrintPageBackground();
    void DrawReportFrame();
    void BeginElementRuns();
    void EndElementRuns();
    void SetColumnConstant();

    TCustomKorvelRep &m_report;
    TKRRunState &m_state;
    TKRPage *m_page;
    TKREvElement *m_pageConst = nullptr;
    TKREvElement *m_columnConst = nullptr;
    TKREvElement *m_titleConst = nullptr;
    int m_savedUnits = 0;
    bool m_compositePart = false;
    bool m_reprinting = false;
    // The controller whose registered expressions accumulate when the band prints.
    QHash<const TKRCustomBand *, TKRCustomController *> m_notifyControllers;
};

} // namespace korvel
