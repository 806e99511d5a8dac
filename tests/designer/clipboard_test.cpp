/*
 * Checks copying and pasting of report bands and elements as text. ElementsToText writes the
 * selection as nested object blocks. PasteComponentText reads them back into a target, renaming
 * clashing names and relinking child bands and datasets. PasteFromClipboard takes text or an image
 * from the system clipboard; plain text becomes a label or a memo, and a picture becomes an image
 * element. Each test starts from the engine host's small report and compares saved report bytes,
 * to show that copying and refused pastes change nothing and that each paste is undone exactly.
 */
#include "engine_support.h"

#include "designer/engine/clipboardtext.h"
#include "designer/engine/undostack.h"
#include "platform/data/bdedatasets.h"
#include "report/design/designreport.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/factories.h"
#include "storage/reportwriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::EngineHost;

class Clipboard : public ::testing::Test
{
protected:
    // Engine classes are prepared once for the suite; each test then starts from a fresh small
    // report.
    static void SetUpTestSuite() { test::prepareEngineClasses(); }
    void SetUp() override { host.smallReport(); }

    // Looks a component up by name in the given host, or in the fixture's; qobject_cast yields
    // null when the name is missing or has another type.
    template <class T = QWidget> T *find(const QString &name, EngineHost *in = nullptr)
    {
        return qobject_cast<T *>((in ? in : &host)->findComponent(name));
    }
    TKRDesignBand *detail() { return find<TKRDesignBand>(QStringLiteral("Detail")); }
    // The saved report as a string, so whole reports can be compared before and after an
    // operation.
    std::string bytes(EngineHost &h) { return h.writer->SaveReportBytes().toStdString(); }
    // Builds the child band Relatie, 80 high and hanging on Detail, shown like any other band.
    TKRDesignChildBand *childOfDetail()
    {
        auto *child = new TKRDesignChildBand(&host, host.report);
        child->setObjectName(QStringLiteral("Relatie"));
        child->SetParentBand(detail());
        child->Size()->SetNative(TKRBandSize::iHeight, 80);
        child->show();
        return child;
    }

    test::EngineSession session;
    EngineHost host;
    TKRDCtrlFactory factory;
};

TEST_F(Clipboard, ABandIsCopiedWithItsElementsNestedAndTheWindowKeepsThem)
{
    const std::string before = bytes(host);
    const QList<QObject *> order = host.components();
    // The band's labels are nested two spaces deep under it, while Kop, copied beside it, stays at
    // the top level; every line ends in CRLF.
    const QByteArray text = ElementsToText({detail(), find(QStringLiteral("Kop"))});
    EXPECT_TRUE(text.startsWith("object Detail: TKRDesignBand\r\n")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("\r\n  object Naam: TKRDesignLabel\r\n"));
    EXPECT_TRUE(text.contains("\r\n  object Plaats: TKRDesignLabel\r\n"));
    EXPECT_TRUE(text.contains("\r\nobject Kop: TKRDesignLabel\r\n"));
    // The band's elements belong to the window again, in their place.
    EXPECT_EQ(host.components(), order);
    // Equal saved bytes show that writing the text moved or changed nothing in the report.
    EXPECT_EQ(bytes(host), before);
}

TEST_F(Clipboard, ADecorationStaysBehind)
{
    auto *frame = new TKRDesignLabel(&host, detail());
    frame->setObjectName(QStringLiteral("Selectiekader"));
    // The predicate marks objects to leave out; the excluded frame is neither written nor taken
    // from its owner.
    const QByteArray text = ElementsToText({detail()}, [frame](const QObject *o) { return o == frame; });
    EXPECT_FALSE(text.contains("Selectiekader"));
    EXPECT_EQ(Component::from(frame)->owner(), &host);
}

// A band pasted with nothing selected: a new band with new elements, every
// taken name replaced by the base and the first free number.
TEST_F(Clipboard, APastedBandAndItsElementsAreNewAndUniquelyNamed)
{
    const QByteArray text = ElementsToText({detail()});
    const TPasteResult result = PasteComponentText(*host.writer, host.report, text);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.pasted.size(), 1);
    auto *band = qobject_cast<TKRDesignBand *>(result.pasted.first().data());
    ASSERT_TRUE(band);
    EXPECT_NE(band, detail());
    // The originals are still present, so every name clashes and gets the first free number
    // (Detail1, Naam1, Plaats1), while the caption text stays Naam.
    EXPECT_EQ(band->objectName(), QStringLiteral("Detail1"));
    EXPECT_EQ(band->parentWidget(), host.report);
    for (const char *name : {"Naam1", "Plaats1"}) {
        auto *label = find<TKRDesignLabel>(QString::fromLatin1(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->parentWidget(), band);
        EXPECT_EQ(Component::from(label)->owner(), &host);
    }
    EXPECT_EQ(find<TKRDesignLabel>(QStringLiteral("Naam1"))->Caption(), QStringLiteral("Naam"));
    // The originals are untouched.
    EXPECT_EQ(find(QStringLiteral("Naam"))->parentWidget(), detail());
    // And the whole report still saves and loads.
    EXPECT_FALSE(host.writer->SaveReportBytes().isEmpty());
}

