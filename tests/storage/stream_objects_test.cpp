/*
 * Checks that objects with Qt-published properties are written to the text form of the component
 * stream and read back into live objects, including through the binary form. The classes below
 * mimic a report (widget bands holding labels) and a non-visual data module (a query with a
 * parameter collection and a field). SetUpTestSuite registers them by class name so the reader can
 * create children from the names in the text. Each test either builds objects through the fixture
 * or reads a crlf-built text into a fresh root. It then compares the written bytes, or inspects
 * the objects and the ReadReport (skipped messages, unresolved references, created children).
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "platform/classregistry.h"
#include "platform/component.h"
#include "storage/stream/componentstream.h"

using namespace korvel;
using namespace korvel::stream;

// Small stand-ins for the report model: a widget report with bands and
// elements, a non-visual data module with a query and fields.
namespace korvel::streamtest {

// A nested persistent object reached through a read-only pointer property. The expected text
// writes its values as Font.Name and Font.Style lines and leaves Size out while it still equals
// the "default:" class info value of 10.
class TTestFont : public QObject, public Persistent
{
    Q_OBJECT
public:
    // The flag values are powers of two so Style can hold several at once; fsBold | fsItalic is
    // written as [fsBold, fsItalic].
    enum FontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(FontStyles, FontStyle)
    Q_FLAG(FontStyles)
private:
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(FontStyles Style READ getStyle WRITE setStyle)
    Q_CLASSINFO("default:Name", "'Arial'")
    Q_CLASSINFO("default:Size", "10")
    Q_CLASSINFO("default:Style", "[]")
public:
    FontStyles getStyle() const { return style; }
    void setStyle(FontStyles s) { style = s; }
    // These initial values match the "default:" class info entries, so an untouched font writes no
    // lines at all, as KRLabel1 shows in the expected report text.
    QString name = "Arial";
    int size = 10;
    FontStyles style;
};

// Lengths published for the designer but carried by "Values".
class TTestSize : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(double Height MEMBER height STORED false)
    Q_PROPERTY(double Width MEMBER width STORED false)
public:
    // Height and Width are published with STORED false, so they are not written on their own; the
    // expected text carries them only inside Size.Values, height first.
    double height = 0, width = 0;
    // The defined property "Values" writes both lengths as one list of two doubles. Its setter
    // ignores any list whose size is not 2 and keeps the old lengths, so a malformed list never
    // half-applies.
    QList<DefinedProperty> definedProperties() override
    {
        return {{"Values", [this] { return QVariant(QVariantList{height, width}); },
                 [this](const QVariant &v) {
                     const QVariantList l = v.toList();
                     if (l.size() == 2) {
                         height = l[0].toDouble();
                         width = l[1].toDouble();
                     }
                 }}};
    }
};

// A collection item that is a plain QObject. The data module test writes DataType and Name for
// each item and leaves Name out when it is empty.
class TTestParam : public QObject
{
    Q_OBJECT
public:
    // ftUnknown comes first, so a fresh item holds it. The expected text still writes DataType =
    // ftUnknown, because this property has no default class info.
    enum TFieldType { ftUnknown, ftString, ftInteger };
    Q_ENUM(TFieldType)
private:
    Q_PROPERTY(TFieldType DataType MEMBER dataType)
    Q_PROPERTY(QString Name MEMBER name)
public:
    TFieldType dataType = ftUnknown;
    QString name;
};

// Presents the parameters through the Collection interface. itemCount and item hand each parameter
// over in list order, and addItem makes a new parameter parented to this collection and returns
// it; buildDataModule also calls addItem directly.
class TTestParams : public QObject, public Collection
{
    Q_OBJECT
public:
    QList<TTestParam *> params;
    int itemCount() const override { return int(params.size()); }
    QObject *item(int i) const override { return params.value(i); }
    QObject *addItem() override { params.append(new TTestParam); params.last()->setParent(this); return params.last(); }
    // Deletes every parameter before emptying the list, so params never keeps pointers to deleted
    // items.
    void clearItems() override { qDeleteAll(params); params.clear(); }
};

// Params has only a getter, so the stream writes the returned collection as a "< item ... end>"
// block. Reading fills that same member, and the data module test finds both items again.
class TTestQuery : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName MEMBER databaseName)
    Q_PROPERTY(QStringList SQL MEMBER sql)
    Q_PROPERTY(korvel::streamtest::TTestParams *Params READ paramsObject)
public:
    explicit TTestQuery(QObject *parent = nullptr) : QObject(parent), Component(this) {}
    TTestParams *paramsObject() { return &params; }
    QString databaseName;
    QStringList sql;
    TTestParams params;
};

class TTestField : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName MEMBER fieldName)
    Q_PROPERTY(korvel::streamtest::TTestQuery *DataSet READ dataSet WRITE setDataSet)
public:
    explicit TTestField(QObject *parent = nullptr) : QObject(parent), Component(this) {}
    TTestQuery *dataSet() const { return m_dataSet; }
    void setDataSet(TTestQuery *q) { m_dataSet = q; }
    QString fieldName;
    // QPointer clears itself when the query is destroyed, so dataSet() then returns null instead
    // of a dangling pointer.
    QPointer<TTestQuery> m_dataSet;
};

// The root of the data-module tests. Its only property, ParamPromptList, stays empty and does not
// appear in the written text.
class TTestDataModule : public QObject, public Component
{
    Q_OBJECT
    Q_PROPERTY(QStringList ParamPromptList MEMBER paramPromptList)
public:
    explicit TTestDataModule(QObject *parent = nullptr) : QObject(parent), Component(this) {}
    QStringList paramPromptList;
};

class TTestBand;

// Holds one property of each value kind the stream handles: string, int, enum, flags, bool,
// double, float, 64-bit, date, bytes, reference, nested object and string list. It also has the
// getter-only Computed, which the writer leaves out.
class TTestReport : public QWidget, public Component
{
    Q_OBJECT
public:
    enum TOrientation { poPortrait, poLandscape };
    Q_ENUM(TOrientation)
    enum TReportOption { roCompress = 1, roTwoPass = 2 };
    Q_DECLARE_FLAGS(TReportOptions, TReportOption)
    Q_FLAG(TReportOptions)
private:
    Q_PROPERTY(QString Title MEMBER title)
    Q_PROPERTY(int Columns MEMBER columns)
    Q_PROPERTY(TOrientation Orientation MEMBER orientation)
    Q_PROPERTY(TReportOptions Options READ getOptions WRITE setOptions)
    Q_PROPERTY(bool PrintIfEmpty MEMBER printIfEmpty)
    Q_PROPERTY(double Zoom MEMBER zoom)
    Q_PROPERTY(float Ratio MEMBER ratio)
    Q_PROPERTY(qint64 Counter MEMBER counter)
    Q_PROPERTY(QDateTime Created MEMBER created)
    Q_PROPERTY(QByteArray Picture MEMBER picture)
    Q_PROPERTY(korvel::streamtest::TTestQuery *DataSet READ dataSet WRITE setDataSet)
    Q_PROPERTY(korvel::streamtest::TTestFont *Font READ font)
    Q_PROPERTY(QStringList Script MEMBER script)
    Q_PROPERTY(int Computed READ computed)
    Q_CLASSINFO("default:Columns", "1")
    Q_CLASSINFO("default:Orientation", "poPortrait")
    Q_CLASSINFO("default:Options", "[]")
    Q_CLASSINFO("default:PrintIfEmpty", "True")
    Q_CLASSINFO("default:Counter", "0")
public:
    explicit TTestReport(QWidget *parent = nullptr) : QWidget(parent), Component(this) {}
    TReportOptions getOptions() const { return options; }
    void setOptions(TReportOptions o) { options = o; }
    TTestQuery *dataSet() const { return m_dataSet; }
    void setDataSet(TTestQuery *q) { m_dataSet = q; }
    TTestFont *font() { return &m_font; }
    // Always 7. With no setter, the line "Computed = 3" in
    // UnknownPropertiesAndWrongKindsAreSkipped is one of the 13 skipped lines.
    int computed() const { return 7; }
    // Records whether DataSet was already set when loaded() ran and counts the calls.
    // ReferencesResolveAfterReadingOrAreReported expects true and one call, which shows that
    // references are resolved before loaded() runs.
    void loaded() override { loadedWithDataSet = m_dataSet != nullptr; ++loadedCalls; }

    QString title;
    int columns = 1;
    TOrientation orientation = poPortrait;
    TReportOptions options;
    // true matches "default:PrintIfEmpty", so the fixture's report writes no PrintIfEmpty line;
    // Counter 0 is left out the same way.
    bool printIfEmpty = true;
    double zoom = 0;
    float ratio = 0;
    qint64 counter = 0;
    QDateTime created;
    QByteArray picture;
    QStringList script;
    QPointer<TTestQuery> m_dataSet;
    // A value member, so Font always returns the same object, and paths such as Font.Name set it
    // in place.
    TTestFont m_font;
    bool loadedWithDataSet = false;
    int loadedCalls = 0;
};

// Lets fsBold | fsItalic and roTwoPass-style values combine into the flags types, as buildReport
// and the tests need.
Q_DECLARE_OPERATORS_FOR_FLAGS(TTestFont::FontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTestReport::TReportOptions)

class TTestBand : public QWidget, public Component
{
    Q_OBJECT
public:
    // rbDetail is both the field's initial value and "default:BandType", so only bands of another
    // type write a BandType line.
    enum TKRBandType { rbTitle, rbPageHeader, rbDetail, rbSummary };
    Q_ENUM(TKRBandType)
private:
    Q_PROPERTY(TKRBandType BandType MEMBER bandType)
    Q_PROPERTY(korvel::streamtest::TTestBand *ParentBand READ parentBand WRITE setParentBand)
    Q_PROPERTY(korvel::streamtest::TTestSize *Size READ size)
    Q_CLASSINFO("default:BandType", "rbDetail")
public:
    explicit TTestBand(QWidget *parent = nullptr) : QWidget(parent), Component(this) {}
    TTestBand *parentBand() const { return m_parentBand; }
    void setParentBand(TTestBand *b) { m_parentBand = b; }
    // Returns the embedded size object. Its Values list is written even when both lengths are 0,
    // as SummaryBand shows in the expected text.
    TTestSize *size() { return &m_size; }
    TKRBandType bandType = rbDetail;
    QPointer<TTestBand> m_parentBand;
    TTestSize m_size;
};

class TTestLabel : public QWidget, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(korvel::streamtest::TTestFont *Font READ font)
public:
    explicit TTestLabel(QWidget *parent = nullptr) : QWidget(parent), Component(this) {}
    TTestFont *font() { return &m_font; }
    // The getter gives the font size, so FontSize = 10 is written even at the default. The setter
    // only stores the number in fontSizeRead.
    QList<DefinedProperty> definedProperties() override
    {
        return {{"FontSize", [this] { return QVariant(m_font.size); },
                 [this](const QVariant &v) { fontSizeRead = v.toInt(); }}};
    }
    // Copies fontSizeRead into the font only when it is above 0, so a missing or zero FontSize
    // leaves the size as it was. DefinedValueIsAppliedAfterLoading relies on this to get 18.
    void loaded() override
    {
        if (fontSizeRead > 0)
            m_font.size = fontSizeRead;
    }
    QString caption;
    TTestFont m_font;
    // Stays 0 when no FontSize was read.
    int fontSizeRead = 0;
};

} // namespace korvel::streamtest

using namespace korvel::streamtest;

namespace {

// Puts CR LF after every line, the last one included, matching the writer's line ends; {"a", "b"}
// gives "a\r\nb\r\n".
QByteArray crlf(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

class StreamObjects : public ::testing::Test
{
protected:
    // Registers the test classes under their class names once for the whole suite. The reader
    // makes children from these names, and a name not registered here, like TNoSuchClass, stops
    // reading with an error.
    static void SetUpTestSuite()
    {
        auto &r = ClassRegistry::instance();
        r.registerClass<TTestBand>("TTestBand");
        r.registerClass<TTestLabel>("TTestLabel");
        r.registerClass<TTestQuery>("TTestQuery");
        r.registerClass<TTestField>("TTestField");
        r.registerClass<TTestReport>("TTestReport");
        r.registerClass<TTestDataModule>("TTestDataModule");
    }

    // A data module "RuntimeDatamodule" with the query Ritten and one field.
    void buildDataModule()
    {
        // Other roots put this name in front when they refer to its components, as in
        // RuntimeDatamodule.Ritten.
        data.setObjectName("RuntimeDatamodule");
        query = new TTestQuery;
        query->setObjectName("Ritten");
        // Makes data the owner, so data.findComponent("Ritten") finds the query for the
        // resolveExternal hooks.
        data.insertComponent(query);
        query->databaseName = "KORVEL";
        query->sql = {"select *", "from ritten"};
        // addItem returns a QObject; the cast holds because TTestParams only ever creates
        // TTestParam items.
        auto *p = static_cast<TTestParam *>(query->params.addItem());
        p->name = "Jaar";
        p->dataType = TTestParam::ftInteger;
        // A second item left at its initial values, written as an item with DataType = ftUnknown
        // and no Name.
        query->params.addItem();
        auto *field = new TTestField;
        field->setObjectName("RittenRitnr");
        field->fieldName = "ritnr";
        // The query belongs to the same root, so the reference is written as plain DataSet =
        // Ritten.
        field->setDataSet(query);
        data.insertComponent(field);
    }

    // A report with a title band holding a label, and a summary band.
    void buildReport()
    {
        report.setObjectName("KorvelReport");
        // The apostrophe is written as 'Klant'#39's ritten', which breaks the quoted run with a
        // character code.
        report.title = "Klant's ritten";
        report.columns = 2;
        report.orientation = TTestReport::poLandscape;
        report.options = TTestReport::roTwoPass;
        // Written with 18 decimals as 0.100000000000000000;
        // ExtendedValuesSurviveTheDoubleInBetween checks that it reads back as the same double.
        report.zoom = 0.1;
        // A float gets the s suffix in text: Ratio = 0.5s.
        report.ratio = 0.5f;
        // The query belongs to the data module, another root, so the reference is written with
        // that root's name in front.
        report.setDataSet(query);
        report.m_font.name = "Times New Roman";
        report.m_font.style = TTestFont::fsBold | TTestFont::fsItalic;
        report.script = {"[KRLabel1.BeforePrint]", "x := 1"};
        // Written as the hex block {0102FF}, which starts on its own line.
        report.picture = QByteArray("\x01\x02\xFF", 3);

        // Bands are widget children of the report and are also inserted as its components; they
        // are written as nested objects in insertion order.
        auto *title = new TTestBand(&report);
        title->setObjectName("TitleBand");
        title->bandType = TTestBand::rbTitle;
        title->m_size.height = 150;
        title->m_size.width = 1900;
        report.insertComponent(title);
        // The label's widget parent is the band but its owner is the report. The text nests it
        // under TitleBand, and reading it back makes the band its parent widget again.
        auto *label = new TTestLabel(title);
        label->setObjectName("KRLabel1");
        label->caption = "Overzicht";
        report.insertComponent(label);
        auto *summary = new TTestBand(&report);
        summary->setObjectName("SummaryBand");
        summary->bandType = TTestBand::rbSummary;
        // A reference to another band of the same root, written as ParentBand = TitleBand.
        summary->setParentBand(title);
        report.insertComponent(summary);
    }

    TTestDataModule data;
    // Set by buildDataModule and stays null when a test does not call it.
    TTestQuery *query = nullptr;
    TTestReport report;
};

// The exact text writeComponent must produce for buildReport's objects. Several tests also read it
// back, so it must change together with buildReport.
const QByteArray reportText = crlf({
    "object KorvelReport: TTestReport",
    "  Title = 'Klant'#39's ritten'",
    "  Columns = 2",
    "  Orientation = poLandscape",
    "  Options = [roTwoPass]",
    "  Zoom = 0.100000000000000000",
    "  Ratio = 0.5s",
    "  Picture = {",
    "    0102FF}",
    "  DataSet = RuntimeDatamodule.Ritten",
    "  Font.Name = 'Times New Roman'",
    "  Font.Style = [fsBold, fsItalic]",
    "  Script.Strings = (",
    "    '[KRLabel1.BeforePrint]'",
    "    'x := 1')",
    "  object TitleBand: TTestBand",
    "    BandType = rbTitle",
    "    Size.Values = (",
    "      150.000000000000000000",
    "      1900.000000000000000000)",
    "    object KRLabel1: TTestLabel",
    "      Caption = 'Overzicht'",
    "      FontSize = 10",
    "    end",
    "  end",
    "  object SummaryBand: TTestBand",
    "    BandType = rbSummary",
    "    ParentBand = TitleBand",
    "    Size.Values = (",
    "      0.000000000000000000",
    "      0.000000000000000000)",
    "  end",
    "end",
});

} // namespace

TEST_F(StreamObjects, WritesPublishedNestedDefinedPropertiesAndChildren)
{
    buildDataModule();
    buildReport();
    EXPECT_EQ(writeComponent(&report).toStdString(), reportText.toStdString());
}

// Reads into a fresh report; resolveExternal maps only references under RuntimeDatamodule to the
// live data module.
TEST_F(StreamObjects, TextToObjectsToTextGivesTheSameBytes)
{
    buildDataModule();
    TTestReport copy;
    ReadOptions options;
    options.resolveExternal = [this](const QString &root, const QString &name) -> QObject * {
        return root == "RuntimeDatamodule" ? data.findComponent(name) : nullptr;
    };
    qsizetype pos = 0;
    const ReadReport result = readComponent(reportText, &pos, &copy, options);
    EXPECT_TRUE(result.skipped.isEmpty()) << result.skipped.join('\n').toStdString();
    EXPECT_TRUE(result.unresolved.isEmpty());
    // pos stops just before the final CR LF: the reader consumes "end" but not the line end after
    // it.
    EXPECT_EQ(pos, reportText.size() - 2);

    EXPECT_EQ(copy.objectName(), "KorvelReport");
    EXPECT_EQ(copy.title, "Klant's ritten");
    EXPECT_EQ(copy.orientation, TTestReport::poLandscape);
    EXPECT_EQ(copy.options, TTestReport::roTwoPass);
    EXPECT_DOUBLE_EQ(copy.zoom, 0.1);
    EXPECT_EQ(copy.dataSet(), query);
    EXPECT_EQ(copy.m_font.style, TTestFont::fsBold | TTestFont::fsItalic);
    // Components come in text order: the title band, its label, then the summary band.
    ASSERT_EQ(copy.componentCount(), 3);
    auto *title = qobject_cast<TTestBand *>(copy.component(0));
    auto *label = qobject_cast<TTestLabel *>(copy.component(1));
    auto *summary = qobject_cast<TTestBand *>(copy.component(2));
    ASSERT_TRUE(title && label && summary);
    EXPECT_EQ(label->parentWidget(), title) << "nested under the band it was written in";
    EXPECT_EQ(title->parentWidget(), &copy);
    EXPECT_EQ(summary->parentBand(), title) << "a reference to a later-read object of the same part";
    EXPECT_EQ(title->m_size.width, 1900);

    // Writing the copy must give the same bytes, so nothing was lost or reordered on the way.
    EXPECT_EQ(writeComponent(&copy).toStdString(), reportText.toStdString());
}

TEST_F(StreamObjects, DataModuleWithCollectionsListsAndFields)
{
    buildDataModule();
    const QByteArray text = writeComponent(&data);
    EXPECT_EQ(text.toStdString(), crlf({
        "object RuntimeDatamodule: TTestDataModule",
        "  object Ritten: TTestQuery",
        "    DatabaseName = 'KORVEL'",
        "    SQL.Strings = (",
        "      'select *'",
        "      'from ritten')",
        "    Params = <",
        "      item",
        "        DataType = ftInteger",
        "        Name = 'Jaar'",
        "      end",
        "      item",
        "        DataType = ftUnknown",
        "      end>",
        "  end",
        "  object RittenRitnr: TTestField",
        "    FieldName = 'ritnr'",
        "    DataSet = Ritten",
        "  end",
        "end",
    }).toStdString());

    TTestDataModule copy;
    // No options are needed, because the only reference, DataSet = Ritten, points inside the same
    // part; a null pos is accepted.
    readComponent(text, nullptr, &copy);
    ASSERT_EQ(copy.componentCount(), 2);
    auto *q = qobject_cast<TTestQuery *>(copy.component(0));
    auto *f = qobject_cast<TTestField *>(copy.component(1));
    ASSERT_TRUE(q && f);
    EXPECT_EQ(q->params.params.size(), 2);
    EXPECT_EQ(q->params.params[0]->dataType, TTestParam::ftInteger);
    EXPECT_EQ(f->dataSet(), q);
    EXPECT_EQ(writeComponent(&copy), text);
}

TEST_F(StreamObjects, BinaryPartReadsLikeTheTextPart)
{
    buildDataModule();
    TTestReport fromText, fromBinary;
    ReadOptions options;
    // This resolver ignores the root name and looks every name up in the data module.
    options.resolveExternal = [this](const QString &, const QString &name) { return data.findComponent(name); };
    readComponent(reportText, nullptr, &fromText, options);
    const QByteArray binary = textToBinary(reportText);
    qsizetype pos = 0;
    readComponent(binary, &pos, &fromBinary, options);
    // Unlike the text case, the binary part is consumed to its last byte.
    EXPECT_EQ(pos, binary.size());
    EXPECT_EQ(writeComponent(&fromBinary), writeComponent(&fromText));
}

// Found by fuzzing: a binary part naming its object with control bytes was
// read into live objects, and writing them out then failed. Reading refuses
// it now, and what was read before the refusal still writes.
TEST_F(StreamObjects, BinaryPartWithAnUnwritableNameIsRefusedAndReadWriteHolds)
{
    for (const QByteArray &name : {QByteArray("\x01\x02\x03", 3), QByteArray("a b"), QByteArray("\x7F")}) {
        // The class name with its length byte (0x0B is the 11 characters of TTestReport), then the
        // object name with its length, then two zero bytes that end the property list and the
        // child list.
        QByteArray body = QByteArray("\x0BTTestReport") + char(name.size()) + name + QByteArray("\0\0", 2);
        // The resource header: FF, resource type 0A00, the upper-case class name ending in NUL,
        // then 3010 before the length.
        QByteArray part = QByteArray("\xFF\x0A\x00", 3) + "TTESTREPORT" + QByteArray("\0\x30\x10", 3);
        // The stored length counts the TPF0 signature as well as the body.
        const quint32 length = quint32(body.size() + 4);
        part.append(reinterpret_cast<const char *>(&length), 4);
        part += "TPF0" + body;
        TTestReport root;
        // Reading must fail, because this name could not be written in text form.
        EXPECT_THROW(readComponent(part, nullptr, &root, ReadOptions()), Error) << name.toHex().constData();
        // Whatever was applied to root before the error must still give text the reader accepts.
        EXPECT_NO_THROW(readText(writeComponent(&root))) << name.toHex().constData();
    }
}

TEST_F(StreamObjects, UnknownPropertiesAndWrongKindsAreSkipped)
{
    const QByteArray text = crlf({
        "object R: TTestReport",
        "  Title = 'Goed'",
        "  Colour = 5",           // no such property
        "  Columns = 'drie'",     // string for an integer
        "  Columns = 99999999999",// does not fit an int
        "  Orientation = poSideways",
        "  Options = [roCompress, roNothing]",
        "  PrintIfEmpty = 1",
        "  Zoom = 'x'",
        "  Font.Size = True",
        "  Font.Missing = 1",
        "  Nothing.Name = 'x'",
        "  DataSet = 5",
        "  Script = 'one line'",
        "  Computed = 3",          // read-only
        "  Ratio = 2",             // an integer is fine for a float
        "end",
    });
    TTestReport r;
    QStringList told;
    ReadOptions options;
    options.onSkipped = [&](const QString &m) { told.append(m); };
    const ReadReport result = readComponent(text, nullptr, &r, options);
    // One message for each line from Colour to Computed, 13 in all. Ratio = 2 is accepted because
    // an integer may fill a float.
    EXPECT_EQ(result.skipped.size(), 13) << result.skipped.join('\n').toStdString();
    EXPECT_EQ(told, result.skipped);
    EXPECT_TRUE(result.skipped.first().contains("Colour"));
    EXPECT_EQ(r.title, "Goed");
    // Neither bad Columns line changes the initial 1.
    EXPECT_EQ(r.columns, 1);
    EXPECT_EQ(r.orientation, TTestReport::poPortrait);
    // Options stays empty: the unknown member roNothing rejects the whole set, roCompress
    // included.
    EXPECT_EQ(r.options, TTestReport::TReportOptions());
    EXPECT_EQ(r.ratio, 2.0f);
    // Font.Size = True is refused, so the size stays 10.
    EXPECT_EQ(r.m_font.size, 10);
}

TEST_F(StreamObjects, StringListsReadFromStringsOrAPlainList)
{
    // Three accepted spellings: the Strings sub-property, a bare list, and a lower-case path with
    // the list broken over two lines.
    for (const char *line : {"  Script.Strings = ('a' 'b')", "  Script = ('a' 'b')", "  script.strings = ('a'\r\n 'b')"}) {
        TTestReport r;
        readComponent(crlf({"object R: TTestReport", line, "end"}), nullptr, &r);
        EXPECT_EQ(r.script, (QStringList{"a", "b"})) << line;
    }
}

TEST_F(StreamObjects, UnknownChildClassStopsWithAnError)
{
    const QByteArray text = crlf({
        "object R: TTestReport",
        "  object B1: TTestBand",
        "  end",
        "  object X: TNoSuchClass",
        "  end",
        "  object B2: TTestBand",
        "  end",
        "end",
    });
    TTestReport r;
    try {
        readComponent(text, nullptr, &r);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("TNoSuchClass"));
    }
    // Reading stopped at X, so B1 stays and B2 is never created.
    EXPECT_EQ(r.componentCount(), 1) << "what was read before stays";
    // B1 has left the Loading state, so a failed read does not leave objects marked as loading.
    EXPECT_FALSE(qobject_cast<TTestBand *>(r.component(0))->hasState(Component::Loading));
}

TEST_F(StreamObjects, ReferencesResolveAfterReadingOrAreReported)
{
    buildDataModule();
    // A refers forward to B, B refers back with the root name in front, C names nothing, D is nil,
    // and DataSet names another root.
    const QByteArray text = crlf({
        "object R: TTestReport",
        "  DataSet = Elsewhere.Ritten",
        "  object A: TTestBand",
        "    ParentBand = B",
        "  end",
        "  object B: TTestBand",
        "    ParentBand = R.A",
        "  end",
        "  object C: TTestBand",
        "    ParentBand = Missing",
        "  end",
        "  object D: TTestBand",
        "    ParentBand = nil",
        "  end",
        "end",
    });
    TTestReport r;
    ReadOptions options;
    options.resolveExternal = [this](const QString &root, const QString &name) -> QObject * {
        return root == "Elsewhere" ? data.findComponent(name) : nullptr;
    };
    // A can name the later band B, which shows references are resolved only after the whole part
    // is read.
    const ReadReport result = readComponent(text, nullptr, &r, options);
    auto band = [&](const char *name) { return qobject_cast<TTestBand *>(r.findComponent(name)); };
    EXPECT_EQ(band("A")->parentBand(), band("B"));
    EXPECT_EQ(band("B")->parentBand(), band("A")) << "root name, dot, object name inside the same part";
    EXPECT_EQ(band("C")->parentBand(), nullptr);
    EXPECT_EQ(r.dataSet(), query);
    EXPECT_TRUE(r.loadedWithDataSet) << "loaded() comes after the references";
    EXPECT_EQ(r.loadedCalls, 1);
    // Only C is reported: nil is a valid null reference, and Elsewhere.Ritten is found by
    // resolveExternal.
    ASSERT_EQ(result.unresolved.size(), 1);
    EXPECT_EQ(result.unresolved[0].object, band("C"));
    EXPECT_EQ(result.unresolved[0].property, "ParentBand");
    EXPECT_EQ(result.unresolved[0].reference, "Missing");
}

TEST_F(StreamObjects, ReferenceToAnObjectOfTheWrongClassIsSkipped)
{
    const QByteArray text = crlf({
        "object R: TTestReport",
        "  DataSet = B",
        "  object B: TTestBand",
        "  end",
        "end",
    });
    TTestReport r;
    // B exists but is a band, not a query, so DataSet stays null and the mismatch gives one
    // skipped message.
    const ReadReport result = readComponent(text, nullptr, &r);
    EXPECT_EQ(r.dataSet(), nullptr);
    EXPECT_EQ(result.skipped.size(), 1);
}

TEST_F(StreamObjects, ReferenceToAnUnnamedComponentIsNotWritten)
{
    TTestReport r;
    auto *a = new TTestBand(&r);
    a->setObjectName("A");
    r.insertComponent(a);
    auto *unnamed = new TTestBand(&r);
    r.insertComponent(unnamed);
    // The unnamed band cannot be named in text, so the writer leaves ParentBand out and the text
    // still reads.
    a->setParentBand(unnamed);
    r.setObjectName("R");
    const QByteArray text = writeComponent(&r);
    EXPECT_FALSE(text.contains("ParentBand")) << text.constData();
    EXPECT_NO_THROW(readText(text));
}

TEST_F(StreamObjects, DefaultReferencesFindTopLevelWindowsByName)
{
    // It has no parent, so this report is a top-level widget. Without resolveExternal, the reader
    // finds Hoofdscherm.ADOTOSBDR among the top-level windows by name.
    TTestReport window; // a top-level widget, like the main window
    window.setObjectName("Hoofdscherm");
    auto *q = new TTestQuery;
    q->setObjectName("ADOTOSBDR");
    window.insertComponent(q);

    TTestReport r;
    readComponent(crlf({"object R: TTestReport", "  DataSet = Hoofdscherm.ADOTOSBDR", "end"}), nullptr, &r);
    EXPECT_EQ(r.dataSet(), q);
    // and writing it back names the owner in front
    EXPECT_TRUE(writeComponent(&r).contains("DataSet = Hoofdscherm.ADOTOSBDR\r\n"));
}

TEST_F(StreamObjects, NamingHooksDecideRootAndChildNames)
{
    TTestReport window;
    auto *existing = new TTestBand(&window);
    existing->setObjectName("B1");
    window.insertComponent(existing);

    ReadOptions options;
    // rootName maps the stored root name: R becomes R_1.
    options.rootName = [](const QString &stored) { return stored + "_1"; };
    // childName receives the stored name. B1 is already taken in window, so the child becomes B1x.
    options.childName = [&](QObject *, const QString &stored) {
        return window.isNameFree(stored) ? stored : stored + "x";
    };
    TTestReport r;
    const ReadReport result =
        readComponent(crlf({"object R: TTestReport", "  object B1: TTestBand", "  end", "end"}), nullptr, &r, options);
    EXPECT_EQ(r.objectName(), "R_1");
    // created lists only the newly made child, not the root.
    ASSERT_EQ(result.created.size(), 1);
    EXPECT_EQ(result.created[0]->objectName(), "B1x");
}

TEST_F(StreamObjects, DefinedValueIsAppliedAfterLoading)
{
    TTestReport r;
    readComponent(crlf({"object R: TTestReport", "  object L: TTestLabel", "    FontSize = 18", "  end", "end"}),
                  nullptr, &r);
    auto *label = qobject_cast<TTestLabel *>(r.findComponent("L"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->m_font.size, 18);
}

TEST_F(StreamObjects, InheritedChildIsTheExistingOne)
{
    TTestReport r;
    auto *band = new TTestBand(&r);
    band->setObjectName("Fixed");
    r.insertComponent(band);
    // "inherited" means the child Fixed must already exist: its properties are applied to it, and
    // no new band is made.
    readComponent(crlf({"object R: TTestReport", "  inherited Fixed: TTestBand", "    BandType = rbTitle", "  end", "end"}),
                  nullptr, &r);
    EXPECT_EQ(r.componentCount(), 1);
    EXPECT_EQ(band->bandType, TTestBand::rbTitle);
}

TEST_F(StreamObjects, ExtendedValuesSurviveTheDoubleInBetween)
{
    // Lengths live as doubles; the text keeps the decimal value written.
    for (double v : {0.1, 297.0, 12.7, 1e-5, 123456.789}) {
        TTestReport r;
        r.zoom = v;
        const QByteArray text = writeComponent(&r);
        TTestReport back;
        readComponent(text, nullptr, &back);
        // Each value must come back exactly, and the second write must match the first byte for
        // byte.
        EXPECT_EQ(back.zoom, v);
        EXPECT_EQ(writeComponent(&back), text);
    }
}

TEST_F(StreamObjects, DatesAndLargeIntegers)
{
    TTestReport r;
    r.created = QDateTime(QDate(2026, 7, 1), QTime(12, 0));
    r.counter = Q_INT64_C(5000000000);
    const QByteArray text = writeComponent(&r);
    // A date is written as a day number with the d suffix; the .5 is the 12:00 time as half a day.
    EXPECT_TRUE(text.contains("Created = 46204.5d\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("Counter = 5000000000\r\n"));
    TTestReport back;
    // Reads through the binary form, so dates and 64-bit integers must also survive textToBinary.
    readComponent(textToBinary(text), nullptr, &back);
    EXPECT_EQ(back.created, r.created);
    EXPECT_EQ(back.counter, r.counter);
}

TEST_F(StreamObjects, WidgetsReadIntoAVisibleReportAreShown)
{
    TTestReport r;
    // Shown first, so the reader has a visible report to read into.
    r.show();
    auto *hidden = new TTestBand(&r);
    hidden->setObjectName("Hidden");
    r.insertComponent(hidden);
    // Hidden on purpose before reading; the inherited entry must not show it again.
    hidden->hide();
    readComponent(crlf({"object R: TTestReport", "  inherited Hidden: TTestBand", "  end",
                        "  object B: TTestBand", "    object L: TTestLabel", "    end", "  end", "end"}),
                  nullptr, &r);
    // New widgets read into a shown report become visible, nested ones included.
    EXPECT_TRUE(qobject_cast<QWidget *>(r.findComponent("B"))->isVisible());
    EXPECT_TRUE(qobject_cast<QWidget *>(r.findComponent("L"))->isVisible());
    EXPECT_FALSE(hidden->isVisible()) << "a widget hidden on purpose stays hidden";
}

#include "stream_objects_test.moc"
