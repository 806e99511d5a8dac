/*
 * Handles the shell's report requests. It builds a viewing form with its own loader, copies the
 * dialog's settings and hooks into that form's report and loader, loads a report from a file or
 * from bytes, and previews it in an attached preview control, a modal window or a normal preview
 * window. ShowReport and ShowReportBytes go through ShowWith, which opens the form through
 * OpenReportWindowWith and then previews. The flags m_showing and m_opening turn away a request
 * that arrives while one is still running. The designer subclass adds designer settings, maps
 * older switch-style properties onto flag sets, and calls a designer window registered once for
 * the whole process.
 */
#include "storage/reportdialog.h"

#include <QBuffer>
#include <QCoreApplication>

#include "datasetup/databasesettings.h"
#include "expr/library.h"
#include "output/printer.h"
#include "report/report.h"
#include "storage/krdloader.h"
#include "storage/reportprintform.h"

namespace korvel {

// Printer and label settings are QObject children of the dialog, so they live exactly as long as
// it does.
TReportPrinterDialog::TReportPrinterDialog(QObject *owner)
    : QObject(owner), m_printerSettings(new TKRDPrinterSettings(this)), m_labelSettings(new TLabelSettings(this))
{
}

TReportPrinterDialog::~TReportPrinterDialog()
{
    m_destroying = true;
    ReleaseWindow();
}

TReportPrintForm *TReportPrinterDialog::ReportWindow() const
{
    // Null once the form has been freed, because m_window is a QPointer.
    return qobject_cast<TReportPrintForm *>(m_window.data());
}

TKRDLoader *TReportPrinterDialog::Loader() const
{
    TReportPrintForm *form = ReportWindow();
    return form ? form->KRDLoader1 : nullptr;
}

void TReportPrinterDialog::ReleaseWindow()
{
    // The preview control is detached before the form that owns the printer it was given is
    // deleted.
    if (KRPreview)
        KRPreview->SetPrinter(nullptr);
    // With no window this deletes null, which does nothing, and then only resets the pointer.
    delete m_window.data();
    m_window.clear();
}

void TReportPrinterDialog::ApplySettings(TDesignKorvelReport *report, TKRDLoader *loader)
{
    if (report) {
        // Each hook is copied only when set, so an empty dialog hook never overwrites one the
        // report already has.
        if (BeforePrint)
            report->BeforePrint = BeforePrint;
        if (OnStartPage)
            report->OnStartPage = OnStartPage;
        if (OnEndPage)
            report->OnEndPage = OnEndPage;
        if (AfterPrint)
            report->AfterPrint = AfterPrint;
        if (AfterPreview)
            report->AfterPreview = AfterPreview;
        if (OnNeedData)
            report->OnNeedData = OnNeedData;
        if (BeforeExecuteScript)
            report->BeforeExecuteScript = BeforeExecuteScript;
        report->SetPrepareAutomatically(PrepareAutomatically);
        report->SetPrintIfEmpty(PrintIfEmpty);
        // A label value of zero means the report keeps its own value.
        if (m_labelSettings->FirstLabel() != 0)
            report->LabelSettings()->SetFirstLabel(m_labelSettings->FirstLabel());
        if (m_labelSettings->LabelCount() != 0)
            report->LabelSettings()->SetLabelCount(m_labelSettings->LabelCount());
        // These getters return 500 when unset, so the report always gets a positive size.
        report->SetPreviewWidth(PreviewWidth());
        report->SetPreviewHeight(PreviewHeight());
        report->SetPrevFormStyle(PrevFormStyle);
        // Previews always open maximised, whatever PreviewInitialState says.
        report->SetPreviewInitialState(TWindowState::wsMaximized);
    }
    // This runs even when report is null, using the dialog's PrepareAutomatically flag.
    RegisterPageCountFunction(PrepareAutomatically);
    if (loader) {
        if (BeforeOpenDataset)
            loader->BeforeOpenDataset = BeforeOpenDataset;
        if (OnCalcFields)
            loader->OnCalcFields = OnCalcFields;
        if (BandBeforePrint)
            loader->OnBandBeforePrint = BandBeforePrint;
        if (DBImageBeforePrint)
            loader->OnDBImageBeforePrint = DBImageBeforePrint;
        if (OnLoadReport)
            loader->OnLoadReport = OnLoadReport;
        if (BeforeGetQueryParams)
            loader->BeforeGetQueryParams = BeforeGetQueryParams;
        loader->SetUseDatamodules(UseDataModules);
        // With UseCurrentDatasets, the dialog's QObject parent supplies the datasets. Otherwise
        // the alternative owner does, and that QPointer may be null.
        loader->SetDatasetOwner(UseCurrentDatasets ? parent() : m_alternativeDatasetOwner.data());
        loader->Dialog = this;
        loader->SetSaveLoadPrinterSetup(SaveLoadPrinterSetup);
        loader->SetScriptsEnabled(ScriptsEnabled);
        // The dialog's calibration becomes the loader's design-owner offsets, in millimetres.
        loader->PrintOffsetVertical = m_printerSettings->PrintOffsetVerticalMM();
        loader->PrintOffsetHorizontal = m_printerSettings->PrintOffsetHorizontalMM();
    }
}

bool TReportPrinterDialog::OpenReportWindowWith(const std::function<void(TKRDLoader &)> &load)
{
    // A call made while another open is running returns false and changes nothing.
    if (m_opening)
        return false;
    m_opening = true;
    // Any earlier window is freed first, so a dialog holds at most one viewing form.
    ReleaseWindow();
    m_lastLoadError.clear();
    // An empty SettingsFolder falls back to the executable's folder.
    const QString folder = SettingsFolder.isEmpty() ? QCoreApplication::applicationDirPath() : SettingsFolder;
    auto *form = new TReportPrintForm(folder);
    m_window = form;
    TKRDLoader *loader = form->KRDLoader1;
    // Settings are applied once here to the form's initial report, and again after loading to
    // whatever report the loader then holds.
    ApplySettings(form->KorvelReport, loader);
    if (AfterReportFormCreated)
        AfterReportFormCreated(form, loader);

    bool ok = true;
    try {
        load(*loader);
        // The dialog's printer settings overwrite the loaded ones only when UsePrinterSettings is
        // on and a report exists.
        if (UsePrinterSettings && loader->KReport())
            CopyPrinterSettings(*m_printerSettings, *loader->KReport()->PrinterSettings());
        if (AfterReportLoaded)
            AfterReportLoaded(form, loader);
        form->SetReport(loader->KReport());
        ApplySettings(loader->KReport(), loader);
    } catch (const std::exception &e) {
        m_lastLoadError = QString::fromStdString(e.what());
        ok = false;
    }
    // A failed load frees the half-built form, so after a false result ReportWindow() is null.
    if (!ok)
        ReleaseWindow();
    m_opening = false;
    return ok;
}

bool TReportPrinterDialog::OpenReportWindow(const QString &fileName)
{
    // The lambda captures by reference, which holds because it runs before OpenReportWindowWith
    // returns.
    return OpenReportWindowWith([&fileName](TKRDLoader &loader) { loader.LoadReportFile(fileName); });
}

bool TReportPrinterDialog::OpenReportWindowBytes(const QByteArray &bytes)
{
    return OpenReportWindowWith([&bytes](TKRDLoader &loader) { loader.LoadReportBytes(bytes); });
}

void TReportPrinterDialog::Preview(TDesignKorvelReport *report)
{
    if (!report)
        return;
    if (KRPreview) {
        // With an attached control, pages are generated here, and the control gets the printer
        // only when generation succeeds.
        if (report->GeneratePages())
            KRPreview->SetPrinter(report->Printer());
    } else if (UseModalPreview) {
        report->RunPreviewModal();
    } else {
        report->RunPreview();
    }
}

bool TReportPrinterDialog::ShowReport(const QString &fileName)
{
    return ShowWith([this, &fileName] { return OpenReportWindow(fileName); });
}

bool TReportPrinterDialog::ShowReportBytes(const QByteArray &bytes)
{
    return ShowWith([this, &bytes] { return OpenReportWindowBytes(bytes); });
}

bool TReportPrinterDialog::ShowWith(const std::function<bool()> &open)
{
    // This second guard also covers the preview step: a request made while a preview is running
    // gets false.
    if (m_showing)
        return false;
    m_showing = true;
    const bool ok = open();
    if (ok) {
        TReportPrintForm *form = ReportWindow();
        // A missing form or report passes null, which Preview ignores.
        Preview(form ? form->Report() : nullptr);
    }
    // Without an attached control, the form is freed once previewing returns; with one, it is kept
    // because the control holds that form's printer.
    if (!KRPreview)
        ReleaseWindow();
    m_showing = false;
    return ok;
}

QList<DefinedProperty> TReportPrinterDialog::definedProperties()
{
    // Names older layouts stored; read and ignored.
    return {{QStringLiteral("DefaultDatabaseName"), nullptr, [](const QVariant &) {}},
            {QStringLiteral("DefaultAdoConnection"), nullptr, [](const QVariant &) {}}};
}

// ------------------------------------------------------------ designer dialog

TReportDesignerDialog::TReportDesignerDialog(QObject *owner)
    : TReportPrinterDialog(owner), m_sqlSettings(new TKRDatabaseSettings(nullptr, this))
{
}

void TReportDesignerDialog::setDefaultFileExtension(const QString &extension)
{
    if (extension.isEmpty())
        return;
    QString ext = extension;
    // For example, "*.kr3" becomes ".kr3", and "pdf" becomes ".pdf". mid(1, 10) keeps at most ten
    // characters after the star.
    if (ext.startsWith(QLatin1Char('*')))
        ext = ext.mid(1, 10);
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    m_defaultFileExtension = ext;
}

namespace {
TReportDesignerDialog::TDesignerWindow &designerWindow()
{
    // A function-local static shared by every designer dialog in the process and created on first
    // use.
    static TReportDesignerDialog::TDesignerWindow window;
    return window;
}
} // namespace

void TReportDesignerDialog::SetDesignerWindow(TDesignerWindow window)
{
    designerWindow() = std::move(window);
}

bool TReportDesignerDialog::HasDesignerWindow()
{
    // True when a non-empty function is registered.
    return bool(designerWindow());
}

int TReportDesignerDialog::EditReport(const QString &name, bool startNew)
{
    // A copy: the window may run a nested event loop while another
    // registration replaces the function.
    const TDesignerWindow window = designerWindow();
    // The window's return value is discarded.
    if (window)
        window(*this, name, startNew);
    return 1;
}

QList<DefinedProperty> TReportDesignerDialog::definedProperties()
{
    // Starts from the base class's ignored names, then adds the switch-style properties.
    QList<DefinedProperty> result = TReportPrinterDialog::definedProperties();
    // Older layouts kept each permission as a switch of its own; True adds
    // the member, False leaves the set as it is.
    auto userSwitch = [this](const char *name, UserSetting member) {
        return DefinedProperty{QString::fromLatin1(name), nullptr, [this, member](const QVariant &v) {
                                   // For example, with the default UserSettings,
                                   // QueriesOnlyInExpert=True adds 0x04, while AllowBlockEdit=True
                                   // changes nothing because the bit is already set.
                                   if (v.toBool())
                                       UserSettings |= member;
                               }};
    };
    auto editorSwitch = [this](const char *name, EditorSetting member) {
        return DefinedProperty{QString::fromLatin1(name), nullptr, [this, member](const QVariant &v) {
                                   if (v.toBool())
                                       EditorSettings |= member;
                               }};
    };
    // AllowDatasetEdit, AllowScriptEdit, DatafieldsSorted and ShowScriptIndicator have no switch
    // form.
    result << userSwitch("AllowSQLEdit", AllowSQLEdit) << userSwitch("QueriesOnlyInExpert", QueriesOnlyInExpert)
           << userSwitch("QueriesOnlyInDBSetup", QueriesOnlyInDBSetup)
           << userSwitch("AllowNewCalcFields", AllowNewCalcFields) << userSwitch("AllowBlockEdit", AllowBlockEdit)
           << editorSwitch("UndoEnabled", UndoEnabled) << editorSwitch("SaveBackupFiles", SaveBackupFiles)
           << editorSwitch("AutoEditAfterInsert", AutoEditAfterInsert)
           << editorSwitch("ShowDatafieldListbox", ShowDatafieldListbox);
    // These names have no getter, and their setter discards the value.
    for (const char *ignored : {"SaveImagesInReportFile", "DefaultDatabaseOnly", "DefaultAdoConnectionOnly"})
        result << DefinedProperty{QString::fromLatin1(ignored), nullptr, [](const QVariant &) {}};
    return result;
}

} // namespace korvel
