/*
 * Implements design-view painting and page printing for shapes, check boxes, an expression-driven
 * check box and a ruled grid. Each element keeps a pen and brush whose Changed callbacks schedule
 * a repaint. PaintContent draws at the widget's zoom. PrintAt maps the element's native 0.1 mm box
 * to device pixels and draws on the printer's page canvas. Shapes and check boxes share one draw
 * routine between both paths and go through startGraphicPrint, which hands the element to a
 * running export filter before any drawing. The grid lays out its cells in 0.1 mm and receives
 * separate coordinate conversions for screen and printer.
 */
#include "report/elements/graphicelements.h"

#include "report/elements/graphicprint.h"
#include "expr/evaluator.h"
#include "output/export/pdfexportsupport.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "report/report.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace korvel {

namespace {
// Rounds to nearest under the current floating-point rounding mode, which by default sends ties to
// even, so 2.5 becomes 2 and 3.5 becomes 4.
int roundInt(double v) { return int(std::nearbyint(v)); }

// Screen pixels (96 per inch) of a pen width as device pixels.
double devicePenWidth(const TKRPrinter &printer, int width)
{
    // Multiplies by 254/96 (0.1 mm per screen pixel) and by the printer's dots per unit; e.g.
    // width 1 with DotsPerUnitX 2.0 gives about 5.29, and a zero width is raised to 1 device
    // pixel.
    return std::max(1.0, width * double(printer.DotsPerUnitX()) * 254.0 / 96.0);
}

} // namespace

// --- TKRShape ----------------------------------------------------------------------------

