/*
 * Shared tools for the designer's property dialogs: message texts that runtime settings can
 * override, typing filters for number fields, colour and font buttons, replaceable pickers and a
 * replaceable dialog runner, captions from a language file, dotted property paths, and
 * TPropertyDialog. TPropertyDialog keeps bindings, each a reader, its value at bind time and a
 * writer. HasChanges compares each reader with its stored value, and Apply calls the writers of
 * changed bindings before the extra apply closures. The Add helpers create a widget, fill it from
 * the targets through ReadPath, place it in a form row and bind it so it writes back through
 * WritePath.
 */
#include "designer/dialogs/dialogtoolkit.h"

#include "expr/dialogs/environmenteditor.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <cmath>

namespace korvel {

// --- messages ------------------------------------------------------------------------------------------------

QStringList PenAndBrushMessages()
{
    // Each entry is key=text. The key is looked up with its '=' attached, so the key may contain
    // spaces and punctuation.
    return {
        QStringLiteral("BrushEmpty=geen"),
        QStringLiteral("BrushSolid=vol"),
        QStringLiteral("BrushCross=gekruist"),
        QStringLiteral("BrushDiagCross=diagonaal gekruist"),
        QStringLiteral("BrushDiagLinesBT=diagonale lijnen onder naar boven"),
        QStringLiteral("BrushDiagLinesTB=diagonale lijnen boven naar onder"),
        QStringLiteral("BrushHorLines=horizontale lijnen"),
        QStringLiteral("BrushVertLines=verticale lijnen"),
        QStringLiteral("PenMode1=standaard"),
        QStringLiteral("PenMode2=altijd zwart"),
        QStringLiteral("PenMode3=altijd wit"),
        QStringLiteral("PenMode4=ongewijzigd"),
        QStringLiteral("PenMode5=inverteer scherm kleur"),
        QStringLiteral("PenMode6=inverteer pen kleur"),
        QStringLiteral("PenMode7=combinatie van pen kleur en geinverteerd scherm kleur"),
        QStringLiteral("PenMode8=algemene kleuren van pen en geinverteerd scherm kleur"),
        QStringLiteral("PenMode9=combinatie van scherm kleur en geinverteerd pen kleur"),
        QStringLiteral("PenMode10=algemene kleuren van scherm en geinverteerde pen kleur"),
        QStringLiteral("PenMode11=combinatie van pen en scherm kleur"),
        QStringLiteral("PenMode12=geinverteerde combinatie van pen en scherm kleur"),
        QStringLiteral("PenMode13=algemene kleuren van pen en scherm kleur"),
        QStringLiteral("PenMode14=geinverteerde algemene kleur van pen en scherm"),
        QStringLiteral("PenMode15=kleuren van zowel pen als scherm"),
        QStringLiteral("PenMode16=geinverteerde kleuren van zowel pen als scherm"),
        QStringLiteral("PenStyleSolid=volle lijn"),
        QStringLiteral("PenStyleDashed=onderbroken lijn"),
        QStringLiteral("PenStyleDot=punt lijn"),
        QStringLiteral("PenStyleDashDot=\"onderbroken-punt\" lijn"),
        QStringLiteral("PenStyleDashDotDot=\"onderbroken-punt-punt\" lijn"),
        QStringLiteral("PenStyleHiddenMark=verborgen markeringslijn"),
        QStringLiteral("PenStyleInsideFrame=inesloten kader"),
    };
}

QStringList DialogMessageTable()
{
    // The built-in table is looked up only after the runtime messages in the settings.
    return PenAndBrushMessages() + QStringList{
        QStringLiteral("Invalid componentname=Foutieve component naam !"),
        QStringLiteral("Invalid top, left, width or height value!=Invalid top, left, width or height value!"),
        QStringLiteral("None=(GEEN)"),
        QStringLiteral("ImgAlign None=geen"),
        QStringLiteral("ImgAlign Top=Boven"),
        QStringLiteral("ImgAlign Bottom=Onder"),
        QStringLiteral("ImgAlign Left=Links"),
        QStringLiteral("ImgAlign Right=Rechts"),
        QStringLiteral("BandTitle=Titel"),
        QStringLiteral("BandPageHeader=Pagina Koptekst"),
        QStringLiteral("BandColumnHeader=Kolom Koptekst"),
        QStringLiteral("BandDetail=Detail"),
        QStringLiteral("BandGroupheader=Groep Koptekst"),
        QStringLiteral("BandGroupfooter=Groep Voettekst"),
        QStringLiteral("BandSummary=Samenvatting"),
        QStringLiteral("BandPageFooter=Pagina Voettekst"),
        QStringLiteral("BandLoopband=Loop Band"),
        QStringLiteral("BandStringsband=Strings Band"),
    };
}

static std::optional<QString> lookupMessage(const QStringList &table, const QString &key)
{
    // The key must be followed directly by '=' and is compared case-insensitively. So "penmode1"
    // finds "PenMode1=standaard" and does not match "PenMode10=...".
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : table)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return std::nullopt;
}

