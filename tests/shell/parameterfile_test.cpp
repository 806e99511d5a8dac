#include "shell/parameterfile.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace korvel;

struct TagCase
{
    const char *name;
    QStringList lines;
    const char *tag;
    const char *expected;
};

class ReadXMLTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReadXMLTagTest, FindsTheValueAsTheDispatchSystemDoes)
{
    const TagCase &c = GetParam();
    EXPECT_EQ(ReadXMLTag(c.lines, QString::fromUtf8(c.tag)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadXMLTagTest,
    ::testing::Values(
        TagCase{"plain", {"<P_DATABASE_Text>DISPATCH</P_DATABASE_Text>"}, "P_DATABASE_Text", "DISPATCH"},
        TagCase{"missingClosing", {"<P_DATABASE_Text>DISPATCH"}, "P_DATABASE_Text", ""},
        TagCase{"missingOpening", {"DISPATCH</P_DATABASE_Text>"}, "P_DATABASE_Text", ""},
        TagCase{"firstOpeningFirstClosing",
                {"<A>one</A>", "<A>two</A>"}, "A", "one"},
        TagCase{"closingOfEarlierOccurrence",
                {"x</A>", "<A>late</A>"}, "A", ""},
        TagCase{"attributesAreNotFound", {"<A id=\"1\">v</A>"}, "A", ""},
        TagCase{"blankInsideBracketNotFound", {"<A >v</A>"}, "A", ""},
        TagCase{"caseSensitive", {"<a>v</a>"}, "A", ""},
        TagCase{"emptyElement", {"<A></A>"}, "A", ""},
        TagCase{"lineBreaksKept", {"<A>one", "two</A>"}, "A", "one\r\ntwo"},
        TagCase{"noTrimmingNoUnescape", {"<A> a&amp;b </A>"}, "A", " a&amp;b "},
        TagCase{"noLines", {}, "A", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ConnectionString, ValuesAreInsertedUnchanged)
{
    const QStringList lines = {
        "<P_SQLSERVER_Text>srv01\\DISPATCH</P_SQLSERVER_Text>",
        "<P_INLOGNAAM_Text>sa</P_INLOGNAAM_Text>",
        "<P_PASWOORD_Text>ge;heim</P_PASWOORD_Text>",
        "<P_DATABASE_Text>KORVEL</P_DATABASE_Text>",
    };
    EXPECT_EQ(connectionStringFromParameters(lines),
              QStringLiteral("Provider=SQLOLEDB.1;Password=ge;heim;Persist Security Info=True;User ID=sa;"
                             "Initial Catalog=KORVEL;Data Source=srv01\\DISPATCH"));
}

TEST(ConnectionString, MissingParameterFileGivesEmptyValues)
{
    QTemporaryDir dir;
    EXPECT_TRUE(loadTextLines(dir.filePath("p_parameters.xml")).isEmpty());
    EXPECT_EQ(connectionStringFromParameters({}),
              QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;"
                             "Initial Catalog=;Data Source="));
}

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
};

class ParameterFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

// "Café€" written by the dispatch system in whatever encoding it used.
TEST_P(ParameterFileEncoding, DecodesAccentsAndEuro)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "p_parameters.xml", GetParam().bytes);
    const QStringList lines = loadTextLines(path);
    EXPECT_EQ(ReadXMLTag(lines, "P_DATABASE_Text"), QString::fromUtf8("Café€"));
}

static QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ParameterFileEncoding,
    ::testing::Values(
        EncodingCase{"ansi", QByteArray("<P_DATABASE_Text>Caf\xE9\x80</P_DATABASE_Text>\r\n")},
        EncodingCase{"utf8Bom", QByteArray("\xEF\xBB\xBF<P_DATABASE_Text>Caf\xC3\xA9\xE2\x82\xAC</P_DATABASE_Text>\n")},
        EncodingCase{"utf16le", utf16(QString::fromUtf8("<P_DATABASE_Text>Café€</P_DATABASE_Text>\r\n"), true)},
        EncodingCase{"utf16be", utf16(QString::fromUtf8("<P_DATABASE_Text>Café€</P_DATABASE_Text>\r\n"), false)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParameterFile, ElementSpreadOverLinesKeepsItsLineBreaks)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "p.xml", "<A>one\ntwo</A>\n");
    EXPECT_EQ(ReadXMLTag(loadTextLines(path), "A"), QStringLiteral("one\r\ntwo"));
}
