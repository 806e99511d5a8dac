/*
 * Drives the designer's property bar for the current selection. The bar shows a type caption, a
 * text box for a label's caption or an expression's text, a choice list of band, shape,
 * system-data or data-field options, the font name and size, the style and alignment buttons, the
 * position in the report's units and a list of element names. The bar takes over the engine's
 * show-info callback; on each call ShowInfo refills whatever has changed. Edits are written back
 * into the element through Qt properties, then the report is marked modified and the engine
 * refreshed. Keystrokes in the text box are gathered into one pending undo step, which
 * CommitTyping keeps or drops. Any mouse press elsewhere, any choice and any change of selection
 * commits that step first.
 */
#include "designer/window/propertybar.h"

#include "designer/dialogs/bandreplace.h"
#include "designer/engine/elementsettings.h"
#include "designer/engine/reportdesigner.h"
#include "designer/engine/uniquenames.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/band.h"
#include "report/design/designreport.h"
#include "report/graphics.h"
#include "report/printable.h"
#include "report/units.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace korvel {

namespace {

// One row of the kind table: the element kind, the class base name that identifies it, and the
// message key of its type caption.
struct KindText
{
    TPropertyBarKind kind;
    const char *baseName;
    const char *typeKey;
};

// Compared with the element's class name without its "TKRDesign" prefix.
const KindText kinds[] = {
    {TPropertyBarKind::Label, "Label", "Label"},
    {TPropertyBarKind::Expression, "Expr", "Expression"},
    {TPropertyBarKind::ChildBand, "ChildBand", "Childband"},
    {TPropertyBarKind::Subdetail, "Subdetail", "Subdetailband"},
    {TPropertyBarKind::GroupBand, "Group", "Groupband"},
    {TPropertyBarKind::Band, "Band", "Band"},
    {TPropertyBarKind::Band, "Loopband", "Band"},
    {TPropertyBarKind::Band, "Stringsband", "Band"},
    {TPropertyBarKind::DataText, "DBText", "Datafield"},
    {TPropertyBarKind::Memo, "Memo", "Memo"},
    {TPropertyBarKind::DataImage, "DBImage", "Image datafield"},
    {TPropertyBarKind::Image, "Image", "Image"},
    {TPropertyBarKind::Shape, "Shape", "Shape"},
    {TPropertyBarKind::SystemData, "Sysdata", "Systemfield"},
    {TPropertyBarKind::RichText, "Richtext", "Richtext"},
    {TPropertyBarKind::DataRichText, "DBRichtext", "Richtext datafield"},
    {TPropertyBarKind::Chart, "TeeChart", "Chart"},
};

// Returns the message key of the first row with this kind; the three Band rows share one key. None
// and Other have no row and give an empty key.
const char *typeKeyOf(TPropertyBarKind kind)
{
    for (const KindText &k : kinds)
        if (k.kind == kind)
            return k.typeKey;
    return "";
}

// The band kinds of the choice list in their order; the first eight are
// band types, the last two other band classes.
const char *const bandKeys[] = {"BandColumnheader", "BandDetail", "BandGroupfooter", "BandGroupheader",
                                "BandPageheader", "BandPagefooter", "BandSummary", "BandTitle",
                                "BandLoopband", "BandStringsband"};
// Parallel to the first eight band keys: position i in the choice list means bandTypes[i].
// Reordering one array without the other would change what a choice sets.
const TKRBandType bandTypes[] = {rbColumnHeader, rbDetail, rbGroupFooter, rbGroupHeader,
                                 rbPageHeader, rbPageFooter, rbSummary, rbTitle};

// Shape keys and types are parallel arrays, and choice index i picks shapeTypes[i]. Round
// rectangles have no entry of their own.
const char *const shapeKeys[] = {"ShapeCircle", "ShapeHorizontalLine", "ShapeRectangle",
                                 "ShapeLeftRightLines", "ShapeTopBottomLines", "ShapeVerticalLine"};
const TKRShapeType shapeTypes[] = {TKREnums::krsCircle, TKREnums::krsHorLine, TKREnums::krsRectangle,
                                   TKREnums::krsRightAndLeft, TKREnums::krsTopAndBottom, TKREnums::krsVertLine};

// System-data keys and types pair up the same way: seven entries, index for index.
const char *const sysdataKeys[] = {"SysdataDate", "SysdataTime", "SysdataDateTime", "SysdataDetailcounter",
                                   "SysdataDetailnumber", "SysdataPagenumber", "SysdataReporttitle"};
const TKREnums::TKRSysDataType sysdataTypes[] = {TKREnums::krsDate, TKREnums::krsTime, TKREnums::krsDateTime,
                                                 TKREnums::krsDetailCount, TKREnums::krsDetailNo,
                                                 TKREnums::krsPageNumber, TKREnums::krsReportTitle};

// Returns the element's font object, read through its Font property. Returns null when the object
// is null, has no such property, or the property holds no TFont.
TFont *fontOf(const QObject *o)
{
    if (!o || o->metaObject()->indexOfProperty("Font") < 0)
        return nullptr;
    return qobject_cast<TFont *>(o->property("Font").value<QObject *>());
}

// Reads an enum property as an integer. A missing property reads as 0, which is why the alignment
// check in FillBar tests hasProperty first.
int enumProperty(const QObject *o, const char *name)
{
    return o->property(name).toInt();
}

bool hasProperty(const QObject *o, const char *name)
{
    return o && o->metaObject()->indexOfProperty(name) >= 0;
}

// Returns the dataset a data element is bound to. Returns null when the element has no DataSet
// property or the property holds no TDataSet.
TDataSet *datasetOf(const QObject *o)
{
    if (!hasProperty(o, "DataSet"))
        return nullptr;
    return qobject_cast<TDataSet *>(o->property("DataSet").value<QObject *>());
}

} // namespace

