/*
 * Builds a step-by-step Qt dialog that creates a new report in the designer. The user picks a
 * report type, a main dataset, fields, bands, a label or paper layout, options and fonts, and
 * arriving at the last page fills the designer's report from those choices. TKRExpertBaseForm owns
 * the page stack and the navigation buttons and calls PageAfter, Leaving and Arrived, which the
 * wizard class defines. The wizard decides which pages to skip through NextWizardPage and reads
 * every choice back from its widgets on demand in Choices. The report's page and label settings
 * are saved before anything is generated, and they are put back before each regeneration and on
 * cancel.
 */
#include "designer/wizards/reportwizard.h"

#include "designer/data/datasetupdialogs.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/engine/reportdesigner.h"
#include "designer/engine/uniquenames.h"
#include "platform/component.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/formatsettings.h"
#include "platform/userprompt.h"
#include "report/design/designreport.h"
#include "report/page.h"
#include "report/report.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

namespace korvel {

namespace {

// Equals the number of pages the wizard constructor adds to the stack; NextWizardPage treats any
// index outside 0..PageCount-1 as no page.
constexpr int PageCount = 10;

// Caption and optional hint for each type radio button, indexed like TypeOrder; an empty hint
// string adds no hint label.
const char *const TypeCaptions[][2] = {
    {"Nieuw leeg rapport", ""},
    {"Lijst stijl", "(alle records uitlijsten in kolommen)"},
    {"Formulier stijl", "(een pagina voor elk record)"},
    {"Enkelvoudig", "(op elke pagina een nieuw record)"},
    {"Kolommen", "(elk veld op een afzonderlijke lijn)"},
    {"Mailing labels", ""},
};

// Report types in the order of their radio buttons.
const TKRWizardReportType TypeOrder[] = {TKRWizardReportType::Empty,  TKRWizardReportType::List,
                                         TKRWizardReportType::Form,   TKRWizardReportType::Single,
                                         TKRWizardReportType::Columns, TKRWizardReportType::Labels};

// Decides from the current flow whether a page is passed over while navigating; pages not listed
// are never skipped.
bool skipped(int page, const TKRWizardFlow &f)
{
    const bool labels = f.type == TKRWizardReportType::Labels;
    switch (page) {
    // Field selection and fonts/lines only make sense with a dataset, so both vanish when none is
    // chosen.
    case wpDatafields:
    case wpFontsAndLines: return f.noDataset;
    // The three label pages appear only for mailing labels, and the general options page is
    // replaced by them in that case.
    case wpLabelSelect:
    case wpPaper:
    case wpLabelFormat: return !labels;
    case wpOptions: return labels;
    // Single reports get no band choice, nor do labels.
    case wpBands: return labels || f.type == TKRWizardReportType::Single;
    // A dataset handed in by the caller cannot be changed, so its selection page is hidden.
    case wpDataset: return f.datasetGiven;
    default: return false;
    }
}

// A length typed in a wizard field: unreadable counts as 0.
double length(const QLineEdit *edit)
{
    QString text = edit->text().trimmed();
    // Accepts either decimal mark, so "12,5" and "12.5" both give 12.5; empty or non-numeric text
    // such as "abc" gives 0.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// Truncates the parsed length toward zero, so "2,9" gives 2 and unreadable text gives 0.
int whole(const QLineEdit *edit)
{
    return int(length(edit));
}

// Inverse of length for display: up to six significant digits with the user's decimal separator,
// so 12.5 shows as "12,5" when the separator is a comma, and length reads it back unchanged.
QString number(double value)
{
    return QString::number(value, 'g', 6).replace(QLatin1Char('.'), FormatSettings::current().decimalSeparator);
}

// Caption shown in the field lists: the display label, or the field name when the label is empty.
QString fieldCaption(const TField *field)
{
    const QString label = field->DisplayLabel();
    return label.isEmpty() ? field->FieldName() : label;
}

// A scaled sketch of the page with the label grid.
class LabelSheetSketch : public QWidget
{
public:
    // Both callbacks run on every repaint, so the sketch always reflects the current contents of
    // the edits without being told about each change.
    LabelSheetSketch(std::function<TKRLabelPage()> source, std::function<QSizeF()> sheet, QWidget *parent)
        : QWidget(parent)
        , m_source(std::move(source))
        , m_sheet(std::move(sheet))
    {
        setMinimumSize(150, 200);
    }

protected:
    // Fits the sheet inside the widget with a 5-pixel border on each side, keeping its aspect
    // ratio, and centres it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const TKRLabelPage l = m_source();
        const QSizeF sheet = m_sheet();
        // A zero or negative paper size would give a division by zero in the scale, so only the
        // background is painted.
        if (sheet.isEmpty())
            return;
        // Example: an A4 sheet of 210 x 297 mm in a 150 x 200 widget gives min(140/210, 190/297) =
        // about 0.640, a 134 x 190 pixel sheet at origin (8, 5).
        const double scale = qMin((width() - 10) / sheet.width(), (height() - 10) / sheet.height());
        const QPointF origin((width() - sheet.width() * scale) / 2, (height() - sheet.height() * scale) / 2);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(origin, sheet * scale));
        p.setBrush(QColor(210, 225, 245));
        // Clamping bounds the drawing loop when the edits hold large values; negative counts draw
        // nothing.
        const int columns = qBound(0, l.columns, 40);
        const int rows = qBound(0, l.rows, 80);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Labels start at the top-left margin and repeat at label size plus spacing, so
                // with left 10, width 50 and spacing 5 the third column starts at 10 + 2 * 55 =
                // 120 mm.
                const double x = l.left + c * (l.labelWidth + l.columnSpacing);
                const double y = l.top + r * (l.labelHeight + l.rowSpacing);
                p.drawRect(QRectF(origin.x() + x * scale, origin.y() + y * scale, l.labelWidth * scale,
                                  l.labelHeight * scale));
            }
    }

private:
    std::function<TKRLabelPage()> m_source;
    std::function<QSizeF()> m_sheet;
};

// Narrow line edit for a numeric value; the object name lets PaperEdit, LabelEdit and tests find
// it.
QLineEdit *numberEdit(QWidget *parent, const QString &name, const QString &value, int maxLength = 8)
{
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(80);
    return edit;
}

} // namespace

// Steps one page at a time in the chosen direction until it reaches a page that is not skipped.
// Example: if pages 3 and 4 are skipped, moving forward from 2 gives 5. Running past either end
// gives -1, so moving backward from 0 gives -1.
int NextWizardPage(int current, bool forward, const TKRWizardFlow &flow)
{
    int page = current;
    do {
        page += forward ? 1 : -1;
    } while (page >= 0 && page < PageCount && skipped(page, flow));
    return page >= 0 && page < PageCount ? page : -1;
}

