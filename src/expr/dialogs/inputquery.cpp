/*
 * Builds a modal, always-on-top prompt dialog: a label, a single-line edit whose starting text is
 * preselected, and OK and Cancel buttons. Every position and size is given in dialog units worked
 * out from the dialog's own font. The caller reads the typed text through Text() once the dialog
 * has closed.
 */
#include "expr/dialogs/inputquery.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace korvel {

QSize TKRInputQuery::DialogUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing the advance of all 52 letters by 52 gives the average letter width. For example, an
    // advance of 364 pixels gives a width unit of 7.
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

TKRInputQuery::TKRInputQuery(const QString &caption, const QString &prompt, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    const QSize units = DialogUnits(font());
    // With units of 7 × 16, x(180) = 180 * 7 / 4 = 315 pixels and y(63) = 63 * 16 / 8 = 126
    // pixels. Integer division truncates each result.
    const auto x = [&](int v) { return v * units.width() / 4; };
    const auto y = [&](int v) { return v * units.height() / 8; };

    setFixedSize(x(180), y(63));
    m_prompt = new QLabel(prompt, this);
    m_prompt->move(x(8), y(8));
    m_prompt->adjustSize();
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(255);
    m_edit->setGeometry(x(8), y(19), x(164), m_edit->sizeHint().height());
    m_edit->setText(text);
    m_edit->selectAll();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(x(38), y(41), x(50), y(14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Annuleren"), this);
    m_cancel->setGeometry(x(92), y(41), x(50), y(14));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects a QDialog too

    // Centres the fixed-size dialog on the primary screen's available area. Without a primary
    // screen the dialog is not moved.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TKRInputQuery::Text() const
{
    return m_edit->text();
}

} // namespace korvel
