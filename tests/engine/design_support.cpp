/*
 * Builds a designable report for tests. The constructor installs the engine, sends message boxes
 * to the recording prompt, switches the default locale and format settings to Dutch, points the
 * ADO connection at the demo database and sets up an A4 page. The helper methods create queries,
 * bands, groups, loop and child bands and text elements on the form, attach them to report, show
 * them and return them for further setup. run() generates the pages and reads the printed texts
 * back through PrintedPages. The destructor deletes the form before it unhooks the prompt and
 * restores the saved locale.
 */
#include "design_support.h"

#include "support/testsupport.h"

#include "engine/engine.h"
#include "output/printer.h"
#include "platform/formatsettings.h"
#include "platform/pagemetafile.h"

#include "engine_support.h"

namespace korvel::test::design {

// m_savedLocale is declared before m_form and default-constructed, so it holds the default locale
// from before the constructor body replaces it with Dutch.
DesignFixture::DesignFixture() : m_form(std::make_unique<DesignForm>())
{
    InstallReportEngine();
    // prompt is a member of this fixture, so the destructor must clear this hook again before the
    // fixture is gone.
    setUserPrompt(&prompt);
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    m_ado.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    report = new TDesignKorvelReport(m_form.get(), m_form.get());
    report->setObjectName(QStringLiteral("KorvelReport"));
    SetUpA4Report(*report);
}

DesignFixture::~DesignFixture()
{
    // Reset by hand, first: the report, queries and elements are all created with the form as
    // owner, and members die in reverse order, so m_ado would otherwise be destroyed before the
    // form.
    m_form.reset();
    setUserPrompt(nullptr);
    QLocale::setDefault(m_savedLocale);
}

TADOQuery *DesignFixture::query(const QString &name, const QString &sql)
{
    auto *q = new TADOQuery(m_form.get());
    q->setObjectName(name);
    q->SetConnection(&m_ado);
    q->SetSQLText(sql);
    q->Open();
    return q;
}

TKRDesignBand *DesignFixture::band(TKRBandType type, double height, const QString &name)
{
    auto *b = new TKRDesignBand(m_form.get(), report);
    b->SetBandType(type);
    b->setObjectName(name);
    // Height is in 0.1 mm, so 45 gives a 4.5 mm band.
    b->Size()->SetNative(TKRBandSize::iHeight, height);
    b->show();
    return b;
}

TKRDesignGroup *DesignFixture::group(const QString &expression, double height, const QString &name)
{
    auto *g = new TKRDesignGroup(m_form.get(), report);
    g->setObjectName(name);
    g->SetExpression(expression);
    // Groups and loop bands are given the report as master explicitly; plain bands only get it as
    // constructor argument.
    g->SetMaster(report);
    g->Size()->SetNative(TKRBandSize::iHeight, height);
    g->show();
    return g;
}

TKRDesignLoopband *DesignFixture::loopBand(const QString &name, int count, double height)
{
    auto *l = new TKRDesignLoopband(m_form.get(), report);
    l->setObjectName(name);
    l->SetPrintCount(count);
    l->SetMaster(report);
    l->Size()->SetNative(TKRBandSize::iHeight, height);
    l->show();
    return l;
}

TKRDesignChildBand *DesignFixture::childBand(TKRCustomBand *parent, double height, const QString &name)
{
    auto *c = new TKRDesignChildBand(m_form.get(), report);
    c->setObjectName(name);
    c->SetParentBand(parent);
    c->Size()->SetNative(TKRBandSize::iHeight, height);
    c->show();
    return c;
}

void DesignFixture::place(TKRPrintable *e, double left, double top)
{
    e->Size()->SetNative(TKRPrintableSize::iLeft, left);
    e->Size()->SetNative(TKRPrintableSize::iTop, top);
    e->show();
}

TKRLabel *DesignFixture::label(TKRCustomBand *band, const QString &text, double left, double top)
{
    auto *l = new TKRLabel(m_form.get(), band);
    l->SetCaption(text);
    place(l, left, top);
    return l;
}

TKRDBText *DesignFixture::dbText(TKRCustomBand *band, TDataSet *dataSet, const QString &field, double left,
                                 double top)
{
    auto *t = new TKRDBText(m_form.get(), band);
    t->SetDataSet(dataSet);
    t->SetDataField(field);
    t->SetAutoSize(false);
    // A fixed 60 mm by 4.5 mm box with autosize off, so the placement does not depend on the
    // data's text length.
    t->Size()->SetNative(TKRPrintableSize::iWidth, 600);
    t->Size()->SetNative(TKRPrintableSize::iHeight, 45);
    place(t, left, top);
    return t;
}

TKRExpr *DesignFixture::expr(TKRCustomBand *band, const QString &expression, double left, double top)
{
    auto *e = new TKRExpr(m_form.get(), band);
    e->SetExpression(expression);
    e->SetAutoSize(false);
    e->Size()->SetNative(TKRPrintableSize::iWidth, 600);
    e->Size()->SetNative(TKRPrintableSize::iHeight, 45);
    place(e, left, top);
    return e;
}

QList<PageTexts> DesignFixture::run()
{
    // Short-circuits in order: Run is only reached when pages were generated and a printer exists,
    // and a cancelled run yields the same empty list as a failed generation.
    if (!report->GeneratePages() || !report->Printer() || report->Run().cancelled)
        return {};
    return PrintedPages(*report->Printer());
}

int countOf(const PageTexts &page, const QString &text)
{
    int n = 0;
    for (const PrintedText &t : page)
        n += t.text == text;
    return n;
}

} // namespace korvel::test::design