// --- the frame ------------------------------------------------------------------------------------------------

TKRExpertBaseForm::TKRExpertBaseForm(QWidget *parent)
    : QDialog(parent)
{
    // The page stack takes all spare height; the navigation row sits below it, right-aligned by
    // the stretch.
    auto *layout = new QVBoxLayout(this);
    m_notebook = new QStackedWidget(this);
    m_notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(m_notebook, 1);
    auto *row = new QHBoxLayout;
    m_previous = new QPushButton(QStringLiteral("<< Vorig"), this);
    m_previous->setObjectName(QStringLiteral("PreviousButton"));
    m_next = new QPushButton(QStringLiteral("Volgend >>"), this);
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_finish = new QPushButton(QStringLiteral("Klaar"), this);
    m_finish->setObjectName(QStringLiteral("FinishButton"));
    m_cancel = new QPushButton(QStringLiteral("Afbreken"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    // Keeps a focused navigation button from turning into the dialog's default button, so Return
    // does not page through the wizard.
    for (QPushButton *b : {m_previous, m_next, m_finish, m_cancel})
        b->setAutoDefault(false);
    row->addStretch();
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_finish);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_previous, &QPushButton::clicked, this, &TKRExpertBaseForm::Previous);
    connect(m_next, &QPushButton::clicked, this, &TKRExpertBaseForm::Next);
    // Cancel is connected to reject, so the wizard's own reject, which undoes any generated
    // report, runs on Cancel as well as on Escape.
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TKRExpertBaseForm::CurrentPage() const
{
    return m_notebook->currentIndex();
}

// Leaving is told even when there is no next page; in that case the current page stays shown.
void TKRExpertBaseForm::Next()
{
    const int current = CurrentPage();
    Leaving(current);
    // The target is computed after Leaving, so a hook that changes the dataset or fields is
    // already taken into account.
    const int next = PageAfter(current, true);
    if (next >= 0)
        ShowPage(next);
}

void TKRExpertBaseForm::Previous()
{
    const int current = CurrentPage();
    Leaving(current);
    const int previous = PageAfter(current, false);
    if (previous >= 0)
        ShowPage(previous);
}

// Buttons are updated before Arrived, so a page hook that generates the report already sees the
// final button state.
void TKRExpertBaseForm::ShowPage(int page)
{
    m_notebook->setCurrentIndex(page);
    UpdateButtons();
    Arrived(page);
}

// Previous shows from the second page on. Next also stays visible on the first page, which the
// wizard relies on for the empty-report shortcut. Finish is enabled only when Next is hidden, that
// is on the last reachable page.
void TKRExpertBaseForm::UpdateButtons()
{
    const int page = CurrentPage();
    m_previous->setVisible(page >= 1);
    m_next->setVisible(PageAfter(page, true) >= 0 || page == 0);
    m_finish->setEnabled(m_next->isHidden());
}

// --- the wizard -----------------------------------------------------------------------------------------------

struct TKRDesignReportExpert::EmptyState
{
    // Snapshot of the report's page and label settings before the wizard changes anything;
    // restoreEmptyReport writes it back.
    QList<double> page;
    TKRPaperSize paper = TKRPaperSize::A4;
    TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
    int columns = 1;
    int firstLabel = 0;
    int labelCount = 0;
    // A guarded pointer, so a dataset deleted while the wizard runs reads back as null instead of
    // dangling.
    QPointer<TDataSet> dataSet;
};

TKRDesignReportExpert::TKRDesignReportExpert(TKRepDesigner *designer, TDataSet *given, bool allowDatasetEdit,
                                             bool allowSQLEdit, QWidget *parent)
    : TKRExpertBaseForm(parent)
    , m_designer(designer)
    , m_given(given)
    , m_allowDatasetEdit(allowDatasetEdit)
    , m_allowSQLEdit(allowSQLEdit)
    , m_creator(std::make_unique<TKRDReportCreator>(designer))
    , m_makers(BuiltInLabelMakers())
    , m_dataFont(QStringLiteral("Arial"), 10)
    , m_headerFont(QStringLiteral("Arial"), 10)
{
    // The stack index of each page is its position in the addWidget calls below; CurrentPage,
    // ShowPage and the page numbers compared against them all use these indices, so reordering the
    // calls changes which page each number names.
    setObjectName(QStringLiteral("TKRDesignReportExpert"));
    setWindowTitle(QStringLiteral("Aanmaken nieuw rapport"));
    setProperty("HelpContext", 90014);
    QStackedWidget *book = Notebook();
    book->addWidget(buildTypePage());
    book->addWidget(buildDatasetPage());
    book->addWidget(buildFieldsPage());
    book->addWidget(buildBandsPage());
    book->addWidget(buildLabelSelectPage());
    book->addWidget(buildPaperPage());
    book->addWidget(buildLabelFormatPage());
    book->addWidget(buildOptionsPage());
    book->addWidget(buildFontsPage());
    book->addWidget(buildFinishPage());
    // The field lists can only be filled once the dataset list exists.
    fillDatasets();
    // A given dataset hides the dataset page, so Leaving never loads its fields; they are loaded
    // here instead.
    if (m_given)
        takeDataset();
    // Must run before the first generate, so the saved state is the report as it was before the
    // wizard touched it.
    rememberEmptyReport();
    // Also sets the initial button state and runs the arrival hook for the first page.
    ShowPage(wpReportType);
}

TKRDesignReportExpert::~TKRDesignReportExpert() = default;

QWidget *TKRDesignReportExpert::buildTypePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Reporttype"));
    auto *layout = new QHBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Selecteer rapport type"), page);
    auto *v = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(page);
    // Button ids and m_typeButtons indices match TypeOrder, which Choices and TypeButton rely on.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(TypeCaptions[i][0]), group);
        b->setObjectName(QStringLiteral("TypeButton%1").arg(i));
        buttons->addButton(b, i);
        v->addWidget(b);
        if (*TypeCaptions[i][1]) {
            auto *hint = new QLabel(QString::fromUtf8(TypeCaptions[i][1]), group);
            hint->setContentsMargins(20, 0, 0, 0);
            v->addWidget(hint);
        }
        m_typeButtons.append(b);
        // Every toggle, including the unchecking of the old button, redraws the picture; redrawing
        // twice is harmless.
        connect(b, &QRadioButton::toggled, this, [this] { updateTypePicture(); });
    }
    // Checking the first button fires toggled before m_typePicture exists, which is why
    // updateTypePicture checks it first.
    m_typeButtons.first()->setChecked(true);
    layout->addWidget(group);
    m_typePicture = new QLabel(page);
    m_typePicture->setObjectName(QStringLiteral("TypePicture"));
    m_typePicture->setMinimumSize(160, 160);
    m_typePicture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_typePicture);
    // The explicit call draws the first picture, now that the label exists.
    updateTypePicture();
    return page;
}

