/*
 * Checks the design-time report: class registration, design background data, regrouping bands by
 * dragging, ResetDesign, script events run outside a print run, the link to the design owner,
 * printer lookup by name and band decorations. DesignModel installs a recording user prompt before
 * it builds a TDesignKorvelReport on an OwnerForm, and on teardown destroys the form before
 * removing the prompt, so any message raised while the report and its bands are deleted still
 * reaches the recorder. Small TKRDesignOwner subclasses switch scripts, band names and script
 * markers on and off for the report to query.
 */
#include "report_support.h"

#include "platform/classregistry.h"
#include "platform/userprompt.h"
#include "report/design/classregistration.h"
#include "report/design/designbands.h"
#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "report/elements/textelements.h"

#include <QImage>
#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// A designable report on a form, with message boxes recorded.
struct DesignModel
{
    DesignModel()
    {
        // The prompt is installed before the report exists, so anything the report shows from its
        // constructor onward is recorded.
        setUserPrompt(&prompt);
        report = new TDesignKorvelReport(form.get(), form.get());
        // Script section headers address the report by this object name, as the AfterPreview
        // section in the error test does.
        report->setObjectName("KorvelReport");
    }
    ~DesignModel()
    {
        // The form owns the report and its bands, so resetting it deletes them while the recording
        // prompt is still installed.
        form.reset();
        setUserPrompt(nullptr);
    }
    template<class Band>
    Band *band(const QString &name, int top)
    {
        // Builds a band of the given class with the report as parent, makes the report its master
        // and sets its top; x is left as the band chose it.
        auto *b = new Band(form.get(), report);
        b->setObjectName(name);
        b->SetMaster(report);
        b->move(b->x(), top);
        return b;
    }

    std::unique_ptr<OwnerForm> form = std::make_unique<OwnerForm>();
    TDesignKorvelReport *report = nullptr;
    RecordingPrompt prompt;
};

// --- class registry ------------------------------------------------------------------------------------------

TEST(DesignClassRegistration, RegistersTheStartupClassesInOrderUnderTheirOwnNames)
{
    RegisterReportClasses();
    // Registration must be repeatable without adding or reordering classes.
    RegisterReportClasses(); // a second call changes nothing
    ClassRegistry &registry = ClassRegistry::instance();
    EXPECT_TRUE(registry.missingStartupClasses().isEmpty()) << registry.missingStartupClasses().join(", ").toStdString();
    // This holds only if the startup list has 57 names and the registry lists those first, in the
    // same order.
    EXPECT_EQ(registry.classNames().mid(0, 57), ClassRegistry::startupClassNames());

    // Each name creates an object of the class written back under that name.
    OwnerForm form;
    for (const QString &name : ClassRegistry::startupClassNames()) {
        SCOPED_TRACE(name.toStdString());
        // Each class is created with the form as both owner and parent, its streamed class name is
        // compared with the registry name, and the object is deleted before the next name.
        QObject *object = registry.create(name, &form, &form);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(streamClassName(object), name);
        delete object;
    }
}

TEST(DesignClassRegistration, BandsReadIntoAReportLandOnIt)
{
    RegisterReportClasses();
    DesignModel m;
    // A band created by the registry with the report as parent must join the report's BandList and
    // carry design band settings.
    QObject *band = ClassRegistry::instance().create("TKRDesignBand", m.form.get(), m.report);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(m.report->BandList().contains(qobject_cast<TKRCustomBand *>(band)));
    EXPECT_NE(TKRDesignBandSettings::from(band), nullptr);
}

// --- design background ---------------------------------------------------------------------------------------

TEST(DesignBitmap, DataRoundTripAndGarbage)
{
    TKRDesignBitmap bitmap;
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    bitmap.SetImage(image);
    const QByteArray data = bitmap.ToData();
    ASSERT_GT(data.size(), 4);
    // The data begins with a four-byte little-endian length of everything after it, then the "BM"
    // bitmap header: with 7 × 5 pixels the length equals data.size() - 4.
    EXPECT_EQ(quint32(quint8(data[0]) | quint8(data[1]) << 8 | quint8(data[2]) << 16 | quint8(data[3]) << 24),
              quint32(data.size() - 4));
    EXPECT_EQ(data.mid(4, 2), "BM");

    TKRDesignBitmap copy;
    copy.LoadFromData(data);
    EXPECT_EQ(copy.Image().size(), QSize(7, 5));
    EXPECT_EQ(copy.Image().pixelColor(3, 3), QColor(Qt::red));

    // Each bad input has no length prefix or a prefix that does not match the bytes after it.
    for (const QByteArray &bad : {QByteArray(), QByteArray("\x10\x00\x00\x00", 4), QByteArray("\xff\xff\xff\x7f" "BMxx", 8)}) {
        copy.LoadFromData(bad);
        // A failed load leaves the bitmap empty instead of keeping the earlier picture.
        EXPECT_TRUE(copy.IsEmpty());
    }
    // An empty bitmap writes no data at all, not even a length.
    EXPECT_TRUE(copy.ToData().isEmpty());
}

