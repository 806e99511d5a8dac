/*
 * Checks that every export format treats an earlier file with care: it is replaced only when a run
 * ends well, and it stays untouched when the run is stopped, when the target cannot be written or
 * when the disk is full. No test may find a temporary file left behind in the folder. A fixture
 * builds a stored page and a three-page rides report, then runs each filter, created from its
 * meta-object, against a report whose running printer can be cancelled. A last test checks which
 * characters each text format drops or escapes.
 */
#include "export_support.h"

#include "output/export/asciifilter.h"
#include "output/export/csvfilter.h"
#include "output/export/exportsettings.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdffilter.h"
#include "output/export/rtffilter.h"
#include "output/export/wmffilter.h"
#include "output/export/xlsfilter.h"
#include "output/export/xmlfilter.h"
#include "output/krerror.h"
#include "output/printer.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Pairs a file extension, which also names the target, with the filter class that writes it.
struct Format
{
    const char *name;
    const QMetaObject *filterClass;
};

// The character test picks formats by index here: 0 csv, 1 txt, 5 htm, 6 krx.
const Format Formats[] = {
    {"csv", &TKRCommaSeparatedFilter::staticMetaObject}, {"txt", &TKRAsciiExportFilter::staticMetaObject},
    {"xls", &TKRXLSFilter::staticMetaObject},            {"rtf", &TKRRTFExportFilter::staticMetaObject},
    {"pdf", &TKRPDFDocumentFilter::staticMetaObject},    {"htm", &TKRGHTMLDocumentFilter::staticMetaObject},
    {"krx", &TKRXDocumentFilter::staticMetaObject},      {"wmf", &TKRWMFExportFilter::staticMetaObject},
};

// The file a filter writes for a target: the metafile export writes its
// pages beside it.
QString writtenFile(const Format &format, const QString &target)
{
    return QLatin1String(format.name) == QLatin1String("wmf") ? TKRWMFExportFilter::PageFileName(target, 1, false)
                                                              : target;
}

// A report whose export run can be stopped, as a cancel or a report error
// stops it.
class StoppableReport : public FakeExportReport
{
public:
    // Replaced before each run in the first test, so a cancel from one run never carries into the
    // next.
    std::unique_ptr<TKRPrinter> running = std::make_unique<TKRPrinter>();
    TKRPrinter *exportRunningPrinter() const override { return running.get(); }
};

class SafeExport : public ::testing::Test
{
protected:
    // One stored page with a single text becomes the report's page store; 30 rides at 10 per page
    // give three pages of rows.
    void SetUp() override
    {
        report.geometry = FakeExportReport::a4();
        stored.BeginDocument();
        stored.NewPage();
        QPainter &p = *stored.PageCanvas();
        p.drawText(QPointF(100, 100), QStringLiteral("Rittenoverzicht"));
        stored.EndDocument();
        report.pageStore = &stored;
        rides = ridesReport(demoRides(30), 10);
    }

    // Runs the format's filter into target; the message of the file error it
    // threw, or empty.
    QString exportTo(const Format &format, const QString &target)
    {
        // Created from the meta-object alone, so one loop covers every format; exceptions other
        // than the file error are not caught here and fail the test.
        std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*format.filterClass, target);
        EXPECT_TRUE(filter);
        // A missing filter already fails; the returned text then also fails any message check.
        if (!filter)
            return QStringLiteral("geen filter");
        try {
            runExport(*filter, rides, &report);
        } catch (const EKRFileError &error) {
            return error.message();
        }
        return QString();
    }

    QTemporaryDir dir;
    TKRPrinter stored;
    StoppableReport report;
    QList<ExportPage> rides;
};

} // namespace

TEST_F(SafeExport, EveryFormatReplacesThePreviousFileOnlyWhenTheRunEndsWell)
{
    for (const Format &format : Formats) {
        for (const bool stopped : {true, false}) {
            SCOPED_TRACE(std::string(format.name) + (stopped ? " gestopt" : " voltooid"));
            const QString target = dir.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
            const QString written = writtenFile(format, target);
            // Six bytes of old content: a stopped run must leave exactly these, a finished one
            // must have written more.
            writeFile(dir, QFileInfo(written).fileName(), "vorige");
            const QStringList before = folderEntries(dir.path());
            report.running = std::make_unique<TKRPrinter>();
            if (stopped)
                report.running->Cancel();
            EXPECT_EQ(exportTo(format, target), QString());
            if (stopped)
                EXPECT_EQ(readAll(written), QByteArray("vorige"));
            else
                EXPECT_GT(readAll(written).size(), 6);
            // The listing is taken after the old file is written, so matching it shows the
            // finished run replaced the file rather than adding one, and neither run left a
            // temporary file.
            EXPECT_EQ(folderEntries(dir.path()), before) << "no temporary file stays behind";
            QFile::remove(written);
        }
    }
}