void TKRDesignReportExpert::updateTypePicture()
{
    if (!m_typePicture)
        return;
    // A small sketch of the chosen layout.
    QPixmap picture(150, 150);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 149, 149);
    p.setPen(Qt::darkBlue);
    // Choices reads other pages too, but only type matters here; the empty report falls to the
    // default case and draws just the frame.
    switch (Choices().type) {
    case TKRWizardReportType::List:
        for (int y = 20; y < 140; y += 12)
            for (int x = 10; x < 140; x += 44)
                p.drawLine(x, y, x + 36, y);
        break;
    case TKRWizardReportType::Form:
    case TKRWizardReportType::Single:
    case TKRWizardReportType::Columns:
        for (int y = 20; y < 140; y += 18) {
            p.drawLine(10, y, 50, y);
            p.drawRect(60, y - 6, 70, 10);
        }
        break;
    case TKRWizardReportType::Labels:
        for (int y = 10; y < 140; y += 26)
            for (int x = 10; x < 140; x += 44)
                p.drawRect(x, y, 38, 20);
        break;
    default: break;
    }
    p.end();
    m_typePicture->setPixmap(picture);
}

// Maps a report type to its radio button through TypeOrder; null if the type has no button.
QRadioButton *TKRDesignReportExpert::TypeButton(TKRWizardReportType type) const
{
    for (int i = 0; i < 6; ++i)
        if (TypeOrder[i] == type)
            return m_typeButtons.value(i);
    return nullptr;
}

QWidget *TKRDesignReportExpert::buildDatasetPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DatasetSelection"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Hoofdtabel voor het rapport"), page));
    m_datasetList = new QListWidget(page);
    m_datasetList->setObjectName(QStringLiteral("DatasetList"));
    layout->addWidget(m_datasetList, 1);
    auto *row = new QHBoxLayout;
    m_newDataset = new QPushButton(QStringLiteral("&Nieuw"), page);
    m_newDataset->setObjectName(QStringLiteral("NewDatasetButton"));
    m_datasetProperties = new QPushButton(QStringLiteral("Eigenschappen"), page);
    m_datasetProperties->setObjectName(QStringLiteral("DatasetPropertiesButton"));
    m_deleteDataset = new QPushButton(QStringLiteral("&Verwijder"), page);
    m_deleteDataset->setObjectName(QStringLiteral("DeleteDatasetButton"));
    // The buttons are only enabled when the caller allows editing; the handlers check the same
    // flag again.
    for (QPushButton *b : {m_newDataset, m_datasetProperties, m_deleteDataset}) {
        b->setAutoDefault(false);
        b->setEnabled(m_allowDatasetEdit);
        row->addWidget(b);
    }
    row->addStretch();
    layout->addLayout(row);
    connect(m_newDataset, &QPushButton::clicked, this, &TKRDesignReportExpert::NewDataset);
    connect(m_datasetProperties, &QPushButton::clicked, this, &TKRDesignReportExpert::EditDataset);
    connect(m_deleteDataset, &QPushButton::clicked, this, &TKRDesignReportExpert::DeleteDataset);
    return page;
}

// Rebuilds the list from the designer and restores the previous choice; if that dataset is gone,
// the "(geen)" row is selected.
void TKRDesignReportExpert::fillDatasets()
{
    TDataSet *was = chosenDataset();
    m_datasetList->clear();
    m_datasets.clear();
    // Row 0 is the no-dataset entry, paired with a null in m_datasets so rows and entries keep the
    // same index.
    m_datasetList->addItem(QStringLiteral("(geen)"));
    m_datasets.append(nullptr);
    QHash<QString, QString> captions;
    // Display labels arrive as NAME=Caption lines; names are upper-cased so lookup ignores case,
    // lines without '=' are ignored, and a later line for the same name replaces an earlier one.
    for (const QString &line : m_designer->DatasetDisplayLabels())
        if (line.contains(QLatin1Char('=')))
            captions.insert(line.section(QLatin1Char('='), 0, 0).trimmed().toUpper(),
                            line.section(QLatin1Char('='), 1).trimmed());
    for (TDataSet *d : m_designer->DataSets()) {
        m_datasets.append(d);
        // Datasets without a display label are listed by their object name.
        m_datasetList->addItem(captions.value(d->objectName().toUpper(), d->objectName()));
    }
    const int row = m_datasets.indexOf(was);
    m_datasetList->setCurrentRow(row >= 0 ? row : 0);
}

// A given dataset always wins over the list. Row 0, no selection or an out-of-range row all mean
// no dataset.
TDataSet *TKRDesignReportExpert::chosenDataset() const
{
    if (m_given)
        return m_given;
    const int row = m_datasetList ? m_datasetList->currentRow() : -1;
    return row > 0 && row < m_datasets.size() ? m_datasets.at(row).data() : nullptr;
}

// New and Properties open the same dataset setup dialog.
void TKRDesignReportExpert::NewDataset()
{
    EditDataset();
}

void TKRDesignReportExpert::EditDataset()
{
    if (!m_allowDatasetEdit)
        return;
    TDataSetupSettings settings;
    settings.AllowSQLEdit = m_allowSQLEdit;
    // The dialog may add, rename or remove datasets, so the list is rebuilt afterwards.
    EditDatasets(*m_designer, settings, this);
    fillDatasets();
}

void TKRDesignReportExpert::DeleteDataset()
{
    TDataSet *d = chosenDataset();
    // Nothing happens for the no-dataset row or the dataset the caller passed in.
    if (!m_allowDatasetEdit || !d || d == m_given)
        return;
    if (userPrompt().ask(this, QStringLiteral("Bevestig"), QStringLiteral("Dataset %1 verwijderen?").arg(d->objectName()),
                         false) != UserPrompt::Answer::Yes)
        return;
    // Deleting it also empties the EmptyState pointer; the rebuilt list then falls back to
    // "(geen)".
    delete d;
    fillDatasets();
}

