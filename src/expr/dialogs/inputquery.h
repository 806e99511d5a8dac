#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

// The input box of INPUTBOX as a real window: sized in dialog units of its
// font (client 180 × 63; prompt at 8,8; edit at 8,19, 164 wide; OK and
// Cancel 50 × 14 at 38,41 and 92,41), kept on top and centred on the screen.
// A unit is a quarter of the average letter width across, an eighth of the
// font height down. Tests answer INPUTBOX through userPrompt() instead.
class TKRInputQuery : public QDialog
{
    Q_OBJECT

public:
    TKRInputQuery(const QString &caption, const QString &prompt, const QString &text, QWidget *parent = nullptr);

    QString Text() const;
    QLabel *Prompt() const { return m_prompt; }
    QLineEdit *Edit() const { return m_edit; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Average width of the 52 letters A-Z and a-z, and the height, of font.
    static QSize DialogUnits(const QFont &font);

private:
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace korvel
