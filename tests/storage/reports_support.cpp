/*
 * Builds the demo reports used by the storage tests in code, each one laid out element by element
 * on a design report. A ReportHost pairs that report with a report writer whose dataset owner the
 * caller passes in, and its helpers create queries in the writer's datamodule, bands on the report
 * and elements placed at given native positions. The build functions use these helpers to assemble
 * each named demo, and demoReportBytes saves the result as bytes. MainWindowStandIn supplies the
 * database connection, made the session default, and the company dataset that the company list
 * reads. DutchSession switches locale, format settings and user prompt for its lifetime and sets
 * locale and prompt back when destroyed.
 */
#include "reports_support.h"

#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "engine/engine.h"
#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/maindatasets.h"
#include "platform/data/params.h"
#include "platform/data/sqldataset.h"
#include "platform/formatsettings.h"
#include "report/design/classregistration.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/page.h"
#include "storage/fileparts.h"
#include "storage/reportwriter.h"

#include <QBuffer>

namespace korvel::test {

void prepareReportClasses()
{
    // The engine is installed first, then the report and storage classes are registered. TQuery
    // and TTable go into the same registry under their own type names, so they can be created by
    // those names like the registered report classes.
    InstallReportEngine();
    RegisterReportClasses();
    RegisterStorageClasses();
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerClass<TQuery>(QStringLiteral("TQuery"));
    registry.registerClass<TTable>(QStringLiteral("TTable"));
}

OwnerWindow::OwnerWindow(const QString &name) : Component(this)
{
    // Component(this) makes the window its own component, and the object name identifies the
    // window.
    setObjectName(name);
}

OwnerWindow::~OwnerWindow()
{
    // Sets the Destroying state before the base-class teardown runs, so code that checks this
    // state during teardown can see that the window is going away.
    setState(Destroying, true);
}

MainWindowStandIn::MainWindowStandIn() : OwnerWindow(QStringLiteral("Hoofdscherm"))
{
    // The connection is owned by the window, added to its component list, and made the session's
    // default connection, which the main datasets created below read through.
    ado = new TADOConnection(this);
    ado->setObjectName(QStringLiteral("ADO"));
    ado->SetLoginPrompt(false);
    ado->SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    insertComponent(Component::from(ado));
    TSession::SetDefaultConnection(ado);
    // Only ADOTOSBDR is kept from the datasets that createMainDatasets builds; the company list
    // reads it.
    ADOTOSBDR = createMainDatasets(this, ado).ADOTOSBDR;
}

MainWindowStandIn::~MainWindowStandIn()
{
    TSession::SetDefaultConnection(nullptr);
}

ReportHost::ReportHost(QObject *datasetOwner, const QString &name) : OwnerWindow(name)
{
    // The host owns both the report and the writer. The writer takes the report as its parent
    // control and looks up datasets on datasetOwner, which buildDemoReport casts back to
    // MainWindowStandIn for the company list.
    report = new TDesignKorvelReport(this, this);
    report->setObjectName(QStringLiteral("KorvelReport"));
    report->SetShowProgress(false);
    writer = new TKRReportWriter(this, this);
    writer->setObjectName(QStringLiteral("KRDesigner1"));
    writer->SetParentControl(report);
    writer->SetDatasetOwner(datasetOwner);
    // Every host starts as an A4 page with 100-unit margins, so the build functions need not set
    // up the page.
    a4();
}

ReportHost::~ReportHost()
{
    setState(Destroying, true);
    // The writer is deleted here, before OwnerWindow's destructor handles the rest of the host's
    // components.
    delete writer;
}

void ReportHost::a4(bool landscape)
{
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->Page()->SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    report->SetUnits(TKRUnit::MM);
    // The same native value of 100 goes into each of the four margins, after the units have been
    // set to millimetres.
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        report->Page()->SetNative(i, 100);
}

TQuery *ReportHost::query(const QString &name, const QString &sql)
{
    // Queries live in the writer's datamodule. Report expressions such as "Omzet.maand" or
    // "Ritten.chf_id" find them by the object name given here, so name and expression must match.
    TRuntimeDatamodule *dm = writer->Datamodule();
    auto *q = new TQuery(dm);
    q->setObjectName(name);
    // The query is added to the datamodule only when its constructor did not already give it an
    // owner, so it ends up there exactly once either way.
    if (!Component::from(q)->owner())
        dm->insertComponent(Component::from(q));
    q->SetSQLText(sql);
    return q;
}

TKRDesignBand *ReportHost::band(TKRBandType type, const QString &name, double height)
{
    // Each band belongs to the host and is placed on the report, with only its type, name and
    // height set; the report decides its place in the layout by band type.
    auto *b = new TKRDesignBand(this, report);
    b->SetBandType(type);
    b->setObjectName(name);
    b->Size()->SetNative(TKRBandSize::iHeight, height);
    b->show();
    return b;
}

namespace {

// Sets up every label, field, expression and system-data element the same way: auto-size off, so
// the given left, top and width stay as set, and a fixed height of 45 native units. The element is
// returned so callers can set more properties on it.
template <class Element> Element *placed(Element *e, const QString &name, double left, double top, double width)
{
    e->setObjectName(name);
    e->SetAutoSize(false);
    e->Size()->SetNative(TKRPrintableSize::iLeft, left);
    e->Size()->SetNative(TKRPrintableSize::iTop, top);
    e->Size()->SetNative(TKRPrintableSize::iWidth, width);
    e->Size()->SetNative(TKRPrintableSize::iHeight, 45);
    e->show();
    return e;
}

} // namespace

TKRDesignLabel *ReportHost::label(TKRCustomBand *band, const QString &name, const QString &caption, double left,
                                double top, double width, bool bold)
{
    // A bold label is also made larger: font size 12, and its height raised from 45 to 60 so the
    // larger text fits.
    auto *l = placed(new TKRDesignLabel(this, band), name, left, top, width);
    l->SetCaption(caption);
    if (bold) {
        l->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
        l->Font()->SetSize(12);
        l->Size()->SetNative(TKRPrintableSize::iHeight, 60);
    }
    return l;
}

TKRDesignDBText *ReportHost::field(TKRCustomBand *band, const QString &name, TDataSet *dataSet, const QString &fieldName,
                                double left, double top, double width, bool right)
{
    // The data field is bound by dataset pointer plus field name; right alignment is optional, as
    // it is for numeric columns.
    auto *t = placed(new TKRDesignDBText(this, band), name, left, top, width);
    t->SetDataSet(dataSet);
    t->SetDataField(fieldName);
    if (right)
        t->SetAlignment(TDataEnums::taRightJustify);
    return t;
}

TKRDesignExpr *ReportHost::expression(TKRCustomBand *band, const QString &name, const QString &text, double left,
                                     double top, double width, const QString &mask, bool right)
{
    auto *e = placed(new TKRDesignExpr(this, band), name, left, top, width);
    e->SetExpression(text);
    // An empty mask leaves the element's mask untouched, so callers pass QString() for unformatted
    // values such as the line number in the script report.
    if (!mask.isEmpty())
        e->SetMask(mask);
    if (right)
        e->SetAlignment(TDataEnums::taRightJustify);
    return e;
}

QStringList demoReportNames()
{
    // These names are the only ones buildDemoReport recognises; any other name leaves the host
    // with just its A4 page.
    return {QStringLiteral("Bedrijven.KR3"), QStringLiteral("Omzet.KR3"), QStringLiteral("Chauffeursoverzicht.KR3"),
            QStringLiteral("Adresetiketten.KR3"), QStringLiteral("Script.KR3")};
}

namespace {

void pageFooter(ReportHost &h)
{
    // The page number goes on the right at 1500 and the print date on the left at 0, each with a
    // leading caption. The script report builds its own footer instead.
    TKRDesignBand *footer = h.band(rbPageFooter, QStringLiteral("Paginavoet"), 60);
    auto *page = placed(new TKRDesignSysdata(&h, footer), QStringLiteral("Paginanummer"), 1500, 10, 400);
    page->SetData(krsPageNumber);
    page->SetText(QStringLiteral("Pagina "));
    page->SetAlignment(TDataEnums::taRightJustify);
    auto *printed = placed(new TKRDesignSysdata(&h, footer), QStringLiteral("Afdrukdatum"), 0, 10, 600);
    printed->SetData(krsDate);
    printed->SetText(QStringLiteral("Afgedrukt op "));
}

void boldText(TKRDesignLabel *label)
{
    label->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
}

// A line across the band, drawn by an element: a band's bottom frame line
// lies under the background of the band that follows.
void rule(ReportHost &h, TKRCustomBand *band, const QString &name, double top)
{
    // A horizontal line shape across the full 1900-unit width used throughout this file, 10 units
    // high, placed at the given top inside the band.
    auto *line = new TKRDesignShape(&h, band);
    line->setObjectName(name);
    line->SetShape(krsHorLine);
    line->Size()->SetNative(TKRPrintableSize::iLeft, 0);
    line->Size()->SetNative(TKRPrintableSize::iTop, top);
    line->Size()->SetNative(TKRPrintableSize::iWidth, 1900);
    line->Size()->SetNative(TKRPrintableSize::iHeight, 10);
    line->show();
}

// Column headings set off from the data: bold, with a rule below them.
TKRDesignBand *headings(ReportHost &h, const QString &name, const QList<std::tuple<QString, double, double, bool>> &columns)
{
    // The band is 70 high with its rule at 60, below the headings at top 15. Each tuple gives
    // caption, left, width and right alignment, and the labels are named Kop1, Kop2 and so on in
    // column order.
    TKRDesignBand *band = h.band(rbColumnHeader, name, 70);
    rule(h, band, QStringLiteral("Kopstreep"), 60);
    int n = 0;
    for (const auto &[caption, left, width, right] : columns) {
        TKRDesignLabel *l = h.label(band, QStringLiteral("Kop%1").arg(++n), caption, left, 15, width);
        boldText(l);
        if (right)
            l->SetAlignment(TDataEnums::taRightJustify);
    }
    return band;
}

// Surnames with their prefix ("ter Horst", "van Ommen") sort under the
// surname itself, as Dutch lists do.
QString dutchSurnameOrder(const QString &column)
{
    // GLOB is case-sensitive, so only lowercase prefixes count. For "van der Berg" the first
    // branch applies: instr gives 4, the rest "der Berg" has its space at 4, and substr from 4 + 4
    // + 1 = 9 gives "Berg". For "de Vries" the second branch gives "Vries", and "Jansen" falls to
    // ELSE.
    return QStringLiteral("CASE WHEN %1 GLOB '[a-z]* [a-z]* *' THEN substr(%1, instr(substr(%1, instr(%1, ' ') + 1), ' ') + instr(%1, ' ') + 1)\n"
                          "     WHEN %1 GLOB '[a-z]* *' THEN substr(%1, instr(%1, ' ') + 1)\n"
                          "     ELSE %1 END")
        .arg(column);
}

// The Dutch name of the month of a date column.
QString dutchMonth(const QString &date)
{
    // Builds a CASE on the two-digit month from strftime; '12', like any other value not listed,
    // falls to the ELSE branch.
    return QStringLiteral("CASE strftime('%m', %1) WHEN '01' THEN 'januari' WHEN '02' THEN 'februari' "
                          "WHEN '03' THEN 'maart' WHEN '04' THEN 'april' WHEN '05' THEN 'mei' WHEN '06' THEN 'juni' "
                          "WHEN '07' THEN 'juli' WHEN '08' THEN 'augustus' WHEN '09' THEN 'september' "
                          "WHEN '10' THEN 'oktober' WHEN '11' THEN 'november' ELSE 'december' END")
        .arg(date);
}

// Company list over the main window's dataset.
void buildBedrijven(ReportHost &h, TDataSet *companies)
{
    // The report runs over the dataset passed in, and the detail fields bind to the same pointer.
    h.report->SetReportTitle(QStringLiteral("Bedrijvenlijst"));
    h.report->SetDataSet(companies);
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Bedrijvenlijst Korvel Taxi"), 0, 20, 1200, true);
    headings(h, QStringLiteral("Kolomkoppen"),
             {{QStringLiteral("Bedrijf"), 0, 400, false}, {QStringLiteral("Adres"), 600, 400, false},
              {QStringLiteral("Plaats"), 1150, 400, false}, {QStringLiteral("Telefoon"), 1550, 400, false}});
    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Detail"), 50);
    h.field(detail, QStringLiteral("Bedrijfsnaam"), companies, QStringLiteral("bdr_bedrijfsnaam"), 0, 2, 580);
    // Unlike the fields, this expression names the dataset as ADOTOSBDR rather than using the
    // companies pointer, and joins street and house number with a space.
    h.expression(detail, QStringLiteral("Adres"), QStringLiteral("ADOTOSBDR.bdr_straat + ' ' + ADOTOSBDR.bdr_huisnummer"),
                 600, 2, 530);
    h.field(detail, QStringLiteral("Plaats"), companies, QStringLiteral("bdr_stad"), 1150, 2, 380);
    h.field(detail, QStringLiteral("Telefoon"), companies, QStringLiteral("bdr_telefoon"), 1550, 2, 350);
    TKRDesignBand *summary = h.band(rbSummary, QStringLiteral("Totaal"), 70);
    summary->Frame()->SetDrawTop(true);
    // Mastering the count on the report makes it run over the whole report, so the summary shows
    // the total number of companies.
    h.expression(summary, QStringLiteral("Aantal"), QStringLiteral("'Aantal bedrijven: ' + STR(COUNT)"), 0, 15, 800)
        ->SetMaster(h.report);
    pageFooter(h);
}

// Revenue per month and driver: the database sums the rides of each driver
// and month, the report the months and the half year.
void buildOmzet(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Omzet per maand en chauffeur"));
    // The database sums rides, kilometres and revenue per month and driver. The month key "maand"
    // sorts chronologically, while "maandnaam" is only for display, and within a month drivers
    // sort by surname without prefix, then first name.
    TQuery *omzet = h.query(
        QStringLiteral("Omzet"),
        QStringLiteral("SELECT strftime('%Y-%m', r.rit_datum) AS maand,\n"
                       "       ") + dutchMonth(QStringLiteral("r.rit_datum")) + QStringLiteral(" || ' ' || strftime('%Y', r.rit_datum) AS maandnaam,\n"
                       "       c.chf_voornaam || ' ' || c.chf_achternaam AS chauffeur,\n"
                       "       COUNT(*) AS ritten, SUM(r.rit_km) AS km, SUM(r.rit_prijs_incl) AS omzet\n"
                       "FROM ritten r JOIN chauffeurs c ON c.chf_id = r.rit_chauffeur\n"
                       "GROUP BY maand, c.chf_id\n"
                       "ORDER BY maand, ") + dutchSurnameOrder(QStringLiteral("c.chf_achternaam"))
            + QStringLiteral(", c.chf_voornaam"));
    h.report->SetDataSet(omzet);
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Omzet per maand en chauffeur"), 0, 20, 1500, true);
    headings(h, QStringLiteral("Kolomkoppen"),
             {{QStringLiteral("Chauffeur"), 100, 600, false}, {QStringLiteral("Ritten"), 800, 250, true},
              {QStringLiteral("Km"), 1100, 300, true}, {QStringLiteral("Omzet"), 1500, 350, true}});

    const QList<std::tuple<QString, QString, double, double, QString>> numbers{
        {QStringLiteral("Ritten"), QStringLiteral("ritten"), 800, 250, QStringLiteral("#,##0")},
        {QStringLiteral("Km"), QStringLiteral("km"), 1100, 300, QStringLiteral("#,##0.0")},
        {QStringLiteral("Omzet"), QStringLiteral("omzet"), 1500, 350, QStringLiteral("#,##0.00")}};
    // Adds the three sums at the columns of "numbers". Month totals reset after each print so
    // every month starts at zero; grand totals are mastered on the report, so they run over all
    // rows, and are printed bold.
    auto totals = [&](TKRCustomBand *band, const QString &prefix, double top, bool grand) {
        for (const auto &[name, column, left, width, mask] : numbers) {
            TKRDesignExpr *e = h.expression(band, prefix + name, QStringLiteral("SUM(Omzet.%1)").arg(column), left, top,
                                            width, mask, true);
            if (grand) {
                e->SetMaster(h.report);
                e->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
            } else {
                e->SetResetAfterPrint(true);
            }
        }
    };

    // A month that runs onto the next page shows its heading there again.
    auto *month = new TKRDesignGroup(&h, h.report);
    // The group breaks when Omzet.maand changes; because the query orders by maand, each month
    // forms one unbroken run.
    month->setObjectName(QStringLiteral("Maand"));
    month->SetExpression(QStringLiteral("Omzet.maand"));
    month->SetMaster(h.report);
    month->SetReprintOnNewPage(true);
    month->Size()->SetNative(TKRBandSize::iHeight, 70);
    month->show();
    // The group header shows the readable month name bound from the query, even though the group
    // breaks on the sortable key.
    h.field(month, QStringLiteral("Maandnaam"), omzet, QStringLiteral("maandnaam"), 0, 15, 600)
        ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));

    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Detail"), 50);
    h.field(detail, QStringLiteral("Chauffeurnaam"), omzet, QStringLiteral("chauffeur"), 100, 2, 650);
    // The detail columns reuse the positions and masks of the totals, so each driver's numbers
    // line up under the month and grand totals.
    for (const auto &[name, column, left, width, mask] : numbers)
        h.expression(detail, QStringLiteral("Chauffeur") + name, QStringLiteral("Omzet.") + column, left, 2, width, mask,
                     true);

