/*
 * Builds the fixtures the preview tests share: page sets drawn straight onto a producer, and a
 * ride report on the demo database. drawPreviewPage paints on the producer's current page canvas,
 * so it belongs between NewPage and the next NewPage or EndDocument. DemoReport switches to Dutch
 * locale and format settings and opens a query limited to the requested row count. It then builds
 * title, page header, detail and page footer bands, whose elements are all parented to one form.
 * Its destructor frees that form before restoring the saved locale.
 */
#include "preview_support.h"

#include "engine/engine.h"
#include "output/printer.h"
#include "platform/data/sqldataset.h"
#include "platform/formatsettings.h"
#include "platform/pagemetafile.h"
#include "report/band.h"
#include "report/elements/customlabel.h"
#include "report/elements/textelements.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QPainter>

namespace korvel::test {

// Coordinates are in the producer's paper units, turned into device pixels by DeviceX/DeviceY. The
// frame stays 150 units inside every paper edge, and extra lines start 400 units down, 50 apart.
void drawPreviewPage(TKRPrinter &printer, int n, const QStringList &texts)
{
    QPainter &p = *printer.PageCanvas();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(printer.DeviceX(200), printer.DeviceY(250)), QStringLiteral("Pagina %1").arg(n));
    p.drawRect(QRect(QPoint(printer.DeviceX(150), printer.DeviceY(150)),
                     QPoint(printer.DeviceX(printer.PaperWidth() - 150), printer.DeviceY(printer.PaperLength() - 150))));
    font.setPointSize(9);
    p.setFont(font);
    for (int i = 0; i < texts.size(); ++i)
        p.drawText(QPointF(printer.DeviceX(200), printer.DeviceY(400 + i * 50)), texts.at(i));
}

// Returns a producer whose document has already ended, holding count A4 pages; orientation 1 gives
// landscape and 0 portrait. settle() runs before returning so that notices posted while the pages
// were stored are delivered first.
std::unique_ptr<TKRPrinter> finishedPages(int count, bool landscape, const std::function<QStringList(int)> &texts)
{
    auto printer = std::make_unique<TKRPrinter>();
    printer->settings().paperSize = TKRPaperSize::A4;
    printer->settings().orientation = landscape ? 1 : 0;
    printer->BeginDocument();
    for (int n = 1; n <= count; ++n) {
        printer->NewPage();
        // An empty texts function gives each page only its heading and frame.
        drawPreviewPage(*printer, n, texts ? texts(n) : QStringList());
    }
    printer->EndDocument();
    settle();
    return printer;
}

void settle()
{
    // Three passes rather than one, so that notices posted while earlier ones are being handled
    // also get delivered.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

namespace {

// Sets all four sides in the report's native units and shows the element. It returns the element
// so that creation, placing and setup can chain.
template <class Element> Element *place(Element *e, double left, double top, double width, double height)
{
    e->Size()->SetNative(TKRPrintableSize::iLeft, left);
    e->Size()->SetNative(TKRPrintableSize::iTop, top);
    e->Size()->SetNative(TKRPrintableSize::iWidth, width);
    e->Size()->SetNative(TKRPrintableSize::iHeight, height);
    e->show();
    return e;
}

} // namespace

// m_savedLocale is declared before m_form, so it is constructed first and captures the default
// locale before the next lines change it.
DemoReport::DemoReport(int count) : m_form(std::make_unique<DemoForm>())
{
    InstallReportEngine();
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    m_ado.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    rides = new TADOQuery(m_form.get());
    rides->setObjectName(QStringLiteral("Ritten"));
    rides->SetConnection(&m_ado);
    // The LIMIT takes the constructor's count, so count decides how many detail lines, and so how
    // many pages, the report produces.
    rides->SetSQLText(QStringLiteral("SELECT rit_id, rit_datum, rit_ophaalplaats, rit_bestemmingplaats, rit_prijs_incl "
                                     "FROM ritten ORDER BY rit_id LIMIT %1").arg(count));
    rides->Open();

    report = new TKorvelRep(m_form.get(), m_form.get());
    report->setObjectName(QStringLiteral("Rapport"));
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->Page()->SetOrientation(poPortrait);
    report->SetUnits(TKRUnit::MM);
    // All four page margins are set to 100 native units.
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        report->Page()->SetNative(i, 100);
    report->SetShowProgress(false);
    report->SetReportTitle(QStringLiteral("Rittenoverzicht"));
    report->SetDataSet(rides);

    TKRBand *title = report->CreateBand(rbTitle);
    title->Size()->SetNative(TKRBandSize::iHeight, 150);
    auto *heading = place(new TKRLabel(m_form.get(), title), 0, 20, 1500, 90);
    heading->SetCaption(QStringLiteral("Rittenoverzicht Korvel Taxi"));
    heading->Font()->SetSize(16);

    TKRBand *header = report->CreateBand(rbPageHeader);
    header->Size()->SetNative(TKRBandSize::iHeight, 70);
    const QStringList captions{QStringLiteral("Rit"), QStringLiteral("Datum"), QStringLiteral("Ophaalplaats"),
                               QStringLiteral("Bestemming"), QStringLiteral("Prijs")};
    // Header captions and detail fields share these left edges, so each caption sits above its
    // column.
    const QList<double> lefts{0, 150, 450, 950, 1550};
    for (int i = 0; i < captions.size(); ++i)
        place(new TKRLabel(m_form.get(), header), lefts[i], 10, 400, 50)->SetCaption(captions[i]);

    TKRBand *detail = report->CreateBand(rbDetail);
    detail->Size()->SetNative(TKRBandSize::iHeight, 50);
    const QStringList fields{QStringLiteral("rit_id"), QStringLiteral("rit_datum"), QStringLiteral("rit_ophaalplaats"),
                             QStringLiteral("rit_bestemmingplaats"), QStringLiteral("rit_prijs_incl")};
    for (int i = 0; i < fields.size(); ++i) {
        // AutoSize first goes off: it would size the field to its caption.
        auto *text = new TKRDBText(m_form.get(), detail);
        text->SetAutoSize(false);
        text->SetDataSet(rides);
        text->SetDataField(fields[i]);
        // Pick-up place and destination (fields 2 and 3) get 480 units of width; the other fields
        // get 295.
        place(text, lefts[i], 5, i == 2 || i == 3 ? 480 : 295, 45);
    }

    TKRBand *footer = report->CreateBand(rbPageFooter);
    footer->Size()->SetNative(TKRBandSize::iHeight, 60);
    // The page number goes in the footer at 1500 units from the left, near the right end of the
    // columns.
    auto *page = place(new TKRSysData(m_form.get(), footer), 1500, 10, 300, 45);
    page->SetData(krsPageNumber);
}

DemoReport::~DemoReport()
{
    // The form owns the query, the bands and the elements. Freeing it here removes the query
    // before m_ado, the last-declared member, which is destroyed first once this body ends.
    m_form.reset();
    QLocale::setDefault(m_savedLocale);
}

} // namespace korvel::test
