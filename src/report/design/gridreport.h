#pragma once

#include "platform/component.h"
#include "platform/data/dbgrid.h"
#include "report/report.h"
#include "report/reportenums.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace korvel {

class TDBGrid;
class TDataSet;
class TKRCustomBand;
class TKRDBText;
class TKRExpr;
class TKRGroup;
class TKRLabel;
class TKRShape;
class TKRSubDetail;
class TKRSysData;
class TKorvelRep;

// Fills a report with bands and elements. The creators give the classes;
// the placing helpers name and place what they create (control pixels of
// the design surface).
class TKRAbstractGridReport : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)
    Q_PROPERTY(bool ReportTitleDate READ ReportTitleDate WRITE SetReportTitleDate)
    Q_PROPERTY(bool PrintGridLines READ PrintGridLines WRITE SetPrintGridLines)
    Q_PROPERTY(korvel::TKorvelRep *KorvelRep READ KorvelRep WRITE SetKorvelRep)
    Q_PROPERTY(korvel::TKREnums::TFormStyle PrevFormStyle READ PrevFormStyle WRITE SetPrevFormStyle)
    Q_PROPERTY(korvel::TKREnums::TWindowState PreviewInitialState READ PreviewInitialState WRITE SetPreviewInitialState)
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE SetPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE SetPreviewHeight)
    Q_CLASSINFO("default:ReportTitleDate", "False")
    Q_CLASSINFO("default:PrevFormStyle", "fsNormal")
    Q_CLASSINFO("default:PreviewInitialState", "wsNormal")
    Q_CLASSINFO("default:PreviewWidth", "500")
    Q_CLASSINFO("default:PreviewHeight", "500")

public:
    using TKRAfterReportFormCreatedEvent = std::function<void(QWidget *form, TKorvelRep *report, bool doCancel)>;

    explicit TKRAbstractGridReport(Component *owner = nullptr);
    ~TKRAbstractGridReport() override;

    QString ReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const QString &title) { m_reportTitle = title; }
    bool ReportTitleDate() const { return m_reportTitleDate; }
    void SetReportTitleDate(bool on) { m_reportTitleDate = on; }
    bool PrintGridLines() const { return m_printGridLines; }
    void SetPrintGridLines(bool on) { m_printGridLines = on; }
    TKorvelRep *KorvelRep() const { return m_report; }
    void SetKorvelRep(TKorvelRep *report) { m_report = report; }
    TFormStyle PrevFormStyle() const { return m_formStyle; }
    void SetPrevFormStyle(TFormStyle style) { m_formStyle = style; }
    TWindowState PreviewInitialState() const { return m_initialState; }
    void SetPreviewInitialState(TWindowState state) { m_initialState = state; }
    int PreviewWidth() const { return m_previewWidth > 0 ? m_previewWidth : 500; }
    void SetPreviewWidth(int width) { m_previewWidth = width; }
    int PreviewHeight() const { return m_previewHeight > 0 ? m_previewHeight : 500; }
    void SetPreviewHeight(int height) { m_previewHeight = height; }

    TKRAfterReportFormCreatedEvent AfterReportFormCreated;

    // Fills KorvelRep; false when there is nothing to build from.
    virtual bool BuildFromGrid() = 0;

    // Build and run: on report, or (nullptr) on a report of a window of
    // their own. What the build added to a given report is removed again.
    bool Preview(TKorvelRep *report = nullptr);
    bool PreviewModal(TKorvelRep *report = nullptr);
    bool Print(TKorvelRep *report = nullptr);

    // --- creators, each taking the owner ---
    virtual TKRCustomBand *CreateBand(Component *owner);
    virtual TKorvelRep *CreateReport(Component *owner);
    virtual TKRSysData *CreateSysData(Component *owner);
    virtual TKRLabel *CreateLabel(Component *owner);
    virtual TKRDBText *CreateDBText(Component *owner);
    virtual TKRShape *CreateShape(Component *owner);
    virtual TKRExpr *CreateExpr(Component *owner);
    virtual TKRGroup *CreateGroup(Component *owner);
    virtual TKRSubDetail *CreateSubDetail(Component *owner);

    // --- placing helpers ---
    TKRShape *AddShape(QWidget *parent, TKRShapeType type, TColor penColor, int height, int width, int top, int left);
    TKRLabel *AddLabel(QWidget *parent, int left, int top);
    TKRExpr *AddExpr(QWidget *parent, int left, int top);
    TKRDBText *AddDBText(QWidget *parent, int left, int top);
    TKRSysData *AddSysData(TKRCustomBand *band, int left, int top);
    TKRCustomBand *AddBand(TKorvelRep *report, TKRBandType type, int height);
    TKRGroup *AddGroup(TKorvelRep *report, int height);
    TKRSubDetail *AddSubDetail(TKorvelRep *report, int height);

    // name with the smallest number n >= 1 that no component of owner has.
    static QString NumberedName(const Component *owner, const QString &name);

