#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "datasetup/queryparameters.h"
#include "report/design/designowner.h"
#include "storage/runtimeloader.h"

namespace korvel {

class TDesignKorvelReport;
class TKorvelRepPrinterSettings;

// The printer-settings fields a report dialog hands on and the viewing
// loader keeps when files may not change them (print quality, collate,
// colour and memory limit are not among them).
void CopyPrinterSettings(const TKorvelRepPrinterSettings &from, TKorvelRepPrinterSettings &to);

// The loader inside the viewing window: reads a report file for viewing and
// printing, opens its datasets, and is the report's design owner while the
// report is shown (band and picture hooks, query parameters, calibration).
class TKRDLoader : public TRuntimeComponentLoader, public TKRDesignOwner
{
    Q_OBJECT
    Q_PROPERTY(bool SaveLoadPrinterSetup READ SaveLoadPrinterSetup WRITE SetSaveLoadPrinterSetup)
    Q_PROPERTY(QObject *KReport READ ParentControlObject WRITE SetParentControlObject STORED false)

public:
    static const QString OlderFormatMessage;

    explicit TKRDLoader(Component *owner = nullptr, QObject *parent = nullptr);
    ~TKRDLoader() override;

    bool SaveLoadPrinterSetup() const { return m_saveLoadPrinterSetup; }
    void SetSaveLoadPrinterSetup(bool on) { m_saveLoadPrinterSetup = on; }
    TDesignKorvelReport *KReport() const;
    // Also makes this loader the report's design owner.
    void SetReport(TDesignKorvelReport *report);

    // The report dialog that set this loader up (may be null).
    QPointer<QObject> Dialog;
    // Labels for the fields OpenDatasets creates ("name=caption").
    QStringList FieldDisplayLabels;
    // Printer calibration in millimetres, from the dialog.
    double PrintOffsetVertical = 0;
    double PrintOffsetHorizontal = 0;

    std::function<void(QObject *band, bool &printBand)> OnBandBeforePrint;
    std::function<void(QObject *image, QImage &picture)> OnDBImageBeforePrint;
    std::function<void(QObject *sender)> OnLoadReport;
    TKRGetQueryParamsEvent BeforeGetQueryParams;

    void LoadReportBytes(const QByteArray &bytes) override;
    void ClearReport() override;
    // The stored datasets, last to first, with fresh persistent fields.
    void OpenDatasets();
    // Opens the dataset owner's datasets the report names and that are
    // closed (the main window leaves its own datasets closed).
    void OpenOwnerDatasets();

    // --- TKRDesignOwner
    bool PrepareQueryParameters(TDesignKorvelReport &report) override;
    void BandBeforePrint(TKRCustomBand *band, bool &printBand) override;
    void DBImageBeforePrint(TKRPrintable *image, QImage &picture) override;
    double PrintOffsetVerticalMM() const override { return PrintOffsetVertical; }
    double PrintOffsetHorizontalMM() const override { return PrintOffsetHorizontal; }
    QList<TDataSet *> KnownDataSets() const override;
    bool ScriptsEnabled() const override { return TRuntimeComponentLoader::ScriptsEnabled(); }

protected:
    void AfterDatamoduleRead(TRuntimeDatamodule *datamodule) override;

private:
    bool m_saveLoadPrinterSetup = false;
    QPointer<TDesignKorvelReport> m_designReport;
};

// True when bytes begin with the mark of the older designer format.
bool IsOlderReportFormat(const QByteArray &bytes);

} // namespace korvel
