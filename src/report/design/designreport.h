#pragma once

#include "expr/value.h"
#include "report/design/designbands.h"
#include "report/report.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class TKRDesignOwner;
class TKRLabelSheet;

// The report as report files store it and the designer edits it: a script,
// a design-surface picture, the printer by name, and a run that honours the
// designable bands' print conditions, label sheets, query parameter prompts,
// printer calibration and the script's events.
class TDesignKorvelReport : public TEKorvelRep
{
    Q_OBJECT
    Q_PROPERTY(QStringList Script READ Script WRITE SetScript)
    Q_PROPERTY(QString PrinterName READ PrinterName WRITE SetPrinterName)
    Q_PROPERTY(korvel::TKRDesignBitmap *DesignBackground READ DesignBackground)
    Q_PROPERTY(int DesignBackgroundDX READ DesignBackgroundDX WRITE SetDesignBackgroundDX)
    Q_PROPERTY(int DesignBackgroundDY READ DesignBackgroundDY WRITE SetDesignBackgroundDY)
    Q_PROPERTY(QWidget *RulerPanel READ RulerPanel WRITE SetRulerPanel STORED false)

public:
    using TKRBeforeExecuteScriptEvent = std::function<void(QObject *sender, const QString &eventName,
                                                           QStringList &script, bool &executeScript)>;

    Q_INVOKABLE explicit TDesignKorvelReport(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TDesignKorvelReport() override;

    QStringList Script() const { return m_script; }
    void SetScript(const QStringList &script);
    // The name of the printer at the stored index; empty for the default.
    QString PrinterName() const;
    // Searches the installed printers ignoring case; no match leaves the
    // selection as it is.
    void SetPrinterName(const QString &name);
    TKRDesignBitmap *DesignBackground() const { return m_background; }
    int DesignBackgroundDX() const { return m_backgroundDX; }
    void SetDesignBackgroundDX(int dx);
    int DesignBackgroundDY() const { return m_backgroundDY; }
    void SetDesignBackgroundDY(int dy);
    QWidget *RulerPanel() const { return m_rulerPanel; }
    void SetRulerPanel(QWidget *panel) { m_rulerPanel = panel; }

    // The report-file reader or designer this report belongs to; it sets
    // itself and must clear it again before it goes. When the owner is also
    // a QObject, its destruction clears it too.
    void SetDesignOwner(TKRDesignOwner *owner);
    TKRDesignOwner *DesignOwner() const;

    TKRBeforeExecuteScriptEvent BeforeExecuteScript;

    // Runs component's script section for event. No result when scripts
    // are off, the section is blank or BeforeExecuteScript declines. A
    // script error cancels the run in progress and is shown to the user
    // (after the run, or at once outside one); it never escapes from here.
    std::optional<TKREvValue> ScriptEvent(QObject *component, const QString &event);
    // The message of the script error that stopped the latest run; empty
    // when it ended without one.
    QString LastRunError() const { return m_lastRunError; }

    // Back to an empty design: no script, no band links, one column, first
    // label 0, no title, no description, a plain frame.
    void ResetDesign();

    // The entry points with the run set up around them (query parameters,
    // label sheets, the run's event hooks, calibration). hideBands moves the
    // bands off the design surface while the run lasts. False when the run
    // could not start, was cancelled before it began, or a script error
    // stopped it.
    bool RunPreview(bool hideBands = false);
    bool RunPreviewModal();
    bool RunPrint(bool hideBands = false);

    // Every run, also the preview's re-generation for print and export,
    // comes through here and is set up unless an entry point above did so.
    void GenerateReport(bool compositePart) override;

    // Prepares a run; false cancels it. RunCleanup undoes it. Nested calls
    // count: only the outermost pair does the work.
    bool RunSetup();
    void RunCleanup();
    bool InRun() const { return m_setupDepth > 0; }

    // --- run state read by bands and functions ---------------------------------------
    // Set when a summary band printed: the last page has begun.
    bool SummaryPrinted() const { return m_summaryPrinted; }
    // The page total of the preparing run (PrepareAutomatically); 0 without one.
    int PageCountBeforehand() const { return m_pageCountBeforehand; }
    // The label band of this run: the last loop band named "LabelBand" or
    // detail band in component order.
    TKRCustomBand *LabelDetailBand() const { return m_labelDetailBand; }

    // The built-in print decision of a designable band, without the user's
    // handler: script, editor switch, condition, last-page footer, page range
    // and the owner's band hook.
    void DecideBandPrint(TKRCustomBand *band, TKRDesignBandSettings &settings, bool &printBand);
    // Band AfterPrint: script, summary marker, label counting.
    void BandPrinted(TKRCustomBand *band, bool printed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct SavedReportEvents;
    struct RunSetupState;

    bool DoRunSetup();
    void DoRunCleanup();
    bool PrepareBeforehand();
    void InstallRunHooks();
    void RemoveRunHooks();
    void ReportBeforePrint(bool &printReport);
    void ReportStartPage();
    void ApplyPageFooterRule();
    void ShowScriptError(const QString &message);
    void FinishRunWithError();
    TKRDataSetList *ScriptDataSets(TKRDataSetList &fallback);
    QList<TKRCustomBand *> DesignBands() const;
    void SetBandsHidden(bool hidden);
    bool EntryPointFailed() const;
    // The page a band decided on now would print on.
    int PageOfNextPrint(TKRCustomBand *band) const;

    QStringList m_script;
    TKRDesignBitmap *m_background;
    int m_backgroundDX = 0;
    int m_backgroundDY = 0;
    QPointer<QWidget> m_rulerPanel;
    TKRDesignOwner *m_designOwner = nullptr;
    QPointer<QObject> m_designOwnerGuard;
    bool m_designOwnerIsObject = false;

    int m_setupDepth = 0;
    bool m_setupCancelled = false;
    bool m_summaryPrinted = false;
    int m_pageCountBeforehand = 0;
    QPointer<TKRCustomBand> m_labelDetailBand;
    int m_labelsOnPage = 0;
    QString m_lastRunError;
    QString m_pendingError;
    std::unique_ptr<RunSetupState> m_setup;

    friend class TKRLabelSheet;
};

// The page total a designable report counted before its run
// (PrepareAutomatically), for the PAGECOUNT function; nullopt for any other
// report or when none was counted.
std::optional<int> PageCountBeforehand(const TCustomKorvelRep *report);

// The designable reports between RunSetup and RunCleanup, oldest first.
QList<TDesignKorvelReport *> DesignReportsInRun();

} // namespace korvel
