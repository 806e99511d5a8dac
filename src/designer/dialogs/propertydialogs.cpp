/*
 * Builds the designer's property dialogs: one per element class, and separate ones for several
 * selected elements, for frames, for a data field's value map and for a strings band's items.
 * DialogChoices maps element classes to a dialog class, caption, language section and help
 * context; CreatePropertyDialog finds the entry with ChooseDialog, creates a TPropertyDialog and
 * runs the matching build function, which adds controls through a Builder and binds each to a
 * property of the element. finish runs a dialog and, only after OK with pending changes, marks the
 * undo point, applies the bindings, flags the report modified and refreshes the engine. Structural
 * changes such as a new or replaced band are OnApply steps, so Cancel adds nothing.
 */
#include "designer/dialogs/propertydialogs.h"

#include "designer/dialogs/bandreplace.h"
#include "designer/engine/componenteditor.h"
#include "designer/engine/elementsettings.h"
#include "designer/engine/uniquenames.h"
#include "expr/dialogs/environmenteditor.h"
#include "output/papersizes.h"
#include "platform/data/dataset.h"
#include "platform/userprompt.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/elements/rtf.h"
#include "report/page.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontComboBox>
#include <QMenu>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>

#include <cfenv>
#include <cmath>

namespace korvel {

// A function-local static, built on its first call; ChooseDialog hands out pointers into it, which
// stay valid for the rest of the run. Each entry's dialog class selects the build function in
// CreatePropertyDialog.
const QList<TDialogChoice> &DialogChoices()
{
    // Order matters: ChooseDialog returns the first entry whose class the element inherits, so an
    // entry for a derived class has to stand before the entry of any class it derives from.
    static const QList<TDialogChoice> choices = {
        {"TDesignKorvelReport", "TReportPropertyForm", "Rapport Instellingen", "ReportPropertyForm", 90044},
        {"TKRDesignDBText", "TDBTextPropertyForm", "Dataveld", "DBTextPropertyForm", 90028},
        {"TKRDesignShape", "TShapePropertyForm", "Vorm", "ShapePropertyForm", 90035},
        {"TKRDesignExpr", "TExpressionPropertyForm", "Expressie veld", "ExpressionPropertyForm", 90033},
        {"TKRDesignChildBand", "TChildPropertyForm", "Relatieband", "ChildPropertyForm", 90027},
        {"TKRDesignGroup", "TGroupPropertyForm", "Groepsband", "GroupPropertyForm", 90025},
        {"TKRDesignSubdetail", "TSubdetailPropertyForm", "Subdetailband", "SubdetailPropertyForm", 90024},
        {"TKRDesignRichtext", "TRichtextPropertyForm", "Richtext", "RichtextPropertyForm", 90037},
        {"TKRDesignDBRichtext", "TDBRichtextPropertyForm", "Richtext data veld", "DBRichtextPropertyForm", 90038},
        {"TKRDesignSysdata", "TSysDataPropertyForm", "Systeemveld", "SysDataPropertyForm", 90036},
        {"TKRDesignImage", "TImagePropertyForm", "Figuur", "ImagePropertyForm", 0},
        {"TKRDesignDBImage", "TDBImagePropertyForm", "Figuur uit database", "DBImagePropertyForm", 90032},
        {"TKRDesignLabel", "TLabelPropertyForm", "Label", "LabelPropertyForm", 90029},
        {"TKRDesignMemo", "TMemoPropertyForm", "Memo", "MemoPropertyForm", 90030},
        {"TKRDesignBand", "TBandPropertyForm", "Band", "BandPropertyForm", 90023},
        {"TKRDesignLoopband", "TBandPropertyForm", "Band", "BandPropertyForm", 90023},
        {"TKRDesignStringsband", "TBandPropertyForm", "Band", "BandPropertyForm", 90023},
        // The chart's own editor is small here: only "changed or not" matters.
        {"TKRDesignTeeChart", "TChartEditForm", "Grafiek", "ChartEditForm", 0},
        {"TKRDesignGrid", "TGridPropertyForm", "Raster", "GridPropertyForm", 0},
        {"TKRDesignCheckbox", "TCheckboxPropertyForm", "Checkbox", "CheckboxPropertyForm", 90033},
    };
    return choices;
}

const TDialogChoice *ChooseDialog(const QObject *element)
{
    // A null element has no dialog; neither has an element that inherits none of the listed
    // classes.
    if (!element)
        return nullptr;
    // Each class name is tried with and without the korvel:: prefix, so an element matches whether
    // its meta-object names the class inside the namespace or not.
    for (const TDialogChoice &choice : DialogChoices())
        if (element->inherits(("korvel::" + choice.elementClass).toLatin1().constData()) ||
            element->inherits(choice.elementClass.toLatin1().constData()))
            return &choice;
    return nullptr;
}

bool ChangeBlocked(TRuntimeComponentEditor &engine, const QObject *element)
{
    // Without element settings nothing is blocked.
    return engine.ElementSettings() && engine.ElementSettings()->Flag(element, TElementSettings::BlockChange);
}

QList<TKRCustomBand *> ReportBands(TRuntimeComponentEditor &engine)
{
    // The report's direct child bands, ordered by their place in the owner's component list, which
    // is the run order.
    QList<TKRCustomBand *> bands;
    // An engine whose parent control is not a report gives an empty list.
    auto *report = qobject_cast<TCustomKorvelRep *>(engine.ParentControl());
    if (!report)
        return bands;
    const QList<TKRCustomBand *> children = report->findChildren<TKRCustomBand *>(Qt::FindDirectChildrenOnly);
    // Without an owner there is no component order to follow, and the direct children come back in
    // child order.
    Component *owner = Component::from(report) ? Component::from(report)->owner() : nullptr;
    if (!owner)
        return children;
    // Component order is run order.
    for (QObject *c : owner->components())
        if (auto *band = qobject_cast<TKRCustomBand *>(c); band && children.contains(band))
            bands << band;
    // Child bands absent from the owner's components are appended after the ordered ones, so no
    // direct child band is left out.
    for (TKRCustomBand *band : children)
        if (!bands.contains(band))
            bands << band;
    return bands;
}

namespace {

using Targets = QList<QObject *>;

// Writes an object reference through the meta-object, so that typed
// properties (TKRCustomBand *, TKRBand *, TDataSet *) take it too.
bool writeReference(QObject *target, const char *property, QObject *value)
{
    // A property the target does not have gives false, without writing.
    const int index = target->metaObject()->indexOfProperty(property);
    if (index < 0)
        return false;
    const QMetaProperty p = target->metaObject()->property(index);
    QVariant v = QVariant::fromValue<QObject *>(value);
    // A non-null object has to convert to the property's own type; an object of an unrelated class
    // fails here and nothing is written.
    if (value && !v.convert(p.metaType()))
        return false;
    // For null the value becomes a default value of the property's own type, skipping the
    // conversion, which needs an object.
    if (!value)
        v = QVariant(p.metaType());
    return p.write(target, v);
}

QObject *readReference(QObject *target, const char *property)
{
    // A property that is missing reads as null.
    return target->property(property).value<QObject *>();
}

// Everything a build function needs: the dialog that receives the controls, the engine, the
// element edited and the settings. engine and settings are references, so a Builder lives only as
// long as the call that builds the dialog.
struct Builder
{
    TPropertyDialog *d;
    TRuntimeComponentEditor &engine;
    QWidget *element;
    const TDialogSettings &settings;

    // Null when the engine's parent control is not a report.
    TCustomKorvelRep *report() const { return qobject_cast<TCustomKorvelRep *>(engine.ParentControl()); }
    QString none() const { return DialogMessage(settings, QStringLiteral("None")); }

    QWidget *page(QTabWidget *tabs, const QString &name, const QString &caption)
    {
        // Each tab page gets a QFormLayout when it is made; nothing else here sets a layout on it.
        auto *w = new QWidget(tabs);
        w->setObjectName(name);
        new QFormLayout(w);
        tabs->addTab(w, caption);
        return w;
    }

    QTabWidget *tabs(const QString &name)
    {
        auto *t = new QTabWidget(d);
        t->setObjectName(name);
        // Inserting at count() appends the tab widget below what the body already holds.
        d->Body()->insertWidget(d->Body()->count(), t);
        return t;
    }

    // A list of names bound to an object reference. Candidates by name; the
    // first entry means none.
    QComboBox *reference(QWidget *into, const QString &name, const QString &caption, const char *property,
                         const QList<QObject *> &candidates, const QString &noneText = QString())
    {
        // Entry 0 holds noneText and entry i + 1 holds candidates[i]; the report shows as "Report"
        // instead of its object name.
        auto *combo = new QComboBox(d);
        combo->setObjectName(name);
        combo->addItem(noneText);
        for (QObject *c : candidates)
            combo->addItem(c == report() ? QStringLiteral("Report") : c->objectName());
        QObject *current = readReference(element, property);
        // A reference that is null or not among the candidates selects entry 0. Example: with
        // candidates A and B and B current, entry 2 is selected.
        int index = candidates.indexOf(current);
        combo->setCurrentIndex(index < 0 ? 0 : index + 1);
        d->AddRow(into, caption, combo);
        QWidget *target = element;
        d->Bind([combo] { return combo->currentIndex(); },
                [combo, candidates, target, property](const QVariant &v) {
                    const int i = v.toInt();
                    // Entry 0, or -1 from an empty selection, writes null; candidates.value gives
                    // null for an index past the end of the list.
                    writeReference(target, property, i <= 0 ? nullptr : candidates.value(i - 1));
                });
        return combo;
    }

    // The element itself is left out, so a band is not offered as its own link.
    QList<QObject *> bandsExcept(QObject *except) const
    {
        QList<QObject *> out;
        for (TKRCustomBand *band : ReportBands(engine))
            if (band != except)
                out << band;
        return out;
    }

    // Possible owners of the element: the report when it has a data set, then each band other than
    // the element, in run order.
    QList<QObject *> ownerCandidates() const
    {
        QList<QObject *> out;
        if (report() && report()->DataSet())
            out << report();
        for (TKRCustomBand *band : ReportBands(engine))
            if (band != element)
                out << band;
        return out;
    }

    QList<QObject *> dataSets() const
    {
        QList<QObject *> out;
        // The engine's data sets as plain objects, the form reference() takes.
        for (TDataSet *ds : engine.DataSets())
            out << ds;
        return out;
    }

    // With several targets the check boxes, the style list and the colour cover all of them, while
    // the width edit reads and writes only the first, which is null for an empty list.
    void frame(QWidget *into, const Targets &targets, const QString &caption = QStringLiteral("Kader"))
    {
        QGroupBox *g = d->AddGroup(QStringLiteral("FrameGroupBox"), caption, into);
        d->AddCheck(g, QStringLiteral("FrameTopCheckBox"), QStringLiteral("Boven"), targets, QStringLiteral("Frame.DrawTop"));
        d->AddCheck(g, QStringLiteral("FrameBottomCheckBox"), QStringLiteral("Onder"), targets,
                    QStringLiteral("Frame.DrawBottom"));
        d->AddCheck(g, QStringLiteral("FrameLeftCheckBox"), QStringLiteral("Links"), targets, QStringLiteral("Frame.DrawLeft"));
        d->AddCheck(g, QStringLiteral("FrameRightCheckBox"), QStringLiteral("Rechts"), targets,
                    QStringLiteral("Frame.DrawRight"));
        d->AddChoice(g, QStringLiteral("FrameStyleComboBox"), QString(), PenStyleTexts(settings), targets,
                     QStringLiteral("Frame.Style"));
        // The width takes at most two characters, with up-down limits 1…32000.
        d->AddNumber(g, QStringLiteral("FrameWidthEdit"), QStringLiteral("Wijdte"), TCharFilter::DigitsOnly, 1, 32000, 2,
                     targets.value(0), QStringLiteral("Frame.Width"));
        d->AddColor(g, QStringLiteral("FrameColorButton"), QStringLiteral("Kleur..."), targets, QStringLiteral("Frame.Color"));
    }

