/*
 * Tests the INI reader and writer: case-blind look-up where the first occurrence wins, value
 * syntax, typed readers, removal, quoting, encodings, line endings and saving on disk. Files are
 * built from bytes with fromBytes and turned back with toBytes. Most tests compare those bytes
 * exactly, so blanks, comments and line endings around a change must survive as written. The save
 * tests require a missing file to stay absent until save, and a failed save to leave the old file
 * untouched with no other file beside it. A fuzz loop checks that arbitrary bytes parse and write
 * back stably.
 */
#include "platform/inifile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using korvel::IniFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(IniFile, LookupIgnoresCaseAndTakesFirstOccurrence)
{
    // Section and key names match regardless of case, and only the first section of a name is
    // looked in. Within it the first of two keys that differ only in case wins, so Duplex reads 1
    // and the later [GENERAL] is never seen.
    const IniFile ini = IniFile::fromBytes("; header comment\r\n"
                                           "[General]\r\n"
                                           "  Languagefile = nl.lng  \r\n"
                                           "Duplex=1\r\n"
                                           "duplex=2\r\n"
                                           "[printer]\r\n"
                                           "PrinterName=Kantoor\r\n"
                                           "[GENERAL]\r\n"
                                           "Duplex=3\r\n"
                                           "Extra=x\r\n");
    struct Case { const char *section, *key, *expected; };
    const Case cases[] = {
        {"general", "LANGUAGEFILE", "nl.lng"},
        {"General", "Duplex", "1"},
        {"PRINTER", "printername", "Kantoor"},
        {"General", "Extra", ""},          // only in the second [GENERAL]
        {"Nope", "Duplex", ""},
        {"General", "Missing", ""},
        {"", "header comment", ""},        // nothing before the first header is a key
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // A missing key gives the third argument instead of empty text.
    EXPECT_EQ(ini.value("General", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(ini.hasKey("GENERAL", "duplex"));
    EXPECT_FALSE(ini.hasKey("General", "Extra"));
    // sections lists each name once, spelled as in its first header.
    EXPECT_EQ(ini.sections(), (QStringList{"General", "printer"}));
    // keys lists only the first section's keys, and a duplicate that differs in case only once.
    EXPECT_EQ(ini.keys("general"), (QStringList{"Languagefile", "Duplex"}));
}

TEST(IniFile, ValueSyntax)
{
    // Blanks around the value are trimmed and one pair of matching quotes is taken off, while an
    // unmatched quote stays. Only the first '=' splits key and value. A line with an empty key or
    // without '=' holds no key, and ';' or '#' starts a comment only at the start of a line.
    const IniFile ini = IniFile::fromBytes("[S]\n"
                                           "quoted=\"  padded  \"\n"
                                           "single='x'\n"
                                           "half=\"open\n"
                                           "eq=a=b\n"
                                           "empty=\n"
                                           "=novalue\n"
                                           "comment;=no\n"
                                           ";commented=yes\n"
                                           "#hashed=yes\n"
                                           "just text\n"
                                           "url=http://host/path?x=1\n");
    EXPECT_EQ(ini.value("S", "quoted"), "  padded  ");
    EXPECT_EQ(ini.value("S", "single"), "x");
    EXPECT_EQ(ini.value("S", "half"), "\"open");
    EXPECT_EQ(ini.value("S", "eq"), "a=b");
    EXPECT_TRUE(ini.hasKey("S", "empty"));
    EXPECT_EQ(ini.value("S", "empty", "d"), "");
    EXPECT_FALSE(ini.hasKey("S", ";commented"));
    EXPECT_FALSE(ini.hasKey("S", "#hashed"));
    EXPECT_EQ(ini.value("S", "url"), "http://host/path?x=1");
    // Keys keep file order; "comment;" is a key because its semicolon is not at the line start.
    EXPECT_EQ(ini.keys("S"), (QStringList{"quoted", "single", "half", "eq", "empty", "comment;", "url"}));
}

TEST(IniFile, TypedReaders)
{
    const IniFile ini = IniFile::fromBytes("[N]\nint=42\nneg=-7\nhex=0x1F\nbad=12abc\n"
                                           "comma=210,5\ndot=297.25\n"
                                           "t1=1\nt2=True\nt3=ja\nf1=0\nf2=nee\nf3=OFF\nodd=misschien\n");
    EXPECT_EQ(ini.intValue("N", "int"), 42);
    EXPECT_EQ(ini.intValue("N", "neg"), -7);
    // A 0x prefix is read as hexadecimal: 0x1F gives 31.
    EXPECT_EQ(ini.intValue("N", "hex"), 31);
    // Trailing letters make the whole value unreadable, so the default 5 comes back.
    EXPECT_EQ(ini.intValue("N", "bad", 5), 5);
    EXPECT_EQ(ini.intValue("N", "missing", 9), 9);
    // Both a decimal comma and a decimal point are read.
    EXPECT_DOUBLE_EQ(ini.doubleValue("N", "comma"), 210.5);
    EXPECT_DOUBLE_EQ(ini.doubleValue("N", "dot"), 297.25);
    EXPECT_DOUBLE_EQ(ini.doubleValue("N", "bad", 1.5), 1.5);
    for (const char *k : {"t1", "t2", "t3"})
        EXPECT_TRUE(ini.boolValue("N", k, false)) << k;
    for (const char *k : {"f1", "f2", "f3"})
        EXPECT_FALSE(ini.boolValue("N", k, true)) << k;
    // An unrecognised word returns the default, whichever it is.
    EXPECT_TRUE(ini.boolValue("N", "odd", true));
    EXPECT_FALSE(ini.boolValue("N", "odd", false));
}

TEST(IniFile, WritingKeepsEverythingElseAsWritten)
{
    const QByteArray original = "; Instellingen van de ontwerper\r\n"
                                "[User]\r\n"
                                "Name = Piet   ; wie\r\n"
                                "Grid=1\r\n"
                                "\r\n"
                                "; display below\r\n"
                                "[Display]\r\n"
                                "Zoom=100\r\n"
                                "vreemde regel\r\n";
    IniFile ini = IniFile::fromBytes(original);
    // An unchanged file writes back byte for byte, including CRLF and the text after a value.
    EXPECT_EQ(ini.toBytes(), original);

    ini.setValue("user", "GRID", "0");    // existing key keeps its spelling
    ini.setValue("User", "Snap", "1");    // new key after the last entry, before the blank line
    ini.setValue("Editor", "Font", "Arial");
    // A new section is appended at the end after an empty line, using the file's own CRLF.
    EXPECT_EQ(ini.toBytes(), QByteArray("; Instellingen van de ontwerper\r\n"
                                         "[User]\r\n"
                                         "Name = Piet   ; wie\r\n"
                                         "Grid=0\r\n"
                                         "Snap=1\r\n"
                                         "\r\n"
                                         "; display below\r\n"
                                         "[Display]\r\n"
                                         "Zoom=100\r\n"
                                         "vreemde regel\r\n"
                                         "\r\n"
                                         "[Editor]\r\n"
                                         "Font=Arial\r\n"));
}

TEST(IniFile, RemoveKeyAndSection)
{
    IniFile ini = IniFile::fromBytes("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nX=4\n");
    // removeKey takes the key out of every section of that name, any case: x from [A] and X from
    // [a], leaving the empty [a] header.
    ini.removeKey("a", "X");
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\ny=2\n[B]\nz=3\n[a]\n"));
    // removeSection removes every header of that name, in any case, together with its lines.
    ini.removeSection("A");
    EXPECT_EQ(ini.toBytes(), QByteArray("[B]\nz=3\n"));
}

TEST(IniFile, ValuesThatNeedQuotingOrCannotBeWrittenSurviveARoundTrip)
{
    IniFile ini;
    ini.setValue("S", "padded", "  two blanks  ");
    ini.setValue("S", "quotes", "\"already\"");
    ini.setValue("S", "newline", "a\r\n[Evil]\nb");
    ini.setValue("S", "bad=key", "x");
    ini.setValue("S", "multi\nline", "x");
    ini.setValue("S", "", "x");
    // Values with outer blanks or quotes are quoted on writing. Each line break in a value becomes
    // one space, CRLF counting as one: "a\r\n[Evil]\nb" gives "a [Evil] b", so no header can be
    // slipped in. Keys with '=', a line break or no text are not written at all.
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.value("S", "padded"), "  two blanks  ");
    EXPECT_EQ(back.value("S", "quotes"), "\"already\"");
    EXPECT_EQ(back.value("S", "newline"), "a [Evil] b");
    EXPECT_FALSE(back.hasSection("Evil"));
    // The three keys that cannot be written are missing after the round trip.
    EXPECT_EQ(back.keys("S"), (QStringList{"padded", "quotes", "newline"}));
}

TEST(IniFile, ExistingSectionWithAStrayCarriageReturnCanBeWritten)
{
    // Found by fuzzing: a lone CR inside a header is part of the section's
    // name; writing into that section must work like for any other.
    IniFile ini = IniFile::fromBytes("[Old\rName]\nk=1\n");
    ASSERT_TRUE(ini.hasSection("Old\rName"));
    ini.setValue("Old\rName", "k", "2");
    ini.setValue("New\rName", "k", "3"); // a new header could not be read back as written
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.value("Old\rName", "k"), "2");
    // A section whose name holds a CR is written into only when it exists already; setValue for a
    // new one adds nothing.
    EXPECT_EQ(back.sections(), QStringList{"Old\rName"});
}

TEST(IniFile, EncodingsAndLineEndings)
{
    struct Case { const char *name; QByteArray bytes; bool crlf; };
    // The same text in UTF-8, UTF-8 with a byte order mark and CRLF, cp1252, and UTF-8 without a
    // final line end.
    const Case cases[] = {
        {"utf8 lf", QByteArray("[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\n"), false},
        {"utf8 bom crlf", QByteArray("\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9 \xE2\x82\xAC\r\n"), true},
        {"cp1252", QByteArray("[S]\r\nk=caf\xE9 \x80\r\n"), true},
        {"no final newline", QByteArray("[S]\nk=caf\xC3\xA9 \xE2\x82\xAC"), false},
    };
    for (const Case &c : cases) {
        IniFile ini = IniFile::fromBytes(c.bytes);
        // Every case reads back the same text, looked up regardless of case.
        EXPECT_EQ(ini.value("s", "K"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")) << c.name;
        ini.setValue("S", "n", "1");
        const QByteArray out = ini.toBytes();
        // The added line uses the file's own line ending: CRLF only where the file had CRLF.
        EXPECT_EQ(out.contains("\r\n"), c.crlf) << c.name;
        // The file stays in its encoding: the old text is still byte-identical.
        if (!QByteArray(c.name).startsWith("no final"))
            EXPECT_TRUE(out.startsWith(c.bytes.left(c.bytes.size() - (c.crlf ? 2 : 1)))) << c.name;
        // Reading the written bytes gives the same text again.
        EXPECT_EQ(IniFile::fromBytes(out).value("S", "k"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")) << c.name;
    }
}

TEST(IniFile, Cp1252FileGainingAnUnmappableCharacterBecomesUtf8)
{
    IniFile ini = IniFile::fromBytes("[S]\nk=caf\xE9\n");
    // A character that cp1252 cannot hold makes the whole file be written as UTF-8, and both the
    // old and the new value read back.
    ini.setValue("S", "greek", QString::fromUtf8("\xCE\xB1"));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.value("S", "k"), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(back.value("S", "greek"), QString::fromUtf8("\xCE\xB1"));
}

TEST(IniFile, SaveAndLoadOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KRDESIGN.INI");

    // A missing file gives an empty ini and is not created until save.
    IniFile missing(path);
    EXPECT_TRUE(missing.sections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    missing.setValue("Display", "Zoom", "150");
    // errorString gives the reason when save fails.
    ASSERT_TRUE(missing.save()) << missing.errorString().toStdString();

    // readValue reads one value straight from a file, with names in any case; for a missing file
    // it returns the default.
    EXPECT_EQ(IniFile::readValue(path, "DISPLAY", "zoom"), "150");
    EXPECT_EQ(IniFile::readValue(dir.filePath("none.ini"), "Display", "Zoom", "d"), "d");

    IniFile reread;
    // load returns false for a missing file and sets errorString.
    EXPECT_FALSE(reread.load(dir.filePath("none.ini")));
    EXPECT_FALSE(reread.errorString().isEmpty());
    EXPECT_TRUE(reread.load(path));
    EXPECT_EQ(reread.intValue("Display", "Zoom"), 150);

    IniFile unnamed;
    unnamed.setValue("A", "b", "c");
    // An IniFile made without a path cannot be saved and says why.
    EXPECT_FALSE(unnamed.save());
    EXPECT_FALSE(unnamed.errorString().isEmpty());
}

TEST(IniFile, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QByteArray before = "[S]\r\nk=old\r\n";
    const QString path = korvel::test::writeFile(dir, "settings.ini", before);
    IniFile ini(path);
    // The 4096-character value makes the file larger than the 1024-byte size limit set below.
    ini.setValue("S", "k", QString(4096, QLatin1Char('x')));

    // A full disk, imitated by a file size limit (which holds for root too):
    // the write fails half-way and must not have touched the old file.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignoring it makes
    // the write fail instead, and the old handler comes back right after.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.save();
    // The limit is restored at once, so no later file writes of the test process are cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readAll(path), before);
    // Only settings.ini remains in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.ini"}); // no temporary left
}

TEST(IniFile, ReadsArbitraryBytesWithoutTrouble)
{
    // Corrupt or binary files must parse to something and write back unchanged.
    QByteArray junk;
    // A fixed seed gives the same 200 inputs on every run.
    quint32 seed = 12345;
    for (int round = 0; round < 200; ++round) {
        junk.clear();
        // The length comes from the seed left by the round before: the first round has seed 12345,
        // and 12345 % 300 gives 45 bytes.
        const int len = int(seed % 300);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            const char pick[] = "[]=;#\r\n \"'ab\x80\xC3\xFF";
            // sizeof(pick) - 1 leaves out the terminating null, so only the listed characters are
            // drawn, picked by the seed's bits above the lowest 16.
            junk.append(pick[(seed >> 16) % (sizeof(pick) - 1)]);
        }
        const IniFile ini = IniFile::fromBytes(junk);
        const QByteArray out = ini.toBytes();
        const IniFile again = IniFile::fromBytes(out);
        // Writing, reading and writing again gives the same bytes, so the output is stable after
        // one round trip.
        EXPECT_EQ(again.toBytes(), out);
        for (const QString &s : ini.sections())
            EXPECT_EQ(again.keys(s), ini.keys(s));
    }
}
