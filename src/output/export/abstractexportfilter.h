#pragma once

#include "output/export/exportfile.h"
#include "output/export/positions.h"
#include "output/exportfilter.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <memory>

namespace korvel {

// One text the report handed over on the current page. Column and Line are
// the numbers the page's position grids gave it (0: not written).
struct TKRTextEntry
{
    QString Text;
    double X = 0;
    double Y = 0;
    QFont Font;
    QColor Colour;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    int Column = 0;
    int Line = 0;
};

// Base of the filters that turn the free-positioned texts of a page into
// lines and columns (CSV, spreadsheet). A page is collected between NewPage
// and EndPage and then written as a whole.
//
// File errors are thrown as EKRFileError with a Dutch message, so that they
// reach the command that started the export; the file takes the target's
// place only when the stream is closed at the end of a run that ended well.
class TKRAbstractExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRAbstractExportFilter(const QString &fileName = QString());
    ~TKRAbstractExportFilter() override;

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void NewPage() override;
    void EndPage() override;
    void Finish() override;

    // The text of the first entry at that line and column; empty when none.
    QString Cell(int line, int column) const;
    int LineCount() const { return m_lineCount; }
    int ColumnCount() const { return m_columnCount; }
    const QList<TKRTextEntry> &Entries() const { return m_entries; }

    // Two positions closer than this share a column or line.
    static constexpr double PositionTolerance = 4.0;

protected:
    virtual void OpenStream(const QString &fileName);
    virtual void CloseStream();
    // Numbers the entries into lines and columns; filters extend it to write
    // the page.
    virtual void ProcessPage();

    bool StreamOpen() const { return m_stream && m_stream->isOpen(); }
    // Writes to the output stream; throws when the disk refuses.
    void WriteBytes(const QByteArray &bytes);

    QFont m_reportFont;
    QFont m_activeFont;
    double m_charWidth = 0;
    double m_charHeight = 0;
    double m_paperWidth = 0;
    double m_paperHeight = 0;
    int m_lineCount = 0;
    int m_columnCount = 0;
    double m_tolerance = PositionTolerance;
    bool m_pageProcessed = false;

private:
    std::unique_ptr<TKRExportFile> m_stream;
    QList<TKRTextEntry> m_entries;
};

} // namespace korvel
