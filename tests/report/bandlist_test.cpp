/*
 * Exercises the report band model through a test::ReportFixture, which supplies a form that owns
 * components and a report widget that places them. Most tests build bands with the local helpers
 * and read back the report's BandList, which these tests expect to be up to date after bands are
 * created, retyped, relinked, renamed or deleted. Further checks cover band labels and name
 * prefixes, automatic naming, child chains, refusal of circular links, unit conversion of band
 * sizes, expression-table entries for loop and strings bands, and how loaded elements keep exact
 * lengths.
 */
#include "report/band.h"
#include "report/elements/graphicelements.h"
#include "report/controllerband.h"
#include "report/group.h"
#include "report/report.h"
#include "report_support.h"

#include "expr/environment.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Turns a band list into object names so a whole print order can be compared in one assertion.
QStringList names(const QList<TKRCustomBand *> &bands)
{
    QStringList list;
    for (TKRCustomBand *b : bands)
        list << b->objectName();
    return list;
}

// Creates a band of type T owned by the fixture's form with the report as parent widget, then
// names it; the tests expect such a band to appear in BandList straight away.
template<class T>
T *make(test::ReportFixture &f, const QString &name)
{
    auto *band = new T(f.form.get(), f.report);
    band->setObjectName(name);
    return band;
}

// Adds one link to a child chain; parent may itself be a child band, so repeated calls build
// chains of any depth.
TKRChildBand *childOf(test::ReportFixture &f, TKRCustomBand *parent, const QString &name)
{
    auto *child = make<TKRChildBand>(f, name);
    child->SetParentBand(parent);
    return child;
}

TEST(BandTypes, LabelsAndNamePrefixes)
{
    // Each row pairs a band type with its display label, its naming prefix and whether it spans
    // the full page width instead of one column; only title, page header, page footer, summary and
    // overlay are full width here.
    const struct { TKRBandType type; const char *label; const char *prefix; bool full; } table[] = {
        {rbTitle, "Titel", "TitelBand", true},
        {rbPageHeader, "Pagina kop", "PaginaKopBand", true},
        {rbDetail, "Detail", "DetailBand", false},
        {rbPageFooter, "Pagina voet", "PaginaVoetBand", true},
        {rbSummary, "Samenvatting", "SamenvattingsBand", true},
        {rbGroupHeader, "Groepskop", "GroepHeaderBand", false},
        {rbGroupFooter, "Groepsvoet", "GroepFooterBand", false},
        {rbSubDetail, "Subdetail", "SubDetailBand", false},
        {rbColumnHeader, "Kolomkop", "KolomKopBand", false},
        {rbOverlay, "Overlay", "OverlayBand", true},
        {rbWild, "Wild", "WildBand", false},
        {rbChild, "Child", "RelatieBand", false},
    };
    for (const auto &row : table) {
        EXPECT_EQ(BandTypeLabel(row.type), QString::fromUtf8(row.label));
        EXPECT_EQ(BandNamePrefix(row.type), QString::fromUtf8(row.prefix));
        // The label is streamed on failure so the failing row can be told apart.
        EXPECT_EQ(IsFullWidthType(row.type), row.full) << row.label;
    }
    // Loop and strings bands have no row in the type table, so their label and prefix are read
    // from the objects; the prefix has a space where the label has none.
    TKRLoopBand loop;
    TKRStringsBand strings;
    EXPECT_EQ(loop.TypeLabel(), QStringLiteral("LoopBand"));
    EXPECT_EQ(loop.NamePrefix(), QStringLiteral("Loop Band"));
    EXPECT_EQ(strings.TypeLabel(), QStringLiteral("StringsBand"));
    EXPECT_EQ(strings.NamePrefix(), QStringLiteral("Strings Band"));
}

TEST(CreateBand, NamesWithTheSmallestFreeNumber)
{
    test::ReportFixture f;
    // Names are prefix plus a number, and the number is the smallest one not in use: after
    // DetailBand1 is deleted the next detail band takes 1 again, not 3.
    TKRBand *a = f.report->CreateBand(rbDetail);
    TKRBand *b = f.report->CreateBand(rbDetail);
    EXPECT_EQ(a->objectName(), QStringLiteral("DetailBand1"));
    EXPECT_EQ(b->objectName(), QStringLiteral("DetailBand2"));
    delete a;
    EXPECT_EQ(f.report->CreateBand(rbDetail)->objectName(), QStringLiteral("DetailBand1"));
    EXPECT_EQ(f.report->CreateBand(rbSummary)->objectName(), QStringLiteral("SamenvattingsBand1"));
    // Owned by the form, placed on the report.
    EXPECT_EQ(b->owner(), f.form.get());
    EXPECT_EQ(b->parentWidget(), f.report);
}

