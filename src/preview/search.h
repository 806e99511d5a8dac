#pragma once

#include <QDialog>
#include <QList>
#include <QRectF>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace korvel {

class PageMetafile;
class TKRPrinter;

// True when one text output of the page holds the text. Each character is
// reduced to its low byte first, as stored pages of the older format held
// one byte per character; without matchCase both sides compare in upper case.
bool pageContainsText(const PageMetafile &page, const QString &text, bool matchCase);
// Where the text stands on the page, in the page's metafile pixels: one
// rectangle per text output that holds it, narrowed to the found part.
QList<QRectF> textHits(const PageMetafile &page, const QString &text, bool matchCase);
// The numbers of the producer's pages that hold the text, in page order.
QList<int> searchPages(TKRPrinter &printer, const QString &text, bool matchCase);

// Asks for the text to search for.
class TSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchDlg(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool matchCase() const;
    void setMatchCase(bool on);
    QLineEdit *textEdit() const { return m_edit; }

private:
    QLineEdit *m_edit;
    QCheckBox *m_matchCase;
};

} // namespace korvel
