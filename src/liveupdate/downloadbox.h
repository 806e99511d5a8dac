#pragma once

#include "liveupdate/appupdate.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvel {

class UpdateHttpClient;

// "Download nieuwe versie": file name, speed, status, elapsed and remaining
// time, bytes transferred, a progress bar and "AFBREKEN".
class TJFCAppUpdateDownloadBox : public QDialog
{
    Q_OBJECT

public:
    explicit TJFCAppUpdateDownloadBox(QWidget *parent = nullptr);
    ~TJFCAppUpdateDownloadBox() override;

    void setFileSizeUnit(TJFCAppUpdate::TFileSizeUnit unit) { m_unit = unit; }
    QString FormatSize(qint64 bytes) const { return korvel::FormatSize(bytes, m_unit); }

    void setFileName(const QString &name);
    void setStatus(const QString &status);
    // Size 0 means unknown: the bar runs without a total.
    void setSize(qint64 size);
    qint64 size() const { return m_size; }
    void setReceived(qint64 received);
    qint64 received() const { return m_received; }
    void showComplete(qint64 fileSize);

    // Starts the clock and the one-second timer.
    void startTransfer();
    void TimerTick();
    // "AFBREKEN": asks, then aborts the transfer.
    void CancelClick();
    bool cancelled() const { return m_cancelled; }

    struct RateTexts { QString speed, elapsed, remaining; };
    // What a timer tick shows; remaining is empty when it cannot be estimated.
    static RateTexts rateTexts(qint64 received, qint64 size, qint64 elapsedMs,
                               TJFCAppUpdate::TFileSizeUnit unit);
    // Milliseconds as "hh:nn:ss"; hours do not wrap at a day.
    static QString durationText(qint64 milliseconds);
    // "<received> of <size> (<percent>%)"; without a size only the bytes received.
    static QString transferText(qint64 received, qint64 size, TJFCAppUpdate::TFileSizeUnit unit);

    UpdateHttpClient *Http = nullptr;
    QLabel *FileNameLabel = nullptr;
    QLabel *SpeedLabel = nullptr;
    QLabel *StatusLabel = nullptr;
    QLabel *ElapsedLabel = nullptr;
    QLabel *RemainingLabel = nullptr;
    QLabel *TransferLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *Picture = nullptr;
    QTimer *Timer = nullptr;

signals:
    void progressed(qint64 received, qint64 size);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateBar();

    TJFCAppUpdate::TFileSizeUnit m_unit = TJFCAppUpdate::Auto;
    qint64 m_size = 0;
    qint64 m_received = 0;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
};

} // namespace korvel
