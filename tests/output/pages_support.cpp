/*
 * Helpers shared by the page-stream tests. They draw a fixed sample page through a printer's
 * canvas, generate a whole run of such pages, read stored page-file bytes independently of the
 * producer, and run poppler's pdftotext and pdfinfo. parseStored walks a fixed 128-byte header
 * followed by a chain of records linked by byte offsets. It marks the result ok only when that
 * chain ends exactly at the end of the data.
 */
#include "pages_support.h"

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "support/testsupport.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <cstring>

namespace korvel::test {

// Positions are given in report units and converted by DeviceX/DeviceY; the heading "Pagina n" is
// what the tests look for to tell pages apart.
void drawSamplePage(TKRPrinter &printer, int n)
{
    QPainter &p = *printer.PageCanvas();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(printer.DeviceX(200), printer.DeviceY(250)), QStringLiteral("Pagina %1").arg(n));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(printer.DeviceX(150), printer.DeviceY(150)),
                     QPoint(printer.DeviceX(1950), printer.DeviceY(2800))));
    font.setPointSize(9);
    p.setFont(font);
    for (int line = 0; line < 5; ++line) {
        // The five lines sit at 400, 450, …, 600 units, each underlined 10 units lower.
        const double y = 400 + line * 50;
        p.drawText(QPointF(printer.DeviceX(200), printer.DeviceY(y)),
                   QStringLiteral("Rit %1 Schiphol - Utrecht CS").arg(n * 100 + line));
        p.drawLine(printer.DeviceX(200), printer.DeviceY(y + 10), printer.DeviceX(1900), printer.DeviceY(y + 10));
    }
    // The total varies with the page, for example page 3 gives "Totaal € 51,00", anchored at its
    // right top corner.
    drawAlignedText(p, QPointF(printer.DeviceX(1900), printer.DeviceY(700)), TextAlign::Right | TextAlign::Top,
                    QStringLiteral("Totaal € %1,00").arg(n * 17));
}

void generatePages(TKRPrinter &printer, int count)
{
    // NewPage must come before each page's drawing, because it supplies the canvas that
    // drawSamplePage paints on.
    printer.BeginDocument();
    for (int n = 1; n <= count; ++n) {
        printer.NewPage();
        drawSamplePage(printer, n);
    }
    printer.EndDocument();
}

StoredFile parseStored(const QByteArray &bytes)
{
    StoredFile f;
    // Input shorter than a header returns the default result, so ok is false and there are no
    // records.
    if (bytes.size() < 128)
        return f;
    const char *b = bytes.constData();
    f.mark1 = qFromLittleEndian<quint16>(b);
    f.mark2 = qFromLittleEndian<quint16>(b + 2);
    f.pageCount = qFromLittleEndian<qint32>(b + 8);
    // The creation time is stored as the raw bits of a double; memcpy carries the bits over
    // without aliasing the integer as a double.
    quint64 bits = qFromLittleEndian<quint64>(b + 16);
    std::memcpy(&f.created, &bits, 8);
    f.compression = quint8(b[25]);
    f.filler = bytes.mid(26, 100);
    qint64 at = 128;
    // A record needs at least 12 bytes: page number, next offset, and a trailing copy of its own
    // start.
    while (at + 12 <= bytes.size()) {
        StoredRecord r;
        r.start = at;
        r.pageNumber = qFromLittleEndian<qint32>(b + at);
        r.nextOffset = qFromLittleEndian<qint32>(b + at + 4);
        // A next offset that does not pass this record's fixed fields, or that runs past the data,
        // stops parsing with ok false.
        if (r.nextOffset < at + 12 || r.nextOffset > bytes.size())
            return f;
        r.selfOffset = qFromLittleEndian<qint32>(b + r.nextOffset - 4);
        // Content is everything between the 8-byte lead and the trailing 4 bytes, for example a
        // record at 128 with next 1000 gives bytes 136..995.
        r.content = bytes.mid(at + 8, r.nextOffset - 4 - (at + 8));
        f.records << r;
        at = r.nextOffset;
    }
    // Leftover bytes too few to form a record also leave ok false.
    f.ok = at == bytes.size();
    return f;
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    expectStarted(process, QStringLiteral("pdftotext"));
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    expectStarted(process, QStringLiteral("pdfinfo"));
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Returns -1 when the output has no "Pages:" line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace korvel::test