    TKRDesignBand *monthFooter = h.band(rbGroupFooter, QStringLiteral("Maandtotaal"), 80);
    // Linking the footer to the group makes it print after each month, where the reset-after-print
    // sums show only that month.
    month->SetFooterBand(monthFooter);
    monthFooter->Frame()->SetDrawTop(true);
    h.label(monthFooter, QStringLiteral("MaandtotaalTekst"), QStringLiteral("Totaal maand"), 100, 10, 600);
    totals(monthFooter, QStringLiteral("Maand"), 10, false);

    TKRDesignBand *summary = h.band(rbSummary, QStringLiteral("Eindtotaal"), 80);
    summary->Frame()->SetDrawTop(true);
    boldText(h.label(summary, QStringLiteral("EindtotaalTekst"), QStringLiteral("Totaal juli - december"), 100, 15, 650));
    totals(summary, QStringLiteral("Totaal"), 15, true);
    pageFooter(h);
}

// The rides of one week per driver; the week is asked when the report runs.
void buildChauffeurs(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Ritoverzicht per chauffeur"));
    // The week ends six days after its start, so BETWEEN w.van AND this date covers seven days.
    const QString end = QStringLiteral("date(w.van, '+6 days')");
    TQuery *rides = h.query(
        QStringLiteral("Ritten"),
        QStringLiteral("SELECT c.chf_id, c.chf_voornaam || ' ' || c.chf_achternaam AS naam, c.chf_telefoon,\n"
                       "       r.rit_datum, substr(r.rit_tijd, 1, 5) AS tijd, r.rit_ophaalplaats, r.rit_bestemmingplaats,\n"
                       "       r.rit_prijs_incl,\n"
                       "       'Ritoverzicht per chauffeur, ' || CAST(strftime('%d', w.van) AS INTEGER)\n"
                       "       || CASE WHEN strftime('%m', w.van) = strftime('%m', ") + end + QStringLiteral(") THEN ''\n"
                       "               ELSE ' ' || ") + dutchMonth(QStringLiteral("w.van")) + QStringLiteral(" END\n"
                       "       || ' - ' || CAST(strftime('%d', ") + end + QStringLiteral(") AS INTEGER) || ' '\n"
                       "       || ") + dutchMonth(end) + QStringLiteral(" || ' ' || strftime('%Y', ") + end + QStringLiteral(") AS titel\n"
                       "FROM (SELECT date(:begindatum) AS van) w\n"
                       "JOIN ritten r ON r.rit_datum BETWEEN w.van AND ") + end + QStringLiteral("\n"
                       "JOIN chauffeurs c ON c.chf_id = r.rit_chauffeur\n"
                       "ORDER BY ") + dutchSurnameOrder(QStringLiteral("c.chf_achternaam"))
            + QStringLiteral(", c.chf_voornaam, r.rit_datum, r.rit_tijd"));
    // The parameter comes from ":begindatum" in the SQL above and is set as a string;
    // SetParamPromptList names it as query.parameter, so the query must stay named "Ritten".
    TParam *week = rides->ParamByName(QStringLiteral("begindatum"));
    Q_ASSERT(week);
    week->SetDataType(ftString);
    week->SetValue(QStringLiteral("2026-12-01"));
    h.writer->Datamodule()->SetParamPromptList({QStringLiteral("Ritten.begindatum")});
    h.report->SetDataSet(rides);

    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    // The heading is a data field, not a label, because its text is the query's titel column.
    auto *heading = h.field(title, QStringLiteral("Titeltekst"), rides, QStringLiteral("titel"), 0, 20, 1900);
    heading->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    heading->Font()->SetSize(12);
    heading->Size()->SetNative(TKRPrintableSize::iHeight, 60);

    // The driver's heading with the column headings; a driver whose rides
    // run onto the next page gets it there again.
    auto *driver = new TKRDesignGroup(&h, h.report);
    driver->setObjectName(QStringLiteral("Chauffeur"));
    // Groups break on the driver id, not the name, so two drivers with the same name stay apart;
    // the query's sort keeps each driver's rides together.
    driver->SetExpression(QStringLiteral("Ritten.chf_id"));
    driver->SetMaster(h.report);
    driver->SetReprintOnNewPage(true);
    driver->Size()->SetNative(TKRBandSize::iHeight, 140);
    driver->show();
    // The driver band holds name and phone at top 25, column headings at 85 and the rule at 130,
    // all within its height of 140.
    rule(h, driver, QStringLiteral("Kopstreep"), 130);
    h.field(driver, QStringLiteral("Naam"), rides, QStringLiteral("naam"), 0, 25, 800)
        ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    h.expression(driver, QStringLiteral("Telefoonnummer"), QStringLiteral("'Telefoon: ' + Ritten.chf_telefoon"), 900, 25, 600);
    int n = 0;
    for (const auto &[caption, left, width, right] :
         QList<std::tuple<QString, double, double, bool>>{{QStringLiteral("Datum"), 100, 250, false},
                                                          {QStringLiteral("Tijd"), 380, 150, false},
                                                          {QStringLiteral("Van"), 560, 450, false},
                                                          {QStringLiteral("Naar"), 1030, 450, false},
                                                          {QStringLiteral("Prijs"), 1500, 350, true}}) {
        TKRDesignLabel *l = h.label(driver, QStringLiteral("Kop%1").arg(++n), caption, left, 85, width);
        boldText(l);
        if (right)
            l->SetAlignment(TDataEnums::taRightJustify);
    }

    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Ritregel"), 50);
    // Never a driver's heading alone at the foot of a page.
    driver->SetLinkBand(detail);
    h.field(detail, QStringLiteral("Datum"), rides, QStringLiteral("rit_datum"), 100, 2, 250);
    h.field(detail, QStringLiteral("Tijd"), rides, QStringLiteral("tijd"), 380, 2, 150);
    h.field(detail, QStringLiteral("Van"), rides, QStringLiteral("rit_ophaalplaats"), 560, 2, 450);
    h.field(detail, QStringLiteral("Naar"), rides, QStringLiteral("rit_bestemmingplaats"), 1030, 2, 450);
    h.expression(detail, QStringLiteral("Prijs"), QStringLiteral("Ritten.rit_prijs_incl"), 1500, 2, 350,
                 QStringLiteral("#,##0.00"), true);

    TKRDesignBand *driverFooter = h.band(rbGroupFooter, QStringLiteral("Chauffeurtotaal"), 90);
    driver->SetFooterBand(driverFooter);
    driverFooter->Frame()->SetDrawTop(true);
    // Both the count and the sum reset after each driver footer prints, so each footer covers only
    // that driver's rides in the week.
    for (TKRDesignExpr *total :
         {h.expression(driverFooter, QStringLiteral("AantalRitten"), QStringLiteral("'Ritten: ' + STR(COUNT)"), 100, 10, 600),
          h.expression(driverFooter, QStringLiteral("Weektotaal"), QStringLiteral("SUM(Ritten.rit_prijs_incl)"), 1500, 10,
                       350, QStringLiteral("#,##0.00"), true)})
        total->SetResetAfterPrint(true);

    TKRDesignBand *summary = h.band(rbSummary, QStringLiteral("Eindtotaal"), 90);
    summary->Frame()->SetDrawTop(true);
    // Mastered on the report and not reset, these totals cover every ride of the week.
    for (TKRDesignExpr *total :
         {h.expression(summary, QStringLiteral("TotaalRitten"), QStringLiteral("'Ritten deze week: ' + STR(COUNT)"), 100,
                       20, 800),
          h.expression(summary, QStringLiteral("TotaalPrijs"), QStringLiteral("SUM(Ritten.rit_prijs_incl)"), 1500, 20, 350,
                       QStringLiteral("#,##0.00"), true)}) {
        total->SetMaster(h.report);
        total->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    }
    pageFooter(h);
}

