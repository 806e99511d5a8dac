#include "reports_support.h"

#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "engine/engine.h"
#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/maindatasets.h"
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
    InstallReportEngine();
    RegisterReportClasses();
    RegisterStorageClasses();
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerClass<TQuery>(QStringLiteral("TQuery"));
    registry.registerClass<TTable>(QStringLiteral("TTable"));
}

OwnerWindow::OwnerWindow(const QString &name) : Component(this)
{
    setObjectName(name);
}

OwnerWindow::~OwnerWindow()
{
    setState(Destroying, true);
}

MainWindowStandIn::MainWindowStandIn() : OwnerWindow(QStringLiteral("Hoofdscherm"))
{
    ado = new TADOConnection(this);
    ado->setObjectName(QStringLiteral("ADO"));
    ado->SetLoginPrompt(false);
    ado->SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    insertComponent(Component::from(ado));
    TSession::SetDefaultConnection(ado);
    ADOTOSBDR = createMainDatasets(this, ado).ADOTOSBDR;
}

MainWindowStandIn::~MainWindowStandIn()
{
    TSession::SetDefaultConnection(nullptr);
}

ReportHost::ReportHost(QObject *datasetOwner, const QString &name) : OwnerWindow(name)
{
    report = new TDesignKorvelReport(this, this);
    report->setObjectName(QStringLiteral("KorvelReport"));
    report->SetShowProgress(false);
    writer = new TKRReportWriter(this, this);
    writer->setObjectName(QStringLiteral("KRDesigner1"));
    writer->SetParentControl(report);
    writer->SetDatasetOwner(datasetOwner);
    a4();
}

ReportHost::~ReportHost()
{
    setState(Destroying, true);
    delete writer;
}

void ReportHost::a4(bool landscape)
{
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->Page()->SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    report->SetUnits(TKRUnit::MM);
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        report->Page()->SetNative(i, 100);
}

TQuery *ReportHost::query(const QString &name, const QString &sql)
{
    TRuntimeDatamodule *dm = writer->Datamodule();
    auto *q = new TQuery(dm);
    q->setObjectName(name);
    if (!Component::from(q)->owner())
        dm->insertComponent(Component::from(q));
    q->SetSQLText(sql);
    return q;
}

TKRDesignBand *ReportHost::band(TKRBandType type, const QString &name, double height)
{
    auto *b = new TKRDesignBand(this, report);
    b->SetBandType(type);
    b->setObjectName(name);
    b->Size()->SetNative(TKRBandSize::iHeight, height);
    b->show();
    return b;
}

namespace {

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
    if (!mask.isEmpty())
        e->SetMask(mask);
    if (right)
        e->SetAlignment(TDataEnums::taRightJustify);
    return e;
}

QStringList demoReportNames()
{
    return {QStringLiteral("Bedrijven.KR3"), QStringLiteral("Omzet.KR3"), QStringLiteral("Chauffeursoverzicht.KR3"),
            QStringLiteral("Adresetiketten.KR3"), QStringLiteral("Script.KR3")};
}

