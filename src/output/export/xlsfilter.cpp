/*
 * Writes each processed page as rows of a one-sheet BIFF file. OpenStream writes the begin-of-file
 * and dimensions records. ProcessPage turns every non-empty cell into a number or text record, and
 * CloseStream adds the end-of-file record. Rows run on across pages and chained reports through a
 * global row, kept in a host constant when there is a host and in the filter itself otherwise.
 */
#include "output/export/xlsfilter.h"

#include "output/export/exporthost.h"
#include "platform/codepage.h"
#include "platform/formatsettings.h"

#include <QCoreApplication>
#include <QtEndian>
#include <cstring>

namespace korvel {

namespace {

// BIFF rows and columns are 16-bit; a cell beyond that would wrap onto row 0.
constexpr int MaxSheetIndex = 0xFFFF;

// Each record is a 16-bit record number and a 16-bit data length, both little-endian, then the
// data.
QByteArray record(quint16 number, const QByteArray &data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian(number, out.data());
    qToLittleEndian(quint16(data.size()), out.data() + 2);
    return out + data;
}

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

QByteArray cellHeader(quint16 row, quint16 column)
{
    QByteArray b;
    put16(b, row);
    put16(b, column);
    b.append(3, '\0'); // cell attributes
    return b;
}

} // namespace

TKRXLSFilter::TKRXLSFilter(const QString &fileName) : TKRAbstractExportFilter(fileName) {}

QString TKRXLSFilter::GetDescription() const { return QStringLiteral("Excel bestandsformaat"); }
QString TKRXLSFilter::GetExtension() const { return QStringLiteral("XLS"); }
QString TKRXLSFilter::GetFilterName() const { return QStringLiteral("Excel spreadsheet"); }

QByteArray TKRXLSFilter::RecordBeginOfFile()
{
    QByteArray b;
    put16(b, 0);
    put16(b, 0x0010); // worksheet
    put16(b, 0);
    return record(0x0809, b);
}

QByteArray TKRXLSFilter::RecordDimensions(quint16 lastRow, quint16 lastColumn)
{
    QByteArray b;
    put16(b, 0);
    put16(b, lastRow);
    put16(b, 0);
    put16(b, lastColumn);
    put16(b, 0);
    return record(0x0200, b);
}

QByteArray TKRXLSFilter::RecordInteger(quint16 row, quint16 column, qint32 value)
{
    QByteArray b = cellHeader(row, column);
    char c[4];
    qToLittleEndian(value, c);
    b.append(c, 4);
    return record(0x0002, b);
}

QByteArray TKRXLSFilter::RecordNumber(quint16 row, quint16 column, double value)
{
    QByteArray b = cellHeader(row, column);
    quint64 bits;
    // The bits of the double are copied unchanged and written little-endian.
    std::memcpy(&bits, &value, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
    return record(0x0003, b);
}

QByteArray TKRXLSFilter::RecordText(quint16 row, quint16 column, const QString &text)
{
    // The length field is one byte, so at most the first 255 bytes of the ANSI-coded text are
    // kept.
    const QByteArray bytes = toAnsi(text).left(255);
    QByteArray b = cellHeader(row, column);
    b.append(char(quint8(bytes.size())));
    b.append(bytes);
    return record(0x0004, b);
}

QByteArray TKRXLSFilter::RecordEndOfFile()
{
    return record(0x000A, QByteArray());
}

bool TKRXLSFilter::ParseNumber(const QString &text, double *value)
{
    const FormatSettings &fs = FormatSettings::current();
    // With ',' as decimal and '.' as thousands separator, "1.234,5" becomes "1234,5" and then
    // "1234.5". Thousands separators are removed wherever they stand, so "1.2.3" reads as 123.
    QString s = text;
    s.remove(fs.thousandSeparator);
    s = s.trimmed();
    // Sign, digits, at most one decimal separator, an optional exponent.
    qsizetype i = 0;
    const qsizetype n = s.size();
    QString plain;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        plain += s[i++];
    int digits = 0;
    // Only ASCII digits count. A text with no digit before or after the separator, such as "-" or
    // ",", is no number.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        plain += s[i++];
        ++digits;
    }
    if (i < n && s[i] == fs.decimalSeparator) {
        plain += QLatin1Char('.');
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            plain += s[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            plain += s[i++];
        int expDigits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            plain += s[i++];
            ++expDigits;
        }
        // An 'e' must be followed by exponent digits, so "12e" stays text.
        if (expDigits == 0)
            return false;
    }
    // Anything left over makes the whole text no number, for example the second separator in
    // "1,2,3".
    if (i != n)
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return false;
    if (value)
        *value = v;
    return true;
}

bool TKRXLSFilter::globalRow(int *row) const
{
    // Returns whether a global row is set. With a host the row is the host's constant, shared by
    // the filters and reports of one run.
    if (TKRExportHost *host = exportHost(Owner))
        return host->exportConstant(GlobalRowConstant, *row);
    *row = m_ownGlobalRow;
    return m_hasOwnGlobalRow;
}

void TKRXLSFilter::setGlobalRow(int row)
{
    if (TKRExportHost *host = exportHost(Owner)) {
        host->setExportConstant(GlobalRowConstant, row);
        return;
    }
    m_hasOwnGlobalRow = true;
    m_ownGlobalRow = row;
}

void TKRXLSFilter::OpenStream(const QString &fileName)
{
    TKRAbstractExportFilter::OpenStream(fileName);
    m_rowReached = 0;
    m_wrotePage = false;
    m_lastOwner = Owner;
    WriteBytes(RecordBeginOfFile());
    // The last row is clamped to what 16 bits can hold.
    WriteBytes(RecordDimensions(quint16(qBound(0, m_lineCount, MaxSheetIndex)), quint16(m_columnCount)));
    setGlobalRow(0);
}

void TKRXLSFilter::CloseStream()
{
    // The end-of-file record is written only when a stream is open, and before the base closes it.
    if (StreamOpen())
        WriteBytes(RecordEndOfFile());
    TKRAbstractExportFilter::CloseStream();
}

void TKRXLSFilter::writeCell(int row, int column, const QString &text)
{
    // A cell past the 16-bit limit or left of column 0 is dropped.
    if (row > MaxSheetIndex || column > MaxSheetIndex || column < 0)
        return;
    const QString s = text;
    double number = 0;
    // A text that parses as a number becomes a numeric cell; anything else becomes a text cell.
    if (ParseNumber(s, &number))
        WriteBytes(RecordNumber(quint16(row), quint16(column), number));
    else
        WriteBytes(RecordText(quint16(row), quint16(column), s));
}

void TKRXLSFilter::ProcessPage()
{
    TKRAbstractExportFilter::ProcessPage();

    int global = 0;
    const bool hasGlobal = globalRow(&global);
    // A global row above 0 means earlier pages of the run wrote rows, and this page continues
    // below them. Without one, a later report of a chain starts at the last row reached; otherwise
    // the page starts at row 0.
    const bool continuing = hasGlobal && global > 0;
    int row = 0;
    if (continuing)
        row = global;
    else if (m_wrotePage && m_lastOwner != Owner)
        row = m_rowReached; // a later report of a chain follows on

    TKRExportHost *host = exportHost(Owner);
    const bool showProgress = !continuing && LineCount() > 0 && host;
    if (showProgress)
        host->setExportProgressCaption(ProgressCaption);

    for (int line = 1; line <= LineCount(); ++line) {
        if (showProgress) {
            host->setExportProgress(line * 100 / LineCount());
            QCoreApplication::processEvents();
        }
        // Cell is 1-based and BIFF columns are 0-based, hence column - 1.
        for (int column = 1; column <= ColumnCount(); ++column) {
            const QString text = Cell(line, column);
            if (!text.isEmpty())
                writeCell(row, column - 1, text);
        }
        // The row advances for empty lines too, so blank lines keep their place in the sheet.
        ++row;
    }
    m_rowReached = row;
    m_wrotePage = true;
    m_lastOwner = Owner;
    // The next free row becomes the global row for the next page or report.
    setGlobalRow(row);
}

} // namespace korvel