QString DialogMessage(const TDialogSettings &settings, const QString &key)
{
    if (auto text = lookupMessage(settings.RuntimeMessages, key))
        return *text;
    // Built once, on first use.
    static const QStringList table = DialogMessageTable();
    if (auto text = lookupMessage(table, key))
        return *text;
    // An unknown key yields the key in brackets, e.g. "[Foo]", never an empty string.
    return QLatin1Char('[') + key + QLatin1Char(']');
}

QStringList PenStyleTexts(const TDialogSettings &s)
{
    QStringList out;
    // When AddChoice gets no values, a text's position in this list is what gets stored. So this
    // order, not the table's, decides the index each text stands for.
    for (const char *key : {"PenStyleSolid", "PenStyleDashed", "PenStyleDot", "PenStyleDashDot", "PenStyleDashDotDot",
                            "PenStyleHiddenMark", "PenStyleInsideFrame"})
        out << DialogMessage(s, QString::fromLatin1(key));
    return out;
}

QStringList BrushStyleTexts(const TDialogSettings &s)
{
    QStringList out;
    for (const char *key : {"BrushSolid", "BrushEmpty", "BrushHorLines", "BrushVertLines", "BrushDiagLinesTB",
                            "BrushDiagLinesBT", "BrushCross", "BrushDiagCross"})
        out << DialogMessage(s, QString::fromLatin1(key));
    return out;
}

QStringList PenModeTexts(const TDialogSettings &s)
{
    QStringList out;
    // PenMode1 to PenMode16 pair by position with PenModeValues.
    for (int i = 1; i <= 16; ++i)
        out << DialogMessage(s, QStringLiteral("PenMode%1").arg(i));
    return out;
}

QList<int> PenModeValues()
{
    // Same order as PenModeTexts: the i-th text is offered with the i-th value.
    return {int(pmCopy), int(pmBlack), int(pmWhite), int(pmNop), int(pmNot), int(pmNotCopy), int(pmMergePenNot),
            int(pmMaskPenNot), int(pmMergeNotPen), int(pmMaskNotPen), int(pmMerge), int(pmNotMerge), int(pmMask),
            int(pmNotMask), int(pmXor), int(pmNotXor)};
}

