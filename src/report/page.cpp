/*
 * Implements the page settings: seven lengths in 0.1 mm held by TKRUnitBase. A standard paper size
 * writes width and length from the paper table, and m_applyingPaper lets SetWidth and SetLength
 * accept writes while that happens. Each change is passed to the owning report's PageChanged,
 * flagged as geometry when width, length or the whole list changed.
 */
#include "report/page.h"

#include "output/papersizes.h"
#include "report/report.h"

#include <cmath>

namespace korvel {

// One table for the page and the page producer, so a page and its paper agree.
QSizeF PageDimensionsMM(TKRPaperSize size)
{
    return paperDimensionsMM(size);
}

TKRPage::TKRPage(QObject *parent)
    : TKRUnitBase(7, (1u << iWidth) | (1u << iLeftMargin) | (1u << iRightMargin) | (1u << iColumnSpace), parent)
{
}

void TKRPage::SetLength(double v)
{
    // For a standard size the table decides the length, so the write is dropped.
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
    // Re-applying the current size swaps the sides: with a table entry of 210 × 297 mm, landscape
    // gives width 2970 and length 2100.
    SetPaperSize(m_paperSize);
    Changed(false);
}

void TKRPage::SetPaperSize(TKRPaperSize size)
{
    if (size != TKRPaperSize::Default && size != TKRPaperSize::Custom) {
        const QSizeF mm = PageDimensionsMM(size);
        // A size without a table entry is stored but leaves width and length as they were.
        if (mm.isEmpty()) {
            m_paperSize = size;
            return;
        }
        m_applyingPaper = true;
        const bool landscape = m_orientation == TPrinterOrientation::poLandscape;
        // Millimetres times 10 gives the native 0.1 mm unit.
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
    // Each side is converted at the current units and zoom and rounded to the nearest pixel.
    return QSize(int(std::nearbyint(NativeToPixels(Native(iWidth)))),
                 int(std::nearbyint(NativeToPixels(Native(iLength)))));
}

void TKRPage::CheckMargins()
{
    // Example: width 2100 with margins 1500 and 700 leaves -100, so both margins become 0.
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
    // Index -1 is treated like a width or length change.
    Changed(index == -1 || index == iWidth || index == iLength);
}

void TKRPage::Changed(bool geometry)
{
    if (TCustomKorvelRep *r = Report())
        r->PageChanged(geometry);
}

} // namespace korvel