// Cut and paste keeps the name, and with it the element's script.
TEST_F(Clipboard, ACutElementComesBackUnderItsName)
{
    // The script section names the element; deleting the original frees that name, so the pasted
    // copy can take it unchanged.
    host.report->SetScript({QStringLiteral("[Naam.BeforePrint]"), QStringLiteral("x := 1")});
    const QByteArray text = ElementsToText({find(QStringLiteral("Naam"))});
    delete find(QStringLiteral("Naam"));
    const TPasteResult result = PasteComponentText(*host.writer, detail(), text);
    ASSERT_EQ(result.pasted.size(), 1);
    EXPECT_EQ(result.pasted.first()->objectName(), QStringLiteral("Naam"));
}

TEST_F(Clipboard, ABandCopiedWithItsChildBandPastesAsAPair)
{
    TKRDesignChildBand *original = childOfDetail();
    // Both text orders are tried; the child must hang on the band pasted with it rather than on
    // the original Detail, and pasted keeps the text's order.
    for (bool childFirst : {false, true}) {
        const QList<QObject *> copied = childFirst ? QList<QObject *>{original, detail()}
                                                   : QList<QObject *>{detail(), original};
        const TPasteResult result = PasteComponentText(*host.writer, host.report, ElementsToText(copied));
        ASSERT_TRUE(result.error.isEmpty());
        ASSERT_EQ(result.pasted.size(), 2);
        auto *band = qobject_cast<TKRDesignBand *>(result.pasted.at(childFirst ? 1 : 0).data());
        auto *child = qobject_cast<TKRDesignChildBand *>(result.pasted.at(childFirst ? 0 : 1).data());
        ASSERT_TRUE(band && child);
        EXPECT_EQ(child->ParentBand(), band) << "child first: " << childFirst;
    }
    EXPECT_EQ(original->ParentBand(), detail());
}

TEST_F(Clipboard, AChildBandPastedAloneHangsOnTheBandOfItsOwnWindowOnly)
{
    const QByteArray text = ElementsToText({childOfDetail()});
    const TPasteResult here = PasteComponentText(*host.writer, host.report, text);
    ASSERT_EQ(here.pasted.size(), 1);
    // Pasted alone, the child links to Detail when the window has one; the other window has no
    // Detail, so the link stays empty.
    EXPECT_EQ(qobject_cast<TKRDesignChildBand *>(here.pasted.first().data())->ParentBand(), detail());

    EngineHost other(QStringLiteral("AnderVenster"));
    const TPasteResult there = PasteComponentText(*other.writer, other.report, text);
    ASSERT_EQ(there.pasted.size(), 1);
    EXPECT_EQ(qobject_cast<TKRDesignChildBand *>(there.pasted.first().data())->ParentBand(), nullptr);
}

// Through the system clipboard into a second report in another window.
TEST_F(Clipboard, TheTextPastesIntoASecondReportInAnotherWindow)
{
    TQuery *orders = host.query(QStringLiteral("Orders"));
    auto *field = new TKRDesignDBText(&host, detail());
    field->setObjectName(QStringLiteral("Ordernummer"));
    field->SetDataSet(orders);
    field->show();

    PutTextOnClipboard(ElementsToText({detail()}));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("object ")));
    EXPECT_TRUE(ClipboardCanPaste());

    EngineHost other(QStringLiteral("AnderVenster"));
    TQuery *otherOrders = other.query(QStringLiteral("Orders"));
    TKRDCtrlFactory otherFactory;
    // A null target lands the band on the other report, and its field links to that window's own
    // Orders query, matched by name.
    const TPasteResult result = PasteFromClipboard(*other.writer, otherFactory, nullptr);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.pasted.size(), 1);
    EXPECT_EQ(result.pasted.first()->objectName(), QStringLiteral("Detail"));
    EXPECT_EQ(result.pasted.first()->parentWidget(), other.report);
    auto *copy = find<TKRDesignDBText>(QStringLiteral("Ordernummer"), &other);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parentWidget(), result.pasted.first());
    EXPECT_EQ(copy->DataSet(), otherOrders);
    // The pasted report saves and reads back whole.
    const QByteArray saved = other.writer->SaveReportBytes();
    // Loading the saved bytes into a third host must not throw and must bring back the pasted
    // field.
    EngineHost third(QStringLiteral("DerdeVenster"));
    ASSERT_NO_THROW(third.writer->LoadReportBytes(saved));
    EXPECT_TRUE(find(QStringLiteral("Ordernummer"), &third));
}