protected:
    // The component that owns what is built into report.
    Component *BuildOwner(TKorvelRep *report) const;
    // A band's name: plain when free, else numbered.
    void NameBand(TKRCustomBand *band, const QString &name);

private:
    enum class RunKind { Preview, PreviewModal, Print };
    bool RunWith(TKorvelRep *report, RunKind kind);
    void Place(QWidget *element, QWidget *parent, const QString &name, int left, int top);

    QString m_reportTitle;
    bool m_reportTitleDate = false;
    bool m_printGridLines = true;
    QPointer<TKorvelRep> m_report;
    TFormStyle m_formStyle = TFormStyle::fsNormal;
    TWindowState m_initialState = TWindowState::wsNormal;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
};

// Copies the columns of a data grid into a report: a detail band (or, across
// pages, sub-details) of field texts, column titles, and the grid's lines.
class TKRGridReport : public TKRAbstractGridReport
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDBGrid *DBGrid READ DBGrid WRITE SetDBGrid)
    Q_PROPERTY(bool UseExprForDatafields READ UseExprForDatafields WRITE SetUseExprForDatafields)
    Q_PROPERTY(bool AutoStretchMemos READ AutoStretchMemos WRITE SetAutoStretchMemos)
    Q_PROPERTY(bool SelectedRecordsOnly READ SelectedRecordsOnly WRITE SetSelectedRecordsOnly)
    Q_PROPERTY(bool SpanPagesHorizontally READ SpanPagesHorizontally WRITE SetSpanPagesHorizontally)
    Q_CLASSINFO("default:UseExprForDatafields", "False")
    Q_CLASSINFO("default:AutoStretchMemos", "False")
    Q_CLASSINFO("default:SelectedRecordsOnly", "False")
    Q_CLASSINFO("default:SpanPagesHorizontally", "False")

public:
    Q_INVOKABLE explicit TKRGridReport(Component *owner = nullptr);

    TDBGrid *DBGrid() const { return m_grid; }
    void SetDBGrid(TDBGrid *grid) { m_grid = grid; }
    bool UseExprForDatafields() const { return m_useExpr; }
    void SetUseExprForDatafields(bool on) { m_useExpr = on; }
    bool AutoStretchMemos() const { return m_autoStretch; }
    void SetAutoStretchMemos(bool on) { m_autoStretch = on; }
    bool SelectedRecordsOnly() const { return m_selectedOnly; }
    void SetSelectedRecordsOnly(bool on) { m_selectedOnly = on; }
    bool SpanPagesHorizontally() const { return m_span; }
    void SetSpanPagesHorizontally(bool on) { m_span = on; }

    bool BuildFromGrid() override;

private:
    // Cells of columns from index on into band; returns the width used and
    // moves index past the columns placed.
    int BuildCells(TKRCustomBand *band, TDataSet *dataSet, int &index, bool placeWideColumn);
    void BuildTitles(TKRCustomBand *band, int first, int end);

    QPointer<TDBGrid> m_grid;
    bool m_useExpr = false;
    bool m_autoStretch = false;
    bool m_selectedOnly = false;
    bool m_span = false;
};

// The builder of the report dialogs: creates the designable classes.
class TKRDesignGridReport : public TKRGridReport
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRDesignGridReport(Component *owner = nullptr);

    TKRCustomBand *CreateBand(Component *owner) override;
    TKorvelRep *CreateReport(Component *owner) override;
    TKRSysData *CreateSysData(Component *owner) override;
    TKRLabel *CreateLabel(Component *owner) override;
    TKRDBText *CreateDBText(Component *owner) override;
    TKRShape *CreateShape(Component *owner) override;
    TKRExpr *CreateExpr(Component *owner) override;
    TKRGroup *CreateGroup(Component *owner) override;
    TKRSubDetail *CreateSubDetail(Component *owner) override;
};

} // namespace korvel
