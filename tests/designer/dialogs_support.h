#pragma once

#include "designer/dialogs/dialogtoolkit.h"

#include "platform/component.h"

#include <QList>
#include <QWidget>
#include <QString>

#include <functional>

namespace korvel {
class TADOConnection;
class TADOQuery;
}

namespace korvel::test {

// The main window's data part the demo reports read from: "Hoofdscherm"
// owning ADO on the demo database and the dataset ADOTOSBDR.
class DemoDataWindow : public QWidget, public Component
{
public:
    DemoDataWindow();
    ~DemoDataWindow() override;
    TADOConnection *ado = nullptr;
    TADOQuery *ADOTOSBDR = nullptr;
};

// Answers the designer's modal dialogs: each dialog that opens is handed to
// the next step (which may fill it) and then OK or "Afbreken" is pressed
// with the mouse. Dialogs beyond the prepared steps are cancelled. The font
// and colour pickers and the expression builder answer from prepared values.
class DialogDriver
{
public:
    using Step = std::function<void(TPropertyDialog *dialog)>;

    DialogDriver();
    ~DialogDriver();

    // The next dialog: fill runs first, then OK (accept) or Afbreken.
    void Then(bool accept, Step fill = {});

    QStringList captions;       // every dialog that opened, in order
    QStringList classes;        // their dialog classes
    QList<int> helpContexts;
    std::optional<QColor> colour; // what the colour picker answers (nullopt: cancel)
    std::optional<QFont> font;
    std::optional<QString> expression; // the builder's answer (nullopt: cancel)
    QStringList builderInputs; // what the builder was opened on

private:
    struct Planned
    {
        bool accept;
        Step fill;
    };
    QList<Planned> m_steps;
};

// Types text into a widget with real key presses (filters see each key).
void TypeInto(QWidget *widget, const QString &text);
// Clears a line edit and types text into it.
void Retype(QWidget *widget, const QString &text);

} // namespace korvel::test
