#pragma once

#include "designer/dialogs/dialogtoolkit.h"

#include <memory>

class QPlainTextEdit;

namespace korvel {

class TRuntimeComponentEditor;

// The script events a component's editor shows: two for a band, five for
// the report.
QStringList ScriptEvents(const QObject *component, const QObject *report);

// The script editor ("Script") of a band or the report: a page per event
// with the lines of its section. An unnamed component first gets a name.
std::unique_ptr<TPropertyDialog> CreateScriptEditor(TRuntimeComponentEditor &engine, QWidget *window,
                                                    QObject *component, const TDialogSettings &settings);
// On OK each event's old section goes and a non-empty page is appended as
// a new section. True when the script changed.
bool EditScript(TRuntimeComponentEditor &engine, QWidget *window, QObject *component, const TDialogSettings &settings);

// Opens the expression builder on the memo's selection and puts the result
// in its place; the clipboard is not used and Cancel changes nothing.
void InsertExpressionAtSelection(QWidget *parent, QPlainTextEdit *memo);

} // namespace korvel
