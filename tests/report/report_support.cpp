/*
 * Sets up one report on its own form under Dutch locale and formats, and restores the locale
 * afterwards.
 */
#include "report_support.h"

#include "platform/formatsettings.h"

namespace korvel::test {

ReportFixture::ReportFixture() : form(std::make_unique<OwnerForm>())
{
    // savedLocale was built before this body, so it holds the earlier default.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    report = new TKorvelRep(form.get(), form.get());
    report->setObjectName(QStringLiteral("Rapport"));
}

ReportFixture::~ReportFixture()
{
    form.reset();
    QLocale::setDefault(savedLocale);
}

} // namespace korvel::test
