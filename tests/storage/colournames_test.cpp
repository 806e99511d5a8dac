// Colours written by name in a report file (as other programs write them)
// read to the values our own files hold as numbers.

#include <gtest/gtest.h>

#include "reports_support.h"
#include "support/testsupport.h"

#include "report/design/designreport.h"
#include "storage/componentloader.h"
#include "storage/reportwriter.h"
#include "storage/stream/binaryform.h"
#include "storage/stream/componentstream.h"
#include "storage/stream/textform.h"

using namespace korvel;
using namespace korvel::test;

namespace {

class ColourNames : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareReportClasses(); }
    DutchSession session;
    MainWindowStandIn owner;

    // The company list as our saver writes it, split into its lines.
    QList<QByteArray> lines() { return demoReportBytes(QStringLiteral("Bedrijven.KR3"), owner).split('\n'); }
};

// "Titel.Color" or "Titeltekst.Font.Color" of the loaded report.
int colourAt(TDesignKorvelReport *report, const QString &path)
{
    QStringList names = path.split(QLatin1Char('.'));
    QObject *o = names.first() == QLatin1String("KorvelReport") ? report : report->findChild<QObject *>(names.first());
    names.removeFirst();
    while (o && names.size() > 1)
        o = o->property(names.takeFirst().toLatin1()).value<QObject *>();
    return o ? o->property(names.first().toLatin1()).toInt() : 0x7FFFFFFF;
}

struct Case
{
    const char *after;    // a line before the property, to find the right object
    const char *property; // as written in the file
    const char *path;     // where the value lands
    const char *name;
    int value;
};

const Case Cases[] = {
    {"object Titeltekst:", "Font.Color", "Titeltekst.Font.Color", "clRed", 0x0000FF},
    {"object Titeltekst:", "Color", "Titeltekst.Color", "clYellow", 0x00FFFF},
    {"object Titel:", "Color", "Titel.Color", "clBtnFace", -16777201},
    {"object Titel:", "Font.Color", "Titel.Font.Color", "clWindowText", -16777208},
    {"object KorvelReport:", "BackgroundColor", "KorvelReport.BackgroundColor", "clwindow", -16777211},
    {"object Bedrijfsnaam:", "Color", "Bedrijfsnaam.Color", "clInfoBk", -16777192},
    {"object Kolomkoppen:", "Color", "Kolomkoppen.Color", "clNavy", 0x800000},
};

} // namespace

TEST_F(ColourNames, StandardAndSystemNamesReadToTheirValues)
{
    QList<QByteArray> file = lines();
    for (const Case &c : Cases) {
        const QByteArray property = QByteArray(c.property) + " = ";
        // Our files carry numbers: find the numeric line and write the name instead.
        qsizetype i = 0;
        while (i < file.size() && !file[i].contains(c.after))
            ++i;
        while (i < file.size() && !file[i].trimmed().startsWith(property))
            ++i;
        ASSERT_LT(i, file.size()) << c.after << ' ' << c.property;
        file[i] = file[i].left(file[i].indexOf(property) + property.size()) + c.name + "\r";
    }
    ReportHost viewer(&owner, QStringLiteral("AnderVenster"));
    QStringList skipped;
    viewer.writer->Loader()->OnError = [&](const QString &message) { skipped << message; };
    ASSERT_NO_THROW(viewer.writer->LoadReportBytes(file.join('\n')));
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join('\n').toStdString();
    for (const Case &c : Cases)
        EXPECT_EQ(colourAt(viewer.report, QString::fromLatin1(c.path)), c.value) << c.path << " = " << c.name;
}

// The binary form carries a colour name as an identifier.
TEST_F(ColourNames, BinaryPartsReadNamesToo)
{
    const QByteArray text = demoReportBytes(QStringLiteral("Bedrijven.KR3"), owner);
    qsizetype pos = 0;
    QList<QByteArray> parts;
    while (pos < text.size() && !text.mid(pos).trimmed().isEmpty())
        parts << stream::readPartText(text, &pos);
    ASSERT_EQ(parts.size(), 4);
    stream::Object report = stream::readText(parts[2]);
    bool replaced = false;
    for (stream::Object &band : report.children) {
        if (band.name != QLatin1String("Titel"))
            continue;
        for (stream::Property &p : band.properties) {
            if (p.name == QLatin1String("Color")) {
                p.value = stream::Value::fromIdent(QStringLiteral("clSilver"));
                replaced = true;
            }
        }
    }
    ASSERT_TRUE(replaced);
    const QByteArray file = parts[0] + "\r\n" + parts[1] + "\r\n" + stream::writeBinary(report) + parts[3];
    ReportHost viewer(&owner, QStringLiteral("AnderVenster"));
    ASSERT_NO_THROW(viewer.writer->LoadReportBytes(file));
    EXPECT_EQ(colourAt(viewer.report, QStringLiteral("Titel.Color")), 0xC0C0C0);
}

// An unknown name is a reading error that says on which line it stands.
TEST_F(ColourNames, UnknownNameFailsWithItsLine)
{
    QList<QByteArray> file = lines();
    qsizetype i = 0;
    while (i < file.size() && !file[i].contains("object Titeltekst:"))
        ++i;
    while (i < file.size() && !file[i].trimmed().startsWith("Font.Color = "))
        ++i;
    ASSERT_LT(i, file.size());
    file[i] = "      Font.Color = clRood\r";
    ReportHost viewer(&owner, QStringLiteral("AnderVenster"));
    try {
        viewer.writer->LoadReportBytes(file.join('\n'));
        FAIL() << "an unknown colour name was accepted";
    } catch (const std::exception &e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("regel %1").arg(i + 1))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("clRood"))) << message.toStdString();
    }
}

// Names are read, numbers are written: a file read from names saves numbers.
TEST_F(ColourNames, SavingWritesNumbers)
{
    EXPECT_EQ(stream::writeText(stream::readText(QByteArray("object A: TX\r\n  Color = clRed\r\n  Font.Color = clBtnFace\r\nend\r\n"))),
              QByteArray("object A: TX\r\n  Color = 255\r\n  Font.Color = -16777201\r\nend\r\n"));
}