QStringList AlignmentTexts()
{
    return {QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Midden")};
}

// --- filters -------------------------------------------------------------------------------------------------

std::optional<QChar> FilterTypedChar(TCharFilter filter, QChar typed, QChar separator)
{
    const char16_t code = typed.unicode();
    switch (filter) {
    case TCharFilter::DigitsOnly:
        if (code >= u'0' && code <= u'9')
            return typed;
        return std::nullopt;
    case TCharFilter::OneToNine:
        if (code >= u'1' && code <= u'9')
            return typed;
        return std::nullopt;
    case TCharFilter::Decimal:
        // Decimal passes control codes (below 32, e.g. backspace as 8) and characters above 255
        // through unchanged. Both '.' and ',' become the locale's separator, e.g. '.' typed where
        // the separator is ',' inserts ','.
        if (code < 32 || code > 255)
            return typed;
        if (code == u'.' || code == u',')
            return separator;
        // A separator other than '.' or ',' is accepted as typed.
        if ((code >= u'0' && code <= u'9') || typed == separator)
            return typed;
        return std::nullopt;
    }
    // Reached only for a filter value outside the three cases; the character is rejected.
    return std::nullopt;
}

namespace {

class CharFilter : public QObject
{
public:
    // Parented to the edit, so it is destroyed with it.
    CharFilter(TCharFilter filter, QLineEdit *edit) : QObject(edit), m_filter(filter) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = static_cast<QLineEdit *>(watched);
        QChar typed;
        // Backspace is given to the filter as character 8, which Decimal lets through as a control
        // code.
        if (key->key() == Qt::Key_Backspace)
            typed = QChar(8);
        else if (key->text().size() == 1)
            typed = key->text().at(0);
        else
            return false; // arrows, Home, End: no character typed
        const std::optional<QChar> result = FilterTypedChar(m_filter, typed, QLocale().decimalPoint().at(0));
        // Rejected: the key is consumed and nothing is typed.
        if (!result)
            return true;
        // A replaced character is inserted directly, and the original key is swallowed so it is
        // not typed as well.
        if (*result != typed) {
            edit->insert(QString(*result));
            return true;
        }
        // Accepted unchanged: QLineEdit handles the key as usual.
        return false;
    }

private:
    TCharFilter m_filter;
};

} // namespace

void InstallCharFilter(QLineEdit *edit, TCharFilter filter)
{
    edit->installEventFilter(new CharFilter(filter, edit));
}

TNumberEdit::TNumberEdit(TCharFilter filter, int minimum, int maximum, QWidget *parent)
    : QLineEdit(parent), m_min(minimum), m_max(maximum)
{
    InstallCharFilter(this, filter);
}

void TNumberEdit::StepBy(int steps)
{
    bool ok = false;
    const double value = QLocale().toDouble(text(), &ok);
    // Text that does not parse steps from the minimum, and the result is clamped. With 0..1000000,
    // Up on empty text gives "0", and Up on "2,5" in a ',' locale gives "3,50".
    double next = ok ? value + steps : m_min;
    next = qBound(double(m_min), next, double(m_max));
    // Whole results are written with QString::number, without decimals or group separators, e.g.
    // "3".
    if (std::floor(next) == next)
        setText(QString::number(qint64(next)));
    else
        setText(QLocale().toString(next, 'f', 2));
}