// Matches the base name against the table without regard to case, and the first matching row wins.
// For example, an element whose base name is "dbtext" is DataText. A null element is None; a name
// that matches no row is Other.
TPropertyBarKind PropertyBarKindOf(const QObject *element)
{
    if (!element)
        return TPropertyBarKind::None;
    const QString base = DesignBaseName(element);
    for (const KindText &k : kinds)
        if (base.compare(QLatin1String(k.baseName), Qt::CaseInsensitive) == 0)
            return k.kind;
    return TPropertyBarKind::Other;
}

// Returns the pixel value followed, in brackets, by the value in the report's units with two
// decimals and the unit suffix. For units other than mm, inches and characters, only the pixel
// number is returned.
QString PositionText(int pixels, TKRUnit units, int zoom, bool horizontal, double fontSize)
{
    QString suffix;
    switch (units) {
    case TKRUnit::MM: suffix = QStringLiteral(" mm"); break;
    case TKRUnit::Inches: suffix = QStringLiteral(" Inches"); break;
    case TKRUnit::Characters: suffix = QStringLiteral(" Chars"); break;
    default: return QString::number(pixels);
    }
    // A zero or negative zoom counts as 100, so the division below never divides by zero.
    if (zoom <= 0)
        zoom = 100;
    // Pixels are taken at 96 per inch, turned into a native unit of 254 per inch, and divided by
    // the zoom factor. For example, 96 pixels at zoom 200 give 96 * 254 / 96 * 100 / 200 = 127.
    const double native = pixels * 254.0 / 96.0 * 100.0 / zoom;
    TKRUnitScale scale;
    scale.units = units;
    scale.fontSize = fontSize;
    const double value = NativeToUnits(native, scale, horizontal);
    return QStringLiteral("%1 (%2%3)").arg(pixels).arg(QString::number(value, 'f', 2), suffix);
}

// The callback runs before the base class opens the popup, so the owner can refill the list first
// and the popup shows current names.
void TElementsComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