TKRShape::TKRShape(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_pen(new TPen(this)), m_brush(new TBrush(this))
{
    // The pen and brush report edits through these callbacks, so the design view repaints as soon
    // as a colour, width or style changes.
    m_pen->Changed = [this] { update(); };
    m_brush->Changed = [this] { update(); };
    // 65 by 65 matches the Width and Height defaults declared in the class info.
    SetBounds(x(), y(), 65, 65);
}

void TKRShape::DrawShape(QPainter &painter, const QRect &r, double penWidth) const
{
    // Saving and restoring keeps the pen and brush chosen here from carrying over into later
    // drawing on the same painter.
    painter.save();
    painter.setPen(m_pen->toQPen(penWidth));
    painter.setBrush(m_brush->toQBrush());
    // R and B are the exclusive right and bottom edges; the outlined shapes subtract 1 so their
    // outline ends on the last pixel row and column inside r.
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    switch (m_shape) {
    case krsRectangle:
        painter.drawRect(QRect(L, T, R - L - 1, B - T - 1));
        break;
    case krsCircle:
        painter.drawEllipse(QRect(L, T, R - L - 1, B - T - 1));
        break;
    case krsVertLine:
        // The line sits at the horizontal middle; for L 0 and R 65 integer division puts it at x
        // 32.
        painter.drawLine(L + (R - L) / 2, T, L + (R - L) / 2, B);
        break;
    case krsHorLine:
        painter.drawLine(L, T + (B - T) / 2, R, T + (B - T) / 2);
        break;
    case krsTopAndBottom:
        painter.drawLine(L, T, R, T);
        // The bottom line is drawn one pixel above B so it stays inside the box, while the top
        // line uses T itself.
        painter.drawLine(L, B - 1, R, B - 1);
        break;
    case krsRightAndLeft:
        painter.drawLine(L, T, L, B);
        painter.drawLine(R - 1, T, R - 1, B);
        break;
    case krsRoundRect: {
        // The corner size is the widget's pixel width times the factor, halved for each radius;
        // width 65 and factor 0.2 give corner 13 and radii 6.5, and a factor of 0 or less falls
        // back to a square-cornered rectangle.
        const int corner = roundInt(width() * double(m_roundFactor));
        if (corner <= 0)
            painter.drawRect(QRect(L, T, R - L - 1, B - T - 1));
        else
            painter.drawRoundedRect(QRectF(L, T, R - L - 1, B - T - 1), corner / 2.0, corner / 2.0);
        break;
    }
    // The left diagonal runs from the top-right to the bottom-left corner; the right diagonal
    // mirrors it.
    case krsLeftDiagonal:
        painter.drawLine(R, T, L, B);
        break;
    case krsRightDiagonal:
        painter.drawLine(L, T, R, B);
        break;
    }
    painter.restore();
}

bool TKRShape::SpansBandHeight(int &penWidth, QColor &colour) const
{
    // Only a vertical line carrying the full-height tag reports itself; any other shape or tag
    // returns false and leaves both outputs untouched.
    if (Tag() != FullHeightLineTag || m_shape != krsVertLine)
        return false;
    // A zero or negative pen width is reported as 1.
    penWidth = qMax(1, m_pen->Width());
    colour = ToQColor(m_pen->Color());
    return true;
}

// Copies the shape kind, colours, pen width and clear/solid style flags into the export record and
// always returns true.
bool TKRShape::DescribeForExport(TKRDocumentGraphic &g) const
{
    g.kind = TKRDocumentGraphic::Shape;
    g.shapeType = int(m_shape);
    g.penColour = ToQColor(m_pen->Color());
    g.penWidth = m_pen->Width();
    g.penClear = m_pen->Style() == TKREnums::psClear;
    g.brushColour = ToQColor(m_brush->Color());
    g.brushClear = m_brush->Style() == TKREnums::bsClear;
    g.brushSolid = m_brush->Style() == TKREnums::bsSolid;
    g.vertAdjust = m_vertAdjust;
    return true;
}

void TKRShape::PrintAt(double offsetX, double offsetY)
{
    // Returns early only when no report or printer is running; by then an active export filter has
    // already been handed the element.
    const auto print = startGraphicPrint(*this, offsetX, offsetY);
    if (!print)
        return;
    // The canvas is set only on the final pass with a page canvas, so earlier passes skip drawing
    // but still reach the base PrintAt below.
    if (print->canvas)
        DrawShape(*print->canvas, print->rect, devicePenWidth(*print->printer, m_pen->Width()));
    TKRPrintable::PrintAt(offsetX, offsetY);
}

void TKRShape::PaintContent(QPainter &painter)
{
    // The design view scales the pen with zoom; width 2 at 150% draws a pen 3.0 pixels wide.
    DrawShape(painter, rect(), m_pen->Width() * Zoom() / 100.0);
}

// --- TKRPCheckBox -------------------------------------------------------------------------

TKRPCheckBox::TKRPCheckBox(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_brush(new TBrush(this)), m_pen(new TPen(this))
{
    m_pen->Changed = [this] { update(); };
    m_brush->Changed = [this] { update(); };
    // All four frame sides are on by default, so a new check box shows a closed border.
    Frame()->SetDrawTop(true);
    Frame()->SetDrawBottom(true);
    Frame()->SetDrawLeft(true);
    Frame()->SetDrawRight(true);
    // 17 by 17 matches the class info defaults.
    SetBounds(x(), y(), 17, 17);
}

void TKRPCheckBox::DrawBox(QPainter &painter, const QRect &r, double inset, double penWidth) const
{
    painter.save();
    // A transparent box skips the brush fill and shows only border and mark.
    if (!Transparent())
        painter.fillRect(r, m_brush->toQBrush());
    if (m_ctl3d) {
        // A shaded border: dark on the top and left, light on the others.
        const int t = std::max(1, roundInt(penWidth));
        painter.fillRect(QRect(r.left(), r.top(), r.width(), t), QColor(128, 128, 128));
        painter.fillRect(QRect(r.left(), r.top(), t, r.height()), QColor(128, 128, 128));
        painter.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), QColor(224, 224, 224));
        painter.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), QColor(224, 224, 224));
    }
    // The mark is drawn inside the box shrunk by the inset on every side, after fill and border so
    // it lies on top.
    const QRectF mark = QRectF(r).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_pen->toQPen(penWidth));
    // Antialiasing is switched off so the mark lines come out as hard device pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_checked) {
        switch (m_type) {
        case cmCross:
            painter.drawLine(mark.topLeft(), mark.bottomRight());
            painter.drawLine(mark.topRight(), mark.bottomLeft());
            break;
        case cmHook: {
            // The tick starts 55% down the left edge, drops to the bottom 40% of the way across,
            // then rises to the top-right corner.
            const QPointF a(mark.left(), mark.top() + mark.height() * 0.55);
            const QPointF b(mark.left() + mark.width() * 0.4, mark.bottom());
            painter.drawLine(a, b);
            painter.drawLine(b, mark.topRight());
            break;
        }
        case cmGlyph:
            // A null glyph draws no mark, leaving only fill and border.
            if (!GlyphChecked.isNull())
                painter.drawImage(mark, GlyphChecked);
            break;
        }
    } else if (m_type == cmGlyph && !GlyphUnchecked.isNull()) {
        // When unchecked, only the glyph type draws anything; a cross or hook box stays empty.
        painter.drawImage(mark, GlyphUnchecked);
    }
    painter.restore();
}

