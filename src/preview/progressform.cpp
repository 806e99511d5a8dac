/*
 * A small always-on-top dialog that shows printing progress as a bar and a percentage, and lets
 * the user cancel. Progress arrives as KRMessage::Progress events whose wParam carries the
 * percentage, and event() passes it to ShowProgress. The cancel button marks the printer's report
 * as cancelled by the user, cancels that report, and then cancels the printer itself.
 */
#include "preview/progressform.h"

#include "output/messages.h"
#include "output/printer.h"
#include "preview/preview.h"
#include "report/report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korvel {

TKRProgressForm::TKRProgressForm(TKRPrinter *printer, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_printer(printer), m_bar(new QProgressBar(this)),
      m_label(new QLabel(this)), m_cancel(new QPushButton(QStringLiteral("Afbreken"), this))
{
    setWindowTitle(QStringLiteral("Aan het printen"));
    // Closing only hides the form; it is not deleted then, so its creator keeps control of its
    // lifetime.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    layout->addWidget(m_label);
    layout->addWidget(m_cancel, 0, Qt::AlignCenter);
    resize(149, 97);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(m_cancel, &QPushButton::clicked, this, &TKRProgressForm::CancelClick);
}

void TKRProgressForm::ShowProgress(int percentage)
{
    // Only multiples of 5 are shown. For example, 37 is dropped and 40 updates the form, which
    // keeps repaints and the processEvents call below rare.
    if (percentage % 5 != 0)
        return;
    m_bar->setValue(qBound(0, percentage, 100));
    m_label->setText(QString::number(percentage) + QStringLiteral("% ") + QStringLiteral(" afgewerkt"));
    // Lets pending events run, such as repaints and a click on the cancel button, while the caller
    // keeps the thread busy.
    QCoreApplication::processEvents();
}

void TKRProgressForm::CancelClick()
{
    if (TCustomKorvelRep *report = reportOfPrinter(m_printer)) {
        report->Run().userCancel = true;
        report->CancelReport();
    }
    // m_printer is a QPointer, so a printer that has been destroyed in the meantime is skipped.
    if (m_printer)
        m_printer->Cancel();
}

bool TKRProgressForm::event(QEvent *event)
{
    if (event->type() == KRMessage::Progress) {
        ShowProgress(int(static_cast<TKRMessageEvent *>(event)->wParam));
        return true;
    }
    return QWidget::event(event);
}

} // namespace korvel
