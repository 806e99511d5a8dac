#pragma once

#include <QObject>
#include <functional>

namespace korvel {

class TKRPrinter;

// The platform's print dialog on a page producer's printer. Execute shows it
// and, when the user confirms, reads back what was chosen: the range, the
// copies and the driver settings (bin, paper, orientation, duplex ...).
class TKRPrintDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Copies MEMBER Copies)
    Q_PROPERTY(bool Collate MEMBER Collate)
    Q_PROPERTY(bool Duplex MEMBER Duplex)
    Q_PROPERTY(int DuplexCode MEMBER DuplexCode)
    Q_PROPERTY(int OutputBin MEMBER OutputBin)
    Q_PROPERTY(int PaperSize MEMBER PaperSize)
    Q_PROPERTY(int Paperwidth MEMBER Paperwidth)
    Q_PROPERTY(int Paperlength MEMBER Paperlength)
    Q_PROPERTY(int FromPage MEMBER FromPage)
    Q_PROPERTY(int ToPage MEMBER ToPage)
    Q_PROPERTY(int MinPage MEMBER MinPage)
    Q_PROPERTY(int MaxPage MEMBER MaxPage)
    Q_PROPERTY(int PrintQuality MEMBER PrintQuality)
    Q_PROPERTY(int ColorOption MEMBER ColorOption)
    Q_PROPERTY(int Options MEMBER Options)
    Q_PROPERTY(bool PrintToFile MEMBER PrintToFile)
    Q_PROPERTY(int PrintRange MEMBER PrintRange)
    Q_PROPERTY(int Orientation MEMBER Orientation)

public:
    enum TPrintRange { prAllPages, prSelection, prPageNums };
    Q_ENUM(TPrintRange)
    enum TPrintDialogOption { poPrintToFile = 0x1, poPageNums = 0x2, poSelection = 0x4, poWarning = 0x8 };
    Q_ENUM(TPrintDialogOption)

    // Shows the dialog in place of the platform's (tests); true means confirmed.
    using ExecHook = std::function<bool(TKRPrintDialog &dialog, TKRPrinter &printer)>;

    explicit TKRPrintDialog(QObject *parent = nullptr);

    int Copies = 1;
    bool Collate = false;
    bool Duplex = false;
    int DuplexCode = 1;
    int OutputBin = 0;      // driver bin code
    int PaperSize = 0;      // driver paper code
    int Paperwidth = 0;     // 0.1 mm
    int Paperlength = 0;    // 0.1 mm
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int PrintQuality = 0;
    int ColorOption = 0;
    int Options = 0;
    bool PrintToFile = false;
    int PrintRange = prAllPages;
    int Orientation = 1;    // 1 portrait, 2 landscape
    int PrinterIndex = -1;  // the printer chosen

    // Shows the dialog on the producer's printer; true when confirmed.
    bool Execute(TKRPrinter &printer, QWidget *parent = nullptr);
    // Reads the results from the printer after the dialog closed.
    void ReadResults(TKRPrinter &printer);

    static void setExecHook(ExecHook hook);
};

} // namespace korvel
