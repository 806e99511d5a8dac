#pragma once

#include "report/reportenums.h"

#include <QComboBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace korvel {

class TKRepDesigner;

// The kinds the property bar tells apart, each with the message key of
// its type caption and what it offers for editing.
enum class TPropertyBarKind {
    None, Label, Expression, ChildBand, Subdetail, GroupBand, Band, DataText, Memo, DataImage, Image, Shape,
    SystemData, RichText, DataRichText, Chart, Other
};
TPropertyBarKind PropertyBarKindOf(const QObject *element);

// "40 (10.58 mm)": pixels and the same length in the report's units at the
// zoom the pixels were measured at. Pixels and native units add nothing.
QString PositionText(int pixels, TKRUnit units, int zoom, bool horizontal, double fontSize = 10);

// The status bar's element chooser: a sorted drop-down list that is filled
// when it opens, so it always lists what the report holds at that moment.
class TElementsComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TElementsComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// Keeps the property bar and the position labels in step with the engine's
// selection, and writes what the user types or chooses there back into the
// selected element. Typing in the text box is one undo step however many
// keys it takes: the state before the first key is kept and pushed once,
// when the edit ends (Enter, another control, another selection).
class TDesignerPropertyBar : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QLabel *typeLabel = nullptr;
        QComboBox *choice = nullptr;
        QLineEdit *edit = nullptr;
        QComboBox *fontName = nullptr;
        QComboBox *fontSize = nullptr;
        QLabel *xPos = nullptr;
        QLabel *divider = nullptr;
        QLabel *yPos = nullptr;
        QComboBox *elements = nullptr;
    };

    TDesignerPropertyBar(TKRepDesigner *engine, const Controls &controls, QObject *parent = nullptr);
    ~TDesignerPropertyBar() override;

    // Called after the bar was refreshed (the window lets the ruler follow).
    std::function<void()> AfterShowInfo;

    // Fills the bar from the selection as it is now.
    void Refresh();
    // Ends a typing step: pushes the state before it when the text changed.
    void CommitTyping();
    bool TypingPending() const { return m_typing; }

    // The status-bar description of an element.
    QString Description(const QWidget *element) const;
    // The names the element chooser lists: the report, its bands and
    // printable elements, sorted.
    QStringList ElementNames() const;
    // The element of that name alone becomes the selection (the report
    // itself: no selection).
    bool ChooseElement(const QString &name);
    // The entry of the choice list as if the user picked it.
    void Choose(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowInfo(QObject *element, QString &text);
    void FillBar(QWidget *element, int count);
    void FillFonts(const QList<QWidget *> &selection);
    void ShowPosition(QWidget *element, int count);
    void TextEdited(const QString &text);
    QStringList FieldCaptions(const QWidget *element, QString *selected) const;
    QWidget *Report() const;

    QPointer<TKRepDesigner> m_engine;
    Controls m_c;
    QList<QPointer<QWidget>> m_shown;
    QPointer<QWidget> m_element;
    TPropertyBarKind m_kind = TPropertyBarKind::None;
    bool m_filling = false;
    bool m_typing = false;
    QString m_textBefore;
};

} // namespace korvel
