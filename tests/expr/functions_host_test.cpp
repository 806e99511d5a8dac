/*
 * Tests of the functions that reach outside the evaluator: element properties, colours and fonts,
 * report state, dataset fields, dialogs, INI files and native settings. HostTest installs a
 * FakeHost as the global report host in SetUp and removes it in TearDown. The host resolves names
 * used in expressions to the fixture's label, shape and band. The expressions run through
 * evaluate(), and their effects are then checked on those objects, on the host's counters or on
 * the global variable store, which keeps its contents between tests.
 */
#include "expr_data_support.h"
#include "expr_support.h"

#include "expr/evaluator.h"
#include "expr/registry.h"
#include "expr/variablestore.h"
#include "platform/formatsettings.h"
#include "platform/userprompt.h"
#include "support/testsupport.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QSettings>

#include <sys/stat.h>

using namespace korvel;
using korvel::test::describe;
using korvel::test::evaluate;

namespace {

// A printable element as the property functions see it.
class TestLabel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled MEMBER enabled)
    Q_PROPERTY(bool BlockEdit MEMBER blockEdit)
    Q_PROPERTY(int Width MEMBER width)
    Q_PROPERTY(double Zoom MEMBER zoom)
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(QString DataField MEMBER dataField)
    Q_PROPERTY(QStringList Lines MEMBER lines)
    Q_PROPERTY(QColor Color MEMBER color)
    Q_PROPERTY(QColor FontColor MEMBER fontColor)
    Q_PROPERTY(QFont Font MEMBER font)
    Q_PROPERTY(Alignment Alignment MEMBER alignment)
    Q_PROPERTY(int PagePrints MEMBER pagePrints)

public:
    // Declaration order fixes the numbers read back: taCenter is 2, which GETINTPROP returns for
    // Alignment, and SETINTPROP with 1 selects taRightJustify.
    enum Alignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(Alignment)

    bool enabled = true;
    bool blockEdit = false;
    int width = 100;
    double zoom = 1.5;
    QString caption = QStringLiteral("Totaal");
    QString dataField = QStringLiteral("rit_km");
    QStringList lines = {QStringLiteral("a")};
    QColor color = Qt::white;
    QColor fontColor = Qt::black;
    // The Font property is what makes FakeHost::KindOf report this object as printable.
    QFont font = QFont(QStringLiteral("Liberation Sans"), 10);
    Alignment alignment = taCenter;
    int pagePrints = 3;
};

// It has no Font property and is listed in host.shapes, so it counts as a shape; its colours are
// plain integers, which shows the integer form that SETCOLOR and SETFONTCOLOR write.
class TestShape : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int BrushColor MEMBER brushColor)
    Q_PROPERTY(int PenColor MEMBER penColor)

public:
    int brushColor = 0;
    int penColor = 0;
};

class HostTest : public korvel::test::DutchTest
{
protected:
    // Elements are found by name. SetReportHost makes this host the one every evaluation consults,
    // and TearDown clears it because the host and the elements are destroyed with the fixture.
    void SetUp() override
    {
        DutchTest::SetUp();
        label.setObjectName(QStringLiteral("Label1"));
        shape.setObjectName(QStringLiteral("Shape1"));
        band.setObjectName(QStringLiteral("Detail"));
        host.elements = {&label, &shape, &band};
        host.shapes = {&shape};
        SetReportHost(&host);
    }
    void TearDown() override { SetReportHost(nullptr); }

    TestLabel label;
    TestShape shape;
    QObject band;
    korvel::test::FakeHost host;
};

struct Case
{
    const char *expression;
    const char *expected;
};

