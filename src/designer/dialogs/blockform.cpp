/*
 * Builds and runs the element options dialog for the designer's current selection, and renames
 * elements together with their script sections. CreateElementOptionsDialog lays out the fields on
 * a TPropertyDialog and registers closures through Bind and OnApply. Each closure reads one field
 * and writes it back to every selected element. Nothing reaches the elements until Apply.
 * EditElementOptions runs the dialog and applies it only when it was accepted with changes, then
 * marks the editor modified, repaints the elements and reselects or refreshes. RenameDesignElement
 * serves the dialog's name closure and other callers alike.
 */
#include "designer/dialogs/blockform.h"

#include "datasetup/datasetactions.h"
#include "designer/engine/componenteditor.h"
#include "designer/engine/elementsettings.h"
#include "platform/userprompt.h"
#include "report/band.h"
#include "report/design/designreport.h"
#include "report/printable.h"
#include "script/scriptinterpreter.h"

#include <QFormLayout>
#include <QGroupBox>

namespace korvel {

namespace {

// Names the report itself relies on: the label band and the row spacer of
// label reports are found by name.
bool fixedName(const QObject *element)
{
    // The dialog never renames elements bearing these names: its name closure returns false for
    // them before RenameDesignElement is reached.
    return element->objectName() == QLatin1String("RowSpace") || element->objectName() == QLatin1String("LabelBand");
}

TKRUnitBase *lengthsOf(QObject *element)
{
    // Null when the element has no Size property or it holds another type; every caller skips such
    // an element.
    return element->property("Size").value<TKRUnitBase *>();
}

} // namespace

bool RenameDesignElement(TRuntimeComponentEditor &engine, QWidget *window, QObject *element, const QString &name,
                         const TDialogSettings &settings)
{
    // An unchanged name succeeds at once, without the identifier and uniqueness checks.
    if (name == element->objectName())
        return true;
    Component *self = Component::from(element);
    Component *owner = self ? self->owner() : nullptr;
    // Uniqueness is checked only among the owner's components. The element itself is passed so its
    // own name does not count as taken. An element without a Component or an owner skips this
    // check.
    const bool taken = owner && !owner->isNameFree(name, element);
    if (!IsValidComponentName(name) || taken) {
        userPrompt().message(window, QString(), DialogMessage(settings, QStringLiteral("Invalid componentname")),
                             UserPrompt::Icon::Error);
        return false;
    }
    // The old name is kept because ScriptSections needs it to find the sections to rename after
    // the object already bears the new one.
    const QString old = element->objectName();
    element->setObjectName(name);
    if (auto *report = qobject_cast<TDesignKorvelReport *>(engine.ParentControl())) {
        QStringList script = report->Script();
        ScriptSections::RenameElement(script, old, name);
        // The script is written back only when renaming touched it; with no section under the old
        // name, SetScript is not called.
        if (script != report->Script())
            report->SetScript(script);
    }
    return true;
}

std::unique_ptr<TPropertyDialog> CreateElementOptionsDialog(TRuntimeComponentEditor &engine, QWidget *window,
                                                            const TDialogSettings &settings)
{
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TBlockForm"), QStringLiteral("Instellingen"),
                                                    QStringLiteral("BlockForm"), 0, window);
    TPropertyDialog *d = dialog.get();
    const QList<QWidget *> selection = engine.SelectionList();
    const bool single = selection.size() == 1;
    QWidget *first = selection.value(0);
    // True only for a single selected band. Among the position fields, a band offers only Height.
    const bool band = single && qobject_cast<TKRCustomBand *>(first);
    TElementSettings *flags = engine.ElementSettings();

    auto *name = new QLineEdit(d);
    name->setObjectName(QStringLiteral("NameEdit"));
    if (single)
        name->setText(first->objectName());
    // The name is editable only for a single element, and only when the settings allow block
    // edits.
    name->setEnabled(single && settings.AllowBlockEdit);
    d->AddRow(nullptr, QStringLiteral("Naam:"), name);
    auto *hint = new QLineEdit(d);
    hint->setObjectName(QStringLiteral("HintEdit"));
    // Hint is offered only when the single element's class declares a Hint property.
    const bool hasHint = single && first->metaObject()->indexOfProperty("Hint") >= 0;
    if (hasHint)
        hint->setText(first->property("Hint").toString());
    hint->setEnabled(hasHint);
    d->AddRow(nullptr, QStringLiteral("Hint"), hint);

