/*
 * Tests the text formatting helpers of the live-update code: file sizes in each unit, download
 * speed and time texts, transfer progress lines, numeric version comparison, the update section
 * name taken from the command line, and file digests. Size texts depend on the current
 * FormatSettings, so the fixture below sets Dutch settings before each test, and the expected
 * strings use '.' as the thousands separator. Each test walks a table of cases and reports the
 * failing input through the streamed message.
 */
#include "liveupdate/appupdate.h"
#include "liveupdate/downloadbox.h"
#include "liveupdate/filedigest.h"
#include "liveupdate/versioncompare.h"
#include "platform/formatsettings.h"
#include "qtprint_support.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel;
using Unit = TJFCAppUpdate::TFileSizeUnit;

namespace {

// Fixture for tests whose expected strings assume Dutch number formatting.
class DutchFormats : public ::testing::Test
{
protected:
    // Runs before every test in the fixture, so a test that changes the settings, as the separator
    // test does, cannot affect the next one.
    void SetUp() override { FormatSettings::setCurrent(FormatSettings::dutch()); }
};

} // namespace

TEST_F(DutchFormats, FormatSizeForEveryUnit)
{
    // In Auto mode a value stays in the smaller unit up to and including 1024 of it and moves up
    // only above that: 1024 bytes gives "1.024 B" but 1025 gives "1 KB". In a fixed unit, any
    // nonzero amount below one unit shows as 1 (1 byte in KiloBytes is "1 KB") and larger amounts
    // are truncated (2047 bytes is "1 KB", 3 MB - 1 is "2 MB").
    constexpr qint64 KB = 1024, MB = 1024 * KB, GB = 1024 * MB;
    struct Case { Unit unit; qint64 bytes; const char *expected; };
    const Case cases[] = {
        {TJFCAppUpdate::Auto, 0, "0 B"},
        {TJFCAppUpdate::Auto, 1, "1 B"},
        {TJFCAppUpdate::Auto, 999, "999 B"},
        {TJFCAppUpdate::Auto, 1024, "1.024 B"},
        {TJFCAppUpdate::Auto, 1025, "1 KB"},
        {TJFCAppUpdate::Auto, MB, "1.024 KB"},
        {TJFCAppUpdate::Auto, MB + 1, "1 MB"},
        {TJFCAppUpdate::Auto, GB, "1.024 MB"},
        {TJFCAppUpdate::Auto, GB + 1, "1 GB"},
        {TJFCAppUpdate::Auto, 2147483648LL, "2 GB"},
        {TJFCAppUpdate::Auto, 5000 * GB, "5.000 GB"},
        {TJFCAppUpdate::Bytes, 0, "0 B"},
        {TJFCAppUpdate::Bytes, 1024, "1.024 B"},
        {TJFCAppUpdate::Bytes, 1025, "1.025 B"},
        {TJFCAppUpdate::Bytes, 2147483649LL, "2.147.483.649 B"},
        {TJFCAppUpdate::KiloBytes, 0, "0 KB"},
        {TJFCAppUpdate::KiloBytes, 1, "1 KB"},
        {TJFCAppUpdate::KiloBytes, 1023, "1 KB"},
        {TJFCAppUpdate::KiloBytes, 1024, "1 KB"},
        {TJFCAppUpdate::KiloBytes, 1025, "1 KB"},
        {TJFCAppUpdate::KiloBytes, 2047, "1 KB"},
        {TJFCAppUpdate::KiloBytes, 2147483648LL, "2.097.152 KB"},
        {TJFCAppUpdate::MegaBytes, 0, "0 MB"},
        {TJFCAppUpdate::MegaBytes, 1024, "1 MB"},
        {TJFCAppUpdate::MegaBytes, 1025, "1 MB"},
        {TJFCAppUpdate::MegaBytes, 3 * MB - 1, "2 MB"},
        {TJFCAppUpdate::MegaBytes, 2147483648LL, "2.048 MB"},
        {TJFCAppUpdate::GigaBytes, 0, "0 GB"},
        {TJFCAppUpdate::GigaBytes, 1024, "1 GB"},
        {TJFCAppUpdate::GigaBytes, 1025, "1 GB"},
        {TJFCAppUpdate::GigaBytes, 2147483648LL, "2 GB"},
        {TJFCAppUpdate::GigaBytes, 2000 * GB, "2.000 GB"},
    };
    // The unit and byte count are streamed so a failing row can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(FormatSize(c.bytes, c.unit), QString::fromUtf8(c.expected)) << int(c.unit) << " " << c.bytes;
}

