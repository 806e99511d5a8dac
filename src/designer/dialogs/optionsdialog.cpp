/*
 * Edits the designer's own options through a property dialog built over a TDesignerOptions struct.
 * ClampOptions brings grid sizes, keyboard steps, the unit and the frame style into range.
 * CreateOptionsDialog clamps the struct it is handed, fills each control from it and binds each
 * control to a setter that writes one field back through the pointer. EditDesignerOptions gives
 * the dialog a copy, so the caller's options change only after OK, once the bindings have run and
 * the copy has been clamped again.
 */
#include "designer/dialogs/optionsdialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace korvel {

// Example: 0 becomes 1, 40000 becomes 32000 and 4 stays 4, so a grid or step value cannot be zero
// or negative.
int ClampGridSize(int value) { return qBound(1, value, 32000); }

// An out-of-range unit falls back to 0 rather than to the nearer end: -1 and 7 both become 0,
// while 4 stays 4.
int ClampUnits(int value) { return value < 0 || value > 4 ? 0 : value; }

void ClampOptions(TDesignerOptions &options)
{
    options.GridSizeX = ClampGridSize(options.GridSizeX);
    options.GridSizeY = ClampGridSize(options.GridSizeY);
    options.KeyboardMoveX = ClampGridSize(options.KeyboardMoveX);
    options.KeyboardMoveY = ClampGridSize(options.KeyboardMoveY);
    options.Units = ClampUnits(options.Units);
    // The frame style is held to 0…2, the ids of the three line-style radio buttons below.
    options.ComponentFrameStyle = qBound(0, options.ComponentFrameStyle, 2);
}

