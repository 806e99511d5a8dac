/*
 * Creates the eight export filter components with owner as their QObject parent. Each one gets
 * fixed settings and a fixed object name, and the filled struct is returned. The CSV filter
 * separates with commas. PDF, XML and text use the default code page, and HTML uses UTF-8.
 */
#include "shell/exportcomponents.h"

#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdffilter.h"
#include "output/export/xmlfilter.h"

#include <utility>

namespace korvel {

ExportComponents createExportComponents(QObject *owner)
{
    ExportComponents c;
    c.text = new TKRTextFilter(owner);
    c.csv = new TKRCSVFilter(owner);
    c.csv->SetSeparator(QLatin1Char(','));
    c.pdf = new TKRPDFFilter(owner);
    c.pdf->SetCompressionOn(false);
    // Dutch names (België, café) must survive: the code page, not ASCII.
    c.pdf->SetTextEncoding(TKRTextEncoding::DefaultEncoding);
    c.xml = new TKRXMLSFilter(owner);
    c.xml->SetTextEncoding(TKRTextEncoding::DefaultEncoding);
    c.html = new TKRHTMLFilter(owner);
    // HTML export becomes one page without navigation links. The link font is still set.
    c.html->SetMultiPage(false);
    c.html->SetPageLinks(false);
    c.html->SetFirstLastLinks(false);
    c.html->SetConcat(false);
    c.html->SetConcatCount(1);
    c.html->SetLinkFontName(QStringLiteral("Arial"));
    c.html->SetLinkFontSize(12);
    c.html->SetTextEncoding(TKRTextEncoding::UTF8Encoding);
    c.excel = new TKRExcelFilter(owner);
    c.rtf = new TKRRTFFilter(owner);
    c.wmf = new TKRWMFFilter(owner);
    c.wmf->SetEnhanced(false);
    // The four text-like components share one encoding setting.
    c.text->SetTextEncoding(TKRTextEncoding::DefaultEncoding);
    // Each component gets its own fixed object name, one per filter type.
    const std::pair<QObject *, const char *> names[] = {
        {c.text, "KRTextFilter1"}, {c.csv, "KRCSVFilter1"},     {c.pdf, "KRPDFFilter1"},
        {c.xml, "KRXMLSFilter1"},  {c.html, "KRHTMLFilter1"},   {c.excel, "KRExcelFilter1"},
        {c.rtf, "KRRTFFilter1"},   {c.wmf, "KRWMFFilter1"}};
    for (const auto &[component, name] : names)
        component->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace korvel
