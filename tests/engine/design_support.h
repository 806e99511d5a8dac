#pragma once

#include "engine_support.h"

#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"
#include "platform/userprompt.h"
#include "report/design/designbands.h"
#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "report/elements/textelements.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace korvel::test::design {

// A reader or designer as the report sees it, with hooks a test can set.
class TestOwner : public TKRDesignOwner
{
public:
    bool PrepareQueryParameters(TDesignKorvelReport &) override
    {
        ++prepareCalls;
        return prepareResult;
    }
    void BandBeforePrint(TKRCustomBand *band, bool &printBand) override
    {
        if (bandHook)
            bandHook(band, printBand);
    }
    double PrintOffsetVerticalMM() const override { return verticalMM; }
    double PrintOffsetHorizontalMM() const override { return horizontalMM; }
    QList<TDataSet *> KnownDataSets() const override { return known; }
    bool ScriptsEnabled() const override { return scripts; }

    int prepareCalls = 0;
    bool prepareResult = true;
    std::function<void(TKRCustomBand *, bool &)> bandHook;
    double verticalMM = 0;
    double horizontalMM = 0;
    QList<TDataSet *> known;
    bool scripts = true;
};

class DesignForm : public QWidget, public Component
{
public:
    DesignForm() : QWidget(nullptr), Component(this) {}
};

// A metric A4 designable report (10 mm margins) on a form with real
// elements, against the demo database. Sizes in 0.1 mm. Message boxes go
// to `prompt`.
class DesignFixture
{
public:
    DesignFixture();
    ~DesignFixture();

    TDesignKorvelReport *report = nullptr;
    RecordingPrompt prompt;
    DesignForm *form() const { return m_form.get(); }
    TADOConnection *connection() { return &m_ado; }

    TADOQuery *query(const QString &name, const QString &sql);
    TKRDesignBand *band(TKRBandType type, double height, const QString &name);
    TKRDesignGroup *group(const QString &expression, double height, const QString &name);
    TKRDesignLoopband *loopBand(const QString &name, int count, double height);
    TKRDesignChildBand *childBand(TKRCustomBand *parent, double height, const QString &name);
    TKRLabel *label(TKRCustomBand *band, const QString &text, double left, double top = 0);
    TKRDBText *dbText(TKRCustomBand *band, TDataSet *dataSet, const QString &field, double left, double top = 0);
    TKRExpr *expr(TKRCustomBand *band, const QString &expression, double left, double top = 0);

    // Generates into the page store (GeneratePages) and reads every page
    // back; empty when nothing was generated.
    QList<PageTexts> run();

private:
    void place(TKRPrintable *e, double left, double top);

    QLocale m_savedLocale;
    std::unique_ptr<DesignForm> m_form;
    TADOConnection m_ado;
};

// The number of texts equal to text on a page.
int countOf(const PageTexts &page, const QString &text);

} // namespace korvel::test::design
