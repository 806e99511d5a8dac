#pragma once

#include "output/papersizes.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>

class QPrinter;

namespace korvel {

// The printer driver's settings record, as far as the page producer reads and
// writes it. Field numbers and codes are those a report's printer events see.
struct TKRDeviceMode
{
    enum Field : quint32 {
        fOrientation = 0x1,
        fPaperSize = 0x2,
        fPaperLength = 0x4,
        fPaperWidth = 0x8,
        fCopies = 0x100,
        fDefaultSource = 0x200,
        fPrintQuality = 0x400,
        fColor = 0x800,
        fDuplex = 0x1000,
        fCollate = 0x8000,
    };
    quint32 supported = 0; // fields the driver understands
    quint32 fields = 0;    // fields marked as set when applying
    int orientation = 1;   // 1 portrait, 2 landscape
    int paperSize = 0;     // Windows paper code
    int paperLength = 0;   // 0.1 mm
    int paperWidth = 0;    // 0.1 mm
    int copies = 1;
    int defaultSource = 1; // Windows bin code
    int printQuality = 0;  // dots per inch when positive
    int color = 2;         // 1 monochrome, 2 colour
    int duplex = 1;        // 1 simplex, 2 vertical, 3 horizontal
    int collate = 0;
};

// What the driver reports about the sheet, in device pixels.
struct TKRPrinterCaps
{
    int dpiX = 0;
    int dpiY = 0;
    QPoint physicalOffset;
    QSize physicalSize;
    QList<int> paperCodes;
};

// Reading and writing a QPrinter through the device-mode view. A printer
// writing PDF accepts every paper size of the table.
bool readDriver(const QPrinter &printer, TKRDeviceMode &mode, TKRPrinterCaps &caps);
void applyDriver(QPrinter &printer, const TKRDeviceMode &mode);

class TPrinterSettings
{
public:
    using Hook = std::function<void(TPrinterSettings &sender, bool &handled, TKRDeviceMode &devMode)>;

    QString deviceName;
    QString driverName;
    QString portName;
    TKRDeviceMode devMode;
    int copies = 1;
    bool duplex = false;
    bool printerChosenByReport = false;
    bool useStandardPrinter = false;
    int printQuality = 0;
    int collate = 0;
    int colorOption = 2;
    TKRPaperSize paperSize = TKRPaperSize::A4;
    TKRBin bin = TKRBin::First;
    int orientation = 0;  // 0 portrait, 1 landscape
    // Without a driver to ask, a sheet of A4 keeps the page store usable.
    int paperWidth = 2100;
    int paperLength = 2970;
    int dpiX = 0;
    int dpiY = 0;
    int topOffset = 0;
    int leftOffset = 0;
    int extendedDuplex = 0;
    bool useCustomBin = false;
    int customBinCode = 0;
    bool useCustomPaper = false;
    int customPaperCode = 0;
    qint64 memoryLimit = 250000;
    std::array<bool, PaperSizeCount> paperSupported{}; // Letter..Custom; [0] unused
    int printerIndex = -1;
    bool attached = false; // driver settings were read successfully
    Hook beforeRead;
    Hook beforeApply;

    // Portrait width and length of the paper in 0.1 mm.
    QSize portraitPaper() const;

    // Steps of reading the driver settings; false detaches the printer.
    bool read(const QPrinter *printer, int index);
    // Steps of applying the settings to the driver.
    void apply(QPrinter &printer);
    // Resolution and unprintable margins as the driver has them now; they
    // change with the paper applied.
    void readOffsets(const QPrinter &printer);
};

} // namespace korvel
