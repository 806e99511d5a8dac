/*
 * Builds the fixed-size modal dialog that shows an update's read-me beside an icon, with a tool
 * bar of three text buttons. Clicks go to DownloadClick, InfoClick and CloseClick, which hand off
 * to the caller's onDownload and onInfo callbacks or reject the dialog. The callbacks must be set
 * before a click has any effect.
 */
#include "liveupdate/notifybox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Text-only tool buttons with a hand cursor, created unparented to any layout; the tool bar places
// them.
QToolButton *toolButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TJFCAppUpdateNotifyBox::TJFCAppUpdateNotifyBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Er is een nieuwe versie van de software beschikbaar"));
    setFixedSize(686, 312);
    setModal(true);

    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    // No wrapping and a permanent scroll bar keep read-me lines as written and show at once that
    // the text scrolls.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    Picture = new QLabel(this);
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(96, 96));
    // The fixed width leaves every pixel the picture does not take to the memo, which has stretch
    // 1.
    Picture->setFixedWidth(160);

    DownloadButton = toolButton(QStringLiteral("Download en installeer de update"), this);
    InfoButton = toolButton(QStringLiteral("Extra download informatie"), this);
    CloseButton = toolButton(QStringLiteral("Sluiten"), this);
    // The handlers are public members, so a test can call them directly and get the same guards as
    // a real click.
    connect(DownloadButton, &QToolButton::clicked, this, &TJFCAppUpdateNotifyBox::DownloadClick);
    connect(InfoButton, &QToolButton::clicked, this, &TJFCAppUpdateNotifyBox::InfoClick);
    connect(CloseButton, &QToolButton::clicked, this, &TJFCAppUpdateNotifyBox::CloseClick);

    auto *toolBar = new QToolBar(this);
    toolBar->addWidget(DownloadButton);
    toolBar->addWidget(InfoButton);
    toolBar->addWidget(CloseButton);

    auto *top = new QHBoxLayout;
    top->addWidget(Memo, 1);
    top->addWidget(Picture);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addWidget(toolBar);
}

void TJFCAppUpdateNotifyBox::setFonts(const QFont &font, const QFont &readmeFont)
{
    setFont(font);
    Memo->setFont(readmeFont);
}

void TJFCAppUpdateNotifyBox::addLine(const QString &line)
{
    Memo->appendPlainText(line);
}

void TJFCAppUpdateNotifyBox::setReadme(const QString &text)
{
    Memo->setPlainText(text);
}

QString TJFCAppUpdateNotifyBox::readme() const
{
    return Memo->toPlainText();
}

void TJFCAppUpdateNotifyBox::DownloadClick()
{
    // Pressing twice while a download runs would start a second one.
    if (!DownloadButton->isEnabled() || !onDownload)
        return;
    // Disabled before the callback, so a click during the download's event loop finds the button
    // off and returns; nothing here enables it again.
    DownloadButton->setEnabled(false);
    onDownload();
}

void TJFCAppUpdateNotifyBox::InfoClick()
{
    // With no onInfo set, the click does nothing.
    if (InfoButton->isEnabled() && onInfo)
        onInfo();
}

void TJFCAppUpdateNotifyBox::CloseClick()
{
    // Closes the dialog with the Rejected result.
    reject();
}

} // namespace korvel