namespace {

void pageFooter(ReportHost &h)
{
    TKRDesignBand *footer = h.band(rbPageFooter, QStringLiteral("Paginavoet"), 60);
    auto *page = placed(new TKRDesignSysdata(&h, footer), QStringLiteral("Paginanummer"), 1500, 10, 400);
    page->SetData(krsPageNumber);
    page->SetText(QStringLiteral("Pagina "));
    page->SetAlignment(TDataEnums::taRightJustify);
    auto *printed = placed(new TKRDesignSysdata(&h, footer), QStringLiteral("Afdrukdatum"), 0, 10, 600);
    printed->SetData(krsDate);
    printed->SetText(QStringLiteral("Afgedrukt op "));
}

// Company list over the main window's dataset.
void buildBedrijven(ReportHost &h, TDataSet *companies)
{
    h.report->SetReportTitle(QStringLiteral("Bedrijvenlijst"));
    h.report->SetDataSet(companies);
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Bedrijvenlijst Korvel Taxi"), 0, 20, 1200, true);
    TKRDesignBand *header = h.band(rbColumnHeader, QStringLiteral("Kolomkoppen"), 60);
    const QStringList captions{QStringLiteral("Bedrijf"), QStringLiteral("Adres"), QStringLiteral("Plaats"),
                               QStringLiteral("Telefoon")};
    const QList<double> lefts{0, 600, 1150, 1550};
    for (int i = 0; i < captions.size(); ++i)
        h.label(header, QStringLiteral("Kop%1").arg(i + 1), captions[i], lefts[i], 5, 400);
    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Detail"), 50);
    h.field(detail, QStringLiteral("Bedrijfsnaam"), companies, QStringLiteral("bdr_bedrijfsnaam"), 0, 2, 580);
    h.expression(detail, QStringLiteral("Adres"), QStringLiteral("ADOTOSBDR.bdr_straat + ' ' + ADOTOSBDR.bdr_huisnummer"),
                 600, 2, 530);
    h.field(detail, QStringLiteral("Plaats"), companies, QStringLiteral("bdr_stad"), 1150, 2, 380);
    h.field(detail, QStringLiteral("Telefoon"), companies, QStringLiteral("bdr_telefoon"), 1550, 2, 350);
    TKRDesignBand *summary = h.band(rbSummary, QStringLiteral("Totaal"), 70);
    h.expression(summary, QStringLiteral("Aantal"), QStringLiteral("'Aantal bedrijven: ' + STR(COUNT)"), 0, 15, 800)
        ->SetMaster(h.report);
    pageFooter(h);
}

// Revenue per month and driver: the rides are summed in the driver's group
// footer (the detail band prints nothing), with month and grand totals.
void buildOmzet(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Omzet per maand en chauffeur"));
    TQuery *omzet = h.query(
        QStringLiteral("Omzet"),
        QStringLiteral("SELECT strftime('%Y-%m', r.rit_datum) AS maand,\n"
                       "       c.chf_voornaam || ' ' || c.chf_achternaam AS chauffeur,\n"
                       "       r.rit_km, r.rit_prijs_incl\n"
                       "FROM ritten r JOIN chauffeurs c ON c.chf_id = r.rit_chauffeur\n"
                       "ORDER BY maand, chauffeur, r.rit_id"));
    h.report->SetDataSet(omzet);
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Omzet per maand en chauffeur"), 0, 20, 1500, true);
    TKRDesignBand *header = h.band(rbColumnHeader, QStringLiteral("Kolomkoppen"), 60);
    h.label(header, QStringLiteral("KopChauffeur"), QStringLiteral("Chauffeur"), 100, 5, 600);
    h.label(header, QStringLiteral("KopRitten"), QStringLiteral("Ritten"), 800, 5, 250)->SetAlignment(TDataEnums::taRightJustify);
    h.label(header, QStringLiteral("KopKm"), QStringLiteral("Km"), 1100, 5, 300)->SetAlignment(TDataEnums::taRightJustify);
    h.label(header, QStringLiteral("KopOmzet"), QStringLiteral("Omzet"), 1500, 5, 350)->SetAlignment(TDataEnums::taRightJustify);

    auto group = [&](const QString &name, const QString &expression, double height) {
        auto *g = new TKRDesignGroup(&h, h.report);
        g->setObjectName(name);
        g->SetExpression(expression);
        g->SetMaster(h.report);
        g->Size()->SetNative(TKRBandSize::iHeight, height);
        g->show();
        return g;
    };
    auto totals = [&](TKRCustomBand *band, const QString &prefix, double top) {
        h.expression(band, prefix + QStringLiteral("Ritten"), QStringLiteral("COUNT"), 800, top, 250, QString(), true)
            ->SetResetAfterPrint(true);
        h.expression(band, prefix + QStringLiteral("Km"), QStringLiteral("SUM(Omzet.rit_km)"), 1100, top, 300,
                     QStringLiteral("#,##0.0"), true)
            ->SetResetAfterPrint(true);
        h.expression(band, prefix + QStringLiteral("Omzet"), QStringLiteral("SUM(Omzet.rit_prijs_incl)"), 1500, top, 350,
                     QStringLiteral("#,##0.00"), true)
            ->SetResetAfterPrint(true);
    };

    TKRDesignGroup *month = group(QStringLiteral("Maand"), QStringLiteral("Omzet.maand"), 70);
    h.field(month, QStringLiteral("Maandnaam"), omzet, QStringLiteral("maand"), 0, 15, 600)
        ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    TKRDesignGroup *driver = group(QStringLiteral("Chauffeur"), QStringLiteral("Omzet.chauffeur"), 0);
    h.band(rbDetail, QStringLiteral("Detail"), 0);

    TKRDesignBand *driverFooter = h.band(rbGroupFooter, QStringLiteral("Chauffeurtotaal"), 50);
    driver->SetFooterBand(driverFooter);
    h.field(driverFooter, QStringLiteral("Chauffeurnaam"), omzet, QStringLiteral("chauffeur"), 100, 2, 650);
    totals(driverFooter, QStringLiteral("Chauffeur"), 2);

    TKRDesignBand *monthFooter = h.band(rbGroupFooter, QStringLiteral("Maandtotaal"), 80);
    month->SetFooterBand(monthFooter);
    monthFooter->Frame()->SetDrawTop(true);
    h.label(monthFooter, QStringLiteral("MaandtotaalTekst"), QStringLiteral("Totaal maand"), 100, 10, 600);
    totals(monthFooter, QStringLiteral("Maand"), 10);

    TKRDesignBand *summary = h.band(rbSummary, QStringLiteral("Eindtotaal"), 80);
    h.label(summary, QStringLiteral("EindtotaalTekst"), QStringLiteral("Totaal juli - december"), 100, 15, 600, true);
    h.expression(summary, QStringLiteral("TotaalRitten"), QStringLiteral("COUNT"), 800, 15, 250, QString(), true)
        ->SetMaster(h.report);
    h.expression(summary, QStringLiteral("TotaalOmzet"), QStringLiteral("SUM(Omzet.rit_prijs_incl)"), 1500, 15, 350,
                 QStringLiteral("#,##0.00"), true)
        ->SetMaster(h.report);
    pageFooter(h);
}

// One page section per driver with the rides of the first December week.
void buildChauffeurs(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Ritoverzicht per chauffeur"));
    TQuery *drivers = h.query(QStringLiteral("Chauffeurs"),
                              QStringLiteral("SELECT chf_id, chf_voornaam || ' ' || chf_achternaam AS naam, chf_telefoon\n"
                                             "FROM chauffeurs ORDER BY chf_achternaam"));
    auto *source = new TDataSource(h.writer->Datamodule());
    source->setObjectName(QStringLiteral("ChauffeursDatasource"));
    if (!Component::from(source)->owner())
        h.writer->Datamodule()->insertComponent(Component::from(source));
    source->SetDataSet(drivers);
    TQuery *rides = h.query(QStringLiteral("Ritten"),
                            QStringLiteral("SELECT rit_datum, rit_tijd, rit_ophaalplaats, rit_bestemmingplaats, rit_prijs_incl\n"
                                           "FROM ritten\n"
                                           "WHERE rit_chauffeur = :chf_id AND rit_datum BETWEEN '2026-12-01' AND '2026-12-07'\n"
                                           "ORDER BY rit_datum, rit_tijd"));
    rides->SetDataSource(source);
    h.report->SetDataSet(drivers);

    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Ritoverzicht per chauffeur, 1 - 7 december 2026"), 0, 20,
            1800, true);
    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Chauffeur"), 80);
    h.field(detail, QStringLiteral("Naam"), drivers, QStringLiteral("naam"), 0, 20, 800)
        ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    h.field(detail, QStringLiteral("Telefoonnummer"), drivers, QStringLiteral("chf_telefoon"), 900, 20, 400);