// --- design-time reordering ----------------------------------------------------------------------------------

TEST(DesignReorder, DraggedGroupMovesBeforeTheFirstPeerBelowIt)
{
    DesignModel m;
    auto *a = m.band<TKRDesignGroup>("A", 0);
    auto *b = m.band<TKRDesignGroup>("B", 100);
    auto *c = m.band<TKRDesignGroup>("C", 200);
    auto *sub = m.band<TKRDesignSubdetail>("S", 150); // another class: not a peer
    // Moves reach a band at once only while it is on screen.
    m.form->show();
    // The tops are set again after show() so the positions take effect now and the first order
    // check sees them.
    for (auto [band, top] : {std::pair<QWidget *, int>{a, 0}, {b, 100}, {c, 200}, {sub, 150}})
        band->move(band->x(), top);
    // Reads the order of the four bands in the form's component list, ignoring everything else on
    // the form.
    auto order = [&] {
        QStringList names;
        for (QObject *o : m.form->components())
            if (o == a || o == b || o == c || o == sub)
                names.append(o->objectName());
        return names;
    };
    ASSERT_EQ(order(), QStringList({"A", "B", "C", "S"}));

    // While the mover flag is set, moving A to 150 puts it before C, the first group below it at
    // 200, so the order is B, A, C. At 250 it goes after C, and at 50 back before B. S at 150 is a
    // subdetail, not a group, so it never counts as a peer and stays last.
    a->SetCompMoverMoving(true);
    a->move(a->x(), 150);
    EXPECT_EQ(order(), QStringList({"B", "A", "C", "S"}));
    a->move(a->x(), 250);
    EXPECT_EQ(order(), QStringList({"B", "C", "A", "S"}));
    a->move(a->x(), 50);
    EXPECT_EQ(order(), QStringList({"A", "B", "C", "S"}));
    a->move(a->x(), 250);
    // Clearing the flag acts as the drop, and the report's BandList must now hold the groups in
    // the new order.
    a->SetCompMoverMoving(false);
    // The drop puts the groups in their new print order.
    QStringList groups;
    for (TKRCustomBand *band : m.report->BandList())
        if (qobject_cast<TKRGroup *>(band))
            groups.append(band->objectName());
    EXPECT_EQ(groups, QStringList({"B", "C", "A"}));
    // A is dragged back to the top with the flag on, so the order is A, B, C again before the last
    // check.
    a->SetCompMoverMoving(true);
    a->move(a->x(), 0);
    a->SetCompMoverMoving(false);

    // Without the flag a move leaves the order alone.
    c->move(c->x(), 0);
    EXPECT_EQ(order(), QStringList({"A", "B", "C", "S"}));
}

// --- ResetDesign -----------------------------------------------------------------------------------------------