// The separator comes from the current settings rather than being fixed in the formatter.
TEST_F(DutchFormats, FormatSizeUsesTheSystemThousandsSeparator)
{
    // Starts from the Dutch settings and changes only the separator, so any other difference would
    // show up as a failure.
    FormatSettings s = FormatSettings::dutch();
    s.thousandSeparator = QLatin1Char(',');
    FormatSettings::setCurrent(s);
    EXPECT_EQ(FormatSize(1024, TJFCAppUpdate::Auto), "1,024 B");
    EXPECT_EQ(FormatSize(1234567, TJFCAppUpdate::Bytes), "1,234,567 B");
}

// For 500 of 1000 bytes after 1000 ms the speed is 500 B/sec and the remaining 500 bytes take 1 s.
// For 1 byte of 3<<31 (6442450944) after 1 s, the remaining 6442450943 s are 1789569 h, 42 min and
// 23 s, so the hours field must not wrap. With nothing received or an unknown size (0) there is no
// estimate.
TEST_F(DutchFormats, TimerTexts)
{
    using Box = TJFCAppUpdateDownloadBox;
    // elapsedMs is in milliseconds, while the texts show whole seconds.
    struct Case { qint64 received, size, elapsedMs; const char *speed, *elapsed, *remaining; };
    const Case cases[] = {
        {0, 1000, 0, "0 B/sec", "00:00:00", ""},
        {0, 1000, 5000, "0 B/sec", "00:00:05", ""},                 // nothing arrived: no estimate
        {500, 1000, 1000, "500 B/sec", "00:00:01", "00:00:01"},
        {2048 * 1024, 0, 2000, "1.024 KB/sec", "00:00:02", ""},    // unknown size: no estimate
        {1, 3LL << 31, 1000, "1 B/sec", "00:00:01", "1789569:42:23"}, // 64-bit, hours do not wrap
        {3LL << 31, 3LL << 31, 3601000, "1 MB/sec", "01:00:01", "00:00:00"},
    };
    for (const Case &c : cases) {
        // All three texts come from one static call, so no dialog is needed.
        const Box::RateTexts t = Box::rateTexts(c.received, c.size, c.elapsedMs, TJFCAppUpdate::Auto);
        EXPECT_EQ(t.speed, QString::fromUtf8(c.speed)) << c.received << "/" << c.elapsedMs;
        EXPECT_EQ(t.elapsed, QString::fromUtf8(c.elapsed));
        EXPECT_EQ(t.remaining, QString::fromUtf8(c.remaining)) << c.received << "/" << c.size;
    }
}

// Percentages are derived from received/size: 1024 of 2048 gives 50%. A size of 0 leaves out the
// "of" part and the percentage.
TEST_F(DutchFormats, TransferTexts)
{
    using Box = TJFCAppUpdateDownloadBox;
    // 2048 bytes exceeds 1024, so Auto shows it as "2 KB", while the 1024 received below stays
    // "1.024 B".
    EXPECT_EQ(Box::transferText(0, 2048, TJFCAppUpdate::Auto), "0 B of 2 KB (0%)");
    EXPECT_EQ(Box::transferText(1024, 2048, TJFCAppUpdate::Auto), "1.024 B of 2 KB (50%)");
    EXPECT_EQ(Box::transferText(2048, 2048, TJFCAppUpdate::KiloBytes), "2 KB of 2 KB (100%)");
    // Past 2^31 the percentage must not overflow or go negative.
    EXPECT_EQ(Box::transferText(3LL << 30, 3LL << 31, TJFCAppUpdate::GigaBytes), "3 GB of 6 GB (50%)");
    // Unknown total size: only the received amount is shown.
    EXPECT_EQ(Box::transferText(5000, 0, TJFCAppUpdate::Bytes), "5.000 B");
}

