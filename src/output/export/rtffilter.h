#pragma once

#include "output/export/exportfile.h"
#include "output/exportfilter.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <memory>

namespace korvel {

// Rich text: every text line of a page becomes a paragraph whose texts sit
// on tab stops at their x positions; the space above a paragraph follows the
// y distance to the line before. Pages are separated by page breaks.
class TKRRTFExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRRTFExportFilter(const QString &fileName = QString());
    ~TKRRTFExportFilter() override;

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void NewPage() override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void EndPage() override;
    void Finish() override;

    struct FontFamily
    {
        QString name;
        int familyClass = 0; // 0 nil, 1 roman, 2 swiss, 3 modern, 4 script, 5 decor, 6 tech, 7 bidi
    };
    // The font families of the system, each once, sorted by name.
    static QList<FontFamily> SystemFonts();
    // The text with RTF's special characters escaped; characters beyond
    // ASCII as code-page or Unicode escapes, so the file stays 7-bit.
    static QString EscapeText(const QString &text);
    // The 18 colours of the colour table, in table order.
    static const QList<QColor> &ColourTable();

    static constexpr double TwipsPerUnit = 5.669291338582677165; // per 0.1 mm

private:
    struct Item
    {
        double x = 0;
        double y = 0;
        QString text;
        int alignment = 0;
        int fontIndex = -1;
        QColor colour;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        int size = 0; // half-points
    };

    void writeLine(const QString &line);
    int fontIndex(const QFont &font);
    QString runText(const Item &item) const;
    QString leadingFormat(const Item &first) const;

    std::unique_ptr<TKRExportFile> m_file;
    QList<FontFamily> m_fonts;
    QHash<QString, int> m_fontIndexes; // family -> index, looked up once
    QList<QList<Item>> m_lines;
    double m_charHeight = 0;
    int m_lineCount = 0;
    int m_topMargin = 720;  // twips
    int m_leftMargin = 720; // twips
    bool m_previousPageWritten = false;
};

} // namespace korvel
