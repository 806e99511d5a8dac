// Pins what the program writes: every demo report and the ride list of the
// speed benchmark go through the batch export into the page store, PDF,
// text, CSV, HTML, RTF and XLS, and each result must equal, byte for byte,
// the copy kept in tests/fixtures/output-pins. Layout caches and faster
// writers may change how the bytes are made, never which bytes; a changed
// wrap or a position moved by a rounding step shows up here.
//
// What depends on the clock is taken out first: the demo reports' print-date
// field is switched to the report title in a private copy of each report,
// the page file's creation stamp and the PDF's /CreationDate are blanked, and
// so are the PDF's cross-reference offsets (which move with the date's
// length); qpdf --check proves those offsets right on the fresh file.
//
// KORVEL_WRITE_OUTPUT_PINS=1 writes the fixtures from the current program
// instead of comparing (only after a change that is meant to alter output).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../bench/ridelist_data.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "support/testsupport.h"

using namespace korvel;

namespace {

QString binDir() { return qEnvironmentVariable("KORVEL_BIN_DIR"); }

QString pinFolder() { return test::fixturePath(QStringLiteral("output-pins")); }

bool writing() { return qEnvironmentVariableIntValue("KORVEL_WRITE_OUTPUT_PINS") == 1; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Positions in full precision: a change in the last bit is a change.
QString number(double v) { return QString::number(v, 'g', 17); }

// One line per text output: page, anchor, alignment, bounds, font, colour
// and the text itself.
QByteArray pageListing(const QString &krp)
{
    TKRPrinter pages;
    if (!pages.LoadFromFile(krp))
        return QByteArray("unreadable page file\n");
    QString out;
    for (int n = 1; n <= pages.PageCount(); ++n) {
        const std::unique_ptr<PageMetafile> page = pages.PageByNumber(n);
        out += QStringLiteral("page %1 %2x%3\n").arg(n).arg(page->size().width()).arg(page->size().height());
        for (const MetafileText &t : page->textRecords())
            out += QStringLiteral("%1 %2 a%3 [%4 %5 %6 %7] %8 %9 %10 %11 |%12|\n")
                       .arg(number(t.anchor.x()), number(t.anchor.y()))
                       .arg(t.align)
                       .arg(number(t.bounds.x()), number(t.bounds.y()), number(t.bounds.width()),
                            number(t.bounds.height()))
                       .arg(t.font.family(), number(t.font.pointSizeF()))
                       .arg(t.font.weight())
                       .arg(t.colour.name(), t.text);
    }
    return out.toUtf8();
}

QByteArray withoutStamp(QByteArray krp)
{
    // Bytes 16..23 of the header hold the creation time.
    if (krp.size() >= 24)
        krp.replace(16, 8, QByteArray(8, '\0'));
    return krp;
}

QByteArray withoutDateAndOffsets(QByteArray pdf)
{
    QString text = QString::fromLatin1(pdf);
    text.replace(QRegularExpression(QStringLiteral("/CreationDate \\([^)]*\\)")), QStringLiteral("/CreationDate ()"));
    text.replace(QRegularExpression(QStringLiteral("(?m)^\\d{10} (\\d{5} [nf])")), QStringLiteral("########## \\1"));
    text.replace(QRegularExpression(QStringLiteral("startxref(\\r?\\n)\\d+")), QStringLiteral("startxref\\1#"));
    return text.toLatin1();
}

// The demo report with its print date made the report title, so the pages
// are the same on every day.
QString dateFreeCopy(const QString &name, const QTemporaryDir &dir)
{
    QByteArray report = readAll(QDir::cleanPath(test::fixturePath(QStringLiteral("../../demo/reports/") + name)));
    report.replace("Data = krsDate\r\n", "Data = krsReportTitle\r\n");
    report.replace("Data = krsDate\n", "Data = krsReportTitle\n");
    return test::writeFile(dir, name, report);
}

struct PinCase
{
    const char *report;  // a demo report, or the benchmark's ride list
    bool rideList;
};

const PinCase Cases[] = {
    {"Adresetiketten.KR3", false}, {"Bedrijven.KR3", false}, {"Chauffeursoverzicht.KR3", false},
    {"Omzet.KR3", false},          {"Script.KR3", false},    {"Rittenlijst.KR3", true},
};

const char *const Formats[] = {"krp", "pdf", "txt", "csv", "htm", "rtf", "xls"};

std::string caseName(const ::testing::TestParamInfo<PinCase> &info)
{
    return QFileInfo(QString::fromLatin1(info.param.report)).completeBaseName().toStdString();
}

class OutputPins : public ::testing::TestWithParam<PinCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = QDir(binDir()).filePath(QStringLiteral("korvel-rapport"));
        if (!QFile::exists(program))
            GTEST_FAIL() << "build korvel-rapport first: " << program.toStdString();
        if (GetParam().rideList) {
            // A program folder of its own whose parameter file names a small
            // ride database: three months, so the month footer repeats.
            const QString folder = dir.filePath(QStringLiteral("programma"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString database = QDir(folder).filePath(QStringLiteral("ritten.db"));
            ASSERT_EQ(ridelist::makeRideDatabase(database, 250, 3).toStdString(), "");
            ASSERT_TRUE(writeAll(QDir(folder).filePath(QStringLiteral("p_parameters.xml")),
                                 ridelist::parameterFile(database)));
            const QString copy = QDir(folder).filePath(QStringLiteral("korvel-rapport"));
            ASSERT_TRUE(QFile::copy(program, copy));
            program = copy;
            report = QDir::cleanPath(test::fixturePath(QStringLiteral("../../bench/Rittenlijst.KR3")));
        } else {
            report = dateFreeCopy(QString::fromLatin1(GetParam().report), dir);
        }
    }

    // The normalised bytes of report exported as format.
    // rowWindow, when set, is how many rows of a query are read at once.
    QByteArray exported(const QString &format, QString *error, int rowWindow = 0)
    {
        const QString out = dir.filePath(QStringLiteral("uit.") + format);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (rowWindow > 0)
            env.insert(QStringLiteral("KORVEL_ROW_WINDOW"), QString::number(rowWindow));
        const test::ProgramRun r = test::runToEnd(program, {QStringLiteral("--export"), format, report, out}, env);
        if (r.exitCode != 0) {
            *error = QStringLiteral("export %1 failed (%2): %3").arg(format).arg(r.exitCode).arg(r.err);
            return {};
        }
        const QByteArray bytes = readAll(out);
        if (format == QLatin1String("pdf")) {
            QProcess check;
            check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), out});
            test::expectStarted(check, QStringLiteral("qpdf"));
            check.waitForFinished(60000);
            if (check.exitCode() != 0)
                *error = QStringLiteral("qpdf --check: ") + QString::fromUtf8(check.readAllStandardOutput());
            return withoutDateAndOffsets(bytes);
        }
        return format == QLatin1String("krp") ? withoutStamp(bytes) : bytes;
    }

    QTemporaryDir dir;
    QString program;
    QString report;
};

