/*
 * Loads a report file into a design report for viewing and printing, and acts as that report's
 * design owner by forwarding band and picture hooks, query parameter prompts and print offsets to
 * what a dialog supplied. LoadReportBytes wraps the base loader. It rejects the older format and
 * keeps the report's PrepareAutomatically flag, and its printer settings unless
 * SaveLoadPrinterSetup is on, across the load. It then opens the stored datasets and the owner's
 * datasets the report names, and finally fires OnLoadReport. SetReport and the destructor keep the
 * design-owner link pointing at this loader only while it is attached.
 */
#include "storage/krdloader.h"

#include "datasetup/expressionsql.h"
#include "datasetup/opendatasets.h"
#include "datasetup/runtimedatamodule.h"
#include "datasetup/runtimemessages.h"
#include "report/design/designreport.h"
#include "platform/data/dataset.h"
#include "report/band.h"
#include "report/printable.h"
#include "report/printersettings.h"
#include "storage/stream/streamvalue.h"

namespace korvel {

const QString TKRDLoader::OlderFormatMessage =
    QStringLiteral("Geen ondertseuning voor het laden van rapporten in een vorig formaat.");

bool IsOlderReportFormat(const QByteArray &bytes)
{
    // Input shorter than two bytes, empty included, is never taken as the older format.
    return bytes.size() >= 2 && quint8(bytes.at(0)) == 0x06 && quint8(bytes.at(1)) == 0x04;
}

void CopyPrinterSettings(const TKorvelRepPrinterSettings &from, TKorvelRepPrinterSettings &to)
{
    to.SetPrinterIndex(from.PrinterIndex());
    to.SetCopies(from.Copies());
    to.SetDuplex(from.Duplex());
    to.SetFirstPage(from.FirstPage());
    to.SetLastPage(from.LastPage());
    to.SetOutputBin(from.OutputBin());
    to.SetOrientation(from.Orientation());
    to.SetPaperSize(from.PaperSize());
    to.SetPrintMetaFile(from.PrintMetaFile());
    to.SetUseStandardprinter(from.UseStandardprinter());
    to.SetUseCustomBinCode(from.UseCustomBinCode());
    to.SetUseCustomPaperCode(from.UseCustomPaperCode());
    to.SetCustomBinCode(from.CustomBinCode());
    to.SetExtendedDuplex(from.ExtendedDuplex());
    to.SetCustomPaperCode(from.CustomPaperCode());
}

TKRDLoader::TKRDLoader(Component *owner, QObject *parent) : TRuntimeComponentLoader(owner, parent)
{
    SetRuntimeMessages(DefaultDatasetupMessages());
}

TKRDLoader::~TKRDLoader()
{
    // The link is cleared only if the report still names this loader, so a report taken over by
    // another owner keeps its owner. A report that is already gone is skipped through the
    // QPointer.
    if (m_designReport && m_designReport->DesignOwner() == this)
        m_designReport->SetDesignOwner(nullptr);
}

TDesignKorvelReport *TKRDLoader::KReport() const
{
    return qobject_cast<TDesignKorvelReport *>(ParentControl());
}

void TKRDLoader::SetReport(TDesignKorvelReport *report)
{
    // The previous report is released only if it differs from the new one and still names this
    // loader. Setting the same report again skips the release.
    if (m_designReport && m_designReport != report && m_designReport->DesignOwner() == this)
        m_designReport->SetDesignOwner(nullptr);
    SetParentControl(report);
    m_designReport = report;
    if (report)
        report->SetDesignOwner(this);
}

void TKRDLoader::ClearReport()
{
    if (TDesignKorvelReport *report = KReport())
        report->ResetDesign();
    TRuntimeComponentLoader::ClearReport();
}

void TKRDLoader::LoadReportBytes(const QByteArray &bytes)
{
    TCustomKorvelRep *report = ParentControl();
    auto *extended = qobject_cast<TEKorvelRep *>(report);
    // The flag is read before loading and restored afterwards, so the shell's setting wins over
    // the file's.
    const bool prepareAutomatically = extended && extended->PrepareAutomatically();
    TKorvelRepPrinterSettings remembered;
    // With SaveLoadPrinterSetup off, the current printer settings are copied aside and put back
    // after the load, which discards the file's printer setup.
    if (report && !m_saveLoadPrinterSetup)
        CopyPrinterSettings(*report->PrinterSettings(), remembered);

    // This check comes before any base loading, so an older file leaves the report untouched.
    if (IsOlderReportFormat(bytes))
        throw stream::Error(OlderFormatMessage);

    TRuntimeComponentLoader::LoadReportBytes(bytes);

    if (extended)
        extended->SetPrepareAutomatically(prepareAutomatically);
    if (report && !m_saveLoadPrinterSetup)
        CopyPrinterSettings(remembered, *report->PrinterSettings());
    // Datasets are opened only after settings are restored, so OnLoadReport sees them open.
    OpenDatasets();
    OpenOwnerDatasets();
    if (OnLoadReport)
        OnLoadReport(this);
}

void TKRDLoader::AfterDatamoduleRead(TRuntimeDatamodule *datamodule)
{
    TRuntimeComponentLoader::AfterDatamoduleRead(datamodule);
    if (!datamodule)
        return;
    // Expression SQL is applied against the attached report when there is one, otherwise with null
    // report arguments.
    if (TCustomKorvelRep *report = ParentControl())
        ApplyExpressionSQL(*datamodule, *report);
    else
        ApplyExpressionSQL(*datamodule, nullptr, nullptr);
}

void TKRDLoader::OpenDatasets()
{
    if (BeforeOpenDatasets)
        BeforeOpenDatasets(this);
    if (TRuntimeDatamodule *dm = Datamodule())
        korvel::OpenDatasets(*dm, FieldDisplayLabels);
}

void TKRDLoader::OpenOwnerDatasets()
{
    const Component *owner = Component::from(DatasetOwner());
    TCustomKorvelRep *report = ParentControl();
    if (!owner || !report)
        return;
    // The report itself and all of its descendants are scanned for a property named DataSet.
    QList<QObject *> objects{report};
    objects += report->findChildren<QObject *>();
    QList<TDataSet *> named;
    for (QObject *o : objects) {
        const QMetaObject *meta = o->metaObject();
        const int index = meta->indexOfProperty("DataSet");
        if (index < 0)
            continue;
        // The property is read first as a QObject pointer and, failing that, as a TDataSet pointer
        // variant.
        auto *ds = qobject_cast<TDataSet *>(meta->property(index).read(o).value<QObject *>());
        if (!ds) {
            const QVariant v = meta->property(index).read(o);
            ds = v.value<TDataSet *>();
        }
        // Only datasets owned by the dataset owner are kept, each once. For example, two bands
        // naming the same query give one entry, and it is opened only if it is inactive.
        if (ds && Component::from(ds)->owner() == owner && !named.contains(ds))
            named.append(ds);
    }
    for (TDataSet *ds : named)
        if (!ds->Active())
            ds->Open();
}

bool TKRDLoader::PrepareQueryParameters(TDesignKorvelReport &report)
{
    return korvel::PrepareQueryParameters(Datamodules(), RuntimeMessages(), BeforeGetQueryParams, this,
                                          qobject_cast<QWidget *>(ReportWindow()));
}

void TKRDLoader::BandBeforePrint(TKRCustomBand *band, bool &printBand)
{
    // Without a hook, printBand keeps whatever value the caller passed in.
    if (OnBandBeforePrint)
        OnBandBeforePrint(static_cast<QObject *>(band), printBand);
}

void TKRDLoader::DBImageBeforePrint(TKRPrintable *image, QImage &picture)
{
    if (OnDBImageBeforePrint)
        OnDBImageBeforePrint(static_cast<QObject *>(image), picture);
}

QList<TDataSet *> TKRDLoader::KnownDataSets() const
{
    QList<TDataSet *> result;
    // The datasets of every datamodule are concatenated in Datamodules() order, with no duplicates
    // removed.
    for (TRuntimeDatamodule *dm : Datamodules())
        result += dm->DataSets();
    return result;
}

} // namespace korvel