TEST(BandSwitches, CreateAndDeleteTheFirstBandOfAType)
{
    test::ReportFixture f;
    // Each switch on Bands() creates the first band of its type when turned on and deletes it when
    // turned off.
    TKorvelRepBands *bands = f.report->Bands();
    EXPECT_FALSE(bands->HasTitle());
    bands->SetHasTitle(true);
    EXPECT_TRUE(bands->HasTitle());
    TKRCustomBand *title = f.report->FindBand(rbTitle);
    bands->SetHasTitle(true); // already there: nothing happens
    // Still one band, so the repeated true added no second title.
    EXPECT_EQ(f.report->BandList().size(), 1);
    EXPECT_EQ(f.report->FindBand(rbTitle), title);
    bands->SetHasTitle(false);
    EXPECT_FALSE(bands->HasTitle());
    EXPECT_TRUE(f.report->BandList().isEmpty());
}

// A report with title, page header and footer, column header, two nested
// groups with footers, a sub-detail printed before and one after the
// detail, and child chains.
TEST(RebuildBandList, OrdersBandsForPrinting)
{
    test::ReportFixture f;
    // Created in an order unlike the print order on purpose.
    auto *footer = make<TKRBand>(f, "PageFooter");
    footer->SetBandType(rbPageFooter);
    auto *summary = make<TKRBand>(f, "Summary");
    summary->SetBandType(rbSummary);
    auto *detail = make<TKRBand>(f, "Detail");
    detail->SetBandType(rbDetail);
    auto *after = make<TKRSubDetail>(f, "SubAfter");
    auto *outer = make<TKRGroup>(f, "Outer");
    auto *inner = make<TKRGroup>(f, "Inner");
    auto *outerFooter = make<TKRBand>(f, "OuterFooter");
    auto *innerFooter = make<TKRBand>(f, "InnerFooter");
    outer->SetFooterBand(outerFooter);
    inner->SetFooterBand(innerFooter);
    auto *before = make<TKRSubDetail>(f, "SubBefore");
    before->SetPrintBefore(true);
    auto *colHeader = make<TKRBand>(f, "ColumnHeader");
    colHeader->SetBandType(rbColumnHeader);
    auto *title = make<TKRBand>(f, "Title");
    title->SetBandType(rbTitle);
    auto *header = make<TKRBand>(f, "PageHeader");
    header->SetBandType(rbPageHeader);
    auto *wild = make<TKRBand>(f, "Wild");
    wild->SetBandType(rbWild);
    auto *detailChild = childOf(f, detail, "DetailChild");
    childOf(f, detailChild, "DetailGrandChild");
    childOf(f, title, "TitleChild");
    childOf(f, after, "SubAfterChild");

    // Assigning a band as a group footer retypes it, and groups and sub-details given no master
    // default to the report itself.
    EXPECT_EQ(outerFooter->BandType(), rbGroupFooter);
    EXPECT_EQ(outer->Master(), f.report);
    EXPECT_EQ(before->Master(), f.report);

    // Expected order: page header, title with its chain, column header, groups outer to inner, the
    // print-before sub-detail, detail with its chain, the later sub-detail with its child, footers
    // inner to outer, summary, page footer, then the wild band.
    EXPECT_EQ(names(f.report->BandList()),
              QStringList({"PageHeader", "Title", "TitleChild", "ColumnHeader", "Outer", "Inner", "SubBefore",
                           "Detail", "DetailChild", "DetailGrandChild", "SubAfter", "SubAfterChild",
                           "InnerFooter", "OuterFooter", "Summary", "PageFooter", "Wild"}));

    // Arranged one below the other from the top margin, column or full width.
    int y = int(std::nearbyint(100 / 254.0 * 96));
    // The start value 100 / 254 * 96 = 37.8 rounds to 38 pixels; each band's y must equal that
    // plus the heights of all bands above it, so any gap or overlap fails.
    for (TKRCustomBand *band : f.report->BandList()) {
        EXPECT_EQ(band->y(), y) << band->objectName().toStdString();
        y += band->height();
    }
    // A full-width band starts at the left edge computed the same way.
    EXPECT_EQ(title->x(), int(std::nearbyint(100 / 254.0 * 96)));
}