void TNumberEdit::keyPressEvent(QKeyEvent *event)
{
    // Up and Down step the value instead of reaching QLineEdit.
    if (event->key() == Qt::Key_Up) {
        StepBy(1);
        return;
    }
    if (event->key() == Qt::Key_Down) {
        StepBy(-1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- pickers --------------------------------------------------------------------------------------------------

static TFontPicker &fontPicker()
{
    // Function-static: created on first use and shared by every caller. An empty function means no
    // hook is set.
    static TFontPicker picker;
    return picker;
}

static TColorPicker &colorPicker()
{
    static TColorPicker picker;
    return picker;
}

void SetFontPicker(TFontPicker picker) { fontPicker() = std::move(picker); }
void SetColorPicker(TColorPicker picker) { colorPicker() = std::move(picker); }

std::optional<QFont> PickFont(QWidget *parent, const QFont &font)
{
    // A set hook replaces the Qt dialog entirely. Its nullopt means the choice was cancelled.
    if (fontPicker())
        return fontPicker()(parent, font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> PickColor(QWidget *parent, const QColor &colour)
{
    if (colorPicker())
        return colorPicker()(parent, colour);
    const QColor chosen = QColorDialog::getColor(colour, parent);
    // QColorDialog returns an invalid colour on cancel.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

TColorButton::TColorButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, &TColorButton::Pick);
}

void TColorButton::SetColor(TColor colour)
{
    m_color = colour;
    const QColor c = ToQColor(colour);
    // A colour with alpha 0 shows no stripe. Any other colour shows as an 8 px left border in that
    // colour.
    setStyleSheet(c.alpha() == 0 ? QString()
                                 : QStringLiteral("QPushButton { border-left: 8px solid %1; }").arg(c.name()));
}

void TColorButton::Pick()
{
    if (std::optional<QColor> chosen = PickColor(this, ToQColor(m_color))) {
        // m_picked marks a choice made by the user. AddColor's binding reads only picked colours,
        // so a colour that is merely shown never counts as a change.
        m_picked = true;
        SetColor(FromQColor(*chosen));
    }
}

TFontButton::TFontButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent), m_font(new TFont(this))
{
    connect(this, &QPushButton::clicked, this, &TFontButton::Pick);
}

void TFontButton::SetFont(const TFont &font) { m_font->Assign(font); }

void TFontButton::Pick()
{
    std::optional<QFont> chosen = PickFont(this, m_font->toQFont());
    if (!chosen)
        return;
    m_picked = true;
    m_font->SetName(chosen->family());
    // A font sized in pixels reports pointSize -1; the old size is kept then.
    if (chosen->pointSize() > 0)
        m_font->SetSize(chosen->pointSize());
    // The style is rebuilt from the chosen font, so any style it lacks is cleared.
    TFontStyles style;
    if (chosen->bold())
        style |= TFontStyle::fsBold;
    if (chosen->italic())
        style |= TFontStyle::fsItalic;
    if (chosen->underline())
        style |= TFontStyle::fsUnderline;
    if (chosen->strikeOut())
        style |= TFontStyle::fsStrikeOut;
    m_font->SetStyle(style);
}

// --- language file --------------------------------------------------------------------------------------

QList<QPair<QString, QString>> ReadLanguageSection(const QString &file, const QString &section)
{
    QList<QPair<QString, QString>> out;
    // An empty file name or a file that cannot be opened yields no entries, and callers then
    // change nothing.
    if (file.isEmpty())
        return out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The header is trimmed inside its brackets and compared case-insensitively, so "[
            // blockform ]" opens section "BlockForm". Any other header closes it.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Skipped: lines outside the section, lines without '=', lines starting with '=' (empty
        // key) and lines starting with ';'.
        if (!inSection || eq <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        // The key is trimmed. The value keeps everything after the first '=' (the line itself was
        // already trimmed at both ends).
        out.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return out;
}

void ApplyLanguageSection(QWidget *form, const QString &file, const QString &section)
{
    const QList<QPair<QString, QString>> entries = ReadLanguageSection(file, section);
    if (entries.isEmpty())
        return;
    auto find = [&](const QString &key) -> std::optional<QString> {
        for (const auto &entry : entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        return std::nullopt;
    };
    auto items = [&](const QString &name) {
        QStringList list;
        // Items are numbered from 1 and read until the first number missing, e.g. Item1, Item2 and
        // Item4 give two items.
        for (int i = 1;; ++i) {
            std::optional<QString> item = find(name + QStringLiteral(".Item%1").arg(i));
            if (!item)
                break;
            list << *item;
        }
        return list;
    };
    if (auto caption = find(section + QStringLiteral(".Caption")))
        form->setWindowTitle(*caption);
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const QString name = child->objectName();
        // Unnamed widgets cannot be addressed and are skipped.
        if (name.isEmpty())
            continue;
        if (auto caption = find(name + QStringLiteral(".Caption"))) {
            if (auto *button = qobject_cast<QAbstractButton *>(child))
                button->setText(*caption);
            else if (auto *label = qobject_cast<QLabel *>(child))
                label->setText(*caption);
            else if (auto *group = qobject_cast<QGroupBox *>(child))
                group->setTitle(*caption);
        }
        if (auto hint = find(name + QStringLiteral(".Hint")))
            child->setToolTip(*hint);
        const QStringList list = items(name);
        if (list.isEmpty())
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(child)) {
            // The entries are texts of the same values: the choice stays.
            const int index = combo->currentIndex();
            // Only as many entries as both lists hold are renamed; extra combo items keep their
            // text.
            for (int i = 0; i < list.size() && i < combo->count(); ++i)
                combo->setItemText(i, list[i]);
            combo->setCurrentIndex(index);
        } else if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            for (int i = 0; i < list.size() && i < tabs->count(); ++i)
                tabs->setTabText(i, list[i]);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(child)) {
            // The memo's whole text is replaced, one line per item.
            memo->setPlainText(list.join(QLatin1Char('\n')));
        } else if (auto *listBox = qobject_cast<QListWidget *>(child)) {
            for (int i = 0; i < list.size() && i < listBox->count(); ++i)
                listBox->item(i)->setText(list[i]);
        }
    }
}

// --- running -------------------------------------------------------------------------------------------------

static TDialogRunner &dialogRunner()
{
    static TDialogRunner runner;
    return runner;
}

void SetDialogRunner(TDialogRunner runner) { dialogRunner() = std::move(runner); }

int RunDialog(QDialog *dialog)
{
    // A set runner takes the place of exec and supplies the result code.
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

// --- paths -----------------------------------------------------------------------------------------------------

static QObject *resolveOwner(QObject *target, const QString &path, QString &last)
{
    // Follows the dotted path through QObject-valued properties. For "Frame.Width" it reads
    // target's Frame and returns it, with last set to "Width". A step that is missing or holds no
    // object gives null.
    const QStringList parts = path.split(QLatin1Char('.'));
    QObject *object = target;
    for (int i = 0; object && i + 1 < parts.size(); ++i)
        object = object->property(parts[i].toLatin1().constData()).value<QObject *>();
    last = parts.last();
    return object;
}

QVariant ReadPath(QObject *target, const QString &path)
{
    QString last;
    QObject *owner = resolveOwner(target, path, last);
    // An invalid QVariant when the path does not resolve.
    return owner ? owner->property(last.toLatin1().constData()) : QVariant();
}

bool WritePath(QObject *target, const QString &path, const QVariant &value)
{
    QString last;
    QObject *owner = resolveOwner(target, path, last);
    // Never a dynamic property: an element without the setting keeps none.
    if (!owner || owner->metaObject()->indexOfProperty(last.toLatin1().constData()) < 0)
        return false;
    // The result of setProperty is returned, e.g. false when the value cannot be converted to the
    // property's type.
    return owner->setProperty(last.toLatin1().constData(), value);
}

QString FormatLength(double value) { return QLocale().toString(value, 'f', 2); }

std::optional<double> ParseLength(const QString &text)
{
    bool ok = false;
    QString t = text.trimmed();
    // Text the current locale does not accept is tried again with the C locale, which reads '.' as
    // the decimal point.
    double value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// --- the dialog ----------------------------------------------------------------------------------------------

static int enumValue(const QVariant &v)
{
    // Enumerations read through the meta-object come as their own type.
    bool ok = false;
    int n = v.toInt(&ok);
    if (ok)
        return n;
    QVariant copy = v;
    // Values that do not convert directly are converted through the meta-type system. 0 when that
    // fails too.
    if (copy.convert(QMetaType::fromType<int>()))
        return copy.toInt();
    return 0;
}

TPropertyDialog::TPropertyDialog(const QString &dialogClass, const QString &caption, const QString &section,
                                 int helpContext, QWidget *parent)
    : QDialog(parent), m_class(dialogClass), m_section(section), m_help(helpContext)
{
    setObjectName(section);
    setWindowTitle(caption);
    // The help context is also kept as a dynamic property on the dialog.
    setProperty("HelpContext", helpContext);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("MainPanel"));
    // The panel's form layout is where AddRow and AddGroup place rows when no container is given.
    // The panel is found again by this object name.
    new QFormLayout(main);
    m_body->addWidget(main);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Afbreken"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

static QWidget *mainPanel(TPropertyDialog *dialog)
{
    return dialog->findChild<QWidget *>(QStringLiteral("MainPanel"));
}

void TPropertyDialog::AddRow(QWidget *into, const QString &caption, QWidget *field, const QString &labelName)
{
    if (!into)
        into = mainPanel(this);
    QLayout *layout = into->layout();
    // A container without a layout gets a form layout.
    if (!layout)
        layout = new QFormLayout(into);
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        if (caption.isEmpty()) {
            form->addRow(field);
        } else {
            auto *label = new QLabel(caption, into);
            // Labels are named after their field plus "Label", e.g. "NameEditLabel", unless
            // labelName is given, so a language file can caption them.
            label->setObjectName(labelName.isEmpty() ? field->objectName() + QStringLiteral("Label") : labelName);
            label->setBuddy(field);
            form->addRow(label, field);
        }
    } else {
        // In any other layout the field is added and the caption is not shown.
        layout->addWidget(field);
    }
}

QGroupBox *TPropertyDialog::AddGroup(const QString &name, const QString &caption, QWidget *into)
{
    if (!into)
        into = mainPanel(this);
    auto *group = new QGroupBox(caption, into);
    group->setObjectName(name);
    new QFormLayout(group);
    AddRow(into, QString(), group);
    return group;
}

void TPropertyDialog::Bind(std::function<QVariant()> value, std::function<void(const QVariant &)> apply)
{
    BoundValue bound{std::move(value), QVariant(), std::move(apply)};
    // The initial value is read at bind time, so a widget must be filled before Bind. Setting its
    // value later counts as a change.
    bound.initial = bound.value();
    m_bound.append(std::move(bound));
}

bool TPropertyDialog::HasChanges() const
{
    for (const BoundValue &bound : m_bound)
        if (bound.value() != bound.initial)
            return true;
    // The pending closures registered with OnApply report changes that have no binding, such as a
    // rename or a picked font.
    for (const auto &pending : m_pending)
        if (pending())
            return true;
    return false;
}

bool TPropertyDialog::Apply()
{
    bool changed = false;
    for (const BoundValue &bound : m_bound) {
        const QVariant now = bound.value();
        // Only changed bindings are written.
        if (now == bound.initial)
            continue;
        bound.apply(now);
        changed = true;
    }
    for (const auto &extra : m_extra)
        changed = extra() || changed;
    return changed;
}

QCheckBox *TPropertyDialog::AddCheck(QWidget *into, const QString &name, const QString &caption,
                                     const QList<QObject *> &targets, const QString &path)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setProperty("BoundProperty", path);
    int on = 0;
    for (QObject *t : targets)
        on += ReadPath(t, path).toBool() ? 1 : 0;
    // Targets that disagree start the box partially checked.
    if (on > 0 && on < targets.size()) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setChecked(on > 0);
    }
    AddRow(into, QString(), box);
    Bind([box] { return int(box->checkState()); },
         [targets, path](const QVariant &v) {
             // A box left partially checked writes nothing.
             if (v.toInt() == Qt::PartiallyChecked)
                 return;
             for (QObject *t : targets)
                 WritePath(t, path, v.toInt() == Qt::Checked);
         });
    return box;
}

QLineEdit *TPropertyDialog::AddText(QWidget *into, const QString &name, const QString &caption, QObject *target,
                                    const QString &path)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    // Without a target the edit is filled from nothing and left unbound.
    if (target)
        edit->setText(ReadPath(target, path).toString());
    AddRow(into, caption, edit);
    if (target)
        Bind([edit] { return edit->text(); },
             [target, path](const QVariant &v) { WritePath(target, path, v.toString()); });
    return edit;
}

