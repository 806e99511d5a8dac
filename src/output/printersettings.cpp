/*
 * Converts between a QPrinter and the driver-style TKRDeviceMode record, and fills or applies
 * TPrinterSettings through it. read() asks readDriver for the mode and the sheet geometry, lets
 * the beforeRead hook take over, and otherwise derives copies, bin, duplex, paper and offsets in
 * 0.1 mm. apply() builds a mode from the settings and marks the fields to be written, lets
 * beforeApply change or claim it, keeps it in devMode, and otherwise hands it to applyDriver.
 * readOffsets refreshes only the resolution and margins, so it belongs after paper changes have
 * been applied.
 */
#include "output/printersettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace korvel {

namespace {

// std::nearbyint follows the current rounding mode; under the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// Windows bin codes against Qt's paper sources.
struct SourceCode { QPrinter::PaperSource source; int code; };
// Lookups scan this table in order; codes 12 and 13 have no entry.
constexpr SourceCode Sources[] = {
    {QPrinter::OnlyOne, 1},       {QPrinter::Lower, 2},          {QPrinter::Middle, 3},
    {QPrinter::Manual, 4},        {QPrinter::Envelope, 5},       {QPrinter::EnvelopeManual, 6},
    {QPrinter::Auto, 7},          {QPrinter::Tractor, 8},        {QPrinter::SmallFormat, 9},
    {QPrinter::LargeFormat, 10},  {QPrinter::LargeCapacity, 11}, {QPrinter::Cassette, 14},
    {QPrinter::FormSource, 15},
};

// A source not in the table is reported as code 1.
int codeOfSource(QPrinter::PaperSource s)
{
    for (const SourceCode &c : Sources)
        if (c.source == s)
            return c.code;
    return 1;
}

// A code not in the table, such as 12, becomes QPrinter::Auto.
QPrinter::PaperSource sourceOfCode(int code)
{
    for (const SourceCode &c : Sources)
        if (c.code == code)
            return c.source;
    return QPrinter::Auto;
}

bool writesPdf(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

} // namespace

// An invalid printer, or a named printer the system has no info for, yields false. A PDF printer
// skips the info lookup. On true both resolutions are positive, which read() and readOffsets rely
// on when dividing.
bool readDriver(const QPrinter &printer, TKRDeviceMode &mode, TKRPrinterCaps &caps)
{
    if (!printer.isValid())
        return false;
    const bool pdf = writesPdf(printer);
    const QPrinterInfo info = pdf ? QPrinterInfo() : QPrinterInfo::printerInfo(printer.printerName());
    if (!pdf && info.isNull())
        return false;
    mode = TKRDeviceMode();
    mode.supported = TKRDeviceMode::fOrientation | TKRDeviceMode::fPaperSize | TKRDeviceMode::fPaperLength
                     | TKRDeviceMode::fPaperWidth | TKRDeviceMode::fCopies | TKRDeviceMode::fPrintQuality
                     | TKRDeviceMode::fColor | TKRDeviceMode::fCollate;
    // Duplex counts as supported only when the printer lists more than one duplex mode.
    if (pdf || info.supportedDuplexModes().size() > 1)
        mode.supported |= TKRDeviceMode::fDuplex;
    if (!pdf)
        mode.supported |= TKRDeviceMode::fDefaultSource;

    const QPageLayout layout = printer.pageLayout();
    mode.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const int windowsId = layout.pageSize().windowsId();
    // A size without a Windows id (0 or less) is reported as CustomPaperCode.
    mode.paperSize = windowsId > 0 ? windowsId : CustomPaperCode;
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    // Millimetres times 10 give 0.1 mm, so a 210 mm width becomes 2100.
    mode.paperWidth = roundEven(mm.width() * 10);
    mode.paperLength = roundEven(mm.height() * 10);
    mode.copies = printer.copyCount();
    mode.defaultSource = codeOfSource(printer.paperSource());
    mode.printQuality = printer.resolution();
    mode.color = printer.colorMode() == QPrinter::Color ? 2 : 1;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
    // Automatic duplex is reported as code 2, the same as long side.
    case QPrinter::DuplexAuto:
        mode.duplex = 2;
        break;
    case QPrinter::DuplexShortSide:
        mode.duplex = 3;
        break;
    default:
        mode.duplex = 1;
        break;
    }
    mode.collate = printer.collateCopies() ? 1 : 0;

