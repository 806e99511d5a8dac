#pragma once

#include "output/exportfilter.h"

#include <QStringList>
#include <array>

namespace korvel {

// Plain text: every page is laid out on a grid of characters (at most 201
// lines a page) and its non-empty lines are appended to one document, which
// is written in the shared text encoding when the export finishes.
class TKRAsciiExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRAsciiExportFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void NewPage() override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void EndPage() override;
    void Finish() override;

    static constexpr int PageLines = 201;
    // Texts are placed this much closer together than their cells would say,
    // since proportional report fonts are narrower than a character cell.
    static constexpr double ColumnFactor = 1.7;
    // Texts starting beyond this column are not kept.
    static constexpr int MaxColumn = 10000;

    // The document so far: the kept lines of every finished page.
    const QStringList &Document() const { return Lines; }

private:
    std::array<QString, PageLines> m_page;
    double m_charWidth = 0;
    double m_charHeight = 0;
    int m_lineCount = 0;
};

} // namespace korvel
