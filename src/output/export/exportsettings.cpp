/*
 * Keeps the shared export settings as file-local globals with no locking. Each setter overwrites
 * the single value that every text-like filter and component reads; they start as ASCII, a comma
 * and plain metafiles.
 */
#include "output/export/exportsettings.h"

namespace korvel {

namespace {
TKRTextEncoding g_encoding = TKRTextEncoding::ASCIIEncoding;
QChar g_separator = QLatin1Char(',');
bool g_enhanced = false;
} // namespace

TKRTextEncoding TKRExportSettings::textEncoding() { return g_encoding; }
void TKRExportSettings::setTextEncoding(TKRTextEncoding encoding) { g_encoding = encoding; }
QChar TKRExportSettings::separator() { return g_separator; }
void TKRExportSettings::setSeparator(QChar separator) { g_separator = separator; }
bool TKRExportSettings::enhanced() { return g_enhanced; }
void TKRExportSettings::setEnhanced(bool enhanced) { g_enhanced = enhanced; }

} // namespace korvel
