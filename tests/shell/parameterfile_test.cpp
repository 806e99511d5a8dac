/*
 * Pins down how the shell reads its parameter file. ReadXMLTag is a plain text search over lines
 * rather than an XML parser. loadTextLines turns the file's bytes into lines whatever encoding
 * they were written in. connectionStringFromParameters builds an OLE DB connection string from
 * four tags, and parameterFileProblem says in Dutch what keeps a file from being used. Several
 * tests chain these: a file written with test::writeFile is loaded into lines, and a tag is then
 * read from those lines.
 */
#include "shell/parameterfile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korvel;

// One ReadXMLTag case: name becomes the test's suffix, lines stand for the file's lines and
// expected is the exact result.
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

// The cases fix the search rules. The value runs from the first opening tag to the first closing
// tag in the whole text, so a closing tag that comes before the opening one gives an empty result.
// The match is exact, so attributes, a blank before the bracket or other letter case find nothing.
// The value is neither trimmed nor unescaped, and lines are joined with CRLF, so "<A>one" and
// "two</A>" give one, CRLF, two.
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

// Each tag lands unchanged: P_PASWOORD as Password, P_INLOGNAAM as User ID, P_DATABASE as Initial
// Catalog and P_SQLSERVER as Data Source. The semicolon in the password and the backslash in the
// server are written as they are.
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

// A missing file reads as no lines, and no lines give the same connection string with every value
// empty.
TEST(ConnectionString, MissingParameterFileGivesEmptyValues)
{
    QTemporaryDir dir;
    EXPECT_TRUE(loadTextLines(dir.filePath("p_parameters.xml")).isEmpty());
    EXPECT_EQ(connectionStringFromParameters({}),
              QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;"
                             "Initial Catalog=;Data Source="));
}

// One byte form of the same parameter file; name becomes the test suffix.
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

// Writes a byte order mark, FF FE for little endian or FE FF for big endian, then each UTF-16 code
// unit as two bytes in that order. For example, é (0x00E9) becomes E9 00 or 00 E9, and € (0x20AC)
// becomes AC 20 or 20 AC.
static QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

// Covers ANSI bytes with no mark, UTF-8 with a byte order mark, UTF-16 in both byte orders, and an
// XML declaration in either quote style or letter case. A declaration the bytes do not keep to, or
// an unknown one, falls back to the ANSI code page.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ParameterFileEncoding,
    ::testing::Values(
        EncodingCase{"ansi", QByteArray("<P_DATABASE_Text>Caf\xE9\x80</P_DATABASE_Text>\r\n")},
        EncodingCase{"utf8Bom", QByteArray("\xEF\xBB\xBF<P_DATABASE_Text>Caf\xC3\xA9\xE2\x82\xAC</P_DATABASE_Text>\n")},
        EncodingCase{"utf16le", utf16(QString::fromUtf8("<P_DATABASE_Text>Café€</P_DATABASE_Text>\r\n"), true)},
        EncodingCase{"utf16be", utf16(QString::fromUtf8("<P_DATABASE_Text>Café€</P_DATABASE_Text>\r\n"), false)},
        EncodingCase{"declaredUtf8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                "<P_DATABASE_Text>Caf\xC3\xA9\xE2\x82\xAC</P_DATABASE_Text>\r\n")},
        EncodingCase{"declaredLowerCaseSingleQuotes", QByteArray("<?xml version='1.0' encoding='utf-8' ?>\n"
                                                                 "<P_DATABASE_Text>Caf\xC3\xA9\xE2\x82\xAC</P_DATABASE_Text>")},
        EncodingCase{"declaredWindows1252", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                                                       "<P_DATABASE_Text>Caf\xE9\x80</P_DATABASE_Text>")},
        // A declaration the bytes do not keep to: read as the ANSI code page.
        EncodingCase{"declaredUtf8ButAnsi", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                       "<P_DATABASE_Text>Caf\xE9\x80</P_DATABASE_Text>")},
        EncodingCase{"unknownDeclaration", QByteArray("<?xml version=\"1.0\" encoding=\"x-onbekend\"?>"
                                                      "<P_DATABASE_Text>Caf\xE9\x80</P_DATABASE_Text>")}),
    [](const auto &info) { return std::string(info.param.name); });

// A database named in Polish, as the dispatch system writes it in UTF-8.
TEST(ParameterFile, DeclaredUtf8KeepsLettersBeyondTheAnsiCodePage)
{
    // ł and ź have no place in the ANSI code page, so this passes only when the declared UTF-8 is
    // honoured rather than falling back.
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "p_parameters.xml",
                                         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>\n"
                                                           "<P_SQLSERVER_Text>ritten_łódź.db</P_SQLSERVER_Text>\n"
                                                           "</Parameters>\n").toUtf8());
    EXPECT_EQ(ReadXMLTag(loadTextLines(path), "P_SQLSERVER_Text"), QString::fromUtf8("ritten_łódź.db"));
}

// What can be wrong with the parameter file is said in Dutch and names it;
// a pipe in its place must neither block nor be taken for a file.
TEST(ParameterFile, ProblemsNameTheFileAndWhatIsWrong)
{
    QTemporaryDir dir;
    const QString good = test::writeFile(dir, "goed.xml", "<P_SQLSERVER_Text>s</P_SQLSERVER_Text>"
                                                          "<P_DATABASE_Text>d</P_DATABASE_Text>");
    // 19 bytes holding a NUL, a control byte and 0xFF but neither tag, so the file can be read yet
    // names no server or database.
    const QString garbage = test::writeFile(dir, "rommel.xml", QByteArray("\x00\x01 geen parameters \xFF", 19));
    const QString fifo = dir.filePath("pijp.xml");
    // A named pipe with no writer would block an ordinary open for reading, so both the check and
    // loadTextLines have to notice it is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("map.xml"));
    const QString huge = dir.filePath("groot.xml");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize fills the 2 MiB with zero bytes; the file only has to exceed the size limit,
        // whose exact value this test does not pin.
        ASSERT_TRUE(f.resize(2 * 1024 * 1024));
    }
    // An empty expected text marks the one file that must give no problem.
    const struct { QString path; const char *expected; } cases[] = {
        {good, ""},
        {dir.filePath("weg.xml"), "ontbreekt"},
        {garbage, "noemt geen server (P_SQLSERVER_Text) en geen database (P_DATABASE_Text)"},
        {fifo, "geen gewoon bestand"},
        {dir.filePath("map.xml"), "is een map"},
        {huge, "te groot"},
    };
    for (const auto &c : cases) {
        // Each path is loaded first, so parameterFileProblem gets the lines it would get in use,
        // even for the pipe, the folder and the missing file.
        const QString problem = parameterFileProblem(c.path, loadTextLines(c.path));
        if (*c.expected == 0) {
            EXPECT_EQ(problem, QString());
            continue;
        }
        // The message starts with the path exactly as given.
        EXPECT_TRUE(problem.startsWith(QStringLiteral("Het parameterbestand ") + c.path)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.expected))) << problem.toStdString();
    }
    // Reaching this line shows the pipe did not block; it also reads as no lines.
    EXPECT_TRUE(loadTextLines(fifo).isEmpty());
}

TEST(ParameterFile, ElementSpreadOverLinesKeepsItsLineBreaks)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "p.xml", "<A>one\ntwo</A>\n");
    // The file uses LF, yet the value comes back with CRLF, as ReadXMLTag joins lines with CRLF
    // whatever the file used.
    EXPECT_EQ(ReadXMLTag(loadTextLines(path), "A"), QStringLiteral("one\r\ntwo"));
}
