/*
 * Builds a report with page header, title, group, detail, summary and page footer bands holding
 * labels, data text, an expression, a line, a grid and a check box, shows it on its form and grabs
 * the picture the designer draws. The picture is saved to the temp folder and checked by counting
 * pixels of given colours for the ruler lines and the margin line, and the band list is checked
 * for print order and its top position.
 */
#include "report/band.h"
#include "report/elements/customlabel.h"
#include "report/elements/graphicelements.h"
#include "report/elements/textelements.h"
#include "report/group.h"
#include "report/report.h"
#include "report_support.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Counts the pixels in area, bounds included, whose RGB value equals colour; the alpha byte is
// masked off on both sides.
int countColour(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// A report with its bands and elements, drawn as the designer shows it.
TEST(DesignSurface, ShowsRulersMarginsBandsAndElements)
{
    test::ReportFixture f;
    TKorvelRep *report = f.report;
    report->CreateBand(rbPageHeader);
    TKRBand *title = report->CreateBand(rbTitle);
    TKRBand *detail = report->CreateBand(rbDetail);
    auto *group = new TKRGroup(f.form.get(), report);
    group->setObjectName(QStringLiteral("GroepHeaderBand1"));
    report->CreateBand(rbSummary);
    report->CreateBand(rbPageFooter)->Frame()->SetDrawTop(true);

    auto *heading = new TKRLabel(f.form.get(), title);
    heading->setObjectName(QStringLiteral("Kop"));
    heading->Font()->SetSize(16);
    heading->Font()->SetStyle(fsBold);
    heading->SetCaption(QStringLiteral("Ritoverzicht juli 2026"));
    heading->SetBounds(20, 8, 0, 0);

    auto *place = new TKRDBText(f.form.get(), detail);
    place->SetDataField(QStringLiteral("rit_ophaalplaats"));
    place->SetBounds(20, 10, 0, 0);
    auto *price = new TKRExpr(f.form.get(), detail);
    price->SetExpression(QStringLiteral("SUM(rit_prijs_incl)"));
    price->SetBounds(300, 10, 0, 0);
    auto *line = new TKRShape(f.form.get(), detail);
    line->SetShape(krsHorLine);
    line->SetBounds(20, 30, 600, 8);
    auto *grid = new TKRPGrid(f.form.get(), group);
    grid->SetBounds(500, 4, 150, 30);
    grid->SetFirstRowColor(0xE0E0E0);
    auto *box = new TKRPCheckBox(f.form.get(), group);
    box->SetBounds(20, 10, 17, 17);

    f.form->resize(report->size());
    f.form->show();
    const QImage image = report->grab().toImage();
    // The picture is written out only for inspection; the test does not read it back.
    image.save(QDir::temp().filePath(QStringLiteral("korvel_report_design.png")));

    ASSERT_EQ(image.size(), report->size());
    // Major ruler lines (every centimetre) in the light grey of the design pens.
    EXPECT_GT(countColour(image, QRect(0, 0, image.width(), 30), qRgb(0xF0, 0xF0, 0xF0)), 100);
    // The dotted margin line in its blue.
    const int margin = int(std::nearbyint(100 / 254.0 * 96));
    EXPECT_GT(countColour(image, QRect(margin - 1, 400, 3, 500), qRgb(0x80, 0x80, 0xFF)), 20);
    // Bands stack from the top margin in print order.
    QStringList order;
    for (TKRCustomBand *b : report->BandList())
        order << b->TypeLabel();
    // The group was created after the detail band yet must come before it, so BandList follows
    // print order and not creation order.
    EXPECT_EQ(order, QStringList({"Pagina kop", "Titel", "Groepskop", "Detail", "Samenvatting", "Pagina voet"}));
    // The first band starts at the top margin, 38 pixels down.
    EXPECT_EQ(report->BandList().first()->y(), margin);
}

} // namespace
