/*
 * Declares the printable graphic elements: a shape, a check box with an expression-driven variant,
 * and a ruled grid, all derived from TKRPrintable. Each exposes its settings as Qt properties,
 * with class-info sizes matching those the constructors set. The constructors create the pen and
 * brush objects, and read-only getters expose them, so callers edit them in place rather than
 * replacing them. Most setters repaint the design view, while a few only store a value for
 * printing or export.
 */
#pragma once

#include "report/graphics.h"
#include "report/printable.h"

#include <QImage>
#include <QStringList>

#include <vector>

namespace korvel {

class TKREvaluator;

// A rectangle, ellipse or line.
class TKRShape : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKREnums::TKRShapeType Shape READ Shape WRITE SetShape)
    Q_PROPERTY(korvel::TPen *Pen READ Pen)
    Q_PROPERTY(korvel::TBrush *Brush READ Brush)
    Q_PROPERTY(float RoundFactor READ RoundFactor WRITE SetRoundFactor)
    Q_PROPERTY(int VertAdjust READ VertAdjust WRITE SetVertAdjust)
    Q_CLASSINFO("default:Width", "65")
    Q_CLASSINFO("default:Height", "65")

public:
    // Creates the pen and brush, wires their change callbacks and sets the 65 by 65 default size.
    Q_INVOKABLE explicit TKRShape(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRShapeType Shape() const { return m_shape; }
    void SetShape(TKRShapeType shape) { m_shape = shape; update(); }
    TPen *Pen() const { return m_pen; }
    TBrush *Brush() const { return m_brush; }
    float RoundFactor() const { return m_roundFactor; }
    // With a factor of 0 or below the rounded shape draws as a plain rectangle; otherwise the
    // corner grows with the element width.
    void SetRoundFactor(float f) { m_roundFactor = f; update(); }
    int VertAdjust() const { return m_vertAdjust; }
    // Does not repaint: the value is only copied into the export description.
    void SetVertAdjust(int v) { m_vertAdjust = v; }

    // Draws the shape into the device rectangle [l, t, r, b]; the corner
    // size of a round rectangle comes from the element's pixel width.
    void DrawShape(QPainter &painter, const QRect &rect, double penWidth) const;
    void PrintAt(double offsetX, double offsetY) override;
    // True only for a vertical line with the full-height tag, which also fills in its pen width
    // and colour.
    bool SpansBandHeight(int &penWidth, QColor &colour) const override;
    // Fills the export record with the shape's style and always returns true.
    bool DescribeForExport(TKRDocumentGraphic &graphic) const override;

protected:
    // Draws in widget pixels at the current zoom, with the pen scaled by zoom.
    void PaintContent(QPainter &painter) override;

private:
    TKRShapeType m_shape = krsRectangle;
    TPen *m_pen;
    TBrush *m_brush;
    // 0 by default, so a new round rectangle has square corners.
    float m_roundFactor = 0;
    int m_vertAdjust = 0;
};

