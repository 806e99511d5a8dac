#pragma once

#include "report/basepanel.h"
#include "report/graphics.h"
#include "report/units.h"

#include <QPointer>

#include <functional>

namespace korvel {

class TCustomKorvelRep;
class TKRChildBand;
class TKRCustomBand;
class TKRPrintable;

// A band's height and width; its "Values" list holds Height then Width.
class TKRBandSize : public TKRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)

public:
    enum Index { iHeight, iWidth };
    explicit TKRBandSize(TKRCustomBand *band);

    double Height() const { return Value(iHeight); }
    void SetHeight(double v) { SetValue(iHeight, v); }
    double Width() const { return Value(iWidth); }
    void SetWidth(double v) { SetValue(iWidth, v); }

protected:
    void ValuesChanged(int index) override;

private:
    TKRCustomBand *m_band;
};

// The type label drawn on a band and the prefix of generated band names.
QString BandTypeLabel(TKRBandType type);
QString BandNamePrefix(TKRBandType type);
// True for the types that print across the full width between the margins.
bool IsFullWidthType(TKRBandType type);

// Everything bands have in common: size, colour, frame, font, break flags,
// child band, link band and the print events.
class TKRCustomBand : public TKRBasePanel
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKRBandSize *Size READ Size)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool TransparentBand READ TransparentBand WRITE SetTransparentBand)
    Q_PROPERTY(korvel::TFont *Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
    Q_PROPERTY(bool ForceNewColumn READ ForceNewColumn WRITE SetForceNewColumn)
    Q_PROPERTY(bool AlignToBottom READ AlignToBottom WRITE SetAlignToBottom)
    Q_PROPERTY(bool HasChild READ HasChild WRITE SetHasChild STORED false)
    Q_PROPERTY(korvel::TKRCustomBand *LinkBand READ LinkBand WRITE SetLinkBand)
    Q_PROPERTY(bool PreCaluculateBandHeight READ PreCaluculateBandHeight WRITE SetPreCaluculateBandHeight)
    Q_PROPERTY(bool KeepOnOnePage READ KeepOnOnePage WRITE SetKeepOnOnePage)
    Q_CLASSINFO("default:Enabled", "True")
    Q_CLASSINFO("default:Color", "-16777201")

public:
    using TKRBandBeforePrintEvent = std::function<void(TKRCustomBand *sender, bool &printBand)>;
    using TKRBandAfterPrintEvent = std::function<void(TKRCustomBand *sender, bool bandPrinted)>;

    TKRCustomBand(Component *owner, QWidget *parent);
    ~TKRCustomBand() override;

    TKRBandSize *Size() const { return m_size; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool TransparentBand() const { return m_transparent; }
    void SetTransparentBand(bool on);
    TFont *Font() const { return m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool on);
    bool ForceNewPage() const { return m_forceNewPage; }
    void SetForceNewPage(bool on) { m_forceNewPage = on; }
    bool ForceNewColumn() const { return m_forceNewColumn; }
    void SetForceNewColumn(bool on) { m_forceNewColumn = on; }
    bool AlignToBottom() const { return m_alignToBottom; }
    void SetAlignToBottom(bool on) { m_alignToBottom = on; }
    bool HasChild() const { return ChildBand() != nullptr; }
    // True creates a child band; false deletes it, re-attaching a grandchild.
    void SetHasChild(bool on);
    TKRCustomBand *LinkBand() const { return m_linkBand; }
    // A link that would lead back to this band is ignored.
    void SetLinkBand(TKRCustomBand *band);
    bool PreCaluculateBandHeight() const { return m_preCalculate; }
    void SetPreCaluculateBandHeight(bool on) { m_preCalculate = on; }
    bool KeepOnOnePage() const { return m_keepOnOnePage; }
    void SetKeepOnOnePage(bool on) { m_keepOnOnePage = on; }

    TKRBandType BandType() const { return m_bandType; }
    // Retyping rebuilds the band list and re-arranges.
    virtual void SetBandType(TKRBandType type);
    // The type that decides the width: a child band's top-most parent's.
    TKRBandType EffectiveBandType() const;

    virtual QString TypeLabel() const { return BandTypeLabel(m_bandType); }
    virtual QString NamePrefix() const { return BandNamePrefix(m_bandType); }

    // The band of type rbChild in the report's band list whose parent is this.
    TKRChildBand *ChildBand() const;
    TCustomKorvelRep *ParentReport() const override;
    TCustomKorvelRep *Report() const { return m_report; }
    // Sets the report reference (controller bands also register their loop value).
    virtual void AttachToReport(TCustomKorvelRep *report);
    void DetachFromReport();

    // The elements lying on the band, in child (print) order.
    QList<TKRPrintable *> Elements() const;

    double UnitFontSize() const override;
    void SetZoom(int zoom) override;
    void SetBounds(int left, int top, int width, int height) override;
    // The control's pixel height from Size.Height (at the band's zoom).
    void ApplySizeToControl();
    void SizeChanged(int index);
    // The control was moved or sized: keep the size object in step.
    void ControlGeometryChanged();

    // --- run state (the engine's) ---
    double Expansion = 0;
    double SavedHeight = 0;
    // How far the elements printed so far in this round stretched the band
    // (Expansion itself measures one element at a time); elements that keep
    // to the band's bottom edge follow it.
    double GrowthSoFar = 0;

    TKRBandBeforePrintEvent BeforePrint;
    TKRBandAfterPrintEvent AfterPrint;

    void loaded() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // Puts the band on its parent's report (a band on a band goes to that
    // band's report); concrete classes call it at the end of construction.
    void PlaceOnParent();

    TKRBandType m_bandType = rbDetail;

private:
    void ParentFontChanged();
    void FontOwnChanged();

    TKRBandSize *m_size;
    TFont *m_font;
    bool m_enabled = true;
    TColor m_color = clWhite;
    bool m_transparent = false;
    bool m_parentFont = true;
    bool m_forceNewPage = false;
    bool m_forceNewColumn = false;
    bool m_alignToBottom = false;
    bool m_preCalculate = false;
    bool m_keepOnOnePage = false;
    bool m_applyingFont = false;
    int m_loadedPixelHeight = 0;
    QPointer<TKRCustomBand> m_linkBand;
    QPointer<TCustomKorvelRep> m_report;
};

// A plain band of any type.
class TKRBand : public TKRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKREnums::TKRBandType BandType READ BandType WRITE SetBandType)

public:
    Q_INVOKABLE explicit TKRBand(Component *owner = nullptr, QWidget *parent = nullptr);
};

// A continuation strip printed with its parent band (before or after it).
class TKRChildBand : public TKRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKRCustomBand *ParentBand READ ParentBand WRITE SetParentBand)
    Q_PROPERTY(korvel::TKREnums::TCBPrintOrder PrintOrder READ PrintOrder WRITE SetPrintOrder)
    Q_CLASSINFO("default:PrintOrder", "cboAfterParent")

public:
    Q_INVOKABLE explicit TKRChildBand(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRCustomBand *ParentBand() const { return m_parentBand; }
    // An assignment that would make the band its own ancestor is ignored.
    void SetParentBand(TKRCustomBand *band);
    TCBPrintOrder PrintOrder() const { return m_printOrder; }
    void SetPrintOrder(TCBPrintOrder order) { m_printOrder = order; }

    void SetBandType(TKRBandType) override {}

private:
    QPointer<TKRCustomBand> m_parentBand;
    TCBPrintOrder m_printOrder = cboAfterParent;
};

} // namespace korvel