QWidget *TKRDesignReportExpert::buildFieldsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Datafields"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Selecteer de velden die u wenst te gebruiken in het rapport."), page),
                    0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Beschikbare velden:"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Gebruikte velden in het rapport:"), page), 1, 2);
    m_available = new QListWidget(page);
    m_available->setObjectName(QStringLiteral("AvailableList"));
    m_used = new QListWidget(page);
    m_used->setObjectName(QStringLiteral("UsedList"));
    // Fields move between the lists by drag and drop as well as by the buttons; the move action
    // keeps one copy of each caption overall.
    for (QListWidget *list : {m_available, m_used}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
    }
    grid->addWidget(m_available, 2, 0);
    grid->addWidget(m_used, 2, 2);
    auto *middle = new QVBoxLayout;
    // Creates one narrow transfer button in the middle column and connects it to its work.
    auto add = [&](const QString &caption, const QString &name, std::function<void()> work) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        connect(b, &QPushButton::clicked, this, std::move(work));
        middle->addWidget(b);
    };
    // An empty selection is ignored because an empty list would mean all fields to UseFields.
    add(QStringLiteral(">"), QStringLiteral("UseButton"), [this] {
        QStringList chosen;
        for (QListWidgetItem *i : m_available->selectedItems())
            chosen << i->text();
        if (!chosen.isEmpty())
            UseFields(chosen);
    });
    // The all-fields buttons rely on the default empty caption list.
    add(QStringLiteral(">>"), QStringLiteral("UseAllButton"), [this] { UseFields(); });
    add(QStringLiteral("<"), QStringLiteral("DropButton"), [this] {
        QStringList chosen;
        for (QListWidgetItem *i : m_used->selectedItems())
            chosen << i->text();
        if (!chosen.isEmpty())
            DropFields(chosen);
    });
    add(QStringLiteral("<<"), QStringLiteral("DropAllButton"), [this] { DropFields(); });
    middle->addStretch();
    grid->addLayout(middle, 2, 1);
    auto *updown = new QVBoxLayout;
    auto *up = new QPushButton(QStringLiteral("\u25B2"), page);
    up->setObjectName(QStringLiteral("UpButton"));
    auto *down = new QPushButton(QStringLiteral("\u25BC"), page);
    down->setObjectName(QStringLiteral("DownButton"));
    for (QPushButton *b : {up, down}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(30);
        updown->addWidget(b);
    }
    updown->addStretch();
    grid->addLayout(updown, 2, 3);
    connect(up, &QPushButton::clicked, this, [this] { MoveUsedField(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveUsedField(1); });
    return page;
}

// Moves every available field whose caption is listed, or all of them when the list is empty, to
// the end of the used list, keeping their order.
void TKRDesignReportExpert::UseFields(const QStringList &captions)
{
    for (int i = 0; i < m_available->count();) {
        const QString text = m_available->item(i)->text();
        if (captions.isEmpty() || captions.contains(text)) {
            // Taking the item shifts the next one into slot i, so the index does not advance.
            m_used->addItem(m_available->takeItem(i));
            continue;
        }
        ++i;
    }
}

// Mirror of UseFields: listed captions, or all when empty, go back to the end of the available
// list.
void TKRDesignReportExpert::DropFields(const QStringList &captions)
{
    for (int i = 0; i < m_used->count();) {
        const QString text = m_used->item(i)->text();
        if (captions.isEmpty() || captions.contains(text)) {
            m_available->addItem(m_used->takeItem(i));
            continue;
        }
        ++i;
    }
}

// Moves the current used field one place up (-1) or down (+1); nothing happens with no current row
// or at either end, for example moving up from row 0.
void TKRDesignReportExpert::MoveUsedField(int step)
{
    const int row = m_used->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= m_used->count())
        return;
    QListWidgetItem *item = m_used->takeItem(row);
    m_used->insertItem(to, item);
    m_used->setCurrentRow(to);
}

// Reloads the field lists for the chosen dataset, keeping used fields that the dataset still has,
// so the user's selection and order survive a revisit.
void TKRDesignReportExpert::takeDataset()
{
    TDataSet *d = chosenDataset();
    // The same dataset again keeps the lists as they are; with no dataset and leftover fields it
    // goes on and empties both lists.
    if (d == m_fieldsOf && (d || m_available->count() + m_used->count() == 0))
        return;
    m_fieldsOf = d;
    QStringList captions;
    if (d) {
        // A dataset without persistent fields is asked for its field definitions, which are listed
        // by name.
        if (d->Fields().isEmpty()) {
            // A dataset that cannot reach its database simply offers no fields.
            try {
                d->UpdateFieldDefs();
                for (const TFieldDef &def : d->FieldDefs())
                    captions << def.Name;
            } catch (...) {
            }
        }
        // Persistent fields are listed by caption; Choices turns captions back into field names.
        for (TField *f : d->Fields())
            captions << fieldCaption(f);
    }
    // Used fields the new dataset has stay used; the others go.
    for (int i = m_used->count() - 1; i >= 0; --i)
        if (!captions.contains(m_used->item(i)->text()))
            delete m_used->takeItem(i);
    // Available is rebuilt from scratch; only captions not already used are added.
    m_available->clear();
    for (const QString &c : captions)
        if (m_used->findItems(c, Qt::MatchExactly).isEmpty())
            m_available->addItem(c);
}

QWidget *TKRDesignReportExpert::buildBandsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Bands"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Rapportbanden"), page);
    auto *v = new QVBoxLayout(group);
    // Choices reads the first four boxes by position as title, page header, page footer and
    // summary, so this order must match.
    const QList<QPair<QString, bool>> bands = {{QStringLiteral("Titel"), true},
                                               {QStringLiteral("Pagina Koptekst"), true},
                                               {QStringLiteral("Pagina Voettekst"), false},
                                               {QStringLiteral("Samenvatting"), false},
                                               {QStringLiteral("Detail"), true}};
    for (const auto &b : bands) {
        auto *check = new QCheckBox(b.first, group);
        check->setChecked(b.second);
        v->addWidget(check);
        m_bands.append(check);
    }
    // Disabled but checked, so the user sees the band without being able to remove it.
    m_bands.last()->setEnabled(false); // the detail band is always made
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// Finds a band box by its caption text; null if none matches.
QCheckBox *TKRDesignReportExpert::BandCheck(const QString &caption) const
{
    for (QCheckBox *c : m_bands)
        if (c->text() == caption)
            return c;
    return nullptr;
}

