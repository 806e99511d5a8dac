/*
 * Builds and runs the report designer window. The constructor creates the design report and its
 * engine, then the menu bar, tool bar, property bar, element palette, status bar and ruler around
 * them, registering each command control with the engine's slot tables by name. The window handles
 * the file commands itself (new, open, save, preview, print, close) and keeps the current file
 * name, caption, recent-file list and autosave copy in step with the engine's modified flag.
 * Settings are read from KRDESIGN.INI in the program folder at construction and written back on a
 * confirmed close; an optional language file then renames captions, hints and the message table.
 * InstallDesignerWindow registers a factory that shows this window modally for a
 * TReportDesignerDialog.
 */
#include "designer/window/designerform.h"

#include "designer/data/datasetupdialogs.h"
#include "designer/dialogs/blockform.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/dialogs/optionsdialog.h"
#include "designer/dialogs/propertydialogs.h"
#include "designer/dialogs/scripteditor.h"
#include "designer/engine/commandslots.h"
#include "designer/engine/designermessages.h"
#include "designer/engine/insertkinds.h"
#include "designer/engine/reportdesigner.h"
#include "designer/window/afterload.h"
#include "designer/window/autosave.h"
#include "designer/window/fieldlist.h"
#include "designer/window/glyphs.h"
#include "designer/window/propertybar.h"
#include "designer/window/rulers.h"
#include "designer/wizards/wizards.h"
#include "output/printer.h"
#include "platform/inifile.h"
#include "platform/userprompt.h"
#include "report/design/designreport.h"
#include "report/graphics.h"
#include "report/page.h"
#include "report/band.h"
#include "report/printable.h"
#include "report/printersettings.h"
#include "storage/reportdialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvel {

// Only the first title. From then on UpdateCaption, driven by the 250 ms timer, replaces it with
// m_untitledCaption for an untitled report or with the file name.
const QString TReportDesignerForm::StoredCaption = QStringLiteral("Velto Korvel\u00AE Rapportgenerator - Naamloos");

namespace {

// Suggested as the file name when an untitled report is saved, and shown as the report's name in
// the close prompt.
const QString Untitled = QStringLiteral("Naamloos.kr3");

// A palette tool tells the engine whether Shift was held when it was
// pressed, so that Shift keeps the insert mode after one insertion.
class TToolButtonShiftFilter : public QObject
{
public:
    TToolButtonShiftFilter(TKRepDesigner *designer, QObject *parent) : QObject(parent), m_designer(designer) {}

protected:
    // Only a press records the Shift state. The base result is returned unchanged, so the press
    // still reaches the button and checks it. m_designer is a plain pointer and is tested only for
    // null.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_designer)
            m_designer->SetKeepInsertMode(static_cast<QMouseEvent *>(event)->modifiers() & Qt::ShiftModifier);
        return QObject::eventFilter(watched, event);
    }

private:
    TKRepDesigner *m_designer;
};

// The buttons have no pictures of their own yet: a short word keeps each
// one recognisable, the hint says the rest.
QString ButtonWord(const QString &name)
{
    // Keyed by object name. An unknown name yields an empty QString from value(), so such a button
    // shows no word and depends on a glyph or its tooltip.
    static const QHash<QString, QString> words = {
        {"NewSpeedButton", "Nw"}, {"LoadSpeedButton", "Op"}, {"SaveSpeedButton", "Bw"},
        {"PrintSpeedButton", "Af"}, {"PreviewSpeedButton", "Bk"}, {"CutSpeedButton", "Kn"},
        {"CopySpeedButton", "Ko"}, {"PasteSpeedButton", "Pl"}, {"BringToFrontButton", "Vr"},
        {"SendToBackButton", "Ac"}, {"LeftButton", "|←"}, {"CenterHorizontalButton", "↔"},
        {"RightButton", "→|"}, {"HorizontalEqualButton", "=↔"}, {"ParentCenterHorizontalButton", "⇤⇥"},
        {"TopButton", "↑"}, {"CenterVerticalButton", "↕"}, {"BottomButton", "↓"},
        {"VerticalEqualButton", "=↕"}, {"ParentCenterVerticalButton", "↨"}, {"SpeedButton7", "X"},
        {"NormalSpeedButton", "↖"}, {"BandSpeedButton", "Bd"}, {"ChildSpeedbutton", "Rb"},
        {"SubdetailSpeedButton", "Sd"}, {"GroupSpeedButton", "Gr"}, {"LabelSpeedButton", "A"},
        {"MemoSpeedButton", "Me"}, {"ImageSpeedButton", "Fg"}, {"ShapeSpeedButton", "□"},
        {"SysdataSpeedButton", "Sy"}, {"DBTextSpeedButton", "Dv"}, {"DBImageSpeedButton", "DF"},
        {"ExpressionSpeedButton", "Ex"}, {"RichtextSpeedButton", "Rt"}, {"DBRichtextSpeedButton", "DR"},
        {"TeechartSpeedButton", "Gf"}, {"DBBarcodeSpeedButton", "DB"}, {"BarcodeSpeedButton", "Bc"},
        {"CheckboxSpeedButton", "☑"}, {"GridSpeedButton", "#"}, {"BoldSpeedButton", "V"},
        {"ItalicSpeedButton", "I"}, {"UnderlineSpeedButton", "O"}, {"TextLeftAlignButton", "≡<"},
        {"TextCenterAlignButton", "≡"}, {"TextRightAlignButton", ">≡"}, {"FontColorSpeedbutton", "Kl"},
        {"FrameSpeedButton", "▢"},
    };
    return words.value(name);
}

QToolButton *MakeButton(QWidget *parent, const char *name, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    // The word is set before the glyph is looked up. When DesignerGlyph returns an icon, the
    // icon-only style hides the word, so the word shows only for buttons without a glyph.
    button->setText(ButtonWord(button->objectName()));
    QFont font = button->font();
    font.setPointSize(7);
    button->setFont(font);
    const QIcon glyph = DesignerGlyph(button->objectName());
    if (!glyph.isNull()) {
        button->setIcon(glyph);
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // A fixed 25×25 size. ArrangePalette places the palette buttons by hand at 28- and 29-pixel
    // steps and relies on this size.
    button->setFixedSize(25, 25);
    return button;
}

// Built anew each time a dialog opens. Changes made later by ReadSettings, ApplyDialogSettings or
// ApplyLanguage therefore reach every dialog that follows.
TDialogSettings DialogSettingsOf(const TKRepDesigner &designer, const QString &languageFile)
{
    TDialogSettings settings;
    settings.LanguageFile = languageFile;
    settings.AllowBlockEdit = designer.AllowBlockEdit();
    settings.ScriptEditByUser = designer.ScriptEditByUser();
    settings.RuntimeMessages = designer.RuntimeMessages();
    return settings;
}

} // namespace

// Each entry gives the object name, the hint, the engine slot name and a number that is -1 for
// every tool bar button. An empty slot name means BuildToolbar does not register the button with
// the engine, and the window connects it itself.
const QList<TDesignerButtonText> &DesignerToolbarButtons()
{
    static const QList<TDesignerButtonText> buttons = {
        {"NewSpeedButton", "Maak een nieuw rapport", "", -1},
        {"LoadSpeedButton", "Open bestaand rapport", "", -1},
        {"SaveSpeedButton", "Bewaar huidige rapport", "", -1},
        {"PrintSpeedButton", "Afdrukken rapport", "", -1},
        {"PreviewSpeedButton", "Bekijken", "", -1},
        {"CutSpeedButton", "Knippen naar klembord", "Cut", -1},
        {"CopySpeedButton", "Kopi\u00EBer naar klembord", "Copy", -1},
        {"PasteSpeedButton", "Plak vanuit klembord", "Paste", -1},
        {"BringToFrontButton", "Breng het element naar voor", "BringToFront", -1},
        {"SendToBackButton", "Stuur element naar achter", "SendToBack", -1},
        {"LeftButton", "Links uitlijnen", "AlignLeft", -1},
        {"CenterHorizontalButton", "Gecentreerd uitlijnen", "CenterHorizontal", -1},
        {"RightButton", "Rechts uitlijnen", "AlignRight", -1},
        {"HorizontalEqualButton", "Gelijkmatig horizontaal spati\u00EBren", "EqualSpaceHorizontal", -1},
        {"ParentCenterHorizontalButton", "Centreer horizontaal", "ParentCenterHorizontal", -1},
        {"TopButton", "Bovenste rand gelijkmatig instellen", "AlignTop", -1},
        {"CenterVerticalButton", "Verticaal gelijkmatig centreren", "CenterVertical", -1},
        {"BottomButton", "Onderste rand gelijkmatig instellen", "AlignBottom", -1},
        {"VerticalEqualButton", "Gelijkmatig verticaal spati\u00EBren", "EqualSpaceVertical", -1},
        {"ParentCenterVerticalButton", "Verticaal centreren", "ParentCenterVertical", -1},
        {"SpeedButton7", "Sluit rapport", "", -1},
    };
    return buttons;
}

// Every palette tool has an engine slot, so BuildPalette registers all of them. This order is also
// the order in which ArrangePalette lines the visible buttons up.
const QList<TDesignerButtonText> &DesignerPaletteButtons()
{
    static const QList<TDesignerButtonText> buttons = {
        {"NormalSpeedButton", "Selecteer/verplaats element", "NormalDesign", 0},
        {"BandSpeedButton", "Voeg nieuwe band toe", "NewBand", 2},
        {"ChildSpeedbutton", "Voeg nieuwe relatieband toe", "NewChildBand", 15},
        {"SubdetailSpeedButton", "Voeg nieuwe subdetail band toe", "NewSubdetail", 13},
        {"GroupSpeedButton", "Voeg nieuwe groepsband", "NewGroup", 14},
        {"LabelSpeedButton", "add new label", "NewLabel", 3},
        {"MemoSpeedButton", "Voeg nieuwe memo in", "NewMemo", 10},
        {"ImageSpeedButton", "Voeg nieuwe figuur in", "NewImage", 8},
        {"ShapeSpeedButton", "Voeg nieuwe vorm in", "NewShape", 7},
        {"SysdataSpeedButton", "Voeg nieuw systeem veld in", "NewSysData", 6},
        {"DBTextSpeedButton", "Voeg nieuw data veld in", "NewDBText", 4},
        {"DBImageSpeedButton", "Voeg nieuwe figuur in vanuit data veld", "NewDBImage", 9},
        {"ExpressionSpeedButton", "Voeg nieuw expressie-veld in", "NewExpression", 5},
        {"RichtextSpeedButton", "Voeg nieuw richtext veld in", "NewRichtext", 11},
        {"DBRichtextSpeedButton", "Voeg nieuw richtext veld vanuit database in", "NewDBRichtext", 12},
        {"TeechartSpeedButton", "Voeg grafiek toe", "NewChart", 16},
        {"DBBarcodeSpeedButton", "voeg een nieuw barcode veld in", "NewDBBarcode", 19},
        {"BarcodeSpeedButton", "voeg nieuwe barcode in", "NewBarcode", 20},
        {"CheckboxSpeedButton", "voeg nieuwe checkbox in", "NewCheckbox", 17},
        {"GridSpeedButton", "voeg nieuw raster in", "NewGrid", 18},
    };
    return buttons;
}

