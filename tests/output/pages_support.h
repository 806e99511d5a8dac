#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel {
class TKRPrinter;
}

namespace korvel::test {

// Generates count pages on printer, each with a heading "Pagina n", a
// frame, a few ride lines and a right-aligned total.
void generatePages(TKRPrinter &printer, int count);
// Draws the content of page n on the printer's current canvas.
void drawSamplePage(TKRPrinter &printer, int n);

// An independent reader of the page stream format, for checking what the
// producer wrote.
struct StoredRecord
{
    qint64 start = 0;
    qint32 pageNumber = 0;
    qint32 nextOffset = 0;
    qint32 selfOffset = 0;   // the trailing copy of start
    QByteArray content;
};
struct StoredFile
{
    bool ok = false;
    quint16 mark1 = 0, mark2 = 0;
    qint32 pageCount = 0;
    double created = 0;
    quint8 compression = 0;
    QByteArray filler;
    QList<StoredRecord> records;
};
StoredFile parseStored(const QByteArray &bytes);

// Text and page count of a PDF through poppler's command-line tools.
QString pdfText(const QString &path);
int pdfPageCount(const QString &path);

} // namespace korvel::test