    auto *sub = new TKRDesignSubdetail(&h, h.report);
    sub->setObjectName(QStringLiteral("Ritregels"));
    sub->SetDataSet(rides);
    sub->SetMaster(h.report);
    sub->Size()->SetNative(TKRBandSize::iHeight, 50);
    sub->show();
    h.field(sub, QStringLiteral("Datum"), rides, QStringLiteral("rit_datum"), 100, 2, 250);
    h.field(sub, QStringLiteral("Tijd"), rides, QStringLiteral("rit_tijd"), 380, 2, 150);
    h.field(sub, QStringLiteral("Van"), rides, QStringLiteral("rit_ophaalplaats"), 560, 2, 450);
    h.field(sub, QStringLiteral("Naar"), rides, QStringLiteral("rit_bestemmingplaats"), 1030, 2, 450);
    h.expression(sub, QStringLiteral("Prijs"), QStringLiteral("Ritten.rit_prijs_incl"), 1500, 2, 350,
                 QStringLiteral("#,##0.00"), true);

    TKRDesignBand *subFooter = h.band(rbGroupFooter, QStringLiteral("Chauffeurtotaal"), 90);
    sub->SetFooterBand(subFooter);
    // The totals count the sub-detail's records, not the drivers.
    for (TKRDesignExpr *total :
         {h.expression(subFooter, QStringLiteral("AantalRitten"), QStringLiteral("'Ritten: ' + STR(COUNT)"), 100, 10, 600),
          h.expression(subFooter, QStringLiteral("Weektotaal"), QStringLiteral("SUM(Ritten.rit_prijs_incl)"), 1500, 10,
                       350, QStringLiteral("#,##0.00"), true)}) {
        total->SetMaster(sub);
        total->SetResetAfterPrint(true);
    }
    pageFooter(h);
}