// Address labels of the customers, three to a row as on a label sheet: the
// query puts three customers on each row.
void buildEtiketten(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Adresetiketten klanten"));
    QString columns;
    QString joins;
    // Builds the select list and joins for three copies k1, k2 and k3 of the numbered customers.
    // The first column list has no leading separator, and k1 needs no join.
    for (int i = 1; i <= 3; ++i) {
        const QString k = QStringLiteral("k%1").arg(i);
        // The first arg fills %1 with the separator and %2 with the alias, the second fills %3
        // with the column suffix; for i = 2 this gives ",\n       k2.kla_naam AS naam2, ...".
        columns += QStringLiteral("%1%2.kla_naam AS naam%3, %2.kla_adres AS adres%3, %2.plaats AS plaats%3")
                       .arg(i == 1 ? QString() : QStringLiteral(",\n       "), k)
                       .arg(i);
        if (i > 1)
            joins += QStringLiteral("\nLEFT JOIN k %1 ON %1.n = k1.n + %2").arg(k).arg(i - 1);
    }
    // ROW_NUMBER() - 1 numbers customers from 0 in postcode and name order, and n % 3 = 0 picks
    // the first customer of each row of three.
    TQuery *customers = h.query(
        QStringLiteral("Klanten"),
        QStringLiteral("WITH k AS (SELECT ROW_NUMBER() OVER (ORDER BY kla_postcode, kla_naam) - 1 AS n,\n"
                       "                  kla_naam, kla_adres, kla_postcode || '  ' || UPPER(kla_plaats) AS plaats\n"
                       "           FROM klanten)\n"
                       "SELECT ") + columns + QStringLiteral("\nFROM k k1") + joins
            + QStringLiteral("\nWHERE k1.n % 3 = 0\nORDER BY k1.n"));
    h.report->SetDataSet(customers);
    // One row of labels; shared edges make one line between neighbours.
    TKRDesignBand *row = h.band(rbDetail, QStringLiteral("Etiketten"), 381);
    row->Frame()->SetDrawTop(true);
    row->Frame()->SetDrawBottom(true);
    row->Frame()->SetDrawLeft(true);
    row->Frame()->SetDrawRight(true);
    // Splits the 1900-unit width into three labels of about 633.33 each; each label's text is
    // inset 40 on both sides, hence width labelWidth - 80.
    const double labelWidth = 1900.0 / 3;
    for (int i = 1; i <= 3; ++i) {
        const double left = (i - 1) * labelWidth;
        if (i > 1) {
            auto *edge = new TKRDesignShape(&h, row);
            edge->setObjectName(QStringLiteral("Scheiding%1").arg(i - 1));
            edge->SetShape(krsVertLine);
            // The 10-wide vertical line is centred on the label boundary by starting 5 before it.
            edge->Size()->SetNative(TKRPrintableSize::iLeft, left - 5);
            edge->Size()->SetNative(TKRPrintableSize::iTop, 0);
            edge->Size()->SetNative(TKRPrintableSize::iWidth, 10);
            edge->Size()->SetNative(TKRPrintableSize::iHeight, 381);
            edge->show();
        }
        // Fields are bound to naam1..3, adres1..3 and plaats1..3 from the query, one set per label
        // column.
        h.field(row, QStringLiteral("Naam%1").arg(i), customers, QStringLiteral("naam%1").arg(i), left + 40, 60, labelWidth - 80)
            ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
        h.field(row, QStringLiteral("Adres%1").arg(i), customers, QStringLiteral("adres%1").arg(i), left + 40, 120, labelWidth - 80);
        h.field(row, QStringLiteral("Woonplaats%1").arg(i), customers, QStringLiteral("plaats%1").arg(i), left + 40, 180,
                labelWidth - 80);
    }
}

