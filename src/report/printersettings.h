/*
 * Holds a report's print options as plain fields with getter and setter pairs, and exposes most of
 * them as Qt properties so they can be read and written by name. The report reads one instance in
 * TransferPrinterSettings to configure each new page producer. The print setup dialog writes its
 * result back into an instance through PrintSetup. Assign copies all fields between instances,
 * including the three that are not published.
 */
#pragma once

#include "platform/component.h"
#include "report/reportenums.h"

#include <QObject>

namespace korvel {

// The report's printer settings (published as PrinterSettings); a second
// instance keeps what the user chose in the print dialog.
class TKorvelRepPrinterSettings : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int Copies READ Copies WRITE SetCopies)
    Q_PROPERTY(korvel::printerenums::TKRBin OutputBin READ OutputBin WRITE SetOutputBin)
    Q_PROPERTY(bool Duplex READ Duplex WRITE SetDuplex)
    Q_PROPERTY(int FirstPage READ FirstPage WRITE SetFirstPage)
    Q_PROPERTY(int LastPage READ LastPage WRITE SetLastPage)
    Q_PROPERTY(bool UseStandardprinter READ UseStandardprinter WRITE SetUseStandardprinter)
    Q_PROPERTY(bool UseCustomBinCode READ UseCustomBinCode WRITE SetUseCustomBinCode)
    Q_PROPERTY(int CustomBinCode READ CustomBinCode WRITE SetCustomBinCode)
    Q_PROPERTY(int ExtendedDuplex READ ExtendedDuplex WRITE SetExtendedDuplex)
    Q_PROPERTY(bool UseCustomPaperCode READ UseCustomPaperCode WRITE SetUseCustomPaperCode)
    Q_PROPERTY(int CustomPaperCode READ CustomPaperCode WRITE SetCustomPaperCode)
    Q_PROPERTY(bool PrintMetaFile READ PrintMetaFile WRITE SetPrintMetaFile)
    Q_PROPERTY(int MemoryLimit READ MemoryLimit WRITE SetMemoryLimit)
    Q_PROPERTY(int PrintQuality READ PrintQuality WRITE SetPrintQuality)
    Q_PROPERTY(int Collate READ Collate WRITE SetCollate)
    Q_PROPERTY(int ColorOption READ ColorOption WRITE SetColorOption)
    Q_CLASSINFO("default:MemoryLimit", "250000")
    Q_CLASSINFO("default:PrintQuality", "600")

public:
    // The QObject parent owns and deletes the instance; the report passes itself, so both of its
    // settings objects die with it.
    explicit TKorvelRepPrinterSettings(QObject *parent = nullptr) : QObject(parent) {}

    int Copies() const { return m_copies; }
    void SetCopies(int v) { m_copies = v; }
    // Passed unchanged to the producer's setBin; the EKorvel print setup also reads it back from
    // the producer after the dialog.
    TKRBin OutputBin() const { return m_outputBin; }
    void SetOutputBin(TKRBin v) { m_outputBin = v; }
    bool Duplex() const { return m_duplex; }
    void SetDuplex(bool v) { m_duplex = v; }
    // 0 and 0 mean all pages.
    int FirstPage() const { return m_firstPage; }
    void SetFirstPage(int v) { m_firstPage = v; }
    int LastPage() const { return m_lastPage; }
    void SetLastPage(int v) { m_lastPage = v; }
    bool UseStandardprinter() const { return m_useStandardPrinter; }
    void SetUseStandardprinter(bool v) { m_useStandardPrinter = v; }
    bool UseCustomBinCode() const { return m_useCustomBinCode; }
    void SetUseCustomBinCode(bool v) { m_useCustomBinCode = v; }
    int CustomBinCode() const { return m_customBinCode; }
    void SetCustomBinCode(int v) { m_customBinCode = v; }
    // Kept separately from the Duplex flag; TransferPrinterSettings passes both to the producer
    // without combining them.
    int ExtendedDuplex() const { return m_extendedDuplex; }
    void SetExtendedDuplex(int v) { m_extendedDuplex = v; }
    bool UseCustomPaperCode() const { return m_useCustomPaperCode; }
    void SetUseCustomPaperCode(bool v) { m_useCustomPaperCode = v; }
    int CustomPaperCode() const { return m_customPaperCode; }
    void SetCustomPaperCode(int v) { m_customPaperCode = v; }
    bool PrintMetaFile() const { return m_printMetaFile; }
    void SetPrintMetaFile(bool v) { m_printMetaFile = v; }
    int MemoryLimit() const { return m_memoryLimit; }
    void SetMemoryLimit(int v) { m_memoryLimit = v; }
    int PrintQuality() const { return m_printQuality; }
    void SetPrintQuality(int v) { m_printQuality = v; }
    // The report's PrintSetup stores 1 when the dialog asks for collated copies and 0 otherwise.
    int Collate() const { return m_collate; }
    void SetCollate(int v) { m_collate = v; }
    // The report's PrintSetup stores 2 for a colour device mode and 1 for anything else.
    int ColorOption() const { return m_colorOption; }
    void SetColorOption(int v) { m_colorOption = v; }

    // Not published: -1 is the default printer.
    int PrinterIndex() const { return m_printerIndex; }
    void SetPrinterIndex(int v) { m_printerIndex = v; }
    // TransferPrinterSettings takes orientation and paper size from the report's page, not from
    // these fields, so setting them here does not reach the producer.
    TPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TPrinterOrientation v) { m_orientation = v; }
    TKRPaperSize PaperSize() const { return m_paperSize; }
    void SetPaperSize(TKRPaperSize v) { m_paperSize = v; }

    // Copies fields only; the QObject parent and object name stay as they were.
    void Assign(const TKorvelRepPrinterSettings &other);

private:
    int m_copies = 1;
    TKRBin m_outputBin = TKRBin::Auto;
    bool m_duplex = false;
    int m_firstPage = 0;
    int m_lastPage = 0;
    bool m_useStandardPrinter = false;
    // The code below is handed to the producer together with this flag through setCustomBin, so it
    // can be set without taking effect.
    bool m_useCustomBinCode = false;
    int m_customBinCode = 0;
    int m_extendedDuplex = 0;
    bool m_useCustomPaperCode = false;
    int m_customPaperCode = 0;
    bool m_printMetaFile = false;
    // Matches the class info default and is handed to every new producer in NewPrinter through
    // setMemoryLimit.
    int m_memoryLimit = 250000;
    int m_printQuality = 0;
    int m_collate = 0;
    int m_colorOption = 0;
    int m_printerIndex = -1;
    TPrinterOrientation m_orientation = TPrinterOrientation::poPortrait;
    TKRPaperSize m_paperSize = TKRPaperSize::Default;
};

} // namespace korvel