// A pasted element named like a dataset does not catch the dataset's
// references.
TEST_F(Clipboard, DatasetReferencesStayWithTheDataset)
{
    TQuery *orders = host.query(QStringLiteral("Orders"));
    auto *field = new TKRDesignDBText(&host, detail());
    field->setObjectName(QStringLiteral("Veld"));
    field->SetDataSet(orders);
    // A label named Orders is copied along with the field; the label becomes Orders1, while the
    // field's copy still points at the dataset, not at that label.
    host.label(detail(), QStringLiteral("Orders"), QStringLiteral("Orders"), 800, 5);
    const TPasteResult result = PasteComponentText(*host.writer, host.report, ElementsToText({detail()}));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    auto *copy = find<TKRDesignDBText>(QStringLiteral("Veld1"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->DataSet(), orders);
    EXPECT_TRUE(find<TKRDesignLabel>(QStringLiteral("Orders1")));
}

TEST_F(Clipboard, UnreadableTextKeepsWhatWasReadAndShowsTheReadersError)
{
    const int count = host.componentCount();
    // One well-formed label, followed by text the reader cannot parse.
    const QByteArray text = "object Extra: TKRDesignLabel\r\n  Caption = 'Extra'\r\nend\r\nobject ?? garbage";
    const TPasteResult result = PasteComponentText(*host.writer, detail(), text);
    ASSERT_EQ(result.pasted.size(), 1);
    EXPECT_EQ(result.pasted.first()->objectName(), QStringLiteral("Extra"));
    EXPECT_EQ(host.componentCount(), count + 1);
    // The reader's error is shown once, as an error prompt with the same text as result.error; the
    // label read before it stays pasted.
    ASSERT_EQ(session.prompt.shown.size(), 1);
    EXPECT_EQ(session.prompt.shown.first().text, result.error);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(session.prompt.shown.first().icon, UserPrompt::Icon::Error);

    // With nothing readable, nothing is pasted, and the count stays where the first paste left it.
    const TPasteResult nothing = PasteComponentText(*host.writer, detail(), "object garbage");
    EXPECT_TRUE(nothing.pasted.isEmpty());
    EXPECT_FALSE(nothing.error.isEmpty());
    EXPECT_EQ(host.componentCount(), count + 1);
}

struct Refused
{
    const char *name;
    const char *text;
};

// Lets gtest print a parameter by its name.
void PrintTo(const Refused &r, std::ostream *out)
{
    *out << r.name;
}

class ClipboardRefuses : public Clipboard, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(ClipboardRefuses, NothingButBandsAndElementsIsPasted)
{
    const std::string before = bytes(host);
    const int count = host.componentCount();
    const TPasteResult result = PasteComponentText(*host.writer, detail(), GetParam().text);
    // Unlike unreadable text, a text with any class that is neither band nor element is refused
    // whole. Even LabelThenForm, whose first object is a valid label, pastes nothing, so the count
    // and the saved bytes stay unchanged.
    EXPECT_TRUE(result.pasted.isEmpty());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(session.prompt.shown.size(), 1);
    EXPECT_EQ(host.componentCount(), count);
    EXPECT_EQ(bytes(host), before);
}

const Refused refusedTexts[] = {
    {"Form", "object F: TForm\r\nend\r\n"},
    {"Report", "object R: TDesignKorvelReport\r\nend\r\n"},
    {"Field", "object S: TStringField\r\nend\r\n"},
    {"DataSource", "object D: TDataSource\r\nend\r\n"},
    {"Unknown", "object X: TNietBestaand\r\nend\r\n"},
    {"FormInsideABand", "object B: TKRDesignBand\r\n  object F: TForm\r\n  end\r\nend\r\n"},
    {"BandInsideABand", "object B: TKRDesignBand\r\n  object C: TKRDesignBand\r\n  end\r\nend\r\n"},
    {"LabelThenForm", "object L: TKRDesignLabel\r\nend\r\nobject F: TForm\r\nend\r\n"},
};

// Each instance is named after its table entry.
INSTANTIATE_TEST_SUITE_P(Texts, ClipboardRefuses, ::testing::ValuesIn(refusedTexts),
                         [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST_F(Clipboard, AnElementBelowTheTargetMovesUpIntoIt)
{
    const QByteArray text = "object Laag: TKRDesignLabel\r\n  Left = 10\r\n  Top = 500\r\n  Width = 50\r\n"
                            "  Height = 17\r\nend\r\n";
    const TPasteResult result = PasteComponentText(*host.writer, detail(), text);
    ASSERT_EQ(result.pasted.size(), 1);
    QWidget *label = result.pasted.first();
    EXPECT_EQ(label->parentWidget(), detail());
    // Top 500 lies below Detail, so the label moves up until its bottom meets the band's bottom
    // (or to 0 if it is taller); its left of 10 is kept.
    EXPECT_EQ(label->y(), std::max(0, detail()->height() - label->height()));
    EXPECT_EQ(label->x(), 10);
}

TEST_F(Clipboard, OneLineOfTextBecomesALabelSeveralAMemo)
{
    QWidget *label = PastePlainText(factory, &host, detail(), QStringLiteral("Totaal"));
    auto *l = qobject_cast<TKRDesignLabel *>(label);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Caption(), QStringLiteral("Totaal"));
    EXPECT_TRUE(l->AutoSize());
    EXPECT_EQ(l->pos(), QPoint(0, 0));
    EXPECT_EQ(l->parentWidget(), detail());

    // Two lines with a trailing CRLF give a memo of exactly two lines; the trailing break adds no
    // empty line.
    auto *memo = qobject_cast<TKRDesignMemo *>(PastePlainText(factory, &host, detail(), QStringLiteral("een\r\ntwee\r\n")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Lines(), (QStringList{QStringLiteral("een"), QStringLiteral("twee")}));
    EXPECT_EQ(memo->pos(), QPoint(0, 0));
}

TEST_F(Clipboard, APictureIsCutToTheTargetsSize)
{
    QImage picture(2000, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto *image = qobject_cast<TKRDesignImage *>(PastePicture(factory, &host, detail(), picture));
    ASSERT_TRUE(image);
    // The 2000-pixel-wide picture gives an element cut to Detail's width at the picture's height
    // of 8, while the stored picture keeps its full size.
    EXPECT_EQ(image->geometry(), QRect(0, 0, detail()->width(), 8));
    EXPECT_EQ(image->Picture()->Image().size(), picture.size());

    QGuiApplication::clipboard()->setImage(picture);
    const TPasteResult result = PasteFromClipboard(*host.writer, factory, detail());
    ASSERT_EQ(result.pasted.size(), 1);
    EXPECT_TRUE(qobject_cast<TKRDesignImage *>(result.pasted.first().data()));
}

// Each paste is one undo step back to the bytes before it.
TEST_F(Clipboard, PastesAreUndoneExactly)
{
    TDesignUndoStack stack(host.writer);
    const QByteArray component = ElementsToText({detail()});
    const std::function<void()> pastes[] = {
        [&] { PasteComponentText(*host.writer, host.report, component); },
        [&] { PastePlainText(factory, &host, detail(), QStringLiteral("Tekst")); },
        [&] { PastePlainText(factory, &host, detail(), QStringLiteral("a\nb")); },
        [&] { QImage p(20, 20, QImage::Format_RGB32); p.fill(Qt::blue); PastePicture(factory, &host, detail(), p); },
    };
    for (const auto &paste : pastes) {
        const std::string before = bytes(host);
        // A snapshot before each paste makes the paste one undo step; undo must restore the exact
        // bytes and redo the pasted ones, for all four kinds of paste.
        ASSERT_TRUE(stack.TakeSnapshot());
        paste();
        const std::string after = bytes(host);
        EXPECT_NE(after, before);
        ASSERT_TRUE(stack.Undo());
        EXPECT_EQ(bytes(host), before);
        ASSERT_TRUE(stack.Redo());
        EXPECT_EQ(bytes(host), after);
    }
}

TEST_F(Clipboard, ComponentTextIsRecognisedByItsFirstWord)
{
    // A leading UTF-8 byte-order mark is accepted; leading spaces, a cut-off word, and a
    // capitalised Object followed by a hyphen are not.
    EXPECT_TRUE(IsComponentText("object A: TKRDesignLabel"));
    EXPECT_TRUE(IsComponentText("\xEF\xBB\xBFobject A: TKRDesignLabel"));
    EXPECT_FALSE(IsComponentText("  object"));
    EXPECT_FALSE(IsComponentText("objec"));
    EXPECT_FALSE(IsComponentText("Object-georienteerd"));
}

} // namespace
} // namespace korvel