TEST(RebuildBandList, GroupsAndMembersFollowComponentOrder)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    detail->SetBandType(rbDetail);
    // B is created before A, so component order, not name, puts B first.
    auto *second = make<TKRSubDetail>(f, "B");
    auto *first = make<TKRSubDetail>(f, "A");
    EXPECT_EQ(names(f.report->BandList()), QStringList({"Detail", "B", "A"}));
    // Moving a component changes the run order.
    f.form->setComponentIndex(first, 0);
    f.report->RebuildBandList();
    EXPECT_EQ(names(f.report->BandList()), QStringList({"Detail", "A", "B"}));
    Q_UNUSED(second);
}

TEST(RebuildBandList, NestedSubDetailRegistersItsHeaderAndFooter)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    detail->SetBandType(rbDetail);
    auto *sub = make<TKRSubDetail>(f, "Sub");
    // Turning on a sub-detail's header and footer creates bands typed as group header and footer,
    // named with those prefixes.
    sub->Bands()->SetHasHeader(true);
    sub->Bands()->SetHasFooter(true);
    auto *nested = make<TKRSubDetail>(f, "Nested");
    // Nested is mastered by Sub, so the list puts it between Sub's header and footer.
    nested->SetMaster(sub);
    EXPECT_EQ(sub->HeaderBand()->BandType(), rbGroupHeader);
    EXPECT_EQ(sub->FooterBand()->BandType(), rbGroupFooter);
    EXPECT_EQ(names(f.report->BandList()),
              QStringList({"Detail", "GroepHeaderBand1", "Sub", "Nested", "GroepFooterBand1"}));
    // Turning the footer off removes that band from the list while the header stays.
    sub->Bands()->SetHasFooter(false);
    EXPECT_FALSE(sub->Bands()->HasFooter());
    EXPECT_EQ(names(f.report->BandList()), QStringList({"Detail", "GroepHeaderBand1", "Sub", "Nested"}));
}

TEST(ChildBands, HasChildFollowsTheBandList)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    EXPECT_FALSE(detail->HasChild());
    // Turning the switch on creates an unnamed child band, owned by the form and linked back to
    // this band.
    detail->SetHasChild(true);
    ASSERT_TRUE(detail->HasChild());
    TKRChildBand *child = detail->ChildBand();
    EXPECT_EQ(child->ParentBand(), detail);
    EXPECT_EQ(child->BandType(), rbChild);
    EXPECT_EQ(child->owner(), f.form.get());
    EXPECT_TRUE(child->objectName().isEmpty());
    EXPECT_FALSE(child->HasChild());
    detail->SetHasChild(false);
    EXPECT_FALSE(detail->HasChild());
}

TEST(ChildBands, RemovingAChildKeepsTheGrandchildOnTheBand)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    auto *child = childOf(f, detail, "Child");
    auto *grand = childOf(f, child, "Grand");
    // With Detail → Child → Grand, turning off the child removes Child but links Grand to Detail,
    // so HasChild stays true.
    detail->SetHasChild(false);
    EXPECT_TRUE(detail->HasChild());
    EXPECT_EQ(detail->ChildBand(), grand);
    EXPECT_EQ(grand->ParentBand(), detail);
}

TEST(ChildBands, DeletingTheParentClearsTheReference)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    auto *child = childOf(f, detail, "Child");
    // Deleting a parent leaves the child in the list with a null parent instead of deleting it.
    delete detail;
    EXPECT_EQ(child->ParentBand(), nullptr);
    EXPECT_EQ(names(f.report->BandList()), QStringList({"Child"}));
}