void TKRPCheckBox::PrintAt(double offsetX, double offsetY)
{
    const auto print = startGraphicPrint(*this, offsetX, offsetY);
    if (!print)
        return;
    if (print->canvas) {
        // The inset is screen pixels, converted to 0.1 mm and then to the device.
        const double inset = m_distance / 96.0 * 254.0 * double(print->printer->DotsPerUnitX());
        DrawBox(*print->canvas, print->rect, inset, devicePenWidth(*print->printer, m_pen->Width()));
    }
    TKRPrintable::PrintAt(offsetX, offsetY);
}

void TKRPCheckBox::PaintContent(QPainter &painter)
{
    // In the design view the inset and pen width are scaled only by zoom, because the widget
    // already works in screen pixels.
    DrawBox(painter, rect(), m_distance * Zoom() / 100.0, m_pen->Width() * Zoom() / 100.0);
}

TKRPExprCheckbox::TKRPExprCheckbox(Component *owner, QWidget *parent) : TKRPCheckBox(owner, parent) {}

void TKRPExprCheckbox::PrintAt(double offsetX, double offsetY)
{
    TCustomKorvelRep *report = RunReport();
    // The condition is evaluated against the running report's data sets, or with no data sets when
    // no report is running, and the box prints with that result.
    SetChecked(EvaluateCondition(m_expression, report ? &report->Run().dataSets : nullptr));
    TKRPCheckBox::PrintAt(offsetX, offsetY);
    // Checked is set back to true, its initial value, so the state chosen for this one print does
    // not stay on the element.
    SetChecked(true);
}

// --- TKRPGrid ---------------------------------------------------------------------------------

TKRPGrid::TKRPGrid(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_brush(new TBrush(this)), m_pen(new TPen(this))
{
    m_pen->Changed = [this] { update(); };
    m_brush->Changed = [this] { update(); };
    // The cell matrix must exist before any colour is read, so it is sized here to the default 3
    // by 3, all white.
    ResizeCells();
    SetBounds(x(), y(), 65, 65);
}

void TKRPGrid::ResizeCells()
{
    // m_cells is indexed [column][row]; growing adds white cells, shrinking drops the outer ones,
    // and cells still in range keep their colours.
    m_cells.resize(size_t(std::max(0, m_columns)));
    for (auto &column : m_cells)
        column.resize(size_t(std::max(0, m_rows)), clWhite);
}

void TKRPGrid::SetColumns(int columns)
{
    // The count is clamped to 0..65535; the size list is cut to the new count but never
    // lengthened, so columns without an entry get an automatic width from Sizes.
    columns = qBound(0, columns, 65535);
    m_columns = columns;
    while (m_columnSizes.size() > columns)
        m_columnSizes.removeLast();
    ResizeCells();
    update();
}

void TKRPGrid::SetRows(int rows)
{
    rows = qBound(0, rows, 65535);
    m_rows = rows;
    while (m_rowSizes.size() > rows)
        m_rowSizes.removeLast();
    ResizeCells();
    update();
}

TColor TKRPGrid::CellColor(int column, int row) const
{
    // Out-of-range cells read as white, so with zero columns or rows the first-cell, row and
    // column colours are all clWhite.
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return clWhite;
    return m_cells[size_t(column)][size_t(row)];
}

void TKRPGrid::SetCellColor(int column, int row, TColor color)
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return;
    m_cells[size_t(column)][size_t(row)] = color;
    update();
}