// Combo row 0 is Custom; row i stands for m_makers[i - 1].
QWidget *TKRDesignReportExpert::buildLabelSelectPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Labelselect"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Label formaat"), page), 0, 0);
    m_maker = new QComboBox(page);
    m_maker->setObjectName(QStringLiteral("MakerCombo"));
    m_maker->addItem(QStringLiteral("Custom"));
    for (const TKRLabelMaker &m : m_makers)
        m_maker->addItem(m.name);
    grid->addWidget(m_maker, 1, 0);
    m_formats = new QListWidget(page);
    m_formats->setObjectName(QStringLiteral("FormatList"));
    grid->addWidget(m_formats, 2, 0);
    auto *show = new QPushButton(QStringLiteral("Be&kijken"), page);
    show->setObjectName(QStringLiteral("LabelPreviewButton"));
    show->setAutoDefault(false);
    grid->addWidget(show, 3, 0);
    // Both callbacks read the paper and label pages when painting, so the sketch follows them.
    m_labelPreview = new LabelSheetSketch([this] { return labelPage(); },
                                      [this] {
                                          const TKRLabelPage l = labelPage();
                                          return PaperPageMM(l.paper, l.landscape, l.customWidth, l.customLength);
                                      },
                                      page);
    m_labelPreview->setObjectName(QStringLiteral("LabelPreview"));
    grid->addWidget(m_labelPreview, 0, 1, 4, 1);
    // ChooseFormat writes into the paper and label format pages, so a format can only be picked
    // after those pages have been built.
    connect(m_maker, &QComboBox::currentIndexChanged, this, &TKRDesignReportExpert::ChooseMaker);
    connect(m_formats, &QListWidget::currentRowChanged, this, &TKRDesignReportExpert::ChooseFormat);
    connect(show, &QPushButton::clicked, m_labelPreview, qOverload<>(&QWidget::update));
    // Starts on Custom, which leaves the format list empty and hidden.
    ChooseMaker(0);
    return page;
}

// Replaces the list of label makers and resets the choice to Custom.
void TKRDesignReportExpert::SetMakers(const QList<TKRLabelMaker> &makers)
{
    m_makers = makers;
    // Signals are blocked so clearing and refilling the combo does not call ChooseMaker with
    // intermediate indices.
    m_maker->blockSignals(true);
    m_maker->clear();
    m_maker->addItem(QStringLiteral("Custom"));
    for (const TKRLabelMaker &m : m_makers)
        m_maker->addItem(m.name);
    m_maker->blockSignals(false);
    ChooseMaker(0);
}

// Called directly with an index other than the combo's, it only moves the combo; the resulting
// change signal calls back with the matching index, which does the work, so the list is filled
// once.
void TKRDesignReportExpert::ChooseMaker(int index)
{
    if (m_maker->currentIndex() != index) {
        m_maker->setCurrentIndex(index);
        return;
    }
    // Blocked so clearing the list does not call ChooseFormat with a stale row.
    m_formats->blockSignals(true);
    m_formats->clear();
    const QChar separator = FormatSettings::current().decimalSeparator;
    if (index > 0 && index <= m_makers.size())
        for (const QString &line : m_makers.at(index - 1).lines)
            m_formats->addItem(LabelFormatCaption(line, separator));
    m_formats->blockSignals(false);
    // Custom and makers without formats hide the list.
    m_formats->setVisible(m_formats->count() > 0);
}

// Copies the chosen label format into the paper and label format edits, then repaints both
// sketches.
void TKRDesignReportExpert::ChooseFormat(int row)
{
    const int maker = m_maker->currentIndex();
    // Rejects Custom, an unknown maker or a row outside that maker's formats.
    if (maker <= 0 || maker > m_makers.size() || row < 0 || row >= m_makers.at(maker - 1).lines.size())
        return;
    // Same pattern as ChooseMaker: a programmatic call with another row selects it, and the signal
    // brings the real work back here.
    if (m_formats->currentRow() != row) {
        m_formats->setCurrentRow(row);
        return;
    }
    // A format line that cannot be parsed changes nothing.
    const std::optional<TKRLabelFormat> format = ParseLabelFormat(m_makers.at(maker - 1).lines.at(row));
    if (!format)
        return;
    const TKRLabelPage l = LabelPageOf(*format);
    const QString paperName = paperSizeName(l.paper);
    const int paperIndex = m_paper->findText(paperName);
    // A paper name missing from the combo falls back to its first entry.
    m_paper->setCurrentIndex(paperIndex >= 0 ? paperIndex : 0);
    // Values are written with number, so length reads them back with either decimal mark.
    m_paperEdits.value(QStringLiteral("Width"))->setText(number(l.customWidth));
    m_paperEdits.value(QStringLiteral("Length"))->setText(number(l.customLength));
    m_paperEdits.value(QStringLiteral("Top"))->setText(number(l.top));
    m_paperEdits.value(QStringLiteral("Left"))->setText(number(l.left));
    m_paperEdits.value(QStringLiteral("Bottom"))->setText(number(l.bottom));
    m_paperEdits.value(QStringLiteral("Right"))->setText(number(l.right));
    (l.landscape ? m_paperLandscape : m_paperPortrait)->setChecked(true);
    m_labelEdits.value(QStringLiteral("Width"))->setText(number(l.labelWidth));
    m_labelEdits.value(QStringLiteral("Height"))->setText(number(l.labelHeight));
    m_labelEdits.value(QStringLiteral("Columns"))->setText(QString::number(l.columns));
    m_labelEdits.value(QStringLiteral("Rows"))->setText(QString::number(l.rows));
    m_labelEdits.value(QStringLiteral("ColumnSpacing"))->setText(number(l.columnSpacing));
    m_labelEdits.value(QStringLiteral("RowSpacing"))->setText(number(l.rowSpacing));
    m_labelPreview->update();
    // Checked because this can run before the label format page exists.
    if (m_labelPreview2)
        m_labelPreview2->update();
}

