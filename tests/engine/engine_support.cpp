/*
 * Supplies the engine tests' fixture and helpers. EngineFixture builds a plain TKorvelRep on its
 * own form, with Dutch locale and format settings and the demo database, and its methods add
 * queries, data sources, bands, groups, sub-details, loop bands and text elements to that report,
 * sized in 0.1 mm. run() generates pages into the report's printer, and PrintedPages turns each
 * stored page metafile's text records back into texts with 0.1 mm anchors, which textsOf and find
 * then search. runProgram starts an outside program with a timeout and collects its exit code and
 * output, for the tests that check exported files.
 */
#include "engine_support.h"

#include "support/testsupport.h"

#include "engine/engine.h"
#include "expr/environment.h"
#include "output/printer.h"
#include "platform/data/field.h"
#include "platform/formatsettings.h"
#include "platform/pagemetafile.h"
#include "report/controller.h"

#include <QProcess>
#include <QStandardPaths>

namespace korvel::test {

// --- fixture ---------------------------------------------------------------------------------

void SetUpA4Report(TCustomKorvelRep &report)
{
    // Shared with the design fixture, so both report kinds start from the same page.
    report.Page()->SetPaperSize(TKRPaperSize::A4);
    report.Page()->SetOrientation(TPrinterOrientation::poPortrait);
    report.SetUnits(TKRUnit::MM);
    // With units in MM the native value is 0.1 mm, so 100 gives each margin 10 mm.
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        report.Page()->SetNative(i, 100);
    report.SetShowProgress(false);
}

// m_savedLocale is declared before m_form and default-constructed, so it keeps the default locale
// from before the body switches it to Dutch.
EngineFixture::EngineFixture() : m_form(std::make_unique<EngineForm>())
{
    InstallReportEngine();
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    m_ado.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    report = new TKorvelRep(m_form.get(), m_form.get());
    report->setObjectName(QStringLiteral("Rapport"));
    SetUpA4Report(*report);
}

EngineFixture::~EngineFixture()
{
    // The form goes first because it owns the report and the queries that use m_ado; left to the
    // normal reverse member order, m_ado would be destroyed before the form.
    m_form.reset();
    m_data.clear();
    QLocale::setDefault(m_savedLocale);
}

void EngineFixture::useDatabase(const QString &file)
{
    // Closed first so that the next query's Open connects with the new file.
    m_ado.Close();
    m_ado.SetConnectionString(QStringLiteral("Data Source=") + file);
}

TADOQuery *EngineFixture::query(const QString &name, const QString &sql, TDataSource *master)
{
    auto *q = new TADOQuery(m_form.get());
    q->setObjectName(name);
    q->SetConnection(&m_ado);
    q->SetSQLText(sql);
    // The master link is set before Open, so the query opens already tied to the master's data
    // source.
    if (master)
        q->SetDataSource(master);
    q->Open();
    return q;
}

TDataSource *EngineFixture::source(TDataSet *dataSet)
{
    auto *s = new TDataSource(m_form.get());
    s->SetDataSet(dataSet);
    return s;
}

TKRBand *EngineFixture::band(TKRBandType type, double height)
{
    // Plain bands come from the report's own CreateBand; groups, sub-details and loop bands are
    // constructed directly on the form and shown by hand.
    TKRBand *b = report->CreateBand(type);
    b->Size()->SetNative(TKRBandSize::iHeight, height);
    return b;
}

TKRGroup *EngineFixture::group(const QString &expression, double height)
{
    auto *g = new TKRGroup(m_form.get(), report);
    // The counter is static, so it runs on across every fixture in the test process: the third
    // group created in one binary is Groep3 even in a new fixture, which keeps names unique.
    static int n = 0;
    g->setObjectName(QStringLiteral("Groep%1").arg(++n));
    g->SetExpression(expression);
    g->Size()->SetNative(TKRBandSize::iHeight, height);
    g->show();
    return g;
}

TKRSubDetail *EngineFixture::subDetail(TDataSet *dataSet, double height)
{
    auto *s = new TKRSubDetail(m_form.get(), report);
    static int n = 0;
    s->setObjectName(QStringLiteral("SubDetail%1").arg(++n));
    s->SetDataSet(dataSet);
    s->Size()->SetNative(TKRBandSize::iHeight, height);
    s->show();
    return s;
}

TKRLoopBand *EngineFixture::loopBand(const QString &name, int count, double height)
{
    auto *l = new TKRLoopBand(m_form.get(), report);
    l->setObjectName(name);
    l->SetPrintCount(count);
    l->Size()->SetNative(TKRBandSize::iHeight, height);
    l->show();
    return l;
}

void EngineFixture::place(TKRPrintable *e, double left, double top, double width, double height)
{
    e->Size()->SetNative(TKRPrintableSize::iLeft, left);
    e->Size()->SetNative(TKRPrintableSize::iTop, top);
    // A negative width or height, the default -1, keeps the element's own size in that direction.
    if (width >= 0)
        e->Size()->SetNative(TKRPrintableSize::iWidth, width);
    if (height >= 0)
        e->Size()->SetNative(TKRPrintableSize::iHeight, height);
    e->show();
}

TKRLabel *EngineFixture::label(TKRCustomBand *band, const QString &text, double left, double top)
{
    auto *l = new TKRLabel(m_form.get(), band);
    l->SetCaption(text);
    place(l, left, top);
    return l;
}

TKRMemo *EngineFixture::memo(TKRCustomBand *band, const QStringList &lines, double left, double top, double width,
                             double height)
{
    auto *m = new TKRMemo(m_form.get(), band);
    m->SetLines(lines);
    place(m, left, top, width, height);
    return m;
}

FieldText *EngineFixture::field(TKRCustomBand *band, TDataSet *dataSet, const QString &name, double left, double top)
{
    auto *f = new TKRDBText(m_form.get(), band);
    f->SetDataSet(dataSet);
    f->SetDataField(name);
    f->SetAutoSize(false);
    // A fixed 60 mm by 4.5 mm box with autosize off, so the layout does not depend on field
    // values.
    place(f, left, top, 600, 45);
    return f;
}

ExpressionText *EngineFixture::expression(TKRCustomBand *band, const QString &text, double left, double top)
{
    auto *e = new TKRExpr(m_form.get(), band);
    e->SetExpression(text);
    e->SetAutoSize(false);
    place(e, left, top, 600, 45);
    return e;
}

QList<PageTexts> PrintedPages(TKRPrinter &printer)
{
    QList<PageTexts> pages;
    // Page numbers are 1-based up to PageCount.
    for (int n = 1; n <= printer.PageCount(); ++n) {
        PageTexts texts;
        // A page that cannot be read still appends an empty list, so index i in the result is
        // always page i + 1.
        if (const std::unique_ptr<PageMetafile> page = printer.PageByNumber(n)) {
            // Converts device pixels to 0.1 mm (254 per inch): at 600 dpi the factor is about
            // 0.423, so an anchor at x = 1200 px becomes 508, which is 50.8 mm.
            const double toNative = 254.0 / page->dpi();
            for (const MetafileText &t : page->textRecords())
                texts.append({t.text, t.anchor.x() * toNative, t.anchor.y() * toNative});
        }
        pages.append(texts);
    }
    return pages;
}

QList<PageTexts> EngineFixture::run()
{
    if (!report->GeneratePages() || !report->Printer())
        return {};
    return PrintedPages(*report->Printer());
}

bool EngineFixture::savePng(int page, const QString &fileName)
{
    return report->Printer() && report->Printer()->savePagePng(page, 96, fileName);
}

ProgramResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ProgramResult r;
    QProcess process;
    process.start(program, arguments);
    // When the program did not start, the result returns at once with exitCode -1 and empty
    // output.
    r.started = expectStarted(process, program);
    if (!r.started)
        return r;
    // Closing stdin lets a program that reads its input see end of file instead of waiting.
    process.closeWriteChannel();
    // On timeout the process is killed and waited for again; its exit status is then not
    // NormalExit, so exitCode becomes -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QStringList textsOf(const PageTexts &page)
{
    QStringList list;
    for (const PrintedText &t : page)
        list.append(t.text);
    return list;
}

// The pointer points into page and is only valid while that list lives unchanged.
const PrintedText *find(const PageTexts &page, const QString &text)
{
    for (const PrintedText &t : page)
        if (t.text == text)
            return &t;
    return nullptr;
}

} // namespace korvel::test