// Takes over the engine's info callback and detaches the engine's own position labels. It then
// connects only the controls that are present, since any entry in Controls may be null, and fills
// the bar once through Refresh.
TDesignerPropertyBar::TDesignerPropertyBar(TKRepDesigner *engine, const Controls &controls, QObject *parent)
    : QObject(parent), m_engine(engine), m_c(controls)
{
    m_engine->OnShowInfo = [this](QObject *element, QString &text) { ShowInfo(element, text); };
    // The engine writes plain pixel numbers into labels it was given: the
    // bar writes them itself, with the units.
    m_engine->InfoXPosLabel = nullptr;
    m_engine->InfoYPosLabel = nullptr;
    m_engine->InfoPosLabelDivider = nullptr;
    if (m_c.edit) {
        connect(m_c.edit, &QLineEdit::textChanged, this, &TDesignerPropertyBar::TextEdited);
        connect(m_c.edit, &QLineEdit::editingFinished, this, &TDesignerPropertyBar::CommitTyping);
    }
    if (m_c.choice)
        connect(m_c.choice, &QComboBox::activated, this, &TDesignerPropertyBar::Choose);
    if (m_c.fontSize && m_c.fontSize->lineEdit())
        m_c.fontSize->lineEdit()->installEventFilter(this);
    // Only a TElementsComboBox gets the refill-on-open hook; a plain combo box keeps what ShowInfo
    // last put in it. After the refill the current entry is restored by its text, or cleared when
    // that text is no longer in the list.
    if (auto *chooser = qobject_cast<TElementsComboBox *>(m_c.elements)) {
        chooser->OnDropDown = [this] {
            const QString current = m_c.elements->currentText();
            m_c.elements->clear();
            m_c.elements->addItems(ElementNames());
            m_c.elements->setCurrentIndex(m_c.elements->findText(current));
        };
    }
    // textActivated passes the name rather than an index, so picking an entry still works after
    // the list has been rebuilt.
    if (m_c.elements)
        connect(m_c.elements, &QComboBox::textActivated, this, [this](const QString &name) { ChooseElement(name); });
    // A press anywhere but in the text box ends a typing step before the
    // press does anything else, so the next command gets its own step.
    qApp->installEventFilter(this);
    Refresh();
}

// Removes what the constructor installed: the application-wide event filter and, while the engine
// is still there, the show-info callback.
TDesignerPropertyBar::~TDesignerPropertyBar()
{
    qApp->removeEventFilter(this);
    if (m_engine && m_engine->OnShowInfo)
        m_engine->OnShowInfo = nullptr;
}

// Returns the engine's report widget, which can be null; callers check for that.
QWidget *TDesignerPropertyBar::Report() const
{
    return m_engine->KReport();
}