QWidget *TKRDesignReportExpert::buildPaperPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Papier"));
    auto *layout = new QHBoxLayout(page);
    auto *margins = new QGroupBox(QStringLiteral("Paginamarge"), page);
    auto *form = new QFormLayout(margins);
    const QList<QPair<QString, QString>> edits = {{QStringLiteral("Top"), QStringLiteral("&Bovenaan")},
                                                  {QStringLiteral("Bottom"), QStringLiteral("&Onderaan")},
                                                  {QStringLiteral("Left"), QStringLiteral("&Links")},
                                                  {QStringLiteral("Right"), QStringLiteral("&Rechts")}};
    for (const auto &e : edits) {
        // Edits are stored by key (Top, Bottom, Left, Right, and below Width and Length);
        // labelPage and ChooseFormat look them up by these keys.
        QLineEdit *edit = numberEdit(margins, QStringLiteral("Paper") + e.first, QStringLiteral("10"));
        form->addRow(e.second, edit);
        m_paperEdits.insert(e.first, edit);
    }
    layout->addWidget(margins);
    auto *right = new QVBoxLayout;
    auto *paperBox = new QGroupBox(QStringLiteral("Papier formaat"), page);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("PaperCombo"));
    // Codes 1 to PaperSizeCount - 1 followed by Custom; labelPage walks the same codes to map the
    // combo text back to a size.
    for (int code = 1; code < PaperSizeCount; ++code)
        m_paper->addItem(paperSizeName(paperSizeForCode(code)));
    m_paper->addItem(paperSizeName(TKRPaperSize::Custom));
    // A4 is selected by default, or the first entry if A4 is not in the list.
    m_paper->setCurrentIndex(qMax(0, m_paper->findText(paperSizeName(TKRPaperSize::A4))));
    paperForm->addRow(m_paper);
    QLineEdit *width = numberEdit(paperBox, QStringLiteral("PaperWidth"), QStringLiteral("210"));
    QLineEdit *lengthEdit = numberEdit(paperBox, QStringLiteral("PaperLength"), QStringLiteral("297"));
    paperForm->addRow(QStringLiteral("Wijdte"), width);
    paperForm->addRow(QStringLiteral("Lengte"), lengthEdit);
    m_paperEdits.insert(QStringLiteral("Width"), width);
    m_paperEdits.insert(QStringLiteral("Length"), lengthEdit);
    right->addWidget(paperBox);
    auto *orientation = new QGroupBox(QStringLiteral("Orientatie"), page);
    auto *ov = new QVBoxLayout(orientation);
    m_paperPortrait = new QRadioButton(QStringLiteral("Staand"), orientation);
    m_paperLandscape = new QRadioButton(QStringLiteral("Liggend"), orientation);
    m_paperPortrait->setChecked(true);
    ov->addWidget(m_paperPortrait);
    ov->addWidget(m_paperLandscape);
    right->addWidget(orientation);
    right->addStretch();
    layout->addLayout(right);
    return page;
}

QWidget *TKRDesignReportExpert::buildLabelFormatPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Label formaat"));
    auto *layout = new QHBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Label grootte"), page);
    auto *form = new QFormLayout(group);
    struct Row
    {
        const char *name;
        const char *caption;
        const char *value;
        int maxLength;
    };
    // Keys are shared with labelPage and ChooseFormat. The two-character fields are the counts and
    // get an integer validator below.
    const Row rows[] = {{"ColumnSpacing", "Kolom spaties", "5", 8}, {"Columns", "Aantal kolommen", "3", 2},
                        {"Rows", "Aantal regels", "10", 2},        {"RowSpacing", "Regelspatie", "5", 8},
                        {"Width", "Wijdte", "50", 8},              {"Height", "Hoogte", "20", 8}};
    for (const Row &r : rows) {
        QLineEdit *edit = numberEdit(group, QStringLiteral("Label") + QString::fromLatin1(r.name),
                                     QString::fromLatin1(r.value), r.maxLength);
        form->addRow(QString::fromUtf8(r.caption), edit);
        m_labelEdits.insert(QString::fromLatin1(r.name), edit);
        // The counts accept only whole numbers from 0 to 99.
        if (r.maxLength == 2)
            edit->setValidator(new QIntValidator(0, 99, edit));
    }
    layout->addWidget(group);
    // Second sketch, painted from the same callbacks as the one on the label select page.
    m_labelPreview2 = new LabelSheetSketch([this] { return labelPage(); },
                                       [this] {
                                           const TKRLabelPage l = labelPage();
                                           return PaperPageMM(l.paper, l.landscape, l.customWidth, l.customLength);
                                       },
                                       page);
    m_labelPreview2->setObjectName(QStringLiteral("LabelFormatPreview"));
    layout->addWidget(m_labelPreview2, 1);
    return page;
}