std::unique_ptr<TPropertyDialog> CreateOptionsDialog(QWidget *window, TDesignerOptions *options,
                                                     const TDialogSettings &settings)
{
    auto dialog = std::make_unique<TPropertyDialog>(QStringLiteral("TKRDOptionsForm"), QStringLiteral("Instellingen"),
                                                    QStringLiteral("OptionsForm"), 90043, window);
    TPropertyDialog *d = dialog.get();
    // Clamped before the controls are filled, so the radio lookup and the unit search below start
    // from in-range values.
    ClampOptions(*options);

    auto *bandNames = new QCheckBox(QStringLiteral("Toon bandnamen"), d);
    bandNames->setObjectName(QStringLiteral("BandnameCheckBox"));
    bandNames->setChecked(options->ShowBandNames);
    d->AddRow(nullptr, QString(), bandNames);
    d->Bind([bandNames] { return bandNames->isChecked(); },
            [options](const QVariant &v) { options->ShowBandNames = v.toBool(); });
    auto *fontButton = new QPushButton(QStringLiteral("&Kleur..."), d);
    fontButton->setObjectName(QStringLiteral("BandnameFontButton"));
    d->AddRow(nullptr, QString(), fontButton);
    // The font is kept on the heap so the picker's slot and the binding share one copy; the
    // lambdas hold only the pointer, and the connection to the dialog's destroyed signal frees it
    // with the dialog.
    auto *font = new QFont(options->BandNameFont);
    QObject::connect(d, &QObject::destroyed, [font] { delete font; });
    QObject::connect(fontButton, &QPushButton::clicked, d, [d, font] {
        if (std::optional<QFont> chosen = PickFont(d, *font))
            *font = *chosen;
    });
    d->Bind([font] { return *font; }, [options](const QVariant &v) { options->BandNameFont = v.value<QFont>(); });

    auto *frames = new QCheckBox(QStringLiteral("Toon kaders tijdens ontwikkeling van het rapport"), d);
    frames->setObjectName(QStringLiteral("FrameCheckBox"));
    frames->setChecked(options->ShowComponentFrames);
    d->AddRow(nullptr, QString(), frames);
    d->Bind([frames] { return frames->isChecked(); },
            [options](const QVariant &v) { options->ShowComponentFrames = v.toBool(); });

    QGroupBox *style = d->AddGroup(QStringLiteral("StyleRadioGroup"), QStringLiteral("Lijnen"));
    auto *row = new QWidget(style);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(d);
    const char *styles[] = {"Vol", "Onderbroken", "Punten"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(styles[i]), row);
        radio->setObjectName(QStringLiteral("StyleRadio%1").arg(i + 1));
        group->addButton(radio, i);
        h->addWidget(radio);
    }
    // button() gives null for an id without a button, which leaves no radio checked.
    if (QAbstractButton *b = group->button(options->ComponentFrameStyle))
        b->setChecked(true);
    d->AddRow(style, QString(), row);
    // checkedId() is -1 when no radio is checked; the setter's qBound turns that into 0, solid.
    d->Bind([group] { return group->checkedId(); },
            [options](const QVariant &v) { options->ComponentFrameStyle = qBound(0, v.toInt(), 2); });

    auto *frameColour = new TColorButton(QStringLiteral("&Kleur..."), d);
    frameColour->setObjectName(QStringLiteral("BitBtn7"));
    frameColour->SetColor(options->ComponentFrameColor);
    d->AddRow(nullptr, QString(), frameColour);
    d->Bind([frameColour] { return frameColour->Color(); },
            [options](const QVariant &v) { options->ComponentFrameColor = v.toInt(); });

    // The list shows three units; millimetres, inches and characters are
    // 0, 1 and 3 of the report's units.
    auto *units = new QComboBox(d);
    units->setObjectName(QStringLiteral("UnitsComboBox"));
    units->addItems({QStringLiteral("MM"), QStringLiteral("Inches"), QStringLiteral("Karakters")});
    // Example: Units 3 selects index 2 (Karakters); Units 2 or 4 match no entry and the list opens
    // on index 0, millimetres.
    const int unitValues[] = {0, 1, 3};
    int unitIndex = 0;
    for (int i = 0; i < 3; ++i)
        if (unitValues[i] == options->Units)
            unitIndex = i;
    units->setCurrentIndex(unitIndex);
    d->AddRow(nullptr, QString(), units);
    d->Bind([units] { return units->currentIndex(); },
            [options, unitValues](const QVariant &v) { options->Units = unitValues[qBound(0, v.toInt(), 2)]; });

    auto *ruler = new QCheckBox(QStringLiteral("Toon meetlat"), d);
    ruler->setObjectName(QStringLiteral("RulerCheckBox"));
    ruler->setChecked(options->Ruler);
    d->AddRow(nullptr, QString(), ruler);
    d->Bind([ruler] { return ruler->isChecked(); }, [options](const QVariant &v) { options->Ruler = v.toBool(); });

    QGroupBox *grid = d->AddGroup(QStringLiteral("GridGroupBox"), QStringLiteral("Automatisch elementen schikken op raster:"));
    // The helper captures by reference and is called only within this function; the slots it binds
    // capture the edit and the field pointer by copy.
    auto number = [&](QWidget *into, const QString &name, const QString &caption, int *value) {
        auto *edit = new TNumberEdit(TCharFilter::DigitsOnly, 1, 32000, d);
        edit->setObjectName(name);
        edit->setText(QString::number(*value));
        d->AddRow(into, caption, edit);
        // A typed 0, or a number past the up-down limits, is brought back
        // within them: snapping divides by these.
        d->Bind([edit] { return edit->text(); },
                [value](const QVariant &v) {
                    bool ok = false;
                    const int n = v.toString().toInt(&ok);
                    // Text that is not a number, such as an empty box, leaves the option as it
                    // was.
                    if (ok)
                        *value = ClampGridSize(n);
                });
    };
    number(grid, QStringLiteral("GridXEdit"), QStringLiteral("Raster maat &X:"), &options->GridSizeX);
    number(grid, QStringLiteral("GridYEdit"), QStringLiteral("Raster maat &Y:"), &options->GridSizeY);
    number(nullptr, QStringLiteral("KeyXEdit"), QStringLiteral("Keyboard grid maat X:"), &options->KeyboardMoveX);
    number(nullptr, QStringLiteral("KeyYEdit"), QStringLiteral("Keyboard grid maat Y:"), &options->KeyboardMoveY);
    d->OkButton()->setObjectName(QStringLiteral("Button3"));
    d->CancelButton()->setObjectName(QStringLiteral("Button4"));
    // The translated captions are applied last, once every named child exists.
    ApplyLanguageSection(d, settings.LanguageFile, d->Section());
    return dialog;
}

bool EditDesignerOptions(QWidget *window, TDesignerOptions &options, const TDialogSettings &settings)
{
    TDesignerOptions edited = options;
    std::unique_ptr<TPropertyDialog> dialog = CreateOptionsDialog(window, &edited, settings);
    // Cancel returns before Apply, so the copy is dropped and options keeps its values.
    if (RunDialog(dialog.get()) != QDialog::Accepted)
        return false;
    dialog->Apply();
    // Clamped again so the struct copied back meets the ranges it was opened with.
    ClampOptions(edited);
    options = edited;
    return true;
}

} // namespace korvel
