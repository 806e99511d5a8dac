#pragma once

#include "designer/dialogs/dialogtoolkit.h"

#include <memory>

namespace korvel {

class TRuntimeComponentEditor;

// The element options ("Instellingen"): name, hint, position and size in the
// report's units, the Block switches and the band-relative settings of the
// selected element or elements. With several elements the boxes start
// three-state where they disagree and the position fields empty; only what
// the user changed is applied.
std::unique_ptr<TPropertyDialog> CreateElementOptionsDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                            const TDialogSettings &settings);
bool EditElementOptions(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings);

// Renames an element and its script sections. False (and a message) for a
// name that is not an identifier or that another component bears.
bool RenameDesignElement(TRuntimeComponentEditor &engine, QWidget *window, QObject *element, const QString &name,
                         const TDialogSettings &settings);

} // namespace korvel
