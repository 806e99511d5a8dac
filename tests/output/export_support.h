#pragma once

#include "support/testsupport.h"

#include "output/export/exporthost.h"
#include "output/export/pdfexportsupport.h"
#include "output/exportfilter.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace korvel::test {

// Stands in for the report during an export: page geometry, the report's
// named constants, the stored pages and the progress window.
class FakeExportReport : public QObject, public TKRExportHost
{
    Q_OBJECT
public:
    TKRExportPageGeometry geometry;
    QMap<QString, int> constants;
    TKRPrinter *pageStore = nullptr;
    QStringList captions;
    QList<int> progress;
    QColor textColour = QColor(Qt::black);

    TKRExportPageGeometry exportPageGeometry() const override { return geometry; }
    bool exportConstant(const QString &name, int &value) const override;
    void setExportConstant(const QString &name, int value) override { constants[name] = value; }
    TKRPrinter *exportPageStore() const override { return pageStore; }
    void setExportProgressCaption(const QString &caption) override { captions << caption; }
    void setExportProgress(int percentage) override { progress << percentage; }
    QColor exportTextColour() const override { return textColour; }

    // An A4 portrait page with margins of 10 mm.
    static TKRExportPageGeometry a4();
};

// One text as an element hands it to the filter (positions in 0.1 mm).
struct ExportText
{
    double x = 0;
    double y = 0;
    QString text;
    int alignment = 0; // 0 left, 1 right, 2 centre
    QFont font = QFont(QStringLiteral("Arial"), 10);
};
using ExportPage = QList<ExportText>;

// Drives a filter through the calls the generation engine makes: Start, the
// EndPage before page 1, then per page NewPage, the texts, an ExportBand per
// text line, EndPage, and Finish at the end.
void runExport(TKRExportFilter &filter, const QList<ExportPage> &pages, QObject *owner = nullptr,
               int paperWidth = 2100, int paperLength = 2970);

// Rides of the demo database, as a report would print them.
struct Ride
{
    QString id;
    QString date;   // dd-MM-yyyy
    QString from;
    QString to;
    QString km;     // Dutch number text, "12,5"
    QString price;  // Dutch money text, "1.234,50"
    double priceValue = 0;
};
QList<Ride> demoRides(int count, int offset = 0);

// A rides list: title and column headers on every page, one detail line per
// ride, "Pagina n" at the foot; ridesPerPage rides a page.
QList<ExportPage> ridesReport(const QList<Ride> &rides, int ridesPerPage);
QStringList rideColumns(const Ride &ride);

struct ProcessResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool started = false;
};
ProcessResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
                         const QByteArray &input = QByteArray());

// Converts the files with LibreOffice headless in one call (conversion is
// slow to start); the results land in outDir. format as for --convert-to.
ProcessResult officeConvert(const QStringList &files, const QString &format, const QString &outDir);

QByteArray readAll(const QString &path);
// The file's text decoded by Python with the codec name given.
QString pythonDecode(const QString &path, const QString &codec);

// Describes test elements to the document filters the way the report does,
// and names the element and detail number printing now (the XML document
// records them). Installs itself as the document export hooks while alive.
class FakeElements
{
public:
    FakeElements();
    ~FakeElements();
    QObject *add(const TKRDocumentGraphic &graphic);

    QString elementName = QStringLiteral("KRDBText1");
    int detailNumber = 0;

private:
    QObject m_parent;
    QHash<QObject *, TKRDocumentGraphic> m_graphics;
};

} // namespace korvel::test
