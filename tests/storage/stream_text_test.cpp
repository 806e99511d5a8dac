/*
 * Tests the text form of the component stream: `readText` and `writeText` round trips, how each
 * value kind is spelled, how loosely laid-out text is read, the errors for bad input and bad
 * names, and conversion to and from the binary form. The helpers build a one-property object and
 * cut that property's text out of `writeText`'s output, so a test can compare the exact bytes of a
 * single value. Most checks read back what the writer wrote and compare bytes or `Value` equality.
 * The locale test changes the process-wide `LC_NUMERIC` and `LOCPATH` and puts them back on its
 * last lines.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>

#include "storage/stream/componentstream.h"

using namespace korvel::stream;

namespace {

// Lines joined with CR LF, as the writer ends them.
QByteArray crlf(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *line : lines) {
        out += line;
        // Every line gets CR LF, the last one too, so a whole object's text ends in "end\r\n" just
        // as `writeText` ends it.
        out += "\r\n";
    }
    return out;
}

// The head that `propertyText` strips, "object Header: THeader" plus "  P = ", depends on this
// fixed name and class.
Object withProperty(const QString &name, const Value &value)
{
    Object o;
    o.className = "THeader";
    o.name = "Header";
    o.properties.append(Property{name, value});
    return o;
}

// The property line(s) the writer makes for one value.
QByteArray propertyText(const Value &value)
{
    const QByteArray text = writeText(withProperty("P", value));
    const QByteArray head = "object Header: THeader\r\n  P = ";
    // `EXPECT_TRUE` records a failure but does not return, so the cut below still runs on
    // unexpected text.
    EXPECT_TRUE(text.startsWith(head)) << text.constData();
    // Drops the head and the 7-byte tail CR LF "end" CR LF, so "  P = 5" gives "5"; a value that
    // spans several lines keeps its inner CR LF breaks and indentation.
    return text.mid(head.size(), text.size() - head.size() - int(strlen("\r\nend\r\n")));
}

} // namespace

// Every value kind, written as the writer writes it; reading and writing it
// again must give the same bytes.
const QByteArray everyKind = crlf({
    "object KorvelReport: TDesignKorvelReport [2]",
    "  Tag = -42",
    "  Big = 9223372036854775807",
    "  Width = 100.000000000000000000",
    "  Small = -0.000100000000000000",
    "  Ratio = 1.5s",
    "  Price = 12.3456c",
    "  Owed = -0.5c",
    "  Created = 46000.25d",
    "  BandType = rbDetail",
    "  DataSet = RuntimeDatamodule.ADOTOSBDR",
    "  Visible = True",
    "  Enabled = False",
    "  Master = nil",
    "  Title = 'Rit'#39's'",
    "  Quote = 'Klant'#39's overzicht'",
    "  Controls = #13#10",
    "  Empty = ''",
    "  Wide = 'Caf'#233' '#8364",
    "  Font.Style = [fsBold, fsItalic]",
    "  Options = []",
    "  SQL.Strings = (",
    "    'select *'",
    "    'from ritten')",
    "  Nested = (",
    "    1",
    "    (",
    "      'a'",
    "      True))",
    "  NoItems = ()",
    "  UserData = {}",
    "  Picture.Data = {",
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
    "    FF}",
    "  Params = <",
    "    item",
    "      DataType = ftInteger",
    "      Name = 'Jaar'",
    "    end",
    "    item [3]",
    "    end>",
    "  NoParams = <>",
    "  object DetailBand: TKRDesignBand",
    "    object TKRDesignLabel",
    "    end",
    "  end",
    "  inherited Base: TForm",
    "  end",
    "  inline Frame1: TFrame [0]",
    "  end",
    "end",
});

TEST(StreamText, EveryValueKindRoundTripsByteForByte)
{
    const Object o = readText(everyKind);
    // Byte equality here depends on the writer reproducing every spelling in `everyKind`: 18 float
    // decimals, suffixes, #codes, string and hex line splits, and the two-space indent per level.
    EXPECT_EQ(writeText(o).toStdString(), everyKind.toStdString());

    EXPECT_EQ(o.name, "KorvelReport");
    EXPECT_TRUE(o.flags & Object::HasPosition);
    EXPECT_EQ(o.position, 2);
    // Three children: the `DetailBand` object, inherited `Base` and inline `Frame1`. The unnamed
    // label is a grandchild under `DetailBand`.
    ASSERT_EQ(o.children.size(), 3);
    // "object TKRDesignLabel" holds a single word, which is taken as the class, leaving the name
    // empty.
    EXPECT_EQ(o.children[0].children[0].name, "");
    EXPECT_EQ(o.children[0].children[0].className, "TKRDesignLabel");
    EXPECT_TRUE(o.children[1].flags & Object::Inherited);
    EXPECT_TRUE(o.children[2].flags & Object::Inline);
}

TEST(StreamText, ValuesReadAsTheirKinds)
{
    const Object o = readText(everyKind);
    // Looks a property up by name; a missing one records a failure and yields an empty `Value`, so
    // the remaining checks still run.
    auto value = [&](const char *name) {
        for (const Property &p : o.properties)
            if (p.name == name)
                return p.value;
        ADD_FAILURE() << name;
        return Value();
    };
    EXPECT_EQ(value("Tag"), Value::fromInteger(-42));
    EXPECT_EQ(value("Big").integer, std::numeric_limits<qint64>::max());
    EXPECT_EQ(value("Width"), Value::fromExtended(100));
    EXPECT_EQ(value("Ratio"), Value::fromSingle(1.5f));
    // Currency is kept as an integer scaled by 10000: 12.3456c becomes 123456 and -0.5c becomes
    // -5000.
    EXPECT_EQ(value("Price"), Value::fromCurrencyScaled(123456));
    EXPECT_EQ(value("Owed"), Value::fromCurrencyScaled(-5000));
    EXPECT_EQ(value("Created"), Value::fromDate(46000.25));
    EXPECT_EQ(value("BandType"), Value::fromIdent("rbDetail"));
    EXPECT_EQ(value("Visible"), Value::fromBool(true));
    EXPECT_EQ(value("Master"), Value::nil());
    EXPECT_EQ(value("Title").toText(), "Rit's");
    EXPECT_EQ(value("Quote").toText(), "Klant's overzicht");
    EXPECT_EQ(value("Controls").toText(), "\r\n");
    EXPECT_EQ(value("Wide").toText(), QString::fromUtf8("Café €"));
    EXPECT_EQ(value("Wide").kind, Value::Kind::WideString);
    EXPECT_EQ(value("Font.Style").members, (QStringList{"fsBold", "fsItalic"}));
    EXPECT_EQ(value("SQL.Strings").list.size(), 2);
    // The first hex line holds 32 bytes and the second holds one (FF), giving 33.
    EXPECT_EQ(value("Picture.Data").bytes.size(), 33);
    EXPECT_EQ(value("Params").items.size(), 2);
    // The second item was written "item [3]", so it has an index; the first item has none.
    EXPECT_TRUE(value("Params").items[1].hasIndex);
    EXPECT_EQ(value("Params").items[1].index, 3);
}

TEST(StreamText, ApostropheIsACodeBetweenQuotedRuns)
{
    // The writer never doubles an apostrophe inside quotes: it closes the run, emits #39 and opens
    // a new run.
    EXPECT_EQ(propertyText(Value::fromString("Klant's rit")), "'Klant'#39's rit'");
    // A string holding only an apostrophe has no quoted run at all, just the code.
    EXPECT_EQ(propertyText(Value::fromString("'")), "#39");
    // The reader also takes the doubled-apostrophe spelling, which the writer does not produce.
    EXPECT_EQ(readTextValue("'Rit''s'").toText(), "Rit's") << "a doubled apostrophe is read too";
    EXPECT_EQ(propertyText(Value::fromString("a\tb")), "'a'#9'b'");
    // In a wide string, a character above 127 is written as a decimal code, here 233 for é.
    EXPECT_EQ(propertyText(Value::fromString(QString::fromUtf8("é"))), "#233");
    // An 8-bit string keeps its characters above 127 as they are.
    EXPECT_EQ(propertyText(Value::fromString8("caf\xE9")), "'caf\xE9'");
    // Raw bytes above 127 inside quotes are decoded as Windows-1252, so 0xE9 reads as é and 0x80
    // as the euro sign, which Latin-1 would not give.
    EXPECT_EQ(readTextValue("'caf\xE9'").toText(), QString::fromUtf8("café"));
    EXPECT_EQ(readTextValue("'\x80'").toText(), QString::fromUtf8("€")) << "Windows-1252, not Latin-1";
}

TEST(StreamText, StringsLongerThan64CharactersAreSplit)
{
    const QString s64(64, 'x');
    // Exactly 64 characters still fit on the value's own line.
    EXPECT_EQ(propertyText(Value::fromString(s64)), "'" + s64.toLatin1() + "'");

    const QString s65 = s64 + "y";
    // At 65 characters the value moves below "Caption =": 64 characters end in " +", and the rest
    // follows at the next indent.
    EXPECT_EQ(writeText(withProperty("Caption", Value::fromString(s65))),
              crlf({"object Header: THeader", "  Caption = ", ("    '" + s64.toLatin1() + "' +").constData(),
                    "    'y'", "end"}));

    const QString s129 = QString(128, 'a') + "b";
    const QByteArray text = propertyText(Value::fromString(s129));
    // 129 = 64 + 64 + 1 gives three pieces and so two " +" joins; reading them back rejoins the
    // whole string.
    EXPECT_EQ(text.count(" +\r\n"), 2);
    EXPECT_EQ(readTextValue(text).toText(), s129);

    // Codes count as one character each: 64 apostrophes stay on one line.
    EXPECT_FALSE(propertyText(Value::fromString(QString(64, '\''))).contains('\n'));
}

TEST(StreamText, LongStringInsideAListStaysAtTheItemsLevel)
{
    const QString s70(70, 'q');
    const Object o = withProperty("Lines.Strings", Value::fromList({Value::fromString(s70), Value::fromString("kort")}));
    // The pieces of a split list item stay at the items' four-space indent rather than one level
    // deeper; 70 q's split into 64 and 6.
    const QByteArray expected = crlf({"object Header: THeader", "  Lines.Strings = (",
                                      ("    '" + QByteArray(64, 'q') + "' +").constData(), "    'qqqqqq'",
                                      "    'kort')", "end"});
    EXPECT_EQ(writeText(o), expected);
    // Reading joins the two pieces back into one list item, so the object equals the one that was
    // written.
    EXPECT_EQ(readText(expected), o);
}

TEST(StreamText, BinaryLinesHoldAtMost32Bytes)
{
    QByteArray bytes;
    // `i * 7` wraps as `char`, so the 65 bytes are varied instead of a plain ascending run.
    for (int i = 0; i < 65; ++i)
        bytes.append(char(i * 7));
    const QByteArray text = propertyText(Value::fromBinary(bytes));
    const QList<QByteArray> lines = text.split('\n');
    // Split on LF: the opening brace after "P = ", two lines of 32 bytes each (64 hex digits), and
    // a last line with one byte and the closing brace.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1].trimmed().size(), 64);
    // Hex digits are written in upper case.
    EXPECT_EQ(lines[3].trimmed(), bytes.right(1).toHex().toUpper() + "}");
    EXPECT_EQ(readTextValue(text).bytes, bytes);
}

TEST(StreamText, FloatsIgnoreTheLocalesDecimalSeparator)
{
    // A Dutch locale (decimal comma) built on the spot: the machine has only C.
    QTemporaryDir dir;
    // Compiles a decimal-comma locale into the temporary directory. Without `localedef` the test
    // is skipped rather than failed.
    const int built = QProcess::execute("localedef", {"-i", "nl_NL", "-f", "UTF-8", dir.filePath("nl_NL.UTF-8")});
    if (built != 0)
        GTEST_SKIP() << "localedef cannot build nl_NL here";
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    // glibc's `setlocale` searches `LOCPATH` for locales, which is how it finds the one just
    // built.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // Copied into a `std::string` because the next `setlocale` call may overwrite the buffer this
    // pointer refers to.
    const std::string saved = setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(setlocale(LC_NUMERIC, "nl_NL.UTF-8"));
    char probe[16];
    // Proves that printf-style formatting really uses a comma now; otherwise the checks below
    // would pass without testing anything.
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the comma locale is active";

    // Under the comma locale the writer still uses a point, in every float kind including
    // currency.
    EXPECT_EQ(propertyText(Value::fromExtended(1234.5L)), "1234.500000000000000000");
    EXPECT_EQ(propertyText(Value::fromSingle(0.25f)), "0.25s");
    EXPECT_EQ(propertyText(Value::fromDate(46000.5)), "46000.5d");
    EXPECT_EQ(propertyText(Value::fromCurrencyScaled(15000)), "1.5c");
    EXPECT_EQ(readTextValue("2.75").extended, 2.75L);
    EXPECT_EQ(readTextValue("0.1").extended, 0.1L);
    EXPECT_EQ(readTextValue("2.5s").real, 2.5);
    // Index 2 is `Width` in `everyKind`; it must still read as 100 under the comma locale.
    EXPECT_EQ(readText(everyKind).properties[2].value, Value::fromExtended(100));
    EXPECT_EQ(writeText(readText(everyKind)).toStdString(), everyKind.toStdString());

    setlocale(LC_NUMERIC, saved.c_str());
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
}

TEST(StreamText, ExtendedKeepsEighteenDecimalsAndItsPrecision)
{
    // With 18 fixed decimals, 0.1 rounds to exactly 0.100000000000000000 with no stray digits from
    // binary rounding.
    EXPECT_EQ(propertyText(Value::fromExtended(0.1L)), "0.100000000000000000");
    EXPECT_EQ(propertyText(Value::fromExtended(-2970.0L)), "-2970.000000000000000000");
    const long double third = 1.0L / 3.0L;
    EXPECT_EQ(propertyText(Value::fromExtended(third)), "0.333333333333333333");
    // Values the text cannot spell as digits still come back.
    for (long double special : {std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::infinity()}) {
        // Infinities are not digits, whatever form the writer picks for them; reading that form
        // back must give the same value.
        const QByteArray text = propertyText(Value::fromExtended(special));
        EXPECT_EQ(readTextValue(text), Value::fromExtended(special)) << text.constData();
    }
    // NaN never equals itself, so it is checked with `isnan` rather than `Value` equality.
    EXPECT_TRUE(std::isnan(readTextValue(propertyText(Value::fromExtended(NAN))).extended));
    EXPECT_EQ(readTextValue(propertyText(Value::fromSingle(-INFINITY))), Value::fromSingle(-INFINITY));
    // Eighteen nines is still written in fixed form with 18 decimals.
    EXPECT_EQ(propertyText(Value::fromExtended(999999999999999999.0L)), "999999999999999999.000000000000000000");
    // Beyond 1e18 the exponent form keeps the text short.
    const long double huge = std::numeric_limits<long double>::max();
    // The largest long double in fixed form would run to thousands of digits; the exponent form
    // stays under 30 bytes and still reads back exactly.
    EXPECT_LT(propertyText(Value::fromExtended(huge)).size(), 30);
    EXPECT_EQ(readTextValue(propertyText(Value::fromExtended(huge))).extended, huge);
    // The exponent form keeps an 18-decimal mantissa, as the fixed form does.
    EXPECT_EQ(propertyText(Value::fromExtended(-1e20L)), "-1.000000000000000000e+20");
}

TEST(StreamText, CurrencyIsExact)
{
    // qint64 min scaled by 1/10000 is -922337203685477.5808; the integer is split into whole and
    // fraction digits, so no precision is lost.
    EXPECT_EQ(propertyText(Value::fromCurrencyScaled(std::numeric_limits<qint64>::min())),
              "-922337203685477.5808c");
    // Trailing zeros and the point are dropped: 10000 gives "1c", and 5 gives "0.0005c" below.
    EXPECT_EQ(propertyText(Value::fromCurrencyScaled(10000)), "1c");
    EXPECT_EQ(propertyText(Value::fromCurrencyScaled(5)), "0.0005c");
    // The reader scales back without overflow: this text is min + 1, i.e. -9223372036854775807.
    EXPECT_EQ(readTextValue("-922337203685477.5807c").integer, std::numeric_limits<qint64>::min() + 1);
}

TEST(StreamText, NonAsciiIdentifiersPutTheByteOrderMarkFirst)
{
    // An identifier can only be written as raw UTF-8, so one non-ASCII character puts the UTF-8
    // byte-order mark before the whole text.
    Object o = withProperty("Kleur", Value::fromIdent(QString::fromUtf8("clRoodé")));
    const QByteArray text = writeText(o);
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF" "object Header"));
    // é appears as its UTF-8 bytes C3 A9.
    EXPECT_TRUE(text.contains("clRood\xC3\xA9"));
    EXPECT_EQ(readText(text), o);

    o.properties = {Property{"Caption", Value::fromString(QString::fromUtf8("Rapport é"))}};
    // Strings spell non-ASCII characters as #codes, so their text stays ASCII and needs no mark.
    EXPECT_TRUE(writeText(o).startsWith("object")) << "strings alone do not need the mark";

    // Bytes that spell a byte-order mark inside the text are a character of
    // the identifier, not a mark to drop (which would leave it empty).
    const Object odd = readText("object A: TA\r\n  P = \xEF\xBB\xBFx\r\nend\r\n");
    // The bytes after "=" are decoded as UTF-8, so EF BB BF becomes U+FEFF inside the identifier.
    EXPECT_EQ(odd.properties[0].value.text, QString(QChar(0xFEFF)) + "x");
    EXPECT_EQ(readText(writeText(odd)), odd);
    // So is a UTF-8 sequence cut short: it becomes a replacement character.
    const Object cut = readText("object A: TA\r\n  P = \xEE\r\nend\r\n");
    EXPECT_EQ(cut.properties[0].value.text, QString(QChar(0xFFFD)));

    // A non-ASCII object name triggers the mark as well.
    o.name = QString::fromUtf8("Rapportá");
    EXPECT_TRUE(writeText(o).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readText(writeText(o)).name, o.name);
}

TEST(StreamText, ParserToleratesLayout)
{
    // LF-only line ends, blank lines, tabs, spaces around ":" and "=", a line break inside a
    // string sum, an object closed on its own line, and an upper-case END.
    const QByteArray loose =
        "\n\n   object   Header :THeader\n"
        "Caption='a'+\n\n   'b' + #33\n"
        "\tSQL.Strings = ('one'\n 'two')\n"
        "Options=[ a ,b ]\n"
        "Data = { 0a 0B\n ff }\n"
        "\n\n object Child: TChild end\n\n"
        "object TOther\n"
        "end\n"
        "END";
    const Object o = readText(loose);
    ASSERT_EQ(o.properties.size(), 4);
    // The pieces 'a', 'b' and #33 are joined into "ab!".
    EXPECT_EQ(o.properties[0].value.toText(), "ab!");
    EXPECT_EQ(o.properties[1].value.list.size(), 2);
    EXPECT_EQ(o.properties[2].value.members, (QStringList{"a", "b"}));
    // Hex pairs may be split by blanks and line breaks and may be in either case.
    EXPECT_EQ(o.properties[3].value.bytes, QByteArray("\x0A\x0B\xFF"));
    ASSERT_EQ(o.children.size(), 2);
    EXPECT_EQ(o.children[1].className, "TOther");
}

// The writer puts numeric set members with their sign; a file holding one
// must open again.
TEST(StreamText, SetsOfNumbersReadBackWithTheirSign)
{
    Object o;
    o.name = "A";
    o.className = "TA";
    // Numeric set members are kept as strings with their sign.
    o.properties.append({"Days", Value::fromSet({"-1", "0", "7"})});
    const Object back = readText(writeText(o));
    ASSERT_EQ(back.properties.size(), 1);
    EXPECT_EQ(back.properties[0].value.members, (QStringList{"-1", "0", "7"}));
    // A sign with no digits after it is not a set member.
    EXPECT_THROW(readText("object A: TA\n  X = [-]\nend"), Error);
}

TEST(StreamText, PropertiesNamedLikeKeywordsAreProperties)
{
    // A word followed by "=" is read as a property name, even when it is "end", "object" or
    // "item".
    const Object o = readText("object A: TA\r\n  end = 1\r\n  object = 2\r\n  item = 3\r\nend\r\n");
    ASSERT_EQ(o.properties.size(), 3);
    EXPECT_EQ(o.properties[0].name, "end");
    EXPECT_EQ(o.properties[1].name, "object");
}

TEST(StreamText, PositionEndsRightAfterTheClosingEnd)
{
    const QByteArray first = crlf({"object Header: TComponentFileHeader", "  ReportTitle = 'x'", "end"});
    const QByteArray second = crlf({"object TPropertyAddons", "end"});
    const QByteArray file = first + second;
    qsizetype pos = 0;
    EXPECT_EQ(readText(file, &pos).name, "Header");
    // `pos` stops right after "end", before its CR LF, hence two bytes short of the first part's
    // size.
    EXPECT_EQ(pos, first.size() - 2);
    EXPECT_FALSE(onlyBlanksFrom(file, pos));
    EXPECT_EQ(readText(file, &pos).className, "TPropertyAddons");
    // After the second part only CR LF is left, which counts as blank.
    EXPECT_TRUE(onlyBlanksFrom(file, pos));
}

TEST(StreamText, MalformedInputGivesAClearError)
{
    // Each case must throw `Error` whose message starts with the shared line-numbered prefix.
    const struct { const char *name; QByteArray text; } cases[] = {
        {"empty", ""},
        {"blanks only", "  \r\n"},
        {"no keyword", "thing A: TA\nend"},
        {"missing end", "object A: TA\n  X = 1\n"},
        {"missing class", "object A:\nend"},
        {"missing value", "object A: TA\n  X =\nend"},
        {"missing equals", "object A: TA\n  X 1\nend"},
        {"open string", "object A: TA\n  X = 'abc\nend"},
        {"string broken by line end", "object A: TA\n  X = 'ab\n'\nend"},
        {"plus without string", "object A: TA\n  X = 'a' + 5\nend"},
        {"code without digits", "object A: TA\n  X = #\nend"},
        {"code too large", "object A: TA\n  X = #1114112\nend"},
        {"integer overflow", "object A: TA\n  X = 9223372036854775808\nend"},
        {"float overflow", "object A: TA\n  X = 1e99999\nend"},
        {"single overflow", "object A: TA\n  X = 1e39s\nend"},
        {"currency overflow", "object A: TA\n  X = 1e30c\nend"},
        {"letters after number", "object A: TA\n  X = 12ab\nend"},
        {"odd hex", "object A: TA\n  X = {ABC}\nend"},
        {"bad hex", "object A: TA\n  X = {XY}\nend"},
        {"open list", "object A: TA\n  X = (1 2\nend"},
        {"open set", "object A: TA\n  X = [a, \nend"},
        {"set with string", "object A: TA\n  X = ['a']\nend"},
        {"open collection", "object A: TA\n  X = <item\nend"},
        {"collection without item", "object A: TA\n  X = <1>\nend"},
        {"bad position", "object A: TA [x]\nend"},
        {"stray symbol", "object A: TA\n  ) \nend"},
        {"only a sign", "object A: TA\n  X = -\nend"},
        {"bare identifier list", "object A: TA\n  X = (]\nend"},
    };
    for (const auto &c : cases) {
        try {
            readText(c.text);
            // Reached only when `readText` returned without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().startsWith("Fout in de componenttekst op regel")) << c.name;
        }
    }
}

TEST(StreamText, ErrorNamesTheLine)
{
    try {
        // The "?" is on the third line, counting from 1.
        readText("object A: TA\r\n  X = 1\r\n  Y = ?\r\nend\r\n");
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("regel 3")) << e.message().toStdString();
    }
}

TEST(StreamText, DeepNestingIsRefusedNotOverflowed)
{
    // A hundred thousand nested lists must be refused with `Error` rather than exhausting the
    // stack.
    QByteArray lists = "object A: TA\n  X = " + QByteArray(100000, '(');
    EXPECT_THROW(readText(lists), Error);

    QByteArray objects;
    for (int i = 0; i < 5000; ++i)
        objects += "object A: TA\n";
    EXPECT_THROW(readText(objects), Error);

    // Fifty levels of nesting are accepted.
    QByteArray fine = "object A: TA\n  X = " + QByteArray(50, '(') + QByteArray(50, ')') + "\nend";
    EXPECT_NO_THROW(readText(fine));
}

TEST(StreamText, ConvertersRoundTripThroughTheBinaryForm)
{
    const QByteArray binary = textToBinary(everyKind);
    // Binary output starts with the `BinaryMarker` byte, which tells the two forms apart.
    EXPECT_EQ(binary.at(0), BinaryMarker);
    EXPECT_EQ(binaryToText(binary).toStdString(), everyKind.toStdString());
}

TEST(StreamText, FileOfPartsInEitherFormReadsPartByPart)
{
    const QByteArray header = crlf({"object Header: TComponentFileHeader", "  ReportTitle = 'Ritten'", "  UserData = {}", "end"});
    const QByteArray data = crlf({"object RuntimeDatamodule: TRuntimeDatamodule", "end"});
    const QByteArray report = crlf({"object KorvelReport: TDesignKorvelReport", "  object DetailBand: TKRDesignBand", "  end", "end"});
    // Text, binary and text parts laid end to end, as in a file mixing both forms.
    const QByteArray file = header + textToBinary(data) + report;

    qsizetype pos = 0;
    // A text part comes back as its own bytes up to and including its "end", without the CR LF
    // after it.
    EXPECT_EQ(readPartText(file, &pos), header.chopped(2));
    // A binary part is converted to text, which ends in CR LF, so it equals `data` whole.
    EXPECT_EQ(readPartText(file, &pos), data) << "a binary part comes back as text";
    EXPECT_EQ(readPartText(file, &pos), report.chopped(2));
    EXPECT_TRUE(onlyBlanksFrom(file, pos)) << "no add-on part follows";
    // Reading past the last part throws.
    EXPECT_THROW(readPartText(file, &pos), Error);
}

TEST(StreamText, NamesTheReaderCouldNotReadBackAreRefused)
{
    // The writer refuses names and members that the reader could not read back, each with the same
    // message text.
    const struct { const char *name; Object object; } cases[] = {
        {"object name with a blank", [] { Object o; o.className = "TX"; o.name = "Mijn band"; return o; }()},
        {"empty class name", [] { Object o; o.name = "A"; return o; }()},
        {"property name starting with a digit", withProperty("1x", Value::fromInteger(1))},
        {"identifier with a blank", withProperty("P", Value::fromIdent("a b"))},
        {"empty identifier", withProperty("P", Value::fromIdent(""))},
        {"set member with a blank", withProperty("P", Value::fromSet({"x y"}))},
    };
    for (const auto &c : cases) {
        try {
            writeText(c.object);
            ADD_FAILURE() << c.name << ": written";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains("kan niet in de componenttekst worden geschreven")) << c.name;
        }
    }
    // Signed numbers and identifiers are both valid set members.
    EXPECT_NO_THROW(writeText(withProperty("P", Value::fromSet({"1", "-2", "fsBold"}))));
}
