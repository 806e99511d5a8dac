/*
 * Tests the page stream that TKRPrinter writes and loads, most of it run both plain and
 * compressed. parseStored checks the header and record layout independently of the producer. Round
 * trips are compared by rendered images. Other tests cover the move to a temporary KRP file past a
 * memory limit, the header's page count during a run, and the chain walk in both directions. The
 * rest cover the choice of paper when loading, refusal of damaged, truncated or randomly mutated
 * files with a message, and failures to write.
 */
#include "pages_support.h"

#include "output/pagelist.h"
#include "output/krerror.h"
#include "output/printer.h"
#include "output/stream.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names of KRP* files in the system temp folder, taken before and after a run to show that the
// spill file is removed.
QStringList krpTempFiles()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("KRP*")}, QDir::Files);
}

// The parameter selects compressed pages when true.
class PageStream : public ::testing::TestWithParam<bool>
{
protected:
    bool compressed() const { return GetParam(); }
    QTemporaryDir dir;
};

} // namespace

TEST_P(PageStream, HeaderAndRecordsReadBackIndependently)
{
    TKRPrinter printer;
    printer.setCompression(compressed());
    // Taken before the pages exist, so the stored stamp must fall within one minute of it
    // (1/24/60, since these dates count in days).
    const double before = TKRPageList::toDelphiDate(QDateTime::currentDateTime());
    generatePages(printer, 3);
    const QString path = dir.filePath(QStringLiteral("ritten.KRP"));
    ASSERT_TRUE(printer.SaveToFile(path));

    const StoredFile f = parseStored(readAll(path));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.mark1, 3);
    EXPECT_EQ(f.mark2, 50);
    EXPECT_EQ(f.pageCount, 3);
    EXPECT_EQ(f.compression, compressed() ? 1 : 0);
    EXPECT_EQ(f.filler, QByteArray(100, 0x48));
    EXPECT_NEAR(f.created, before, 1.0 / 24 / 60);
    ASSERT_EQ(f.records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const StoredRecord &r = f.records[i];
        EXPECT_EQ(r.pageNumber, i + 1);
        EXPECT_EQ(r.selfOffset, r.start);
        // Compressed content starts with a 32-bit size of the plain page, which must exceed the
        // compressed bytes that follow it.
        if (compressed()) {
            const qint32 plain = qFromLittleEndian<qint32>(r.content.constData());
            EXPECT_GT(plain, r.content.size() - 4) << "a text page must shrink";
        } else {
            // Plain content is the page itself, whose first text record is the heading.
            const auto page = PageMetafile::fromBytes(r.content);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->textRecords().first().text, QStringLiteral("Pagina %1").arg(i + 1));
        }
    }
    // The first record follows the 128-byte header directly.
    EXPECT_EQ(f.records[0].start, 128);
}

TEST_P(PageStream, SavedReportLoadsBackWithIdenticalPages)
{
    TKRPrinter printer;
    printer.setCompression(compressed());
    generatePages(printer, 4);
    const QString path = dir.filePath(QStringLiteral("terug.KRP"));
    ASSERT_TRUE(printer.SaveToFile(path));

    TKRPrinter loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path)) << loaded.errorString().toStdString();
    EXPECT_EQ(loaded.state(), TKRPrinter::psFinished);
    EXPECT_TRUE(loaded.loadedFromFile());
    ASSERT_EQ(loaded.PageCount(), 4);
    // Reading out of order makes the loaded stream seek both backward and forward.
    for (int n : {1, 4, 2, 3}) {
        const QImage original = printer.renderPage(n, 96);
        ASSERT_FALSE(original.isNull());
        EXPECT_EQ(loaded.renderPage(n, 96), original) << "page " << n;
    }
    // Page numbers start at 1; 0 and count + 1 return nothing.
    EXPECT_FALSE(loaded.PageByNumber(0));
    EXPECT_FALSE(loaded.PageByNumber(5));
    // The file is only read: loading and freeing leave it as it was.
    const QByteArray bytes = readAll(path);
    loaded.ClearPages();
    EXPECT_EQ(readAll(path), bytes);
}

