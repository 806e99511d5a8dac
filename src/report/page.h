#pragma once

#include "report/units.h"

#include <QSizeF>

namespace korvel {

// The report page's paper table: portrait width × length in millimetres;
// empty for Default and Custom.
QSizeF PageDimensionsMM(TKRPaperSize size);

// The report's page settings. Lengths are kept in 0.1 mm; Width and Length
// can be changed only while PaperSize is Custom.
class TKRPage : public TKRUnitBase
{
    Q_OBJECT
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin STORED false)
    Q_PROPERTY(double Length READ Length WRITE SetLength STORED false)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin STORED false)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin STORED false)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin STORED false)
    Q_PROPERTY(double ColumnSpace READ ColumnSpace WRITE SetColumnSpace STORED false)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(korvel::TKREnums::TPrinterOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(korvel::printerenums::TKRPaperSize PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(bool Ruler READ Ruler WRITE SetRuler)
    Q_CLASSINFO("default:Ruler", "True")

public:
    // The order of the "Values" list.
    enum Index { iBottomMargin, iLength, iTopMargin, iWidth, iLeftMargin, iRightMargin, iColumnSpace };

    explicit TKRPage(QObject *parent = nullptr);

    double BottomMargin() const { return Value(iBottomMargin); }
    void SetBottomMargin(double v) { SetValue(iBottomMargin, v); }
    double Length() const { return Value(iLength); }
    void SetLength(double v);
    double TopMargin() const { return Value(iTopMargin); }
    void SetTopMargin(double v) { SetValue(iTopMargin, v); }
    double Width() const { return Value(iWidth); }
    void SetWidth(double v);
    double LeftMargin() const { return Value(iLeftMargin); }
    void SetLeftMargin(double v) { SetValue(iLeftMargin, v); }
    double RightMargin() const { return Value(iRightMargin); }
    void SetRightMargin(double v) { SetValue(iRightMargin, v); }
    double ColumnSpace() const { return Value(iColumnSpace); }
    void SetColumnSpace(double v) { SetValue(iColumnSpace, v); }

    int Columns() const { return m_columns; }
    // Values of 0 or less are ignored.
    void SetColumns(int columns);
    TPrinterOrientation Orientation() const { return m_orientation; }
    // Stores the orientation and re-applies the paper size.
    void SetOrientation(TPrinterOrientation orientation);
    TKRPaperSize PaperSize() const { return m_paperSize; }
    // A standard size sets width and length from the paper table (swapped
    // for landscape); Default and Custom only store the value.
    void SetPaperSize(TKRPaperSize size);
    bool Ruler() const { return m_ruler; }
    void SetRuler(bool on);

    // The page in pixels at zoom, for the report control.
    QSize PixelSize() const;

    // Zeroes impossible margins (before a run): both horizontal margins when
    // they leave no width, both vertical ones when they leave no length.
    void CheckMargins();

protected:
    void ValuesChanged(int index) override;

private:
    void Changed(bool geometry);

    int m_columns = 1;
    TPrinterOrientation m_orientation = TPrinterOrientation::poPortrait;
    TKRPaperSize m_paperSize = TKRPaperSize::A4;
    bool m_ruler = true;
    bool m_applyingPaper = false;
};

} // namespace korvel
