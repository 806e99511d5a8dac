#pragma once

#include "designer/dialogs/dialogtoolkit.h"

#include <QFont>

#include <memory>

namespace korvel {

// The designer's own settings the options dialog edits; the window copies
// them from and back to the designer and the report.
struct TDesignerOptions
{
    bool ShowBandNames = true;
    QFont BandNameFont;
    bool ShowComponentFrames = true;
    // 0 solid, 1 dashed, 2 dotted.
    int ComponentFrameStyle = 2;
    TColor ComponentFrameColor = clSilver;
    // 0 mm, 1 inches, 2 characters (the report's units MM, Inches, Characters).
    int Units = 0;
    bool Ruler = true;
    int GridSizeX = 4;
    int GridSizeY = 4;
    int KeyboardMoveX = 1;
    int KeyboardMoveY = 1;
};

// Grid sizes and keyboard steps within 1 … 32000, a unit choice outside
// 0 … 4 as millimetres: no setting may make snapping divide by zero.
int ClampGridSize(int value);
int ClampUnits(int value);
void ClampOptions(TDesignerOptions &options);

// The options dialog ("Instellingen"). On OK the edited values go to
// options; the four number boxes refuse 0 and anything above 32000.
std::unique_ptr<TPropertyDialog> CreateOptionsDialog(QWidget *window, TDesignerOptions *options,
                                                     const TDialogSettings &settings);
bool EditDesignerOptions(QWidget *window, TDesignerOptions &options, const TDialogSettings &settings);

} // namespace korvel
