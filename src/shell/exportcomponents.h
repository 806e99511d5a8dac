#pragma once

class QObject;

namespace korvel {

class TKRTextFilter;
class TKRCSVFilter;
class TKRPDFFilter;
class TKRXMLSFilter;
class TKRHTMLFilter;
class TKRExcelFilter;
class TKRRTFFilter;
class TKRWMFFilter;

// The program's export components, set up as the main window keeps them.
struct ExportComponents
{
    TKRTextFilter *text = nullptr;
    TKRCSVFilter *csv = nullptr;
    TKRPDFFilter *pdf = nullptr;
    TKRXMLSFilter *xml = nullptr;
    TKRHTMLFilter *html = nullptr;
    TKRExcelFilter *excel = nullptr;
    TKRRTFFilter *rtf = nullptr;
    TKRWMFFilter *wmf = nullptr;
};

// Creates them owned by owner; each offers its export format while it lives.
ExportComponents createExportComponents(QObject *owner);

} // namespace korvel
