/*
 * Collects a page's free-positioned texts between NewPage and EndPage, then numbers them into
 * lines and columns in ProcessPage, which subclasses extend to write the page. Output goes through
 * an export file opened in Start, written with WriteBytes, and committed in Finish. Start resets
 * all per-run state, so one filter can run more than once.
 */
#include "output/export/abstractexportfilter.h"

#include "output/export/exporthost.h"
#include "output/krerror.h"

#include <QDir>
#include <cmath>

namespace korvel {

TKRAbstractExportFilter::TKRAbstractExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

TKRAbstractExportFilter::~TKRAbstractExportFilter() = default;

QString TKRAbstractExportFilter::GetDescription() const { return QString(); }
QString TKRAbstractExportFilter::GetExtension() const { return QString(); }
QString TKRAbstractExportFilter::GetFilterName() const { return QStringLiteral("KRAbstract"); }

void TKRAbstractExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRExportFilter::Start(paperWidth, paperLength, font);
    // A filter used for a second run starts a new document.
    Lines.clear();
    m_entries.clear();
    m_reportFont = font;
    m_activeFont = QFont();
    // Both sizes take the same value from the report font.
    m_charWidth = m_charHeight = exportCharacterSize(font);
    m_paperWidth = paperWidth;
    m_paperHeight = paperLength;
    // An estimate until the first page is processed: e.g. a length of 1000 at a character height
    // of 12 gives 83.33, rounded to 83.
    m_lineCount = int(std::nearbyint(paperLength / m_charHeight));
    m_columnCount = 0;
    m_tolerance = PositionTolerance;
    m_pageProcessed = false;
    // A failed open surfaces here, before any page is collected.
    OpenStream(FileName);
}

void TKRAbstractExportFilter::TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                                      const QString &text)
{
    TKRTextEntry entry;
    entry.Text = text;
    entry.X = x;
    entry.Y = y;
    entry.Font = font;
    entry.Colour = colour;
    entry.Alignment = alignment;
    m_entries.append(entry);
}

void TKRAbstractExportFilter::NewPage()
{
    // Entries of a page that never reached EndPage are dropped.
    m_entries.clear();
    m_pageProcessed = false;
    m_activeFont = QFont();
}

void TKRAbstractExportFilter::EndPage()
{
    // The entries exist only during ProcessPage, since they are cleared right after; Cell and
    // Entries see them only from a subclass's ProcessPage.
    ProcessPage();
    m_pageProcessed = true;
    m_entries.clear();
}

void TKRAbstractExportFilter::Finish()
{
    m_entries.clear();
    m_activeFont = QFont();
    CloseStream();
    TKRExportFilter::Finish();
}

void TKRAbstractExportFilter::ProcessPage()
{
    TKRPositions columns;
    TKRPositions lines;
    // All positions are added while Updating is set, then renumbered once, before any lookup with
    // the tolerance.
    columns.Updating = lines.Updating = true;
    for (const TKRTextEntry &e : std::as_const(m_entries)) {
        columns.Add(e.X);
        lines.Add(e.Y);
    }
    columns.Renumber();
    lines.Renumber();
    columns.Updating = lines.Updating = false;

    // The counts become the highest line and column numbers on this page, replacing the estimate
    // from Start.
    m_columnCount = 0;
    m_lineCount = 0;
    for (TKRTextEntry &e : m_entries) {
        e.Column = columns.NumberOf(e.X, m_tolerance);
        e.Line = lines.NumberOf(e.Y, m_tolerance);
        m_columnCount = qMax(m_columnCount, e.Column);
        m_lineCount = qMax(m_lineCount, e.Line);
    }
}

QString TKRAbstractExportFilter::Cell(int line, int column) const
{
    // With several entries at the same cell, the first one added wins.
    for (const TKRTextEntry &e : m_entries)
        if (e.Line == line && e.Column == column)
            return e.Text;
    return QString();
}

void TKRAbstractExportFilter::OpenStream(const QString &fileName)
{
    m_stream = std::make_unique<TKRExportFile>(fileName);
    m_stream->open();
}

void TKRAbstractExportFilter::CloseStream()
{
    if (!m_stream)
        return;
    // Gone whatever the commit says: a second close must not write again.
    const std::unique_ptr<TKRExportFile> stream = std::move(m_stream);
    stream->commit(Owner);
}

void TKRAbstractExportFilter::WriteBytes(const QByteArray &bytes)
{
    if (!m_stream)
        throw EKRFileError(QStringLiteral("Het bestand \"%1\" kan niet worden geschreven: het is niet geopend")
                               .arg(QDir::toNativeSeparators(FileName)));
    m_stream->write(bytes);
}

} // namespace korvel
