/*
 * Sets up a hidden window holding one designer-report and one loader for viewing report files. The
 * constructor builds the report with fixed page defaults, wires the loader to it with a Dutch
 * message list, and only then reads KRDESIGN.INI, so any value found there overrides those
 * defaults. The destructor marks the window as being destroyed and deletes the loader before the
 * QWidget base tears down the remaining children.
 */
#include "storage/reportprintform.h"

#include <QDir>
#include <QFileInfo>

#include "datasetup/runtimemessages.h"
#include "output/papersizes.h"
#include "platform/inifile.h"
#include "report/design/designreport.h"
#include "report/printersettings.h"
#include "storage/krdloader.h"

namespace korvel {

// Each entry is a "key=text" line. The loader's RuntimeMessage matches the part before '='
// case-insensitively, so "Write Error" yields "Fout bij het schrijven".
QStringList ViewerRuntimeMessages()
{
    QStringList messages = DefaultDatasetupMessages();
    messages << QStringLiteral("Reportfile not found=Rapportbestand niet gevonden")
             << QStringLiteral("Error in reportfile=Fout in rapportbestand")
             << QStringLiteral("Write Error=Fout bij het schrijven");
    return messages;
}

TReportPrintForm::TReportPrintForm(const QString &settingsFolder, QWidget *parent)
    : QWidget(parent), Component(this)
{
    setObjectName(QStringLiteral("ReportPrintForm"));
    setWindowTitle(QStringLiteral("Korvel rapportgenerator - Naamloos"));
    // The window is never put on screen; it exists to own the report, the loader and the loaded
    // elements.
    setAttribute(Qt::WA_DontShowOnScreen);

    KorvelReport = new TDesignKorvelReport(this, this);
    KorvelReport->setObjectName(QStringLiteral("KorvelReport"));
    KorvelReport->Page()->SetPaperSize(TKRPaperSize::A4);
    KorvelReport->Page()->SetOrientation(TPrinterOrientation::poPortrait);
    KorvelReport->Page()->SetTopMargin(100);
    KorvelReport->Page()->SetBottomMargin(100);
    KorvelReport->Page()->SetLeftMargin(100);
    KorvelReport->Page()->SetRightMargin(100);
    KorvelReport->Page()->SetColumns(1);
    KorvelReport->SetUnits(TKRUnit::MM);
    KorvelReport->SetPrevInitialZoom(krZoomToFit);
    // Only the first-page header and last-page footer flags are set; every other option of the
    // report starts off.
    KorvelReport->SetOptions(TKRReportOptions(TKREnums::FirstPageHeader | TKREnums::LastPageFooter));

    KRDLoader1 = new TKRDLoader(this, this);
    KRDLoader1->setObjectName(QStringLiteral("KRDLoader1"));
    KRDLoader1->SetReport(KorvelReport);
    KRDLoader1->SetScriptsEnabled(true);
    KRDLoader1->SetUseDatamodules(false);
    KRDLoader1->SetSaveLoadPrinterSetup(false);
    KRDLoader1->SetRuntimeMessages(ViewerRuntimeMessages());
    // Report() starts as the window's own report until SetReport replaces it.
    m_report = KorvelReport;

    // Settings are read after all defaults are set. An empty folder keeps the defaults above
    // unchanged.
    if (!settingsFolder.isEmpty())
        ReadDesignSettings(settingsFolder);
}

TReportPrintForm::~TReportPrintForm()
{
    // The loader goes before the report's bands: it lets go of the report first.
    setState(Destroying, true);
    delete KRDLoader1;
}

void TReportPrintForm::ReadDesignSettings(const QString &folder)
{
    // A missing file is not an error; every setting simply keeps its current value.
    const QString path = QDir(folder).filePath(QStringLiteral("KRDESIGN.INI"));
    if (!QFileInfo::exists(path))
        return;
    const IniFile ini(path);
    const QString general = QStringLiteral("General");
    // Each read passes the current value as the default, so an absent key leaves that setting
    // unchanged.
    KRDLoader1->SetSaveLoadPrinterSetup(
        ini.boolValue(general, QStringLiteral("SaveLoadPrinterSetup"), KRDLoader1->SaveLoadPrinterSetup()));
    KRDLoader1->SetUseDatamodules(ini.boolValue(general, QStringLiteral("UseDatamodules"), KRDLoader1->UseDatamodules()));
    const QString language = ini.value(general, QStringLiteral("Languagefile"));
    if (!language.isEmpty())
        m_languageFile = QFileInfo(language).fileName() == language ? QDir(folder).filePath(language) : language;

    const QString printer = QStringLiteral("Printer");
    const QString printerName = ini.value(printer, QStringLiteral("PrinterName"));
    if (!printerName.isEmpty())
        KorvelReport->SetPrinterName(printerName);
    TKorvelRepPrinterSettings *settings = KorvelReport->PrinterSettings();
    settings->SetDuplex(ini.boolValue(printer, QStringLiteral("Duplex"), settings->Duplex()));
    settings->SetCopies(ini.intValue(printer, QStringLiteral("PrinterCopies"), settings->Copies()));
    const int bin = ini.intValue(printer, QStringLiteral("PrinterBin"), int(settings->OutputBin()));
    // Out-of-range numbers are ignored rather than cast. For example, -1 or anything above
    // TKRBin::Last leaves the current bin.
    if (bin >= 0 && bin <= int(TKRBin::Last))
        settings->SetOutputBin(TKRBin(bin));
    const int orientation = ini.intValue(printer, QStringLiteral("PageOrientation"), int(KorvelReport->Page()->Orientation()));
    // Only 0 and 1 are accepted as orientations; any other number keeps the current one.
    if (orientation == 0 || orientation == 1)
        KorvelReport->Page()->SetOrientation(TPrinterOrientation(orientation));
    const int paper = ini.intValue(printer, QStringLiteral("PaperSize"), int(KorvelReport->Page()->PaperSize()));
    // Valid paper numbers run from 0 to PaperSizeCount - 1.
    if (paper >= 0 && paper < PaperSizeCount)
        KorvelReport->Page()->SetPaperSize(TKRPaperSize(paper));
    // Custom sizes are read only when the resulting paper size is Custom, whether it came from the
    // file or was already set.
    if (KorvelReport->Page()->PaperSize() == TKRPaperSize::Custom) {
        bool ok = false;
        // A comma decimal such as "210,5" becomes "210.5" before parsing. A failed parse leaves
        // the width unchanged.
        const double width = ini.value(printer, QStringLiteral("CustomPaperWidth")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            KorvelReport->Page()->SetWidth(width);
        const double length = ini.value(printer, QStringLiteral("CustomPaperLength")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            KorvelReport->Page()->SetLength(length);
    }
}

} // namespace korvel
