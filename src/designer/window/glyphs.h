#pragma once

#include <QIcon>
#include <QString>

namespace korvel {

// The picture of a tool button of the designer window, drawn in one colour
// on a transparent 16 x 16 square; a null icon for a name it does not know.
QIcon DesignerGlyph(const QString &buttonName);

} // namespace korvel
