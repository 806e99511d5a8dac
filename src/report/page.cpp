#include "report/page.h"

#include "report/report.h"

#include <array>
#include <cmath>

namespace korvel {

namespace {
struct Dim { double w, h; };
// Portrait width × length (mm) of each paper size, in TKRPaperSize order.
constexpr std::array<Dim, 70> kPaper = {{{0, 0},{215.9, 279.4},{215.9, 279.4},{279.4, 431.8},{431.8, 279.4},{215.9, 355.6},{139.7, 215.9},{190.5, 254.0},{297, 420},{210, 297},{210, 297},{148, 210},{250, 354},{182, 257},{215.9, 330.2},{215, 275},{254.0, 355.6},{279.4, 431.8},{215.9, 279.4},{98.43, 225.4},{104.8, 241.3},{114.3, 263.5},{120.7, 279.4},{127.0, 292.1},{431.8, 558.8},{558.8, 863.6},{863.6, 1117.6},{110, 220},{162, 229},{324, 458},{229, 324},{114, 162},{114, 229},{250, 353},{176, 250},{176, 125},{110, 230},{98.43, 190.5},{92.01, 165.1},{377.8, 279.4},{215.9, 304.8},{215.9, 330.2},{250, 353},{100, 148},{228.6, 279.4},{254.0, 279.4},{381.0, 279.4},{220, 220},{100, 100},{100, 100},{241.3, 304.8},{241.3, 381.0},{296.9, 457.2},{236, 322},{279.4, 215.9},{297, 210},{304.8, 241.3},{227, 356},{305, 487},{215.9, 322.3},{210, 330},{210, 148},{257, 182},{322, 445},{174, 235},{201, 276},{420, 594},{420, 297},{445, 322},{0, 0}}};
} // namespace

QSizeF PageDimensionsMM(TKRPaperSize size)
{
    const int i = int(size);
    if (i < 0 || i >= int(kPaper.size()))
        return {};
    return QSizeF(kPaper[size_t(i)].w, kPaper[size_t(i)].h);
}

TKRPage::TKRPage(QObject *parent)
    : TKRUnitBase(7, (1u << iWidth) | (1u << iLeftMargin) | (1u << iRightMargin) | (1u << iColumnSpace), parent)
{
}

void TKRPage::SetLength(double v)
{
    if (m_paperSize == TKRPaperSize::Custom || m_applyingPaper)
        SetValue(iLength, v);
}

void TKRPage::SetWidth(double v)
{
    if (m_paperSize == TKRPaperSize::Custom || m_applyingPaper)
        SetValue(iWidth, v);
}

void TKRPage::SetColumns(int columns)
{
    if (columns <= 0 || columns == m_columns)
        return;
    m_columns = columns;
    Changed(false);
}

void TKRPage::SetOrientation(TPrinterOrientation orientation)
{
    m_orientation = orientation;
    SetPaperSize(m_paperSize);
    Changed(false);
}

void TKRPage::SetPaperSize(TKRPaperSize size)
{
    if (size != TKRPaperSize::Default && size != TKRPaperSize::Custom) {
        const QSizeF mm = PageDimensionsMM(size);
        if (mm.isEmpty()) {
            m_paperSize = size;
            return;
        }
        m_applyingPaper = true;
        const bool landscape = m_orientation == TPrinterOrientation::poLandscape;
        SetNative(iWidth, (landscape ? mm.height() : mm.width()) * 10.0);
        SetNative(iLength, (landscape ? mm.width() : mm.height()) * 10.0);
        m_applyingPaper = false;
    }
    m_paperSize = size;
}

void TKRPage::SetRuler(bool on)
{
    if (m_ruler == on)
        return;
    m_ruler = on;
    if (TCustomKorvelRep *r = Report()) {
        r->SetUnits(r->Units());
        r->update();
    }
}

QSize TKRPage::PixelSize() const
{
    return QSize(int(std::nearbyint(NativeToPixels(Native(iWidth)))),
                 int(std::nearbyint(NativeToPixels(Native(iLength)))));
}

void TKRPage::CheckMargins()
{
    if (Native(iWidth) - Native(iLeftMargin) - Native(iRightMargin) < 0) {
        SetNative(iLeftMargin, 0);
        SetNative(iRightMargin, 0);
    }
    if (Native(iLength) - Native(iTopMargin) - Native(iBottomMargin) < 0) {
        SetNative(iTopMargin, 0);
        SetNative(iBottomMargin, 0);
    }
}

void TKRPage::ValuesChanged(int index)
{
    Changed(index == -1 || index == iWidth || index == iLength);
}

void TKRPage::Changed(bool geometry)
{
    if (TCustomKorvelRep *r = Report())
        r->PageChanged(geometry);
}

} // namespace korvel
