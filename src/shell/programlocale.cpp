/*
 * Settles at start which locale and which date and number formats the program uses, falling back
 * to fixed Dutch settings on a machine with no locale, and loads Qt's own Dutch texts.
 */
#include "shell/programlocale.h"

#include "platform/formatsettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvel {

namespace {

bool noLocaleSet(const QLocale &system)
{
    return system.language() == QLocale::C;
}

} // namespace

QLocale programLocale(const QLocale &system)
{
    return noLocaleSet(system) ? QLocale(QLocale::Dutch, QLocale::Netherlands) : system;
}

void applyProgramLocale(const QLocale &system)
{
    QLocale::setDefault(programLocale(system));
    // The Dutch settings pin what a dispatch office expects (dd-MM-yyyy,
    // "1.268,06", €) whatever Qt's locale data says for nl_NL.
    FormatSettings::setCurrent(noLocaleSet(system) ? FormatSettings::dutch() : FormatSettings::fromLocale(system));
}

bool installDutchQtTexts(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application so it lives as long as the application; deleted here when no
    // translation file loads, since nothing else would free it.
    auto *texts = new QTranslator(&application);
    if (!texts->load(QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("qtbase"), QStringLiteral("_"),
                     folder)) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}

} // namespace korvel
