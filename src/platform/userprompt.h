#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace korvel {

// Every message box, question and input box of the program goes through the
// installed prompt, so tests can answer them without a human.
class UserPrompt
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~UserPrompt() = default;
    virtual void message(QWidget *parent, const QString &title, const QString &text, Icon icon) = 0;
    // Buttons: Yes/No, or Yes/No/Cancel when withCancel.
    virtual Answer ask(QWidget *parent, const QString &title, const QString &text, bool withCancel) = 0;
    // OK and Cancel buttons; answers Ok or Cancel. By default asked as a
    // Yes/No question, Yes meaning OK.
    virtual Answer askOkCancel(QWidget *parent, const QString &title, const QString &text);
    // nullopt when the user cancels.
    virtual std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
                                           const QString &initial) = 0;

    // A file to open (an existing one) or to save to; nullopt when the user
    // cancels. filter as "Rapporten (*.KR3)"; defaultSuffix is added to a name
    // typed without one. A prompt without files to give cancels.
    enum class FileMode { Open, Save };
    struct FileRequest
    {
        FileMode mode = FileMode::Open;
        QString folder;
        QString filter;
        QString defaultSuffix;
        QString suggested; // a name to start from (save)
    };
    virtual std::optional<QString> chooseFile(QWidget *parent, const FileRequest &request);
};

// The prompt in force: real dialogs unless a test installed its own.
UserPrompt &userPrompt();
// Installs prompt (not owned); nullptr restores the real dialogs.
void setUserPrompt(UserPrompt *prompt);

// A prompt that records what it was shown and gives prepared answers;
// for tests and for headless runs.
class RecordingPrompt : public UserPrompt
{
public:
    struct Shown { QString title; QString text; Icon icon; };
    QList<Shown> shown;
    QList<Answer> answers;               // taken from the front; Yes when empty
    QList<std::optional<QString>> texts; // taken from the front; initial when empty
    QList<std::optional<QString>> files; // taken from the front; cancelled when empty
    QList<FileRequest> fileRequests;     // every file asked for

    void message(QWidget *, const QString &title, const QString &text, Icon icon) override;
    Answer ask(QWidget *, const QString &title, const QString &text, bool withCancel) override;
    std::optional<QString> askText(QWidget *, const QString &title, const QString &label,
                                   const QString &initial) override;
    std::optional<QString> chooseFile(QWidget *, const FileRequest &request) override;
};

} // namespace korvel