// Starts from the engine's shared message table, appends the window's own key=text lines, then the
// pen and brush texts, then a second block of lines. ApplyLanguage may later replace the whole
// table with numbered lines from the language file.
QStringList DesignerWindowMessages()
{
    // The data setup, the report reader and the element dialogs look these
    // up in the same table; the last line is a single blank.
    QStringList table = DesignerMessageTable();
    table << QStringList{
        QStringLiteral("Calcfield needs database=Geen tabellen op huidige rapport! U dient een tabel in te voeren."),
        QStringLiteral("GetQueryParamCaption=Waarde voor %s"),
        QStringLiteral("GetQueryParamPrompt=Voer de waarde in voor %s :"),
        QStringLiteral("Invalid value=Foutieve waarde!"),
        QStringLiteral("Image not found=Figuurbestand %s niet gevonden !"),
        QStringLiteral("Error opening database=Fout bij opening van tabel %s"),
        QStringLiteral("Error opening database-query=Fout bij uitvoering van query %s"),
        QStringLiteral("Reportfile not found=Rapportbestand %s niet gevonden !"),
        QStringLiteral("Error in reportfile=Fout in rapport bestand !"),
        QStringLiteral("Write Error=Fout bij schrijven van %s !"),
    };
    table << PenAndBrushMessages();
    table << QStringList{
        QStringLiteral("CalcFieldEditFormCaption=berekend veld van %s"),
        QStringLiteral("PropertyNotSet=[niet ingesteld]"),
        QStringLiteral("GraphicFrom=Grafisch van %s"),
        QStringLiteral("RulerNone=geen"),
        QStringLiteral("RulerCmHorizontal=cm horizontaal"),
        QStringLiteral("RulerCmVertical=cm verticaal"),
        QStringLiteral("RulerCMHorVert=cm horizontaal/verticaal"),
        QStringLiteral("RulerInchHorizontal=Inch horizontaal"),
        QStringLiteral("RulerInchVertical=Inch verticaal"),
        QStringLiteral("RulerInchHorVert=Inch horizontaal/verticaal"),
        QStringLiteral("No databases available=Geen tabellen beschikbaar !"),
        QStringLiteral("Invalid componentname=Foutieve component naam !"),
        QStringLiteral("Database not found=(Tabel niet gevonden)"),
        QStringLiteral("DeleteDetailLinkQuestion=Wenst U werkelijk de geselecteerde detaillink definitie te verwijderen ?"),
        QStringLiteral("Database not set=(Tabel niet ingesteld)"),
        QStringLiteral("DeleteGroupQuestion=Wenst u de groepsdefinitie te verwijderen ?"),
        QStringLiteral("DefaultTableName=Tabel"),
        QStringLiteral("Databasename=Tabelnaam"),
        QStringLiteral("InputName=Voer hier de titel in (bv. KlantenDatabase):"),
        QStringLiteral("Error opening database=Fout bij openen tabel !"),
        QStringLiteral("ErrorDeleteMainDatabase=De hoofdtabel kan niet verwijderd, selecteer eerst een nieuwe hoofdtabel."),
        QStringLiteral("DeleteDatabaseConfirmation=Indien u deze tabel verwijderd, zullen alle rapportelementen die er gebruik van maken onderbroken zijn.  Doorgaan ?"),
        QStringLiteral("Error activating query=Fout bij activeren van de query !"),
        QStringLiteral("PRIMARY INDEX=HOOFD INDEX"),
        QStringLiteral("None=(GEEN)"),
        QStringLiteral("RenameError=Fout: Kan niet hernoemen naar %s !"),
        QStringLiteral("No SQL parameters=De SQL instructie heeft geen parameters !"),
        QStringLiteral("Invalid value for datatype=Waarde is foutief voor geselecteerd veld!"),
        QStringLiteral("Calcfield not found=Berekeningsveld niet gevonden !"),
        QStringLiteral("Error creating calcfield=Berekeningsveld %s kan niet aangemaakt worden !"),
        QStringLiteral("NoAlias=[GEEN]"),
        QStringLiteral("Calculated field=Berekeningsveld"),
        QStringLiteral("ImgAlign None=geen"),
        QStringLiteral("ImgAlign Top=Boven"),
        QStringLiteral("ImgAlign Bottom=Onder"),
        QStringLiteral("ImgAlign Left=Links"),
        QStringLiteral("ImgAlign Right=Rechts"),
        QStringLiteral(" "),
    };
    return table;
}

// Shortens a long path for the recent-files menu by dropping trailing folders. Example:
// "/data/reports/archive/monthly/sales.kr3" (39 chars) loses "/monthly" (31 left), then "/archive"
// (23 left, below 26), giving "/data/reports/.../sales.kr3". A name under 26 chars, or one without
// a slash, is returned as it is.
QString ShortenedHistoryName(const QString &fileName)
{
    const qsizetype cut = fileName.lastIndexOf(QLatin1Char('/'));
    if (fileName.size() < 26 || cut < 0)
        return fileName;
    QString folder = fileName.left(cut);
    const QString name = fileName.mid(cut + 1);
    bool dropped = false;
    // Each pass cuts the last folder until folder, slash and name fit under 26 chars. The loop
    // also stops when no slash remains, so a very long file name can still come out at 26 or more.
    while (folder.size() + 1 + name.size() >= 26) {
        const qsizetype up = folder.lastIndexOf(QLatin1Char('/'));
        if (up < 0)
            break;
        folder = folder.left(up);
        dropped = true;
    }
    return dropped ? folder + QStringLiteral("/.../") + name : fileName;
}

