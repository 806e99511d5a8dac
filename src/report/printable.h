#pragma once

#include "platform/component.h"
#include "report/frame.h"
#include "report/units.h"

#include <QPointer>
#include <QWidget>

namespace korvel {

class TCustomKorvelRep;
class TKRBasePanel;
class TKRCustomBand;
class TKRPrintable;
class TKRPrinter;
struct TKRDocumentGraphic;

// An element's position and size; "Values" holds Height, Left, Top, Width.
class TKRPrintableSize : public TKRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(double Left READ Left WRITE SetLeft STORED false)
    Q_PROPERTY(double Top READ Top WRITE SetTop STORED false)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)

public:
    enum Index { iHeight, iLeft, iTop, iWidth };
    explicit TKRPrintableSize(TKRPrintable *element);

    double Height() const { return Value(iHeight); }
    void SetHeight(double v) { SetValue(iHeight, v); }
    double Left() const { return Value(iLeft); }
    void SetLeft(double v) { SetValue(iLeft, v); }
    double Top() const { return Value(iTop); }
    void SetTop(double v) { SetValue(iTop, v); }
    double Width() const { return Value(iWidth); }
    void SetWidth(double v) { SetValue(iWidth, v); }

protected:
    void ValuesChanged(int index) override;

private:
    TKRPrintable *m_element;
};

// Base of every printed element: position and size in report units, frame,
// alignment, transparency and the run protocol through which a band prints
// it (BeginElementRun, PrintAt, EndElementRun).
class TKRPrintable : public QWidget, public Component
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(korvel::TKRPrintableSize *Size READ Size)
    Q_PROPERTY(korvel::TKRFrame *Frame READ Frame)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:Tag", "0")

public:
    TKRPrintable(Component *owner, QWidget *parent);
    ~TKRPrintable() override;

    TKRPrintableSize *Size() const { return m_size; }
    TKRFrame *Frame() const { return m_frame; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // A vertical line with this tag is drawn by its band from the band's top
    // to its printed bottom, so column separators span a stretched band.
    static constexpr int FullHeightLineTag = 1000;

    TAlignment Alignment() const { return m_alignment; }
    virtual void SetAlignment(TAlignment alignment);
    bool AlignToBand() const { return m_alignToBand; }
    void SetAlignToBand(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The element's own visibility flag (not the widget's effective one).
    bool Visible() const { return m_visibleFlag; }
    void SetVisible(bool on);

    // The control's own position and size in screen pixels.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int v) { SetBounds(v, y(), width(), height()); }
    void SetTop(int v) { SetBounds(x(), v, width(), height()); }
    void SetWidth(int v) { SetBounds(x(), y(), v, height()); }
    void SetHeight(int v) { SetBounds(x(), y(), width(), v); }
    // Moves and sizes the control; the size object follows.
    virtual void SetBounds(int left, int top, int width, int height);

    // The report and band the element lies on (nullptr when none).
    TCustomKorvelRep *ParentReport() const;
    TKRCustomBand *ParentBand() const;
    TKRBasePanel *ParentPanel() const;
    int Zoom() const;
    // Applies the containing panel's zoom (called by the panel).
    virtual void SetZoom(int zoom);
    // The band's (or report's) font changed; elements with ParentFont follow.
    virtual void ParentFontChanged() {}

    // --- run protocol -------------------------------------------------------------------------
    // Enabled, or not visible.
    virtual bool IsPrintable() const;
    // Keeps the element at the band's left edge, right edge or centre.
    virtual void RealignToBand();
    virtual void BeginElementRun(TCustomKorvelRep *report);
    // OffsetX, OffsetY: the band's position in 0.1 mm. Base: the frame.
    virtual void PrintAt(double offsetX, double offsetY);
    // The band's size changed, or a controller lets an expression accumulate.
    virtual void BandNotification(int operation) {}
    virtual void EndElementRun();
    // The text of the element's field, for the elements that have one.
    virtual QString FieldText() { return {}; }
    // Height after stretching, in screen pixels.
    virtual int MeasuredHeight() { return height(); }

    // --- what the engine and the exports ask of every kind ---------------------------------
    // True for the kinds whose height follows their content; a band sized
    // beforehand measures only these.
    virtual bool StretchesWithContent() const { return false; }
    // Prints the next part of a continued element (PrintAt) and tells whether
    // that placed anything new, so a band that keeps continuing without
    // progress can give up. Base: every print is progress.
    virtual bool PrintNextPart(double offsetX, double offsetY);
    // A line the band draws itself from its top to its printed bottom, with
    // this pen width and colour, instead of the element printing it.
    virtual bool SpansBandHeight(int &penWidth, QColor &colour) const { return false; }
    // How the element appears to the document exports, beyond the name, size
    // and tag already filled in; false when it is no graphic for them.
    virtual bool DescribeForExport(TKRDocumentGraphic &graphic) const { return false; }
    // Starts the element's running totals afresh (the RESET function).
    virtual void ResetAggregates();

    // Band notifications.
    static constexpr int NotifyBandResized = 0;
    static constexpr int NotifyAccumulate = 1;

    bool Finished = true;
    bool Printing() const { return m_printing; }
    TCustomKorvelRep *RunReport() const { return m_runReport; }
    TKRPrinter *Printer() const;

    // The pixel geometry from the size object (zoom of the containing panel).
    void ApplySizeToControl();
    void loaded() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    // Design-surface painting of the element's own content.
    virtual void PaintContent(QPainter &painter) {}
    // Called when the element's geometry or parent changed.
    virtual void GeometryChanged() {}
    // Draws the frame around [x, y, x + w, y + h] (0.1 mm) on the page on
    // the final pass; while exporting hands it to the filter as shapes, after
    // the element's background when exportBackground is set and the
    // element is opaque.
    void PrintFrame(double x, double y, double w, double h, bool exportBackground = false);
    // Draws the frame on the design surface.
    void PaintDesignFrame(QPainter &painter);

    bool m_printing = false;
    QPointer<TCustomKorvelRep> m_runReport;

private:
    friend class TKRPrintableSize;
    void StoreControlGeometry();
    void Attach();

    TKRPrintableSize *m_size;
    TKRFrame *m_frame;
    bool m_enabled = true;
    int m_tag = 0;
    TAlignment m_alignment = taLeftJustify;
    bool m_alignToBand = false;
    bool m_transparent = false;
    TColor m_color = clWhite;
    int m_zoom = 100;
    bool m_syncing = false;
    bool m_visibleFlag = true;
    bool m_sizeLoaded = false;
    int m_loadedPixels[4] = {0, 0, 0, 0}; // left, top, width, height
};

} // namespace korvel