// Sees every event of the application. A mouse press on any widget other than the text box commits
// pending typing. Return or Enter in the font-size box applies the size, moves focus on and is
// swallowed, so the combo box does not act on the key as well.
bool TDesignerPropertyBar::eventFilter(QObject *watched, QEvent *event)
{
    // Events pass straight through while there is no engine.
    if (!m_engine)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && m_typing && watched != m_c.edit && watched->isWidgetType())
        CommitTyping();
    if (m_c.fontSize && watched == m_c.fontSize->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only whole numbers: "10.5" or "12a" change nothing.
            m_engine->SetFontSize(m_c.fontSize->currentText());
            // Moving focus away lets later show-info calls update the size box again, because
            // FillFonts leaves that box alone while it has focus.
            if (QWidget *next = m_c.fontSize->nextInFocusChain())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Forgetting the shown selection makes the next show-info call treat the selection as changed and
// refill the whole bar.
void TDesignerPropertyBar::Refresh()
{
    m_shown.clear();
    m_engine->ShowPositionInfo();
}

// Called by the engine; it overwrites the engine's text with the bar's own description. The bar is
// refilled only when the selection differs from the last one shown (same pointers in the same
// order), or when an empty selection still shows an element kind or a blank type caption. Fonts,
// position and the element list are updated on every call.
void TDesignerPropertyBar::ShowInfo(QObject *, QString &text)
{
    const QList<QWidget *> selection = m_engine->SelectionList();
    QList<QPointer<QWidget>> now;
    for (QWidget *w : selection)
        now.append(w);
    const bool changed = now != m_shown || (m_shown.isEmpty() && m_kind != TPropertyBarKind::None) ||
                         (m_shown.isEmpty() && m_c.typeLabel && m_c.typeLabel->text().isEmpty());
    // Only a single-element selection gets the text box, the choice list and the position. With
    // none or several selected, element is null and FillBar shows neither control.
    QWidget *element = selection.size() == 1 ? selection.first() : nullptr;
    if (changed) {
        // Typing for the previous element is committed before the bar switches, so that element's
        // undo step holds only its own edit.
        CommitTyping();
        m_shown = now;
        FillBar(element, int(selection.size()));
    }
    FillFonts(selection);
    ShowPosition(element, int(selection.size()));
    text = element ? Description(element) : QString();
    if (m_c.elements) {
        const QString name = element ? element->objectName() : QString();
        int index = m_c.elements->findText(name);
        // A name missing from the list means the list is out of date, so the list is rebuilt
        // before the name is looked up again. An empty name clears the current entry.
        if (!name.isEmpty() && index < 0) {
            m_c.elements->clear();
            m_c.elements->addItems(ElementNames());
            index = m_c.elements->findText(name);
        }
        m_c.elements->setCurrentIndex(name.isEmpty() ? -1 : index);
    }
    if (AfterShowInfo)
        AfterShowInfo();
}

// Sets m_filling while writing into the controls, so TextEdited and Choose ignore the signals this
// causes. The kind decides which control is shown and what it lists. selected stays -1 when the
// element's value matches no entry, which leaves the choice blank.
void TDesignerPropertyBar::FillBar(QWidget *element, int count)
{
    m_filling = true;
    m_element = element;
    m_kind = element ? PropertyBarKindOf(element) : TPropertyBarKind::None;
    bool showEdit = false;
    bool showChoice = false;
    QString editText;
    QStringList entries;
    int selected = -1;
    switch (m_kind) {
    case TPropertyBarKind::Label:
        showEdit = true;
        editText = element->property("Caption").toString();
        break;
    case TPropertyBarKind::Expression:
        showEdit = true;
        editText = element->property("Expression").toString();
        break;
    case TPropertyBarKind::Band: {
        showChoice = true;
        for (const char *key : bandKeys)
            entries << m_engine->Message(QString::fromLatin1(key));
        // Loop and strings bands are recognised by class and sit at choice positions 8 and 9;
        // other bands are matched by their BandType among the first eight.
        const QString base = DesignBaseName(element);
        if (base.compare(QLatin1String("Loopband"), Qt::CaseInsensitive) == 0)
            selected = 8;
        else if (base.compare(QLatin1String("Stringsband"), Qt::CaseInsensitive) == 0)
            selected = 9;
        else {
            const int type = enumProperty(element, "BandType");
            for (int i = 0; i < 8; ++i)
                if (bandTypes[i] == type)
                    selected = i;
        }
        break;
    }
    case TPropertyBarKind::DataText:
    case TPropertyBarKind::DataImage:
    case TPropertyBarKind::DataRichText: {
        showChoice = true;
        QString current;
        // The entries are the dataset's field captions. The bound field is found by name, without
        // regard to case, and is selected by its caption.
        entries = FieldCaptions(element, &current);
        selected = int(entries.indexOf(current));
        break;
    }
    case TPropertyBarKind::Shape: {
        showChoice = true;
        for (const char *key : shapeKeys)
            entries << m_engine->Message(QString::fromLatin1(key));
        int shape = enumProperty(element, "Shape");
        if (shape == TKREnums::krsRoundRect)
            shape = TKREnums::krsRectangle; // both show as "Rechthoek"
        for (int i = 0; i < 6; ++i)
            if (shapeTypes[i] == shape)
                selected = i;
        break;
    }
    case TPropertyBarKind::SystemData: {
        showChoice = true;
        for (const char *key : sysdataKeys)
            entries << m_engine->Message(QString::fromLatin1(key));
        const int data = enumProperty(element, "Data");
        for (int i = 0; i < 7; ++i)
            if (sysdataTypes[i] == data)
                selected = i;
        break;
    }
    default:
        break;
    }
    if (m_c.typeLabel) {
        QString caption;
        // The caption is "Report" with nothing selected and the kind's message for one recognised
        // element. It is empty for several elements or an element of kind Other.
        if (count == 0)
            caption = QStringLiteral("Report");
        else if (element && m_kind != TPropertyBarKind::Other)
            caption = m_engine->Message(QString::fromLatin1(typeKeyOf(m_kind)));
        m_c.typeLabel->setText(caption);
    }
    // Either settings flag locks the text box and the choice list for this element; both are also
    // locked whenever editing is off.
    const bool blocked = element && (m_engine->ElementSettings()->Flag(element, TElementSettings::BlockChange) ||
                                     m_engine->ElementSettings()->Flag(element, TElementSettings::BlockEdit));
    const bool enabled = m_engine->EditingEnabled() && !blocked;
    if (m_c.edit) {
        m_c.edit->setText(editText);
        m_c.edit->setVisible(showEdit);
        m_c.edit->setEnabled(enabled);
        // The text as filled is the baseline that CommitTyping compares against to decide whether
        // the typing changed anything.
        m_textBefore = editText;
    }
    if (m_c.choice) {
        m_c.choice->clear();
        m_c.choice->addItems(entries);
        m_c.choice->setCurrentIndex(selected);
        m_c.choice->setVisible(showChoice);
        m_c.choice->setEnabled(enabled);
    }
    // The text alignment of the one element, when it has one.
    TKRSpeedButtons *buttons = m_engine->SpeedButtons();
    // Alignment 0 presses the left button, 1 the right and 2 the centre. -1, meaning no single
    // element or no Alignment property, releases all three.
    const int alignment = element && hasProperty(element, "Alignment") ? enumProperty(element, "Alignment") : -1;
    buttons->SetDown(QStringLiteral("TextLeftAlign"), alignment == 0);
    buttons->SetDown(QStringLiteral("TextRightAlign"), alignment == 1);
    buttons->SetDown(QStringLiteral("TextCenter"), alignment == 2);
    // The alignment buttons are usable for any non-empty selection, including several elements,
    // while editing is on.
    for (const char *name : {"TextLeftAlign", "TextRightAlign", "TextCenter"})
        buttons->SetEnabled(QString::fromLatin1(name), m_engine->EditingEnabled() && count > 0);
    m_filling = false;
}

// Shows the font shared by those selected elements that have one, or the report's font when
// nothing is selected. Name and size are shown only when every source agrees, and a style button
// is down only when every source has that style. With no source, the controls keep what they
// showed before.
void TDesignerPropertyBar::FillFonts(const QList<QWidget *> &selection)
{
    QList<const QObject *> sources;
    for (QWidget *w : selection)
        if (fontOf(w))
            sources.append(w);
    if (selection.isEmpty() && Report())
        sources.append(Report());
    if (sources.isEmpty())
        return;
    const TFont *first = fontOf(sources.first());
    bool sameName = true, sameSize = true;
    TFontStyles common = first->Style();
    for (const QObject *o : sources) {
        const TFont *f = fontOf(o);
        sameName = sameName && f->Name() == first->Name();
        sameSize = sameSize && f->Size() == first->Size();
        common &= f->Style();
    }
    if (m_c.fontName) {
        // Signals are blocked so that showing the font emits no change signals from the combo box.
        const QSignalBlocker block(m_c.fontName);
        int index = m_c.fontName->findText(first->Name());
        // A shared font name missing from the list is added so that it can still be shown.
        if (sameName && index < 0 && !first->Name().isEmpty()) {
            m_c.fontName->addItem(first->Name());
            index = m_c.fontName->count() - 1;
        }
        m_c.fontName->setCurrentIndex(sameName ? index : -1);
    }
    // Left alone while the user is typing in the size box, so a refresh does not overwrite the
    // typed value.
    if (m_c.fontSize && !(m_c.fontSize->lineEdit() && m_c.fontSize->lineEdit()->hasFocus())) {
        const QSignalBlocker block(m_c.fontSize);
        m_c.fontSize->setCurrentText(sameSize ? QString::number(first->Size()) : QString());
    }
    TKRSpeedButtons *buttons = m_engine->SpeedButtons();
    buttons->SetDown(QStringLiteral("FontBold"), common.testFlag(TKREnums::fsBold));
    buttons->SetDown(QStringLiteral("FontItalic"), common.testFlag(TKREnums::fsItalic));
    buttons->SetDown(QStringLiteral("FontUnderline"), common.testFlag(TKREnums::fsUnderline));
}

// The position is shown only for a single element that is not a band; otherwise both labels are
// cleared and the divider is hidden. A missing report or font falls back to millimetres, zoom 100
// and font size 10.
void TDesignerPropertyBar::ShowPosition(QWidget *element, int count)
{
    const bool printable = count == 1 && element && !qobject_cast<TKRCustomBand *>(element);
    QString x, y;
    if (printable) {
        auto *report = qobject_cast<TCustomKorvelRep *>(Report());
        const TKRUnit units = report ? report->Units() : TKRUnit::MM;
        const int zoom = report && report->Zoom() > 0 ? report->Zoom() : 100;
        const TFont *font = fontOf(report);
        const double size = font ? font->Size() : 10;
        x = PositionText(element->x(), units, zoom, true, size);
        y = PositionText(element->y(), units, zoom, false, size);
    }
    if (m_c.xPos)
        m_c.xPos->setText(x);
    if (m_c.yPos)
        m_c.yPos->setText(y);
    if (m_c.divider)
        m_c.divider->setVisible(printable);
}

// Returns the captions of all fields of the element's dataset, in field order, and writes the
// bound field's caption through selected when it is given. With no dataset the list is empty and
// selected is left as it was.
QStringList TDesignerPropertyBar::FieldCaptions(const QWidget *element, QString *selected) const
{
    QStringList captions;
    TDataSet *dataset = datasetOf(element);
    if (!dataset)
        return captions;
    const QString bound = element->property("DataField").toString();
    for (TField *field : dataset->Fields()) {
        captions << field->DisplayLabel();
        if (selected && field->FieldName().compare(bound, Qt::CaseInsensitive) == 0)
            *selected = field->DisplayLabel();
    }
    return captions;
}

// Writes each keystroke straight into the element's Caption or Expression. Does nothing while the
// bar fills itself, with no element, with editing off, for other kinds, or when the text already
// matches.
void TDesignerPropertyBar::TextEdited(const QString &text)
{
    if (m_filling || !m_element || !m_engine->EditingEnabled())
        return;
    const char *property = m_kind == TPropertyBarKind::Label        ? "Caption"
                           : m_kind == TPropertyBarKind::Expression ? "Expression"
                                                                    : nullptr;
    if (!property || m_element->property(property).toString() == text)
        return;
    if (!m_typing) {
        // The state before the first key; pushed once when the edit ends.
        m_typing = true;
        // The undo depth is applied before the pending snapshot is taken. Nothing is taken if a
        // step is already pending, so a run of keystrokes shares one step.
        if (m_engine->UndoEnabled() && !m_engine->UndoStack().HasPending()) {
            m_engine->UndoStack().SetUndoLevels(m_engine->UndoLevels());
            m_engine->UndoStack().TakePending();
        }
    }
    m_element->setProperty(property, text);
    m_element->update();
    m_engine->MarkModified(true); // no step of its own while one is pending
    m_engine->Refresh();
}

// Ends a typing run. If the text differs from the baseline, the pending step becomes one undo
// step; otherwise it is dropped, so typing "ab" and deleting it again leaves no step. The current
// text then becomes the new baseline.
void TDesignerPropertyBar::CommitTyping()
{
    if (!m_typing || !m_engine)
        return;
    m_typing = false;
    TDesignUndoStack &undo = m_engine->UndoStack();
    // m_typing is already cleared, so a run with no pending step, such as with undo off, also ends
    // here.
    if (!undo.HasPending())
        return;
    const bool changed = m_c.edit && m_c.edit->text() != m_textBefore;
    if (changed)
        undo.CommitPending();
    else
        undo.DiscardPending();
    m_textBefore = m_c.edit ? m_c.edit->text() : QString();
    m_engine->UpdateSelectionState();
}

// Applies a choice-list pick to the element shown. Each case returns early when the pick equals
// the current value. Otherwise the case marks the report modified and sets the property, and the
// shared tail repaints, refreshes and forces the next show-info call to refill the bar.
void TDesignerPropertyBar::Choose(int index)
{
    // A local copy, because replacing a band below hands back a different element.
    QWidget *element = m_element;
    if (m_filling || !element || index < 0 || !m_engine->EditingEnabled())
        return;
    CommitTyping();
    switch (m_kind) {
    case TPropertyBarKind::Band: {
        const QString base = DesignBaseName(element);
        const QString wanted = index == 8   ? QStringLiteral("TKRDesignLoopband")
                               : index == 9 ? QStringLiteral("TKRDesignStringsband")
                                            : QStringLiteral("TKRDesignBand");
        const QString current = QStringLiteral("TKRDesign") + base;
        // Same class and, for ordinary bands, the same band type: there is nothing to change.
        if (index < 8 && current.compare(wanted, Qt::CaseInsensitive) == 0 &&
            enumProperty(element, "BandType") == bandTypes[index])
            return;
        if (index >= 8 && current.compare(wanted, Qt::CaseInsensitive) == 0)
            return;
        m_engine->MarkModified(true);
        // Moving between ordinary, loop and strings bands needs an object of the wanted class to
        // replace the old one. If ReplaceBand returns none, the choice ends here.
        if (current.compare(wanted, Qt::CaseInsensitive) != 0) {
            auto *band = qobject_cast<TKRCustomBand *>(element);
            TKRCustomBand *replaced = band ? ReplaceBand(*m_engine, band, wanted) : nullptr;
            if (!replaced)
                return;
            element = replaced;
        }
        // Loop and strings bands keep their band type; only the first eight entries set one.
        if (index < 8)
            element->setProperty("BandType", int(bandTypes[index]));
        if (auto *report = m_engine->KReport()) {
            report->ArrangeBands();
            report->update();
        }
        m_engine->SetSelection(true, element);
        break;
    }
    case TPropertyBarKind::DataText:
    case TPropertyBarKind::DataImage:
    case TPropertyBarKind::DataRichText: {
        TDataSet *dataset = datasetOf(element);
        if (!dataset)
            return;
        // The field is found by caption, and the first field whose display label matches wins. A
        // DataText element also takes that caption as its own Caption.
        const QString caption = m_c.choice->itemText(index);
        for (TField *field : dataset->Fields()) {
            if (field->DisplayLabel() != caption)
                continue;
            m_engine->MarkModified(true);
            element->setProperty("DataField", field->FieldName());
            if (m_kind == TPropertyBarKind::DataText)
                element->setProperty("Caption", caption);
            break;
        }
        break;
    }
    case TPropertyBarKind::Shape: {
        // The index is checked against the six shape entries before the array is read.
        if (index >= 6)
            return;
        int shape = shapeTypes[index];
        const int current = enumProperty(element, "Shape");
        // "Rechthoek" stands for both rectangles: a rounded one stays rounded.
        if (shape == TKREnums::krsRectangle && current == TKREnums::krsRoundRect)
            return;
        if (shape == current)
            return;
        m_engine->MarkModified(true);
        element->setProperty("Shape", shape);
        break;
    }
    case TPropertyBarKind::SystemData: {
        // The index is checked against the seven system-data entries before the array is read.
        if (index >= 7 || enumProperty(element, "Data") == sysdataTypes[index])
            return;
        m_engine->MarkModified(true);
        element->setProperty("Data", int(sysdataTypes[index]));
        break;
    }
    default:
        return;
    }
    element->update();
    m_engine->Refresh();
    if (QWidget *parent = element->parentWidget())
        parent->update();
    // Forgets the shown selection so that the next show-info call refills the bar with the new
    // values, for example a replaced band's class.
    m_shown.clear();
    m_engine->UpdateSelectionState();
}

// Builds the status text for one element: its kind, name and kind-specific details, then its
// position in pixels. For example, a label named Label1 at 40,16 gives "Label Label1  [Position:
// 40/16]". Bands return without the position, and kinds with no case get only the position.
QString TDesignerPropertyBar::Description(const QWidget *element) const
{
    if (!element)
        return QString();
    const QString name = element->objectName();
    const QString position = QStringLiteral("  [Position: %1/%2]").arg(element->x()).arg(element->y());
    const auto fieldCaption = [](TDataSet *dataset, const QString &field) {
        // A field missing from the dataset is shown by its bound name.
        TField *f = dataset ? dataset->FindField(field) : nullptr;
        return f ? f->DisplayLabel() : field;
    };
    QString text;
    switch (PropertyBarKindOf(element)) {
    case TPropertyBarKind::Memo:
        text = QStringLiteral("Memo ") + name;
        break;
    case TPropertyBarKind::DataImage: {
        TDataSet *dataset = datasetOf(element);
        text = QStringLiteral("Database image ") + name;
        if (dataset)
            text += QStringLiteral(" (Field:%1, Database:%2)")
                        .arg(fieldCaption(dataset, element->property("DataField").toString()), dataset->objectName());
        break;
    }
    case TPropertyBarKind::Image:
        text = QStringLiteral("Image %1 (Filename:%2)").arg(name, element->property("Filename").toString());
        break;
    case TPropertyBarKind::Shape: {
        const int shape = enumProperty(element, "Shape");
        QString caption;
        for (int i = 0; i < 6; ++i)
            if (shapeTypes[i] == (shape == TKREnums::krsRoundRect ? int(TKREnums::krsRectangle) : shape))
                caption = m_engine->Message(QString::fromLatin1(shapeKeys[i]));
        text = QStringLiteral("Shape %1 (%2)").arg(name, caption);
        break;
    }
    case TPropertyBarKind::SystemData: {
        const int data = enumProperty(element, "Data");
        QString caption;
        for (int i = 0; i < 7; ++i)
            if (sysdataTypes[i] == data)
                caption = m_engine->Message(QString::fromLatin1(sysdataKeys[i]));
        text = QStringLiteral("Systemdata %1 (Data:%2)").arg(name, caption);
        break;
    }
    case TPropertyBarKind::Band:
    case TPropertyBarKind::ChildBand:
    case TPropertyBarKind::Subdetail:
    case TPropertyBarKind::GroupBand: {
        const int type = enumProperty(element, "BandType");
        QString caption;
        const QMetaEnum types = QMetaEnum::fromType<TKREnums::TKRBandType>();
        const QString typeName = QString::fromLatin1(types.valueToKey(type)).mid(2); // rbDetail -> Detail
        // The trimmed name is looked up as "Band" plus the name, the same message keys the band
        // choice list uses.
        caption = m_engine->Message(QStringLiteral("Band") + typeName);
        return QStringLiteral("Band %1 (Bandtype:%2)").arg(name, caption);
    }
    case TPropertyBarKind::DataText: {
        TDataSet *dataset = datasetOf(element);
        text = QStringLiteral("Datafield ") + name;
        if (dataset)
            text += QStringLiteral(" (Field:%1, Database:%2)")
                        .arg(fieldCaption(dataset, element->property("DataField").toString()), dataset->objectName());
        break;
    }
    case TPropertyBarKind::Expression:
        text = QStringLiteral("Expression %1 : %2").arg(name, element->property("Expression").toString());
        break;
    case TPropertyBarKind::Label:
        text = QStringLiteral("Label ") + name;
        break;
    default:
        break;
    }
    return text + position;
}

// Returns the names of the report and of every named band or printable element beneath it, without
// duplicates and sorted without regard to case. Unnamed widgets are left out, and no report gives
// an empty list.
QStringList TDesignerPropertyBar::ElementNames() const
{
    QStringList names;
    QWidget *report = Report();
    if (!report)
        return names;
    if (!report->objectName().isEmpty())
        names << report->objectName();
    for (QWidget *w : report->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty())
            continue;
        if (qobject_cast<TKRCustomBand *>(w) || qobject_cast<TKRPrintable *>(w))
            names << w->objectName();
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Selects an element by name. The report's own name clears the selection; otherwise the first band
// or printable element with that object name is selected. Returns false for an empty name, no
// report or no match.
bool TDesignerPropertyBar::ChooseElement(const QString &name)
{
    QWidget *report = Report();
    if (!report || name.isEmpty())
        return false;
    CommitTyping();
    if (name == report->objectName()) {
        m_engine->ClearSelection();
        return true;
    }
    // findChildren searches every level below the report, so elements inside bands are found too.
    for (QWidget *w : report->findChildren<QWidget *>(name)) {
        if (qobject_cast<TKRCustomBand *>(w) || qobject_cast<TKRPrintable *>(w)) {
            m_engine->SetSelection(true, w);
            return true;
        }
    }
    return false;
}

} // namespace korvel
