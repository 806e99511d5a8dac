#pragma once

#include "output/export/exportfile.h"
#include "output/export/textencoding.h"
#include "output/exportfilter.h"

#include <QStringList>
#include <array>
#include <memory>

namespace korvel {

// Plain text: every page is laid out on a grid of characters (at most 201
// lines a page) and its non-empty lines are appended to one document in the
// shared text encoding. The document goes to a file aside page by page (so a
// long report does not pile up in memory) and takes the target's place when
// the export finishes well.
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

    // The kept lines of the finished pages not yet written out (all of them
    // when the encoding must be written in one go).
    const QStringList &Document() const { return Lines; }

private:
    std::unique_ptr<TKRExportFile> m_file; // open from Start to Finish when written page by page
    TKRTextEncoding m_encoding = TKRTextEncoding::ASCIIEncoding;
    std::array<QString, PageLines> m_page;
    double m_charWidth = 0;
    double m_charHeight = 0;
    int m_lineCount = 0;
};

} // namespace korvel
