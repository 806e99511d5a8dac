#pragma once

#include "platform/data/dataset.h"
#include "report/band.h"
#include "report/printable.h"
#include "report/reportenums.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace korvel {

class TCustomKorvelRep;
class TKRCustomBand;
class TKRGroup;
class TKRPrintable;
class TKRControllerBand;
class TDataSet;
class TKREvElement;

// Drives one data loop: the report's main loop or the loop of a controller
// band. Controllers are not stored: they live with their owner and their
// member lists are rebuilt before every run.
class TKRCustomController
{
public:
    // owner: the report or controller band this controller serves.
    explicit TKRCustomController(QObject *owner);
    virtual ~TKRCustomController();
    TKRCustomController(const TKRCustomController &) = delete;
    TKRCustomController &operator=(const TKRCustomController &) = delete;

    QObject *Owner() const { return m_owner; }
    // The report or controller band whose loop drives this one.
    QObject *Master() const;
    TCustomKorvelRep *Report() const { return m_report; }
    void SetReport(TCustomKorvelRep *report) { m_report = report; }
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    bool PrintBefore() const;

    // Sub-controllers that run before / after the detail, and the groups,
    // in component order.
    const QList<TKRCustomController *> &BeforeMembers() const { return m_before; }
    const QList<TKRCustomController *> &AfterMembers() const { return m_after; }
    QList<TKRGroup *> Groups() const;

    // Finds the controllers and groups whose master is this controller's
    // owner, depth first, in owner component order.
    void CollectMembers();
    // Appends the bands of this loop in print order (with their child chains).
    virtual void RegisterBands(QList<TKRCustomBand *> &list) const = 0;

    virtual void BeginRun();
    virtual void EndRun();
    // The data loop, run by the generation engine.
    virtual void Execute();

    // Expression elements that accumulate with this controller's detail.
    void RegisterExpression(TKRPrintable *element);
    const QList<QPointer<TKRPrintable>> &Expressions() const { return m_expressions; }
    // Lets every registered expression accumulate (once per detail print).
    void NotifyExpressions();

    // The constant of the loop value in the report's expression table.
    TKREvElement *LoopConstant() const { return m_loopConstant; }

    // Appends band and its chain of child bands, skipping bands already
    // listed or being destroyed.
    static void RegisterBand(QList<TKRCustomBand *> &list, TKRCustomBand *band);

protected:
    void RegisterMembers(QList<TKRCustomBand *> &list, const QList<TKRCustomController *> &members) const;
    TKREvElement *m_loopConstant = nullptr;

private:
    void CollectFrom(const QList<QObject *> &components);

    QPointer<QObject> m_owner;
    QPointer<TCustomKorvelRep> m_report;
    bool m_printIfEmpty = true;
    QList<TKRCustomController *> m_before;
    QList<TKRCustomController *> m_after;
    QList<QPointer<TKRGroup>> m_groups;
    QList<QPointer<TKRPrintable>> m_expressions;
};

// The data loop of the report (MainController) or of a sub-detail.
class TKRController : public TKRCustomController
{
public:
    using TKRNeedDataEvent = std::function<void(QObject *sender, bool &moreData)>;

    explicit TKRController(QObject *owner);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    TKRCustomBand *Detail() const { return m_detail; }
    void SetDetail(TKRCustomBand *band) { m_detail = band; }
    TKRCustomBand *Header() const { return m_header; }
    void SetHeader(TKRCustomBand *band) { m_header = band; }
    TKRCustomBand *Footer() const { return m_footer; }
    void SetFooter(TKRCustomBand *band) { m_footer = band; }
    TKRNeedDataEvent OnNeedData;
    int DetailNumber = 0;
    // The dataset is a query with parameters named after report expressions.
    bool ParamsFromExpressions() const { return m_paramsFromExpressions; }

    void RegisterBands(QList<TKRCustomBand *> &list) const override;
    void BeginRun() override;

    // Closes the query, sets the parameters that name report expressions
    // from their values and reopens it.
    void RefreshQueryParameters();

private:
    QPointer<TDataSet> m_dataSet;
    QPointer<TKRCustomBand> m_detail;
    QPointer<TKRCustomBand> m_header;
    QPointer<TKRCustomBand> m_footer;
    bool m_paramsFromExpressions = false;
};

// Prints its band PrintCount times; the loop value is the index from 0.
class TKRLoopController : public TKRCustomController
{
public:
    explicit TKRLoopController(TKRControllerBand *band);
    int CurrentIndex = 0;
    int PrintCount = 0;
    TKRControllerBand *Band() const;
    void RegisterBands(QList<TKRCustomBand *> &list) const override;
    // Sets the index and writes it into the loop value.
    void SetIndex(int index);
};

// Prints its band once per line of its items; the loop value is the line.
class TKRStringsController : public TKRCustomController
{
public:
    explicit TKRStringsController(TKRControllerBand *band);
    QStringList Items;
    int CurrentIndex = -1;
    TKRControllerBand *Band() const;
    void RegisterBands(QList<TKRCustomBand *> &list) const override;
    void SetIndex(int index);
};

} // namespace korvel