QWidget *TKRDesignReportExpert::buildOptionsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Speciale opties"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Algemene rapport instellingen"), page);
    auto *form = new QFormLayout(group);
    auto *orientation = new QWidget(group);
    auto *oh = new QHBoxLayout(orientation);
    oh->setContentsMargins(0, 0, 0, 0);
    m_optionsPortrait = new QRadioButton(QStringLiteral("Staand"), orientation);
    m_optionsLandscape = new QRadioButton(QStringLiteral("Liggend"), orientation);
    m_optionsPortrait->setChecked(true);
    oh->addWidget(m_optionsPortrait);
    oh->addWidget(m_optionsLandscape);
    form->addRow(QStringLiteral("Orientatie"), orientation);
    // One character from 0 to 9; Choices turns 0 or an empty field into 1 column.
    m_columns = numberEdit(group, QStringLiteral("ColumnsEdit"), QStringLiteral("1"), 1);
    m_columns->setValidator(new QIntValidator(0, 9, m_columns));
    form->addRow(QStringLiteral("Kolommen op elke pagina:"), m_columns);
    // Spacing is passed on as raw text, not parsed here.
    m_columnSpacing = numberEdit(group, QStringLiteral("ColumnSpacingEdit"), QStringLiteral("1"), 6);
    form->addRow(QStringLiteral("Kolom spatiëring:"), m_columnSpacing);
    m_title = new QLineEdit(QStringLiteral("Report"), group);
    m_title->setObjectName(QStringLiteral("TitleEdit"));
    form->addRow(QStringLiteral("Rapport titel:"), m_title);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *TKRDesignReportExpert::buildFontsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Fonts and lines"));
    auto *grid = new QGridLayout(page);
    m_dataFontButton = new QPushButton(QStringLiteral("Lettertype voor datavelden ..."), page);
    m_dataFontButton->setObjectName(QStringLiteral("DataFontButton"));
    m_headerFontButton = new QPushButton(QStringLiteral("Lettertype kolom hoofden/labels ..."), page);
    m_headerFontButton->setObjectName(QStringLiteral("HeaderFontButton"));
    m_dataSample = new QLabel(page);
    m_dataSample->setObjectName(QStringLiteral("DataFontSample"));
    m_headerSample = new QLabel(page);
    m_headerSample->setObjectName(QStringLiteral("HeaderFontSample"));
    auto *sample1 = new QGroupBox(QStringLiteral("Voorbeeld"), page);
    (new QVBoxLayout(sample1))->addWidget(m_dataSample);
    auto *sample2 = new QGroupBox(QStringLiteral("Voorbeeld"), page);
    (new QVBoxLayout(sample2))->addWidget(m_headerSample);
    grid->addWidget(m_dataFontButton, 0, 0);
    grid->addWidget(sample1, 0, 1);
    grid->addWidget(m_headerFontButton, 1, 0);
    grid->addWidget(sample2, 1, 1);
    auto *lines = new QGroupBox(QStringLiteral("Lijnen"), page);
    auto *lv = new QVBoxLayout(lines);
    m_horizontalLines = new QCheckBox(QStringLiteral("horizontale lijnen"), lines);
    m_verticalLines = new QCheckBox(QStringLiteral("verticale lijnen"), lines);
    m_columnLines = new QCheckBox(QStringLiteral("kolomlijnen"), lines);
    for (QCheckBox *c : {m_horizontalLines, m_verticalLines, m_columnLines})
        lv->addWidget(c);
    auto *linesRow = new QHBoxLayout;
    linesRow->addWidget(lines, 1);
    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("LinesPicture"));
    picture->setFixedSize(120, 80);
    linesRow->addWidget(picture);
    grid->addLayout(linesRow, 2, 0, 1, 2);
    // A small list drawn with the chosen lines.
    auto draw = [this, picture] {
        QPixmap pixmap(picture->size());
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        p.setPen(Qt::gray);
        const int columns[] = {6, 44, 82, 114};
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 3; ++c)
                p.fillRect(columns[c] + 4, 12 + row * 16, 28, 6, QColor(120, 140, 200));
        p.setPen(Qt::black);
        if (m_horizontalLines->isChecked())
            for (int row = 0; row < 4; ++row)
                p.drawLine(4, 22 + row * 16, 116, 22 + row * 16);
        if (m_verticalLines->isChecked())
            for (int c = 1; c < 3; ++c)
                p.drawLine(columns[c], 8, columns[c], 72);
        if (m_columnLines->isChecked()) {
            p.drawLine(3, 8, 3, 72);
            p.drawLine(116, 8, 116, 72);
        }
        p.end();
        picture->setPixmap(pixmap);
    };
    // The picture is the connection context, so the connections end when the picture is destroyed.
    for (QCheckBox *c : {m_horizontalLines, m_verticalLines, m_columnLines})
        connect(c, &QCheckBox::toggled, picture, draw);
    draw();
    connect(m_dataFontButton, &QPushButton::clicked, this, &TKRDesignReportExpert::PickDataFont);
    connect(m_headerFontButton, &QPushButton::clicked, this, &TKRDesignReportExpert::PickHeaderFont);
    // Fills the samples with the default fonts.
    SetDataFont(m_dataFont);
    SetHeaderFont(m_headerFont);
    return page;
}

// Stores the font Choices will use and shows its family name in that font.
void TKRDesignReportExpert::SetDataFont(const QFont &font)
{
    m_dataFont = font;
    m_dataSample->setFont(font);
    m_dataSample->setText(font.family());
}

void TKRDesignReportExpert::SetHeaderFont(const QFont &font)
{
    m_headerFont = font;
    m_headerSample->setFont(font);
    m_headerSample->setText(font.family());
}

// Changes the font only when PickFont returns one.
void TKRDesignReportExpert::PickDataFont()
{
    if (const std::optional<QFont> font = PickFont(this, m_dataFont))
        SetDataFont(*font);
}

void TKRDesignReportExpert::PickHeaderFont()
{
    if (const std::optional<QFont> font = PickFont(this, m_headerFont))
        SetHeaderFont(*font);
}

QWidget *TKRDesignReportExpert::buildFinishPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Finish"));
    auto *layout = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral("Het rapport is aangemaakt. Met \"Bekijken\" ziet u het rapport zoals het "
                                           "afgedrukt wordt; met \"Klaar\" sluit u de wizard en gaat u verder in de "
                                           "ontwerper."),
                            page);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_preview = new QPushButton(QStringLiteral("Bekijken..."), page);
    m_preview->setObjectName(QStringLiteral("PreviewReportButton"));
    m_preview->setAutoDefault(false);
    layout->addWidget(m_preview, 0, Qt::AlignLeft);
    layout->addStretch();
    // Previews the designer's report, which generate filled when this page was reached.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (TDesignKorvelReport *report = m_designer->KReport())
            report->RunPreviewModal();
    });
    return page;
}

// Page visibility inputs: a given dataset counts as having a dataset, so noDataset is false
// whenever one was passed in.
TKRWizardFlow TKRDesignReportExpert::Flow() const
{
    TKRWizardFlow flow;
    flow.type = Choices().type;
    flow.datasetGiven = m_given != nullptr;
    flow.noDataset = chosenDataset() == nullptr;
    return flow;
}

// Gathers the paper and label edits into one label page description, with every unreadable number
// read as 0.
TKRLabelPage TKRDesignReportExpert::labelPage() const
{
    TKRLabelPage l;
    // Returns a default description until the paper and label format pages exist.
    if (!m_paper || m_labelEdits.isEmpty())
        return l;
    l.paper = TKRPaperSize::A4;
    // The last iteration tests CustomPaperCode, matching the Custom entry appended after the
    // numbered sizes; text matching no size leaves A4.
    for (int code = 1; code <= PaperSizeCount; ++code) {
        const TKRPaperSize size = paperSizeForCode(code == PaperSizeCount ? CustomPaperCode : code);
        if (paperSizeName(size) == m_paper->currentText()) {
            l.paper = size;
            break;
        }
    }
    l.customWidth = length(m_paperEdits.value(QStringLiteral("Width")));
    l.customLength = length(m_paperEdits.value(QStringLiteral("Length")));
    l.landscape = m_paperLandscape->isChecked();
    l.top = length(m_paperEdits.value(QStringLiteral("Top")));
    l.bottom = length(m_paperEdits.value(QStringLiteral("Bottom")));
    l.left = length(m_paperEdits.value(QStringLiteral("Left")));
    l.right = length(m_paperEdits.value(QStringLiteral("Right")));
    l.labelWidth = length(m_labelEdits.value(QStringLiteral("Width")));
    l.labelHeight = length(m_labelEdits.value(QStringLiteral("Height")));
    l.columns = whole(m_labelEdits.value(QStringLiteral("Columns")));
    l.rows = whole(m_labelEdits.value(QStringLiteral("Rows")));
    l.columnSpacing = length(m_labelEdits.value(QStringLiteral("ColumnSpacing")));
    l.rowSpacing = length(m_labelEdits.value(QStringLiteral("RowSpacing")));
    return l;
}