TEST_F(SafeExport, AnOutputThatCannotBeWrittenThrowsAFileErrorAndKeepsThePreviousFile)
{
    struct Case
    {
        const char *name;
        QString message;
    };
    // Messages are matched as parts of the error text, so a filter may add the path or more
    // detail.
    const Case cases[] = {
        {"map", QStringLiteral("er staat een map met die naam")},
        {"ontbrekende map", QStringLiteral("de map bestaat niet")},
        {"lange naam", QStringLiteral("de bestandsnaam is te lang")},
        {"beschermd bestand", QStringLiteral("geen toestemming")},
    };
    for (const Format &format : Formats) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(format.name) + " " + c.name);
            QTemporaryDir folder;
            QString target = folder.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
            const QString kind = QLatin1String(c.name);
            // A folder bearing the written file's name blocks it; for the metafile format that is
            // the page-1 file.
            if (kind == QLatin1String("map"))
                ASSERT_TRUE(QDir().mkdir(writtenFile(format, target)));
            else if (kind == QLatin1String("ontbrekende map"))
                target = folder.filePath(QStringLiteral("weg/uit.") + QLatin1String(format.name));
            else if (kind == QLatin1String("lange naam"))
                target = folder.filePath(QString(300, QLatin1Char('n')) + QLatin1Char('.') + QLatin1String(format.name));
            else {
                // An existing old file is write-protected, so the run can neither replace nor
                // overwrite it.
                writeFile(folder, QFileInfo(writtenFile(format, target)).fileName(), "vorige");
                ASSERT_TRUE(protectFile(writtenFile(format, target)));
            }
            const QStringList before = folderEntries(folder.path());
            const QString message = exportTo(format, target);
            EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
            // Each case has a fresh folder, so an unchanged listing shows the failed run left
            // nothing behind.
            EXPECT_EQ(folderEntries(folder.path()), before);
            if (kind == QLatin1String("beschermd bestand")) {
                EXPECT_EQ(readAll(writtenFile(format, target)), QByteArray("vorige"));
                unprotectFile(writtenFile(format, target));
            }
        }
    }
}

TEST_F(SafeExport, AFullDiskKeepsThePreviousFileOfEveryFormat)
{
    SmallDisk disk(128);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    QStringList targets;
    for (const Format &format : Formats) {
        const QString target = disk.filePath(QStringLiteral("uit.") + QLatin1String(format.name));
        QFile previous(writtenFile(format, target));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("vorige");
        previous.close();
        targets << target;
    }
    // The old files are written while space remains; only then is the disk filled, so every export
    // afterwards runs out of space.
    disk.fill();
    const QStringList before = folderEntries(disk.path());
    // Targets were added in Formats order, so one index serves both.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Format &format = Formats[i];
        SCOPED_TRACE(format.name);
        const QString message = exportTo(format, targets.at(i));
        EXPECT_TRUE(message.contains(QStringLiteral("de schijf is vol"))) << message.toStdString();
        EXPECT_EQ(readAll(writtenFile(format, targets.at(i))), QByteArray("vorige"));
        EXPECT_EQ(folderEntries(disk.path()), before);
    }
}

// Database text may hold characters a text or markup file cannot carry.
TEST_F(SafeExport, CharactersTheFormatCannotHoldAreLeftOut)
{
    // A NUL, the controls U+0001 and U+000B, the noncharacter U+FFFE, two lone surrogates and the
    // markup characters & and <, set between letters that must survive.
    const QString hostile = QStringLiteral("Rit") + QChar(u'\0') + QStringLiteral("A") + QChar(u'\x01') + QChar(u'\x0B')
                            + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("B") + QChar(0xDC00) + QStringLiteral("C&<");
    const QList<ExportPage> page = {{{100, 100, hostile}, {600, 100, QStringLiteral("rest")}}};
    // Serves an element name holding U+0002 through the document hooks for as long as it stays in
    // scope.
    FakeElements elements;
    elements.elementName = QStringLiteral("Naam") + QChar(u'\x02');
    struct Case
    {
        Format format;
        QByteArray mustHold; // what the row still says, in the file's bytes
    };
    // The plain text formats keep U+0001 and U+000B but lose the NUL; the markup formats lose
    // every unfit character and escape & and <.
    const Case cases[] = {
        {Formats[0], QByteArray("RitA\x01\x0B")},
        {Formats[1], QByteArray("RitA\x01\x0B")},
        {Formats[5], QByteArray("RitABC&amp;&lt;")},
        {Formats[6], QByteArray("RitABC&amp;&lt;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.name);
        const QString target = dir.filePath(QStringLiteral("tekst.") + QLatin1String(c.format.name));
        std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*c.format.filterClass, target);
        ASSERT_TRUE(filter);
        runExport(*filter, page, &report);
        const QByteArray bytes = readAll(target);
        EXPECT_FALSE(bytes.contains('\0'));
        EXPECT_TRUE(bytes.contains(c.mustHold)) << bytes.toStdString();
        if (QLatin1String(c.format.name) == QLatin1String("krx")) {
            // The XML must parse to its end, and an Item must read back as the text without what
            // was dropped.
            QXmlStreamReader xml(bytes);
            QStringList texts;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Item"))
                    texts << xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("RitABC&<"))) << texts.join('|').toStdString();
        }
    }
}
