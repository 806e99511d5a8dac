#pragma once

#include "report/graphics.h"
#include "report/reportenums.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QFormLayout;
class QGroupBox;
class QPlainTextEdit;
class QVBoxLayout;
class QDialogButtonBox;

namespace korvel {

class TRuntimeComponentEditor;

// What the designer window tells its dialogs.
struct TDialogSettings
{
    // The name and the Block switches may be edited.
    bool AllowBlockEdit = true;
    // Scripts run in the report (the designer decides whether to offer the
    // script editor at all).
    bool ScriptsEnabled = true;
    // False: the script editor shows the scripts without letting them change.
    bool ScriptEditByUser = true;
    // key=text lines; missing keys fall back to the built-in Dutch texts.
    QStringList RuntimeMessages;
    // Empty: the built-in texts stay.
    QString LanguageFile;
    // True: the routine calls the engine's MarkModified(true) before it
    // writes, so the undo snapshot holds the state before the change. A
    // caller that keeps its own pending snapshot while the dialog is open
    // sets it false; the routine then only marks the report modified.
    bool RecordUndo = true;
};

// The text of a message key: RuntimeMessages first, then the built-in table.
QString DialogMessage(const TDialogSettings &settings, const QString &key);
// The built-in key=text lines of the dialogs (pen, brush, pen-mode lists,
// picture alignment, "None", the option dialog's errors).
QStringList DialogMessageTable();
// The brush, pen-mode and pen-style captions (key=text lines) the dialogs'
// lists and the designer window's message table share.
QStringList PenAndBrushMessages();

// --- typed-character filters -------------------------------------------------------------------------

enum class TCharFilter {
    // 0 to 9 only; Backspace and every other key are swallowed.
    DigitsOnly,
    // Control characters pass, "." and "," become the decimal separator,
    // digits stay, everything else is swallowed.
    Decimal,
    // 1 to 9 only (a column count never starts with or contains 0).
    OneToNine,
};

// What a typed character becomes: nullopt when it is discarded. code is the
// character's code; separator the decimal separator of the system.
std::optional<QChar> FilterTypedChar(TCharFilter filter, QChar typed, QChar separator);
// Installs the filter on an edit box's key presses.
void InstallCharFilter(QLineEdit *edit, TCharFilter filter);

// An edit box with the filter, a maximum length and up-down limits: the
// Up and Down keys (and the arrow buttons beside it) step by 1 within min…max.
class TNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    TNumberEdit(TCharFilter filter, int minimum, int maximum, QWidget *parent = nullptr);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    void StepBy(int steps);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_min;
    int m_max;
};

// --- font and colour pickers ---------------------------------------------------------------------------

using TFontPicker = std::function<std::optional<QFont>(QWidget *parent, const QFont &font)>;
using TColorPicker = std::function<std::optional<QColor>(QWidget *parent, const QColor &colour)>;
// Tests answer the pickers; an empty function restores the platform dialogs.
void SetFontPicker(TFontPicker picker);
void SetColorPicker(TColorPicker picker);
std::optional<QFont> PickFont(QWidget *parent, const QFont &font);
std::optional<QColor> PickColor(QWidget *parent, const QColor &colour);

// A button that holds a colour and lets the user pick another one.
class TColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TColorButton(const QString &caption, QWidget *parent = nullptr);
    TColor Color() const { return m_color; }
    void SetColor(TColor colour);
    // True once the user picked a colour (several elements: only then).
    bool Picked() const { return m_picked; }
    void Pick();

private:
    TColor m_color = clWhite;
    bool m_picked = false;
};

// A button that holds a copy of a font and lets the user pick another one.
class TFontButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TFontButton(const QString &caption, QWidget *parent = nullptr);
    TFont *Font() const { return m_font; }
    void SetFont(const TFont &font);
    bool Picked() const { return m_picked; }
    void Pick();

private:
    TFont *m_font;
    bool m_picked = false;
};

// --- lists from the message table ----------------------------------------------------------------------

// Texts in the order of the enumerations' values.
QStringList PenStyleTexts(const TDialogSettings &settings);
QStringList BrushStyleTexts(const TDialogSettings &settings);
QStringList PenModeTexts(const TDialogSettings &settings);
// The pen mode of each entry of PenModeTexts: the list starts with the
// normal mode ("standaard"), then black, white, unchanged and the rest.
QList<int> PenModeValues();
QStringList AlignmentTexts();

// --- the language file -----------------------------------------------------------------------------------

