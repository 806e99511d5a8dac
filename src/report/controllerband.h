#pragma once

#include "report/band.h"
#include "report/controller.h"
#include "platform/data/dataset.h"

#include <functional>
#include <memory>

namespace korvel {

class TDataSet;

// A band that drives a nested loop through its own controller. A loop or
// strings band names its loop value in the report's expression table after
// itself while it lies on a report.
class TKRControllerBand : public TKRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(QObject *Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool PrintBefore READ PrintBefore WRITE SetPrintBefore)

public:
    ~TKRControllerBand() override;

    TKRCustomController *Controller() const { return m_controller.get(); }
    QObject *Master() const { return m_master; }
    // The report or another controller band; a master chain that would lead
    // back to this band is ignored.
    void SetMaster(QObject *master);
    bool PrintBefore() const { return m_printBefore; }
    void SetPrintBefore(bool on);

    void SetBandType(TKRBandType) override {}
    void AttachToReport(TCustomKorvelRep *report) override;

    // The loop value: registered under the band's name while on a report.
    virtual bool HasLoopValue() const { return false; }
    virtual QString LoopValueText() const { return {}; }
    void RegisterLoopValue();
    void UnregisterLoopValue();

protected:
    using ControllerFactory = std::function<std::unique_ptr<TKRCustomController>(TKRControllerBand *band)>;
    TKRControllerBand(Component *owner, QWidget *parent, const ControllerFactory &createController);

private:
    std::unique_ptr<TKRCustomController> m_controller;
    QPointer<QObject> m_master;
    bool m_printBefore = false;
    QString m_registeredName;
    QPointer<TCustomKorvelRep> m_registeredIn;
};

class TKRSubDetail;

// The header/footer switches of a sub-detail (published as Bands).
class TKRSubDetailGroupBands : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(bool HasHeader READ HasHeader WRITE SetHasHeader STORED false)
    Q_PROPERTY(bool HasFooter READ HasFooter WRITE SetHasFooter STORED false)

public:
    explicit TKRSubDetailGroupBands(TKRSubDetail *owner);
    bool HasHeader() const;
    void SetHasHeader(bool on);
    bool HasFooter() const;
    void SetHasFooter(bool on);

private:
    TKRSubDetail *m_subDetail;
};

// A nested data loop over a second dataset, with optional header and footer.
class TKRSubDetail : public TKRControllerBand
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(korvel::TKRCustomBand *HeaderBand READ HeaderBand WRITE SetHeaderBand)
    Q_PROPERTY(korvel::TKRCustomBand *FooterBand READ FooterBand WRITE SetFooterBand)
    Q_PROPERTY(korvel::TKRSubDetailGroupBands *Bands READ Bands)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)

public:
    Q_INVOKABLE explicit TKRSubDetail(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRController *SubController() const;
    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    TKRCustomBand *HeaderBand() const { return m_header; }
    // The band's type becomes rbGroupHeader.
    void SetHeaderBand(TKRCustomBand *band);
    TKRCustomBand *FooterBand() const { return m_footer; }
    // The band's type becomes rbGroupFooter.
    void SetFooterBand(TKRCustomBand *band);
    TKRSubDetailGroupBands *Bands() const { return m_bands; }
    bool PrintIfEmpty() const;
    void SetPrintIfEmpty(bool on);

    // The controller's event: asked for each record when no dataset is active.
    TKRController::TKRNeedDataEvent &OnNeedData;

private:
    QPointer<TKRCustomBand> m_header;
    QPointer<TKRCustomBand> m_footer;
    TKRSubDetailGroupBands *m_bands;
};

// Prints PrintCount times; expressions see the index (from 0) by band name.
class TKRLoopBand : public TKRControllerBand
{
    Q_OBJECT
    Q_PROPERTY(int PrintCount READ PrintCount WRITE SetPrintCount)

public:
    Q_INVOKABLE explicit TKRLoopBand(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRLoopController *LoopController() const;
    int PrintCount() const;
    void SetPrintCount(int count);

    QString TypeLabel() const override { return QStringLiteral("LoopBand"); }
    QString NamePrefix() const override { return QStringLiteral("Loop Band"); }
    bool HasLoopValue() const override { return true; }
    QString LoopValueText() const override { return QString::number(PrintCount()); }
};

// Prints once per line of Items; expressions see the line by band name.
class TKRStringsBand : public TKRControllerBand
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)

public:
    Q_INVOKABLE explicit TKRStringsBand(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRStringsController *StringsController() const;
    QStringList Items() const;
    void SetItems(const QStringList &items);

    QString TypeLabel() const override { return QStringLiteral("StringsBand"); }
    QString NamePrefix() const override { return QStringLiteral("Strings Band"); }
    bool HasLoopValue() const override { return true; }
    QString LoopValueText() const override { return QStringLiteral("''"); }
};

} // namespace korvel