TEST(ChildBands, WidthFollowsTheTopMostParent)
{
    test::ReportFixture f;
    // With two columns, column bands get half the printable width while full-width types keep all
    // of it.
    f.report->Page()->SetColumns(2);
    auto *title = make<TKRBand>(f, "Title");
    title->SetBandType(rbTitle);
    auto *detail = make<TKRBand>(f, "Detail");
    auto *titleChild = childOf(f, title, "TitleChild");
    auto *grand = childOf(f, titleChild, "Grand");
    auto *detailChild = childOf(f, detail, "DetailChild");
    // A child chain takes its effective type, and so its width, from the top-most band that is not
    // a child.
    EXPECT_EQ(grand->EffectiveBandType(), rbTitle);
    EXPECT_EQ(grand->width(), title->width());
    EXPECT_EQ(detailChild->width(), detail->width());
    EXPECT_LT(detail->width(), title->width());
    // 190 mm between the margins in pixels, halved (no column space).
    const int full = f.report->width() - int(std::nearbyint(200 / 254.0 * 96));
    EXPECT_EQ(title->width(), full);
    EXPECT_EQ(detail->width(), full / 2);
}

TEST(FooterBand, RetypesTheAssignedBand)
{
    test::ReportFixture f;
    auto *group = make<TKRGroup>(f, "Group");
    auto *band = make<TKRBand>(f, "Band");
    band->SetBandType(rbDetail);
    // A detail band assigned as footer becomes a group footer; deleting it clears the group's
    // reference.
    group->SetFooterBand(band);
    EXPECT_EQ(band->BandType(), rbGroupFooter);
    EXPECT_EQ(group->FooterBand(), band);
    delete band;
    EXPECT_EQ(group->FooterBand(), nullptr);
}

TEST(CircularLinks, AreRefusedAndTheOldValueStays)
{
    test::ReportFixture f;
    auto *a = make<TKRChildBand>(f, "A");
    auto *b = childOf(f, a, "B");
    auto *c = childOf(f, b, "C");
    // Each setter refuses a value that would close a loop and keeps the previous value; a had no
    // parent, so it stays null.
    a->SetParentBand(c); // a → c → b → a
    EXPECT_EQ(a->ParentBand(), nullptr);
    a->SetParentBand(a);
    EXPECT_EQ(a->ParentBand(), nullptr);

    auto *x = make<TKRBand>(f, "X");
    auto *y = make<TKRBand>(f, "Y");
    // x → y is accepted; y → x would close a loop, and x → x is refused with y kept.
    x->SetLinkBand(y);
    y->SetLinkBand(x);
    EXPECT_EQ(y->LinkBand(), nullptr);
    x->SetLinkBand(x);
    EXPECT_EQ(x->LinkBand(), y);

    auto *s1 = make<TKRSubDetail>(f, "S1");
    auto *s2 = make<TKRSubDetail>(f, "S2");
    auto *s3 = make<TKRLoopBand>(f, "S3");
    s2->SetMaster(s1);
    s3->SetMaster(s2);
    // s1 → s3 would close s1 → s3 → s2 → s1, so s1 keeps its default master, the report.
    s1->SetMaster(s3);
    EXPECT_EQ(s1->Master(), f.report);
    s1->SetMaster(s1);
    EXPECT_EQ(s1->Master(), f.report);

    auto *group = make<TKRGroup>(f, "G");
    group->SetMaster(x); // a plain band cannot be a master
    EXPECT_EQ(group->Master(), f.report);
    // A sub-detail is accepted as a group master.
    group->SetMaster(s1);
    EXPECT_EQ(group->Master(), s1);
}

TEST(BandSize, FollowsTheControlAndTheUnits)
{
    test::ReportFixture f;
    auto *band = make<TKRBand>(f, "Band");
    // A new band is 40 pixels high; its size takes that on placement.
    EXPECT_EQ(band->height(), 40);
    // 40 px at 96 per inch is 40 / 96 * 25.4 = 10.58, so sizes are reported in millimetres before
    // units are changed.
    EXPECT_NEAR(band->Size()->Height(), 40 / 96.0 * 25.4, 1e-9);
    band->Size()->SetHeight(25.4);
    // 25.4 mm is one inch, which is 96 pixels.
    EXPECT_EQ(band->height(), 96);
    band->SetHeight(48); // the designer drags the edge
    // The dragged 48 px flows back into the size: 48 / 96 * 25.4 = 12.7 mm.
    EXPECT_NEAR(band->Size()->Height(), 12.7, 1e-9);
    // At zoom 200 the same 12.7 mm draws as 96 px, so the stored size, not the pixel height, is
    // what survives a zoom change.
    f.report->SetZoom(200);
    EXPECT_EQ(band->height(), 96);
    EXPECT_NEAR(band->Size()->Height(), 12.7, 1e-9);
    f.report->SetUnits(TKRUnit::Inches);
    // Changing units only changes the reported figure: 12.7 mm is 0.5 inch.
    EXPECT_NEAR(band->Size()->Height(), 0.5, 1e-9);
}