// The key=value lines of one section of an INI-like file; empty when the
// file or the section is absent. Keys keep their case; lookups ignore it.
QList<QPair<QString, QString>> ReadLanguageSection(const QString &file, const QString &section);
// Replaces the form's caption ("<section>.Caption") and each named child's
// caption, hint and items ("<name>.Caption", ".Hint", ".Item1" …).
void ApplyLanguageSection(QWidget *form, const QString &file, const QString &section);

// --- the dialog ------------------------------------------------------------------------------------------

// Dialogs are modal. The runner shows one and returns its result; tests
// replace it to fill the dialog and press a button. Empty restores exec().
using TDialogRunner = std::function<int(QDialog *dialog)>;
void SetDialogRunner(TDialogRunner runner);
int RunDialog(QDialog *dialog);

// The base of every property dialog: caption, help context, language
// section, OK and "Afbreken", and the bindings that write a control's value
// back only when the user changed it, so that OK without changes leaves the
// report as it was, to the byte.
class TPropertyDialog : public QDialog
{
    Q_OBJECT
public:
    TPropertyDialog(const QString &dialogClass, const QString &caption, const QString &section, int helpContext,
                    QWidget *parent = nullptr);

    QString DialogClass() const { return m_class; }
    QString Section() const { return m_section; }
    int HelpContext() const { return m_help; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QVBoxLayout *Body() const { return m_body; }

    // A value of the dialog and how it is written back. The value is read
    // now, when the control has been filled, and again on OK.
    void Bind(std::function<QVariant()> value, std::function<void(const QVariant &)> apply);
    // Extra work on OK that reports whether it changed anything; pending
    // tells beforehand whether it will.
    void OnApply(std::function<bool()> apply, std::function<bool()> pending)
    {
        m_extra.push_back(std::move(apply));
        m_pending.push_back(std::move(pending));
    }
    // True when a bound value differs from what it was filled with.
    bool HasChanges() const;
    // Writes the changed values back; true when anything was written.
    bool Apply();

    // Common controls, filled from and bound to the targets' properties
    // (a path may pass through sub-objects: "Frame.DrawTop"). With several
    // targets that disagree a check box is three-state and stays untouched
    // unless the user sets it.
    QCheckBox *AddCheck(QWidget *into, const QString &name, const QString &caption, const QList<QObject *> &targets,
                        const QString &path);
    QLineEdit *AddText(QWidget *into, const QString &name, const QString &caption, QObject *target,
                       const QString &path);
    // values: the property's value of each entry (empty: the entry's index).
    QComboBox *AddChoice(QWidget *into, const QString &name, const QString &caption, const QStringList &items,
                         const QList<QObject *> &targets, const QString &path, const QList<int> &values = {});
    TNumberEdit *AddNumber(QWidget *into, const QString &name, const QString &caption, TCharFilter filter, int min,
                           int max, int maxLength, QObject *target, const QString &path);
    TColorButton *AddColor(QWidget *into, const QString &name, const QString &caption,
                           const QList<QObject *> &targets, const QString &path);
    TFontButton *AddFont(QWidget *into, const QString &name, const QList<QObject *> &targets,
                         const QString &path = QStringLiteral("Font"));
    // "..." beside an edit box: the expression builder on its text; the
    // result goes back only when the builder was not cancelled.
    QPushButton *AddExpressionButton(QWidget *into, QLineEdit *edit, const QString &name);
    // A labelled row in a form-like box.
    void AddRow(QWidget *into, const QString &caption, QWidget *field, const QString &labelName = QString());

    QGroupBox *AddGroup(const QString &name, const QString &caption, QWidget *into = nullptr);

    // Every editing control off (the element carries "BlockChange").
    void DisableEditing();

private:
    struct BoundValue
    {
        std::function<QVariant()> value;
        QVariant initial;
        std::function<void(const QVariant &)> apply;
    };

    QString m_class;
    QString m_section;
    int m_help;
    QVBoxLayout *m_body;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QList<BoundValue> m_bound;
    QList<std::function<bool()>> m_extra;
    QList<std::function<bool()>> m_pending;
};

// A property read along a path of sub-objects ("Frame.Color").
QVariant ReadPath(QObject *target, const QString &path);
bool WritePath(QObject *target, const QString &path, const QVariant &value);

// Lengths shown in the report's unit with two decimals, and read back.
QString FormatLength(double value);
std::optional<double> ParseLength(const QString &text);

} // namespace korvel