    // Position and size in the report's units, two decimals.
    QGroupBox *position = d->AddGroup(QStringLiteral("PositionGroupBox"), QStringLiteral("Positie"));
    struct Field
    {
        const char *object;
        const char *caption;
        const char *property;
    };
    // Each entry pairs a widget name, its caption and the Size property it maps to. edits[i] and
    // fields[i] are indexed by this order further down, and followBlocks depends on it too.
    const Field fields[] = {{"Edit1", "Boven", "Top"}, {"Edit2", "Links", "Left"}, {"Edit3", "Wijdte", "Width"},
                            {"Edit4", "Hoogte", "Height"}};
    QList<TNumberEdit *> edits;
    for (const Field &f : fields) {
        // The 0 to 1000000 range bounds Up/Down stepping only. Typed text is not limited by it.
        auto *edit = new TNumberEdit(TCharFilter::Decimal, 0, 1000000, d);
        edit->setObjectName(QString::fromLatin1(f.object));
        d->AddRow(position, QString::fromLatin1(f.caption), edit);
        edits << edit;
        // For a band only Height is enabled. With several elements the fields stay empty, and
        // empty text is never written.
        const bool offered = !band || QByteArray(f.property) == "Height";
        edit->setEnabled(offered);
        if (single && offered)
            if (TKRUnitBase *lengths = lengthsOf(first))
                edit->setText(FormatLength(lengths->property(f.property).toDouble()));
    }