TReportDesignerForm::TReportDesignerForm(QWidget *parent, const QString &programFolder)
    : QDialog(parent), Component(this),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setObjectName(QStringLiteral("ReportDesignForm"));
    setWindowTitle(StoredCaption);
    setWindowFlags(Qt::Window);
    setSizeGripEnabled(false);
    resize(819, 641);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Set as the layout's menu bar, so it stays above all rows that are later inserted or moved in
    // this column.
    layout->setMenuBar(MainMenu);

    // The report and its engine first: the bars hand their controls to it.
    KorvelReport = new TDesignKorvelReport(this, nullptr);
    KorvelReport->setObjectName(QStringLiteral("KorvelReport"));
    KorvelReport->SetShowProgress(false);
    // The page defaults to A4 in millimetres, with native value 100 for each of the four margins.
    // ReadSettings may change the units afterwards.
    KorvelReport->Page()->SetPaperSize(TKRPaperSize::A4);
    KorvelReport->SetUnits(TKRUnit::MM);
    for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
        KorvelReport->Page()->SetNative(i, 100);

    KRepDesigner1 = new TKRepDesigner(this, this);
    KRepDesigner1->setObjectName(QStringLiteral("KRepDesigner1"));
    // The message table is set before any dialog can run. ApplyLanguage may swap it for the
    // language file's own.
    KRepDesigner1->SetRuntimeMessages(DesignerWindowMessages());
    KRepDesigner1->SetKReport(KorvelReport);
    // Undo starts enabled with 50 levels. ReadSettings may override both from the ini file.
    KRepDesigner1->SetUndoEnabled(true);
    KRepDesigner1->SetUndoLevels(50);

    ToolbarPanel = new QFrame(this);
    ToolbarPanel->setObjectName(QStringLiteral("ToolbarPanel"));
    layout->addWidget(ToolbarPanel);
    PropertyPanel = new QFrame(this);
    PropertyPanel->setObjectName(QStringLiteral("PropertyPanel"));
    PropertyPanel->setFixedHeight(36);
    layout->addWidget(PropertyPanel);

    // Kept in a member so that ArrangePalette can move ElementPanel between this row and the outer
    // column.
    auto *middle = m_middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    ElementPanel = new QFrame(this);
    ElementPanel->setObjectName(QStringLiteral("ElementPanel"));
    middle->addWidget(ElementPanel);
    auto *krdPanel = new QWidget(this);
    krdPanel->setObjectName(QStringLiteral("KRDPanel"));
    auto *krdLayout = new QVBoxLayout(krdPanel);
    krdLayout->setContentsMargins(0, 0, 0, 0);
    krdLayout->setSpacing(0);
    ScrollBox2 = new QScrollArea(krdPanel);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setFrameShape(QFrame::NoFrame);
    // The ruler strip is 15 pixels high and has no scroll bars of its own. It moves only through
    // the connection below, which copies the report's horizontal scroll position.
    ScrollBox2->setFixedHeight(15);
    ScrollBox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ruler = new TkrdRulerPanel;
    m_ruler->SetKReport(KorvelReport);
    RulerPanel1 = m_ruler;
    // The same ruler is given to the report and to the scroll area. The scroll area takes
    // ownership of it as its widget.
    KorvelReport->SetRulerPanel(m_ruler);
    ScrollBox2->setWidget(RulerPanel1);
    krdLayout->addWidget(ScrollBox2);
    auto *reportBox = new TkrdScrollbox(krdPanel);
    // A positive wheel direction zooms in. Zero or a negative direction zooms out. The selection
    // state is updated afterwards at the new scale.
    reportBox->OnZoomWheel = [this](int direction) {
        if (direction > 0)
            KRepDesigner1->ZoomIn();
        else
            KRepDesigner1->ZoomOut();
        KRepDesigner1->UpdateSelectionState();
    };
    Scrollbox1 = reportBox;
    Scrollbox1->setObjectName(QStringLiteral("Scrollbox1"));
    Scrollbox1->setFrameShape(QFrame::NoFrame);
    Scrollbox1->setBackgroundRole(QPalette::Base);
    Scrollbox1->setWidget(KorvelReport);
    // Stretch 1 gives the report area all height left over by the ruler strip.
    krdLayout->addWidget(Scrollbox1, 1);
    middle->addWidget(krdPanel, 1);
    layout->addLayout(middle, 1);
    // The ruler follows the report.
    connect(Scrollbox1->horizontalScrollBar(), &QScrollBar::valueChanged, ScrollBox2->horizontalScrollBar(),
            &QScrollBar::setValue);

    StatusPanel = new QFrame(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    layout->addWidget(StatusPanel);

    KRepDesigner1->SetParentControl(KorvelReport);
    KRepDesigner1->SetBoundsRectControl(Scrollbox1);

    // Order matters. The menus come first, because BuildPropertyBarMenu and BuildShortcuts look up
    // menu actions by name. BuildPropertyBar and BuildStatusBar create the labels and combo boxes
    // that are collected into the property bar's controls below.
    BuildMenus();
    BuildToolbar();
    BuildPropertyBar();
    BuildPalette();
    BuildStatusBar();

    // The engine calls these to open the window's dialogs. Each call builds its dialog settings
    // fresh. An element that is not a widget leaves changed as the caller set it.
    KRepDesigner1->OnEditProperties = [this](TKRepDesigner *designer, QObject *element, bool &changed) {
        if (auto *widget = qobject_cast<QWidget *>(element))
            changed = EditElementProperties(*designer, this, widget, DialogSettingsOf(*designer, m_languageFile));
    };
    KRepDesigner1->EditSeveralProperties = [this](TKRepDesigner *designer, const QList<QWidget *> &) {
        return EditSeveralElements(*designer, this, DialogSettingsOf(*designer, m_languageFile));
    };
    KRepDesigner1->EditElementOptions = [this](TKRepDesigner *designer, QWidget *) {
        return korvel::EditElementOptions(*designer, this, DialogSettingsOf(*designer, m_languageFile));
    };
    KRepDesigner1->EditElementScript = [this](TKRepDesigner *designer, QWidget *element) {
        return EditScript(*designer, this, element, DialogSettingsOf(*designer, m_languageFile));
    };
    TDesignerPropertyBar::Controls controls;
    controls.typeLabel = TypeLabel;
    controls.choice = AllComboBox;
    controls.edit = AllEdit;
    controls.fontName = FontComboBox;
    controls.fontSize = FontSizeComboBox;
    controls.xPos = XPosLabel;
    controls.divider = Label1;
    controls.yPos = YPosLabel;
    controls.elements = ElementsComboBox;
    // Parented to the form, yet the destructor deletes it explicitly before the engine.
    m_propertyBar = new TDesignerPropertyBar(KRepDesigner1, controls, this);
    // The ruler follows the report on every selection change as well.
    m_propertyBar->AfterShowInfo = [this] {
        ScrollBox2->horizontalScrollBar()->setValue(Scrollbox1->horizontalScrollBar()->value());
        m_ruler->Refresh();
        // An undo or a deletion takes the focused selection frame away: the
        // surface keeps the focus, so the next key still reaches it.
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() && !QApplication::focusWidget())
                Scrollbox1->setFocus();
        });
    };
    // Both come after the property bar. BuildShortcuts calls m_propertyBar->CommitTyping, and
    // BuildPropertyBarMenu links its item to the Fonttoolbar1 view action.
    BuildPropertyBarMenu();
    BuildShortcuts();
    // Called only once every menu item and button has been registered through SetSlot by the Build
    // functions above.
    KRepDesigner1->ConnectSlots();
    KRepDesigner1->SetEditingEnabled(true);

    DatafieldListform = new TDatafieldListform(KRepDesigner1, this);
    DatafieldListform->AttachToReport(KorvelReport);
    // The after-load helper hooks the engine's saver in its own constructor, so it must be created
    // after the engine exists.
    AfterLoad = new TDesignerAfterLoad(KRepDesigner1, DatafieldListform, this);
    // After the engine's own handlers: the list follows the switch, the
    // printer setup may bring other fonts.
    connect(MenuAction(QStringLiteral("DatafieldsMI")), &QAction::triggered, DatafieldListform,
            &TDatafieldListform::FillDatafieldTree);
    connect(MenuAction(QStringLiteral("PrinterSetupMI")), &QAction::triggered, AfterLoad,
            &TDesignerAfterLoad::RefillFontList);

    // The engine marks changes in many places; the caption's "*" follows
    // them without each of them having to tell the window.
    auto *captionTimer = new QTimer(this);
    // Polling every 250 ms means at most a quarter second passes before the caption's " *" and the
    // ruler catch up with a change.
    captionTimer->setInterval(250);
    connect(captionTimer, &QTimer::timeout, this, [this] {
        UpdateCaption();
        m_ruler->Refresh();
    });
    captionTimer->start();

    m_autosave = new TDesignerAutosave(KRepDesigner1, m_programFolder, this);
    // Called at every autosave tick, so the info file records the current file name, which is
    // empty while the report is untitled.
    m_autosave->ReportName = [this] { return m_fileName; };

    // Settings come before the language, because the language file's path is read from the ini
    // file. ArrangePalette runs after maximizing, so that it measures the screen height instead of
    // the initial 641 pixels.
    ReadSettings();
    ApplyLanguage();
    setWindowState(Qt::WindowMaximized);
    ArrangePalette();
}

TReportDesignerForm::~TReportDesignerForm()
{
    setState(Destroying, true);
    // The bar goes first: it is tied to the engine and to the controls.
    delete m_propertyBar;
    m_propertyBar = nullptr;
    // Deleted explicitly right after the bar and before Qt deletes the remaining child widgets.
    // The null assignment is what UpdateCaption checks.
    delete KRepDesigner1;
    KRepDesigner1 = nullptr;
}

QToolButton *TReportDesignerForm::Button(const QString &name) const
{
    // findChild searches all descendants recursively by object name. The result is null when no
    // button has that name.
    return findChild<QToolButton *>(name);
}

