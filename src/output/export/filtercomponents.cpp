/*
 * Each component hands its filter class's meta-object to the base, which adds that class to the
 * filter library when constructed and removes the same class when destroyed. The concrete
 * components keep no state of their own: their getters and setters go straight to
 * TKRExportSettings. Two components of different kinds setting the encoding therefore overwrite
 * each other.
 */
#include "output/export/filtercomponents.h"

#include "output/export/asciifilter.h"
#include "output/export/csvfilter.h"
#include "output/export/exportsettings.h"
#include "output/export/rtffilter.h"
#include "output/export/wmffilter.h"
#include "output/export/xlsfilter.h"
#include "output/exportfilter.h"

namespace korvel {

TKRExportFilterComponent::TKRExportFilterComponent(const QMetaObject &filterClass, QObject *owner)
    : QObject(owner), m_filterClass(filterClass)
{
    // Every constructor passes a class's static meta-object, so the stored reference stays valid
    // until RemoveFilter in the destructor.
    TKRExportFilterLibrary::instance().AddFilter(m_filterClass);
}

TKRExportFilterComponent::~TKRExportFilterComponent()
{
    TKRExportFilterLibrary::instance().RemoveFilter(m_filterClass);
}

TKRTextFilter::TKRTextFilter(QObject *owner) : TKRExportFilterComponent(TKRAsciiExportFilter::staticMetaObject, owner) {}
TKRTextEncoding TKRTextFilter::TextEncoding() const { return TKRExportSettings::textEncoding(); }
void TKRTextFilter::SetTextEncoding(TKRTextEncoding encoding) { TKRExportSettings::setTextEncoding(encoding); }

TKRCSVFilter::TKRCSVFilter(QObject *owner) : TKRExportFilterComponent(TKRCommaSeparatedFilter::staticMetaObject, owner)
{
    // Creating a CSV component resets the separator to a comma, dropping any value set through an
    // earlier one.
    TKRExportSettings::setSeparator(QLatin1Char(','));
}
QChar TKRCSVFilter::Separator() const { return TKRExportSettings::separator(); }
void TKRCSVFilter::SetSeparator(QChar separator) { TKRExportSettings::setSeparator(separator); }
TKRTextEncoding TKRCSVFilter::TextEncoding() const { return TKRExportSettings::textEncoding(); }
void TKRCSVFilter::SetTextEncoding(TKRTextEncoding encoding) { TKRExportSettings::setTextEncoding(encoding); }

TKRExcelFilter::TKRExcelFilter(QObject *owner) : TKRExportFilterComponent(TKRXLSFilter::staticMetaObject, owner) {}
TKRTextEncoding TKRExcelFilter::TextEncoding() const { return TKRExportSettings::textEncoding(); }
void TKRExcelFilter::SetTextEncoding(TKRTextEncoding encoding) { TKRExportSettings::setTextEncoding(encoding); }

TKRRTFFilter::TKRRTFFilter(QObject *owner) : TKRExportFilterComponent(TKRRTFExportFilter::staticMetaObject, owner) {}
TKRTextEncoding TKRRTFFilter::TextEncoding() const { return TKRExportSettings::textEncoding(); }
void TKRRTFFilter::SetTextEncoding(TKRTextEncoding encoding) { TKRExportSettings::setTextEncoding(encoding); }

TKRWMFFilter::TKRWMFFilter(QObject *owner) : TKRExportFilterComponent(TKRWMFExportFilter::staticMetaObject, owner)
{
    // Likewise resets the shared flag, so metafile exports write .wmf until SetEnhanced(true) is
    // called again.
    TKRExportSettings::setEnhanced(false);
}
bool TKRWMFFilter::Enhanced() const { return TKRExportSettings::enhanced(); }
void TKRWMFFilter::SetEnhanced(bool enhanced) { TKRExportSettings::setEnhanced(enhanced); }

} // namespace korvel