// Parts are compared as numbers, so 9 < 12. Missing parts count as zero, leading zeros and
// surrounding spaces are ignored, a letter suffix ranks after the bare number, and parts longer
// than 64 bits still compare.
TEST(VersionCompare, PartsCompareAsNumbers)
{
    struct Case { const char *a, *b; int expected; };
    const Case cases[] = {
        {"9.0.1.9", "9.0.1.12", -1},
        {"9.0.1.12", "9.0.1.9", 1},
        {"9.0.1.12", "9.0.1.12", 0},
        {"9.0.1", "9.0.1.0", 0},
        {"9.0", "9.0.0.1", -1},
        {"10.0", "9.99.99", 1},
        {"09.00.01", "9.0.1", 0},
        {"", "0.0.1", -1},
        {"", "", 0},
        {" 9.1 ", "9.1", 0},
        {"9.0.1a", "9.0.1b", -1},
        {"9.0.1", "9.0.1a", -1},
        {"123456789012345678901234567890", "123456789012345678901234567889", 1},
    };
    for (const Case &c : cases) {
        const int got = compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result is checked, so any negative or positive value is accepted.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
    }
}

// The section name is the file name up to its first dot. When the executable is rundll32, checked
// without regard to case, the name comes from the DLL path in the second argument, up to the
// comma. Without that argument the name falls back to "rundll32".
TEST(UpdateSection, NamedAfterTheExecutable)
{
    struct Case { const char *exe; QStringList args; const char *expected; };
    const Case cases[] = {
        {"/opt/korvel/KorvelRapport.exe", {}, "KorvelRapport"},
        {"/opt/korvel/KorvelRapport", {}, "KorvelRapport"},
        {"/opt/korvel.v9/Korvel.Rapport.exe", {}, "Korvel"},
        {"C:/Windows/System32/rundll32.exe", {"rundll32.exe", "C:\\Prog\\KorvelRapport.dll,Start", "x"},
         "KorvelRapport"},
        {"C:/Windows/System32/RUNDLL32.EXE", {"rundll32.exe", "Velto.Tools.dll,Run"}, "Velto"},
        {"C:/Windows/System32/rundll32.exe", {"rundll32.exe"}, "rundll32"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(updateSectionName(QString::fromUtf8(c.exe), c.args), QString::fromUtf8(c.expected)) << c.exe;
}

// Digests are expected as uppercase hex. Hash type None and a missing file both give an empty
// string, while an empty file still has a digest.
TEST(FileDigest, KnownValuesInDescriptionFormat)
{
    QTemporaryDir dir;
    const QString fox = test::writeFile(dir, "fox.bin", "The quick brown fox jumps over the lazy dog");
    const QString empty = test::writeFile(dir, "empty.bin", "");
    struct Case { QString path; TJFCAppUpdate::THashType type; const char *expected; };
    const Case cases[] = {
        {fox, TJFCAppUpdate::CRC32, "414FA339"},
        {fox, TJFCAppUpdate::MD5, "9E107D9D372BB6826BD81D3542A419D6"},
        {fox, TJFCAppUpdate::SHA1, "2FD4E1C67A2D28FCED849EE1BB76E7391B93EB12"},
        {fox, TJFCAppUpdate::None, ""},
        {empty, TJFCAppUpdate::CRC32, "00000000"},
        {empty, TJFCAppUpdate::MD5, "D41D8CD98F00B204E9800998ECF8427E"},
        {dir.filePath("missing.bin"), TJFCAppUpdate::SHA1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileDigest(c.path, c.type), QString::fromUtf8(c.expected)) << c.path.toStdString() << int(c.type);
}

// The file size of 3 MiB + 7 bytes makes the reader handle a final partial chunk. The reference
// digest is computed over the same bytes in memory.
TEST(FileDigest, LargeFileIsReadInBlocks)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "big.bin", QByteArray(3 * 1024 * 1024 + 7, 'k'));
    // Reference computed over the bytes in memory.
    EXPECT_EQ(fileDigest(path, TJFCAppUpdate::SHA1),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray(3 * 1024 * 1024 + 7, 'k'),
                                                           QCryptographicHash::Sha1).toHex().toUpper()));
    // Only the length is checked for CRC32: eight hex characters.
    EXPECT_EQ(fileDigest(path, TJFCAppUpdate::CRC32).size(), 8);
}