TColor TKRPGrid::FirstCellColor() const { return CellColor(0, 0); }
void TKRPGrid::SetFirstCellColor(TColor c) { SetCellColor(0, 0, c); }
// The first-row colour is read from the last cell of row 0 and the first-column colour from the
// last cell of column 0; with a single column, FirstRowColor reads the same cell as
// FirstCellColor.
TColor TKRPGrid::FirstRowColor() const { return CellColor(m_columns - 1, 0); }
TColor TKRPGrid::FirstColumnColor() const { return CellColor(0, m_rows - 1); }

void TKRPGrid::SetFirstRowColor(TColor c)
{
    // Starting at column 1 leaves cell (0,0) to SetFirstCellColor; each SetCellColor call
    // repaints.
    for (int col = 1; col < m_columns; ++col)
        SetCellColor(col, 0, c);
}

void TKRPGrid::SetFirstColumnColor(TColor c)
{
    // Likewise starts at row 1, so the corner cell keeps its own colour.
    for (int row = 1; row < m_rows; ++row)
        SetCellColor(0, row, c);
}

void TKRPGrid::AssignBrush(const TBrush &brush)
{
    // Recolouring happens only when neither the first row nor the first column is joined and the
    // brush colour actually changes.
    if (!m_firstColumnJoined && !m_firstRowJoined && brush.Color() != m_brush->Color()) {
        const TColor old = m_brush->Color();
        // All three colours are read before any is changed, because setting the first cell alters
        // what FirstRowColor returns when there is one column.
        const TColor cell = FirstCellColor(), row = FirstRowColor(), column = FirstColumnColor();
        if (cell == old)
            SetFirstCellColor(brush.Color());
        if (row == old)
            SetFirstRowColor(brush.Color());
        if (column == old)
            SetFirstColumnColor(brush.Color());
    }
    // The brush itself is assigned in every case, after any recolouring.
    m_brush->Assign(brush);
}

namespace {
QStringList cleanSizes(const QStringList &sizes, int count)
{
    // The list is cut to count entries (none for a negative count); an entry that does not parse
    // as an integer after trimming becomes "20", while valid entries keep their original spacing,
    // so {"30", "x", "15"} with count 2 gives {"30", "20"}.
    QStringList list = sizes.mid(0, std::max(0, count));
    for (QString &line : list) {
        bool ok = false;
        line.trimmed().toInt(&ok);
        if (!ok)
            line = QStringLiteral("20");
    }
    return list;
}
} // namespace

void TKRPGrid::SetColumnSizes(const QStringList &sizes)
{
    m_columnSizes = cleanSizes(sizes, m_columns);
    // The width is recomputed only when every column has a size; sizes 30, 40 and 50 with a
    // 1-pixel frame on both sides give width 122. A negative frame width counts as 1 here.
    if (m_columnSizes.size() == m_columns && m_columns > 0) {
        int sum = 0;
        for (const QString &s : m_columnSizes)
            sum += s.trimmed().toInt();
        const int fw = Frame()->Width() < 0 ? 1 : Frame()->Width();
        sum += (Frame()->DrawLeft() ? fw : 0) + (Frame()->DrawRight() ? fw : 0);
        SetBounds(x(), y(), sum, height());
    }
    update();
}