TEST(LoopValues, AreNamedAfterTheBandInTheExpressionTable)
{
    test::ReportFixture f;
    auto *loop = make<TKRLoopBand>(f, "L1");
    // A loop band with print count 3 gets an entry named after the band whose expression is the
    // text 3.
    loop->SetPrintCount(3);
    TKREvEnvironment *env = f.report->Functions();
    ASSERT_GE(env->IndexOf(QStringLiteral("L1")), 0);
    EXPECT_EQ(env->Entry(env->IndexOf(QStringLiteral("L1")))->Expression(), QStringLiteral("3"));
    // Renaming the band moves its entry to the new name.
    loop->setObjectName(QStringLiteral("L2"));
    EXPECT_LT(env->IndexOf(QStringLiteral("L1")), 0);
    EXPECT_GE(env->IndexOf(QStringLiteral("L2")), 0);

    auto *strings = make<TKRStringsBand>(f, "S");
    // A strings band's entry holds two single quotes; a sub-detail gets no entry under either
    // spelling, and deleting a band removes its entry.
    EXPECT_EQ(env->Entry(env->IndexOf(QStringLiteral("S")))->Expression(), QStringLiteral("''"));
    auto *sub = make<TKRSubDetail>(f, "Sub");
    EXPECT_LT(env->IndexOf(QStringLiteral("SUB")), 0);
    EXPECT_LT(env->IndexOf(QStringLiteral("Sub")), 0);
    delete strings;
    EXPECT_LT(env->IndexOf(QStringLiteral("S")), 0);
    Q_UNUSED(sub);
}

TEST(Placement, BandOnABandLandsOnTheReport)
{
    test::ReportFixture f;
    auto *detail = make<TKRBand>(f, "Detail");
    // Asking for a band as the parent widget of another band places the new one on the report
    // instead.
    auto *other = new TKRBand(f.form.get(), detail);
    EXPECT_EQ(other->parentWidget(), f.report);
    EXPECT_TRUE(f.report->BandList().contains(other));
    // Detaching the band from its parent drops it from the list before it is deleted.
    other->setParent(nullptr);
    EXPECT_FALSE(f.report->BandList().contains(other));
    delete other;
}

} // namespace

namespace {

// What the component-stream reader does: pixels first, then "Values",
// then loaded() once the Loading state is gone.
TEST(Loading, ElementTakesItsExactLengthsFromValues)
{
    test::ReportFixture f;
    TKRBand *band = f.report->CreateBand(rbDetail);
    auto *element = new TKRShape(f.form.get(), band);
    element->setState(Component::Loading, true);
    element->SetBounds(38, 19, 76, 19);
    // The size's first property reads a list of four numbers; left 100 and width 200 in native
    // units, 254 to the inch, give 100 / 254 * 96 = 37.8 and 200 / 254 * 96 = 75.6, matching the
    // 38 and 76 pixels passed to SetBounds.
    element->Size()->definedProperties()[0].read(QVariantList{50.0, 100.0, 50.0, 200.0});
    element->setState(Component::Loading, false);
    element->loaded();
    // The exact native values survive loaded() and are not recomputed from the rounded pixels.
    EXPECT_DOUBLE_EQ(element->Size()->Native(TKRPrintableSize::iLeft), 100);
    EXPECT_DOUBLE_EQ(element->Size()->Native(TKRPrintableSize::iWidth), 200);
    EXPECT_EQ(element->x(), 38);
    EXPECT_EQ(element->width(), 76);

    // Without "Values" the pixels of the file are used.
    auto *old = new TKRShape(f.form.get(), band);
    old->setState(Component::Loading, true);
    old->SetBounds(10, 5, 40, 20);
    old->setState(Component::Loading, false);
    old->loaded();
    EXPECT_EQ(old->geometry(), QRect(10, 5, 40, 20));
    // Without Values the width comes from the pixels: 40 / 96 * 254 = 105.83 native units.
    EXPECT_NEAR(old->Size()->Native(TKRPrintableSize::iWidth), 40 / 96.0 * 254, 1e-9);
}

} // namespace
