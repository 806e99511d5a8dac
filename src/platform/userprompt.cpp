/*
 * Routes every message box, question, text input and file choice through one replaceable object.
 * userPrompt() returns the prompt installed with setUserPrompt or, when none is set, a built-in
 * DialogPrompt that shows modal Qt dialogs. Both functions share one static pointer, so an
 * installed prompt stays in force until it is replaced or reset with nullptr, and its owner must
 * keep it alive until then. RecordingPrompt logs each request and answers from queues filled
 * beforehand, front first, in call order.
 */
#include "platform/userprompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace korvel {

namespace {

// Each call builds its dialog on the stack and blocks in exec() until the user closes it.
class DialogPrompt : public UserPrompt
{
public:
    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        box.exec();
    }

    Answer ask(QWidget *parent, const QString &title, const QString &text, bool withCancel) override
    {
        auto buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
        box.setButtonText(QMessageBox::Yes, QStringLiteral("Ja"));
        box.setButtonText(QMessageBox::No, QStringLiteral("Nee"));
        box.setButtonText(QMessageBox::Cancel, QStringLiteral("Annuleren"));
        // Any result other than Yes or No, such as closing a Yes/No/Cancel box, is treated as
        // Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }

    Answer askOkCancel(QWidget *parent, const QString &title, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setButtonText(QMessageBox::Cancel, QStringLiteral("Annuleren"));
        return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }

    std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
                                   const QString &initial) override
    {
        bool ok = false;
        // ok tells acceptance apart from cancelling, so an accepted empty text comes back as an
        // empty string, not nullopt.
        const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QString> chooseFile(QWidget *parent, const FileRequest &request) override
    {
        QFileDialog dialog(parent, QString(), request.folder, request.filter);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (request.mode == FileMode::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A suggested name is preselected only when saving; Open mode ignores it and accepts
            // only a file that exists.
            if (!request.suggested.isEmpty())
                dialog.selectFile(request.suggested);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // An accepted dialog with no selection also counts as cancelled; otherwise the first
        // selected path is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

// Returned by reference so setUserPrompt can assign the same static that userPrompt reads.
UserPrompt *&installed()
{
    static UserPrompt *prompt = nullptr;
    return prompt;
}

} // namespace

// Asked as a Yes/No question without Cancel: Yes becomes Ok and No becomes Cancel. RecordingPrompt
// does not override this, so its default Yes answers an OK question with Ok.
UserPrompt::Answer UserPrompt::askOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    const Answer a = ask(parent, title, text, false);
    return a == Answer::Yes || a == Answer::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> UserPrompt::chooseFile(QWidget *, const FileRequest &)
{
    return std::nullopt;
}

UserPrompt &userPrompt()
{
    static DialogPrompt dialogs;
    UserPrompt *p = installed();
    return p ? *p : dialogs;
}

void setUserPrompt(UserPrompt *prompt)
{
    installed() = prompt;
}

void RecordingPrompt::message(QWidget *, const QString &title, const QString &text, Icon icon)
{
    shown.append({title, text, icon});
}

UserPrompt::Answer RecordingPrompt::ask(QWidget *, const QString &title, const QString &text, bool)
{
    shown.append({title, text, Icon::Question});
    // withCancel is ignored, so a queued Cancel is returned even to a Yes/No question; with the
    // queue empty, every question is answered Yes.
    return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
}

std::optional<QString> RecordingPrompt::askText(QWidget *, const QString &title, const QString &label,
                                                const QString &initial)
{
    shown.append({title, label, Icon::Question});
    // An empty queue gives back initial, as if the user accepted it unchanged; a queued nullopt
    // plays a cancel.
    return texts.isEmpty() ? std::optional<QString>(initial) : texts.takeFirst();
}

std::optional<QString> RecordingPrompt::chooseFile(QWidget *, const FileRequest &request)
{
    // The request is logged before answering, so it can be checked even when the answer is a
    // cancel.
    fileRequests.append(request);
    return files.isEmpty() ? std::nullopt : files.takeFirst();
}

} // namespace korvel