// A check box whose mark is a cross, a tick or a picture.
class TKRPCheckBox : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(korvel::TKREnums::TKRPCheckmarkType CheckmarkType READ CheckmarkType WRITE SetCheckmarkType)
    Q_PROPERTY(int CheckmarkDistance READ CheckmarkDistance WRITE SetCheckmarkDistance)
    Q_PROPERTY(korvel::TBrush *Brush READ Brush)
    Q_PROPERTY(korvel::TPen *Pen READ Pen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Width", "17")
    Q_CLASSINFO("default:Height", "17")

public:
    // Turns on all four frame sides and sets the 17 by 17 default size.
    Q_INVOKABLE explicit TKRPCheckBox(Component *owner = nullptr, QWidget *parent = nullptr);

    bool Checked() const { return m_checked; }
    // TKRPExprCheckbox sets this before each print and resets it to true afterwards.
    void SetChecked(bool on) { m_checked = on; update(); }
    TKRPCheckmarkType CheckmarkType() const { return m_type; }
    void SetCheckmarkType(TKRPCheckmarkType type) { m_type = type; update(); }
    // Inset of the mark from the box edge, in screen pixels.
    int CheckmarkDistance() const { return m_distance; }
    // Clamped to 0..65535; 3 by default.
    void SetCheckmarkDistance(int d) { m_distance = qBound(0, d, 65535); update(); }
    TBrush *Brush() const { return m_brush; }
    TPen *Pen() const { return m_pen; }
    bool Ctl3D() const { return m_ctl3d; }
    void SetCtl3D(bool on) { m_ctl3d = on; update(); }
    // Drawn scaled into the inset mark area when the box is checked and the mark type is the
    // glyph; a null image draws nothing.
    QImage GlyphChecked;
    // Drawn only for the glyph mark type when the box is unchecked.
    QImage GlyphUnchecked;

    // Draws box and mark into a device rectangle; inset in device pixels.
    void DrawBox(QPainter &painter, const QRect &rect, double inset, double penWidth) const;
    // Converts the inset and pen width to device pixels and draws on the final pass.
    void PrintAt(double offsetX, double offsetY) override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    // This is the state restored after each expression check box print.
    bool m_checked = true;
    TKRPCheckmarkType m_type = cmCross;
    int m_distance = 3;
    TBrush *m_brush;
    TPen *m_pen;
    bool m_ctl3d = false;
};

// A check box checked by a condition.
class TKRPExprCheckbox : public TKRPCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)

public:
    Q_INVOKABLE explicit TKRPExprCheckbox(Component *owner = nullptr, QWidget *parent = nullptr);
    QString Expression() const { return m_expression; }
    void SetExpression(const QString &e) { m_expression = e; }
    // Sets Checked from the expression, prints, then resets Checked to true.
    void PrintAt(double offsetX, double offsetY) override;

private:
    // Evaluated as a condition against the running report's data sets at print time; setting it
    // does not repaint.
    QString m_expression;
};

// A ruled grid of cells with coloured first row, column and cell.
class TKRPGrid : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int Rows READ Rows WRITE SetRows)
    Q_PROPERTY(QStringList ColumnSizes READ ColumnSizes WRITE SetColumnSizes)
    Q_PROPERTY(QStringList RowSizes READ RowSizes WRITE SetRowSizes)
    Q_PROPERTY(korvel::TKREnums::THorizAlignment CellHorizAlignment READ CellHorizAlignment WRITE SetCellHorizAlignment)
    Q_PROPERTY(korvel::TKREnums::TVertAlignment CellVertAlignment READ CellVertAlignment WRITE SetCellVertAlignment)
    Q_PROPERTY(bool DrawFirstRowLine READ DrawFirstRowLine WRITE SetDrawFirstRowLine)
    Q_PROPERTY(int FirstRowColor READ FirstRowColor WRITE SetFirstRowColor)
    Q_PROPERTY(int FirstColumnColor READ FirstColumnColor WRITE SetFirstColumnColor)
    Q_PROPERTY(int FirstCellColor READ FirstCellColor WRITE SetFirstCellColor)
    Q_PROPERTY(bool FirstColumnJoined READ FirstColumnJoined WRITE SetFirstColumnJoined)
    Q_PROPERTY(bool FirstRowJoined READ FirstRowJoined WRITE SetFirstRowJoined)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(korvel::TBrush *Brush READ Brush)
    Q_PROPERTY(korvel::TPen *Pen READ Pen)
    Q_PROPERTY(bool FixBottomPosition READ FixBottomPosition WRITE SetFixBottomPosition)
    Q_PROPERTY(bool StretchHeightWithBand READ StretchHeightWithBand WRITE SetStretchHeightWithBand)