// Three columns of address labels of the customers.
void buildEtiketten(ReportHost &h)
{
    h.report->SetReportTitle(QStringLiteral("Adresetiketten klanten"));
    h.report->Page()->SetColumns(3);
    h.report->Page()->SetNative(TKRPage::iColumnSpace, 30);
    TQuery *customers = h.query(QStringLiteral("Klanten"),
                                QStringLiteral("SELECT kla_naam, kla_adres, kla_postcode || '  ' || UPPER(kla_plaats) AS plaats\n"
                                               "FROM klanten ORDER BY kla_plaats, kla_naam"));
    h.report->SetDataSet(customers);
    TKRDesignBand *label = h.band(rbDetail, QStringLiteral("Etiket"), 381);
    label->Frame()->SetDrawTop(true);
    label->Frame()->SetDrawBottom(true);
    label->Frame()->SetDrawLeft(true);
    label->Frame()->SetDrawRight(true);
    h.field(label, QStringLiteral("Naam"), customers, QStringLiteral("kla_naam"), 40, 60, 560)
        ->Font()->SetStyle(TFontStyles(TKREnums::fsBold));
    h.field(label, QStringLiteral("Adres"), customers, QStringLiteral("kla_adres"), 40, 120, 560);
    h.field(label, QStringLiteral("Woonplaats"), customers, QStringLiteral("plaats"), 40, 180, 560);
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
    h.report->SetScript({QStringLiteral("[KorvelReport.BeforePrint]"), QStringLiteral("SETVAR('REGEL', 0)"),
                         QStringLiteral("[Detail.BeforePrint]"),
                         QStringLiteral("SETVAR('REGEL', GETVAR('REGEL') + 1)"),
                         QStringLiteral("[Paginavoet.BeforePrint]"),
                         QStringLiteral("// alleen op even pagina's"),
                         QStringLiteral("IF (DIV(PAGENUMBER, 2) * 2 <> PAGENUMBER)"), QStringLiteral("RETURN(FALSE)"),
                         QStringLiteral("ENDIF")});
    TKRDesignBand *title = h.band(rbTitle, QStringLiteral("Titel"), 120);
    h.label(title, QStringLiteral("Titeltekst"), QStringLiteral("Ritten genummerd door het script"), 0, 20, 1500, true);
    TKRDesignBand *detail = h.band(rbDetail, QStringLiteral("Detail"), 50);
    h.expression(detail, QStringLiteral("Regelnummer"), QStringLiteral("GETVAR('REGEL')"), 0, 2, 150, QString(), true);
    h.field(detail, QStringLiteral("Rit"), rides, QStringLiteral("rit_id"), 200, 2, 200, true);
    h.field(detail, QStringLiteral("Datum"), rides, QStringLiteral("rit_datum"), 450, 2, 250);
    h.field(detail, QStringLiteral("Van"), rides, QStringLiteral("rit_ophaalplaats"), 750, 2, 500);
    h.field(detail, QStringLiteral("Naar"), rides, QStringLiteral("rit_bestemmingplaats"), 1300, 2, 500);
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
    ReportHost host(&owner);
    buildDemoReport(name, host);
    return host.writer->SaveReportBytes();
}

DutchSession::DutchSession() : m_savedLocale(QLocale())
{
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    setUserPrompt(&prompt);
}

DutchSession::~DutchSession()
{
    setUserPrompt(nullptr);
    QLocale::setDefault(m_savedLocale);
}

} // namespace korvel::test
