#pragma once

#include "output/printer.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvel {

class TKRPrinter;

// The small window that shows how far printing has come; it receives the
// producer's progress notices as their viewer.
class TKRProgressForm : public QWidget
{
    Q_OBJECT
public:
    explicit TKRProgressForm(TKRPrinter *printer, QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }
    QLabel *label() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }
    void ShowProgress(int percentage);
    void CancelClick();

protected:
    bool event(QEvent *event) override;

private:
    QPointer<TKRPrinter> m_printer;
    QProgressBar *m_bar;
    QLabel *m_label;
    QPushButton *m_cancel;
};

} // namespace korvel