    void pen(QWidget *into, const Targets &t)
    {
        QGroupBox *g = d->AddGroup(QStringLiteral("PenGroupBox"), QStringLiteral("Pen"), into);
        // PenModeValues gives the pen mode of each list entry, because the list does not follow
        // the mode values' order.
        d->AddChoice(g, QStringLiteral("PenModeComboBox"), QString(), PenModeTexts(settings), t, QStringLiteral("Pen.Mode"),
                     PenModeValues());
        d->AddChoice(g, QStringLiteral("PenStyleComboBox"), QString(), PenStyleTexts(settings), t,
                     QStringLiteral("Pen.Style"));
        d->AddNumber(g, QStringLiteral("PenWidthEdit"), QStringLiteral("Wijdte"), TCharFilter::DigitsOnly, 1, 32000, 2,
                     t.value(0), QStringLiteral("Pen.Width"));
        d->AddColor(g, QStringLiteral("PenColorButton"), QStringLiteral("Kleur..."), t, QStringLiteral("Pen.Color"));
    }

    void brush(QWidget *into, const Targets &t)
    {
        QGroupBox *g = d->AddGroup(QStringLiteral("BrushGroupBox"), QStringLiteral("Borstel"), into);
        d->AddChoice(g, QStringLiteral("BrushStyleComboBox"), QString(), BrushStyleTexts(settings), t,
                     QStringLiteral("Brush.Style"));
        d->AddColor(g, QStringLiteral("BrushColorButton"), QStringLiteral("Kleur..."), t, QStringLiteral("Brush.Color"));
    }

    QComboBox *alignment(QWidget *into, const Targets &t)
    {
        // The entry index is what the Alignment property receives, so AlignmentTexts has to follow
        // the alignment values' order.
        return d->AddChoice(into, QStringLiteral("AlignmentComboBox"), QStringLiteral("&Uitlijning"), AlignmentTexts(), t,
                            QStringLiteral("Alignment"));
    }

    // Tenths of a degree shown as degrees; a value that cannot be read
    // leaves the rotation as it is.
    void rotation(QWidget *into, int maxLength)
    {
        QGroupBox *g = d->AddGroup(QStringLiteral("RotationGroupBox"), QStringLiteral("Rotatie"), into);
        // The decimal filter turns a typed "." or "," into the separator; 0…32000 are the up-down
        // limits.
        auto *edit = new TNumberEdit(TCharFilter::Decimal, 0, 32000, d);
        edit->setObjectName(QStringLiteral("DegreeEdit"));
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        // Degree holds tenths: 450 shows as 45 and 455 as 45.5, written with the locale's decimal
        // separator.
        const int tenths = element->property("Degree").toInt();
        edit->setText(tenths % 10 == 0 ? QString::number(tenths / 10) : QLocale().toString(tenths / 10.0, 'f', 1));
        d->AddRow(g, QStringLiteral("Graden"), edit);
        QWidget *target = element;
        d->Bind([edit] { return edit->text(); },
                [target](const QVariant &v) {
                    std::optional<double> degrees = ParseLength(v.toString());
                    if (!degrees)
                        return;
                    // The rounding mode is set to nearest around lrint and put back afterwards, so
                    // the caller's floating-point mode is left as it was. Example: 12.25 degrees
                    // is 122.5 tenths and becomes 122; 12.75 is 127.5 and becomes 128.
                    const int saved = std::fegetround();
                    std::fesetround(FE_TONEAREST); // a half goes to the even neighbour
                    const long tenths = std::lrint(*degrees * 10.0);
                    std::fesetround(saved);
                    target->setProperty("Degree", int(tenths));
                });
    }

    // An expression edit with its "..." button.
    QLineEdit *expression(QWidget *into, const QString &name, const QString &caption, const QString &property)
    {
        // AddText binds the edit to the property, so a result the builder puts in the edit is
        // written by that binding on OK.
        QLineEdit *edit = d->AddText(into, name, caption, element, property);
        d->AddExpressionButton(into, edit, name + QStringLiteral("Button"));
        return edit;
    }

    // A data set list and the field list that follows it.
    void dataField(QWidget *into)
    {
        const QList<QObject *> sets = dataSets();
        // The data set list is an ordinary reference binding on the DataSet property; the field
        // list below follows its selection.
        QComboBox *setCombo = reference(into, QStringLiteral("DataSetComboBox"), QStringLiteral("Dataset"), "DataSet", sets);
        auto *field = new QComboBox(d);
        field->setObjectName(QStringLiteral("DataFieldComboBox"));
        field->setEditable(true);
        // Refilling keeps the text in the box, so switching the data set does not wipe a field
        // name already chosen or typed.
        auto refill = [field, setCombo, sets] {
            const QString keep = field->currentText();
            field->clear();
            // A dataset that cannot reach its database offers no names; the
            // field can still be typed.
            if (auto *ds = qobject_cast<TDataSet *>(sets.value(setCombo->currentIndex() - 1))) {
                try {
                    field->addItems(ds->GetFieldNames());
                } catch (...) {
                }
            }
            field->setCurrentText(keep);
        };
        refill();
        // Set after the first fill, which started from an empty box, so the element's field name
        // is what the binding starts from.
        field->setCurrentText(element->property("DataField").toString());
        // Connected after the first fill: from here on each change of the data set selection
        // refills the names.
        QObject::connect(setCombo, &QComboBox::currentIndexChanged, field, refill);
        d->AddRow(into, QStringLiteral("Dataveld"), field);
        QWidget *target = element;
        d->Bind([field] { return field->currentText(); },
                [target](const QVariant &v) { target->setProperty("DataField", v.toString()); });
    }

    void font(QWidget *into, const Targets &t) { d->AddFont(into, QStringLiteral("FontButton"), t); }
    void colour(QWidget *into, const Targets &t, const QString &caption = QStringLiteral("&Kleur..."))
    {
        d->AddColor(into, QStringLiteral("ColorButton"), caption, t, QStringLiteral("Color"));
    }

    // Even and odd pages are a start page and a step of 2.
    void pageParity(QWidget *into)
    {
        QWidget *band = element;
        auto *even = new QCheckBox(QStringLiteral("Enkel bij even paginanummers"), d);
        even->setObjectName(QStringLiteral("EvenCheckBox"));
        auto *odd = new QCheckBox(QStringLiteral("Enkel bij oneven paginanummers"), d);
        odd->setObjectName(QStringLiteral("OddCheckBox"));
        const int start = band->property("StartPageNum").toInt();
        const int step = band->property("PageStep").toInt();
        even->setChecked(step == 2 && start == 2);
        odd->setChecked(step == 2 && start == 1);
        // Ticking one box clears the other, so at most one of them is ticked.
        QObject::connect(even, &QCheckBox::toggled, odd, [odd](bool on) { if (on) odd->setChecked(false); });
        QObject::connect(odd, &QCheckBox::toggled, even, [even](bool on) { if (on) even->setChecked(false); });
        d->AddRow(into, QString(), even);
        d->AddRow(into, QString(), odd);
        // Bound value: 2 for even, 1 for odd, 0 for neither. Example: a band with PageStep 2 and
        // StartPageNum 1 opens on odd and binds 1; ticking even gives 2, and OK writes
        // StartPageNum 2 and PageStep 2. A band whose pair is neither 2/2 nor 1/2 opens with both
        // clear and is written only when a box ends up ticked.
        d->Bind([even, odd] { return int(even->isChecked()) * 2 + int(odd->isChecked()); },
                [band](const QVariant &v) {
                    const int choice = v.toInt();
                    // Neither box ticked gives StartPageNum 0 and PageStep 0.
                    band->setProperty("StartPageNum", choice == 2 ? 2 : choice == 1 ? 1 : 0);
                    band->setProperty("PageStep", choice == 0 ? 0 : 2);
                });
    }

    QCheckBox *check(QWidget *into, const QString &name, const QString &caption, const QString &property)
    {
        // A single-target check bound to one property of the element.
        return d->AddCheck(into, name, caption, {element}, property);
    }