// Numbers the detail lines through the variable store and leaves the page
// footer out on odd pages.
void buildScript(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Scriptvoorbeeld"));
    TQuery *rides = h.query(QStringLiteral("Ritten"),
                            QStringLiteral("SELECT rit_id, rit_datum, rit_ophaalplaats, rit_bestemmingplaats\n"
                                           "FROM ritten ORDER BY rit_id LIMIT 150"));
    h.report->SetDataSet(rides);
    // Script sections name objects by their object names: KorvelReport, Detail and Paginavoet must
    // match the report and band names set in this file. For page 3, DIV(3, 2) * 2 = 2 differs from
    // 3, so RETURN(FALSE) skips the footer; page 4 gives 4 and prints it.
    h.report->SetScript({QStringLiteral("[KorvelReport.BeforePrint]"), QStringLiteral("SETVAR('REGEL', 0)"),
                         QStringLiteral("[Detail.BeforePrint]"),
                         QStringLiteral("SETVAR('REGEL', GETVAR('REGEL') + 1)"),
                         QStringLiteral("[Paginavoet.BeforePrint]"),
                         QStringLiteral("// alleen op even pagina's"),
                         QStringLiteral("IF (DIV(PAGENUMBER, 2) * 2 <> PAGENUMBER)"), QStringLiteral("RETURN(FALSE)"),
                         QStringLiteral("ENDIF")});
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 230);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Ritten genummerd door het script"), 0, 20, 1500, true);
    h.label(title, QStringLiteral("Uitleg1"),
            QStringLiteral("Het rapportscript telt in Detail.BeforePrint een variabele op: SETVAR('REGEL', GETVAR('REGEL') + 1)."),
            0, 90, 1900);
    h.label(title, QStringLiteral("Uitleg2"),
            QStringLiteral("Het nummer voor elke rit komt uit die variabele: GETVAR('REGEL')."), 0, 135, 1900);
    h.label(title, QStringLiteral("Uitleg3"),
            QStringLiteral("Paginavoet.BeforePrint geeft op oneven pagina's RETURN(FALSE): de voet staat alleen op even pagina's."),
            0, 180, 1900);
    headings(h, QStringLiteral("Kolomkoppen"),
             {{QStringLiteral("Nr"), 0, 150, true}, {QStringLiteral("Rit"), 200, 200, true},
              {QStringLiteral("Datum"), 450, 250, false}, {QStringLiteral("Van"), 750, 500, false},
              {QStringLiteral("Naar"), 1300, 500, false}});
    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Detail"), 50);
    // Shows the REGEL variable that the Detail.BeforePrint script has just raised, so numbering
    // starts at 1 on the first detail line.
    h.expression(detail, QStringLiteral("Regelnummer"), QStringLiteral("GETVAR('REGEL')"), 0, 2, 150, QString(), true);
    h.field(detail, QStringLiteral("Rit"), rides, QStringLiteral("rit_id"), 200, 2, 200, true);
    h.field(detail, QStringLiteral("Datum"), rides, QStringLiteral("rit_datum"), 450, 2, 250);
    h.field(detail, QStringLiteral("Van"), rides, QStringLiteral("rit_ophaalplaats"), 750, 2, 500);
    h.field(detail, QStringLiteral("Naar"), rides, QStringLiteral("rit_bestemmingplaats"), 1300, 2, 500);
    // This footer is named Paginavoet like the shared one, because the script attaches to that
    // name.
    TKRDesignBand *footer = h.band(rbPageFooter, QStringLiteral("Paginavoet"), 60);
    auto *page = placed(new TKRDesignSysdata(&h, footer), QStringLiteral("Paginanummer"), 1300, 10, 600);
    page->SetData(krsPageNumber);
    page->SetText(QStringLiteral("Even pagina "));
    page->SetAlignment(TDataEnums::taRightJustify);
}

} // namespace