TEST_P(PageStream, LargeRunMovesToTemporaryFileAndRemovesIt)
{
    const QStringList before = krpTempFiles();
    QString tempName;
    {
        TKRPrinter printer;
        printer.setCompression(compressed());
        // A 5000-byte limit is far below thirty sample pages, so the stream leaves memory during
        // the run.
        printer.setMemoryLimit(5000);
        printer.BeginDocument();
        for (int n = 1; n <= 30; ++n) {
            printer.NewPage();
            drawSamplePage(printer, n);
        }
        TKRStream *stream = printer.pageList().stream();
        ASSERT_TRUE(stream->isInFile());
        tempName = stream->fileName();
        EXPECT_TRUE(QFileInfo(tempName).fileName().startsWith(QStringLiteral("KRP")));
        EXPECT_EQ(QFileInfo(tempName).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // Pages stay readable while the run goes on, from the file.
        const auto early = printer.PageByNumber(2);
        ASSERT_TRUE(early);
        EXPECT_EQ(early->textRecords().first().text, QStringLiteral("Pagina 2"));
        printer.EndDocument();
        ASSERT_EQ(printer.PageCount(), 30);
        EXPECT_EQ(printer.PageByNumber(30)->textRecords().first().text, QStringLiteral("Pagina 30"));
        const QString saved = dir.filePath(QStringLiteral("groot.KRP"));
        ASSERT_TRUE(printer.SaveToFile(saved));
        // Saving copies the stream unchanged, so the saved file equals the temporary one byte for
        // byte.
        EXPECT_EQ(readAll(saved), readAll(tempName));
        printer.ClearPages();
        // ClearPages deletes the temporary file; after the printer is destroyed the temp folder
        // matches its earlier listing.
        EXPECT_FALSE(QFile::exists(tempName));
    }
    EXPECT_EQ(krpTempFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Compression, PageStream, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "compressed" : "plain"; });

// With no pages, the saved file is the 128-byte header alone, with the same filler as any other
// file.
TEST(PageStreamEdges, ZeroPagesWriteAHeaderWithCountZero)
{
    QTemporaryDir dir;
    TKRPrinter printer;
    printer.BeginDocument();
    printer.EndDocument();
    EXPECT_EQ(printer.availablePages(), 0);
    const QString path = dir.filePath(QStringLiteral("leeg.KRP"));
    ASSERT_TRUE(printer.SaveToFile(path));
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 128);
    const StoredFile f = parseStored(bytes);
    EXPECT_EQ(f.pageCount, 0);
    EXPECT_EQ(f.filler, QByteArray(100, 0x48));

    TKRPrinter loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.PageCount(), 0);
    EXPECT_FALSE(loaded.PageByNumber(1));
}

// SaveToFile refuses both before BeginDocument and during generation, and creates no file in
// either case.
TEST(PageStreamEdges, SavingBeforeTheRunFinishedDoesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("te-vroeg.KRP"));
    TKRPrinter printer;
    EXPECT_FALSE(printer.SaveToFile(path)); // idle
    printer.BeginDocument();
    printer.NewPage();
    drawSamplePage(printer, 1);
    printer.NewPage();
    EXPECT_FALSE(printer.SaveToFile(path)); // generating
    EXPECT_FALSE(QFile::exists(path));
    printer.EndDocument();
    EXPECT_TRUE(printer.SaveToFile(path));
    EXPECT_EQ(parseStored(readAll(path)).pageCount, 2);
}

// While pages are still being added the header's count reads 1, even with three pages written;
// EndDocument writes the true total.
TEST(PageStreamEdges, HeaderSaysOneWhileGeneratingAndTheTotalAfterwards)
{
    TKRPrinter printer;
    printer.BeginDocument();
    for (int n = 1; n <= 3; ++n) {
        printer.NewPage();
        drawSamplePage(printer, n);
    }
    TKRStream *stream = printer.pageList().stream();
    // Reads under the stream's lock and restores the position afterwards, so the writer's place in
    // the stream is not moved.
    auto headerCount = [stream] {
        QMutexLocker guard(&stream->lock());
        const qint64 back = stream->position();
        // The page count sits at offset 8, where parseStored also reads it.
        stream->seek(8);
        qint32 count = -1;
        stream->readInt32(count);
        stream->seek(back);
        return count;
    };
    EXPECT_EQ(headerCount(), 1);
    printer.EndDocument();
    EXPECT_EQ(headerCount(), 3);
}

