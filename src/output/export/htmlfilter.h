#pragma once

#include "output/export/filtercomponents.h"
#include "output/export/pdfexportsupport.h"
#include "output/export/textencoding.h"
#include "output/exportfilter.h"

#include <QColor>
#include <QFont>
#include <QStringList>

namespace korvel {

// Base of the HTML document filter: keeps the report font, the character
// cell and the paper given to Start, and processes each page as a whole.
class TKRGAbstractExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRGAbstractExportFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;
    bool UsesWholePaper() const override { return false; }

    void Start(int paperWidth, int paperLength, const QFont &font) override;

protected:
    virtual void OpenOutput(const QString &fileName);
    virtual void CloseOutput();
    void ProcessPage() { m_pageProcessed = true; }

    QFont m_reportFont;
    QFont m_activeFont;
    double m_charWidth = 0;
    double m_charHeight = 0;
    double m_paperWidth = 0;
    double m_paperLength = 0;
    int m_lineCount = 0;
    bool m_pageProcessed = false;
};

// An HTML page in which every printed text, line, box and picture is an
// absolutely positioned block; the pages follow each other downwards, one
// paper length apart. Pictures become JPEG files beside the HTML file.
class TKRGHTMLDocumentFilter : public TKRGAbstractExportFilter
{
    Q_OBJECT
public:
    // Resets the process-wide HTML settings (one file, no page links).
    Q_INVOKABLE explicit TKRGHTMLDocumentFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void EndPage() override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void AcceptGraphic(QObject *element, double x, double y) override;
    void Finish() override;

    QColor BodyColour = Qt::white;
    QString BackgroundPicture;
    QString ExtraBodyText;

    // "&", "<", ">" as entities and every blank as a non-breaking space.
    static QString EscapeText(const QString &text);
    // "#RRGGBB".
    static QString ColourText(const QColor &colour);

    int PageCounter() const { return m_pageCounter; }

private:
    int PageOffset(double y) const;
    // The report's title, or the file's name when the report has none.
    QString DocumentTitle() const;
    // A block of this size and colour leaves the page as it was.
    bool DrawsNothing(int width, int height, const QColor &colour) const;
    QString PictureFileName(const QString &name) const;
    void SaveJpeg(const QImage &image, const QString &fileName);
    QString BlockStart(int left, int top) const;
    void AddRule(int left, int top, int penWidth, int width, const QColor &colour);
    void AddBar(int left, int top, int height, int width, const QColor &colour);

    int m_pageCounter = 1;
    int m_pictureCounter = 0;
    TKRDocumentPage m_device;
};

// The process-wide settings of the HTML components.
struct TKRHTMLSettings
{
    bool MultiPage = false;
    bool PageLinks = false;
    int FinalPage = 0;
    QString PictureDir;
    bool FirstLastLinks = false;
    bool Concat = false;
    int ConcatCount = 1;
    int LinkFontSize = 12;
    QString LinkFontName = QStringLiteral("Arial");
    TKRTextEncoding TextEncoding = TKRTextEncoding::ASCIIEncoding;

    static TKRHTMLSettings &current();
    // Everything but the encoding back to one file without page links.
    void reset();
};

// The component that offers the HTML format.
class TKRHTMLFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(QString ImageLinkPrefix MEMBER ImageLinkPrefix)
    Q_PROPERTY(QString PagelinkPrefix MEMBER PagelinkPrefix)
    Q_PROPERTY(QString PictureDir READ PictureDir WRITE SetPictureDir)
    Q_PROPERTY(bool MultiPage READ MultiPage WRITE SetMultiPage)
    Q_PROPERTY(bool PageLinks READ PageLinks WRITE SetPageLinks)
    Q_PROPERTY(int FinalPage READ FinalPage WRITE SetFinalPage)
    Q_PROPERTY(bool FirstLastLinks READ FirstLastLinks WRITE SetFirstLastLinks)
    Q_PROPERTY(bool Concat READ Concat WRITE SetConcat)
    Q_PROPERTY(int ConcatCount READ ConcatCount WRITE SetConcatCount)
    Q_PROPERTY(int LinkFontSize READ LinkFontSize WRITE SetLinkFontSize)
    Q_PROPERTY(QString LinkFontName READ LinkFontName WRITE SetLinkFontName)
    Q_PROPERTY(korvel::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRHTMLFilter(QObject *owner = nullptr);

    QString ImageLinkPrefix;
    QString PagelinkPrefix;

    QString PictureDir() const { return TKRHTMLSettings::current().PictureDir; }
    void SetPictureDir(const QString &v) { TKRHTMLSettings::current().PictureDir = v; }
    bool MultiPage() const { return TKRHTMLSettings::current().MultiPage; }
    void SetMultiPage(bool v) { TKRHTMLSettings::current().MultiPage = v; }
    bool PageLinks() const { return TKRHTMLSettings::current().PageLinks; }
    void SetPageLinks(bool v) { TKRHTMLSettings::current().PageLinks = v; }
    int FinalPage() const { return TKRHTMLSettings::current().FinalPage; }
    void SetFinalPage(int v) { TKRHTMLSettings::current().FinalPage = v; }
    bool FirstLastLinks() const { return TKRHTMLSettings::current().FirstLastLinks; }
    void SetFirstLastLinks(bool v) { TKRHTMLSettings::current().FirstLastLinks = v; }
    bool Concat() const { return TKRHTMLSettings::current().Concat; }
    void SetConcat(bool v) { TKRHTMLSettings::current().Concat = v; }
    int ConcatCount() const { return TKRHTMLSettings::current().ConcatCount; }
    void SetConcatCount(int v) { TKRHTMLSettings::current().ConcatCount = v; }
    int LinkFontSize() const { return TKRHTMLSettings::current().LinkFontSize; }
    void SetLinkFontSize(int v) { TKRHTMLSettings::current().LinkFontSize = v; }
    QString LinkFontName() const { return TKRHTMLSettings::current().LinkFontName; }
    void SetLinkFontName(const QString &v) { TKRHTMLSettings::current().LinkFontName = v; }
    TKRTextEncoding TextEncoding() const { return TKRHTMLSettings::current().TextEncoding; }
    void SetTextEncoding(TKRTextEncoding v) { TKRHTMLSettings::current().TextEncoding = v; }
};

} // namespace korvel
