#pragma once

#include "output/export/filtercomponents.h"
#include "output/export/pdfexportsupport.h"
#include "output/export/textencoding.h"
#include "output/exportfilter.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QFile>

#include <functional>
#include <memory>

namespace korvel {

// Base of the PDF document filter: an export filter that opens its output at
// Start and processes each page as a whole. Every drawing call does nothing
// here.
class TKRPAbstractExportFilter : public TKRExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRPAbstractExportFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;
    bool UsesWholePaper() const override { return false; }

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void Finish() override;

protected:
    virtual void OpenOutput(const QString &fileName);
    virtual void CloseOutput();
    // Marks the page processed and writes it.
    void ProcessPage();
    virtual void WritePage();

    bool m_pageProcessed = false;
};

// One drawing item on its way into a page's content.
struct TPDFItemRec
{
    enum Kind { Invalid = 0, Text = 1, PageBreak = 2, Shape = 3, Image = 4 };
    int kind = Invalid;
    long double x = 0; // points from the paper's top-left corner
    long double y = 0;
    QString text;
    QString fontName;
    int charset = 1;
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
    QColor strokeColour = Qt::black;
    QColor fillColour = Qt::black; // also the colour of a text
    int shapeCode = 0;
    double lineWidth = 1;
    double width = 0;
    double height = 0;
    bool filled = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    double horizontalScale = 1;
    double verticalScale = 1;
    QByteArray imageData; // encoded
    QString imageFilters;
};

// Writes a report as a PDF 1.3 document. The document is assembled in
// memory while the report runs and written in one go by Finish, so a failed
// export leaves no file behind. Fonts are referenced by name, not embedded.
class TKRPDFDocumentFilter : public TKRPAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRPDFDocumentFilter(const QString &fileName = QString());
    ~TKRPDFDocumentFilter() override;

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void NewPage() override;
    void EndPage() override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void AcceptGraphic(QObject *element, double x, double y) override;
    void Finish() override;

    // Document information.
    QString Creator = QStringLiteral("Korvel Rapport");
    QString Subject;
    QString Title;
    QString Author;

    // Adds an item to the current page (kind 2 breaks the page). Throws
    // EKRError "Internal error: IT_INVALID" for an item of kind 0.
    void WriteItem(TPDFItemRec item);

    int PageCount() const { return int(m_pages.size()); }
    QStringList FontKeys() const { return m_fonts; }

    // The text of a PDF string: backslash and parentheses escaped, the euro
    // sign as its code 128.
    static QString EscapeText(const QString &text);
    // The three numbers of a colour, as the rg and RG operators take them.
    static QString ColourText(const QColor &colour);

private:
    struct Page
    {
        // The content lines, encoded as they come (each ends in CR LF), so
        // a page holds bytes, not a string per line.
        QByteArray text;
        QByteArray graphics;
        double width = 0; // points
        double height = 0;
        // A closed page keeps only its finished content stream, encoded, in
        // the filter's scratch file (in memory when there is none): long
        // reports would otherwise hold every page until the end.
        QByteArray content;
        qint64 contentOffset = -1; // in the scratch file
        qint64 contentSize = 0;
        bool encoded = false;
    };

    void BeginPage();
    void ClosePage();
    Page &CurrentPage() { return m_pages.last(); }
    int FontIndex(const TPDFItemRec &item);
    void AddShapeLines(const TPDFItemRec &item, long double Y);
    void AddImageLines(const TPDFItemRec &item, long double Y);
    void AddPicture(const TKRDocumentGraphic &g, double x, double y);
    // Hands the document to sink piece by piece.
    void BuildDocument(TKRTextEncoding encoding, const std::function<void(const QByteArray &)> &sink) const;
    QByteArray StoredContent(const Page &page, TKRTextEncoding encoding) const;
    // The content stream of page: its graphics, then its texts.
    static QByteArray PageContent(const Page &page, TKRTextEncoding encoding);
    // Appends line, encoded and ended, to bytes.
    void AddLine(QByteArray &bytes, const QString &line) const;
    void AddLine(QByteArray &bytes, QLatin1StringView line) const;
    void AddTextLines(const TPDFItemRec &item, long double Y);
    QByteArray ColourLine(const QColor &colour, bool fill);

    TKRDocumentPage m_device;
    double m_mmPerPixelX = 0;
    double m_mmPerPixelY = 0;
    double m_ptPerPixelX = 0;
    double m_ptPerPixelY = 0;
    int m_startWidth = 0;
    int m_startLength = 0;

    QList<Page> m_pages;
    std::unique_ptr<QFile> m_contentFile;
    QStringList m_fonts;

    // Per text item only the position and the text change as a rule; what
    // the items before it had in common is formatted once.
    TKRTextEncoding m_encoding = TKRTextEncoding::ASCIIEncoding;
    QByteArray m_lineBreak;
    bool m_plainBytes = true; // ASCII stays ASCII, one line at a time
    struct
    {
        bool valid = false;
        QString name;
        bool bold = false, italic = false;
        int charset = 0;
        int index = 0;
    } m_lastFont;
    struct
    {
        int index = -1, size = 0;
        QByteArray line;
    } m_lastFontLine;
    QHash<quint64, QByteArray> m_colourLines;
    double m_lastLineWidth = -1;
    QByteArray m_lastLineWidthLine;
    bool m_firstPage = true;
    bool m_pageBegun = false;
    bool m_pageClosed = false;
};

// The component that offers the PDF format. Its TextEncoding is one
// process-wide setting of every PDF component.
class TKRPDFFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(bool CompressionOn READ CompressionOn WRITE SetCompressionOn)
    Q_PROPERTY(korvel::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRPDFFilter(QObject *owner = nullptr);

    // Kept with the component only: pictures are always compressed.
    bool CompressionOn() const { return m_compressionOn; }
    void SetCompressionOn(bool on) { m_compressionOn = on; }
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);

    static TKRTextEncoding ProcessTextEncoding();

private:
    bool m_compressionOn = false;
};

} // namespace korvel