// readPage starts from the stream's current position and follows next offsets forward or the
// trailing own offsets backward.
TEST(PageStreamEdges, LookupWalksTheRecordChainBothWays)
{
    TKRPrinter printer;
    generatePages(printer, 6);
    TKRPageList &list = printer.pageList();
    TKRStream &stream = *list.stream();
    const StoredFile f = parseStored([&] {
        stream.seek(0);
        return stream.read(stream.size());
    }());
    ASSERT_EQ(f.records.size(), 6);
    auto title = [](const std::unique_ptr<PageMetafile> &page) {
        return page ? page->textRecords().first().text : QStringLiteral("(geen)");
    };
    ASSERT_EQ(title(list.readPage(5)), QStringLiteral("Pagina 5"));
    // Break the forward links of records 3 and 4: going from 5 to 2 must use
    // only the backward offsets of records 5, 4 and 3.
    for (int i = 2; i < 4; ++i) {
        // start + 4 is the next-offset field; indexes 2 and 3 are records 3 and 4.
        stream.seek(f.records[i].start + 4);
        stream.writeInt32(-77);
    }
    stream.seek(f.records[5].start); // where reading page 5 left the stream
    EXPECT_EQ(title(list.readPage(2)), QStringLiteral("Pagina 2"));
    EXPECT_EQ(title(list.readPage(1)), QStringLiteral("Pagina 1")); // straight to offset 128
    // Forward from page 1 the walk meets the broken link of record 3.
    EXPECT_EQ(title(list.readPage(5)), QStringLiteral("(geen)"));
    // From the end of the stream the walk starts at the last record.
    stream.seek(stream.size());
    // From the end, the trailing offset just before it leads to the last record; page 5 is then
    // one step back.
    EXPECT_EQ(title(list.readPage(6)), QStringLiteral("Pagina 6"));
    EXPECT_EQ(title(list.readPage(5)), QStringLiteral("Pagina 5"));
}

TEST(PageStreamEdges, LoadingChoosesPaperFromTheFirstPage)
{
    QTemporaryDir dir;
    // Pixel sizes that match a paper give that paper and orientation (0 portrait, 1 landscape);
    // sizes that match none keep A4 and take the orientation from the aspect.
    const struct { QSize pixels; TKRPaperSize size; int orientation; const char *what; } cases[] = {
        {{794, 1123}, TKRPaperSize::A4, 0, "210 x 297 mm"},
        {{1123, 794}, TKRPaperSize::A4, 1, "297 x 210 mm"},
        {{816, 1056}, TKRPaperSize::Letter, 0, "8.5 x 11 in"},
        {{1587, 1123}, TKRPaperSize::A3, 1, "420 x 297 mm, a hair short of 105 units of 4 mm"},
        {{559, 794}, TKRPaperSize::A5, 0, "148 x 210 mm, likewise"},
        {{400, 300}, TKRPaperSize::A4, 1, "no size: wider than high is landscape"},
        {{300, 400}, TKRPaperSize::A4, 0, "no size: higher than wide is portrait"},
    };
    for (const auto &c : cases) {
        // A stream written directly, as another producer would have.
        const QString path = dir.filePath(QStringLiteral("papier.KRP"));
        QFile::remove(path);
        {
            TKRStream stream(1 << 20);
            TKRPageList list;
            list.attach(&stream, false);
            PageMetafile page(c.pixels);
            {
                QPainter p(&page);
                // A single line gives the page some drawing to store.
                p.drawLine(0, 0, 10, 10);
            }
            ASSERT_TRUE(list.addPage(page));
            ASSERT_TRUE(list.writeHeader());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            stream.seek(0);
            out.write(stream.read(stream.size()));
        }
        TKRPrinter printer;
        // Presetting A4 shows what loading keeps when no paper matches.
        printer.settings().paperSize = TKRPaperSize::A4; // what a report starts with
        ASSERT_TRUE(printer.LoadFromFile(path)) << c.what;
        EXPECT_EQ(printer.paperSize(), c.size) << c.what;
        EXPECT_EQ(printer.orientation(), c.orientation) << c.what;
    }
}