QComboBox *TPropertyDialog::AddChoice(QWidget *into, const QString &name, const QString &caption,
                                      const QStringList &items, const QList<QObject *> &targets, const QString &path,
                                      const QList<int> &values)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    for (int i = 0; i < items.size(); ++i)
        combo->addItem(items[i], values.isEmpty() ? i : values.value(i, i));
    int value = -1;
    bool same = true;
    for (int i = 0; i < targets.size(); ++i) {
        const int v = enumValue(ReadPath(targets[i], path));
        if (i == 0)
            value = v;
        else if (v != value)
            same = false;
    }
    // Targets that disagree, no targets, or a value found in no item's data leave no item current
    // (index -1).
    combo->setCurrentIndex(same && !targets.isEmpty() ? combo->findData(value) : -1);
    AddRow(into, caption, combo);
    if (!targets.isEmpty())
        Bind([combo] { return combo->currentIndex() < 0 ? QVariant() : combo->currentData(); },
             [targets, path](const QVariant &v) {
                 if (!v.isValid())
                     return;
                 for (QObject *t : targets)
                     WritePath(t, path, v.toInt());
             });
    return combo;
}

TNumberEdit *TPropertyDialog::AddNumber(QWidget *into, const QString &name, const QString &caption,
                                        TCharFilter filter, int min, int max, int maxLength, QObject *target,
                                        const QString &path)
{
    auto *edit = new TNumberEdit(filter, min, max, this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (target)
        edit->setText(QString::number(ReadPath(target, path).toInt()));
    AddRow(into, caption, edit);
    if (target)
        Bind([edit] { return edit->text(); },
             [target, path, min, max](const QVariant &v) {
                 bool ok = false;
                 const int n = v.toString().toInt(&ok);
                 if (ok)
                     WritePath(target, path, qBound(min, n, max));
             });
    return edit;
}

TColorButton *TPropertyDialog::AddColor(QWidget *into, const QString &name, const QString &caption,
                                        const QList<QObject *> &targets, const QString &path)
{
    auto *button = new TColorButton(caption, this);
    button->setObjectName(name);
    if (!targets.isEmpty())
        button->SetColor(ReadPath(targets.first(), path).toInt());
    AddRow(into, QString(), button);
    if (!targets.isEmpty())
        Bind([button] { return button->Picked() ? QVariant(button->Color()) : QVariant(); },
             [targets, path](const QVariant &v) {
                 for (QObject *t : targets)
                     WritePath(t, path, v.toInt());
             });
    return button;
}

TFontButton *TPropertyDialog::AddFont(QWidget *into, const QString &name, const QList<QObject *> &targets,
                                      const QString &path)
{
    auto *button = new TFontButton(QStringLiteral("&Lettertype..."), this);
    button->setObjectName(name);
    // The button starts with the first target's font. A missing or non-font property leaves the
    // button's own font.
    TFont *first = targets.isEmpty() ? nullptr : ReadPath(targets.first(), path).value<TFont *>();
    if (first)
        button->SetFont(*first);
    AddRow(into, QString(), button);
    if (!targets.isEmpty())
        OnApply([button, targets, path] {
            if (!button->Picked())
                return false;
            bool changed = false;
            for (QObject *t : targets) {
                TFont *font = ReadPath(t, path).value<TFont *>();
                if (font && !font->SameAs(*button->Font())) {
                    font->Assign(*button->Font());
                    changed = true;
                }
            }
            return changed;
        },
                   [button] { return button->Picked(); });
    return button;
}

QPushButton *TPropertyDialog::AddExpressionButton(QWidget *into, QLineEdit *edit, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(name);
    button->setMaximumWidth(30);
    connect(button, &QPushButton::clicked, this, [this, edit] {
        if (std::optional<QString> result = RunExpressionBuilder(this, edit->text()))
            edit->setText(*result);
    });
    // Beside its edit box, on the same row.
    QWidget *holder = edit->parentWidget();
    if (holder && holder->layout()) {
        auto *row = new QWidget(holder);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        if (QLayoutItem *old = holder->layout()->replaceWidget(edit, row)) {
            delete old;
            h->addWidget(edit);
            h->addWidget(button);
            return button;
        }
        delete row;
    }
    AddRow(into, QString(), button);
    return button;
}

void TPropertyDialog::DisableEditing()
{
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Leaves the OK and Cancel buttons, labels, group boxes, tab widgets and the main panel
        // enabled.
        if (child == m_ok || child == m_cancel || qobject_cast<QLabel *>(child) || qobject_cast<QGroupBox *>(child) ||
            qobject_cast<QTabWidget *>(child) || child->objectName() == QLatin1String("MainPanel"))
            continue;
        // Only input widgets are disabled. Their containers stay enabled, so captions and tabs
        // remain usable.
        if (qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child) ||
            qobject_cast<QComboBox *>(child) || qobject_cast<QPlainTextEdit *>(child) ||
            child->inherits("QAbstractItemView") || child->inherits("QTextEdit") || child->inherits("QMenuBar"))
            child->setEnabled(false);
    }
}

} // namespace korvel
