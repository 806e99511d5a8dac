/*
 * Test helpers for the designer's dialogs: a window that owns the demo database connection and its
 * main datasets, a driver that swaps the designer's dialog runner, colour and font pickers and
 * expression builder for prepared answers, and helpers that type text key by key. The driver sets
 * its hooks in its constructor and clears them in its destructor, so they answer only while a
 * driver exists. Steps queued with Then are used up one per opened dialog, in the order the
 * dialogs open.
 */
#include "dialogs_support.h"

#include "support/testsupport.h"

#include "expr/dialogs/environmenteditor.h"
#include "platform/data/adoconnection.h"
#include "platform/data/maindatasets.h"
#include "platform/data/bdedatasets.h"

#include <QLineEdit>
#include <QTest>

namespace korvel::test {

DemoDataWindow::DemoDataWindow() : QWidget(nullptr), Component(this)
{
    setObjectName(QStringLiteral("Hoofdscherm"));
    // The connection gets this window as its owner, is registered as its component and is made the
    // session default before the datasets are built on it.
    ado = new TADOConnection(this);
    ado->setObjectName(QStringLiteral("ADO"));
    ado->SetLoginPrompt(false);
    ado->SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    insertComponent(Component::from(ado));
    TSession::SetDefaultConnection(ado);
    ADOTOSBDR = createMainDatasets(this, ado).ADOTOSBDR;
}

DemoDataWindow::~DemoDataWindow()
{
    // The session default is cleared first, so the session no longer points at the connection this
    // window owns once it is destroyed.
    TSession::SetDefaultConnection(nullptr);
    setState(Destroying, true);
}

DialogDriver::DialogDriver()
{
    SetDialogRunner([this](QDialog *dialog) {
        auto *d = qobject_cast<TPropertyDialog *>(dialog);
        captions << dialog->windowTitle();
        classes << (d ? d->DialogClass() : QString());
        helpContexts << dialog->property("HelpContext").toInt();
        // Each dialog takes the next planned step; when none are left, a cancel with no fill is
        // used.
        Planned step = m_steps.isEmpty() ? Planned{false, {}} : m_steps.takeFirst();
        dialog->show();
        if (step.fill && d)
            step.fill(d);
        // For property dialogs the real OK or Cancel button is clicked, so their own OK handling
        // runs; any other dialog is accepted or rejected directly.
        QPushButton *button = d ? (step.accept ? d->OkButton() : d->CancelButton()) : nullptr;
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (step.accept)
            dialog->accept();
        else
            dialog->reject();
        dialog->hide();
        // result() is the code set by accept or reject, handed back as the dialog's exec result.
        return dialog->result();
    });
    SetColorPicker([this](QWidget *, const QColor &) { return colour; });
    SetFontPicker([this](QWidget *, const QFont &) { return font; });
    // Records each text the builder was opened on and answers with expression, where nullopt
    // stands for cancel.
    SetExpressionBuilder([this](QWidget *, const QString &text) {
        builderInputs << text;
        return expression;
    });
}

DialogDriver::~DialogDriver()
{
    // The hooks are cleared so nothing later calls into this destroyed driver.
    SetDialogRunner({});
    SetColorPicker({});
    SetFontPicker({});
    SetExpressionBuilder({});
}

void DialogDriver::Then(bool accept, Step fill) { m_steps.append({accept, std::move(fill)}); }

void TypeInto(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (QChar c : text) {
        // A character with code 8 in the text is sent as the Backspace key; every other character
        // is typed one at a time.
        if (c == QChar(8))
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::keyClicks(widget, QString(c));
    }
}

void Retype(QWidget *widget, const QString &text)
{
    // Only line edits are cleared first; on any other widget the text is typed after what it
    // already holds.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->clear();
    TypeInto(widget, text);
}

} // namespace korvel::test
