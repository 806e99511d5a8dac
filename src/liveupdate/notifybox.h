#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace korvel {

// "Er is een nieuwe versie van de software beschikbaar": the read-me of the
// update and the buttons to download it, read more, or close.
class TJFCAppUpdateNotifyBox : public QDialog
{
    Q_OBJECT

public:
    explicit TJFCAppUpdateNotifyBox(QWidget *parent = nullptr);

    void setFonts(const QFont &font, const QFont &readmeFont);
    void addLine(const QString &line);
    void setReadme(const QString &text);
    QString readme() const;

    // Button handlers, callable from tests as a click would.
    void DownloadClick();
    void InfoClick();
    void CloseClick();

    std::function<void()> onDownload;
    std::function<void()> onInfo;

    QPlainTextEdit *Memo = nullptr;
    QLabel *Picture = nullptr;
    QToolButton *DownloadButton = nullptr;
    QToolButton *InfoButton = nullptr;
    QToolButton *CloseButton = nullptr;
};

} // namespace korvel
