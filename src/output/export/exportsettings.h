#pragma once

#include "output/export/textencoding.h"

#include <QChar>

namespace korvel {

// The settings the text-like filter components share across the process: the
// last component that sets a value sets it for all of them.
struct TKRExportSettings
{
    // Used by the text, CSV, spreadsheet and RTF components; ASCII at first.
    static TKRTextEncoding textEncoding();
    static void setTextEncoding(TKRTextEncoding encoding);
    // The CSV field separator; "," at first.
    static QChar separator();
    static void setSeparator(QChar separator);
    // Metafile export writes enhanced metafiles (.emf) instead of .wmf.
    static bool enhanced();
    static void setEnhanced(bool enhanced);
};

} // namespace korvel
