/*
 * Copies every print option from another settings object into this one, field by field, so the two
 * instances can be synchronised.
 */
#include "report/printersettings.h"

namespace korvel {

void TKorvelRepPrinterSettings::Assign(const TKorvelRepPrinterSettings &o)
{
    m_copies = o.m_copies;
    m_outputBin = o.m_outputBin;
    m_duplex = o.m_duplex;
    m_firstPage = o.m_firstPage;
    m_lastPage = o.m_lastPage;
    m_useStandardPrinter = o.m_useStandardPrinter;
    m_useCustomBinCode = o.m_useCustomBinCode;
    m_customBinCode = o.m_customBinCode;
    m_extendedDuplex = o.m_extendedDuplex;
    m_useCustomPaperCode = o.m_useCustomPaperCode;
    m_customPaperCode = o.m_customPaperCode;
    m_printMetaFile = o.m_printMetaFile;
    m_memoryLimit = o.m_memoryLimit;
    m_printQuality = o.m_printQuality;
    m_collate = o.m_collate;
    m_colorOption = o.m_colorOption;
    // The three unpublished fields are copied too. They are not Qt properties, so a
    // property-by-property copy would miss them.
    m_printerIndex = o.m_printerIndex;
    m_orientation = o.m_orientation;
    m_paperSize = o.m_paperSize;
}

} // namespace korvel