void TKRPGrid::SetRowSizes(const QStringList &sizes)
{
    m_rowSizes = cleanSizes(sizes, m_rows);
    // Rows follow the same rule: the height becomes the sum of the row sizes plus the drawn top
    // and bottom frame widths, and stays unchanged when any row lacks a size.
    if (m_rowSizes.size() == m_rows && m_rows > 0) {
        int sum = 0;
        for (const QString &s : m_rowSizes)
            sum += s.trimmed().toInt();
        const int fw = Frame()->Width() < 0 ? 1 : Frame()->Width();
        sum += (Frame()->DrawTop() ? fw : 0) + (Frame()->DrawBottom() ? fw : 0);
        SetBounds(x(), y(), width(), sum);
    }
    update();
}

double TKRPGrid::FrameAllowance(bool set) const
{
    // Converts the frame width from screen pixels to 0.1 mm and rounds it; width 1 gives 254/96 ≈
    // 2.65, so 3, and an undrawn side gives 0.
    return set ? std::nearbyint(Frame()->Width() / 96.0 * 254.0) : 0.0;
}

QList<double> TKRPGrid::Sizes(const QStringList &sizes, int count, double inner) const
{
    QList<double> out;
    double listed = 0;
    for (const QString &s : sizes)
        listed += s.trimmed().toInt() / 96.0 * 254.0;
    const int rest = count - int(sizes.size());
    // E.g. inner 600, count 3 and sizes {"30"}: the first gets 79.375 and the other two (600 −
    // 79.375) / 2 ≈ 260.3 each; a count of 0 returns an empty list without dividing.
    for (int i = 0; i < count; ++i) {
        if (i < sizes.size())
            out.append(sizes[i].trimmed().toInt() / 96.0 * 254.0);
        else if (sizes.isEmpty())
            out.append(inner / count);
        else
            out.append(rest > 0 ? (inner - listed) / rest : 0);
    }
    return out;
}

QList<double> TKRPGrid::ColumnWidths(double width) const
{
    // Removing the allowance of each drawn side leaves the space inside the frame, which the cells
    // fill.
    const double inner = width - FrameAllowance(Frame()->DrawLeft()) - FrameAllowance(Frame()->DrawRight());
    return Sizes(m_columnSizes, m_columns, inner);
}

QList<double> TKRPGrid::RowHeights(double height) const
{
    const double inner = height - FrameAllowance(Frame()->DrawTop()) - FrameAllowance(Frame()->DrawBottom());
    return Sizes(m_rowSizes, m_rows, inner);
}