    // The block switches.
    QGroupBox *blocks = d->AddGroup(QStringLiteral("BlockGroupBox"), QString());
    struct Flag
    {
        const char *object;
        const char *caption;
        QString key;
    };
    // Indices 2 and 3 (move, resize) are picked out by followBlocks below, so reordering this
    // table changes which switches it watches.
    const Flag flagBoxes[] = {{"ChangeCheckBox", "geen &wijziging", TElementSettings::BlockChange},
                              {"EditCheckBox", "geen &aanpassing", TElementSettings::BlockEdit},
                              {"MoveCheckBox", "geen &verplaatsing", TElementSettings::BlockMove},
                              {"ResizeCheckBox", "geen &grootte wijzigen", TElementSettings::BlockResize},
                              {"DeleteCheckBox", "geen &verwijderingen", TElementSettings::BlockDelete}};
    QList<QCheckBox *> flagChecks;
    for (const Flag &f : flagBoxes) {
        auto *box = new QCheckBox(QString::fromLatin1(f.caption), d);
        box->setObjectName(QString::fromLatin1(f.object));
        // Counts the selected elements that have the flag. For 3 elements: 0 gives unchecked, 3
        // gives checked, and 2 gives a three-state box that starts partially checked.
        int on = 0;
        for (QWidget *e : selection)
            on += flags && flags->Flag(e, f.key) ? 1 : 0;
        if (on > 0 && on < selection.size()) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setChecked(on > 0);
        }
        box->setEnabled(settings.AllowBlockEdit);
        d->AddRow(blocks, QString(), box);
        flagChecks << box;
        const QString key = f.key;
        // The bound value is the check state as an int. A box left partially checked writes
        // nothing, so each element keeps its own flag.
        d->Bind([box] { return int(box->checkState()); },
                [flags, selection, key](const QVariant &v) {
                    if (!flags || v.toInt() == Qt::PartiallyChecked)
                        return;
                    for (QWidget *e : selection)
                        flags->SetFlag(e, key, v.toInt() == Qt::Checked);
                });
    }
    // Moving or resizing blocked: those fields are not offered.
    QCheckBox *move = flagChecks[2];
    QCheckBox *resize = flagChecks[3];
    // For a band the Height field stays enabled even when resizing is blocked.
    auto followBlocks = [move, resize, edits, band] {
        if (band)
            return;
        edits[0]->setEnabled(move->checkState() != Qt::Checked);
        edits[1]->setEnabled(move->checkState() != Qt::Checked);
        edits[2]->setEnabled(resize->checkState() != Qt::Checked);
        edits[3]->setEnabled(resize->checkState() != Qt::Checked);
    };
    QObject::connect(move, &QCheckBox::stateChanged, d, followBlocks);
    QObject::connect(resize, &QCheckBox::stateChanged, d, followBlocks);
    // Called once so the initial switch states set the initial enabling.
    followBlocks();

    // The band-relative settings, for elements that have them.
    QGroupBox *relative = d->AddGroup(QStringLiteral("DesignModeGroupBox"), QString());
    // Only non-band elements that declare FixBottomPosition. Both relative boxes read and write
    // these elements alone, and they are disabled when there are none.
    QList<QObject *> following;
    for (QWidget *e : selection)
        if (!qobject_cast<TKRCustomBand *>(e) && e->metaObject()->indexOfProperty("FixBottomPosition") >= 0)
            following << e;
    QCheckBox *fix = d->AddCheck(relative, QStringLiteral("FixBottomPosCheckBox"),
                                 QStringLiteral("hou de positie relatief met het onderste van de band"), following,
                                 QStringLiteral("FixBottomPosition"));
    QCheckBox *stretch = d->AddCheck(relative, QStringLiteral("StretchHeightCheckBox"),
                                     QStringLiteral("bepaal automatisch de hoogte"), following,
                                     QStringLiteral("StretchHeightWithBand"));
    fix->setEnabled(!following.isEmpty());
    stretch->setEnabled(!following.isEmpty());
    // The two settings exclude each other: checking one unchecks the other.
    QObject::connect(fix, &QCheckBox::stateChanged, stretch, [stretch](int state) {
        if (state == Qt::Checked)
            stretch->setCheckState(Qt::Unchecked);
    });
    QObject::connect(stretch, &QCheckBox::stateChanged, fix, [fix](int state) {
        if (state == Qt::Checked)
            fix->setCheckState(Qt::Unchecked);
    });

    // Name and hint.
    QWidget *win = window;
    TRuntimeComponentEditor *eng = &engine;
    TDialogSettings s = settings;
    if (single) {
        const QString initialName = name->text();
        // The first closure renames and reports whether it did. The second tells HasChanges that a
        // rename is pending. The text is compared untrimmed but applied trimmed, so "Label1 "
        // against "Label1" reaches RenameDesignElement as an unchanged name and succeeds without a
        // change.
        d->OnApply(
            [name, first, initialName, eng, win, s] {
                if (name->text() == initialName || fixedName(first))
                    return false;
                return RenameDesignElement(*eng, win, first, name->text().trimmed(), s);
            },
            [name, first, initialName] { return name->text() != initialName && !fixedName(first); });
        if (hasHint)
            d->Bind([hint] { return hint->text(); }, [first](const QVariant &v) { first->setProperty("Hint", v); });
    }

    // The numbers: each non-empty field that changed.
    for (int i = 0; i < 4; ++i) {
        TNumberEdit *edit = edits[i];
        const char *property = fields[i].property;
        // A disabled field reads as empty, and empty text is ignored on apply. A field turned off
        // by a Block switch is therefore never written, even if it was filled when the dialog
        // opened.
        d->Bind([edit] { return edit->isEnabled() ? edit->text() : QString(); },
                [edit, selection, property, win, s, single](const QVariant &v) {
                    const QString text = v.toString().trimmed();
                    if (text.isEmpty())
                        return;
                    std::optional<double> value = ParseLength(text);
                    if (!value) {
                        // The error message is shown only for a single selection. With several
                        // elements, invalid text is ignored silently.
                        if (single && edit->property("Reported").toBool() == false) {
                            userPrompt().message(win, QString(),
                                                 DialogMessage(s, QStringLiteral("Invalid top, left, width or height value!")),
                                                 UserPrompt::Icon::Error);
                        }
                        return;
                    }
                    for (QWidget *e : selection) {
                        const bool isBand = qobject_cast<TKRCustomBand *>(e);
                        // Bands in a mixed selection take only the Height value. The other three
                        // fields skip them.
                        if (isBand && QByteArray(property) != "Height")
                            continue;
                        if (TKRUnitBase *lengths = lengthsOf(e))
                            lengths->setProperty(property, *value);
                    }
                });
    }

    // Runs after every widget exists, so the language file's captions, hints and items find their
    // widgets by object name.
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    // Its caption is emptied at creation, whatever the language file says.
    relative->setTitle(QString());
    return dialog;
}

bool EditElementOptions(TRuntimeComponentEditor &engine, QWidget *window, const TDialogSettings &settings)
{
    // With no selection the dialog is not shown and false is returned.
    if (engine.SelectionCount() == 0)
        return false;
    std::unique_ptr<TPropertyDialog> dialog = CreateElementOptionsDialog(engine, window, settings);
    // A cancelled dialog, or one without changes, leaves the editor unmarked and returns false.
    if (RunDialog(dialog.get()) != QDialog::Accepted || !dialog->HasChanges())
        return false;
    // With RecordUndo set, the editor is marked before any value is written.
    if (settings.RecordUndo)
        engine.MarkModified(true);
    dialog->Apply();
    engine.SetModified(true);
    const QList<QWidget *> selection = engine.SelectionList();
    for (QWidget *e : selection)
        e->update();
    // A single element is reselected; with several, the editor only refreshes.
    if (selection.size() == 1)
        engine.SetSelection(true, selection.first());
    else
        engine.Refresh();
    return true;
}

} // namespace korvel