void buildDemoReport(const QString &name, ReportHost &host)
{
    if (name == QLatin1String("Bedrijven.KR3")) {
        auto *owner = qobject_cast<MainWindowStandIn *>(host.writer->DatasetOwner());
        Q_ASSERT(owner);
        buildBedrijven(host, owner->ADOTOSBDR);
    } else if (name == QLatin1String("Omzet.KR3")) {
        buildOmzet(host);
    } else if (name == QLatin1String("Chauffeursoverzicht.KR3")) {
        buildChauffeurs(host);
    } else if (name == QLatin1String("Adresetiketten.KR3")) {
        buildEtiketten(host);
    } else if (name == QLatin1String("Script.KR3")) {
        buildScript(host);
    }
}

QByteArray demoReportBytes(const QString &name, MainWindowStandIn &owner)
{
    // The host lives only for this call; the bytes are taken from its writer before the host and
    // its report are destroyed.
    ReportHost host(&owner);
    buildDemoReport(name, host);
    return host.writer->SaveReportBytes();
}

// QLocale() returns the current default locale, saved here before the Dutch locale replaces it.
DutchSession::DutchSession() : m_savedLocale(QLocale())
{
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    // The prompt member is installed as the user prompt for the session's lifetime.
    setUserPrompt(&prompt);
}

DutchSession::~DutchSession()
{
    // The prompt is cleared before the member it points to is destroyed, and the saved default
    // locale is put back.
    setUserPrompt(nullptr);
    QLocale::setDefault(m_savedLocale);
}

} // namespace korvel::test