TEST(PageStreamEdges, DamagedFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    TKRPrinter source;
    generatePages(source, 3);
    const QString goodPath = dir.filePath(QStringLiteral("goed.KRP"));
    ASSERT_TRUE(source.SaveToFile(goodPath));
    const QByteArray good = readAll(goodPath);

    QByteArray wrongMark = good;
    wrongMark[0] = 9;
    QByteArray hugeCount = good;
    // The count at offset 8 is far more than the file's records.
    qToLittleEndian<qint32>(0x7fffffff, hugeCount.data() + 8);
    QByteArray negativeCount = good;
    qToLittleEndian<qint32>(-4, negativeCount.data() + 8);
    QByteArray garbledPage = good;
    garbledPage[128 + 8] = 'X'; // the first page's own format mark
    const struct { QByteArray bytes; const char *what; } cases[] = {
        {QByteArray(), "empty file"},
        {good.left(100), "shorter than a header"},
        {wrongMark, "not a saved report"},
        {hugeCount, "more pages than the file can hold"},
        {negativeCount, "negative page count"},
        {good.left(good.size() - 30), "cut off in the last page"},
        {garbledPage, "first page garbled"},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString path = writeFile(dir, QStringLiteral("kapot%1.KRP").arg(++index), c.bytes);
        TKRPrinter printer;
        EXPECT_FALSE(printer.LoadFromFile(path)) << c.what;
        EXPECT_FALSE(printer.errorString().isEmpty()) << c.what;
        // A refused file leaves the printer idle with no pages to hand out.
        EXPECT_EQ(printer.state(), TKRPrinter::psIdle) << c.what;
        EXPECT_FALSE(printer.PageByNumber(1)) << c.what;
    }
    TKRPrinter printer;
    EXPECT_FALSE(printer.LoadFromFile(dir.filePath(QStringLiteral("bestaat-niet.KRP"))));
    // The error message names the missing file.
    EXPECT_TRUE(printer.errorString().contains(QStringLiteral("bestaat-niet.KRP")));
}

// A page in the middle of the file is checked too: broken links refuse the
// file naming the page, a damaged content shows as that page's error rather
// than a blank page, and its neighbours still read.
TEST(PageStreamEdges, DamageInTheMiddlePageIsNamed)
{
    QTemporaryDir dir;
    for (bool compressed : {false, true}) {
        TKRPrinter source;
        source.setCompression(compressed);
        generatePages(source, 5);
        const QString goodPath = dir.filePath(QStringLiteral("goed.KRP"));
        ASSERT_TRUE(source.SaveToFile(goodPath));
        const QByteArray good = readAll(goodPath);
        const StoredFile stored = parseStored(good);
        ASSERT_EQ(stored.records.size(), 5);
        const StoredRecord &third = stored.records.at(2);
        // Returns a copy of the good file with one 32-bit little-endian field overwritten.
        auto patched = [&](qint64 at, qint32 value) {
            QByteArray bytes = good;
            qToLittleEndian<qint32>(value, bytes.data() + at);
            return bytes;
        };
        // Each case breaks one link of record 3: its page number at start, its next offset at
        // start + 4 (too small or past the end), or its own offset at nextOffset - 4.
        const struct { const char *what; QByteArray bytes; } links[] = {
            {"wrong page number", patched(third.start, 9)},
            {"next offset too short", patched(third.start + 4, qint32(third.start + 4))},
            {"next offset past the end", patched(third.start + 4, qint32(good.size() + 100))},
            {"own offset wrong", patched(third.nextOffset - 4, qint32(third.start + 1))},
        };
        for (const auto &c : links) {
            const QString path = writeFile(dir, QStringLiteral("schakel.KRP"), c.bytes);
            TKRPrinter printer;
            EXPECT_FALSE(printer.LoadFromFile(path)) << c.what << compressed;
            EXPECT_TRUE(printer.errorString().contains(QStringLiteral("pagina 3 is beschadigd")))
                << c.what << ": " << printer.errorString().toStdString();
        }

        // The content of page 3 garbled, its record intact.
        QByteArray garbled = good;
        // Compressed content keeps its 4-byte plain size intact, so the fill starts 12 bytes in
        // and garbles only the compressed data.
        for (qint64 i = third.start + (compressed ? 12 : 8); i < third.nextOffset - 4; ++i)
            garbled[i] = char(0xA5);
        const QString path = writeFile(dir, QStringLiteral("inhoud.KRP"), garbled);
        TKRPrinter printer;
        // With every link intact the file loads; the damage shows only when page 3 itself is read.
        ASSERT_TRUE(printer.LoadFromFile(path)) << printer.errorString().toStdString();
        EXPECT_EQ(printer.PageCount(), 5);
        EXPECT_FALSE(printer.PageByNumber(3)) << compressed;
        EXPECT_TRUE(printer.PageByNumber(2)) << compressed;
        EXPECT_TRUE(printer.PageByNumber(4)) << compressed;

        TKRPageList list;
        list.attach(TKRStream::openFile(path).release(), true);
        ASSERT_TRUE(list.readHeader());
        // Expects 0 for a file whose record chain is intact and only the content of one page is
        // spoiled.
        EXPECT_EQ(list.firstDamagedRecord(), 0);
        EXPECT_FALSE(list.readPage(3));
        EXPECT_EQ(list.errorString(), QStringLiteral("Pagina 3 is beschadigd."));
        // After page 3 fails, page 5 past it still reads.
        EXPECT_TRUE(list.readPage(5));
    }
}

