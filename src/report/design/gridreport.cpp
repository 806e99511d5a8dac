/*
 * Builds a report from a data grid. The creators make the band and element objects, and the Add
 * helpers name, parent and position them. BuildFromGrid lays out title, data and column-title
 * bands from the grid's columns and options. Preview, PreviewModal and Print all go through
 * RunWith, which points m_report at the target report for the length of the build and run, then
 * restores it. A given report gets back its prior contents because RunWith deletes every component
 * the build added to its owner; without a given report, a temporary form and report are made and
 * destroyed on return.
 */
#include "report/design/gridreport.h"

#include "platform/data/datasource.h"
#include "platform/data/dbgrid.h"
#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/elements/graphicelements.h"
#include "report/elements/textelements.h"
#include "report/graphics.h"
#include "report/group.h"
#include "report/report.h"

#include <QSet>
#include <QWidget>

#include <algorithm>

namespace korvel {

namespace {

// The colour of every grid line, band frame and outline drawn by the builder.
constexpr TColor Gray = 0x808080;

// The stand-in for the window a builder creates to run a report of its own.
class TGridReportForm : public QWidget, public Component
{
public:
    // The form is a component with no owner. The report made in RunWith is owned by it and is also
    // its Qt child, so the form's deletion at the end of RunWith takes the report with it.
    TGridReportForm() : QWidget(nullptr), Component(this) {}
};

// Grid fonts and colours into report fonts and colours.
void assignFont(TFont &target, const QFont &font, const QColor &colour)
{
    if (!font.family().isEmpty())
        target.SetName(font.family());
    // pointSize() is -1 for a pixel-sized font, so the rounded fractional size is tried next; when
    // both are non-positive, the target keeps its current size.
    const int points = font.pointSize() > 0 ? font.pointSize() : int(std::nearbyint(font.pointSizeF()));
    if (points > 0)
        target.SetSize(points);
    // Built from scratch, so any style already on target is replaced, not merged.
    TFontStyles style;
    if (font.bold())
        style |= fsBold;
    if (font.italic())
        style |= fsItalic;
    if (font.underline())
        style |= fsUnderline;
    if (font.strikeOut())
        style |= fsStrikeOut;
    target.SetStyle(style);
    target.SetColor(FromQColor(colour));
}

// Only right and centre are mapped; left and every other grid value become left-justified.
TAlignment alignmentOf(TDataEnums::TAlignment a)
{
    switch (a) {
    case TDataEnums::taRightJustify: return taRightJustify;
    case TDataEnums::taCenter: return taCenter;
    default: return taLeftJustify;
    }
}

void setPixelHeight(TKRCustomBand *band, int height)
{
    // Keeps position and width and clamps a negative height to zero.
    band->SetBounds(band->x(), band->y(), band->width(), std::max(0, height));
}

} // namespace

// --- TKRAbstractGridReport ------------------------------------------------------------------------

TKRAbstractGridReport::TKRAbstractGridReport(Component *owner) : QObject(nullptr), Component(this, owner) {}

TKRAbstractGridReport::~TKRAbstractGridReport() = default;

TKRCustomBand *TKRAbstractGridReport::CreateBand(Component *owner) { return new TKRBand(owner); }
TKorvelRep *TKRAbstractGridReport::CreateReport(Component *owner) { return new TKorvelRep(owner); }
TKRSysData *TKRAbstractGridReport::CreateSysData(Component *owner) { return new TKRSysData(owner); }
TKRLabel *TKRAbstractGridReport::CreateLabel(Component *owner) { return new TKRLabel(owner); }
TKRDBText *TKRAbstractGridReport::CreateDBText(Component *owner) { return new TKRDBText(owner); }
TKRShape *TKRAbstractGridReport::CreateShape(Component *owner) { return new TKRShape(owner); }
TKRExpr *TKRAbstractGridReport::CreateExpr(Component *owner) { return new TKRExpr(owner); }
TKRGroup *TKRAbstractGridReport::CreateGroup(Component *owner) { return new TKRGroup(owner); }
TKRSubDetail *TKRAbstractGridReport::CreateSubDetail(Component *owner) { return new TKRSubDetail(owner); }

QString TKRAbstractGridReport::NumberedName(const Component *owner, const QString &name)
{
    // Always numbered, even when the bare name is free: with KRLabel1 and KRLabel2 taken,
    // "KRLabel" gives KRLabel3. With no owner, the result is name plus "1". The loop ends only
    // when a free candidate is found.
    for (int n = 1;; ++n) {
        const QString candidate = name + QString::number(n);
        if (!owner || owner->isNameFree(candidate))
            return candidate;
    }
}

Component *TKRAbstractGridReport::BuildOwner(TKorvelRep *report) const
{
    if (!report)
        return nullptr;
    // Built elements belong to the report's owner when it has one, so they sit beside the report
    // among the owner's components; an unowned report owns them itself. A null report gives null.
    return report->owner() ? report->owner() : static_cast<Component *>(report);
}

void TKRAbstractGridReport::NameBand(TKRCustomBand *band, const QString &name)
{
    const Component *owner = band->owner();
    // With no owner, or when the owner reports the plain name free, the plain name is used;
    // otherwise the numbered form from NumberedName is used.
    band->setObjectName(!owner || owner->isNameFree(name, band) ? name : NumberedName(owner, name));
}

void TKRAbstractGridReport::Place(QWidget *element, QWidget *parent, const QString &name, int left, int top)
{
    auto *printable = qobject_cast<TKRPrintable *>(element);
    // The name is taken from the element's own owner, the one passed to its creator, so numbering
    // counts the siblings it will actually live among.
    element->setObjectName(NumberedName(Component::from(element)->owner(), name));
    element->setParent(parent);
    // Printable elements get their position through SetBounds, keeping their current size; any
    // other widget is simply moved.
    if (printable)
        printable->SetBounds(left, top, printable->width(), printable->height());
    else
        element->move(left, top);
    // A child added to a parent that is already shown stays hidden until shown itself.
    element->show();
}

TKRShape *TKRAbstractGridReport::AddShape(QWidget *parent, TKRShapeType type, TColor penColor, int height, int width,
                                          int top, int left)
{
    TKRShape *shape = CreateShape(BuildOwner(m_report));
    Place(shape, parent, QStringLiteral("Shape"), left, top);
    shape->SetShape(type);
    shape->Pen()->SetColor(penColor);
    // Place positioned the shape; this also gives it its final size. Note the argument order
    // height, width, top, left: the vertical grid line (bandHeight, 1, 0, x) is 1 pixel wide, full
    // band height, at left x.
    shape->SetBounds(left, top, width, height);
    return shape;
}

TKRLabel *TKRAbstractGridReport::AddLabel(QWidget *parent, int left, int top)
{
    TKRLabel *label = CreateLabel(BuildOwner(m_report));
    Place(label, parent, QStringLiteral("KRLabel"), left, top);
    return label;
}

TKRExpr *TKRAbstractGridReport::AddExpr(QWidget *parent, int left, int top)
{
    TKRExpr *expr = CreateExpr(BuildOwner(m_report));
    Place(expr, parent, QStringLiteral("KRExpr"), left, top);
    return expr;
}

TKRDBText *TKRAbstractGridReport::AddDBText(QWidget *parent, int left, int top)
{
    TKRDBText *text = CreateDBText(BuildOwner(m_report));
    Place(text, parent, QStringLiteral("KRDBText"), left, top);
    return text;
}

TKRSysData *TKRAbstractGridReport::AddSysData(TKRCustomBand *band, int left, int top)
{
    TKRSysData *data = CreateSysData(BuildOwner(m_report));
    Place(data, band, QStringLiteral("KRSysData"), left, top);
    // The system-data element defaults to showing the date, as used for the title band.
    data->SetData(krsDate);
    return data;
}

TKRCustomBand *TKRAbstractGridReport::AddBand(TKorvelRep *report, TKRBandType type, int height)
{
    TKRCustomBand *band = CreateBand(BuildOwner(report));
    band->SetBandType(type);
    band->setParent(report);
    band->show();
    // The height is set last, after the band is parented to the report and shown.
    setPixelHeight(band, height);
    return band;
}

TKRGroup *TKRAbstractGridReport::AddGroup(TKorvelRep *report, int height)
{
    TKRGroup *group = CreateGroup(BuildOwner(report));
    group->setParent(report);
    group->show();
    setPixelHeight(group, height);
    return group;
}

TKRSubDetail *TKRAbstractGridReport::AddSubDetail(TKorvelRep *report, int height)
{
    TKRSubDetail *sub = CreateSubDetail(BuildOwner(report));
    sub->setParent(report);
    sub->show();
    setPixelHeight(sub, height);
    return sub;
}

bool TKRAbstractGridReport::Preview(TKorvelRep *report) { return RunWith(report, RunKind::Preview); }
bool TKRAbstractGridReport::PreviewModal(TKorvelRep *report) { return RunWith(report, RunKind::PreviewModal); }
bool TKRAbstractGridReport::Print(TKorvelRep *report) { return RunWith(report, RunKind::Print); }

bool TKRAbstractGridReport::RunWith(TKorvelRep *given, RunKind kind)
{
    // Restored after the run, so a caller's KorvelRep setting survives a run on another report;
    // the QPointer gives null if that report was deleted meanwhile.
    const QPointer<TKorvelRep> savedReport = m_report;
    std::unique_ptr<TGridReportForm> form;
    TKorvelRep *report = given;
    QSet<QObject *> before;
    Component *owner = nullptr;
    if (!report) {
        // No report given: a fresh form and report are made and take the stored preview style,
        // state and size, with 500 used for any size that is not positive.
        form = std::make_unique<TGridReportForm>();
        report = CreateReport(form.get());
        report->setParent(form.get());
        report->setObjectName(QStringLiteral("KorvelReport"));
        report->SetPrevFormStyle(m_formStyle);
        report->SetPreviewInitialState(m_initialState);
        report->SetPreviewWidth(PreviewWidth());
        report->SetPreviewHeight(PreviewHeight());
    } else {
        owner = BuildOwner(report);
        // A snapshot of the owner's components, so that only what the build adds is removed
        // afterwards.
        const QList<QObject *> existing = owner->components();
        before = QSet<QObject *>(existing.begin(), existing.end());
    }

    m_report = report;
    // When the build fails, no callback runs, the report is not run, and false is returned.
    bool ok = BuildFromGrid();
    if (ok) {
        if (AfterReportFormCreated)
            AfterReportFormCreated(form ? static_cast<QWidget *>(form.get()) : report->window(), report, false);
        switch (kind) {
        case RunKind::Preview: ok = report->RunPreview(); break;
        case RunKind::PreviewModal: ok = report->RunPreviewModal(); break;
        case RunKind::Print: ok = report->RunPrint(); break;
        }
    }
    m_report = savedReport;

    // Runs whether or not the build or the run succeeded, so a given report never keeps built
    // bands.
    if (owner) {
        // Last first, so that elements go before the bands they lie on.
        QList<QObject *> added;
        for (QObject *c : owner->components())
            if (!before.contains(c))
                added.prepend(c);
        // Deleting a band also deletes the widgets parented to it, so later entries may already be
        // gone. The QPointers turn null, and deleting null does nothing.
        QList<QPointer<QObject>> guarded(added.begin(), added.end());
        for (const QPointer<QObject> &c : guarded)
            delete c.data();
    }
    return ok;
}

// --- TKRGridReport ------------------------------------------------------------------------------------

TKRGridReport::TKRGridReport(Component *owner) : TKRAbstractGridReport(owner) {}

int TKRGridReport::BuildCells(TKRCustomBand *band, TDataSet *dataSet, int &i, bool placeWideColumn)
{
    // i is read and written. It enters as the first column of this batch and leaves as the first
    // column not placed. The return value is the width the placed cells cover.
    const QList<TColumn> columns = m_grid->Columns();
    const int bandWidth = band->width();
    const int bandHeight = band->height();
    const bool colLines = PrintGridLines() && m_grid->Options().testFlag(TDBGrid::dgColLines);
    const int first = i;
    int x = 0;
    for (; i < columns.size(); ++i) {
        const TColumn &column = columns.at(i);
        int columnWidth = column.Width;
        // The 4 pixels keep a margin at the band's right edge. For example, with a 300-wide band
        // and columns 100, 120 and 90, the first two fit (104 and 224), but 220+90+4 = 314 does
        // not, so i stops at 2 and 220 is returned.
        if (x + columnWidth + 4 > bandWidth) {
            // A column wider than the band would never fit; across pages it
            // gets a batch of its own, cut to the band.
            if (!(placeWideColumn && i == first))
                break;
            // With placeWideColumn set, a first column of 500 in a 300 band is cut to 296, placed
            // alone, and i moves past it (below). Without placeWideColumn, the loop stops at the
            // first column that does not fit.
            columnWidth = std::max(0, bandWidth - 4);
        }
        TKRCustomLabel *cell = nullptr;
        if (m_useExpr) {
            // Cells are inset 3 pixels from the column's left edge and from the band's top.
            TKRExpr *expr = AddExpr(band, x + 3, 3);
            expr->SetExpression(column.FieldName);
            cell = expr;
        } else {
            TKRDBText *text = AddDBText(band, x + 3, 3);
            text->SetDataSet(dataSet);
            text->SetDataField(column.FieldName);
            cell = text;
        }
        cell->SetParentFont(false);
        assignFont(*cell->Font(), column.Font, column.FontColor);
        x += columnWidth;
        cell->SetAutoSize(false);
        cell->SetWordWrap(false);
        // Five pixels narrower than the column, so a cell's text never reaches the next column's
        // line; clamped at zero for very narrow columns.
        cell->SetWidth(std::max(0, columnWidth - 5));
        cell->SetAlignment(alignmentOf(column.Alignment));
        cell->SetColor(FromQColor(column.Color));
        cell->SetTransparent(true);
        cell->SetAutoStretch(m_autoStretch);
        if (colLines)
            AddShape(band, krsVertLine, Gray, bandHeight, 1, 0, x);
        // Only a cut column has a changed width; it is counted as placed and ends the batch.
        if (columnWidth != column.Width) {
            ++i;
            break;
        }
    }
    return x;
}

void TKRGridReport::BuildTitles(TKRCustomBand *band, int first, int end)
{
    const QList<TColumn> columns = m_grid->Columns();
    const int bandWidth = band->width();
    const int bandHeight = band->height();
    const TDBGrid::TDBGridOptions options = m_grid->Options();
    const bool lines = PrintGridLines();
    int x = 0;
    // end is the i left by BuildCells, so titles cover exactly the batch's columns.
    for (int j = first; j < end && j < columns.size(); ++j) {
        const TColumn &column = columns.at(j);
        // Capped at bandWidth-4, the same width a cut column gets in BuildCells, so a wide
        // column's title matches its cell.
        const int w = std::min(column.Width, bandWidth - 4);
        if (x + w + 4 > bandWidth)
            break;
        TKRLabel *label = AddLabel(band, x + 3, 3);
        label->SetParentFont(false);
        assignFont(*label->Font(), column.Title.Font, column.Title.FontColor);
        label->SetCaption(column.Title.Caption);
        label->SetColor(FromQColor(column.Title.Color));
        label->SetAlignment(alignmentOf(column.Title.Alignment));
        label->SetAutoSize(false);
        label->SetWordWrap(false);
        label->SetWidth(std::max(0, w));
        label->SetTransparent(true);
        x += w;
        if (lines && options.testFlag(TDBGrid::dgColLines))
            AddShape(band, krsVertLine, Gray, bandHeight, 1, 0, x);
    }
    const TColor fixed = FromQColor(m_grid->FixedColor());
    // A background in the grid's fixed colour, one pixel wider than the titles, lowered behind the
    // labels already placed.
    TKRShape *background = AddShape(band, krsRectangle, fixed, bandHeight, x + 1, 0, 0);
    background->Brush()->SetColor(fixed);
    background->lower();
    if (lines) {
        band->Frame()->SetColor(Gray);
        band->Frame()->SetWidth(1);
        if (options.testFlag(TDBGrid::dgRowLines)) {
            // Top and bottom rules across the title row when the grid draws row lines.
            AddShape(band, krsHorLine, Gray, 1, x + 1, 0, 0);
            AddShape(band, krsHorLine, Gray, 1, x + 1, bandHeight - 1, 0);
        }
        if (options.testFlag(TDBGrid::dgColLines))
            band->Frame()->SetDrawLeft(true);
    }
}

bool TKRGridReport::BuildFromGrid()
{
    TKorvelRep *report = KorvelRep();
    // Nothing is built without a report, a grid, or a dataset behind the grid.
    if (!report || !m_grid)
        return false;
    TDataSet *dataSet = m_grid->DataSet();
    if (!dataSet)
        return false;

    // A title band is made when there is a title text or the date is wanted; its height of 50 is
    // reused for the page-break bands below.
    const bool title = !ReportTitle().isEmpty() || ReportTitleDate();
    if (title) {
        TKRCustomBand *band = AddBand(report, rbTitle, 50);
        NameBand(band, QStringLiteral("Title"));
        if (!ReportTitle().isEmpty()) {
            TKRLabel *label = AddLabel(band, 0, 0);
            label->SetCaption(ReportTitle());
            label->SetParentFont(false);
            label->Font()->SetSize(20);
        }
        if (ReportTitleDate())
            AddSysData(band, band->width() - 80, 0);
    }

    const int columnCount = m_grid->ColumnCount();
    const int rowHeight = m_grid->DefaultRowHeight();
    const TDBGrid::TDBGridOptions options = m_grid->Options();
    int i = 0;
    int batch = 0;
    do {
        ++batch;
        TKRCustomBand *data = nullptr;
        TKRSubDetail *sub = nullptr;
        // Without spanning, the loop runs once: the report walks the dataset itself with one
        // detail band. With spanning, the report has no dataset, and each batch of columns is its
        // own sub-detail walking the dataset.
        if (!m_span) {
            report->SetDataSet(dataSet);
            data = AddBand(report, rbDetail, rowHeight);
            NameBand(data, QStringLiteral("DetailBand"));
        } else {
            report->SetDataSet(nullptr);
            sub = AddSubDetail(report, rowHeight);
            sub->SetDataSet(dataSet);
            if (batch > 1) {
                // From the second batch on, a header band forces a new page and takes the title's
                // height (or none), so each later batch starts a fresh page at the same depth.
                TKRCustomBand *newPage = AddBand(report, rbGroupHeader, title ? 50 : 0);
                newPage->SetForceNewPage(true);
                NameBand(newPage, QStringLiteral("NewPageBand"));
                sub->SetHeaderBand(newPage);
            }
            NameBand(sub, QStringLiteral("SubdetailBand"));
            data = sub;
        }

        if (m_selectedOnly) {
            m_grid->RefreshSelectedRows();
            const QPointer<TDBGrid> grid = m_grid;
            // Each data band prints only while the grid's current row is selected. The grid is
            // held by QPointer, so once the grid is gone nothing prints.
            data->BeforePrint = [grid](TKRCustomBand *, bool &printBand) {
                printBand = grid && grid->CurrentRowSelected();
            };
        }

        const int first = i;
        // first and the updated i bound this batch's columns for the titles below.
        const int width = BuildCells(data, dataSet, i, m_span);

        if (PrintGridLines()) {
            data->Frame()->SetColor(Gray);
            data->Frame()->SetWidth(1);
            if (options.testFlag(TDBGrid::dgColLines))
                data->Frame()->SetDrawLeft(true);
            if (options.testFlag(TDBGrid::dgRowLines))
                AddShape(data, krsHorLine, Gray, 1, width + 1, data->height() - 1, 0)->raise();
        }

        if (options.testFlag(TDBGrid::dgTitles)) {
            TKRCustomBand *titles = nullptr;
            if (m_span) {
                // Across pages, titles are a group mastered by the batch's sub-detail and
                // reprinted on each new page; otherwise a single column-header band.
                TKRGroup *group = AddGroup(report, m_grid->TitleRowHeight());
                group->SetMaster(sub);
                group->SetReprintOnNewPage(true);
                titles = group;
            } else {
                titles = AddBand(report, rbColumnHeader, m_grid->TitleRowHeight());
            }
            NameBand(titles, QStringLiteral("ColumnHeader"));
            BuildTitles(titles, first, i);
        }
    } while (m_span && i <= columnCount - 1);
    return true;
}

// --- TKRDesignGridReport --------------------------------------------------------------------------------

TKRDesignGridReport::TKRDesignGridReport(Component *owner) : TKRGridReport(owner) {}

// The Add helpers call these creators virtually, so every object a build makes, the temporary
// report included, is of the designable class.
TKRCustomBand *TKRDesignGridReport::CreateBand(Component *owner) { return new TKRDesignBand(owner); }
TKorvelRep *TKRDesignGridReport::CreateReport(Component *owner) { return new TDesignKorvelReport(owner); }
TKRSysData *TKRDesignGridReport::CreateSysData(Component *owner) { return new TKRDesignSysdata(owner); }
TKRLabel *TKRDesignGridReport::CreateLabel(Component *owner) { return new TKRDesignLabel(owner); }
TKRDBText *TKRDesignGridReport::CreateDBText(Component *owner) { return new TKRDesignDBText(owner); }
TKRShape *TKRDesignGridReport::CreateShape(Component *owner) { return new TKRDesignShape(owner); }
TKRExpr *TKRDesignGridReport::CreateExpr(Component *owner) { return new TKRDesignExpr(owner); }
// Report files can only name the designable group and sub-detail; plain ones
// would make a built report unreadable once saved.
TKRGroup *TKRDesignGridReport::CreateGroup(Component *owner) { return new TKRDesignGroup(owner); }
TKRSubDetail *TKRDesignGridReport::CreateSubDetail(Component *owner) { return new TKRDesignSubdetail(owner); }

} // namespace korvel