// Evaluates each case with a fresh evaluator against whatever report host is installed, and
// reports each mismatch with its expression.
void check(std::initializer_list<Case> cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// Element and property names match without regard to case. A getter whose type does not fit the
// property, such as a bool read of Width, yields an error, and white comes back as the integer
// 16777215.
TEST_F(HostTest, ReadsPropertiesByName)
{
    check({
        {"ELEMENTEXISTS('label1')", "B:true"},
        {"ELEMENTEXISTS('Label2')", "B:false"},
        {"PROPEXISTS('Label1', 'caption')", "B:true"},
        {"PROPEXISTS('Label1', 'Nothing')", "B:false"},
        {"GETBOOLPROP('Label1', 'Enabled')", "B:true"},
        {"GETBOOLPROP('Label1', 'Width')", "E:"},
        {"GETINTPROP('Label1', 'width')", "I:100"},
        {"GETINTPROP('Label1', 'Alignment')", "I:2"},
        {"GETINTPROP('Label1', 'Color')", "I:16777215"},
        {"GETINTPROP('Label1', 'Caption')", "E:"},
        {"GETFLOATPROP('Label1', 'Zoom')", "F:1,5"},
        {"GETSTRPROP('Label1', 'Caption')", "S:Totaal"},
        {"GETSTRPROP('Label9', 'Caption')", "E:"},
        {"PAGEPRINTS('Label1')", "I:3"},
    });
}

// Setters return the value they wrote. The kind must match the property: an integer is refused for
// a float property and a float for an integer one. Writing LINES splits the text at CR LF into two
// entries, and setting BlockEdit itself is refused, so it stays false.
TEST_F(HostTest, WritesPropertiesUnlessBlocked)
{
    check({
        {"SETBOOLPROP('Label1', 'Enabled', FALSE)", "B:false"},
        {"SETINTPROP('Label1', 'Width', 250)", "I:250"},
        {"SETINTPROP('Label1', 'Width', 2.5)", "E:"},
        {"SETINTPROP('Label1', 'Alignment', 1)", "I:1"},
        {"SETFLOATPROP('Label1', 'Zoom', 2.0)", "F:2"},
        {"SETFLOATPROP('Label1', 'Zoom', 2)", "E:"},
        {"SETSTRPROP('Label1', 'Caption', 'Som')", "S:Som"},
        {"SETSTRPROP('Label1', 'LINES', 'een' + CHR(13) + CHR(10) + 'twee')", "S:een\r\ntwee"},
        {"SETBOOLPROP('Label1', 'BlockEdit', TRUE)", "E:"},
    });
    EXPECT_FALSE(label.enabled);
    EXPECT_EQ(label.width, 250);
    EXPECT_EQ(label.alignment, TestLabel::taRightJustify);
    EXPECT_DOUBLE_EQ(label.zoom, 2.0);
    EXPECT_EQ(label.caption, QStringLiteral("Som"));
    EXPECT_EQ(label.lines, (QStringList{"een", "twee"}));
    EXPECT_FALSE(label.blockEdit);

    // A BlockChange restriction blocks the DataField change but not Caption; BlockEdit then blocks
    // Caption and Width, while SETCOLOR still goes through.
    host.restrictions = {{&label, QStringLiteral("BlockChange")}};
    check({
        {"SETSTRPROP('Label1', 'DataField', 'rit_id')", "E:"},
        {"SETSTRPROP('Label1', 'Caption', 'Mag wel')", "S:Mag wel"},
    });
    host.restrictions = {{&label, QStringLiteral("BlockEdit")}};
    check({
        {"SETSTRPROP('Label1', 'Caption', 'Mag niet')", "E:"},
        {"SETINTPROP('Label1', 'Width', 1)", "E:"},
        // colours are not guarded
        {"SETCOLOR('Label1', RED)", "B:true"},
    });
    EXPECT_EQ(label.dataField, QStringLiteral("rit_km"));
    EXPECT_EQ(label.caption, QStringLiteral("Mag wel"));
    EXPECT_EQ(label.width, 250);
    EXPECT_EQ(label.color, QColor(255, 0, 0));
}

// On a shape, SETCOLOR writes BrushColor and SETFONTCOLOR writes PenColor, stored as 16711680 for
// BLUE and 255 for RED. The font functions return false for the band and the shape, and
// SETFONTSTYLE refuses a non-boolean argument.
TEST_F(HostTest, ColoursAndFonts)
{
    check({
        {"SETCOLOR('Label1', RGBCOLOR(1, 2, 3))", "B:true"},
        {"SETCOLOR('Shape1', BLUE)", "B:true"},
        {"SETCOLOR('Nobody', BLUE)", "E:"},
        {"SETFONTCOLOR('Label1', LIME)", "B:true"},
        {"SETFONTCOLOR('Shape1', RED)", "B:true"},
        {"SETFONTCOLOR('Detail', RED)", "B:false"},
        {"SETFONTSIZE('Label1', 14)", "B:true"},
        {"SETFONT('Label1', 'Liberation Serif')", "B:true"},
        {"SETFONTSTYLE('Label1', TRUE, FALSE, TRUE, FALSE)", "B:true"},
        {"SETFONTSIZE('Shape1', 14)", "B:false"},
        {"SETFONTSTYLE('Label1', TRUE, 1, TRUE, FALSE)", "E:"},
    });
    EXPECT_EQ(label.color, QColor(1, 2, 3));
    EXPECT_EQ(shape.brushColor, 16711680);
    EXPECT_EQ(shape.penColor, 255);
    EXPECT_EQ(label.fontColor, QColor(0, 255, 0));
    EXPECT_EQ(label.font.pointSize(), 14);
    EXPECT_EQ(label.font.family(), QStringLiteral("Liberation Serif"));
    EXPECT_TRUE(label.font.bold());
    EXPECT_FALSE(label.font.italic());
    EXPECT_TRUE(label.font.underline());
}

// PAGENUMBER reads host.pageNumber. NEWPAGE and RESETEXPR each call the host once and yield an
// empty string, and DETAILCOUNT gives an error with this host.
TEST_F(HostTest, ReportStateComesFromTheHost)
{
    host.pageNumber = 4;
    check({
        {"PAGENUMBER", "I:4"},
        {"PAGENUMBER + 1", "I:5"},
        {"NEWPAGE", "S:"},
        {"RESETEXPR('Expr1')", "S:"},
        {"DETAILCOUNT", "E:"},
    });
    EXPECT_EQ(host.newPages, 1);
    EXPECT_EQ(host.resetRequests, QStringList{QStringLiteral("Expr1")});
}

TEST_F(HostTest, DataAccessByDatasetName)
{
    korvel::test::DemoData data;
    data.query(QStringLiteral("Chauffeurs"), QStringLiteral("select * from chauffeurs order by chf_id"));
    TADOQuery *kinds = data.query(QStringLiteral("Soorten"), QStringLiteral("select * from soorten order by id"));
    host.dataSets = data.dataSets();
    check({
        {"RECORDCOUNT('chauffeurs')", "I:12"},
        {"RECORDCOUNT('Onbekend')", "E:"},
        {"FIELDLEN('Chauffeurs', 'chf_achternaam')", "I:40"},
        {"FIELDLEN('Chauffeurs', 'geen')", "E:"},
        {"ISNULL('Soorten', 'naam')", "B:false"},
        {"ISEMPTY('Soorten', 'naam')", "B:false"},
        {"MEMOLINE('Soorten', 'memo', 1)", "S:eerste regel"},
        {"MEMOLINE('Soorten', 'memo', 2)", "S:tweede regel"},
        {"MEMOLINE('Soorten', 'memo', 3)", "S:"},
        {"MEMOLINE('Soorten', 'memo', 0)", "S:"},
        {"EOF('Soorten')", "B:false"},
    });
    kinds->Next();
    check({{"ISNULL('Soorten', 'naam')", "B:true"}, {"ISEMPTY('Soorten', 'memo')", "B:true"}});
    kinds->Next();
    check({{"ISNULL('Soorten', 'naam')", "B:false"}, {"ISEMPTY('Soorten', 'naam')", "B:true"}});
    kinds->Next();
    check({{"EOF('Soorten')", "B:true"}});
}

// RecordingPrompt hands out answers and texts in order, and OKBOX takes no answer, so Yes, No, No
// go to the two OKCANCELBOX calls and YESNOBOX. INPUTBOX stores the entered text in the kind of
// the variable's current value when it converts: 12 becomes I:12 after SETVAR 5, twaalf stays a
// string, and 0 becomes false for a boolean. A cancel (nullopt) returns false and leaves the
// variable unchanged. The variable is deleted first because the store is global.
TEST_F(HostTest, MessageAndInputDialogs)
{
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    Variables().Delete(QStringLiteral("invoer"));
    prompt.answers = {UserPrompt::Answer::Yes, UserPrompt::Answer::No, UserPrompt::Answer::No};
    prompt.texts = {QStringLiteral("Zwolle"), std::nullopt, QStringLiteral("12"), QStringLiteral("twaalf"),
                    QStringLiteral("0")};
    check({
        {"OKBOX('Klaar')", "B:true"},
        {"OKCANCELBOX('Doorgaan?')", "B:true"},
        {"OKCANCELBOX('Doorgaan?')", "B:false"},
        {"YESNOBOX('Zeker?')", "B:false"},
        {"INPUTBOX('Plaats', 'Welke plaats?', 'invoer')", "B:true"},
        {"GETVAR('invoer')", "S:Zwolle"},
        {"INPUTBOX('Plaats', 'Welke plaats?', 'invoer')", "B:false"},
        {"GETVAR('invoer')", "S:Zwolle"},
        {"SETVAR('invoer', 5)", "I:5"},
        {"INPUTBOX('Aantal', 'Hoeveel?', 'invoer')", "B:true"},
        {"GETVAR('invoer')", "I:12"},
        {"INPUTBOX('Aantal', 'Hoeveel?', 'invoer')", "B:true"},
        {"GETVAR('invoer')", "S:twaalf"},
        {"SETVAR('invoer', TRUE)", "B:true"},
        {"INPUTBOX('Ja?', 'Ja of nee', 'invoer')", "B:true"},
        {"GETVAR('invoer')", "B:false"},
    });
    // Index 4 is the first INPUTBOX, which comes after OKBOX, the two OKCANCELBOX calls and
    // YESNOBOX.
    ASSERT_GE(prompt.shown.size(), 5);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Klaar"));
    EXPECT_EQ(prompt.shown[4].title, QStringLiteral("Plaats"));
    EXPECT_EQ(prompt.shown[4].text, QStringLiteral("Welke plaats?"));
    setUserPrompt(nullptr);
}

// The initial text is the variable's current value as text: 2,5 in Dutch notation for a float,
// True for a boolean and empty when the variable does not exist.
TEST_F(HostTest, InputBoxOffersTheCurrentValue)
{
    struct InitialPrompt : RecordingPrompt
    {
        QStringList initials;
        std::optional<QString> askText(QWidget *, const QString &, const QString &, const QString &initial) override
        {
            initials << initial;
            return std::nullopt;
        }
    } prompt;
    setUserPrompt(&prompt);
    Variables().Set(QStringLiteral("v"), TKREvValue::fromFloat(2.5));
    evaluate(QStringLiteral("INPUTBOX('t', 'p', 'v')"));
    Variables().Set(QStringLiteral("v"), TKREvValue::fromBoolean(true));
    evaluate(QStringLiteral("INPUTBOX('t', 'p', 'v')"));
    Variables().Delete(QStringLiteral("v"));
    evaluate(QStringLiteral("INPUTBOX('t', 'p', 'v')"));
    EXPECT_EQ(prompt.initials, (QStringList{"2,5", "True", ""}));
    EXPECT_FALSE(Variables().Exists(QStringLiteral("v"))); // Cancel creates nothing
    setUserPrompt(nullptr);
}

// READINI resolves a relative name against the current directory, which the test switches to the
// temporary directory and restores at the end. Section and key match without regard to case. A
// missing key or file gives an empty string, while two arguments, a device, a FIFO, a directory or
// a 17 MiB file give an error.
TEST(FileFunctions, ReadIniRelativeToTheCurrentDirectory)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    QTemporaryDir dir;
    korvel::test::writeFile(dir, QStringLiteral("rapport.ini"),
                            "[Algemeen]\r\nTitel=Ritten per chauffeur\r\nLeeg=\r\n");
    // What is no INI file: a pipe nobody writes to, a folder, a huge file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pijp.ini"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("map.ini")));
    {
        QFile huge(dir.filePath(QStringLiteral("groot.ini")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("[Algemeen]\r\nTitel=x\r\n");
        ASSERT_TRUE(huge.resize(17 * 1024 * 1024)); // sparse: no disk used
    }
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const struct { const char *expression; const char *expected; } cases[] = {
        {"READINI('rapport.ini', 'algemeen', 'TITEL')", "S:Ritten per chauffeur"},
        {"READINI('rapport.ini', 'Algemeen', 'Geen')", "S:"},
        {"READINI('bestaat-niet.ini', 'Algemeen', 'Titel')", "S:"},
        {"READINI('rapport.ini', 'Algemeen')", "E:"},
        {"READINI('/dev/zero', 'Algemeen', 'Titel')", "E:"},
        {"READINI('pijp.ini', 'Algemeen', 'Titel')", "E:"},
        {"READINI('map.ini', 'Algemeen', 'Titel')", "E:"},
        {"READINI('groot.ini', 'Algemeen', 'Titel')", "E:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
    QDir::setCurrent(saved);
}

// QSettings::setPath points user-scope native settings at the temporary directory, and the inner
// block destroys the writer so the value is stored before READREGISTRY reads it. The root key
// matches without regard to case, and when the first argument is not a root key it is joined with
// the second path. A missing value gives an empty string and a missing key gives an error.
TEST(FileFunctions, ReadRegistryFromTheNativeSettings)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvel"), QStringLiteral("Rapport"));
        s.setValue(QStringLiteral("Instellingen/Printer"), QStringLiteral("Kantoor"));
    }
    const struct { const char *expression; const char *expected; } cases[] = {
        {"READREGISTRY('HKEY_CURRENT_USER', 'Software\\Korvel\\Rapport\\Instellingen', 'Printer')", "S:Kantoor"},
        {"READREGISTRY('hkey_current_user', 'Software\\Korvel\\Rapport\\Instellingen', 'Geen')", "S:"},
        {"READREGISTRY('Software\\Korvel', '\\Rapport\\Instellingen', 'Printer')", "S:Kantoor"},
        {"READREGISTRY('HKEY_CURRENT_USER', 'Software\\Korvel\\Rapport\\Onbekend', 'Printer')", "E:"},
        {"READREGISTRY('HKEY_CURRENT_USER', 'Software\\Niemand\\Niets', 'X')", "E:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

} // namespace

#include "functions_host_test.moc"