QAction *TReportDesignerForm::MenuAction(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TReportDesignerForm::BuildMenus()
{
    // item creates an action with an object name, which MenuAction, ApplyLanguage and the shortcut
    // table later find it by. engineItem also registers the action in the engine's command slot
    // table under the given slot name.
    TKRMenuItems *commandSlots = KRepDesigner1->MenuItems();
    auto item = [this](QMenu *menu, const QString &name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto engineItem = [&](QMenu *menu, const QString &name, const QString &caption, const QString &slot) {
        QAction *a = item(menu, name, caption);
        commandSlots->SetSlot(slot, a);
        return a;
    };

    // Kept in a member because RebuildRecentMenu appends the history entries at the end of this
    // menu.
    m_fileMenu = MainMenu->addMenu(QStringLiteral("&Bestand"));
    m_fileMenu->setObjectName(QStringLiteral("FileMenu"));
    connect(item(m_fileMenu, QStringLiteral("NewMI"), QStringLiteral("&Nieuw...")), &QAction::triggered, this,
            [this] { NewReport(); });
    connect(item(m_fileMenu, QStringLiteral("LoadMI"), QStringLiteral("&Openen...")), &QAction::triggered, this,
            [this] { OpenReport(); });
    connect(item(m_fileMenu, QStringLiteral("SaveMI"), QStringLiteral("Be&waar")), &QAction::triggered, this,
            [this] { SaveReport(); });
    connect(item(m_fileMenu, QStringLiteral("SaveAsMI"), QStringLiteral("Bewaar &als...")), &QAction::triggered,
            this, [this] { SaveReportAs(); });
    m_fileMenu->addSeparator();
    connect(item(m_fileMenu, QStringLiteral("PreviewMI"), QStringLiteral("Be&kijken")), &QAction::triggered, this,
            [this] { PreviewReport(); });
    m_fileMenu->addSeparator();
    connect(item(m_fileMenu, QStringLiteral("PrintMI"), QStringLiteral("&Afdrukken")), &QAction::triggered, this,
            [this] { PrintReport(); });
    connect(item(m_fileMenu, QStringLiteral("PrinterSetupMI"), QStringLiteral("Printer instellen")),
            &QAction::triggered, this, [this] { SetupPrinter(); });
    m_fileMenu->addSeparator();
    // Goes through close(), so closeEvent's save prompt and settings write run for the menu too.
    connect(item(m_fileMenu, QStringLiteral("ExitMI"), QStringLiteral("&Sluiten")), &QAction::triggered, this,
            &QDialog::close);

    QMenu *edit = MainMenu->addMenu(QStringLiteral("&Bewerk"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // Its visibility is decided later by ApplyDialogSettings.
    engineItem(edit, QStringLiteral("UndoMI"), QStringLiteral("Ongedaan"), QStringLiteral("Undo"));
    edit->addSeparator();
    engineItem(edit, QStringLiteral("CutMI"), QStringLiteral("Knip"), QStringLiteral("Cut"));
    engineItem(edit, QStringLiteral("CopyMI"), QStringLiteral("Kopi\u00EBer"), QStringLiteral("Copy"));
    engineItem(edit, QStringLiteral("PasteMI"), QStringLiteral("Plak"), QStringLiteral("Paste"));
    engineItem(edit, QStringLiteral("DeleteMI"), QStringLiteral("Verwijder"), QStringLiteral("Delete"));
    edit->addSeparator();
    QMenu *align = edit->addMenu(QStringLiteral("&Uitlijnen"));
    engineItem(align, QStringLiteral("AlignLeftMI"), QStringLiteral("&Links"), QStringLiteral("AlignLeft"));
    engineItem(align, QStringLiteral("AlignRightMI"), QStringLiteral("&Rechts"), QStringLiteral("AlignRight"));
    engineItem(align, QStringLiteral("AlignTopMI"), QStringLiteral("&Bovenaan"), QStringLiteral("AlignTop"));
    engineItem(align, QStringLiteral("AlignBottomMI"), QStringLiteral("&Onderaan"), QStringLiteral("AlignBottom"));
    QMenu *center = edit->addMenu(QStringLiteral("&Centreer elementen"));
    engineItem(center, QStringLiteral("CenterHorizontalMI"), QStringLiteral("&Horizontaal"),
               QStringLiteral("CenterHorizontal"));
    engineItem(center, QStringLiteral("CenterVerticalMI"), QStringLiteral("&Verticaal"),
               QStringLiteral("CenterVertical"));
    QMenu *onBand = edit->addMenu(QStringLiteral("Cen&treer op band"));
    engineItem(onBand, QStringLiteral("ParentCenterHorizontalMI"), QStringLiteral("&Horizontaal"),
               QStringLiteral("ParentCenterHorizontal"));
    engineItem(onBand, QStringLiteral("ParentCenterVerticalMI"), QStringLiteral("&Verticaal"),
               QStringLiteral("ParentCenterVertical"));
    QMenu *spacing = edit->addMenu(QStringLiteral("&Gelijkmatig spati\u00EBren"));
    engineItem(spacing, QStringLiteral("EqualSpaceHorizontalMI"), QStringLiteral("&Horizontaal"),
               QStringLiteral("EqualSpaceHorizontal"));
    engineItem(spacing, QStringLiteral("EqualSpaceVerticalMI"), QStringLiteral("&Verticaal"),
               QStringLiteral("EqualSpaceVertical"));
    edit->addSeparator();
    engineItem(edit, QStringLiteral("SendToBackMI"), QStringLiteral("Stuur naar achter"), QStringLiteral("SendToBack"));
    engineItem(edit, QStringLiteral("BringToFrontMI"), QStringLiteral("Breng naar voor"),
               QStringLiteral("BringToFront"));

    QMenu *view = MainMenu->addMenu(QStringLiteral("&Bekijk"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    // Each toggle starts checked, matching the panels, which are all visible at start. The handler
    // reads the panel member at toggle time and does nothing when it is null.
    auto toggle = [&](const QString &name, const QString &caption, QWidget *const *panel) {
        QAction *a = item(view, name, caption);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [panel](bool on) {
            if (*panel)
                (*panel)->setVisible(on);
        });
        return a;
    };
    toggle(QStringLiteral("Toolbar1"), QStringLiteral("Knoppenbalk"), reinterpret_cast<QWidget *const *>(&ToolbarPanel));
    toggle(QStringLiteral("Fonttoolbar1"), QStringLiteral("Lettertype knoppenbalk"),
           reinterpret_cast<QWidget *const *>(&PropertyPanel));
    toggle(QStringLiteral("Elementtoolbar1"), QStringLiteral("Element knoppenbalk"),
           reinterpret_cast<QWidget *const *>(&ElementPanel));
    toggle(QStringLiteral("Statusline1"), QStringLiteral("Statuslijn"), reinterpret_cast<QWidget *const *>(&StatusPanel));
    // Registered with the engine, and checkable. The constructor connects FillDatafieldTree to it
    // after the engine's own connections.
    QAction *fields = engineItem(view, QStringLiteral("DatafieldsMI"), QStringLiteral("Data velden"),
                                 QStringLiteral("ShowDatafields"));
    fields->setCheckable(true);
    view->addSeparator();
    QMenu *zoom = view->addMenu(QStringLiteral("Vergroten"));
    engineItem(zoom, QStringLiteral("Zoom100MI"), QStringLiteral("Standaard waarde"), QStringLiteral("Zoom100"));
    engineItem(zoom, QStringLiteral("ZoomInMI"), QStringLiteral("Vergroten"), QStringLiteral("ZoomIn"));
    engineItem(zoom, QStringLiteral("ZoomOutMI"), QStringLiteral("Verkleinen"), QStringLiteral("ZoomOut"));
    view->addSeparator();
    engineItem(view, QStringLiteral("RotateBandsMI"), QStringLiteral("Roteer banden"), QStringLiteral("RotateBands"));
    engineItem(view, QStringLiteral("HideBandsMI"), QStringLiteral("Verberg banden"), QStringLiteral("HideBands"));
    engineItem(view, QStringLiteral("RestoreBandsMI"), QStringLiteral("Herstel banden"),
               QStringLiteral("RestoreBands"));
    view->addSeparator();
    connect(item(view, QStringLiteral("Options2"), QStringLiteral("&Instellingen...")), &QAction::triggered, this,
            [this] {
                TDesignerOptions options;
                options.ShowBandNames = KRepDesigner1->ShowBandNames();
                options.BandNameFont = KRepDesigner1->BandNameFont();
                options.ShowComponentFrames = KRepDesigner1->ShowComponentFrames();
                options.ComponentFrameStyle = KRepDesigner1->ComponentFrameStyle();
                options.ComponentFrameColor = TColor(KRepDesigner1->ComponentFrameColor());
                options.GridSizeX = KRepDesigner1->GridSizeX();
                options.GridSizeY = KRepDesigner1->GridSizeY();
                options.KeyboardMoveX = KRepDesigner1->KeyboardMoveX();
                options.KeyboardMoveY = KRepDesigner1->KeyboardMoveY();
                options.Units = int(KorvelReport->Units());
                options.Ruler = KorvelReport->Page()->Ruler();
                // The values before the dialog are kept so that only a real change of units or
                // ruler marks the report modified.
                const int unitsBefore = options.Units;
                const bool rulerBefore = options.Ruler;
                if (!EditDesignerOptions(this, options, DialogSettingsOf(*KRepDesigner1, m_languageFile)))
                    return;
                // Units and the page's ruler are stored in the report: a change
                // is an undo step of its own.
                if (options.Units != unitsBefore || options.Ruler != rulerBefore) {
                    // The modified mark comes before the setters, so it is taken while the report
                    // still holds the old units and ruler.
                    KRepDesigner1->MarkModified(true);
                    KorvelReport->SetUnits(TKRUnit(options.Units));
                    KorvelReport->Page()->SetRuler(options.Ruler);
                    KorvelReport->update();
                    m_ruler->Refresh();
                }
                // These engine display settings are applied every time the dialog is confirmed,
                // whether they changed or not, and without a modified mark.
                KRepDesigner1->SetShowBandNames(options.ShowBandNames);
                KRepDesigner1->SetBandNameFont(options.BandNameFont);
                KRepDesigner1->SetShowComponentFrames(options.ShowComponentFrames);
                KRepDesigner1->SetComponentFrameStyle(options.ComponentFrameStyle);
                KRepDesigner1->SetComponentFrameColor(int(options.ComponentFrameColor));
                KRepDesigner1->SetGridSizeX(options.GridSizeX);
                KRepDesigner1->SetGridSizeY(options.GridSizeY);
                KRepDesigner1->SetKeyboardMoveX(options.KeyboardMoveX);
                KRepDesigner1->SetKeyboardMoveY(options.KeyboardMoveY);
                update();
                KRepDesigner1->UpdateSelectionState();
            });

    QMenu *report = MainMenu->addMenu(QStringLiteral("&Rapport"));
    report->setObjectName(QStringLiteral("ReportMenu"));
    connect(item(report, QStringLiteral("ReportOptionsMI"), QStringLiteral("&Instellingen...")), &QAction::triggered,
            this, [this] {
                // Opens the report's own properties through the same callback the engine uses for
                // elements. The resulting changed flag is not used here.
                bool changed = false;
                if (KRepDesigner1->OnEditProperties)
                    KRepDesigner1->OnEditProperties(KRepDesigner1, KorvelReport, changed);
            });
    // Named so that ApplyDialogSettings can hide it together with the Datasets item.
    QAction *datasetSeparator = report->addSeparator();
    datasetSeparator->setObjectName(QStringLiteral("DatasetSeparator"));
    connect(item(report, QStringLiteral("Databases1"), QStringLiteral("&Datasets...")), &QAction::triggered, this,
            [this] {
                TDataSetupSettings settings;
                settings.AllowSQLEdit = KRepDesigner1->AllowSQLEdit();
                settings.AllowNewCalcFields = KRepDesigner1->AllowNewCalcFields();
                settings.LanguageFile = m_languageFile;
                EditDatasets(*KRepDesigner1, settings, this);
                // Rebuilt after the dataset setup, which may add, remove or rename the fields the
                // list offers.
                DatafieldListform->FillDatafieldTree();
            });

    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    connect(item(help, QStringLiteral("MenuItem19"), QStringLiteral("Over Velto Korvel")), &QAction::triggered, this,
            [this] {
                userPrompt().message(this, QStringLiteral("Over Velto Korvel"),
                                     QStringLiteral("Velto Korvel\u00AE Rapportgenerator"), UserPrompt::Icon::Information);
            });
    // The help menu is hidden, but the F1 shortcut still reaches ShowHelp.
    help->menuAction()->setVisible(false);
}

void TReportDesignerForm::BuildToolbar()
{
    auto *row = new QHBoxLayout(ToolbarPanel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);
    TKRSpeedButtons *commandSlots = KRepDesigner1->SpeedButtons();
    for (const TDesignerButtonText &b : DesignerToolbarButtons()) {
        QToolButton *button = MakeButton(ToolbarPanel, b.name, b.hint);
        row->addWidget(button);
        // A slot string starting with its terminating zero is empty. Those buttons are not
        // registered with the engine and are connected below instead.
        if (*b.slot)
            commandSlots->SetSlot(QString::fromLatin1(b.slot), button);
    }
    row->addStretch(1);
    connect(Button(QStringLiteral("NewSpeedButton")), &QToolButton::clicked, this, [this] { NewReport(); });
    connect(Button(QStringLiteral("LoadSpeedButton")), &QToolButton::clicked, this, [this] { OpenReport(); });
    connect(Button(QStringLiteral("SaveSpeedButton")), &QToolButton::clicked, this, [this] { SaveReport(); });
    connect(Button(QStringLiteral("PrintSpeedButton")), &QToolButton::clicked, this, [this] { PrintReport(); });
    connect(Button(QStringLiteral("PreviewSpeedButton")), &QToolButton::clicked, this, [this] { PreviewReport(); });
    // The close button goes through close(), the same as the Exit menu item.
    connect(Button(QStringLiteral("SpeedButton7")), &QToolButton::clicked, this, &QDialog::close);
}

void TReportDesignerForm::BuildPropertyBar()
{
    auto *row = new QHBoxLayout(PropertyPanel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(3);
    TypeLabel = new QLabel(PropertyPanel);
    TypeLabel->setObjectName(QStringLiteral("TypeLabel"));
    TypeLabel->setToolTip(QStringLiteral("Elementtype"));
    TypeLabel->setMinimumWidth(70);
    AllComboBox = new QComboBox(PropertyPanel);
    AllComboBox->setObjectName(QStringLiteral("AllComboBox"));
    AllComboBox->setToolTip(QStringLiteral("type van het element"));
    AllComboBox->setMaxVisibleItems(10);
    AllEdit = new QLineEdit(PropertyPanel);
    AllEdit->setObjectName(QStringLiteral("AllEdit"));
    AllEdit->setToolTip(QStringLiteral("Elementtext"));
    FontComboBox = new QComboBox(PropertyPanel);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setToolTip(QStringLiteral("Lettertype"));
    FontComboBox->setMinimumWidth(140);
    FontSizeComboBox = new QComboBox(PropertyPanel);
    FontSizeComboBox->setObjectName(QStringLiteral("FontSizeComboBox"));
    FontSizeComboBox->setToolTip(QStringLiteral("Grootte"));
    // Editable so that sizes missing from the list can be typed. 10 is shown until a selection
    // sets another size.
    FontSizeComboBox->setEditable(true);
    for (int size : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSizeComboBox->addItem(QString::number(size));
    FontSizeComboBox->setCurrentText(QStringLiteral("10"));
    for (QWidget *w : {static_cast<QWidget *>(TypeLabel), static_cast<QWidget *>(AllComboBox),
                       static_cast<QWidget *>(AllEdit), static_cast<QWidget *>(FontComboBox),
                       static_cast<QWidget *>(FontSizeComboBox)})
        row->addWidget(w);
    TKRSpeedButtons *commandSlots = KRepDesigner1->SpeedButtons();
    // FrameSpeedButton has no engine slot. It and the colour button get the window's own handlers
    // below.
    const struct { const char *name, *hint, *slot; } buttons[] = {
        {"BoldSpeedButton", "vet", "FontBold"},
        {"ItalicSpeedButton", "italic", "FontItalic"},
        {"UnderlineSpeedButton", "Onderlijnen", "FontUnderline"},
        {"TextLeftAlignButton", "Links uitlijnen", "TextLeftAlign"},
        {"TextCenterAlignButton", "Gecentreerd uitlijnen", "TextCenter"},
        {"TextRightAlignButton", "Rechts uitlijnen", "TextRightAlign"},
        {"FontColorSpeedbutton", "Letterkleur", "FontColor"},
        {"FrameSpeedButton", "Stel kader in", ""},
    };
    for (const auto &b : buttons) {
        QToolButton *button = MakeButton(PropertyPanel, b.name, b.hint);
        row->addWidget(button);
        if (*b.slot)
            commandSlots->SetSlot(QString::fromLatin1(b.slot), button);
    }
    row->addStretch(1);
    // The colour and the frame open dialogs of the window's own.
    connect(Button(QStringLiteral("FontColorSpeedbutton")), &QToolButton::clicked, this, [this] {
        // Text still pending in the property bar is committed first, so it becomes its own step
        // before the colour changes.
        m_propertyBar->CommitTyping();
        // The starting colour comes from the first selected element's Font property, or from the
        // report's when nothing is selected. A source without a TFont in Font starts from black.
        QObject *source = KRepDesigner1->Selected(0) ? static_cast<QObject *>(KRepDesigner1->Selected(0))
                                                     : static_cast<QObject *>(KorvelReport);
        TColor current = clBlack;
        if (source->metaObject()->indexOfProperty("Font") >= 0)
            if (auto *font = qobject_cast<TFont *>(source->property("Font").value<QObject *>()))
                current = font->Color();
        const std::optional<QColor> chosen = PickColor(this, ToQColor(current));
        // A cancelled picker changes nothing, but the selection state is still updated.
        if (chosen)
            KRepDesigner1->SetFontColor(int(FromQColor(*chosen)));
        KRepDesigner1->UpdateSelectionState();
    });
    connect(Button(QStringLiteral("FrameSpeedButton")), &QToolButton::clicked, this, [this] {
        m_propertyBar->CommitTyping();
        EditFrame(*KRepDesigner1, this, DialogSettingsOf(*KRepDesigner1, m_languageFile));
        KRepDesigner1->UpdateSelectionState();
    });
    // The engine writes to these controls directly. The property bar receives the same widgets
    // through its controls struct.
    KRepDesigner1->EditorTypeLabel = TypeLabel;
    KRepDesigner1->EditorCombobox = AllComboBox;
    KRepDesigner1->EditorEditControl = AllEdit;
    KRepDesigner1->FontComboBox = FontComboBox;
    KRepDesigner1->FontSizeComboBox = FontSizeComboBox;
}

void TReportDesignerForm::BuildPalette()
{
    TKRSpeedButtons *commandSlots = KRepDesigner1->SpeedButtons();
    // One filter, parented to the form, is shared by every palette button.
    auto *filter = new TToolButtonShiftFilter(KRepDesigner1, this);
    for (const TDesignerButtonText &b : DesignerPaletteButtons()) {
        QToolButton *button = MakeButton(ElementPanel, b.name, b.hint);
        button->setCheckable(true);
        // Auto-exclusive buttons act within their common parent, ElementPanel, so checking one
        // tool unchecks the others.
        button->setAutoExclusive(true);
        button->installEventFilter(filter);
        commandSlots->SetSlot(QString::fromLatin1(b.slot), button);
    }
    // The select/move tool is checked at start, so no insert mode is active.
    Button(QStringLiteral("NormalSpeedButton"))->setChecked(true);

    auto *popup = new QMenu(ElementPanel);
    popup->setObjectName(QStringLiteral("ElementPanelPopupMenu"));
    QAction *top = popup->addAction(QStringLiteral("Boven"));
    top->setObjectName(QStringLiteral("TopElementPanelMI"));
    top->setCheckable(true);
    // 0 is always below the palette's required height and forces the top position. QWIDGETSIZE_MAX
    // is always above it and forces the left position.
    connect(top, &QAction::triggered, this, [this] { ArrangePalette(0); });
    QAction *left = popup->addAction(QStringLiteral("Links"));
    left->setObjectName(QStringLiteral("LeftElementPanelMI"));
    left->setCheckable(true);
    connect(left, &QAction::triggered, this, [this] { ArrangePalette(QWIDGETSIZE_MAX); });
    popup->addSeparator();
    QAction *visible = popup->addAction(QStringLiteral("Zichtbaar"));
    visible->setCheckable(true);
    visible->setChecked(true);
    // Sets the view menu's Elementtoolbar1 item, whose toggled handler shows or hides the panel.
    connect(visible, &QAction::triggered, this, [this](bool on) {
        if (QAction *a = MenuAction(QStringLiteral("Elementtoolbar1")))
            a->setChecked(on);
    });
    ElementPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ElementPanel, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(ElementPanel->mapToGlobal(at)); });
}

void TReportDesignerForm::ArrangePalette()
{
    // When maximised, the screen's full height is used instead of the window's current height.
    const bool maximised = (windowState() & Qt::WindowMaximized) && screen();
    ArrangePalette(maximised ? screen()->geometry().height() : height());
}

void TReportDesignerForm::ArrangePalette(int windowHeight)
{
    QList<QToolButton *> visible;
    for (const TDesignerButtonText &b : DesignerPaletteButtons()) {
        QToolButton *button = Button(QString::fromLatin1(b.name));
        if (button && !button->isHidden())
            visible.append(button);
    }
    // The palette needs 20 pixels plus 29 per visible button, and goes to the top when the window
    // is less than 120 pixels taller than that. Example: 20 visible buttons need 600, so a window
    // under 720 pixels high gets the palette at the top.
    const int needed = 20 + 29 * int(visible.size());
    m_paletteAtTop = windowHeight < needed + 120;
    auto *outer = static_cast<QVBoxLayout *>(layout());
    if (m_paletteAtTop) {
        // Removed from both layouts first. removeWidget on a layout that does not hold the widget
        // does nothing, so the same steps work from either position.
        m_middle->removeWidget(ElementPanel);
        outer->removeWidget(ElementPanel);
        // Placed directly above the property bar when that bar is at the top, otherwise directly
        // below the tool bar.
        outer->insertWidget(m_propertyBarAtTop ? outer->indexOf(PropertyPanel) : outer->indexOf(ToolbarPanel) + 1,
                            ElementPanel);
        ElementPanel->setMinimumSize(0, 38);
        ElementPanel->setMaximumSize(QWIDGETSIZE_MAX, 38);
        // The buttons are positioned by hand, not by a layout. At the top they sit 29 pixels apart
        // from x=8, so the third is at x=66. On the left they sit 28 apart from y=8, so the third
        // is at y=64.
        for (int k = 0; k < visible.size(); ++k)
            visible[k]->move(8 + 29 * k, 6);
    } else {
        outer->removeWidget(ElementPanel);
        m_middle->removeWidget(ElementPanel);
        m_middle->insertWidget(0, ElementPanel);
        ElementPanel->setMinimumSize(39, 0);
        ElementPanel->setMaximumSize(39, QWIDGETSIZE_MAX);
        for (int k = 0; k < visible.size(); ++k)
            visible[k]->move(6, 8 + 28 * k);
    }
    // The popup's two position items follow the result, whichever way the position was chosen.
    if (QAction *a = MenuAction(QStringLiteral("TopElementPanelMI")))
        a->setChecked(m_paletteAtTop);
    if (QAction *a = MenuAction(QStringLiteral("LeftElementPanelMI")))
        a->setChecked(!m_paletteAtTop);
}

void TReportDesignerForm::BuildStatusBar()
{
    auto *row = new QHBoxLayout(StatusPanel);
    row->setContentsMargins(2, 1, 2, 1);
    Panel1 = new QLabel(StatusPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    row->addWidget(Panel1, 1);
    ElementsComboBox = new TElementsComboBox(StatusPanel);
    ElementsComboBox->setObjectName(QStringLiteral("ElementsComboBox"));
    ElementsComboBox->setMinimumWidth(160);
    row->addWidget(ElementsComboBox);
    XPosLabel = new QLabel(StatusPanel);
    XPosLabel->setObjectName(QStringLiteral("XPosLabel"));
    Label1 = new QLabel(QStringLiteral("/"), StatusPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Hidden at start. The property bar receives it as its divider.
    Label1->hide();
    YPosLabel = new QLabel(StatusPanel);
    YPosLabel->setObjectName(QStringLiteral("YPosLabel"));
    row->addWidget(XPosLabel);
    row->addWidget(Label1);
    row->addWidget(YPosLabel);
    // The position labels are the property bar's: it writes them with units.
    KRepDesigner1->InfoPanel = Panel1;
}

QString TReportDesignerForm::ReportsFolder() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Rapporten"));
}

// Keeps the form's name and the engine's name in step, and refreshes the caption.
void TReportDesignerForm::SetCurrentFileName(const QString &name)
{
    m_fileName = name;
    KRepDesigner1->SetFileName(name);
    UpdateCaption();
}

void TReportDesignerForm::UpdateCaption()
{
    // The full path is shown with native separators. A modified report gets " *" appended. After
    // the destructor the engine pointer is null, and then no star is added.
    QString caption = m_fileName.isEmpty() ? m_untitledCaption : QDir::toNativeSeparators(m_fileName);
    if (KRepDesigner1 && KRepDesigner1->Modified())
        caption += QStringLiteral(" *");
    // Set only on a real change, because the 250 ms timer calls this constantly.
    if (caption != windowTitle())
        setWindowTitle(caption);
}

void TReportDesignerForm::ShowError(const QString &text)
{
    userPrompt().message(this, windowTitle(), text, UserPrompt::Icon::Error);
}

void TReportDesignerForm::Remember(const QString &name)
{
    if (name.isEmpty())
        return;
    // The name moves to the front without duplicates, and the list is cut to five. Example:
    // [a,b,c,d,e] with c gives [c,a,b,d,e]; then f gives [f,c,a,b,d].
    m_recent.removeAll(name);
    m_recent.prepend(name);
    while (m_recent.size() > 5)
        m_recent.removeLast();
    RebuildRecentMenu();
}

void TReportDesignerForm::RebuildRecentMenu()
{
    // Deleting an action removes it from the menu, so the old history entries and their separator
    // disappear before the new ones are appended.
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    if (m_recent.isEmpty())
        return;
    QAction *separator = m_fileMenu->addSeparator();
    m_recentActions.append(separator);
    for (int i = 0; i < m_recent.size(); ++i) {
        const QString name = m_recent.at(i);
        // Numbered 1 to 5 with "&", so each digit works as a mnemonic while the menu is open.
        QAction *a = m_fileMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(ShortenedHistoryName(name)));
        a->setObjectName(QStringLiteral("History%1").arg(i + 1));
        // A failed open leaves the list as it was. A successful one moves the name to the front.
        connect(a, &QAction::triggered, this, [this, name] {
            if (OpenReport(name))
                m_recent.removeAll(name), Remember(m_fileName);
        });
        m_recentActions.append(a);
    }
}

bool TReportDesignerForm::NewReport()
{
    // Tag 99 marks a window started for a new report (set by InstallDesignerWindow). It holds
    // nothing yet, so no discard confirmation is asked.
    if (Tag != 99 && !KRepDesigner1->ConfirmDiscard())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool made = KRepDesigner1->NewReport();
    QApplication::restoreOverrideCursor();
    if (!made)
        return false;
    SetCurrentFileName(QString());
    // The wizard belongs over the visible window; a window that is closing
    // or driven without being shown keeps the empty report.
    if (!isVisible())
        return true;
    // Dataset editing is offered where the Datasets menu is.
    QAction *datasets = MenuAction(QStringLiteral("Databases1"));
    // The wizard's dataset step is offered when the Datasets menu item is visible or missing. The
    // report is marked modified only when the wizard returns true.
    if (RunReportWizard(KRepDesigner1, KRepDesigner1->NewReportDataset, !datasets || datasets->isVisible(), this))
        KRepDesigner1->SetModified(true);
    // The wizard may have brought a dataset the list should offer.
    DatafieldListform->FillDatafieldTree();
    UpdateCaption();
    return true;
}

bool TReportDesignerForm::OpenReport(const QString &fileName)
{
    // Asked before the file dialog, so a refused discard never shows the dialog.
    if (!KRepDesigner1->ConfirmDiscard())
        return false;
    QString name = fileName;
    if (name.isEmpty()) {
        UserPrompt::FileRequest request;
        request.mode = UserPrompt::FileMode::Open;
        // Uses the engine's default open folder, or the Rapporten folder under the program folder
        // when that is empty.
        request.folder = KRepDesigner1->DefaultOpenDir().isEmpty() ? ReportsFolder() : KRepDesigner1->DefaultOpenDir();
        request.filter = QStringLiteral("Rapporten (*.KR3 *.kr3)");
        request.defaultSuffix = QStringLiteral("KR3");
        const std::optional<QString> chosen = userPrompt().chooseFile(this, request);
        if (!chosen || chosen->isEmpty())
            return false;
        name = *chosen;
    }
    // A failed read must not leave a half-loaded report under the old name.
    const QByteArray before = KRepDesigner1->SaveReportBytes();
    const bool wasModified = KRepDesigner1->Modified();
    const QString previousName = m_fileName;
    bool loaded = false;
    try {
        // Explicitly the TKRReportWriter base version. An exception is treated the same as a false
        // result.
        loaded = KRepDesigner1->TKRReportWriter::OpenReport(name);
    } catch (...) {
        loaded = false;
    }
    if (!loaded) {
        ShowError(KRepDesigner1->Message(QStringLiteral("Error in reportfile")));
        try {
            // The bytes saved before reading put the previous report back. If even they cannot be
            // loaded, an empty report takes their place.
            KRepDesigner1->LoadReportBytes(before);
        } catch (...) {
            KRepDesigner1->NewReport();
        }
        KRepDesigner1->SetFileName(previousName);
        // AfterLoad runs for the restored report too. SetModified comes after it, so whatever Run
        // changes does not count as a user change, and undo is cleared either way.
        AfterLoad->Run();
        KRepDesigner1->SetModified(wasModified);
        KRepDesigner1->UndoStack().Clear();
        UpdateCaption();
        return false;
    }
    AfterLoad->Run();
    // After a good read, the report starts unmodified with an empty undo history, and it enters
    // the recent list.
    KRepDesigner1->SetModified(false);
    KRepDesigner1->UndoStack().Clear();
    SetCurrentFileName(name);
    Remember(name);
    return true;
}

bool TReportDesignerForm::AskForSaveName(QString &name)
{
    UserPrompt::FileRequest request;
    request.mode = UserPrompt::FileMode::Save;
    if (m_fileName.isEmpty()) {
        request.folder = KRepDesigner1->DefaultSaveDir().isEmpty() ? ReportsFolder() : KRepDesigner1->DefaultSaveDir();
        // An untitled report is offered the default save folder (or Rapporten) and the untitled
        // name. Otherwise the current file's own folder and name are offered.
        request.suggested = Untitled;
    } else {
        request.folder = QFileInfo(m_fileName).absolutePath();
        request.suggested = QFileInfo(m_fileName).fileName();
    }
    request.filter = QStringLiteral("Rapporten (*.KR3 *.kr3)");
    request.defaultSuffix = QStringLiteral("KR3");
    const std::optional<QString> chosen = userPrompt().chooseFile(this, request);
    if (!chosen || chosen->isEmpty())
        return false;
    name = *chosen;
    // A relative answer is resolved against the folder that was offered.
    if (QFileInfo(name).isRelative())
        name = QDir(request.folder).filePath(name);
    return true;
}

bool TReportDesignerForm::SaveUnder(const QString &fileName)
{
    if (!KRepDesigner1->TKRReportWriter::SaveReport(fileName)) {
        const QString why = KRepDesigner1->LastSaveError();
        // The engine's own error text is preferred. Without it, the table's "Write Error" text is
        // shown with the file name. On failure the name and modified flag stay as they were.
        ShowError(why.isEmpty() ? KRepDesigner1->Message(QStringLiteral("Write Error")).arg(fileName) : why);
        return false;
    }
    KRepDesigner1->SetModified(false);
    SetCurrentFileName(fileName);
    Remember(fileName);
    // The file now holds everything, so the crash copy has nothing left to offer.
    m_autosave->Remove();
    return true;
}

bool TReportDesignerForm::SaveReport()
{
    // An untitled report goes through Save As.
    if (m_fileName.isEmpty())
        return SaveReportAs();
    return SaveUnder(m_fileName);
}

bool TReportDesignerForm::SaveReportAs()
{
    QString name;
    if (!AskForSaveName(name))
        return false;
    return SaveUnder(name);
}

void TReportDesignerForm::PreviewReport()
{
    // A run processes events per record: nothing it prints may be edited
    // away under it.
    KRepDesigner1->SetEditingEnabled(false);
    KorvelReport->RunPreviewModal();
    // Editing is re-enabled once the modal preview returns.
    KRepDesigner1->SetEditingEnabled(true);
}

void TReportDesignerForm::PrintReport()
{
    // Same guard as the preview, around the print run.
    KRepDesigner1->SetEditingEnabled(false);
    KorvelReport->RunPrint();
    KRepDesigner1->SetEditingEnabled(true);
}

bool TReportDesignerForm::ConfirmClose()
{
    if (!KRepDesigner1->Modified())
        return true;
    const QString shown = m_fileName.isEmpty() ? Untitled : QDir::toNativeSeparators(m_fileName);
    switch (userPrompt().ask(this, QStringLiteral("Bewaren gegevens"),
                             QStringLiteral("Rapport %1 bewaren?").arg(shown), true)) {
    case UserPrompt::Answer::Yes:
        return SaveReport();
    case UserPrompt::Answer::No:
        return true;
    default:
        return false;
    }
}

void TReportDesignerForm::reject()
{
    // Escape calls reject(). Routing it through close() makes Escape pass the save prompt in
    // closeEvent.
    close();
}

void TReportDesignerForm::closeEvent(QCloseEvent *event)
{
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    // Settings are written only when the close is confirmed.
    WriteSettings();
    // A normal close: nothing left for a recovery to offer.
    m_autosave->Remove();
    event->accept();
    // Not QDialog::closeEvent: it would reject(), which closes again.
    done(QDialog::Accepted);
}

void TReportDesignerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show continues, and the work waits for a zero-length timer. It then runs once
    // the window is shown, and NewReport's isVisible check lets its wizard start.
    if (m_activated)
        return;
    m_activated = true;
    QTimer::singleShot(0, this, [this] {
        // A copy left by a crash comes first: taken back, it is the report
        // to work on, and the new-report wizard is not started over it.
        const bool restored = OfferAutosavedCopy();
        if (Tag == 99) {
            if (!restored)
                NewReport();
            // Reset, so a later NewReport asks to discard as usual.
            Tag = 0;
        }
    });
}

QString TReportDesignerForm::SettingsFile() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("KRDESIGN.INI"));
}

void TReportDesignerForm::ReadSettings()
{
    // Without an ini file, every setting keeps its current value and the recent list stays empty.
    if (!QFileInfo::exists(SettingsFile()))
        return;
    IniFile ini(SettingsFile());
    TKRepDesigner *d = KRepDesigner1;
    d->SetAllowBlockEdit(ini.boolValue(QStringLiteral("User"), QStringLiteral("AllowBlockEdit"), d->AllowBlockEdit()));
    d->SetAllowNewCalcFields(
        ini.boolValue(QStringLiteral("User"), QStringLiteral("AllowNewCalcFields"), d->AllowNewCalcFields()));
    d->SetAllowSQLEdit(ini.boolValue(QStringLiteral("User"), QStringLiteral("AllowSQLEdit"), d->AllowSQLEdit()));
    // A value out of range keeps the setting as it was: a grid of 0 would
    // make snapping divide by zero.
    auto step = [&](const char *key, int current) {
        const int v = ini.intValue(QStringLiteral("Editor"), QString::fromLatin1(key), current);
        // A value outside 1..32000 keeps the current setting. For example, GridSizeX=0 or 40000
        // leaves the grid unchanged.
        return v >= 1 && v <= 32000 ? v : current;
    };
    d->SetGridSizeX(step("GridSizeX", d->GridSizeX()));
    d->SetGridSizeY(step("GridSizeY", d->GridSizeY()));
    d->SetKeyboardMoveX(step("KeyboardMoveX", d->KeyboardMoveX()));
    d->SetKeyboardMoveY(step("KeyboardMoveY", d->KeyboardMoveY()));
    const int undoLevels = ini.intValue(QStringLiteral("Editor"), QStringLiteral("UndoLevels"), 50);
    // Outside 1..1000 the level count set in the constructor stays.
    if (undoLevels >= 1 && undoLevels <= 1000)
        d->SetUndoLevels(undoLevels);
    d->SetComponentFrameColor(
        ini.intValue(QStringLiteral("Display"), QStringLiteral("ComponentFrameColor"), d->ComponentFrameColor()));
    const int style = ini.intValue(QStringLiteral("Display"), QStringLiteral("ComponentFrameStyle"),
                                   d->ComponentFrameStyle());
    // Style values outside 0..6 and units outside 0..4 are ignored, and the current values stay.
    if (style >= 0 && style <= 6)
        d->SetComponentFrameStyle(style);
    d->SetShowComponentFrames(
        ini.boolValue(QStringLiteral("Display"), QStringLiteral("ShowComponentFrames"), d->ShowComponentFrames()));
    d->SetShowBandNames(ini.boolValue(QStringLiteral("Display"), QStringLiteral("ShowBandNames"), d->ShowBandNames()));
    const int units = ini.intValue(QStringLiteral("Display"), QStringLiteral("Units"), int(KorvelReport->Units()));
    if (units >= 0 && units <= 4)
        KorvelReport->SetUnits(TKRUnit(units));
    d->SetUndoEnabled(ini.boolValue(QStringLiteral("General"), QStringLiteral("UndoEnabled"), d->UndoEnabled()));
    d->SetSaveBackupFiles(
        ini.boolValue(QStringLiteral("General"), QStringLiteral("SaveBackupFiles"), d->SaveBackupFiles()));
    d->SetSaveLoadPrinterSetup(ini.boolValue(QStringLiteral("General"), QStringLiteral("SaveLoadPrinterSetup"),
                                             d->SaveLoadPrinterSetup()));
    // A bare file name is taken from the program folder.
    const auto programFile = [this](const QString &name) {
        // "lang.ini" becomes "<program folder>/lang.ini". An absolute path is kept, and an empty
        // name stays empty, meaning none.
        return name.isEmpty() || !QFileInfo(name).isRelative() ? name : QDir(m_programFolder).filePath(name);
    };
    m_languageFile = programFile(ini.value(QStringLiteral("General"), QStringLiteral("Languagefile")).trimmed());
    m_helpFile = programFile(ini.value(QStringLiteral("General"), QStringLiteral("Helpfile")).trimmed());
    m_recent.clear();
    // Reads History1 upward and stops at the first missing key. An empty value is skipped but does
    // not stop the loop.
    for (int i = 1; i <= 5; ++i) {
        const QString key = QStringLiteral("History%1").arg(i);
        if (!ini.hasKey(QStringLiteral("History"), key))
            break;
        const QString name = ini.value(QStringLiteral("History"), key);
        if (!name.isEmpty())
            m_recent.append(name);
    }
    RebuildRecentMenu();
}

void TReportDesignerForm::WriteSettings() const
{
    // The existing file is loaded first, so keys this method does not write, such as Languagefile
    // and Helpfile, survive the save.
    IniFile ini;
    if (QFileInfo::exists(SettingsFile()))
        ini.load(SettingsFile());
    ini.setPath(SettingsFile());
    const TKRepDesigner *d = KRepDesigner1;
    ini.setBool(QStringLiteral("User"), QStringLiteral("AllowBlockEdit"), d->AllowBlockEdit());
    ini.setBool(QStringLiteral("User"), QStringLiteral("AllowNewCalcFields"), d->AllowNewCalcFields());
    ini.setBool(QStringLiteral("User"), QStringLiteral("AllowSQLEdit"), d->AllowSQLEdit());
    ini.setInt(QStringLiteral("Editor"), QStringLiteral("GridSizeX"), d->GridSizeX());
    ini.setInt(QStringLiteral("Editor"), QStringLiteral("GridSizeY"), d->GridSizeY());
    ini.setInt(QStringLiteral("Editor"), QStringLiteral("KeyboardMoveX"), d->KeyboardMoveX());
    ini.setInt(QStringLiteral("Editor"), QStringLiteral("KeyboardMoveY"), d->KeyboardMoveY());
    ini.setInt(QStringLiteral("Display"), QStringLiteral("ComponentFrameColor"), d->ComponentFrameColor());
    ini.setInt(QStringLiteral("Display"), QStringLiteral("ComponentFrameStyle"), d->ComponentFrameStyle());
    ini.setBool(QStringLiteral("Display"), QStringLiteral("ShowComponentFrames"), d->ShowComponentFrames());
    ini.setBool(QStringLiteral("Display"), QStringLiteral("ShowBandNames"), d->ShowBandNames());
    ini.setInt(QStringLiteral("Display"), QStringLiteral("Units"), int(KorvelReport->Units()));
    // Only names that were loaded or saved are remembered.
    QStringList recent = m_recent;
    for (int i = 1; i <= 5; ++i) {
        const QString key = QStringLiteral("History%1").arg(i);
        // Keys beyond the current list are removed. With three names, History4 and History5
        // disappear.
        if (i <= recent.size())
            ini.setValue(QStringLiteral("History"), key, recent.at(i - 1));
        else
            ini.removeKey(QStringLiteral("History"), key);
    }
    ini.save(); // a settings file that cannot be written is no reason to keep the window open
}

void TReportDesignerForm::ApplyDialogSettings(const TReportDesignerDialog &dialog)
{
    // InstallDesignerWindow calls this before OpenReport and exec, so these settings already apply
    // to the report that is opened.
    KRepDesigner1->ApplyDialogSettings(dialog);
    // The report's datasets are found where the viewer finds them, so a
    // report opened and saved keeps its references to them.
    KRepDesigner1->SetUseDatamodules(dialog.UseDataModules);
    // With UseCurrentDatasets, the dialog's parent becomes the owner of the datasets.
    if (dialog.UseCurrentDatasets)
        KRepDesigner1->SetDatasetOwner(dialog.parent());
    const bool datasets = dialog.UserSettings.testFlag(TReportDesignerDialog::AllowDatasetEdit);
    // These actions are always created by BuildMenus. The Datasets item and its separator are
    // shown or hidden together.
    MenuAction(QStringLiteral("Databases1"))->setVisible(datasets);
    MenuAction(QStringLiteral("DatasetSeparator"))->setVisible(datasets);
    MenuAction(QStringLiteral("UndoMI"))
        ->setVisible(dialog.EditorSettings.testFlag(TReportDesignerDialog::UndoEnabled));
}

void TReportDesignerForm::BuildPropertyBarMenu()
{
    auto *popup = new QMenu(PropertyPanel);
    popup->setObjectName(QStringLiteral("PropertyPanelPopupMenu"));
    QAction *top = popup->addAction(QStringLiteral("Bovenaan"));
    top->setObjectName(QStringLiteral("PropMenuTop"));
    top->setCheckable(true);
    top->setChecked(true);
    connect(top, &QAction::triggered, this, [this] { PlacePropertyBar(true); });
    QAction *bottom = popup->addAction(QStringLiteral("Onderaan"));
    bottom->setObjectName(QStringLiteral("PropMenuBottom"));
    bottom->setCheckable(true);
    connect(bottom, &QAction::triggered, this, [this] { PlacePropertyBar(false); });
    popup->addSeparator();
    QAction *visible = popup->addAction(QStringLiteral("Zichtbaar"));
    visible->setObjectName(QStringLiteral("Visible1"));
    visible->setCheckable(true);
    visible->setChecked(true);
    QAction *viewItem = MenuAction(QStringLiteral("Fonttoolbar1"));
    // A two-way link. The popup's check sets the view item, and the view item's toggled signal
    // sets the popup. setChecked with an unchanged value emits nothing, so the pair does not loop.
    connect(visible, &QAction::triggered, viewItem, &QAction::setChecked);
    connect(viewItem, &QAction::toggled, visible, &QAction::setChecked);
    PropertyPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PropertyPanel, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(PropertyPanel->mapToGlobal(at)); });
}

