/*
 * Finds text in the pages a producer has made and marks where it stands on a page.
 * pageContainsText decides whether one page matches, and searchPages applies it to every page in
 * order. textHits turns the matches of one page into rectangles by measuring the record's text in
 * its font and scaling that to the record's bounds. TSearchDlg only collects the text and the case
 * option.
 */
#include "preview/search.h"

#include "output/printer.h"
#include "platform/pagemetafile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvel {

namespace {

// Keeps the low 8 bits of each UTF-16 unit. The length never changes, so a position in the reduced
// text is the same position in the original.
QString lowBytes(const QString &text)
{
    QString reduced(text.size(), QChar());
    for (qsizetype i = 0; i < text.size(); ++i)
        reduced[i] = QChar(text.at(i).unicode() & 0xFF);
    return reduced;
}

} // namespace

bool pageContainsText(const PageMetafile &page, const QString &text, bool matchCase)
{
    // An empty search never matches, rather than matching every page.
    if (text.isEmpty())
        return false;
    // The search text is reduced the same way, so a character outside the
    // first 256 still finds itself.
    const QString wanted = matchCase ? lowBytes(text) : lowBytes(text).toUpper();
    // Each text record is searched on its own, so only text held within one record is found.
    for (const MetafileText &record : page.textRecords()) {
        const QString have = matchCase ? lowBytes(record.text) : lowBytes(record.text).toUpper();
        if (have.contains(wanted))
            return true;
    }
    return false;
}

QList<QRectF> textHits(const PageMetafile &page, const QString &text, bool matchCase)
{
    QList<QRectF> hits;
    if (text.isEmpty())
        return hits;
    // Reduced exactly as in pageContainsText, so both agree on which records match.
    const QString wanted = matchCase ? lowBytes(text) : lowBytes(text).toUpper();
    for (const MetafileText &record : page.textRecords()) {
        const QString reduced = lowBytes(record.text);
        const QString have = matchCase ? reduced : reduced.toUpper();
        // Only the first occurrence in a record is marked.
        const qsizetype at = have.indexOf(wanted);
        if (at < 0)
            continue;
        // Upper-casing may change the length ("ß" becomes "SS"); then the
        // whole output is marked rather than a guessed part of it.
        const QFontMetricsF metrics(record.font);
        // The width of the record's whole text in its font, before any scaling.
        const qreal whole = metrics.horizontalAdvance(record.text);
        if (have.size() != reduced.size() || whole <= 0) {
            hits.append(record.bounds);
            continue;
        }
        // Maps font units onto the record's stored width. For example, text measuring 200 in a
        // 100-wide box gives a scale of 0.5, so a hit starting 40 units in lies 20 pixels from the
        // left.
        const qreal scale = record.bounds.width() / whole;
        const qreal left = metrics.horizontalAdvance(record.text.left(at)) * scale;
        // Measured on the original text, so characters keep their real widths even though matching
        // used the reduced ones.
        const qreal width = metrics.horizontalAdvance(record.text.mid(at, wanted.size())) * scale;
        hits.append(QRectF(record.bounds.left() + left, record.bounds.top(), width, record.bounds.height()));
    }
    return hits;
}

QList<int> searchPages(TKRPrinter &printer, const QString &text, bool matchCase)
{
    QList<int> found;
    const int count = printer.PageCount();
    for (int n = 1; n <= count; ++n) {
        // A page the producer cannot return is skipped, and the search goes on.
        if (const std::unique_ptr<PageMetafile> page = printer.PageByNumber(n))
            if (pageContainsText(*page, text, matchCase))
                found.append(n);
    }
    return found;
}

TSearchDlg::TSearchDlg(QWidget *parent)
    : QDialog(parent), m_edit(new QLineEdit(this)), m_matchCase(new QCheckBox(QStringLiteral("Overeenkomst"), this))
{
    setWindowTitle(QStringLiteral("Zoek naar tekst"));
    auto *layout = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("Zoek tekst"), this);
    label->setBuddy(m_edit);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_edit, 0, 1);
    layout->addWidget(m_matchCase, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *search = buttons->addButton(QStringLiteral("Zoeken"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    // Enter in the text field starts the search.
    search->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

QString TSearchDlg::text() const { return m_edit->text(); }
void TSearchDlg::setText(const QString &text) { m_edit->setText(text); }
bool TSearchDlg::matchCase() const { return m_matchCase->isChecked(); }
void TSearchDlg::setMatchCase(bool on) { m_matchCase->setChecked(on); }

} // namespace korvel
