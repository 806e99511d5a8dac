/*
 * Builds and drives the download window. The constructor lays out six caption/value label rows, a
 * progress bar, the cancel button and an arrow picture, and it owns the HTTP client and a
 * one-second timer. Callers report progress through setSize, setReceived and showComplete, and
 * each of these rewrites the transfer text and the bar. startTransfer starts the clock that
 * TimerTick reads to show speed, elapsed and remaining time. Cancelling, by the button or by
 * closing the window while the button is enabled, asks first, then aborts the client and records
 * it.
 */
#include "liveupdate/downloadbox.h"

#include "liveupdate/httpclient.h"
#include "platform/userprompt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace korvel {

TJFCAppUpdateDownloadBox::TJFCAppUpdateDownloadBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Download nieuwe versie"));
    setFixedSize(690, 313);

    Http = new UpdateHttpClient(this);
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TJFCAppUpdateDownloadBox::TimerTick);

    auto value = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    FileNameLabel = value(QString());
    SpeedLabel = value(QStringLiteral("0 KB/sec"));
    StatusLabel = value(QStringLiteral("Downloading file"));
    ElapsedLabel = value(QStringLiteral("00:00:00"));
    RemainingLabel = value(QStringLiteral("00:00:00"));
    TransferLabel = value(QStringLiteral("0 KB of 0 KB"));

    auto *grid = new QGridLayout;
    const std::pair<const char *, QLabel *> rows[] = {
        {"Bestand:", FileNameLabel},          {"Snelheid:", SpeedLabel},
        {"Status :", StatusLabel},            {"Verstreken tijd :", ElapsedLabel},
        {"Resterende tijd :", RemainingLabel}, {"Overdracht :", TransferLabel},
    };
    int row = 0;
    for (const auto &[caption, label] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    CancelButton = new QPushButton(QStringLiteral("AFBREKEN"), this);
    // Starts disabled; while it stays disabled, CancelClick does nothing and closeEvent lets the
    // window close.
    CancelButton->setEnabled(false);
    connect(CancelButton, &QPushButton::clicked, this, &TJFCAppUpdateDownloadBox::CancelClick);

    Picture = new QLabel(this);
    Picture->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(96, 96));
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setFixedWidth(140);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    left->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Picture);
    layout->addLayout(left, 1);
}

TJFCAppUpdateDownloadBox::~TJFCAppUpdateDownloadBox() = default;

void TJFCAppUpdateDownloadBox::setFileName(const QString &name)
{
    FileNameLabel->setText(name);
}

void TJFCAppUpdateDownloadBox::setStatus(const QString &status)
{
    StatusLabel->setText(status);
}

void TJFCAppUpdateDownloadBox::setSize(qint64 size)
{
    // A negative size is clamped to 0, which means unknown, so updateBar switches the bar to its
    // busy state.
    m_size = std::max<qint64>(size, 0);
    TransferLabel->setText(transferText(m_received, m_size, m_unit));
    updateBar();
}

void TJFCAppUpdateDownloadBox::setReceived(qint64 received)
{
    // Not clamped, so received may exceed size; updateBar and transferText cap the bar at full and
    // the percentage at 100.
    m_received = received;
    TransferLabel->setText(transferText(m_received, m_size, m_unit));
    updateBar();
    emit progressed(m_received, m_size);
}

void TJFCAppUpdateDownloadBox::showComplete(qint64 fileSize)
{
    m_received = fileSize;
    // With no known total, the final file size becomes the total so the bar can fill: size 0 and
    // fileSize 5000 shows "… of … (100%)".
    if (m_size <= 0)
        m_size = fileSize;
    TransferLabel->setText(transferText(fileSize, m_size, m_unit));
    updateBar();
    // Forces a full bar even when the received count and the size disagree.
    ProgressBar->setValue(ProgressBar->maximum());
}