void TKRPGrid::DrawGrid(QPainter &painter, double x0, double y0, double w, double h,
                        const std::function<double(double)> &dx, const std::function<double(double)> &dy,
                        double penWidth) const
{
    painter.save();
    // Background mode follows Transparent, so dashed-pen gaps and hatched brushes show the
    // background colour only on an opaque grid.
    painter.setBackgroundMode(Transparent() ? Qt::TransparentMode : Qt::OpaqueMode);
    auto fill = [&](double l, double t, double r, double b, const QColor &c) {
        // Each edge is converted and rounded on its own and the size is taken from the rounded
        // edges, so neighbouring cells meet on the same device pixel with no gap or overlap.
        const int L = roundInt(dx(l)), T = roundInt(dy(t)), R = roundInt(dx(r)), B = roundInt(dy(b));
        painter.fillRect(QRect(L, T, R - L, B - T), c);
    };
    if (!Transparent())
        fill(x0, y0, x0 + w, y0 + h, ToQColor(m_brush->Color()));
    const double fl = FrameAllowance(Frame()->DrawLeft());
    const double ft = FrameAllowance(Frame()->DrawTop());
    const QList<double> cw = ColumnWidths(w);
    const QList<double> rh = RowHeights(h);
    if (!Transparent()) {
        double cx = x0 + fl;
        // Cells are filled column by column from the inner top-left; cw and rh hold one entry per
        // column and row, because Sizes returns count entries.
        for (int c = 0; c < m_columns; ++c) {
            double cy = y0 + ft;
            for (int r = 0; r < m_rows; ++r) {
                fill(cx, cy, cx + cw[c], cy + rh[r], ToQColor(CellColor(c, r)));
                cy += rh[r];
            }
            cx += cw[c];
        }
    }
    painter.setPen(m_pen->toQPen(penWidth));
    double yLine = y0 + ft;
    // Horizontal rules go between rows, with none above the first or below the last; with
    // DrawFirstRowLine off, the rule under the first row is skipped.
    for (int r = 1; r < m_rows; ++r) {
        yLine += rh[r - 1];
        if (r == 1 && !m_drawFirstRowLine)
            continue;
        // A joined first column starts the rules after that column, so it reads as one tall cell;
        // otherwise they run across the full width, frame allowance included.
        const double from = m_firstColumnJoined && !cw.isEmpty() ? x0 + fl + cw[0] : x0;
        painter.drawLine(QPointF(roundInt(dx(from)), roundInt(dy(yLine))), QPointF(roundInt(dx(x0 + w)), roundInt(dy(yLine))));
    }
    double xLine = x0 + fl;
    for (int c = 1; c < m_columns; ++c) {
        xLine += cw[c - 1];
        // A joined first row likewise starts the vertical rules below it.
        const double from = m_firstRowJoined && !rh.isEmpty() ? y0 + ft + rh[0] : y0;
        painter.drawLine(QPointF(roundInt(dx(xLine)), roundInt(dy(from))), QPointF(roundInt(dx(xLine)), roundInt(dy(y0 + h))));
    }
    painter.restore();
}

void TKRPGrid::PrintAt(double offsetX, double offsetY)
{
    TCustomKorvelRep *report = RunReport();
    TKRPrinter *printer = Printer();
    // Drawing happens only on the final pass with a page canvas and at least one column and row.
    // This method does not call startGraphicPrint or the base PrintAt; it prints the frame itself
    // via PrintFrame when any side is set.
    if (!report || !printer || !report->FinalPass() || !printer->PageCanvas() || !IsPrintable()
        || m_columns == 0 || m_rows == 0)
        return;
    // The position is the native box plus the band offset, in the same 0.1 mm units the layout
    // functions use.
    const double x0 = Size()->Native(TKRPrintableSize::iLeft) + offsetX;
    const double y0 = Size()->Native(TKRPrintableSize::iTop) + offsetY;
    const double w = Size()->Native(TKRPrintableSize::iWidth);
    const double h = Size()->Native(TKRPrintableSize::iHeight);
    // The printer's DeviceX and DeviceY map layout units to device pixels for every fill and rule.
    DrawGrid(*printer->PageCanvas(), x0, y0, w, h,
             [printer](double v) { return double(printer->DeviceX(v)); },
             [printer](double v) { return double(printer->DeviceY(v)); },
             devicePenWidth(*printer, m_pen->Width()));
    if (Frame()->AnyFrame())
        PrintFrame(x0, y0, w, h);
}

void TKRPGrid::PaintContent(QPainter &painter)
{
    if (m_columns == 0 || m_rows == 0)
        return;
    // f is screen pixels per 0.1 mm at the current zoom; at 100% a 65-pixel width becomes w ≈ 172,
    // so DrawGrid lays out the design view in the same units as print.
    const double f = 96.0 / 254.0 * Zoom() / 100.0;
    const double w = width() / f, h = height() / f;
    DrawGrid(painter, 0, 0, w, h, [f](double v) { return v * f; }, [f](double v) { return v * f; },
             m_pen->Width() * Zoom() / 100.0);
}

} // namespace korvel