// Stored page files that once made the loader or a page misbehave (found by
// fuzzing); each must load and draw, or fail with a message.
TEST(PageStreamEdges, RegressionInputsLoadOrFailCleanly)
{
    const QDir dir(fixturePath(QStringLiteral("pagefile/regressions")));
    const QStringList files = dir.entryList(QDir::Files);
    // An empty fixture folder would let the test pass without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        TKRPrinter printer;
        if (!printer.LoadFromFile(dir.filePath(name))) {
            EXPECT_FALSE(printer.errorString().isEmpty()) << name.toStdString();
            continue;
        }
        for (int n = 1; n <= printer.PageCount(); ++n)
            printer.renderPage(n, 8);
    }
}

TEST(PageStreamEdges, DamagedCopiesOfAGoodFileNeverCrash)
{
    QTemporaryDir dir;
    for (bool compressed : {false, true}) {
        TKRPrinter source;
        source.setCompression(compressed);
        generatePages(source, 3);
        const QString goodPath = dir.filePath(QStringLiteral("bron.KRP"));
        ASSERT_TRUE(source.SaveToFile(goodPath));
        const QByteArray good = readAll(goodPath);
        // Fixed seeds, one for each mode, make every run mutate the same bytes.
        QRandomGenerator random(compressed ? 7 : 8);
        for (int round = 0; round < 150; ++round) {
            QByteArray bad = good;
            // Between 1 and 6 random bytes are changed; one round in four also cuts the file
            // short.
            for (int i = 1 + random.bounded(6); i > 0; --i)
                bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            if (random.bounded(4) == 0)
                bad.truncate(random.bounded(int(bad.size())));
            const QString path = writeFile(dir, QStringLiteral("mutant.KRP"), bad);
            TKRPrinter printer;
            if (printer.LoadFromFile(path))
                for (int n : {1, 3, 2, 1, 3})
                    if (const auto page = printer.PageByNumber(n))
                        page->toImage(24);
        }
    }
    // The test passes as long as no load or render has crashed.
    SUCCEED();
}

TEST(PageStreamEdges, FailuresToWriteAreReported)
{
    QTemporaryDir dir;
    TKRPrinter printer;
    generatePages(printer, 1);
    // The folder does not exist, so the save fails, and the message names the file.
    EXPECT_FALSE(printer.SaveToFile(dir.filePath(QStringLiteral("geen-map/rapport.KRP"))));
    EXPECT_TRUE(printer.errorString().contains(QStringLiteral("rapport.KRP")));

    // A temporary "folder" that is a file: the stream cannot leave memory,
    // and the run is told so instead of losing pages silently.
    const QByteArray tmp = qgetenv("TMPDIR");
    // With TMPDIR pointing at a file, the temporary page file cannot be created; the old value is
    // restored before the checks so later tests see it.
    qputenv("TMPDIR", writeFile(dir, QStringLiteral("geen-map"), "x").toUtf8());
    TKRPrinter small;
    small.setMemoryLimit(1000);
    QString message;
    try {
        // The 1000-byte limit forces the move to a temp file during the second page, and that move
        // reports its failure as an EKRError.
        generatePages(small, 5);
    } catch (const EKRError &e) {
        message = e.message();
    }
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_TRUE(message.contains(QStringLiteral("tijdelijk"))) << message.toStdString();
    EXPECT_EQ(small.pageList().pageCount(), 1) << "the page that fitted in memory is kept";
}