// The bar counts in int; files past 2 GB are shown in thousandths.
void TJFCAppUpdateDownloadBox::updateBar()
{
    if (m_size <= 0) {
        // A 0..0 range makes QProgressBar show a busy indicator instead of a fraction.
        ProgressBar->setRange(0, 0);
        return;
    }
    if (m_size <= std::numeric_limits<int>::max()) {
        ProgressBar->setRange(0, int(m_size));
        ProgressBar->setValue(int(std::min(m_received, m_size)));
    } else {
        ProgressBar->setRange(0, 1000);
        // For example, size 3,000,000,000 and received 1,500,000,000 give 500 of 1000.
        ProgressBar->setValue(int(std::min(m_received, m_size) * 1000 / m_size));
    }
}

void TJFCAppUpdateDownloadBox::startTransfer()
{
    m_clock.start();
    Timer->start();
}

void TJFCAppUpdateDownloadBox::TimerTick()
{
    // Ticks before startTransfer use 0 ms, which yields speed 0 and no remaining estimate.
    const RateTexts texts = rateTexts(m_received, m_size, m_clock.isValid() ? m_clock.elapsed() : 0, m_unit);
    SpeedLabel->setText(texts.speed);
    ElapsedLabel->setText(texts.elapsed);
    // Keeps the last estimate on screen when no new one can be made.
    if (!texts.remaining.isEmpty())
        RemainingLabel->setText(texts.remaining);
}

void TJFCAppUpdateDownloadBox::CancelClick()
{
    if (!CancelButton->isEnabled())
        return;
    // Only an explicit Yes cancels; any other answer leaves the transfer running.
    if (userPrompt().ask(this, windowTitle(), QStringLiteral("Deze software update afbreken?"), false)
        != UserPrompt::Answer::Yes) {
        return;
    }
    // The flag is set before the abort, so anything the abort triggers already reads cancelled()
    // as true; disabling the button afterwards also lets the window close.
    m_cancelled = true;
    Http->abort();
    CancelButton->setEnabled(false);
    Timer->stop();
    userPrompt().message(this, windowTitle(), QStringLiteral("De software update werd afgebroken."),
                         UserPrompt::Icon::Error);
}

void TJFCAppUpdateDownloadBox::closeEvent(QCloseEvent *event)
{
    // Closing the window while the file still arrives means cancelling it.
    if (CancelButton->isEnabled()) {
        // Ignoring keeps the window open; if the user declines in CancelClick, the download simply
        // continues.
        event->ignore();
        CancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

TJFCAppUpdateDownloadBox::RateTexts TJFCAppUpdateDownloadBox::rateTexts(qint64 received, qint64 size,
                                                                        qint64 elapsedMs,
                                                                        TJFCAppUpdate::TFileSizeUnit unit)
{
    RateTexts t;
    // For example, 2,048,000 bytes in 4000 ms gives 512,000 per second; under 1 ms the speed is 0,
    // which also avoids dividing by zero.
    const qint64 perSecond = elapsedMs >= 1 ? received * 1000 / elapsedMs : 0;
    t.speed = korvel::FormatSize(perSecond, unit) + QStringLiteral("/sec");
    t.elapsed = durationText(elapsedMs);
    if (received > 0 && size > 0) {
        const qint64 left = std::max<qint64>(size - received, 0);
        // left * elapsed would overflow for very large files over long times.
        const double remainingMs = double(left) * double(elapsedMs) / double(received);
        t.remaining = durationText(qint64(remainingMs));
    }
    return t;
}

QString TJFCAppUpdateDownloadBox::durationText(qint64 milliseconds)
{
    // Negative input counts as zero; 3,725,000 ms is 3725 s, shown as "01:02:05".
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TJFCAppUpdateDownloadBox::transferText(qint64 received, qint64 size, TJFCAppUpdate::TFileSizeUnit unit)
{
    if (size <= 0)
        return korvel::FormatSize(received, unit);
    // At or past the size the percentage is 100. For huge counts the size is divided by 100 first
    // so that received × 100 cannot overflow. Otherwise, for example, 500 of 2000 gives 25.
    const qint64 percent = received >= size ? 100 : (received > std::numeric_limits<qint64>::max() / 100
                                                         ? received / (size / 100)
                                                         : received * 100 / size);
    return korvel::FormatSize(received, unit) + QStringLiteral(" of ") + korvel::FormatSize(size, unit)
           + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
}

} // namespace korvel