public:
    Q_INVOKABLE explicit TKRPGrid(Component *owner = nullptr, QWidget *parent = nullptr);

    int Columns() const { return m_columns; }
    // Clamps to 0..65535 and trims the column size list to the new count.
    void SetColumns(int columns);
    int Rows() const { return m_rows; }
    void SetRows(int rows);
    QStringList ColumnSizes() const { return m_columnSizes; }
    // Invalid entries become "20"; a list with an entry for every column also resizes the
    // element's width.
    void SetColumnSizes(const QStringList &sizes);
    QStringList RowSizes() const { return m_rowSizes; }
    void SetRowSizes(const QStringList &sizes);
    THorizAlignment CellHorizAlignment() const { return m_hAlign; }
    void SetCellHorizAlignment(THorizAlignment a) { m_hAlign = a; }
    TVertAlignment CellVertAlignment() const { return m_vAlign; }
    void SetCellVertAlignment(TVertAlignment a) { m_vAlign = a; }
    bool DrawFirstRowLine() const { return m_drawFirstRowLine; }
    void SetDrawFirstRowLine(bool on) { m_drawFirstRowLine = on; update(); }
    // Reads the last cell of row 0.
    TColor FirstRowColor() const;
    // Colours row 0 from column 1 onwards.
    void SetFirstRowColor(TColor c);
    // Reads the last cell of column 0.
    TColor FirstColumnColor() const;
    // Colours column 0 from row 1 onwards.
    void SetFirstColumnColor(TColor c);
    TColor FirstCellColor() const;
    void SetFirstCellColor(TColor c);
    bool FirstColumnJoined() const { return m_firstColumnJoined; }
    // With the first column joined, horizontal rules stop short of it.
    void SetFirstColumnJoined(bool on) { m_firstColumnJoined = on; update(); }
    bool FirstRowJoined() const { return m_firstRowJoined; }
    // With the first row joined, vertical rules start below it.
    void SetFirstRowJoined(bool on) { m_firstRowJoined = on; update(); }
    TBrush *Brush() const { return m_brush; }
    // Assigning a brush recolours first cell, row and column that had the
    // old brush colour (unless a joined flag is set).
    void AssignBrush(const TBrush &brush);
    TPen *Pen() const { return m_pen; }
    bool FixBottomPosition() const { return m_fixBottom; }
    void SetFixBottomPosition(bool on) { m_fixBottom = on; }
    bool StretchHeightWithBand() const { return m_stretchHeight; }
    void SetStretchHeightWithBand(bool on) { m_stretchHeight = on; }

    // Returns clWhite for any position outside the grid.
    TColor CellColor(int column, int row) const;
    // Ignores positions outside the grid.
    void SetCellColor(int column, int row, TColor color);

    // Column widths and row heights in 0.1 mm for an element of the given
    // size (0.1 mm), with the frame allowances taken off.
    QList<double> ColumnWidths(double width) const;
    QList<double> RowHeights(double height) const;

    // Draws directly on the page canvas in the final pass; prints nothing with zero columns or
    // rows.
    void PrintAt(double offsetX, double offsetY) override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    // Draws the grid with device conversions; used for printing and design.
    void DrawGrid(QPainter &painter, double x0, double y0, double w, double h,
                  const std::function<double(double)> &dx, const std::function<double(double)> &dy,
                  double penWidth) const;
    // Turns a size list into count sizes in 0.1 mm, sharing the remaining inner space among
    // entries that are not listed.
    QList<double> Sizes(const QStringList &sizes, int count, double inner) const;
    // Frame width in 0.1 mm when that side is drawn, otherwise 0.
    double FrameAllowance(bool side) const;
    // Keeps m_cells at m_columns by m_rows, filling new cells white.
    void ResizeCells();

    int m_columns = 3;
    int m_rows = 3;
    // Screen-pixel sizes stored as strings, at most one per column.
    QStringList m_columnSizes;
    QStringList m_rowSizes;
    THorizAlignment m_hAlign = haNone;
    TVertAlignment m_vAlign = vaNone;
    // When false, the rule below the first row is left out.
    bool m_drawFirstRowLine = true;
    bool m_firstColumnJoined = false;
    bool m_firstRowJoined = false;
    bool m_fixBottom = false;
    bool m_stretchHeight = false;
    // Created in the constructor together with m_pen; neither pointer is reassigned afterwards.
    TBrush *m_brush;
    TPen *m_pen;
    std::vector<std::vector<TColor>> m_cells; // [column][row] brush colours
};

} // namespace korvel
