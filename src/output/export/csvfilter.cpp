#include "output/export/csvfilter.h"

#include "output/export/exportsettings.h"

namespace korvel {

TKRCommaSeparatedFilter::TKRCommaSeparatedFilter(const QString &fileName) : TKRAbstractExportFilter(fileName) {}

QString TKRCommaSeparatedFilter::GetDescription() const { return QStringLiteral("Komma gescheiden tekstbestand"); }
QString TKRCommaSeparatedFilter::GetExtension() const { return QStringLiteral("CSV"); }
QString TKRCommaSeparatedFilter::GetFilterName() const { return QStringLiteral("Komma gescheiden"); }

QString TKRCommaSeparatedFilter::QuoteCell(const QString &text)
{
    // A quote inside the cell is doubled; left single it would end the cell
    // early and every reader would split or merge the fields after it.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TKRCommaSeparatedFilter::ProcessPage()
{
    TKRAbstractExportFilter::ProcessPage();
    const QChar separator = TKRExportSettings::separator();
    for (int line = 1; line <= LineCount(); ++line) {
        QString text;
        for (int column = 1; column <= ColumnCount(); ++column) {
            text += QuoteCell(Cell(line, column));
            if (column < ColumnCount())
                text += separator;
        }
        Lines.append(text);
    }
    // Written page by page into the stream the run opened, where the
    // encoding allows it, so a long report does not pile up in memory.
    const TKRTextEncoding encoding = TKRExportSettings::textEncoding();
    if (StreamOpen() && encodesInParts(encoding)) {
        if (!m_started)
            WriteBytes(byteOrderMark(encoding));
        m_started = true;
        WriteBytes(encodeLinesPart(Lines, encoding));
        Lines = QStringList();
    }
}

void TKRCommaSeparatedFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    m_started = false;
    TKRAbstractExportFilter::Start(paperWidth, paperLength, font);
}

void TKRCommaSeparatedFilter::Finish()
{
    // The lines go into the stream the run opened, which the base closes.
    if (StreamOpen()) {
        const TKRTextEncoding encoding = TKRExportSettings::textEncoding();
        if (m_started)
            WriteBytes(encodeLinesPart(Lines, encoding));
        else
            WriteBytes(encodeLines(Lines, encoding));
    }
    TKRAbstractExportFilter::Finish();
}

} // namespace korvel
