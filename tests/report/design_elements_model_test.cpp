/*
 * Checks the design-time elements and helpers: where rotated text is anchored and how degrees
 * wrap, how macro lines expand, expression captions after a design run, rich text storage through
 * the defined-property list, the plain and design control factories, and declared property
 * defaults. Each test builds its elements directly, or on a ReportFixture's form, and reads
 * results back through getters, grabbed widget pixels or meta-object data. The caption and
 * rich-text tests rely on BeginDesignRun and EndDesignRun being called in that order around the
 * checks.
 */
#include "report_support.h"

#include "report/band.h"
#include "report/controllerband.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/factories.h"
#include "report/group.h"

#include <QTextBlock>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>

namespace korvel::test {
namespace {

// --- rotated text geometry ------------------------------------------------------------------------------

// The corners of a w × h text cell rotated counter-clockwise around its
// top-left corner, moved by the origin offset, must have their bounding box
// at (0, 0): the offset puts the text's box at the element's corner.
TEST(RotatedText, OriginPutsTheRotatedBoxAtTheElementCorner)
{
    constexpr int W = 120, H = 30;
    // The angles sit on each quadrant boundary and one tenth to either side of it (899, 900, 901
    // and so on), so the origin must switch correctly at 90°, 180° and 270°; both 0 and 3600 must
    // also put the box at the corner.
    for (int tenths : {0, 1, 450, 899, 900, 901, 1350, 1800, 1801, 2250, 2700, 2701, 3150, 3599, 3600}) {
        const QPoint origin = RotatedTextOrigin(tenths, W, H);
        QTransform t;
        t.translate(origin.x(), origin.y());
        // The angle is negated because QTransform::rotate turns clockwise in Qt's y-down
        // coordinates, and the element turns its text counter-clockwise.
        t.rotate(-tenths / 10.0);
        const QRectF box = t.mapRect(QRectF(0, 0, W, H));
        // A tolerance of one pixel is needed because the origin is an integer QPoint while corners
        // at angles such as 45° land on fractional coordinates.
        EXPECT_NEAR(box.left(), 0, 1.0) << tenths;
        EXPECT_NEAR(box.top(), 0, 1.0) << tenths;
    }
}

TEST(RotatedText, DegreeWrapsAndSwitchesAutoSizeOff)
{
    // One row per degree: the value set, the value Degree() must return, and the label's AutoSize
    // afterwards.
    struct Case
    {
        int set;
        int read;
        bool autoSize; // after setting, on an element that sized itself
    };
    // Traces: 3700 reads 100 (one full turn of 3600 removed) and 7300 also reads 100 (two turns
    // removed), while 3600 stays 3600 instead of becoming 0. A negative value such as -5 reads 0
    // and leaves AutoSize on, as 0 itself does; any other angle switches AutoSize off.
    for (const Case &c : {Case{0, 0, true}, Case{450, 450, false}, Case{3600, 3600, false},
                          Case{3700, 100, false}, Case{7300, 100, false}, Case{-5, 0, true}}) {
        TKRDesignLabel label;
        ASSERT_TRUE(label.AutoSize());
        label.SetDegree(c.set);
        EXPECT_EQ(label.Degree(), c.read) << c.set;
        EXPECT_EQ(label.AutoSize(), c.autoSize) << c.set;
        // The expression element must wrap degrees the same way; its AutoSize is not checked.
        TKRDesignExpr expr;
        expr.SetDegree(c.set);
        EXPECT_EQ(expr.Degree(), c.read) << c.set;
    }
}

TEST(RotatedText, DesignSurfaceShowsItRotated)
{
    ReportFixture fx;
    TKRBand *band = fx.report->CreateBand(rbTitle);
    // The band is made tall enough for the 150 × 150 label to fit inside it.
    band->Size()->SetNative(TKRBandSize::iHeight, 600);
    auto *label = new TKRDesignLabel(fx.form.get(), band);
    label->SetCaption(QStringLiteral("Verticaal"));
    label->SetTransparent(true);
    label->SetBounds(10, 10, 150, 150);
    label->show();
    // Returns the bounding box of every pixel darker than grey 100, which on a transparent label
    // is the ink of the caption.
    auto inkOf = [&] {
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect flat = inkOf();
    label->SetDegree(900);
    const QRect upright = inkOf();
    ASSERT_FALSE(flat.isEmpty());
    ASSERT_FALSE(upright.isEmpty());
    // Flat text is wider than tall; at 900 tenths (90°) the ink box must be taller than wide.
    EXPECT_GT(flat.width(), flat.height());
    EXPECT_GT(upright.height(), upright.width());
    // A left edge under 30 pixels shows that the rotated text is anchored at the element's corner,
    // as RotatedTextOrigin places it, and not around the centre.
    EXPECT_LT(upright.left(), 30) << "drawn from the element's left edge";
}

// --- macros -----------------------------------------------------------------------------------------------

TEST(Macros, LinesExpandAndDelLinesGo)
{
    ReportFixture fx;
    struct Case
    {
        QString line;
        QString expanded;
    };
    // Each %%…%% pair is replaced by the printed value of the expression inside it: "1+2" gives 3
    // and two pairs on one line both expand. A float, a Boolean, an empty expression or an error
    // prints nothing, and an unclosed %% runs to the end of the line.
    const QList<Case> cases{
        {QStringLiteral("geen macro"), QStringLiteral("geen macro")},
        {QStringLiteral("%%'Ritten'%%"), QStringLiteral("Ritten")},
        {QStringLiteral("a %%'x'%% b %%'y'%% c"), QStringLiteral("a x b y c")},
        {QStringLiteral("%%1+2%%"), QStringLiteral("3")},
        {QStringLiteral("%%1.5%%"), QString()},           // neither text nor integer
        {QStringLiteral("%%1>0%%!"), QStringLiteral("!")}, // a Boolean prints nothing
        {QStringLiteral("rest %%'zonder einde'"), QStringLiteral("rest zonder einde")},
        {QStringLiteral("%%%%"), QString()},
        {QStringLiteral("%%ONBEKEND(%%"), QString()},     // an error prints nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandMacroLine(fx.report, c.line), c.expanded) << c.line.toStdString();

    // A line whose trimmed text is %DEL (here with a leading space and trailing tab) is dropped
    // from the output, while %DELETE is a different word and passes through unchanged.
    EXPECT_EQ(ExpandMacroLines(fx.report, {QStringLiteral("a"), QStringLiteral(" %DEL\t"), QStringLiteral("%DELETE"),
                                           QStringLiteral("%%'Ritten'%%")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("%DELETE"), QStringLiteral("Ritten")}));
}

// --- captions after a run ------------------------------------------------------------------------------

TEST(DesignCaptions, ExpressionCaptionShowsTheFirstFiftyCharacters)
{
    // Fifty characters is the longest expression shown whole; with 51 the caption keeps the first
    // 50 and appends "...".
    const QString fifty(50, QLatin1Char('a'));
    struct Case
    {
        QString expression;
        QString caption;
    };
    for (const Case &c : {Case{fifty, fifty}, Case{fifty + QLatin1Char('b'), fifty + QStringLiteral("...")},
                          Case{QStringLiteral("SUM(x)"), QStringLiteral("SUM(x)")}}) {
        TKRDesignExpr expr;
        expr.SetExpression(c.expression);
        // The caption is checked after EndDesignRun, the point where the expression text is copied
        // into it.
        expr.EndDesignRun();
        EXPECT_EQ(expr.Caption(), c.caption);
    }
}

// --- rich text storage ---------------------------------------------------------------------------------

TEST(DesignRichtext, StoresItsTextAsRichtextLinesOnly)
{
    TKRDesignRichtext source;
    // The RTF holds one bold word, plain text and a paragraph break, so both the text and its
    // formatting can be checked after the round trip.
    source.SetRtf(QByteArrayLiteral("{\\rtf1\\ansi {\\b Vet} en gewoon\\par tweede regel}"));
    QVariant stored;
    // The element is saved through its DefinedProperty list, which is how the RichtextLines value
    // is written out; it must come out as a QByteArray.
    for (const DefinedProperty &p : source.definedProperties())
        if (p.name == QStringLiteral("RichtextLines"))
            stored = p.write();
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);

    // A fresh element reads the same value back through the property's read callback.
    TKRDesignRichtext copy;
    for (const DefinedProperty &p : copy.definedProperties())
        if (p.name == QStringLiteral("RichtextLines"))
            p.read(stored);
    EXPECT_EQ(copy.Document().toPlainText(), QStringLiteral("Vet en gewoon\ntweede regel"));
    // The first fragment of the first block must keep the bold weight, so formatting survives as
    // well as plain text.
    EXPECT_TRUE(copy.Document().begin().begin().fragment().charFormat().font().bold());

    // The Lines property still exists on the meta-object but must not be marked stored.
    const int lines = copy.metaObject()->indexOfProperty("Lines");
    ASSERT_GE(lines, 0);
    EXPECT_FALSE(copy.metaObject()->property(lines).isStored()) << "the text is not stored twice";
}

TEST(DesignRichtext, EditorSwitchDecidesPrintingDuringARunOnly)
{
    for (bool editorEnabled : {true, false}) {
        TKRDesignRichtext rich;
        rich.SetEditorEnabled(editorEnabled);
        // During a design run Enabled reports the editor switch; EndDesignRun then brings Enabled
        // back to true.
        rich.BeginDesignRun();
        EXPECT_EQ(rich.Enabled(), editorEnabled);
        rich.EndDesignRun();
        EXPECT_TRUE(rich.Enabled()) << "the stored switch is untouched";
    }
}

// --- factories ----------------------------------------------------------------------------------------

TEST(ElementFactories, CreateTheirClassesWithTheGivenOwner)
{
    OwnerForm form;
    TKRCtrlFactory plain;
    TKRDCtrlFactory design;
    using Creator = std::function<QObject *(TKRCtrlFactory &, Component *)>;
    struct Case
    {
        Creator create;
        const char *plainClass;
        const char *designClass;
    };
    // Each row pairs a creator with the class the plain factory must build and the class the
    // design factory must build; for the report both factories build the same class.
    const QList<Case> cases{
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateBand(o); }, "TKRBand", "TKRDesignBand"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateSubDetail(o); }, "TKRSubDetail", "TKRDesignSubdetail"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateChildBand(o); }, "TKRChildBand", "TKRDesignChildBand"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateGroup(o); }, "TKRGroup", "TKRDesignGroup"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateReport(o); }, "TKorvelRep", "TKorvelRep"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateSysData(o); }, "TKRSysData", "TKRDesignSysdata"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateLabel(o); }, "TKRLabel", "TKRDesignLabel"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateDBText(o); }, "TKRDBText", "TKRDesignDBText"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateShape(o); }, "TKRShape", "TKRDesignShape"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateExpr(o); }, "TKRExpr", "TKRDesignExpr"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateMemo(o); }, "TKRMemo", "TKRDesignMemo"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateImage(o); }, "TKRImage", "TKRDesignImage"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateDBImage(o); }, "TKRDBImage", "TKRDesignDBImage"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateRichText(o); }, "TKRRichText", "TKRDesignRichtext"},
        {[](TKRCtrlFactory &f, Component *o) { return f.CreateDBRichText(o); }, "TKRDBRichText",
         "TKRDesignDBRichtext"},
    };
    for (const Case &c : cases) {
        // Every row is run once with the plain factory and once with the design factory.
        for (auto [factory, expected] : {std::pair<TKRCtrlFactory *, const char *>{&plain, c.plainClass},
                                         std::pair<TKRCtrlFactory *, const char *>{&design, c.designClass}}) {
            std::unique_ptr<QObject> made(c.create(*factory, &form));
            ASSERT_TRUE(made);
            // Qt meta-object class names include the namespace, so the expected name gets the
            // "korvel::" prefix.
            EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()),
                      QStringLiteral("korvel::") + QLatin1String(expected));
            // Component::from gives the component side of the new object, whose owner must be the
            // form that was passed in.
            EXPECT_EQ(Component::from(made.get())->owner(), &form) << expected;
        }
    }

    // The creation record passes its owner on to the virtual creator.
    std::unique_ptr<TKRLabel> label(design.CreateLabel(TKRCreateRecord{&form}));
    // The record-based overload on the design factory must still produce the design label class.
    EXPECT_TRUE(qobject_cast<TKRDesignLabel *>(label.get()));
    EXPECT_EQ(label->owner(), &form);
}

// --- declared defaults ------------------------------------------------------------------------------------

TEST(DesignElementProperties, DeclaredDefaultsMatchTheInitialValues)
{
    TKRDesignDBText text;
    // For these switches the declared default text must be "False" and the new element must hold
    // false, so a stored default and a freshly made element agree.
    for (const char *name : {"SuppressRepeatedValues", "ReprintOnNewPage", "ReprintOnNewGroup", "BlankIfZero"}) {
        EXPECT_EQ(declaredDefaultText(text.metaObject(), name), QStringLiteral("False")) << name;
        EXPECT_FALSE(text.property(name).toBool()) << name;
    }
    TKRDesignLabel label;
    // Degree declares its default as the text "0".
    EXPECT_EQ(declaredDefaultText(label.metaObject(), "Degree"), QStringLiteral("0"));
    QStringList published;
    // The published list is read from the static meta-object, so no image element has to be
    // created.
    for (const QMetaProperty &p : publishedProperties(&TKRDesignImage::staticMetaObject))
        published << QString::fromLatin1(p.name());
    for (const char *name : {"Filename", "FixBottomPosition", "StretchHeightWithBand"})
        EXPECT_TRUE(published.contains(QLatin1String(name))) << name;
}

} // namespace
} // namespace korvel::test