    // A band list with a button that adds a new band of that type.
    void bandWithNew(QWidget *into, const QString &name, const QString &caption, const char *property,
                     TKRBandType newType)
    {
        // The element is left out of its own list; the reference binding handles the choice of an
        // existing band.
        QList<QObject *> candidates = bandsExcept(element);
        QComboBox *combo = reference(into, name, caption, property, candidates);
        auto *button = new QPushButton(QStringLiteral("Nieuw"), d);
        button->setObjectName(name + QStringLiteral("NewButton"));
        d->AddRow(into, QString(), button);
        TRuntimeComponentEditor *eng = &engine;
        QWidget *band = element;
        // The new band is made on OK only, so that Cancel adds nothing.
        QObject::connect(button, &QPushButton::clicked, d, [combo] {
            // A second press finds CreateNew set and adds no second "(nieuw)" entry.
            if (combo->property("CreateNew").toBool())
                return;
            // CreateNew is a dynamic property on the combo, read again by the OnApply step and its
            // pending test.
            combo->setProperty("CreateNew", true);
            combo->addItem(QStringLiteral("(nieuw)"));
            combo->setCurrentIndex(combo->count() - 1);
        });
        // The band is made only when "(nieuw)" is still selected at OK; the pending function gives
        // the same answer, so the dialog counts it as a change. The "(nieuw)" entry lies past the
        // candidates, so the reference binding resolves it to null; this step writes the new band
        // into the same property.
        d->OnApply([eng, band, property, newType, combo] {
            if (!combo->property("CreateNew").toBool() || combo->currentIndex() != combo->count() - 1)
                return false;
            auto *report = qobject_cast<TCustomKorvelRep *>(eng->ParentControl());
            Component *owner = Component::from(band) ? Component::from(band)->owner() : nullptr;
            // Without a report or an owner no band is made and the step reports no change.
            if (!report || !owner)
                return false;
            // The new band gets the edited band's owner, a name UniqueDesignName makes from BAND
            // and the edited band's height; ArrangeBands then places it among the others.
            auto *fresh = new TKRDesignBand(owner, report);
            fresh->SetBandType(newType);
            fresh->setObjectName(UniqueDesignName(owner, QStringLiteral("BAND")));
            fresh->SetHeight(band->height());
            fresh->show();
            writeReference(band, property, fresh);
            report->ArrangeBands();
            return true;
        },
                    [combo] {
                        return combo->property("CreateNew").toBool() && combo->currentIndex() == combo->count() - 1;
                    });
    }
};

void buildLabel(Builder &b)
{
    // t holds the single element for the helpers that take a target list.
    const Targets t{b.element};
    b.d->AddText(nullptr, QStringLiteral("CaptionEdit"), QStringLiteral("Tekst"), b.element, QStringLiteral("Caption"));
    b.check(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatisch wijdte instellen"), QStringLiteral("AutoSize"));
    b.check(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte instellen"),
            QStringLiteral("AutoStretch"));
    b.check(nullptr, QStringLiteral("WordWrapCheckBox"), QStringLiteral("Automatisch afbreken woord"), QStringLiteral("WordWrap"));
    b.check(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), QStringLiteral("Transparent"));
    b.alignment(nullptr, t);
    // AddFont returns the button, whose caption is replaced here.
    b.d->AddFont(nullptr, QStringLiteral("FontButton"), t)->setText(QStringLiteral("&Letterype..."));
    b.colour(nullptr, t);
    // A maximum length of 0 leaves the edit's own maximum length as it is.
    b.rotation(nullptr, 0);
}

// "%DEL" at the start of the caret's line: added when absent, removed when there.
void toggleDeleteMarker(QPlainTextEdit *memo)
{
    // The cursor is a copy, so moving it to the start of the line does not move the user's caret.
    // Example: on the line "%DELName" the first four characters go and "Name" is left; on "Name"
    // the marker is put in front.
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    const QString line = cursor.block().text();
    if (line.startsWith(QLatin1String("%DEL"))) {
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 4);
        cursor.removeSelectedText();
    } else {
        cursor.insertText(QStringLiteral("%DEL"));
    }
}

// The selection seeds the builder; insertText on a cursor with a selection replaces it, so the
// result wrapped in %% takes the selection's place.
void insertExpression(QWidget *parent, QPlainTextEdit *memo)
{
    // The builder's text goes in at the caret, never through the clipboard.
    if (std::optional<QString> result = RunExpressionBuilder(parent, memo->textCursor().selectedText()))
        memo->textCursor().insertText(QStringLiteral("%%") + *result + QStringLiteral("%%"));
}

// The memo shows the string-list property one entry per line. The binding compares the text; on OK
// the setter reads the memo again and splits on newlines, so an empty memo becomes a list holding
// one empty string.
QPlainTextEdit *linesMemo(Builder &b, const QString &name, const QString &property)
{
    auto *memo = new QPlainTextEdit(b.d);
    memo->setObjectName(name);
    memo->setMinimumSize(420, 160);
    // The property name is converted to Latin-1 for the property lookup.
    const QStringList lines = b.element->property(property.toLatin1().constData()).toStringList();
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    b.d->AddRow(nullptr, QString(), memo);
    QWidget *target = b.element;
    b.d->Bind([memo] { return memo->toPlainText(); },
              [target, property, memo](const QVariant &) {
                  target->setProperty(property.toLatin1().constData(),
                                      memo->toPlainText().split(QLatin1Char('\n')));
              });
    return memo;
}

void buildMemo(Builder &b)
{
    const Targets t{b.element};
    QPlainTextEdit *memo = linesMemo(b, QStringLiteral("LinesMemo"), QStringLiteral("Lines"));
    auto *expr = new QPushButton(QStringLiteral("Expressie..."), b.d);
    expr->setObjectName(QStringLiteral("ExpressionButton"));
    // The dialog is the slot's context, so the connection ends with the dialog.
    QObject::connect(expr, &QPushButton::clicked, b.d, [d = b.d, memo] { insertExpression(d, memo); });
    b.d->AddRow(nullptr, QString(), expr);
    // The button adds or removes the %DEL marker on the caret's line, through toggleDeleteMarker.
    auto *del = new QPushButton(QStringLiteral("Verwijder lijn indien leeg"), b.d);
    del->setObjectName(QStringLiteral("DeleteLineButton"));
    QObject::connect(del, &QPushButton::clicked, b.d, [memo] { toggleDeleteMarker(memo); });
    b.d->AddRow(nullptr, QString(), del);
    b.alignment(nullptr, t);
    b.colour(nullptr, t);
    b.font(nullptr, t);
    b.check(nullptr, QStringLiteral("WordWrapCheckBox"), QStringLiteral("Automatisch afbreken woord"), QStringLiteral("WordWrap"));
    b.check(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatsch wijdte instellen"), QStringLiteral("AutoSize"));
    b.check(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"),
            QStringLiteral("AutoStretch"));
}

void buildShape(Builder &b)
{
    const Targets t{b.element};
    // The entry index is written to Shape, so the list follows the shape type's order; showFactor
    // compares the index with krsRoundRect.
    QComboBox *type = b.d->AddChoice(nullptr, QStringLiteral("TypeComboBox"), QStringLiteral("Type"),
                                     {QStringLiteral("Rechthoek"), QStringLiteral("Cirkel"), QStringLiteral("Verticale lijn"),
                                      QStringLiteral("Horizontale lijn"), QStringLiteral("Boven en onder"),
                                      QStringLiteral("Rechts en links"), QStringLiteral("Afgeronde rechthoek"),
                                      QStringLiteral("Linker diagonaal"), QStringLiteral("Rechter diagonaal")},
                                     t, QStringLiteral("Shape"));
    b.brush(nullptr, t);
    b.pen(nullptr, t);
    auto *factor = new QComboBox(b.d);
    factor->setObjectName(QStringLiteral("RoundFactorComboBox"));
    factor->setEditable(true);
    // Offers 0 and 0.1 to 0.9, written with the locale's decimal separator.
    for (int i = 0; i <= 9; ++i)
        factor->addItem(i == 0 ? QStringLiteral("0") : QLocale().toString(i / 10.0, 'f', 1));
    InstallCharFilter(factor->lineEdit(), TCharFilter::Decimal);
    const float current = b.element->property("RoundFactor").toFloat();
    // Up to six significant digits: a stored 0.3f reads back as 0.30000001 in double and shows as
    // 0.3.
    factor->setCurrentText(QLocale().toString(double(current), 'g', 6));
    b.d->AddRow(nullptr, QStringLiteral("Round edges factor"), factor);
    QWidget *target = b.element;
    b.d->Bind([factor] { return factor->currentText(); },
              [target](const QVariant &v) {
                  // A text ParseLength cannot read leaves RoundFactor as it was.
                  if (std::optional<double> f = ParseLength(v.toString()))
                      target->setProperty("RoundFactor", float(*f));
              });
    // The factor and its label show only for the rounded rectangle; the label is looked up by the
    // name RoundFactorComboBoxLabel and, when no such label exists, only the list is hidden.
    auto showFactor = [type, factor] {
        const bool round = type->currentIndex() == int(TKRShapeType::krsRoundRect);
        factor->setVisible(round);
        if (QWidget *label = factor->parentWidget()->findChild<QLabel *>(QStringLiteral("RoundFactorComboBoxLabel")))
            label->setVisible(round);
    };
    QObject::connect(type, &QComboBox::currentIndexChanged, b.d, showFactor);
    // Called once so the first state matches the shape the dialog opens with.
    showFactor();
}

void buildSysData(Builder &b)
{
    const Targets t{b.element};
    // The entry index is written to Data, so the list follows the order of that property's values.
    b.d->AddChoice(nullptr, QStringLiteral("TypeComboBox"), QStringLiteral("Type"),
                   {QStringLiteral("Tijd"), QStringLiteral("Datum"), QStringLiteral("Datum en tijd"),
                    QStringLiteral("Paginanummer"), QStringLiteral("Rapport titel"), QStringLiteral("Aantal details"),
                    QStringLiteral("Detail nummer")},
                   t, QStringLiteral("Data"));
    b.d->AddText(nullptr, QStringLiteral("TextEdit"), QStringLiteral("Tekst"), b.element, QStringLiteral("Text"));
    b.alignment(nullptr, t);
    b.check(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatisch wijdte instellen"), QStringLiteral("AutoSize"));
    b.check(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), QStringLiteral("Transparent"));
    b.colour(nullptr, t, QStringLiteral("&Kleur"));
    b.font(nullptr, t);
}

void buildImage(Builder &b)
{
    // The name is stored only with a picture read from it.
    auto *file = b.d->AddText(nullptr, QStringLiteral("FileEdit"), QStringLiteral("&File:"), nullptr, QString());
    file->setText(b.element->property("Filename").toString());
    auto *browse = new QPushButton(QStringLiteral("..."), b.d);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    QObject::connect(browse, &QPushButton::clicked, b.d, [d = b.d, file] {
        UserPrompt::FileRequest request;
        // The chooser opens in the folder of the name in the edit.
        request.folder = QFileInfo(file->text()).absolutePath();
        request.filter = QStringLiteral("Figuren (*.bmp *.png *.jpg *.jpeg *.gif)");
        if (std::optional<QString> name = userPrompt().chooseFile(d, request))
            file->setText(*name);
    });
    b.d->AddRow(nullptr, QString(), browse);
    QWidget *target = b.element;
    const QString initial = file->text();
    // The picture comes from a file the user chose (or typed) anew.
    TPropertyDialog *d = b.d;
    // Nothing is loaded when the name is empty or the same as at opening; the pending function
    // tests the same so the dialog counts a new name as a change. Filename is written only after
    // the picture loaded, so on failure the element keeps its old name too.
    b.d->OnApply([d, target, file, initial] {
        if (file->text() == initial || file->text().isEmpty())
            return false;
        QFile f(file->text());
        auto *picture = target->property("Picture").value<TPicture *>();
        if (!f.open(QIODevice::ReadOnly) || !picture || !picture->LoadFromBytes(f.readAll())) {
            // The element keeps the picture it had.
            userPrompt().message(d, QString(), QStringLiteral("Figuurbestand %1 niet gevonden !").arg(file->text()),
                                 UserPrompt::Icon::Error);
            return false;
        }
        target->setProperty("Filename", file->text());
        return true;
    },
                 [file, initial] { return file->text() != initial && !file->text().isEmpty(); });
    b.check(nullptr, QStringLiteral("StretchCheckBox"), QStringLiteral("&Stretch picture"), QStringLiteral("Stretch"));
    b.check(nullptr, QStringLiteral("CenterCheckBox"), QStringLiteral("&Centreer figuur"), QStringLiteral("Center"));
    b.check(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("A&utosize report element to fit picture"),
            QStringLiteral("AutoSize"));
}

void buildDBImage(Builder &b)
{
    b.dataField(nullptr);
    auto *align = new QComboBox(b.d);
    align->setObjectName(QStringLiteral("ImageAlignComboBox"));
    // The five entries come from the message table under the ImgAlign keys.
    for (const char *key : {"ImgAlign None", "ImgAlign Top", "ImgAlign Bottom", "ImgAlign Left", "ImgAlign Right"})
        align->addItem(DialogMessage(b.settings, QString::fromLatin1(key)));
    // The picture element keeps no alignment of its own: the list shows
    // "none" and changes nothing.
    align->setCurrentIndex(0);
    align->setEnabled(false);
    b.d->AddRow(nullptr, QString(), align);
    b.check(nullptr, QStringLiteral("StretchCheckBox"), QStringLiteral("&Figuur automatisch uitrekken"), QStringLiteral("Stretch"));
    b.check(nullptr, QStringLiteral("CenterCheckBox"), QStringLiteral("&Centreer figuur"), QStringLiteral("Center"));
}

// The common part of the data-field dialog; several elements share it.
void buildDBTextCommon(TPropertyDialog *d, const Targets &t)
{
    QCheckBox *suppress = d->AddCheck(nullptr, QStringLiteral("SuppressCheckBox"),
                                      QStringLiteral("Onderdruk printen van herhaalde waarden"), t,
                                      QStringLiteral("SuppressRepeatedValues"));
    QCheckBox *reprint = d->AddCheck(nullptr, QStringLiteral("ReprintPageCheckBox"),
                                     QStringLiteral("Opnieuw printen op nieuwe pagina"), t, QStringLiteral("ReprintOnNewPage"));
    d->AddCheck(nullptr, QStringLiteral("ReprintGroupCheckBox"), QStringLiteral("Bij nieuwe groep afdrukken"), t,
                QStringLiteral("ReprintOnNewGroup"));
    // Reprint on a new page is offered only while suppression is on or, with targets that
    // disagree, partly on.
    auto follow = [suppress, reprint] { reprint->setEnabled(suppress->checkState() != Qt::Unchecked); };
    QObject::connect(suppress, &QCheckBox::stateChanged, reprint, follow);
    // Run once so the first state matches the property values.
    follow();
    d->AddCheck(nullptr, QStringLiteral("BlankIfZeroCheckBox"), QStringLiteral("Onderdruk het afdrukken van 0 waarden"), t,
                QStringLiteral("BlankIfZero"));
    d->AddCheck(nullptr, QStringLiteral("WordWrapCheckBox"), QStringLiteral("Automatisch afbreken woord"), t, QStringLiteral("WordWrap"));
    d->AddCheck(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), t, QStringLiteral("Transparent"));
    d->AddCheck(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatisch instellen wijdte"), t, QStringLiteral("AutoSize"));
    d->AddCheck(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"), t,
                QStringLiteral("AutoStretch"));
    d->AddChoice(nullptr, QStringLiteral("AlignmentComboBox"), QStringLiteral("&Uitlijning"), AlignmentTexts(), t,
                 QStringLiteral("Alignment"));
    d->AddFont(nullptr, QStringLiteral("FontButton"), t);
    d->AddColor(nullptr, QStringLiteral("ColorButton"), QStringLiteral("&Kleur..."), t, QStringLiteral("Color"));
}

void buildDBText(Builder &b)
{
    const Targets t{b.element};
    b.dataField(nullptr);
    buildDBTextCommon(b.d, t);
    b.d->AddText(nullptr, QStringLiteral("MaskEdit"), QStringLiteral("Getoond formaat"), b.element, QStringLiteral("Mask"));
    auto *map = new QPushButton(QStringLiteral("Map field values ..."), b.d);
    map->setObjectName(QStringLiteral("MapButton"));
    b.d->AddRow(nullptr, QString(), map);
    // The map is edited in a heap copy that the map dialog changes in place; the binding compares
    // that copy with its state at opening, so only an edited map is written back. The copy is
    // freed when the dialog is destroyed.
    auto *mapList = new QStringList(b.element->property("MapList").toStringList());
    QObject::connect(b.d, &QObject::destroyed, [mapList] { delete mapList; });
    // The settings are captured by copy, because the slot runs after this function has returned.
    QObject::connect(map, &QPushButton::clicked, b.d,
                     [d = b.d, mapList, s = b.settings] { EditValueMap(d, *mapList, s); });
    QWidget *target = b.element;
    b.d->Bind([mapList] { return *mapList; },
              [target](const QVariant &v) { target->setProperty("MapList", v.toStringList()); });
}

void buildExpression(Builder &b)
{
    const Targets t{b.element};
    b.expression(nullptr, QStringLiteral("ExpressionEdit"), QStringLiteral("Expressie"), QStringLiteral("Expression"));
    b.check(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatsch wijdte bepalen"), QStringLiteral("AutoSize"));
    b.check(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), QStringLiteral("Transparent"));
    b.check(nullptr, QStringLiteral("WordWrapCheckBox"), QStringLiteral("Automatisch afbreken woord"), QStringLiteral("WordWrap"));
    b.check(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"),
            QStringLiteral("AutoStretch"));
    b.check(nullptr, QStringLiteral("ResetCheckBox"), QStringLiteral("Reset na printen"), QStringLiteral("ResetAfterPrint"));
    // Master lists the report (when it has a data set) and the other bands, with the None text
    // from the message table as entry 0.
    b.reference(nullptr, QStringLiteral("OwnerComboBox"), QStringLiteral("Eigenaar"), "Master", b.ownerCandidates(), b.none());
    b.colour(nullptr, t);
    b.font(nullptr, t);
    b.d->AddText(nullptr, QStringLiteral("MaskEdit"), QStringLiteral("Formaat"), b.element, QStringLiteral("Mask"));
    // The rotation edit takes at most four characters here.
    b.rotation(nullptr, 4);
    b.alignment(nullptr, t);
}

void buildRichtext(Builder &b, bool fromData)
{
    const Targets t{b.element};
    if (fromData) {
        b.dataField(nullptr);
        b.alignment(nullptr, t);
        b.check(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"),
                QStringLiteral("AutoStretch"));
        b.font(nullptr, t);
        b.colour(nullptr, t);
        return;
    }
    // An element that is not a TKRRichText leaves the editor empty and is not written back.
    auto *rich = qobject_cast<TKRRichText *>(b.element);
    auto *editor = new QTextEdit(b.d);
    editor->setObjectName(QStringLiteral("RichEdit"));
    editor->setMinimumSize(460, 200);
    if (rich)
        ReadRtf(rich->Rtf(), *editor->document());
    // Cleared after loading, so that reading the element's RTF does not itself count as a change.
    editor->document()->setModified(false);
    TPropertyDialog *d = b.d;

    auto *bar = new QToolBar(d);
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto *fontName = new QFontComboBox(bar);
    fontName->setObjectName(QStringLiteral("FontNameComboBox"));
    auto *fontSize = new QComboBox(bar);
    fontSize->setObjectName(QStringLiteral("FontSizeComboBox"));
    fontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        fontSize->addItem(QString::number(size));
    // Each toolbar change builds a format holding only the changed attribute and merges it into
    // the selection or the caret's format, leaving the other attributes as they are.
    auto charFormat = [editor](const std::function<void(QTextCharFormat &)> &change) {
        QTextCharFormat format;
        change(format);
        editor->mergeCurrentCharFormat(format);
    };
    auto toggle = [bar](const QString &name, const QString &text) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        return a;
    };
    QAction *bold = toggle(QStringLiteral("BoldAction"), QStringLiteral("V"));
    QAction *italic = toggle(QStringLiteral("ItalicAction"), QStringLiteral("C"));
    QAction *underline = toggle(QStringLiteral("UnderlineAction"), QStringLiteral("O"));
    QObject::connect(bold, &QAction::toggled, d, [charFormat](bool on) {
        charFormat([on](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    QObject::connect(italic, &QAction::toggled, d,
                     [charFormat](bool on) { charFormat([on](QTextCharFormat &f) { f.setFontItalic(on); }); });
    QObject::connect(underline, &QAction::toggled, d,
                     [charFormat](bool on) { charFormat([on](QTextCharFormat &f) { f.setFontUnderline(on); }); });
    bar->addSeparator();
    const std::pair<const char *, Qt::Alignment> aligns[] = {{"Links", Qt::AlignLeft}, {"Midden", Qt::AlignHCenter},
                                                             {"Rechts", Qt::AlignRight}};
    for (const auto &[text, alignment] : aligns) {
        QAction *a = bar->addAction(QString::fromLatin1(text));
        a->setObjectName(QStringLiteral("Align") + QString::fromLatin1(text) + QStringLiteral("Action"));
        const Qt::Alignment al = alignment;
        QObject::connect(a, &QAction::triggered, d, [editor, al] { editor->setAlignment(al); });
    }
    QAction *bullets = bar->addAction(QStringLiteral("Opsomming"));
    bullets->setObjectName(QStringLiteral("BulletsAction"));
    QObject::connect(bullets, &QAction::triggered, d, [editor] {
        QTextCursor cursor = editor->textCursor();
        // Inside a list the block is taken out and its indent set to 0; outside one a disc list is
        // made, so the action switches bullets on and off.
        if (QTextList *list = cursor.currentList()) {
            QTextBlockFormat plain;
            plain.setIndent(0);
            list->remove(cursor.block());
            cursor.setBlockFormat(plain);
        } else {
            cursor.createList(QTextListFormat::ListDisc);
        }
    });
    auto *fonts = new QToolBar(d);
    fonts->setObjectName(QStringLiteral("FontBar"));
    fonts->addWidget(fontName);
    fonts->addWidget(fontSize);
    // The bar shows the format where the caret is.
    auto follow = [editor, fontName, fontSize, bold, italic, underline] {
        const QTextCharFormat f = editor->currentCharFormat();
        // Signals are blocked while the bar follows the caret; otherwise setting the font boxes
        // and the toggles would fire their handlers and merge formats back into the text.
        const QSignalBlocker q1(fontName), q2(fontSize), q3(bold), q4(italic), q5(underline);
        fontName->setCurrentFont(f.font());
        // The size is rounded for display: 10.5 points shows as 11.
        fontSize->setCurrentText(QString::number(qRound(f.font().pointSizeF())));
        bold->setChecked(f.fontWeight() >= QFont::Bold);
        italic->setChecked(f.fontItalic());
        underline->setChecked(f.fontUnderline());
    };
    QObject::connect(editor, &QTextEdit::currentCharFormatChanged, d, follow);
    follow();
    QObject::connect(fontName, &QFontComboBox::currentFontChanged, d, [charFormat](const QFont &font) {
        charFormat([font](QTextCharFormat &f) { f.setFontFamilies({font.family()}); });
    });
    QObject::connect(fontSize, &QComboBox::textActivated, d, [charFormat](const QString &text) {
        bool ok = false;
        const int points = text.toInt(&ok);
        // Text that is not a number, and sizes of 0 or less, are ignored.
        if (ok && points > 0)
            charFormat([points](QTextCharFormat &f) { f.setFontPointSize(points); });
    });
    // The text "%%expression%%" at the caret, never through the clipboard.
    auto insertExpr = [d, editor] {
        if (std::optional<QString> result = RunExpressionBuilder(d, editor->textCursor().selectedText()))
            editor->textCursor().insertText(QStringLiteral("%%") + *result + QStringLiteral("%%"));
    };
    // Here the command only adds the marker.
    auto markLine = [editor] {
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertText(QStringLiteral("%DEL"));
    };
    QAction *expr = bar->addAction(QStringLiteral("Voeg expressie toe..."));
    expr->setObjectName(QStringLiteral("InsertExpressionAction"));
    QObject::connect(expr, &QAction::triggered, d, insertExpr);
    QAction *del = bar->addAction(QStringLiteral("Verwijder lijn indien leeg"));
    del->setObjectName(QStringLiteral("DeleteLineAction"));
    QObject::connect(del, &QAction::triggered, d, markLine);
    b.d->AddRow(nullptr, QString(), bar);
    b.d->AddRow(nullptr, QString(), fonts);
    b.d->AddRow(nullptr, QString(), editor);
    QWidget *target = b.element;
    // The bound value is the document's modified flag, false after loading, so an edit turns it
    // true and OK writes the whole document back as RTF. The setter ignores the value and reads
    // the editor.
    b.d->Bind([editor] { return editor->document()->isModified(); },
              [target, editor](const QVariant &) {
                  if (auto *r = qobject_cast<TKRRichText *>(target))
                      r->SetRtf(WriteRtf(*editor->document()));
              });
    b.check(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"),
            QStringLiteral("AutoStretch"));
    b.colour(nullptr, t);

    // The editor's menus; files go through the program's file questions.
    auto *menus = new QMenuBar(d);
    menus->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menus->addMenu(QStringLiteral("&Bestand"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(QStringLiteral("&Nieuw"), editor, &QTextEdit::clear);
    file->addAction(QStringLiteral("&Open..."), d, [d, editor] {
        UserPrompt::FileRequest request;
        request.filter = QStringLiteral("Rich text (*.rtf)");
        if (std::optional<QString> name = userPrompt().chooseFile(d, request)) {
            QFile f(*name);
            if (f.open(QIODevice::ReadOnly)) {
                ReadRtf(f.readAll(), *editor->document());
                // Set after loading a file, so OK writes the loaded text even when nothing was
                // typed.
                editor->document()->setModified(true);
            }
        }
    });
    // Bewaar and Bewaar Als both ask for a name; a failed open or write shows an error and the
    // editor keeps its text.
    auto save = [d, editor] {
        UserPrompt::FileRequest request;
        request.mode = UserPrompt::FileMode::Save;
        request.filter = QStringLiteral("Rich text (*.rtf)");
        request.defaultSuffix = QStringLiteral("rtf");
        if (std::optional<QString> name = userPrompt().chooseFile(d, request)) {
            QFile f(*name);
            if (!f.open(QIODevice::WriteOnly) || f.write(WriteRtf(*editor->document())) < 0)
                userPrompt().message(d, QString(), QStringLiteral("Fout bij schrijven van %1 !").arg(*name),
                                     UserPrompt::Icon::Error);
        }
    };
    file->addAction(QStringLiteral("&Bewaar"), d, save);
    file->addAction(QStringLiteral("Bewaar &Als..."), d, save);
    // The text prints with the report; a separate print of the editor's
    // text is not offered here.
    file->addAction(QStringLiteral("&Afdrukken"))->setEnabled(false);
    // Einde closes the dialog as Cancel, so no binding is applied.
    file->addAction(QStringLiteral("E&inde"), d, &QDialog::reject);
    QMenu *edit = menus->addMenu(QStringLiteral("&Bewerk"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(QStringLiteral("&Ongedaan"), editor, &QTextEdit::undo);
    edit->addAction(QStringLiteral("Kni&p"), editor, &QTextEdit::cut);
    edit->addAction(QStringLiteral("&Kopieer"), editor, &QTextEdit::copy);
    edit->addAction(QStringLiteral("&Plakken"), editor, &QTextEdit::paste);
    edit->addAction(QStringLiteral("Voeg expressie toe..."), d, insertExpr);
    edit->addAction(QStringLiteral("Verwijder lijn indien leeg"), d, markLine);
    edit->addAction(QStringLiteral("&Lettertype..."), d, [d, editor] {
        if (std::optional<QFont> font = PickFont(d, editor->currentFont()))
            editor->setCurrentFont(*font);
    });
    // The menu bar goes into the dialog's layout, which places it above the rows.
    d->layout()->setMenuBar(menus);
}

void buildBand(Builder &b)
{
    QWidget *band = b.element;
    // Loop and strings bands are recognised by class, plain bands by their BandType.
    const bool loop = band->inherits("korvel::TKRDesignLoopband");
    const bool strings = band->inherits("korvel::TKRDesignStringsband");
    // The band types of list entries 0 to 7; entries 8 and 9 stand for loop and strings bands.
    static const TKRBandType kinds[] = {rbTitle, rbPageHeader, rbColumnHeader, rbDetail,
                                        rbGroupHeader, rbGroupFooter, rbSummary, rbPageFooter};
    QStringList kindTexts;
    for (const char *key : {"BandTitle", "BandPageHeader", "BandColumnHeader", "BandDetail", "BandGroupheader",
                            "BandGroupfooter", "BandSummary", "BandPageFooter", "BandLoopband", "BandStringsband"})
        kindTexts << DialogMessage(b.settings, QString::fromLatin1(key));
    auto *kind = new QComboBox(b.d);
    kind->setObjectName(QStringLiteral("TypeComboBox"));
    kind->addItems(kindTexts);
    // Example: a plain band whose BandType is rbSummary gets index 6; a loop band gets 8 whatever
    // its BandType; a BandType not in kinds leaves -1, no selection.
    int current = loop ? 8 : strings ? 9 : -1;
    if (current < 0) {
        const int type = band->property("BandType").toInt();
        for (int i = 0; i < 8; ++i)
            if (int(kinds[i]) == type)
                current = i;
    }
    kind->setCurrentIndex(current);
    b.d->AddRow(nullptr, QStringLiteral("&Type"), kind);

    const Targets t{band};
    b.frame(nullptr, t);
    b.colour(nullptr, t, QStringLiteral("Kleur..."));
    b.reference(nullptr, QStringLiteral("LinkBandComboBox"), QStringLiteral("Koppel aan band"), "LinkBand",
                b.bandsExcept(band));
    b.expression(nullptr, QStringLiteral("ConditionEdit"),
                 QStringLiteral("Enkel printen als aan het volgende wordt voldaan:"), QStringLiteral("Expression"));

    QTabWidget *pages = b.tabs(QStringLiteral("OptionsPages"));
    if (loop || strings) {
        QWidget *p = b.page(pages, loop ? QStringLiteral("LoopPage") : QStringLiteral("StringsPage"),
                            loop ? QStringLiteral("Loop band") : QStringLiteral("Strings band"));
        b.check(p, QStringLiteral("AlignToBottomCheckBox"), QStringLiteral("Onderaan de pagina"), QStringLiteral("AlignToBottom"));
        b.check(p, QStringLiteral("ForceNewPageCheckBox"), QStringLiteral("Forceer nieuwe pagina"), QStringLiteral("ForceNewPage"));
        b.check(p, QStringLiteral("ForceNewColumnCheckBox"), QStringLiteral("Forceer nieuwe kolom"), QStringLiteral("ForceNewColumn"));
        b.check(p, QStringLiteral("PrintBeforeCheckBox"),
                loop ? QStringLiteral("Before master") : QStringLiteral("Voor de eigenaar-detailband"), QStringLiteral("PrintBefore"));
        b.reference(p, QStringLiteral("OwnerComboBox"), QStringLiteral("Eigenaar"), "Master", b.ownerCandidates(), b.none());
        if (loop) {
            // PrintCount takes 0 to 9999, at most four characters.
            b.d->AddNumber(p, QStringLiteral("PrintCountEdit"), QStringLiteral("Number of prints"), TCharFilter::DigitsOnly, 0,
                           9999, 4, band, QStringLiteral("PrintCount"));
        } else {
            // The items are edited in a heap copy, as with the map list, freed with the dialog and
            // written back only when they differ from the start.
            auto *items = new QStringList(band->property("Items").toStringList());
            QObject::connect(b.d, &QObject::destroyed, [items] { delete items; });
            auto *edit = new QPushButton(QStringLiteral("Edit band string items ..."), b.d);
            edit->setObjectName(QStringLiteral("ItemsButton"));
            QObject::connect(edit, &QPushButton::clicked, b.d,
                             [d = b.d, items, s = b.settings] { EditStringbandItems(d, *items, s); });
            b.d->AddRow(p, QString(), edit);
            b.d->Bind([items] { return *items; }, [band](const QVariant &v) { band->setProperty("Items", v.toStringList()); });
        }
    } else {
        QWidget *p = b.page(pages, QStringLiteral("BandPage"), QStringLiteral("Band"));
        b.pageParity(p);
        b.check(p, QStringLiteral("NotOnFirstPageCheckBox"), QStringLiteral("Niet op de eerste pagina"), QStringLiteral("NotOnFirstPage"));
        b.check(p, QStringLiteral("AlignToBottomCheckBox"), QStringLiteral("Onderaan de pagina"), QStringLiteral("AlignToBottom"));
        b.check(p, QStringLiteral("ForceNewPageCheckBox"), QStringLiteral("Forceer nieuwe pagina"), QStringLiteral("ForceNewPage"));
        b.check(p, QStringLiteral("ForceNewColumnCheckBox"), QStringLiteral("Forceer nieuwe kolom"), QStringLiteral("ForceNewColumn"));
        b.check(p, QStringLiteral("NotOnLastPageCheckBox"), QStringLiteral("Niet op de laatste pagina"), QStringLiteral("NotOnLastPage"));
    }

    // The kind goes last: a change to or from a loop or strings band replaces
    // the band, which takes every setting written above along.
    TRuntimeComponentEditor *engine = &b.engine;
    const int initialKind = current;
    // Index 8 or 9 asks for a loop or strings band class, 0 to 7 for a plain band of that type.
    // The band is replaced only when its class differs; the type goes to the replacement or to the
    // same band. Example: a detail band switched to summary keeps its class and gets BandType
    // rbSummary; a plain band switched to 8 is replaced by a TKRDesignLoopband and no type is
    // written.
    b.d->OnApply([engine, band, kind, initialKind] {
        const int chosen = kind->currentIndex();
        if (chosen == initialKind || chosen < 0)
            return false;
        const QString className = chosen == 8   ? QStringLiteral("TKRDesignLoopband")
                                  : chosen == 9 ? QStringLiteral("TKRDesignStringsband")
                                                : QStringLiteral("TKRDesignBand");
        QWidget *target = band;
        // The meta-object's class name carries the korvel:: namespace, hence the prefix in the
        // comparison.
        if (QLatin1String(band->metaObject()->className()) != QStringLiteral("korvel::") + className)
            target = ReplaceBand(*engine, qobject_cast<TKRCustomBand *>(band), className);
        if (target && chosen < 8)
            target->setProperty("BandType", int(kinds[chosen]));
        // A failed replacement reports no change.
        return target != nullptr;
    },
                 [kind, initialKind] { return kind->currentIndex() != initialKind && kind->currentIndex() >= 0; });
}

void buildGroup(Builder &b)
{
    QWidget *band = b.element;
    // The band is left out of its own link list.
    b.reference(nullptr, QStringLiteral("LinkBandComboBox"), QStringLiteral("Koppel aan band"), "LinkBand", b.bandsExcept(band));
    b.frame(nullptr, {band});
    QGroupBox *g = b.d->AddGroup(QStringLiteral("PrintOptionsGroupBox"), QString());
    b.check(g, QStringLiteral("AlignToBottomCheckBox"), QStringLiteral("Onderaan de pagina"), QStringLiteral("AlignToBottom"));
    b.check(g, QStringLiteral("ForceNewPageCheckBox"), QStringLiteral("Forceer nieuwe pagina"), QStringLiteral("ForceNewPage"));
    b.check(g, QStringLiteral("ForceNewColumnCheckBox"), QStringLiteral("Forceer nieuwe kolom"), QStringLiteral("ForceNewColumn"));
    b.check(g, QStringLiteral("ReprintCheckBox"), QStringLiteral("Herafdruk op nieuwe pagina"), QStringLiteral("ReprintOnNewPage"));
    b.reference(nullptr, QStringLiteral("OwnerComboBox"), QStringLiteral("Eigenaar:"), "Master", b.ownerCandidates(), b.none());
    b.expression(nullptr, QStringLiteral("ExpressionEdit"), QStringLiteral("Expressie"), QStringLiteral("Expression"));
    b.expression(nullptr, QStringLiteral("ConditionEdit"), QStringLiteral("Enkel printen als aan het volgende wordt voldaan:"),
                 QStringLiteral("PrintExpression"));
    // A footer can be picked from the existing bands or made on OK as a new group footer.
    b.bandWithNew(nullptr, QStringLiteral("FooterComboBox"), QStringLiteral("Voet Band"), "FooterBand", rbGroupFooter);
}

void buildSubdetail(Builder &b)
{
    QWidget *band = b.element;
    b.frame(nullptr, {band});
    QGroupBox *g = b.d->AddGroup(QStringLiteral("PrintOptionsGroupBox"), QString());
    b.check(g, QStringLiteral("AlignToBottomCheckBox"), QStringLiteral("Onderaan de pagina"), QStringLiteral("AlignToBottom"));
    b.check(g, QStringLiteral("ForceNewPageCheckBox"), QStringLiteral("Forceer nieuwe pagina"), QStringLiteral("ForceNewPage"));
    b.check(g, QStringLiteral("ForceNewColumnCheckBox"), QStringLiteral("Forceer nieuwe pagina"), QStringLiteral("ForceNewColumn"));
    b.check(g, QStringLiteral("PrintBeforeCheckBox"), QStringLiteral("Voor de eigenaar-detailband"), QStringLiteral("PrintBefore"));
    b.check(g, QStringLiteral("PrintIfEmptyCheckBox"), QStringLiteral("Print kop/voet zelf als dataset leeg is"),
            QStringLiteral("PrintIfEmpty"));
    b.reference(nullptr, QStringLiteral("DataSetComboBox"), QStringLiteral("Dataset:"), "DataSet", b.dataSets());
    // Header and footer each get their own list and Nieuw button; each makes its band on OK only
    // when its "(nieuw)" entry is selected.
    b.bandWithNew(nullptr, QStringLiteral("HeaderComboBox"), QStringLiteral("Kop Band"), "HeaderBand", rbGroupHeader);
    b.bandWithNew(nullptr, QStringLiteral("FooterComboBox"), QStringLiteral("Voet Band"), "FooterBand", rbGroupFooter);
    b.reference(nullptr, QStringLiteral("OwnerComboBox"), QStringLiteral("Eigenaar"), "Master", b.ownerCandidates(), b.none());
    b.expression(nullptr, QStringLiteral("ConditionEdit"), QStringLiteral("Enkel printen als aan het volgende wordt voldaan:"),
                 QStringLiteral("Expression"));
}

void buildChild(Builder &b)
{
    QWidget *band = b.element;
    b.frame(nullptr, {band}, QStringLiteral("Raamwerk"));
    QGroupBox *g = b.d->AddGroup(QStringLiteral("PrintOptionsGroupBox"), QString());
    b.pageParity(g);
    b.check(g, QStringLiteral("NotOnFirstPageCheckBox"), QStringLiteral("Niet op de eerste pagina"), QStringLiteral("NotOnFirstPage"));
    b.check(g, QStringLiteral("AlignToBottomCheckBox"), QStringLiteral("Onderaan de pagina"), QStringLiteral("AlignToBottom"));
    b.check(g, QStringLiteral("ForceNewPageCheckBox"), QStringLiteral("Gebruik nieuwe pagina"), QStringLiteral("ForceNewPage"));
    b.check(g, QStringLiteral("ForceNewColumnCheckBox"), QStringLiteral("Gebruik nieuwe kolom"), QStringLiteral("ForceNewColumn"));
    // Parent and link lists both leave the band itself out.
    b.reference(nullptr, QStringLiteral("ParentComboBox"), QStringLiteral("Eigenaar"), "ParentBand", b.bandsExcept(band));
    b.reference(nullptr, QStringLiteral("LinkBandComboBox"), QStringLiteral("Koppel met band"), "LinkBand", b.bandsExcept(band));
    b.expression(nullptr, QStringLiteral("ConditionEdit"), QStringLiteral("Enkel afdrukken indien volgende waar is"),
                 QStringLiteral("Expression"));
}

void buildGrid(Builder &b)
{
    const Targets t{b.element};
    b.brush(nullptr, t);
    b.pen(nullptr, t);
    // Columns and rows step within 1 to 32000 and take at most two characters.
    b.d->AddNumber(nullptr, QStringLiteral("ColumnsEdit"), QStringLiteral("Kolommen"), TCharFilter::DigitsOnly, 1, 32000, 2,
                   b.element, QStringLiteral("Columns"));
    b.d->AddNumber(nullptr, QStringLiteral("RowsEdit"), QStringLiteral("Regels"), TCharFilter::DigitsOnly, 1, 32000, 2, b.element,
                   QStringLiteral("Rows"));
    b.check(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), QStringLiteral("Transparent"));
    b.check(nullptr, QStringLiteral("FirstColumnJoinedCheckBox"), QStringLiteral("Eerste kolom samengevoegd"),
            QStringLiteral("FirstColumnJoined"));
    b.check(nullptr, QStringLiteral("FirstRowJoinedCheckBox"), QStringLiteral("Eerste regel samengevoegd"),
            QStringLiteral("FirstRowJoined"));
    b.check(nullptr, QStringLiteral("DrawFirstRowLineCheckBox"), QStringLiteral("Lijn onder eerste regel"),
            QStringLiteral("DrawFirstRowLine"));
    b.d->AddColor(nullptr, QStringLiteral("FirstColumnColorButton"), QStringLiteral("Kleur eerste kolom..."), t,
                  QStringLiteral("FirstColumnColor"));
    b.d->AddColor(nullptr, QStringLiteral("FirstRowColorButton"), QStringLiteral("Kleur eerste regel..."), t,
                  QStringLiteral("FirstRowColor"));
    b.d->AddColor(nullptr, QStringLiteral("FirstCellColorButton"), QStringLiteral("Kleur eerste cel..."), t,
                  QStringLiteral("FirstCellColor"));
}

void buildCheckbox(Builder &b)
{
    const Targets t{b.element};
    b.expression(nullptr, QStringLiteral("ExpressionEdit"), QStringLiteral("Expressie"), QStringLiteral("Expression"));
    b.d->AddChoice(nullptr, QStringLiteral("CheckmarkComboBox"), QStringLiteral("Checkmark stijl:"),
                   {QStringLiteral("Kruis"), QStringLiteral("Haak")}, t, QStringLiteral("CheckmarkType"));
    // The distance steps within 0 to 32000 and takes at most four characters.
    b.d->AddNumber(nullptr, QStringLiteral("DistanceEdit"), QStringLiteral("Checkmark afstand vanaf rand:"),
                   TCharFilter::DigitsOnly, 0, 32000, 4, b.element, QStringLiteral("CheckmarkDistance"));
    b.check(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), QStringLiteral("Transparent"));
    b.brush(nullptr, t);
    b.pen(nullptr, t);
}

void buildChart(Builder &b)
{
    // The entry index is written to TeePrintMethod.
    b.d->AddChoice(nullptr, QStringLiteral("PrintMethodComboBox"), QStringLiteral("Afdrukken als"),
                   {QStringLiteral("Bitmap"), QStringLiteral("Metafile")}, {b.element}, QStringLiteral("TeePrintMethod"));
    // Whatever the user did here, the chart stays: an inserted chart that
    // reports no change would be taken away again.
    b.d->OnApply([] { return true; }, [] { return true; });
}

// --- the report -----------------------------------------------------------------------------------------

QString unitLabel(TKRUnit units)
{
    // Units other than the four named get an empty label.
    switch (units) {
    case TKRUnit::MM: return QStringLiteral("mm");
    case TKRUnit::Inches: return QStringLiteral("Inches");
    case TKRUnit::Pixels: return QStringLiteral("Pixels");
    case TKRUnit::Characters: return QStringLiteral("Chars");
    default: return QString();
    }
}

// A length edit for one value of a TKRUnitBase, shown in its current unit with a unit label beside
// it. The row's label is named after the edit plus Label, which showCustom uses to find it.
TNumberEdit *lengthEdit(TPropertyDialog *d, QWidget *into, const QString &name, const QString &caption,
                        TKRUnitBase *lengths, int index)
{
    // The decimal filter applies; 0 to 1000000 are the up-down limits.
    auto *edit = new TNumberEdit(TCharFilter::Decimal, 0, 1000000, d);
    edit->setObjectName(name);
    edit->setText(FormatLength(lengths->Value(index)));
    auto *row = new QWidget(into);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit);
    auto *unit = new QLabel(unitLabel(lengths->Units()), row);
    unit->setObjectName(name + QStringLiteral("Unit"));
    h->addWidget(unit);
    d->AddRow(into, caption, row, name + QStringLiteral("Label"));
    // Only a changed text is written: the two shown decimals never round a length.
    d->Bind([edit] { return edit->text(); },
            [lengths, index](const QVariant &v) {
                // A text ParseLength cannot read writes nothing.
                if (std::optional<double> value = ParseLength(v.toString()))
                    lengths->SetValue(index, *value);
            });
    return edit;
}

void buildReport(Builder &b)
{
    auto *report = qobject_cast<TCustomKorvelRep *>(b.element);
    TKRPage *pageSetup = report->Page();
    QTabWidget *pages = b.tabs(QStringLiteral("PageControl"));
    QWidget *p = b.page(pages, QStringLiteral("PageSheet"), QStringLiteral("Pagina"));

    // Paper sizes by name, sorted.
    QList<QPair<QString, int>> papers;
    const QMetaEnum meta = QMetaEnum::fromType<TKRPaperSize>();
    // Each key of the paper-size enumeration is listed by its display name and sorted in locale
    // order; each item carries the enumeration value as its data, so sorting keeps the mapping.
    for (int i = 0; i < meta.keyCount(); ++i)
        papers.append({paperSizeName(TKRPaperSize(meta.value(i))), meta.value(i)});
    std::sort(papers.begin(), papers.end(), [](const auto &a, const auto &c) {
        return QString::localeAwareCompare(a.first, c.first) < 0;
    });
    auto *paper = new QComboBox(b.d);
    paper->setObjectName(QStringLiteral("PaperSizeComboBox"));
    int currentPaper = -1;
    for (int i = 0; i < papers.size(); ++i) {
        paper->addItem(papers[i].first, papers[i].second);
        if (papers[i].second == int(pageSetup->PaperSize()))
            currentPaper = i;
    }
    // A paper size not in the enumeration leaves -1, no selection; currentData() is then invalid
    // and the binding writes nothing.
    paper->setCurrentIndex(currentPaper);
    b.d->AddRow(p, QStringLiteral("Papier formaat"), paper);
    b.d->Bind([paper] { return paper->currentData(); },
              [pageSetup](const QVariant &v) {
                  if (v.isValid())
                      pageSetup->SetPaperSize(TKRPaperSize(v.toInt()));
              });
    TNumberEdit *width = lengthEdit(b.d, p, QStringLiteral("WidthEdit"), QStringLiteral("Wijdte"), pageSetup, TKRPage::iWidth);
    TNumberEdit *length = lengthEdit(b.d, p, QStringLiteral("LengthEdit"), QStringLiteral("Lengte"), pageSetup, TKRPage::iLength);
    // Width and length show only for the custom size; the paper list is set 110 pixels wide then
    // and 417 otherwise.
    auto showCustom = [paper, width, length] {
        const bool custom = paper->currentData().toInt() == int(TKRPaperSize::Custom);
        for (QWidget *w : {static_cast<QWidget *>(width), static_cast<QWidget *>(length)}) {
            // The parent is the row holding the edit and its unit label, so both hide together.
            w->parentWidget()->setVisible(custom);
            if (QWidget *label = w->window()->findChild<QLabel *>(w->objectName() + QStringLiteral("Label")))
                label->setVisible(custom);
        }
        paper->setFixedWidth(custom ? 110 : 417);
    };
    QObject::connect(paper, &QComboBox::currentIndexChanged, b.d, showCustom);
    // Run once so the rows match the size the dialog opens with.
    showCustom();

    // The entry index is written to the page's Orientation.
    b.d->AddChoice(p, QStringLiteral("OrientationComboBox"), QStringLiteral("Orientatie"),
                   {QStringLiteral("Staand"), QStringLiteral("Liggend")}, {pageSetup}, QStringLiteral("Orientation"));
    QGroupBox *margins = b.d->AddGroup(QStringLiteral("MarginsGroupBox"), QStringLiteral("Marges"), p);
    lengthEdit(b.d, margins, QStringLiteral("TopMarginEdit"), QStringLiteral("Boven"), pageSetup, TKRPage::iTopMargin);
    lengthEdit(b.d, margins, QStringLiteral("BottomMarginEdit"), QStringLiteral("Onder"), pageSetup, TKRPage::iBottomMargin);
    lengthEdit(b.d, margins, QStringLiteral("LeftMarginEdit"), QStringLiteral("Links"), pageSetup, TKRPage::iLeftMargin);
    lengthEdit(b.d, margins, QStringLiteral("RightMarginEdit"), QStringLiteral("Rechts"), pageSetup, TKRPage::iRightMargin);
    QGroupBox *columns = b.d->AddGroup(QStringLiteral("ColumnsGroupBox"), QStringLiteral("Kolommen"), p);
    lengthEdit(b.d, columns, QStringLiteral("ColumnSpaceEdit"), QStringLiteral("Kolom spaties"), pageSetup,
               TKRPage::iColumnSpace);
    // Typed digits are 1 to 9; the up-down limits are 1 to 1000.
    b.d->AddNumber(columns, QStringLiteral("ColumnsEdit"), QStringLiteral("Aantal kolommen"), TCharFilter::OneToNine, 1, 1000, 4,
                   pageSetup, QStringLiteral("Columns"));

    // Labels: the first label, and the print count of the band "LabelBand".
    QGroupBox *labels = b.d->AddGroup(QStringLiteral("LabelGroupBox"), QStringLiteral("Label settings"), p);
    // Each label number has an edit and an "ask before printing" box. While asking, the edit shows
    // 1 and is disabled; on OK a ticked box stores askValue and otherwise the typed number is
    // stored, with 0 or less raised to 1. Example: FirstLabel 5 opens as 5 with the box clear;
    // ticking it and pressing OK stores -1.
    auto askingNumber = [&](const QString &name, const QString &caption, int value, bool asking, bool enabled,
                            std::function<void(int)> store, int askValue) {
        auto *edit = new TNumberEdit(TCharFilter::DigitsOnly, 1, 32000, b.d);
        edit->setObjectName(name + QStringLiteral("Edit"));
        edit->setText(QString::number(asking ? 1 : value));
        b.d->AddRow(labels, caption, edit);
        auto *ask = new QCheckBox(QStringLiteral("Vragen voor het printen"), b.d);
        ask->setObjectName(name + QStringLiteral("AskCheckBox"));
        ask->setChecked(asking);
        edit->setEnabled(enabled && !asking);
        ask->setEnabled(enabled);
        QObject::connect(ask, &QCheckBox::toggled, edit, [edit](bool on) {
            if (on)
                edit->setText(QStringLiteral("1"));
            edit->setEnabled(!on);
        });
        b.d->AddRow(labels, QString(), ask);
        // The bound value pairs the text with the box, so a change in either counts.
        b.d->Bind([edit, ask] { return QStringList{edit->text(), ask->isChecked() ? "1" : "0"}; },
                  [edit, ask, store, askValue](const QVariant &) {
                      if (ask->isChecked()) {
                          store(askValue);
                          return;
                      }
                      bool ok = false;
                      const int n = edit->text().toInt(&ok);
                      if (ok)
                          store(n <= 0 ? 1 : n);
                  });
    };
    const QString firstPath = QStringLiteral("LabelSettings.FirstLabel");
    const QVariant firstValue = ReadPath(report, firstPath);
    const int first = firstValue.toInt();
    // FirstLabel -1 means ask. A report without LabelSettings.FirstLabel reads an invalid value
    // and gets both controls disabled.
    askingNumber(QStringLiteral("FirstLabel"), QStringLiteral("Eerste te printen label"), first, first == -1,
                 firstValue.isValid(), [report, firstPath](int v) { WritePath(report, firstPath, v); }, -1);
    // The count comes from the band named LabelBand; with several of that name the last wins, and
    // one that is not a loop band leaves the pointer null and the controls disabled.
    TKRLoopBand *labelBand = nullptr;
    for (TKRCustomBand *band : ReportBands(b.engine))
        if (band->objectName() == QLatin1String("LabelBand"))
            labelBand = qobject_cast<TKRLoopBand *>(band);
    askingNumber(QStringLiteral("LabelCount"), QStringLiteral("Aantal te printen labels"),
                 labelBand ? labelBand->PrintCount() : 1, labelBand && labelBand->PrintCount() == 0, labelBand != nullptr,
                 [labelBand](int v) {
                     if (labelBand)
                         labelBand->SetPrintCount(v);
                 },
                 0);

    QWidget *r = b.page(pages, QStringLiteral("ReportSheet"), QStringLiteral("&Rapport"));
    b.d->AddText(r, QStringLiteral("TitleEdit"), QStringLiteral("Rapport titel"), report, QStringLiteral("ReportTitle"));
    auto *description = new QPlainTextEdit(b.d);
    description->setObjectName(QStringLiteral("DescriptionMemo"));
    description->setPlainText(report->Description().join(QLatin1Char('\n')));
    b.d->AddRow(r, QStringLiteral("Report description"), description);
    b.d->Bind([description] { return description->toPlainText(); },
              [report](const QVariant &v) {
                  const QString text = v.toString();
                  // An empty description becomes an empty list rather than one empty line.
                  report->SetDescription(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
              });
}

std::unique_ptr<TPropertyDialog> makeDialog(const TDialogChoice &choice, QWidget *window)
{
    return std::make_unique<TPropertyDialog>(choice.dialogClass, choice.caption, choice.section, choice.helpContext, window);
}

bool finish(TRuntimeComponentEditor &engine, TPropertyDialog *dialog, const TDialogSettings &settings)
{
    // Cancel, or OK without changes, returns false before anything is written, so the report is
    // not marked modified.
    if (RunDialog(dialog) != QDialog::Accepted || !dialog->HasChanges())
        return false;
    // The undo snapshot holds the state before the change.
    if (settings.RecordUndo)
        engine.MarkModified(true);
    dialog->Apply();
    // After the bindings have written, the report is flagged modified and the engine refreshed.
    engine.SetModified(true);
    engine.Refresh();
    return true;
}

} // namespace

std::unique_ptr<TPropertyDialog> CreatePropertyDialog(TRuntimeComponentEditor &engine, QWidget *window, QWidget *element,
                                                      const TDialogSettings &settings)
{
    // An element with no dialog entry gives null.
    const TDialogChoice *choice = ChooseDialog(element);
    if (!choice)
        return nullptr;
    std::unique_ptr<TPropertyDialog> dialog = makeDialog(*choice, window);
    Builder b{dialog.get(), engine, element, settings};
    // The build function is picked by dialog class; the loop and strings band entries share
    // TBandPropertyForm, and buildBand tells them apart by class.
    const QString &c = choice->dialogClass;
    if (c == QLatin1String("TReportPropertyForm"))
        buildReport(b);
    else if (c == QLatin1String("TDBTextPropertyForm"))
        buildDBText(b);
    else if (c == QLatin1String("TShapePropertyForm"))
        buildShape(b);
    else if (c == QLatin1String("TExpressionPropertyForm"))
        buildExpression(b);
    else if (c == QLatin1String("TChildPropertyForm"))
        buildChild(b);
    else if (c == QLatin1String("TGroupPropertyForm"))
        buildGroup(b);
    else if (c == QLatin1String("TSubdetailPropertyForm"))
        buildSubdetail(b);
    else if (c == QLatin1String("TRichtextPropertyForm"))
        buildRichtext(b, false);
    else if (c == QLatin1String("TDBRichtextPropertyForm"))
        buildRichtext(b, true);
    else if (c == QLatin1String("TSysDataPropertyForm"))
        buildSysData(b);
    else if (c == QLatin1String("TImagePropertyForm"))
        buildImage(b);
    else if (c == QLatin1String("TDBImagePropertyForm"))
        buildDBImage(b);
    else if (c == QLatin1String("TLabelPropertyForm"))
        buildLabel(b);
    else if (c == QLatin1String("TMemoPropertyForm"))
        buildMemo(b);
    else if (c == QLatin1String("TBandPropertyForm"))
        buildBand(b);
    else if (c == QLatin1String("TGridPropertyForm"))
        buildGrid(b);
    else if (c == QLatin1String("TCheckboxPropertyForm"))
        buildCheckbox(b);
    else if (c == QLatin1String("TChartEditForm"))
        buildChart(b);
    // The translated texts go on after all controls exist; blocking comes last, once each editing
    // control has been built.
    ApplyLanguageSection(dialog.get(), settings.LanguageFile, choice->section);
    if (ChangeBlocked(engine, element))
        dialog->DisableEditing();
    return dialog;
}

bool EditElementProperties(TRuntimeComponentEditor &engine, QWidget *window, QWidget *element,
                           const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreatePropertyDialog(engine, window, element, settings);
    // No dialog for this element: nothing is edited.
    if (!dialog)
        return false;
    return finish(engine, dialog.get(), settings);
}

std::unique_ptr<TPropertyDialog> CreateSeveralElementsDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                             const TDialogSettings &settings)
{
    // The several-elements dialog uses the data-field form's class, caption, section and help
    // context.
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TDBTextPropertyForm"), QStringLiteral("Dataveld"),
                                                    QStringLiteral("DBTextPropertyForm"), 90028, window);
    Targets targets;
    // Elements carrying BlockChange or BlockEdit are left out of the targets.
    for (QWidget *element : engine.SelectionList())
        if (!ChangeBlocked(engine, element) &&
            !(engine.ElementSettings() && engine.ElementSettings()->Flag(element, TElementSettings::BlockEdit)))
            targets << element;
    // Each option goes only to the elements that have it.
    auto having = [&targets](const char *property) {
        Targets out;
        for (QObject *t : targets)
            if (t->metaObject()->indexOfProperty(property) >= 0)
                out << t;
        return out;
    };
    TPropertyDialog *d = dialog.get();
    d->AddCheck(nullptr, QStringLiteral("SuppressCheckBox"), QStringLiteral("Onderdruk printen van herhaalde waarden"),
                having("SuppressRepeatedValues"), QStringLiteral("SuppressRepeatedValues"));
    d->AddCheck(nullptr, QStringLiteral("ReprintPageCheckBox"), QStringLiteral("Opnieuw printen op nieuwe pagina"),
                having("ReprintOnNewPage"), QStringLiteral("ReprintOnNewPage"));
    d->AddCheck(nullptr, QStringLiteral("ReprintGroupCheckBox"), QStringLiteral("Bij nieuwe groep afdrukken"),
                having("ReprintOnNewGroup"), QStringLiteral("ReprintOnNewGroup"));
    d->AddCheck(nullptr, QStringLiteral("BlankIfZeroCheckBox"), QStringLiteral("Onderdruk het afdrukken van 0 waarden"),
                having("BlankIfZero"), QStringLiteral("BlankIfZero"));
    d->AddCheck(nullptr, QStringLiteral("WordWrapCheckBox"), QStringLiteral("Automatisch afbreken woord"), having("WordWrap"),
                QStringLiteral("WordWrap"));
    d->AddCheck(nullptr, QStringLiteral("TransparentCheckBox"), QStringLiteral("Transparant"), having("Transparent"),
                QStringLiteral("Transparent"));
    d->AddCheck(nullptr, QStringLiteral("AutoSizeCheckBox"), QStringLiteral("Automatisch instellen wijdte"), having("AutoSize"),
                QStringLiteral("AutoSize"));
    d->AddCheck(nullptr, QStringLiteral("AutoStretchCheckBox"), QStringLiteral("Automatisch hoogte bepalen"),
                having("AutoStretch"), QStringLiteral("AutoStretch"));
    d->AddChoice(nullptr, QStringLiteral("AlignmentComboBox"), QStringLiteral("&Uitlijning"), AlignmentTexts(),
                 having("Alignment"), QStringLiteral("Alignment"));
    d->AddFont(nullptr, QStringLiteral("FontButton"), having("Font"));
    d->AddColor(nullptr, QStringLiteral("ColorButton"), QStringLiteral("&Kleur..."), having("Color"), QStringLiteral("Color"));
    // An option none of the elements has is not offered.
    for (QCheckBox *box : d->findChildren<QCheckBox *>()) {
        const QString property = box->property("BoundProperty").toString();
        if (!property.isEmpty() && having(property.toLatin1().constData()).isEmpty())
            box->setEnabled(false);
    }
    auto *suppress = d->findChild<QCheckBox *>(QStringLiteral("SuppressCheckBox"));
    auto *reprint = d->findChild<QCheckBox *>(QStringLiteral("ReprintPageCheckBox"));
    // Read after the disabling above, so the reprint box stays off when no target has suppression
    // at all.
    const bool anySuppress = suppress->isEnabled();
    auto follow = [suppress, reprint, anySuppress] {
        reprint->setEnabled(anySuppress && suppress->checkState() != Qt::Unchecked);
    };
    QObject::connect(suppress, &QCheckBox::stateChanged, reprint, follow);
    follow();
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    return dialog;
}

bool EditSeveralElements(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreateSeveralElementsDialog(engine, window, settings);
    return finish(engine, dialog.get(), settings);
}

std::unique_ptr<TPropertyDialog> CreateFrameDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                   const TDialogSettings &settings)
{
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TFramePropertyForm"), QStringLiteral("Kader"),
                                                    QStringLiteral("FramePropertyForm"), 0, window);
    // The targets are the selected elements that have a Frame property.
    Targets targets;
    for (QWidget *element : engine.SelectionList())
        if (element->metaObject()->indexOfProperty("Frame") >= 0)
            targets << element;
    // When no selected element has a Frame, the parent control's frame is edited.
    if (targets.isEmpty() && engine.ParentControl())
        targets << engine.ParentControl();
    TPropertyDialog *d = dialog.get();
    // The first element's frame is shown; OK gives what changed to all.
    const Targets first{targets.value(0)};
    auto check = [&](const QString &name, const QString &caption, const QString &path) {
        auto *box = new QCheckBox(caption, d);
        box->setObjectName(name);
        box->setChecked(ReadPath(targets.value(0), path).toBool());
        d->AddRow(nullptr, QString(), box);
        // Each box writes its setting to every target, not only to the first.
        d->Bind([box] { return box->isChecked(); },
                [targets, path](const QVariant &v) {
                    for (QObject *t : targets)
                        WritePath(t, path, v.toBool());
                });
    };
    check(QStringLiteral("TopCheckBox"), QStringLiteral("&Bovenaan"), QStringLiteral("Frame.DrawTop"));
    check(QStringLiteral("BottomCheckBox"), QStringLiteral("&Onderaan"), QStringLiteral("Frame.DrawBottom"));
    check(QStringLiteral("LeftCheckBox"), QStringLiteral("&Links"), QStringLiteral("Frame.DrawLeft"));
    check(QStringLiteral("RightCheckBox"), QStringLiteral("&Rechts"), QStringLiteral("Frame.DrawRight"));
    auto *width = new TNumberEdit(TCharFilter::DigitsOnly, 1, 32000, d);
    width->setObjectName(QStringLiteral("WidthEdit"));
    width->setMaxLength(2);
    width->setText(QString::number(ReadPath(targets.value(0), QStringLiteral("Frame.Width")).toInt()));
    d->AddRow(nullptr, QStringLiteral("&Wijdte"), width);
    d->Bind([width] { return width->text(); },
            [targets](const QVariant &v) {
                bool ok = false;
                const int n = v.toString().toInt(&ok);
                // The width is clamped to 1…32000 before it goes to every target; text that is not
                // a number writes nothing.
                if (ok)
                    for (QObject *t : targets)
                        WritePath(t, QStringLiteral("Frame.Width"), qBound(1, n, 32000));
            });
    auto *colour = new TColorButton(QStringLiteral("&Kleur..."), d);
    colour->setObjectName(QStringLiteral("ColorButton"));
    colour->SetColor(ReadPath(targets.value(0), QStringLiteral("Frame.Color")).toInt());
    d->AddRow(nullptr, QString(), colour);
    // The colour binds to an empty value until the user picks one: a pick counts as a change even
    // when it equals the first frame's colour, and without a pick no target's colour is touched.
    d->Bind([colour] { return colour->Picked() ? QVariant(colour->Color()) : QVariant(); },
            [targets](const QVariant &v) {
                for (QObject *t : targets)
                    WritePath(t, QStringLiteral("Frame.Color"), v.toInt());
            });
    auto *style = new QComboBox(d);
    style->setObjectName(QStringLiteral("StyleComboBox"));
    style->addItems(PenStyleTexts(settings));
    QVariant s = ReadPath(targets.value(0), QStringLiteral("Frame.Style"));
    // Converted so an enumeration value gives its number for the list index.
    s.convert(QMetaType::fromType<int>());
    style->setCurrentIndex(s.toInt());
    d->AddRow(nullptr, QString(), style);
    d->Bind([style] { return style->currentIndex(); },
            [targets](const QVariant &v) {
                for (QObject *t : targets)
                    WritePath(t, QStringLiteral("Frame.Style"), v.toInt());
            });
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    return dialog;
}

bool EditFrame(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreateFrameDialog(engine, window, settings);
    return finish(engine, dialog.get(), settings);
}

std::unique_ptr<TPropertyDialog> CreateValueMapDialog(QWidget *window, QStringList *mapList,
                                                      const TDialogSettings &settings)
{
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TDBTextMapForm"),
                                                    QStringLiteral("Map displayed value to stored value"),
                                                    QStringLiteral("DBTextMapForm"), 0, window);
    TPropertyDialog *d = dialog.get();
    auto *grid = new QTableWidget(0, 2, d);
    grid->setObjectName(QStringLiteral("MapGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Displayed value"), QStringLiteral("Stored value")});
    for (const QString &line : *mapList) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        // Each line is the shown value, a tab and the stored value; section 1 onward is everything
        // after the first tab. Example: a, tab, b, tab, c gives "a" and "b", tab, "c".
        grid->setItem(row, 0, new QTableWidgetItem(line.section(QLatin1Char('\t'), 0, 0)));
        grid->setItem(row, 1, new QTableWidgetItem(line.section(QLatin1Char('\t'), 1)));
    }
    // An empty row at the end to type a new mapping into.
    grid->insertRow(grid->rowCount());
    // Editing the last row appends another empty row, so a free row stays at the end.
    QObject::connect(grid, &QTableWidget::cellChanged, grid, [grid](int row, int) {
        if (row == grid->rowCount() - 1)
            grid->insertRow(grid->rowCount());
    });
    d->AddRow(nullptr, QString(), grid);
    auto *builder = new QPushButton(QStringLiteral("..."), d);
    builder->setObjectName(QStringLiteral("ExpressionButton"));
    QObject::connect(builder, &QPushButton::clicked, d, [d, grid] {
        // With no current cell row and column are -1; qMax points the builder at cell 0,0.
        const int row = qMax(0, grid->currentRow());
        const int column = qMax(0, grid->currentColumn());
        QTableWidgetItem *item = grid->item(row, column);
        if (std::optional<QString> result = RunExpressionBuilder(d, item ? item->text() : QString())) {
            // An empty cell has no item yet; one is made for the result.
            if (!item)
                grid->setItem(row, column, item = new QTableWidgetItem);
            item->setText(*result);
        }
    });
    d->AddRow(nullptr, QString(), builder);
    auto lines = [grid] {
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString shown = grid->item(row, 0) ? grid->item(row, 0)->text() : QString();
            const QString stored = grid->item(row, 1) ? grid->item(row, 1)->text() : QString();
            // Rows with both cells empty are dropped, the free last row among them.
            if (!shown.isEmpty() || !stored.isEmpty())
                out << shown + QLatin1Char('\t') + stored;
        }
        return out;
    };
    // mapList is written only through the binding, so Cancel leaves the caller's list as it was.
    d->Bind([lines] { return lines(); }, [mapList](const QVariant &v) { *mapList = v.toStringList(); });
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    return dialog;
}

bool EditValueMap(QWidget *window, QStringList &mapList, const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreateValueMapDialog(window, &mapList, settings);
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return false;
    // The result is whether Apply wrote anything.
    return dialog->Apply();
}

std::unique_ptr<TPropertyDialog> CreateStringbandItemsDialog(QWidget *window, QStringList *items,
                                                             const TDialogSettings &settings)
{
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TStringbandItemsForm"), QStringLiteral("Stringband Items"),
                                                    QStringLiteral("StringbandItemsForm"), 0, window);
    TPropertyDialog *d = dialog.get();
    auto *memo = new QPlainTextEdit(d);
    memo->setObjectName(QStringLiteral("ItemsMemo"));
    memo->setPlainText(items->join(QLatin1Char('\n')));
    d->AddRow(nullptr, QString(), memo);
    d->Bind([memo] { return memo->toPlainText(); },
            [items](const QVariant &v) {
                const QString text = v.toString();
                *items = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            });
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    return dialog;
}

bool EditStringbandItems(QWidget *window, QStringList &items, const TDialogSettings &settings)
{
    std::unique_ptr<TPropertyDialog> dialog = CreateStringbandItemsDialog(window, &items, settings);
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return false;
    return dialog->Apply();
}

} // namespace korvel