void TReportDesignerForm::PlacePropertyBar(bool top)
{
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // Removed first and then inserted relative to the other rows, so the bar ends up in the same
    // place whatever position it had before.
    outer->removeWidget(PropertyPanel);
    if (top) {
        // Below the tool bar, and below the palette when that lies at the top.
        int at = outer->indexOf(ToolbarPanel) + 1;
        // When the palette lies at the top, the bar goes below it. Otherwise it goes directly
        // below the tool bar.
        if (m_paletteAtTop && outer->indexOf(ElementPanel) >= 0)
            at = outer->indexOf(ElementPanel) + 1;
        outer->insertWidget(at, PropertyPanel);
    } else {
        // At the bottom, the bar goes directly above the status bar.
        outer->insertWidget(outer->indexOf(StatusPanel), PropertyPanel);
    }
    m_propertyBarAtTop = top;
    MenuAction(QStringLiteral("PropMenuTop"))->setChecked(top);
    MenuAction(QStringLiteral("PropMenuBottom"))->setChecked(!top);
}

void TReportDesignerForm::BuildShortcuts()
{
    // Each shortcut belongs to its scope widget and runs with the given context. Every one first
    // commits the property bar's typing, then runs its command.
    const auto add = [this](const QKeySequence &keys, QWidget *scope, Qt::ShortcutContext context,
                            const QString &name, const std::function<void()> &run) {
        auto *shortcut = new QShortcut(keys, scope);
        shortcut->setObjectName(name);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            // Whatever was typed in the property bar is one step of its own.
            m_propertyBar->CommitTyping();
            run();
        });
    };
    // File commands and help anywhere in the window.
    add(QKeySequence(Qt::CTRL | Qt::Key_N), this, Qt::WindowShortcut, QStringLiteral("NewShortcut"),
        [this] { NewReport(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_O), this, Qt::WindowShortcut, QStringLiteral("OpenShortcut"),
        [this] { OpenReport(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), this, Qt::WindowShortcut, QStringLiteral("SaveShortcut"),
        [this] { SaveReport(); });
    // F1 works even though the help menu is hidden.
    add(QKeySequence(Qt::Key_F1), this, Qt::WindowShortcut, QStringLiteral("HelpShortcut"), [this] { ShowHelp(); });
    // Editing keys only on the design surface: in the property bar's text
    // box they edit the text.
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), Scrollbox1, Qt::WidgetWithChildrenShortcut,
        QStringLiteral("UndoShortcut"), [this] { KRepDesigner1->Undo(); });
    // Both Ctrl+Y and Ctrl+Shift+Z redo.
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), Scrollbox1, Qt::WidgetWithChildrenShortcut,
        QStringLiteral("RedoShortcut"), [this] { KRepDesigner1->Redo(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Scrollbox1, Qt::WidgetWithChildrenShortcut,
        QStringLiteral("RedoShiftShortcut"), [this] { KRepDesigner1->Redo(); });
    // On the surface only, Ctrl+A selects the elements of the band around the current selection.
    add(QKeySequence(Qt::CTRL | Qt::Key_A), Scrollbox1, Qt::WidgetWithChildrenShortcut,
        QStringLiteral("SelectAllShortcut"), [this] { SelectAllOfBand(); });
    // The menus show the keys; the keys themselves are the shortcuts above
    // and the selection frame's own, so a menu item reacts to them only
    // while its menu is open.
    const struct { const char *action; QKeySequence keys; } shown[] = {
        {"NewMI", QKeySequence(Qt::CTRL | Qt::Key_N)},   {"LoadMI", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"SaveMI", QKeySequence(Qt::CTRL | Qt::Key_S)},  {"UndoMI", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"CutMI", QKeySequence(Qt::CTRL | Qt::Key_X)},   {"CopyMI", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"PasteMI", QKeySequence(Qt::CTRL | Qt::Key_V)}, {"DeleteMI", QKeySequence(Qt::Key_Delete)},
    };
    for (const auto &s : shown) {
        if (QAction *a = MenuAction(QString::fromLatin1(s.action))) {
            a->setShortcut(s.keys);
            // With the widget context on an action that lives in a menu, the key works only while
            // that menu has focus, so it never competes with the shortcuts above.
            a->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    // A click on the empty surface gives it the focus, so its keys work
    // with nothing selected too.
    Scrollbox1->setFocusPolicy(Qt::ClickFocus);
}

void TReportDesignerForm::SelectAllOfBand()
{
    // Climbs from the first selected widget to its enclosing band, or takes the band itself. With
    // nothing selected, or no band above it, nothing happens.
    QWidget *band = KRepDesigner1->Selected(0);
    while (band && !qobject_cast<TKRCustomBand *>(band))
        band = band->parentWidget();
    if (!band)
        return;
    QList<QWidget *> elements;
    // Only direct printable children that are not bands are taken. A band with none leaves the
    // selection as it was.
    for (QObject *child : band->children())
        if (auto *element = qobject_cast<TKRPrintable *>(child); element && !qobject_cast<TKRCustomBand *>(child))
            elements.append(element);
    if (!elements.isEmpty())
        KRepDesigner1->MultiSelect(elements);
}

bool TReportDesignerForm::SetupPrinter()
{
    // The printer settings are stored with the report: a confirmed setup is
    // a change of its own that Undo takes back; a cancelled one leaves no step.
    TDesignUndoStack &undo = KRepDesigner1->UndoStack();
    // The pending undo step is taken before the printer dialog opens. It is committed only when
    // the setup is confirmed, and dropped on cancel.
    undo.TakePending();
    if (!KRepDesigner1->SelectPrinter()) {
        undo.DiscardPending();
        return false;
    }
    undo.CommitPending();
    KRepDesigner1->SetModified(true);
    KorvelReport->update();
    KRepDesigner1->UpdateSelectionState();
    return true;
}

QString TReportDesignerForm::HelpFile() const
{
    // The ini file's Helpfile wins without an existence check. Otherwise KRDUSER.HLP in the
    // program folder is used if it exists, else the result is empty.
    if (!m_helpFile.isEmpty())
        return m_helpFile;
    const QString standard = QDir(m_programFolder).filePath(QStringLiteral("KRDUSER.HLP"));
    return QFileInfo::exists(standard) ? standard : QString();
}

void TReportDesignerForm::ShowHelp()
{
    const QString file = HelpFile();
    // Only informs the user. The text differs depending on whether a help file was found.
    const QString text =
        file.isEmpty()
            ? QStringLiteral("Er is geen helpbestand gevonden. Hulp kan hier niet getoond worden.")
            : QStringLiteral("Het helpbestand %1 kan hier niet getoond worden: er is geen programma "
                             "beschikbaar om het te openen.")
                  .arg(QDir::toNativeSeparators(file));
    userPrompt().message(this, QStringLiteral("Help"), text, UserPrompt::Icon::Information);
}

void TReportDesignerForm::ApplyLanguage()
{
    // A missing file, or a RepFormDB section with no entries, leaves every text as it is.
    if (m_languageFile.isEmpty() || !QFileInfo::exists(m_languageFile))
        return;
    const QString section = QStringLiteral("RepFormDB");
    const QList<QPair<QString, QString>> entries = ReadLanguageSection(m_languageFile, section);
    if (entries.isEmpty())
        return;
    // Keys are compared case-insensitively, and the first matching entry in the section wins.
    const auto find = [&](const QString &key) -> std::optional<QString> {
        for (const auto &entry : entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        return std::nullopt;
    };
    // ApplyLanguageSection runs first. Actions and menus are then renamed here through their
    // objectName.Caption and objectName.Hint keys.
    ApplyLanguageSection(this, m_languageFile, section);
    if (auto caption = find(section + QStringLiteral(".Caption")))
        m_untitledCaption = *caption;
    for (QAction *action : findChildren<QAction *>()) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        if (auto caption = find(name + QStringLiteral(".Caption")))
            action->setText(*caption);
        if (auto hint = find(name + QStringLiteral(".Hint")))
            action->setToolTip(*hint);
    }
    for (QMenu *menu : findChildren<QMenu *>()) {
        // Unnamed menus are skipped, because they would match a bare ".Caption" key.
        if (auto caption = find(menu->objectName() + QStringLiteral(".Caption")); caption && !menu->objectName().isEmpty())
            menu->setTitle(*caption);
    }
    // The message table as a whole, when the file gives its first line.
    QStringList messages;
    // Reads KRepDesigner1.Item1, Item2 and so on up to the first gap. With Item1 to Item3 and
    // Item5 present, only three lines are read. With no Item1, the table stays unchanged.
    for (int i = 1;; ++i) {
        const std::optional<QString> line = find(QStringLiteral("KRepDesigner1.Item%1").arg(i));
        if (!line)
            break;
        messages << *line;
    }
    if (!messages.isEmpty())
        KRepDesigner1->SetRuntimeMessages(messages);
    UpdateCaption();
    // Refreshed so that the property bar shows the new texts.
    m_propertyBar->Refresh();
}

bool TReportDesignerForm::OfferAutosavedCopy()
{
    QString origin;
    QDateTime written;
    if (!m_autosave->FindLeftCopy(origin, written))
        return false;
    const QString shown = origin.isEmpty() ? QStringLiteral("een naamloos rapport")
                                           : QStringLiteral("rapport ") + QDir::toNativeSeparators(origin);
    const QString text = QStringLiteral("Er is een automatisch bewaarde kopie gevonden van %1, gemaakt op %2. "
                                        "De rapportgenerator is toen niet normaal afgesloten.\n\n"
                                        "Wilt u deze kopie terughalen? Bij Nee wordt de kopie verwijderd.")
                             .arg(shown, QLocale().toString(written, QLocale::ShortFormat));
    // Any answer but Yes deletes the copy, so it is not offered again.
    if (userPrompt().ask(this, QStringLiteral("Automatisch bewaarde kopie"), text, false) != UserPrompt::Answer::Yes) {
        m_autosave->Remove();
        return false;
    }
    QFile file(m_autosave->BackupFile());
    // An unreadable or empty file leads to the same failure path as a copy that does not load.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    bool loaded = !bytes.isEmpty();
    if (loaded) {
        try {
            KRepDesigner1->LoadReportBytes(bytes);
        } catch (...) {
            loaded = false;
        }
    }
    if (!loaded) {
        ShowError(QStringLiteral("De automatisch bewaarde kopie kan niet gelezen worden en is verwijderd."));
        // A failed load may have left the report half-read, so an empty report replaces it and the
        // copy is removed.
        KRepDesigner1->NewReport();
        m_autosave->Remove();
        return false;
    }
    KRepDesigner1->UndoStack().Clear();
    // The copy's origin name is taken back, and it is empty for an untitled report. Undo is
    // cleared first, so nothing steps back to the report that was replaced.
    SetCurrentFileName(origin);
    // Nothing of it is in the user's file yet.
    KRepDesigner1->SetModified(true);
    UpdateCaption();
    return true;
}

void InstallDesignerWindow()
{
    InstallExpressionBuilders();
    TReportDesignerDialog::SetDesignerWindow([](TReportDesignerDialog &dialog, const QString &name, bool startNew) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto *owner = qobject_cast<QWidget *>(dialog.parent());
        // Created on the stack, with the owner's top-level window as parent, and run modally by
        // exec.
        TReportDesignerForm form(owner ? owner->window() : nullptr);
        form.ApplyDialogSettings(dialog);
        // The name the caller offers for a new report is a suggestion only:
        // the report stays untitled until the user saves it somewhere.
        if (!startNew && !name.isEmpty() && QFileInfo::exists(name))
            form.OpenReport(name);
        // Tag 99 makes showEvent start a new report, with its wizard, after the window appears,
        // unless a crash copy was restored.
        if (startNew)
            form.Tag = 99;
        QApplication::restoreOverrideCursor();
        form.setWindowState(Qt::WindowMaximized);
        form.exec();
        // Returns 1 whether the user saved or not.
        return 1;
    });
}

} // namespace korvel