// Reads every choice from the widgets at the time of the call. Each block reads its widgets only
// after checking they exist, since this also runs while the pages are still being built.
TKRWizardChoices TKRDesignReportExpert::Choices() const
{
    TKRWizardChoices c;
    // The buttons are exclusive, so at most one matches; with none checked, type keeps its
    // default.
    for (int i = 0; i < m_typeButtons.size(); ++i)
        if (m_typeButtons.at(i)->isChecked())
            c.type = TypeOrder[i];
    c.dataSet = chosenDataset();
    // Used fields keep their list order, converted from captions back to field names of the chosen
    // dataset.
    if (m_used)
        for (int i = 0; i < m_used->count(); ++i)
            c.fields << TKorvelreportCreator::FieldNameOfCaption(c.dataSet, m_used->item(i)->text());
    // Indexes follow the band order in buildBandsPage; the detail band is not read.
    if (!m_bands.isEmpty()) {
        c.title = m_bands.at(0)->isChecked();
        c.pageHeader = m_bands.at(1)->isChecked();
        c.pageFooter = m_bands.at(2)->isChecked();
        c.summary = m_bands.at(3)->isChecked();
    }
    if (m_optionsLandscape) {
        c.landscape = m_optionsLandscape->isChecked();
        // Unparsable or zero input gives one column.
        c.columns = qMax(1, m_columns->text().toInt());
        c.columnSpacing = m_columnSpacing->text();
        c.reportTitle = m_title->text();
    }
    c.dataFont = m_dataFont;
    c.headerFont = m_headerFont;
    if (m_horizontalLines) {
        c.horizontalLines = m_horizontalLines->isChecked();
        c.verticalLines = m_verticalLines->isChecked();
        c.columnLines = m_columnLines->isChecked();
    }
    if (m_paper)
        c.paperName = m_paper->currentText();
    c.labels = labelPage();
    return c;
}

QLineEdit *TKRDesignReportExpert::PaperEdit(const QString &name) const
{
    return m_paperEdits.value(name);
}

QLineEdit *TKRDesignReportExpert::LabelEdit(const QString &name) const
{
    return m_labelEdits.value(name);
}

// The first page never has a page before it, whatever the flow says.
int TKRDesignReportExpert::PageAfter(int current, bool forward) const
{
    if (current == wpReportType && !forward)
        return -1;
    return NextWizardPage(current, forward, Flow());
}

// On the first page, the empty type closes the wizard at once with accept and nothing is
// generated.
void TKRDesignReportExpert::Next()
{
    if (CurrentPage() == wpReportType) {
        if (Choices().type == TKRWizardReportType::Empty) {
            accept();
            return;
        }
        // Mailing labels take their columns from the label pages.
        const bool labels = Choices().type == TKRWizardReportType::Labels;
        // Disabled rather than hidden; Choices still reads their text.
        m_columns->setEnabled(!labels);
        m_columnSpacing->setEnabled(!labels);
    }
    TKRExpertBaseForm::Next();
}

// Leaving the dataset page in either direction reloads the field lists for the chosen dataset.
void TKRDesignReportExpert::Leaving(int page)
{
    if (page == wpDataset)
        takeDataset();
}

// Label sketches are repainted when a label page shows. Reaching the last page generates the
// report, again on every arrival.
void TKRDesignReportExpert::Arrived(int page)
{
    if (page == wpLabelSelect || page == wpLabelFormat) {
        m_labelPreview->update();
        m_labelPreview2->update();
    }
    if (page == wpFinish)
        generate();
}

// Without a designer report nothing is saved, and restoreEmptyReport then does nothing.
void TKRDesignReportExpert::rememberEmptyReport()
{
    TDesignKorvelReport *report = m_designer->KReport();
    if (!report)
        return;
    m_empty = std::make_unique<EmptyState>();
    m_empty->page = report->Page()->NativeValues();
    m_empty->paper = report->Page()->PaperSize();
    m_empty->orientation = report->Page()->Orientation();
    m_empty->columns = report->Page()->Columns();
    m_empty->firstLabel = report->LabelSettings()->FirstLabel();
    m_empty->labelCount = report->LabelSettings()->LabelCount();
    // Only page, paper, orientation, columns, label and dataset settings are saved; bands are
    // removed by ClearReport when restoring.
    m_empty->dataSet = report->DataSet();
}

// Puts the report back to its state before the wizard: generated content is cleared first, then
// the saved settings are written and the bands rearranged.
void TKRDesignReportExpert::restoreEmptyReport()
{
    TDesignKorvelReport *report = m_designer->KReport();
    if (!report || !m_empty)
        return;
    m_creator->ClearReport();
    report->Page()->SetOrientation(m_empty->orientation);
    report->Page()->SetPaperSize(m_empty->paper);
    // Native values are written after orientation and paper size, so the saved list is what
    // remains whatever those setters change.
    report->Page()->SetNativeValues(m_empty->page);
    report->Page()->SetColumns(m_empty->columns);
    report->LabelSettings()->SetFirstLabel(m_empty->firstLabel);
    report->LabelSettings()->SetLabelCount(m_empty->labelCount);
    report->SetDataSet(m_empty->dataSet);
    report->ArrangeBands();
}

void TKRDesignReportExpert::generate()
{
    if (!m_designer->KReport())
        return;
    // Each arrival starts from the empty report again, so going back and
    // changing a choice never leaves bands of the earlier run behind.
    restoreEmptyReport();
    m_creator->Generate(Choices());
    // Counts runs so reject knows whether there is anything to undo.
    ++m_generations;
}

// Closing without finishing undoes any generated report and clears the designer's modified flag,
// even when nothing was generated.
void TKRDesignReportExpert::reject()
{
    if (m_generations > 0)
        restoreEmptyReport();
    m_designer->SetModified(false);
    QDialog::reject();
}

// Runs the wizard modally; true only when it ends by Finish or by the empty-report shortcut, both
// of which accept.
bool RunReportWizard(TKRepDesigner *designer, TDataSet *given, bool allowDatasetEdit, QWidget *parent)
{
    // A given dataset needs an object name, since the dataset list and the display labels are
    // keyed by it; it gets a unique one built from the designer's default table name.
    if (given && given->objectName().isEmpty())
        given->setObjectName(UniqueDesignName(Component::from(designer->ReportWindow()),
                                              designer->Message(QStringLiteral("DefaultTableName"))));
    TKRDesignReportExpert wizard(designer, given, allowDatasetEdit, designer->AllowSQLEdit(), parent);
    return RunDialog(&wizard) == QDialog::Accepted;
}

} // namespace korvel