// The RTF font table lists every font family the machine has, so the table
// and the font numbers differ from one machine to the next. Compare the
// text with each font number replaced by the name it stands for.
QByteArray withFontNames(const QByteArray &rtf)
{
    const qsizetype start = rtf.indexOf("{\\fonttbl");
    if (start < 0)
        return rtf;
    qsizetype end = start;
    for (int depth = 0; end < rtf.size(); ++end) {
        if (rtf[end] == '{')
            ++depth;
        else if (rtf[end] == '}' && --depth == 0)
            break;
    }
    const QString table = QString::fromLatin1(rtf.mid(start, end - start + 1));
    QHash<QString, QString> names;
    static const QRegularExpression entry(QStringLiteral(R"(\{\\f(\d+)\\f[a-z]+ ([^;]*);\})"));
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names.insert(m.captured(1), m.captured(2));
    }
    const QString body = QString::fromLatin1(rtf.left(start) + rtf.mid(end + 1));
    static const QRegularExpression use(QStringLiteral(R"(\\f(\d+)(?!\d))"));
    QString named;
    qsizetype from = 0;
    for (auto it = use.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        named += body.mid(from, m.capturedStart() - from);
        named += QStringLiteral("\\f{") + names.value(m.captured(1), m.captured(1)) + QLatin1Char('}');
        from = m.capturedEnd();
    }
    named += body.mid(from);
    return named.toLatin1();
}

void expectPinned(const QString &name, QByteArray actual)
{
    const QString path = QDir(pinFolder()).filePath(name);
    if (writing()) {
        QDir().mkpath(pinFolder());
        ASSERT_TRUE(writeAll(path, actual)) << path.toStdString();
        return;
    }
    QByteArray expected = readAll(path);
    ASSERT_FALSE(expected.isEmpty()) << "no pin " << path.toStdString() << "; write it with KORVEL_WRITE_OUTPUT_PINS=1";
    if (name.endsWith(QLatin1String(".rtf"))) {
        expected = withFontNames(expected);
        actual = withFontNames(actual);
    }
    if (expected == actual)
        return;
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const qsizetype lineStart = expected.lastIndexOf('\n', at) + 1;
    ADD_FAILURE() << name.toStdString() << " differs from byte " << at << " on (" << expected.size() << " bytes pinned, "
                  << actual.size() << " now)\n  pinned: " << expected.mid(lineStart, at - lineStart + 60).toStdString()
                  << "\n  now:    " << actual.mid(lineStart, at - lineStart + 60).toStdString();
}

} // namespace

TEST_P(OutputPins, EveryFormatAndThePageTextAreUnchanged)
{
    const QString base = QFileInfo(report).completeBaseName();
    for (const char *f : Formats) {
        const QString format = QString::fromLatin1(f);
        SCOPED_TRACE(format.toStdString());
        QString error;
        const QByteArray bytes = exported(format, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(bytes.isEmpty());
        expectPinned(base + QLatin1Char('.') + format, bytes);
        if (format == QLatin1String("krp"))
            expectPinned(base + QStringLiteral(".pages.txt"), pageListing(dir.filePath(QStringLiteral("uit.krp"))));
    }
}

// A query read a few rows at a time as the report walks it (rows let go of
// behind, read again for a second pass) prints exactly what one read whole
// prints: group footers step back over a segment's edge, summaries count
// every row.
TEST_P(OutputPins, QueriesReadInSmallWindowsPrintTheSame)
{
    if (writing())
        GTEST_SKIP() << "the pins are written by the test above";
    const QString base = QFileInfo(report).completeBaseName();
    for (const char *f : {"krp", "txt"}) {
        const QString format = QString::fromLatin1(f);
        SCOPED_TRACE(format.toStdString());
        QString error;
        const QByteArray bytes = exported(format, &error, 8);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        expectPinned(base + QLatin1Char('.') + format, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, OutputPins, ::testing::ValuesIn(Cases), caseName);