TEST(DesignReset, ClearsScriptLinksAndReportSettings)
{
    DesignModel m;
    auto *group = m.band<TKRDesignGroup>("Groep", 0);
    // A footer, a child band and a link band give ResetDesign one of each kind of band link to
    // clear.
    auto *footer = new TKRDesignBand(m.form.get(), m.report);
    group->SetFooterBand(footer);
    auto *child = new TKRDesignChildBand(m.form.get(), m.report);
    child->SetParentBand(footer);
    auto *other = new TKRDesignBand(m.form.get(), m.report);
    footer->SetLinkBand(other);
    // A script section names the group, so the script must go as well as the links.
    m.report->SetScript({"[Groep.BeforePrint]", "RETURN(FALSE)"});
    m.report->Page()->SetColumns(3);
    m.report->LabelSettings()->SetFirstLabel(5);
    m.report->SetReportTitle("Titel");
    m.report->SetDescription({"Omschrijving"});
    m.report->Frame()->SetWidth(4);
    m.report->Frame()->SetDrawTop(true);
    m.report->Frame()->SetDrawLeft(true);

    // ResetDesign must clear the script and band links, detach the group from its master, and
    // return columns to 1, first label to 0, title and description to empty, and the frame to
    // width 1 with no sides.
    m.report->ResetDesign();
    EXPECT_TRUE(m.report->Script().isEmpty());
    EXPECT_EQ(group->FooterBand(), nullptr);
    EXPECT_EQ(group->Master(), nullptr);
    EXPECT_EQ(child->ParentBand(), nullptr);
    EXPECT_EQ(footer->LinkBand(), nullptr);
    EXPECT_EQ(m.report->Page()->Columns(), 1);
    EXPECT_EQ(m.report->LabelSettings()->FirstLabel(), 0);
    EXPECT_TRUE(m.report->ReportTitle().isEmpty());
    EXPECT_TRUE(m.report->Description().isEmpty());
    EXPECT_EQ(m.report->Frame()->Width(), 1);
    EXPECT_FALSE(m.report->Frame()->AnyFrame());
}

// --- ScriptEvent outside a run ----------------------------------------------------------------------------------

class Owner : public TKRDesignOwner
{
public:
    // Lets each case decide whether the report may run scripts.
    bool ScriptsEnabled() const override { return scripts; }
    bool scripts = true;
};

// A QObject owner, so the report can notice when the owner is destroyed.
class ObjectOwner : public QObject, public TKRDesignOwner
{
};

struct ScriptCase
{
    const char *name;
    QStringList script;
    bool scriptsEnabled;
    // Empty when ScriptEvent must return no value.
    std::optional<int> result; // nullopt: no result
};

class ScriptEventTest : public ::testing::TestWithParam<ScriptCase>
{
};

TEST_P(ScriptEventTest, FindsAndRunsTheSection)
{
    const ScriptCase &c = GetParam();
    DesignModel m;
    auto *band = new TKRDesignBand(m.form.get(), m.report);
    band->setObjectName("DetailBand");
    Owner owner;
    owner.scripts = c.scriptsEnabled;
    m.report->SetDesignOwner(&owner);
    m.report->SetScript(c.script);

    // ScriptEvent looks up the section named after the band and the event; no value comes back
    // when no section matches, the section has no code, or scripts are switched off.
    const std::optional<TKREvValue> v = m.report->ScriptEvent(band, "BeforePrint");
    ASSERT_EQ(v.has_value(), c.result.has_value());
    if (c.result) {
        EXPECT_EQ(v->kind, rkInteger);
        EXPECT_EQ(v->intValue, *c.result);
    }
    // None of these cases is an error, so no message box may appear.
    EXPECT_TRUE(m.prompt.shown.isEmpty());
    // Owner is declared after m and so is destroyed first; clearing the link stops the report from
    // keeping a pointer to it while m is torn down.
    m.report->SetDesignOwner(nullptr);
}