    caps.dpiX = printer.logicalDpiX();
    caps.dpiY = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The distance from the sheet corner to the printable area, i.e. the unprintable left and top
    // margins in device pixels.
    caps.physicalOffset = page.topLeft() - paper.topLeft();
    caps.physicalSize = paper.size();
    caps.paperCodes.clear();
    if (pdf) {
        // Every table code from Letter up to but not including Custom, then the custom code.
        for (int i = int(TKRPaperSize::Letter); i < int(TKRPaperSize::Custom); ++i)
            caps.paperCodes << i;
        caps.paperCodes << CustomPaperCode;
    } else {
        for (const QPageSize &size : info.supportedPageSizes())
            if (size.windowsId() > 0)
                caps.paperCodes << size.windowsId();
        if (info.supportsCustomPageSizes())
            caps.paperCodes << CustomPaperCode;
    }
    return caps.dpiX > 0 && caps.dpiY > 0;
}

// Only fields flagged in mode.fields are written. A known paper code wins over width and length.
// When neither gives a valid size, the layout keeps its current size.
void applyDriver(QPrinter &printer, const TKRDeviceMode &mode)
{
    QPageLayout layout = printer.pageLayout();
    QPageSize size;
    if ((mode.fields & TKRDeviceMode::fPaperSize) && mode.paperSize != CustomPaperCode) {
        const QPageSize::PageSizeId id = QPageSize::id(mode.paperSize);
        if (id != QPageSize::Custom)
            size = QPageSize(id);
    }
    if (!size.isValid() && (mode.fields & TKRDeviceMode::fPaperWidth) && mode.paperWidth > 0
        && mode.paperLength > 0) {
        size = QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    }
    if (size.isValid())
        layout.setPageSize(size);
    if (mode.fields & TKRDeviceMode::fOrientation)
        layout.setOrientation(mode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageLayout(layout);
    if (mode.fields & TKRDeviceMode::fCopies)
        printer.setCopyCount(qMax(1, mode.copies));
    if (mode.fields & TKRDeviceMode::fDuplex)
        printer.setDuplex(mode.duplex == 3   ? QPrinter::DuplexShortSide
                          : mode.duplex == 2 ? QPrinter::DuplexLongSide
                                             : QPrinter::DuplexNone);
    if (mode.fields & TKRDeviceMode::fDefaultSource)
        printer.setPaperSource(sourceOfCode(mode.defaultSource));
    if (mode.fields & TKRDeviceMode::fCollate)
        printer.setCollateCopies(mode.collate != 0);
}

QSize TPrinterSettings::portraitPaper() const
{
    // Default and Custom have no table entry, so the stored width and length are used.
    if (paperSize == TKRPaperSize::Default || paperSize == TKRPaperSize::Custom)
        return QSize(paperWidth, paperLength);
    const QSizeF mm = paperDimensionsMM(paperSize);
    return QSize(roundEven(mm.width() * 10), roundEven(mm.height() * 10));
}

bool TPrinterSettings::read(const QPrinter *printer, int index)
{
    TKRDeviceMode mode;
    TKRPrinterCaps caps;
    // On failure only attached is cleared; every other field keeps its earlier value.
    if (!printer || !readDriver(*printer, mode, caps)) {
        attached = false;
        return false;
    }
    deviceName = printer->printerName();
    driverName = printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : deviceName;
    portName = printer->outputFileName();
    devMode = mode;
    bool handled = false;
    // A hook that sets handled skips all derived values below. The names, devMode and printerIndex
    // are still stored.
    if (beforeRead)
        beforeRead(*this, handled, devMode);
    if (!handled) {
        auto supports = [&](quint32 f) { return (devMode.supported & f) != 0; };
        dpiX = caps.dpiX;
        dpiY = caps.dpiY;
        copies = supports(TKRDeviceMode::fCopies) ? devMode.copies : 1;
        bin = supports(TKRDeviceMode::fDefaultSource) ? binForCode(devMode.defaultSource) : TKRBin::First;
        if (supports(TKRDeviceMode::fDuplex)) {
            duplex = devMode.duplex != 1;
            extendedDuplex = devMode.duplex;
        }
        // Device pixels over dots per inch, times 254, gives 0.1 mm; for example 100 px at 600 dpi
        // gives 42.33, rounded to 42.
        leftOffset = roundEven(double(caps.physicalOffset.x()) / dpiX * 254);
        topOffset = roundEven(double(caps.physicalOffset.y()) / dpiY * 254);
        paperSize = supports(TKRDeviceMode::fPaperSize) ? paperSizeForCode(devMode.paperSize) : TKRPaperSize::Default;
        paperWidth = roundEven(double(caps.physicalSize.width()) / dpiX * 254);
        paperLength = roundEven(double(caps.physicalSize.height()) / dpiY * 254);
        // The sheet is turned back to portrait so that width and length match portraitPaper().
        if (devMode.orientation == 2)
            std::swap(paperWidth, paperLength); // the driver reports the sheet as it lies
        // Rebuilt from scratch: only codes that map to a table size mark an entry.
        paperSupported.fill(false);
        for (int code : caps.paperCodes) {
            const TKRPaperSize size = paperSizeForCode(code);
            if (size != TKRPaperSize::Default)
                paperSupported[size_t(size)] = true;
        }
        printQuality = devMode.printQuality;
        collate = devMode.collate;
        colorOption = devMode.color;
    }
    printerIndex = index;
    attached = true;
    return true;
}

// When the driver cannot be read, all fields stay as they were.
void TPrinterSettings::readOffsets(const QPrinter &printer)
{
    TKRDeviceMode mode;
    TKRPrinterCaps caps;
    if (!readDriver(printer, mode, caps))
        return;
    dpiX = caps.dpiX;
    dpiY = caps.dpiY;
    leftOffset = roundEven(double(caps.physicalOffset.x()) / dpiX * 254);
    topOffset = roundEven(double(caps.physicalOffset.y()) / dpiY * 254);
}

void TPrinterSettings::apply(QPrinter &printer)
{
    TKRDeviceMode mode = devMode;
    const QSize paper = portraitPaper();
    // Width and length are always sent in portrait form; orientation is set separately below.
    mode.fields = TKRDeviceMode::fPaperLength | TKRDeviceMode::fPaperWidth;
    mode.paperLength = paper.height();
    mode.paperWidth = paper.width();
    if ((mode.supported & TKRDeviceMode::fPaperSize) && paperSize != TKRPaperSize::Default) {
        mode.fields |= TKRDeviceMode::fPaperSize;
        // Because fPaperSize is flagged here, applyDriver prefers this code and uses the width and
        // length only when the code gives no known size.
        mode.paperSize = useCustomPaper ? customPaperCode : paperCode(paperSize);
    }
    mode.fields |= TKRDeviceMode::fCopies;
    mode.copies = copies;
    if (mode.supported & TKRDeviceMode::fDuplex) {
        mode.fields |= TKRDeviceMode::fDuplex;
        // A nonzero extendedDuplex is sent as it is. Otherwise duplex on gives 3 (short side) and
        // off gives 1.
        mode.duplex = extendedDuplex != 0 ? extendedDuplex : (duplex ? 3 : 1);
    }
    mode.fields |= TKRDeviceMode::fDefaultSource;
    mode.defaultSource = useCustomBin ? customBinCode : binCode(bin);
    mode.fields |= TKRDeviceMode::fOrientation;
    // Settings use 0 and 1 for portrait and landscape, while the device mode uses 1 and 2.
    mode.orientation = orientation == 1 ? 2 : 1;
    if (mode.supported & TKRDeviceMode::fCollate) {
        mode.fields |= TKRDeviceMode::fCollate;
        mode.collate = collate;
    }
    bool handled = false;
    if (beforeApply)
        beforeApply(*this, handled, mode);
    // Stored after the hook, so devMode keeps the hook's changes even when the hook handled the
    // apply itself.
    devMode = mode;
    if (!handled)
        applyDriver(printer, mode);
}

} // namespace korvel
