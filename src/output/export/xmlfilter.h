#pragma once

#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdfexportsupport.h"
#include "output/export/textencoding.h"
#include "output/exportfilter.h"

#include <QFont>
#include <QStringList>

namespace korvel {

// Base of the XML document filter: the HTML document's base (report font,
// character cell and paper given to Start) that also collects lines.
class TKRXAbstractExportFilter : public TKRGAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRXAbstractExportFilter(const QString &fileName = QString());

    void Start(int paperWidth, int paperLength, const QFont &font) override;

protected:
    // Adds a document line; empty lines are skipped.
    void AddLine(const QString &line);
};

// The engine's own XML document: a document type definition, a header and
// one Item per printed text, graphic, picture and band, pictures embedded as
// hexadecimal text.
class TKRXDocumentFilter : public TKRXAbstractExportFilter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRXDocumentFilter(const QString &fileName = QString());

    QString GetDescription() const override;
    QString GetExtension() const override;
    QString GetFilterName() const override;

    void Start(int paperWidth, int paperLength, const QFont &font) override;
    void NewPage() override;
    void TextOut(const QFont &font, const QColor &colour, double x, double y, int alignment,
                 const QString &text) override;
    void AcceptGraphic(QObject *element, double x, double y) override;
    void ExportBand(QObject *band, double x, double y, double expansion) override;
    void Finish() override;

    QString Title;
    QString DocType;
    QString Creator = QStringLiteral("KRXDocumentFilter");
    QString Author;
    QString Date; // the short date of the day the filter was made
    QString Copyright;
    QString Orientation = QStringLiteral("Portrait");
    QString StyleSheet;
    bool Images = true;
    bool ImageCompression = true;

    // "&", "<", ">", "'" and the double quote as entities.
    static QString EscapeText(const QString &text);

private:
    void OpenPageIfNone();
    QString ElementName() const;
    int DetailNumber() const;

    int m_pageCounter = 1;
    int m_pictureCounter = 0;
    bool m_pageOpen = false;
    TKRDocumentPage m_device;
};

// The component that offers the XML document format; its TextEncoding is one
// process-wide setting of its own.
class TKRXMLSFilter : public TKRExportFilterComponent
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKRTextEncoding TextEncoding READ TextEncoding WRITE SetTextEncoding)
public:
    explicit TKRXMLSFilter(QObject *owner = nullptr);
    TKRTextEncoding TextEncoding() const;
    void SetTextEncoding(TKRTextEncoding encoding);
    static TKRTextEncoding ProcessTextEncoding();
};

} // namespace korvel
