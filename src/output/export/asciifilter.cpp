/*
 * Writes report pages as plain text lines by mapping each text's position onto a character grid of
 * PageLines line buffers. An encoding that is written in parts gets a file at Start with a byte
 * order mark, and each page is appended at EndPage. Otherwise all lines are kept in Lines and
 * written in one go in Finish.
 */
#include "output/export/asciifilter.h"

#include "output/export/exporthost.h"
#include "output/export/exportsettings.h"
#include "output/export/exportfile.h"

#include <cmath>

namespace korvel {

TKRAsciiExportFilter::TKRAsciiExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

QString TKRAsciiExportFilter::GetDescription() const { return QStringLiteral("Tekst export (ASCII) filter"); }
QString TKRAsciiExportFilter::GetExtension() const { return QStringLiteral("TXT"); }
QString TKRAsciiExportFilter::GetFilterName() const { return QStringLiteral("Tekstbestand"); }

void TKRAsciiExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRExportFilter::Start(paperWidth, paperLength, font);
    Lines.clear();
    m_page.fill(QString());
    m_charWidth = m_charHeight = exportCharacterSize(font);
    m_lineCount = int(std::nearbyint(paperLength / m_charHeight));
    m_encoding = TKRExportSettings::textEncoding();
    m_file.reset();
    // With no file name, the lines are held in Lines until Finish.
    if (encodesInParts(m_encoding) && !FileName.isEmpty()) {
        m_file = std::make_unique<TKRExportFile>(FileName);
        m_file->open();
        m_file->write(byteOrderMark(m_encoding));
    }
}

void TKRAsciiExportFilter::NewPage()
{
    m_page.fill(QString());
}

void TKRAsciiExportFilter::TextOut(const QFont &, const QColor &, double x, double y, int alignment,
                                   const QString &text)
{
    if (m_charWidth <= 0 || m_charHeight <= 0)
        return;
    double column = x / m_charWidth * ColumnFactor;
    const double line = y / m_charHeight;
    // A right-aligned text ends at its anchor: at column 40, a 10-character text starts at 30.
    if (alignment == 1)
        column -= text.size();
    else if (alignment == 2)
        column -= text.size() / 2.0; // a centred text is centred on its anchor
    const double lineIndex = std::nearbyint(line);
    // Written in negated form so that a NaN position is rejected as well.
    if (!(lineIndex >= 0 && lineIndex < PageLines))
        return;
    // A position far off the paper (a miscalculated element) would pad the
    // line with millions of blanks.
    if (!(column < MaxColumn))
        return;
    // A right-aligned text longer than its position starts at the margin.
    const qsizetype at = qsizetype(qMax(0.0, std::nearbyint(column)));
    QString &buffer = m_page[size_t(lineIndex)];
    // Pads the line with blanks up to the start position.
    if (buffer.size() < at)
        buffer += QString(at - buffer.size(), QLatin1Char(' '));
    // Overwrites only as far as the line reaches and extends past its end: "abc" with "XYZW" at 1
    // gives "aXYZW".
    buffer.replace(at, qMin(text.size(), buffer.size() - at), text);
}

void TKRAsciiExportFilter::EndPage()
{
    // Lines beyond the paper's line count are left out, as are empty lines, so blank lines do not
    // appear in the output.
    const int last = qMin(m_lineCount, PageLines);
    for (int i = 0; i < last; ++i)
        if (!m_page[size_t(i)].isEmpty())
            Lines.append(m_page[size_t(i)]);
    if (m_file) {
        m_file->write(encodeLinesPart(Lines, m_encoding));
        // Once a page's part is written, Lines is emptied so the next page does not write it
        // again.
        Lines = QStringList();
    }
}

void TKRAsciiExportFilter::Finish()
{
    TKRExportFilter::Finish();
    // Moved out so the file is gone after commit even if commit throws.
    if (const std::unique_ptr<TKRExportFile> file = std::move(m_file)) {
        file->commit(Owner);
        return;
    }
    TKRExportFile::writeWhole(FileName, encodeLines(Lines, TKRExportSettings::textEncoding()), Owner);
}

} // namespace korvel
