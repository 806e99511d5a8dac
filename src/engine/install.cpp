/*
 * Connects the generation code to the report layer. The engine object builds a fresh TKRGeneration
 * for each whole report, and it passes controller and member loops to the generation that is
 * already running for that controller's report. InstallReportEngine registers that engine and the
 * export hooks, and it adds a fallback host only when no host is set.
 */
#include "engine/engine.h"
#include "engine/generation.h"
#include "engine/runninghost.h"

#include "output/export/pdfexportsupport.h"
#include "report/band.h"
#include "report/exportshapes.h"
#include "report/controller.h"
#include "report/report.h"

namespace korvel {

namespace {

class Engine final : public TKRReportEngine
{
public:
    void GenerateReport(TCustomKorvelRep &report, bool compositePart) override
    {
        if (!report.Available())
            return;
        // The generation lives only in this stack frame, and Of can find it only while
        // GenerateReport runs.
        TKRGeneration run(report);
        run.GenerateReport(compositePart);
    }

    void ExecuteController(TKRController &controller) override
    {
        // Outside a run Of gives nullptr, so the call does nothing.
        if (TKRGeneration *run = TKRGeneration::Of(controller.Report()))
            run->Execute(controller);
    }

    void ExecuteMember(TKRCustomController &controller) override
    {
        if (TKRGeneration *run = TKRGeneration::Of(controller.Report()))
            run->ExecuteMember(&controller);
    }
};

} // namespace

void InstallReportEngine()
{
    // These are function-local statics, so the pointers handed to the setters stay valid for the
    // life of the program.
    static Engine engine;
    static TKREngineReportHost host;
    SetReportEngine(&engine);
    TKRDocumentExportHooks hooks;
    hooks.currentElementName = [] { return CurrentElementName(); };
    hooks.currentDetailNumber = [] { return CurrentDetailNumber(); };
    hooks.readGraphic = ReadExportGraphic;
    setDocumentExportHooks(std::move(hooks));
    // A higher layer may have installed a fuller host already; keep it.
    if (!ReportHost())
        SetReportHost(&host);
}

} // namespace korvel