// Header names match regardless of case. In BlankSection the matching section holds only blank
// lines before the next header, so RETURN(1) belongs to the X section and gives no value for
// DetailBand.
INSTANTIATE_TEST_SUITE_P(
    Sections, ScriptEventTest,
    ::testing::Values(ScriptCase{"Runs", {"[DetailBand.BeforePrint]", "RETURN(7)"}, true, 7},
                      ScriptCase{"HeaderCaseIgnored", {"[DETAILBAND.beforeprint]", "RETURN(3)"}, true, 3},
                      ScriptCase{"OtherEvent", {"[DetailBand.AfterPrint]", "RETURN(7)"}, true, std::nullopt},
                      ScriptCase{"BlankSection", {"[DetailBand.BeforePrint]", "   ", "", "[X.BeforePrint]", "RETURN(1)"},
                                 true, std::nullopt},
                      ScriptCase{"ScriptsOff", {"[DetailBand.BeforePrint]", "RETURN(7)"}, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesignScriptEvent, ErrorOutsideARunIsShownAtOnce)
{
    DesignModel m;
    m.report->SetScript({"[KorvelReport.AfterPreview]", "BREAKLOOP"});
    // BREAKLOOP outside a LOOP fails, so no value is returned, and outside a run the error is
    // shown through the prompt straight away.
    EXPECT_FALSE(m.report->ScriptEvent(m.report, "AfterPreview").has_value());
    ASSERT_EQ(m.prompt.shown.size(), 1);
    EXPECT_EQ(m.prompt.shown[0].text, "Script error on line 0: BREAKLOOP outside of LOOP block\nLine 0: \"BREAKLOOP\"");
    // The shown text is also kept as LastRunError, and the report stays available afterwards.
    EXPECT_EQ(m.report->LastRunError(), m.prompt.shown[0].text);
    EXPECT_TRUE(m.report->Available());
}

TEST(DesignOwnerLink, AnOwnerThatIsGoneIsNotAsked)
{
    DesignModel m;
    auto owner = std::make_unique<ObjectOwner>();
    m.report->SetDesignOwner(owner.get());
    EXPECT_EQ(m.report->DesignOwner(), owner.get());
    // Once the owner object is destroyed, DesignOwner() returns null instead of the old pointer.
    owner.reset();
    EXPECT_EQ(m.report->DesignOwner(), nullptr);
}

TEST(DesignPrinterName, UnknownNameLeavesTheSelection)
{
    DesignModel m;
    m.report->PrinterSettings()->SetPrinterIndex(-1);
    // An unknown name leaves the printer index at -1 and the name empty.
    m.report->SetPrinterName("Geen printer met deze naam");
    EXPECT_EQ(m.report->PrinterSettings()->PrinterIndex(), -1);
    EXPECT_TRUE(m.report->PrinterName().isEmpty());
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!installed.isEmpty()) {
        // Names are matched regardless of case, and the name read back is the installed printer's
        // own spelling; this part runs only when a printer is installed.
        m.report->SetPrinterName(installed.last().toUpper());
        EXPECT_EQ(m.report->PrinterName(), installed.last());
    }
}

} // namespace
} // namespace korvel::test

// --- design-surface decorations -------------------------------------------------------------------------------

namespace korvel::test {
namespace {

// Answers the report's questions about band names and script markers from two switches the test
// flips.
class DecorationOwner : public TKRDesignOwner
{
public:
    bool ShowBandNames() const override { return names; }
    bool ShowScriptMarkers() const override { return markers; }
    bool names = false;
    bool markers = false;
};

// Pixels that differ between two pictures of the same size, inside area.
int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    // Counts pixels with different values inside area, bounds included; both images must be at
    // least as large as the area.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(DesignDecorations, BandNameAndScriptMarkerOnlyWhenTheDesignerAsks)
{
    DesignModel m;
    auto *band = new TKRDesignBand(m.form.get(), m.report);
    band->setObjectName("DetailBand");
    DecorationOwner owner;
    m.report->SetDesignOwner(&owner);
    // More than 200 pixels of width keeps the marker area, which starts 40 pixels from the right
    // edge, clear of the 120-pixel name area.
    ASSERT_GT(band->width(), 200);
    const QRect nameArea(0, 0, 120, 16);
    const QRect markerArea(band->width() - 40, 0, 40, 20);

    const QImage plain = band->grab().toImage();
    owner.names = true;
    const QImage named = band->grab().toImage();
    EXPECT_GT(differingPixels(plain, named, nameArea), 10);
    // Turning on band names alters only the name corner; the marker corner stays identical.
    EXPECT_EQ(differingPixels(plain, named, markerArea), 0);

    owner.markers = true;
    // Markers are on, but with no script section for this band nothing is drawn yet.
    EXPECT_EQ(differingPixels(named, band->grab().toImage(), markerArea), 0); // no section yet
    // The section header is lower case and still matches DetailBand, so the marker appears.
    m.report->SetScript({"[detailband.AfterPrint]", "SETVAR('x', 1)"});
    const QImage marked = band->grab().toImage();
    EXPECT_GT(differingPixels(named, marked, markerArea), 3);

    // The background picture is drawn at its offset.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    band->DesignBackground()->SetImage(picture);
    band->SetDesignBackgroundDX(150);
    band->SetDesignBackgroundDY(30);
    const QImage withBackground = band->grab().toImage();
    // The 20 × 10 picture is drawn from (150, 30), so (155, 35) falls inside it and (145, 35) lies
    // just to its left.
    EXPECT_EQ(withBackground.pixelColor(155, 35), QColor(Qt::blue));
    EXPECT_NE(withBackground.pixelColor(145, 35), QColor(Qt::blue));
    m.report->SetDesignOwner(nullptr);
}

} // namespace
} // namespace korvel::test
