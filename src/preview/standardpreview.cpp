/*
 * The standard preview window, made up of a tool bar, a side panel with page thumbnails and search
 * results, the TKRPreview page view and a status bar, all serving one page producer. The
 * constructor builds these widgets, attaches the view's page and progress callbacks, and applies
 * the report's preview settings. Page notices go through pageAvailable, which grows the thumbnail
 * list and enables the buttons that need finished pages. State shared across windows and methods
 * lives in PreviewState(). Most tool-bar actions first offer themselves to the report's
 * OnStandPrevEvent through raiseEvent.
 */
#include "preview/standardpreview.h"

#include "output/exportfilter.h"
#include "output/krerror.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "platform/userprompt.h"
#include "preview/preview.h"
#include "preview/printdialog.h"
#include "preview/saveformats.h"
#include "preview/search.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "report/report.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <map>

namespace korvel {

namespace {

// Scroll steps in pixels for the view's scroll bars; scrollUp and scrollDown move by
// VerticalIncrement as well.
constexpr int HorizontalIncrement = 52;
constexpr int VerticalIncrement = 43;
// The side panel's starting width in the splitter; it is wider when its tabs need more room.
constexpr int SidePanelWidth = 193;

// "Description|pattern|..." as Qt's file dialogs want it, one filter a line.
QStringList qtFilters(const QString &filter)
{
    // For example, "PDF (*.pdf)|*.pdf|Tekst|*.txt" gives "PDF (*.pdf)" and "Tekst (*.txt)". A
    // trailing description without a pattern is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const QString pattern = parts.at(i + 1);
        // A description that already carries its patterns in parentheses is kept as it is;
        // otherwise the pattern is appended in the form Qt expects.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(pattern);
        filters.append(description);
    }
    return filters;
}

QString platformSaveDialog(QWidget *parent, const QString &title, const QString &filter,
                                                      const QString &fileName, int *filterIndex)
{
    const QStringList filters = qtFilters(filter);
    // Preselects the first filter, so a dialog left untouched reports index 1.
    QString selected = filters.value(0);
    const QString name = QFileDialog::getSaveFileName(parent, title, fileName, filters.join(QStringLiteral(";;")),
                                                      &selected);
    *filterIndex = int(filters.indexOf(selected)) + 1;
    return name;
}

QString platformOpenDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), qtFilters(filter).join(QStringLiteral(";;")));
}

// Function-local statics create the replaceable dialogs on first use. The static setters change
// them for every preview window in the process at once.
TKRStandardPreview::SaveDialog &saveDialog()
{
    static TKRStandardPreview::SaveDialog dialog = platformSaveDialog;
    return dialog;
}

TKRStandardPreview::OpenDialog &openDialog()
{
    static TKRStandardPreview::OpenDialog dialog = platformOpenDialog;
    return dialog;
}

std::function<int(QDialog &)> &dialogRunner()
{
    static std::function<int(QDialog &)> runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

// These extensions may be longer than three letters or carry a dot; saveFormats shortens them, so
// ".HTML" becomes "HTM". stKRP and any value not listed give the page file.
QString saveTypeExtension(TPrevSaveType type)
{
    switch (type) {
    case stPDF: return QStringLiteral(".PDF");
    case stXL: return QStringLiteral(".XLS");
    case stHTML: return QStringLiteral(".HTML");
    case stRTF: return QStringLiteral(".RTF");
    case stCSV: return QStringLiteral(".CSV");
    case stASCII: return QStringLiteral(".TXT");
    case stXML: return QStringLiteral(".XML");
    case stKRP: break;
    }
    return QStringLiteral(".KRP");
}

} // namespace

// A single state for the whole process, shared by every preview window and written by each
// constructor, by LoadFrom and by closeEvent.
TKRPreviewState &PreviewState()
{
    static TKRPreviewState state;
    return state;
}

// Draws each thumbnail row: the page framed as a page, its number in the corner.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    ThumbnailDelegate(QObject *parent) : QStyledItemDelegate(parent) {}
    // Becomes null when the producer is destroyed, and paint then passes no page to
    // paintPreviewPage.
    QPointer<TKRPrinter> printer;
    // Set by layoutThumbnails from the column width and paper ratio. paint uses leftMargin, while
    // rows take drawHeight as their height.
    int leftMargin = 10;
    int drawWidth = 0;
    int drawHeight = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(cell, selected ? option.palette.highlight() : option.palette.base());
        // Table rows count from 0, pages from 1.
        const int page = index.row() + 1;
        // The page leaves 10 pixels above and below, leftMargin on the left, and 30 on the right.
        const QRect area(QPoint(cell.left() + leftMargin, cell.top() + 10), QPoint(cell.right() - 30, cell.bottom() - 10));
        // Cells too small to hold a page get only their background and number.
        if (area.width() > 4 && area.height() > 4) {
            // Pages are read from the producer for every paint, as the
            // producer may have been reloaded in between.
            std::unique_ptr<PageMetafile> metafile = printer ? printer->PageByNumber(page) : nullptr;
            paintPreviewPage(*painter, area, metafile.get());
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        // The page number is drawn after the page, so it stays visible on top of it.
        painter->drawText(cell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(page));
    }
};

void TKRStandardPreview::setSaveDialog(SaveDialog dialog)
{
    // An empty function restores the platform dialog, so passing {} undoes a replacement.
    saveDialog() = dialog ? std::move(dialog) : SaveDialog(platformSaveDialog);
}

void TKRStandardPreview::setOpenDialog(OpenDialog dialog)
{
    openDialog() = dialog ? std::move(dialog) : OpenDialog(platformOpenDialog);
}
void TKRStandardPreview::setDialogRunner(std::function<int(QDialog &)> runner)
{
    dialogRunner() = runner ? std::move(runner) : [](QDialog &dialog) { return dialog.exec(); };
}

TKRStandardPreview::TKRStandardPreview(TKRPrinter *printer, QWidget *parent)
    : QWidget(parent, Qt::Window), m_printer(printer)
{
    // The window deletes itself after closing; closeEvent detaches it from the producer first.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    // Each button's object name is the key by which Button, hideButton and setFinishedButtons find
    // it.
    addButton(QStringLiteral("ZoomFit"), QStringLiteral("Zoom"), QStringLiteral("Pagina"), &TKRStandardPreview::ZoomFitClick);
    addButton(QStringLiteral("ZoomWidth"), QStringLiteral("Uitzoomen"), QStringLiteral("Breedte"), &TKRStandardPreview::ZoomWidthClick);
    addButton(QStringLiteral("Zoom100"), QStringLiteral("100% breedte"), QStringLiteral("100%"), &TKRStandardPreview::Zoom100Click);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("FirstPage"), QStringLiteral("Eerste pagina"), QStringLiteral("|<"), &TKRStandardPreview::FirstPageClick);
    addButton(QStringLiteral("PriorPage"), QStringLiteral("Vorige pagina"), QStringLiteral("<"), &TKRStandardPreview::PriorPageClick);
    addButton(QStringLiteral("NextPage"), QStringLiteral("Volgende pagina"), QStringLiteral(">"), &TKRStandardPreview::NextPageClick);
    addButton(QStringLiteral("LastPage"), QStringLiteral("Laatste pagina"), QStringLiteral(">|"), &TKRStandardPreview::LastPageClick);
    addButton(QStringLiteral("GotoPage"), QStringLiteral("Selecteer pagina"), QStringLiteral("Ga"), &TKRStandardPreview::GotoPageClick);
    addButton(QStringLiteral("Find"), QStringLiteral("Zoek naar tekst"), QStringLiteral("Zoek"), &TKRStandardPreview::FindClick);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("Copy"), QStringLiteral("Kopieer naar klembord"), QStringLiteral("Kopie"), &TKRStandardPreview::CopyClick);
    addButton(QStringLiteral("PrinterSetup"), QStringLiteral("Printer instellingen"), QStringLiteral("Inst."), &TKRStandardPreview::PrinterSetupClick);
    addButton(QStringLiteral("Print"), QStringLiteral("Printen"), QStringLiteral("Print"), &TKRStandardPreview::PrintClick);
    addButton(QStringLiteral("Save"), QStringLiteral("Rapport bewaren"), QStringLiteral("Bewaar"), &TKRStandardPreview::SaveClick);
    addButton(QStringLiteral("Load"), QStringLiteral("Rapport laden"), QStringLiteral("Laad"), &TKRStandardPreview::LoadClick);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("Cancel"), QStringLiteral("Rapport afbreken"), QStringLiteral("Stop"), &TKRStandardPreview::CancelClick);
    // Close gets no slot here; it is connected to QWidget::close, so it passes through closeEvent.
    QToolButton *close = addButton(QStringLiteral("Close"), QStringLiteral("Sluit voorbeeld"), QStringLiteral("&Sluit"),
                                   nullptr);
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);
    m_tabs = new QTabWidget(m_splitter);
    m_thumbTab = new QWidget;
    auto *thumbLayout = new QVBoxLayout(m_thumbTab);
    thumbLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbs = new QTableWidget(0, 1, m_thumbTab);
    m_thumbs->horizontalHeader()->hide();
    m_thumbs->verticalHeader()->hide();
    m_thumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_thumbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbs->setShowGrid(false);
    m_thumbs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Parented to the table, so the delegate lives exactly as long as the table.
    m_delegate = new ThumbnailDelegate(m_thumbs);
    m_delegate->printer = printer;
    m_thumbs->setItemDelegate(m_delegate);
    thumbLayout->addWidget(m_thumbs);
    m_tabs->addTab(m_thumbTab, QStringLiteral("Voorbeelden"));
    m_searchTab = new QWidget;
    auto *searchLayout = new QVBoxLayout(m_searchTab);
    m_searchGroup = new QGroupBox(QStringLiteral("Zoek tekst"), m_searchTab);
    auto *groupLayout = new QVBoxLayout(m_searchGroup);
    m_searchText = new QLabel(m_searchGroup);
    groupLayout->addWidget(m_searchText);
    searchLayout->addWidget(m_searchGroup);
    m_results = new QListWidget(m_searchTab);
    searchLayout->addWidget(m_results, 1);
    m_tabs->addTab(m_searchTab, QStringLiteral("Zoek resultaten"));
    // Whole tab titles: the panel is at least as wide as its tabs.
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);

    m_preview = new TKRPreview(m_splitter);
    m_preview->horizontalScrollBar()->setSingleStep(HorizontalIncrement);
    m_preview->verticalScrollBar()->setSingleStep(VerticalIncrement);
    // A starting zoom only; Step 5 sets the zoom the report asks for.
    m_preview->SetZoom(70);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The side panel gets SidePanelWidth or what its tabs need, whichever is larger, and the view
    // takes the rest through its stretch factor.
    m_splitter->setSizes({qMax(SidePanelWidth, m_tabs->minimumSizeHint().width()), 600});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Panel 0 holds the progress percentage, panel 1 "page n of m" and panel 2 the title;
    // StatusText uses the same indexes.
    for (int i = 0; i < 3; ++i)
        m_status[i] = new QLabel(status);
    m_status[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status[0]->setMinimumWidth(40);
    m_status[1]->setMinimumWidth(120);
    m_status[2]->setMinimumWidth(50);
    status->addWidget(m_status[0]);
    status->addWidget(m_status[1]);
    status->addWidget(m_status[2], 1);
    layout->addWidget(status);

    // Step 1: texts.
    TCustomKorvelRep *report = reportOfPrinter(printer);
    TKRPreviewState &state = PreviewState();
    state.report = report;
    // Set when the producer's pages came from a file and no report run stands behind them; Save is
    // then disabled and hidden.
    state.standAlonePages = printer && printer->loadedFromFile();
    state.title = report ? report->ReportTitle() : QString();
    setWindowTitle(QStringLiteral("Bekijk rapport : ") + state.title);
    // Cancel stays off until the first page notice.
    Button(QStringLiteral("Cancel"))->setEnabled(false);

    // Step 2: attach.
    m_preview->OnPageAvailable = [this](QObject *, int pages) { pageAvailable(pages); };
    m_preview->OnProgressUpdate = [this](QObject *, int progress) { progressUpdate(progress); };
    m_preview->SetPrinter(printer);

    // Step 3: the report's wishes.
    int zoom = 100;
    if (report) {
        if (report->PrevFormStyle() == TKREnums::fsStayOnTop)
            setWindowFlag(Qt::WindowStaysOnTopHint);
        resize(report->PreviewWidth(), report->PreviewHeight());
        m_showThumbs = report->PrevShowThumbs();
        m_showSearch = report->PrevShowSearch();
        m_initialZoom = report->PrevInitialZoom();
        zoom = report->Zoom();
        if (report->PreviewInitialState() == TKREnums::wsMaximized)
            setWindowState(Qt::WindowMaximized);
        else if (report->PreviewInitialState() == TKREnums::wsMinimized)
            setWindowState(Qt::WindowMinimized);
        // Reset so the handler starts from false; the result of spOpen is not used further.
        state.handled = false;
        if (report->OnStandPrevEvent && report->EventsEnabled())
            report->OnStandPrevEvent(this, spOpen, QString(), state.handled);
    } else {
        // Without a report the window opens maximised at 100%.
        resize(800, 600);
        setWindowState(Qt::WindowMaximized);
        m_initialZoom = krZoom100;
    }

    // Step 4: panels.
    // The bar sits in the status bar before the percentage and is only
    // shown while pages are being made.
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setFixedSize(100, 10);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    // m_status[0] already sits in the status bar, so the bar lands at its left, before the
    // percentage; otherwise it is only parented to the window.
    if (auto *status = m_status[0]->parentWidget() ? qobject_cast<QStatusBar *>(m_status[0]->parentWidget()) : nullptr)
        status->insertWidget(0, m_progressBar);
    else
        m_progressBar->setParent(this);
    m_progressBar->hide();
    // The panel is hidden when neither tab is wanted. Each unwanted tab is removed, and without
    // search the Find button is hidden too.
    m_tabs->setVisible(m_showThumbs || m_showSearch);
    if (!m_showThumbs)
        m_tabs->removeTab(m_tabs->indexOf(m_thumbTab));
    if (!m_showSearch) {
        m_tabs->removeTab(m_tabs->indexOf(m_searchTab));
        hideButton(QStringLiteral("Find"));
    }
    connect(m_thumbs, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { thumbnailSelected(row); });
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int page = item->data(Qt::UserRole).toInt();
        // An item without page data gives 0, which falls back to page 1.
        GoToPage(page >= 1 ? page : 1);
    });
    // Both the views and their viewports are watched, because key presses go to the focused widget
    // and wheel events to the viewport. All of them end in eventFilter.
    m_thumbs->installEventFilter(this);
    m_thumbs->viewport()->installEventFilter(this);
    m_preview->installEventFilter(this);
    m_preview->viewport()->installEventFilter(this);
    m_results->installEventFilter(this);
    for (QToolButton *b : std::as_const(m_buttons))
        b->installEventFilter(this);
    // Buttons that need finished pages start disabled; pageAvailable enables them when the
    // producer finishes.
    setFinishedButtons(false);

    // Step 5: initial zoom.
    if (m_initialZoom == krZoomToFit) {
        ZoomFitClick();
    } else if (m_initialZoom == krZoomToWidth) {
        ZoomWidthClick();
    } else {
        m_preview->SetZoom(zoom);
        setZoomButton(Button(QStringLiteral("Zoom100")));
    }
    // Row heights depend on the paper ratio, which is known now that the producer is attached.
    layoutThumbnails();

    // Step 6: pages that are complete already are all there to be used; no
    // notice will come for them any more.
    if (printer && printer->state() == TKRPrinter::psFinished) {
        Button(QStringLiteral("Print"))->setEnabled(true);
        pageAvailable(printer->PageCount());
    }
    // A stored page file cannot be saved again from this window, so Save is disabled and its
    // action hidden.
    if (state.standAlonePages) {
        Button(QStringLiteral("Save"))->setEnabled(false);
        hideButton(QStringLiteral("Save"));
    }
}

TKRStandardPreview::~TKRStandardPreview()
{
    // Detaches the view, so it no longer holds the producer once this window is gone.
    if (m_preview->Printer())
        m_preview->SetPrinter(nullptr);
}

TKRPrinter *TKRStandardPreview::Printer() const { return m_printer; }

QToolButton *TKRStandardPreview::addButton(const QString &name, const QString &hint, const QString &text,
                                           void (TKRStandardPreview::*slot)())
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    // Only the zoom buttons are checkable, and setZoomButton keeps at most one of them checked.
    if (name.startsWith(QLatin1String("Zoom")))
        button->setCheckable(true);
    if (slot)
        connect(button, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
    m_toolBar->addWidget(button);
    m_buttons.append(button);
    return button;
}

QToolButton *TKRStandardPreview::Button(const QString &name) const
{
    // A linear search by object name that returns nullptr for an unknown name. Several callers use
    // the result directly, so they pass only names added in the constructor.
    for (QToolButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// A tool bar shows or hides its widgets through their actions.
void TKRStandardPreview::hideButton(const QString &name)
{
    QToolButton *button = Button(name);
    // A button added with addWidget has its own action; widgetForAction finds that action, and
    // hiding the action hides the button.
    for (QAction *action : m_toolBar->actions())
        if (m_toolBar->widgetForAction(action) == button)
            action->setVisible(false);
}

QString TKRStandardPreview::StatusText(int panel) const
{
    // A panel number outside 0..2 gives an empty text.
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

QString TKRStandardPreview::SearchedText() const { return m_searchText->text(); }

bool TKRStandardPreview::generating() const
{
    // False once the producer is gone or in any state other than psGenerating.
    return m_printer && m_printer->state() == TKRPrinter::psGenerating;
}

bool TKRStandardPreview::raiseEvent(QObject *sender, TStandPrevEventType type, const QString &name)
{
    TKRPreviewState &state = PreviewState();
    // Reset before every event. The report's handler sets it to true when it has taken over the
    // action, and the caller then stops.
    state.handled = false;
    TCustomKorvelRep *report = reportOfPrinter(m_printer);
    if (report && report->OnStandPrevEvent && report->EventsEnabled())
        report->OnStandPrevEvent(sender, type, name, state.handled);
    return state.handled;
}

// --- zoom and navigation -------------------------------------------------------------

void TKRStandardPreview::setZoomButton(QToolButton *down)
{
    // Passing nullptr unchecks all three buttons, as zoomStep does for any zoom other than 100.
    for (const char *name : {"ZoomFit", "ZoomWidth", "Zoom100"})
        if (QToolButton *b = Button(QLatin1String(name)))
            b->setChecked(b == down);
}

void TKRStandardPreview::ZoomFitClick()
{
    m_preview->ZoomToFit();
    setZoomButton(Button(QStringLiteral("ZoomFit")));
}

void TKRStandardPreview::ZoomWidthClick()
{
    m_preview->ZoomToWidth();
    setZoomButton(Button(QStringLiteral("ZoomWidth")));
}

void TKRStandardPreview::Zoom100Click()
{
    m_preview->SetZoom(100);
    setZoomButton(Button(QStringLiteral("Zoom100")));
}

void TKRStandardPreview::ZoomIn() { zoomStep(+1); }
void TKRStandardPreview::ZoomOut() { zoomStep(-1); }

void TKRStandardPreview::zoomStep(int direction)
{
    // Larger steps than 400 % would make a page picture of hundreds of megabytes.
    static constexpr int Steps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
    const int zoom = m_preview->Zoom();
    int next = zoom;
    // Zooming in picks the first step above the current zoom: at 70 it gives 75. At 400 no step is
    // larger, next stays equal, and the method returns early.
    if (direction > 0) {
        for (int step : Steps)
            if (step > zoom) {
                next = step;
                break;
            }
    } else {
        // Zooming out keeps the last step below the current zoom, which is the largest smaller
        // one: at 70 it gives 50.
        for (int step : Steps)
            if (step < zoom)
                next = step;
    }
    if (next == zoom)
        return;
    QScrollBar *bars[] = {m_preview->horizontalScrollBar(), m_preview->verticalScrollBar()};
    double middle[2];
    for (int i = 0; i < 2; ++i) {
        const QScrollBar *bar = bars[i];
        // The scroll range is maximum plus page step, and the centre of the visible part is stored
        // as a fraction of it. Value 100, page step 200 and maximum 600 give (100 + 100) / 800 =
        // 0.25.
        const int span = bar->maximum() + bar->pageStep();
        middle[i] = span > 0 ? (bar->value() + bar->pageStep() / 2.0) / span : 0.5;
    }
    m_preview->SetZoom(next);
    for (int i = 0; i < 2; ++i) {
        QScrollBar *bar = bars[i];
        // The fraction is turned back into a value for the new range. With maximum 1400 and page
        // step 200, 0.25 * 1600 - 100 gives 300, so the same spot stays in the middle.
        bar->setValue(int(std::lround(middle[i] * (bar->maximum() + bar->pageStep()) - bar->pageStep() / 2.0)));
    }
    // Zoom100 stays checked only when the step lands on 100 exactly.
    setZoomButton(next == 100 ? Button(QStringLiteral("Zoom100")) : nullptr);
}

void TKRStandardPreview::FirstPageClick() { GoToPage(1); }
// The number is passed on as it is; SetPageNumber decides what happens below 1 or past the last
// page.
void TKRStandardPreview::PriorPageClick() { GoToPage(m_preview->PageNumber() - 1); }
void TKRStandardPreview::NextPageClick() { GoToPage(m_preview->PageNumber() + 1); }

void TKRStandardPreview::LastPageClick()
{
    if (!m_printer)
        return;
    // The last page begun is still open while generating.
    GoToPage(generating() ? m_printer->PageCount() - 1 : m_printer->PageCount());
}

void TKRStandardPreview::GotoPageClick()
{
    if (!m_printer)
        return;
    const int count = m_printer->PageCount();
    // The window title of a small input box is cut short, so the label
    // carries the range as well.
    const std::optional<QString> answer =
        userPrompt().askText(this, QStringLiteral("Selecteer een pagina van 1 tot %1").arg(count),
                             QStringLiteral("Geef paginanummer (1 tot %1)").arg(count),
                             QString::number(m_preview->PageNumber()));
    if (!answer)
        return;
    // Spaces around the number are accepted. Anything that is not a whole number from 1 to count
    // brings a warning, and the page does not change.
    const QString typed = answer->trimmed();
    bool ok = false;
    const int page = typed.toInt(&ok);
    if (!ok || page < 1 || page > count) {
        const QString range = QStringLiteral("Geef een paginanummer van 1 tot %1.").arg(count);
        // An empty answer shows only the valid range; otherwise the typed text is quoted before
        // the range.
        userPrompt().message(this, QStringLiteral("Selecteer pagina"),
                             typed.isEmpty() ? range
                                             : QStringLiteral("\"%1\" is geen pagina van dit rapport.\n").arg(typed) + range,
                             UserPrompt::Icon::Warning);
        return;
    }
    GoToPage(page);
}

void TKRStandardPreview::GoToPage(int page)
{
    TKRPreviewState &state = PreviewState();
    // inNavigation keeps thumbnailSelected from calling GoToPage again while the thumbnail
    // selection follows the page.
    state.inNavigation = true;
    m_preview->SetPageNumber(page);
    UpdateStatusBar();
    // The view's own page number, not the requested one, decides which thumbnail is selected.
    const int shown = m_preview->PageNumber();
    if (shown >= 1 && shown <= m_thumbs->rowCount()) {
        // The previous value is restored instead of cleared, so a nested call leaves an outer
        // guard in place.
        const bool was = state.inThumbnailSelect;
        state.inThumbnailSelect = true;
        m_thumbs->setCurrentCell(shown - 1, 0);
        m_thumbs->scrollTo(m_thumbs->model()->index(shown - 1, 0));
        state.inThumbnailSelect = was;
    }
    state.inNavigation = false;
}

void TKRStandardPreview::thumbnailSelected(int row)
{
    TKRPreviewState &state = PreviewState();
    // Ignores selection changes made by this window itself, and the row -1 of an emptied table.
    if (state.inThumbnailSelect || state.inNavigation || row < 0)
        return;
    GoToPage(row + 1);
}

void TKRStandardPreview::UpdateStatusBar()
{
    // Without a producer the count is 0.
    const int count = m_printer ? m_printer->PageCount() : 0;
    m_status[1]->setText(QStringLiteral("Pagina %1 van %2").arg(m_preview->PageNumber()).arg(count));
    m_status[2]->setText(PreviewState().title);
}

void TKRStandardPreview::progressUpdate(int progress)
{
    // 0 or less and 100 or more end the progress display: the percentage is cleared and the bar
    // hidden, and m_lastProgress restarts from 0 or from the value given.
    if (progress <= 0 || progress >= 100) {
        m_status[0]->clear();
        m_lastProgress = progress <= 0 ? 0 : progress;
        m_progressBar->hide();
        return;
    }
    m_progressBar->setValue(progress);
    // The bar is visible only while the producer is generating.
    m_progressBar->setVisible(generating());
    // The text changes only after a rise of 5 or more. From 0 it shows at 5, then at 10 or more;
    // smaller steps move only the bar.
    if (progress - m_lastProgress >= 5) {
        m_status[0]->setText(QString::number(progress) + QLatin1Char('%'));
        m_lastProgress = progress;
    }
}

// --- page notices ------------------------------------------------------------------------

void TKRStandardPreview::setFinishedButtons(bool enabled)
{
    // The buttons that need a finished page set. Save stays off for a stored file, whatever
    // enabled says.
    for (const char *name : {"PrinterSetup", "Print", "Save", "Load", "Find", "GotoPage", "FirstPage", "PriorPage",
                             "NextPage", "LastPage"})
        if (QToolButton *b = Button(QLatin1String(name)))
            b->setEnabled(enabled);
    if (PreviewState().standAlonePages)
        Button(QStringLiteral("Save"))->setEnabled(false);
}

// The count in the notice is not used; the producer is asked directly.
void TKRStandardPreview::pageAvailable(int)
{
    if (!m_printer)
        return;
    // Cancel is enabled here and turned off again below once the producer has finished.
    Button(QStringLiteral("Cancel"))->setEnabled(true);
    UpdateStatusBar();
    const int count = m_printer->PageCount();
    if (m_printer->state() == TKRPrinter::psFinished) {
        setThumbnailRows(count);
        setFinishedButtons(true);
        Button(QStringLiteral("Cancel"))->setEnabled(false);
        m_progressBar->hide();
        QThread::msleep(100);
    } else {
        // While generating, the last page begun is still open, so it gets no thumbnail: 5 pages
        // begun give 4 rows.
        setThumbnailRows(qMax(0, count - 1));
        setFinishedButtons(false);
    }
    m_thumbs->viewport()->update();
    // When PagesInPreview is non-zero and equals the page count while the report is not Available,
    // the run is marked as cancelled by the user.
    if (TCustomKorvelRep *report = reportOfPrinter(m_printer))
        if (report->PagesInPreview() != 0 && report->PagesInPreview() == count && !report->Available())
            report->Run().userCancel = true;
}

// --- thumbnails --------------------------------------------------------------------------

void TKRStandardPreview::setThumbnailRows(int rows)
{
    const int before = m_thumbs->rowCount();
    // An unchanged count leaves both the rows and the selection as they are.
    if (rows == before)
        return;
    m_thumbs->setRowCount(rows);
    // Only new rows get a height here; layoutThumbnails sets the height of every row.
    for (int r = before; r < rows; ++r)
        m_thumbs->setRowHeight(r, qMax(1, m_delegate->drawHeight));
    const int shown = m_preview->PageNumber();
    // Selects the shown page's row under the inThumbnailSelect guard, so thumbnailSelected does
    // not navigate again.
    if (shown >= 1 && shown <= rows && m_thumbs->currentRow() != shown - 1) {
        TKRPreviewState &state = PreviewState();
        const bool was = state.inThumbnailSelect;
        state.inThumbnailSelect = true;
        m_thumbs->setCurrentCell(shown - 1, 0);
        state.inThumbnailSelect = was;
    }
}

void TKRStandardPreview::layoutThumbnails()
{
    // 4 pixels of the viewport stay free, and 20 more are taken off for the page's margins: a
    // viewport 193 wide gives a column of 189 and a drawWidth of 169.
    const int column = qMax(1, m_thumbs->viewport()->width() - 4);
    const int drawWidth = qMax(1, column - 20);
    // An A4 portrait ratio is used when the producer gives no paper size.
    double ratio = 297.0 / 210.0;
    if (m_printer && m_printer->PaperWidth() > 0 && m_printer->PaperLength() > 0)
        ratio = double(m_printer->PaperLength()) / m_printer->PaperWidth();
    const int letterP = QFontMetrics(m_thumbs->font()).boundingRect(QLatin1Char('P')).height();
    m_delegate->drawWidth = drawWidth;
    // Row height is the page width times length over width, less one letter's height: 169 * 297 /
    // 210 rounds to 239, and a 15-pixel "P" leaves 224.
    m_delegate->drawHeight = qMax(1, int(std::nearbyint(drawWidth * ratio)) - letterP);
    // Centres the page in the column: (189 - 169) / 2 gives 10.
    m_delegate->leftMargin = int(std::nearbyint((column - drawWidth) / 2.0));
    m_thumbs->setColumnWidth(0, column);
    for (int r = 0; r < m_thumbs->rowCount(); ++r)
        m_thumbs->setRowHeight(r, m_delegate->drawHeight);
}

// --- keyboard and wheel ------------------------------------------------------------------

void TKRStandardPreview::scrollUp()
{
    QScrollBar *bar = m_preview->verticalScrollBar();
    // Scrolls within the page first. Only at the top does it move to the previous page, and there
    // it lands one step above that page's bottom.
    if (bar->value() > 0) {
        bar->setValue(bar->value() - VerticalIncrement);
        return;
    }
    const int page = m_preview->PageNumber();
    if (page <= 1) {
        bar->setValue(0);
        return;
    }
    GoToPage(page - 1);
    bar->setValue(qMax(0, bar->maximum() - VerticalIncrement));
}

void TKRStandardPreview::scrollDown()
{
    QScrollBar *bar = m_preview->verticalScrollBar();
    // At the bottom it moves to the next page, and the view decides where that page starts.
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + VerticalIncrement);
    else
        NextPageClick();
}

bool TKRStandardPreview::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The Ctrl zoom keys work at any time, even while pages are being made.
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: ZoomIn(); return true;
        case Qt::Key_Minus: ZoomOut(); return true;
        case Qt::Key_0: Zoom100Click(); return true;
        default: break;
        }
    }
    // While generating, only Up, Down and Escape are handled here; other keys return false and
    // reach the widget.
    const bool navigate = !generating() || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape;
    if (!navigate)
        return false;
    switch (key) {
    // close() goes through closeEvent, which refuses while the producer is generating.
    case Qt::Key_Escape: close(); return true;
    // With Ctrl, Page Up and Page Down jump to the first and last page.
    case Qt::Key_PageUp: ctrl ? FirstPageClick() : PriorPageClick(); return true;
    case Qt::Key_PageDown: ctrl ? LastPageClick() : NextPageClick(); return true;
    case Qt::Key_Home: FirstPageClick(); return true;
    case Qt::Key_End: LastPageClick(); return true;
    case Qt::Key_Up: scrollUp(); return true;
    case Qt::Key_Down: scrollDown(); return true;
    default: return false;
    }
}

void TKRStandardPreview::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool TKRStandardPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The search list keeps its own arrow keys.
        if (watched == m_results && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))
            return false;
        // Key presses on any watched child are handled here. A key that is not handled returns
        // false and reaches the child as usual.
        return handleKey(key->key(), key->modifiers());
    }
    if (event->type() == QEvent::Wheel && (watched == m_preview->viewport() || watched == m_preview)) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // angleDelta is in eighths of a degree, and 120 is one notch of a usual mouse wheel.
        const int delta = wheel->angleDelta().y();
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A touch pad turns in small parts of a notch; one notch, one step.
            m_wheelZoom += delta;
            // For example, three touch-pad events of 50 add up to 150, which makes one ZoomIn and
            // keeps 30 for the next event.
            for (; m_wheelZoom >= 120; m_wheelZoom -= 120)
                ZoomIn();
            for (; m_wheelZoom <= -120; m_wheelZoom += 120)
                ZoomOut();
            return true;
        }
        // Without Ctrl the wheel acts like Up and Down, including the page change at either end,
        // and the event is always consumed.
        if (delta < 0)
            handleKey(Qt::Key_Down, Qt::NoModifier);
        else if (delta > 0)
            handleKey(Qt::Key_Up, Qt::NoModifier);
        return true;
    }
    if (event->type() == QEvent::Resize && watched == m_thumbs->viewport())
        QTimer::singleShot(0, this, [this] { layoutThumbnails(); });
    return QWidget::eventFilter(watched, event);
}

// An input box is as wide as its label and field; a window manager then
// cuts a longer title ("Selec… 1 tot 4"). Its layout decides its minimum
// size, so the field is widened until the whole title fits, as message
// boxes do by themselves.
void TKRStandardPreview::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Only ChildPolished is used; by then the input box has its title and layout.
    if (event->type() != QEvent::ChildPolished)
        return;
    auto *input = qobject_cast<QInputDialog *>(event->child());
    auto *field = input ? input->findChild<QLineEdit *>() : nullptr;
    if (!field || input->windowTitle().isEmpty())
        return;
    // Room for the title bar's icon and buttons beside the text.
    constexpr int TitleBarButtons = 120;
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const QMargins margins = input->layout() ? input->layout()->contentsMargins() : QMargins();
    // For example, a title 300 pixels wide with margins of 9 on each side gives the field a
    // minimum width of 300 + 120 - 18 = 402.
    field->setMinimumWidth(title.horizontalAdvance(input->windowTitle()) + TitleBarButtons - margins.left()
                           - margins.right());
}

// --- search ------------------------------------------------------------------------------

void TKRStandardPreview::FindClick()
{
    // There is no search while there is no producer or while it is generating.
    if (!m_printer || generating())
        return;
    if (m_searching) {
        // One search at a time: the request runs once the first has ended.
        QTimer::singleShot(50, this, &TKRStandardPreview::FindClick);
        return;
    }
    TSearchDlg dialog(this);
    // Runs through dialogRunner, which is dialog.exec unless it has been replaced.
    if (dialogRunner()(dialog) != QDialog::Accepted)
        return;
    FindText(dialog.text(), dialog.matchCase());
}

void TKRStandardPreview::FindText(const QString &text, bool matchCase)
{
    if (!m_printer || m_searching)
        return;
    // m_searching is set for the whole search; while it is set, FindText returns at once and
    // FindClick retries every 50 ms.
    m_searching = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<int> pages = searchPages(*m_printer, text, matchCase);
    QApplication::restoreOverrideCursor();
    m_searching = false;
    m_searchText->setText(text);
    m_results->clear();
    // Highlighting in the view is switched off when no page matched.
    m_preview->SetSearchText(pages.isEmpty() ? QString() : text, matchCase);
    if (pages.isEmpty()) {
        m_results->addItem(QStringLiteral("Geen tekst gevonden"));
        m_results->setEnabled(false);
    } else {
        for (int page : pages) {
            auto *item = new QListWidgetItem(QStringLiteral("Pagina %1").arg(page), m_results);
            // The page number rides on the item for the itemClicked handler in the constructor.
            item->setData(Qt::UserRole, page);
        }
        m_results->setEnabled(true);
    }
    // The tab is switched to only if it exists, which depends on PrevShowSearch.
    if (m_tabs->indexOf(m_searchTab) >= 0)
        m_tabs->setCurrentWidget(m_searchTab);
}

void TKRStandardPreview::clearSearch()
{
    m_searchText->clear();
    m_results->clear();
    // Re-enabled, since a search without results leaves the list disabled.
    m_results->setEnabled(true);
    m_preview->SetSearchText(QString(), false);
}

// --- clipboard, printer ------------------------------------------------------------------

void TKRStandardPreview::CopyClick()
{
    // The report's handler runs first; true means it has taken over the copy.
    if (raiseEvent(sender(), spCopy, QStringLiteral("Copy")))
        return;
    const PageMetafile *page = m_preview->Image()->page();
    if (!page)
        return;
    auto *data = new QMimeData;
    // Two forms go on the clipboard: a picture for other programs and the page's own bytes under a
    // private type.
    data->setImageData(page->toImage(TextMeasure::Dpi));
    data->setData(QStringLiteral("application/x-korvel-page"), page->toBytes());
    // The clipboard takes ownership of data.
    QApplication::clipboard()->setMimeData(data);
}

void TKRStandardPreview::PrinterSetupClick()
{
    if (raiseEvent(sender(), spPrintSetup, QStringLiteral("PrintSetup")) || !m_printer)
        return;
    TKRPrinter &printer = *m_printer;
    printer.readPrinterSettings(true);
    TKRPrintDialog dialog;
    dialog.Copies = printer.copies();
    // The dialog counts orientation as 1 for portrait and 2 for landscape, while the producer uses
    // 0 and 1; the same mapping is reversed below.
    dialog.Orientation = printer.orientation() == 1 ? 2 : 1;
    const bool finished = printer.state() == TKRPrinter::psFinished;
    // Before the producer has finished the page count is not known, so pages 0 to 9999 are
    // allowed.
    dialog.MinPage = finished ? 1 : 0;
    dialog.MaxPage = finished ? printer.PageCount() : 9999;
    dialog.FromPage = printer.firstPage();
    dialog.ToPage = printer.lastPage();
    // A first page above 0 means a page range was set, and 0 means all pages.
    dialog.PrintRange = printer.firstPage() > 0 ? TKRPrintDialog::prPageNums : TKRPrintDialog::prAllPages;
    dialog.Options = TKRPrintDialog::poPageNums | TKRPrintDialog::poWarning;
    if (!dialog.Execute(printer, this))
        return;
    if (dialog.PrinterIndex >= 0)
        printer.setPrinterIndex(dialog.PrinterIndex);
    TPrinterSettings &s = printer.settings();
    // Output bin codes from 13 up are stored as custom codes, while lower ones are mapped through
    // binForCode.
    const bool customBin = dialog.OutputBin >= 13;
    s.useCustomBin = customBin;
    if (customBin)
        s.customBinCode = dialog.OutputBin;
    else
        s.bin = binForCode(dialog.OutputBin);
    s.collate = dialog.Collate ? 1 : 0;
    s.colorOption = dialog.ColorOption;
    s.printQuality = dialog.PrintQuality;
    // At least one copy is kept, whatever the dialog returns.
    s.copies = qMax(1, dialog.Copies);
    s.duplex = dialog.Duplex;
    s.extendedDuplex = dialog.DuplexCode;
    s.orientation = dialog.Orientation == 2 ? 1 : 0;
    const bool range = dialog.PrintRange == TKRPrintDialog::prPageNums;
    // Without a range both limits go back to 0, which means all pages.
    printer.setFirstPage(range ? dialog.FromPage : 0);
    printer.setLastPage(range ? dialog.ToPage : 0);

    TCustomKorvelRep *report = reportOfPrinter(m_printer);
    // The report's settings follow the same choices, except for pages loaded from a file, which
    // have no report run behind them.
    if (!report || PreviewState().standAlonePages)
        return;
    TKorvelRepPrinterSettings &r = *report->PrinterSettings();
    r.SetUseCustomBinCode(customBin);
    if (customBin)
        r.SetCustomBinCode(dialog.OutputBin);
    else
        r.SetOutputBin(binForCode(dialog.OutputBin));
    r.SetPrinterIndex(printer.printerIndex());
    r.SetCopies(s.copies);
    const TPrinterOrientation orientation = s.orientation == 1 ? poLandscape : poPortrait;
    r.SetOrientation(orientation);
    // The report page follows the chosen orientation and is changed only when it differs.
    if (report->Page()->Orientation() != orientation)
        report->Page()->SetOrientation(orientation);
    r.SetFirstPage(printer.firstPage());
    r.SetLastPage(printer.lastPage());
    r.SetDuplex(dialog.Duplex);
    r.SetExtendedDuplex(dialog.DuplexCode);
    r.SetPrintQuality(dialog.PrintQuality);
    r.SetColorOption(dialog.ColorOption);
    r.SetCollate(dialog.Collate ? 1 : 0);
}

void TKRStandardPreview::PrintClick()
{
    if (raiseEvent(sender(), spPrint, QStringLiteral("Print")) || !m_printer)
        return;
    if (!m_printer->printerInstalled()) {
        userPrompt().message(this, QStringLiteral("Printen"),
                             QStringLiteral("Er is geen printer geïnstalleerd. Installeer eerst een printer om het "
                                            "rapport te kunnen printen."),
                             UserPrompt::Icon::Warning);
        return;
    }
    // Pages of the report make the report print itself again; pages loaded
    // from a file are printed as stored. The producer decides between the two.
    m_printer->PrintStoredPages();
}

void TKRStandardPreview::CancelClick()
{
    if (raiseEvent(sender(), spCancel, QStringLiteral("Cancel")))
        return;
    // With a report, the run is marked as cancelled by the user; only a producer without a report
    // is cancelled directly.
    if (TCustomKorvelRep *report = reportOfPrinter(m_printer))
        report->Run().userCancel = true;
    else if (m_printer)
        m_printer->Cancel();
}

// --- saving and loading --------------------------------------------------------------------

QString TKRStandardPreview::DefaultSaveExtension() const
{
    const TCustomKorvelRep *report = reportOfPrinter(m_printer);
    // Without a report the page file is the default format.
    return saveTypeExtension(report ? report->PreviewDefaultSaveType() : stKRP);
}

QList<SaveFormat> TKRStandardPreview::SaveFormats() const
{
    return saveFormats(DefaultSaveExtension());
}

void TKRStandardPreview::SaveClick()
{
    if (raiseEvent(sender(), spSave, QStringLiteral("Save")) || !m_printer)
        return;
    const QList<SaveFormat> formats = SaveFormats();
    // Starts at the first format; the dialog overwrites it with the 1-based index of the chosen
    // filter.
    int formatIndex = 1;
    // No wildcard in the name box: the dialog would take it for a filter.
    const QString name = saveDialog()(this, QStringLiteral("Rapport bewaren"), saveDialogFilter(formats), QString(),
                                      &formatIndex);
    // A cancelled dialog gives an empty name.
    if (name.isEmpty())
        return;
    SaveAs(name, formatIndex);
}

void TKRStandardPreview::SaveAs(const QString &chosen, int formatIndex)
{
    if (!m_printer || chosen.isEmpty())
        return;
    // The resolved extension decides the path: KRP saves the producer's page file, PNG writes one
    // picture per page, and anything else goes to an export filter.
    const SaveTarget target = saveTarget(chosen, formatIndex, SaveFormats());
    if (target.extension == QLatin1String("KRP")) {
        // A failed save tells the user why, either that pages are unfinished or the producer's own
        // error text.
        if (!m_printer->SaveToFile(target.fileName))
            userPrompt().message(this, QStringLiteral("Rapport bewaren"),
                                 m_printer->state() != TKRPrinter::psFinished
                                     ? QStringLiteral("Het rapport kan pas worden bewaard als alle pagina's klaar zijn.")
                                     : m_printer->errorString(),
                                 UserPrompt::Icon::Error);
        return;
    }
    if (target.extension == QLatin1String("PNG")) {
        const QString problem = savePagesAsPng(*m_printer, target.fileName);
        if (!problem.isEmpty())
            userPrompt().message(this, QStringLiteral("Rapport bewaren"), problem, UserPrompt::Icon::Error);
        return;
    }
    exportTo(target.fileName, target.extension);
}

void TKRStandardPreview::exportTo(const QString &fileName, const QString &extension)
{
    const QMetaObject *filterClass = exportFilterClass(extension);
    TCustomKorvelRep *report = reportOfPrinter(m_printer);
    if (!filterClass || !report) {
        userPrompt().message(this, QStringLiteral("Rapport bewaren"),
                             QStringLiteral("Er is geen exportfilter voor bestanden van het type %1.").arg(extension),
                             UserPrompt::Icon::Warning);
        return;
    }
    std::unique_ptr<TKRExportFilter> filter = TKRExportFilterLibrary::create(*filterClass, fileName);
    // When create gives no filter, nothing is written and no message is shown.
    if (!filter)
        return;
    // The report runs once more into the filter and gives the pages on
    // screen back to this window afterwards.
    try {
        // ExportHook, when set, takes the place of running the report into the filter.
        if (m_printer && m_printer->ExportHook)
            m_printer->ExportHook(*filter);
        else
            report->RunExport(filter.get());
    } catch (const EKRError &error) {
        userPrompt().message(this, QStringLiteral("Rapport bewaren"), error.message(), UserPrompt::Icon::Error);
    }
}

void TKRStandardPreview::LoadClick()
{
    if (raiseEvent(sender(), spLoad, QStringLiteral("Load")) || !m_printer)
        return;
    // Page files are saved with a lower-case extension now and were saved
    // with an upper-case one before; the dialog matches by case.
    const QString name = openDialog()(this, QStringLiteral("Rapport laden"),
                                      QStringLiteral("Rapportbestand (*.krp *.KRP)|*.krp *.KRP"));
    if (name.isEmpty())
        return;
    LoadFrom(name);
}

void TKRStandardPreview::LoadFrom(const QString &fileName)
{
    // Loading waits until the producer is not generating.
    if (!m_printer || generating())
        return;
    // A missing path or a folder is refused before the producer is touched.
    if (!QFileInfo(fileName).isFile()) {
        userPrompt().message(this, QStringLiteral("Rapport laden"), QStringLiteral("Bestand bestaat niet"),
                             UserPrompt::Icon::Warning);
        return;
    }
    TKRPrinter &printer = *m_printer;
    if (!printer.LoadFromFile(fileName)) {
        userPrompt().message(this, QStringLiteral("Rapport laden"), printer.errorString(), UserPrompt::Icon::Error);
        // What was shown may be gone; show what is there now.
        clearSearch();
        // Reattaches the view, so it shows whatever the producer holds after the failure.
        m_preview->SetPrinter(&printer);
        setThumbnailRows(0);
        UpdateStatusBar();
        return;
    }
    // Results of the pages shown before would point at pages of another report.
    clearSearch();
    TKRPreviewState &state = PreviewState();
    // From now on the title is the file name, not the report's title.
    state.title = QFileInfo(fileName).fileName();
    // The report's page takes over the loaded paper size and orientation, so its settings match
    // the pages shown.
    if (TCustomKorvelRep *report = reportOfPrinter(m_printer)) {
        report->Page()->SetPaperSize(printer.paperSize());
        report->Page()->SetOrientation(printer.orientation() == 1 ? poLandscape : poPortrait);
    }
    state.standAlonePages = true;
    // Rows are cleared so that setThumbnailRows, called through pageAvailable, rebuilds all of
    // them with the new height.
    m_thumbs->setRowCount(0);
    m_preview->SetPrinter(&printer);
    // The zoom mode is applied again for the new paper size; a fixed zoom is only laid out again.
    if (m_preview->ZoomState() == krZoomToFit)
        m_preview->ZoomToFit();
    else if (m_preview->ZoomState() == krZoomToWidth)
        m_preview->ZoomToWidth();
    else
        m_preview->Layout();
    layoutThumbnails();
    // pageAvailable with the loaded count fills the thumbnails and sets the buttons by the
    // producer's state.
    pageAvailable(printer.PageCount());
    GoToPage(1);
    // Loaded pages can be printed but not saved again, so Print is enabled and Save is disabled
    // and hidden.
    Button(QStringLiteral("Print"))->setEnabled(true);
    Button(QStringLiteral("Save"))->setEnabled(false);
    hideButton(QStringLiteral("Save"));
}

// --- showing and closing -----------------------------------------------------------------

void TKRStandardPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Sizes are final only once the window is shown, so the status and thumbnail layout are redone
    // here.
    UpdateStatusBar();
    layoutThumbnails();
}

void TKRStandardPreview::closeEvent(QCloseEvent *event)
{
    // The window cannot close while pages are being made; Escape and the Close button then do
    // nothing.
    if (generating()) {
        event->ignore();
        return;
    }
    // A second close arriving during processEvents below is accepted at once, without detaching
    // again.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // These QPointers become null if the producer or report is destroyed during the steps below.
    QPointer<TKRPrinter> printer = m_printer;
    const QPointer<TCustomKorvelRep> report = reportOfPrinter(printer);
    // Every link to the producer is cut before it is notified, so nothing reaches it through this
    // window afterwards.
    m_preview->SetPrinter(nullptr);
    m_delegate->printer = nullptr;
    m_printer = nullptr;
    if (printer)
        printer->notifyReportClosed();
    // Clears the shared report only when it is this window's; another window may have set its own.
    if (PreviewState().report == report)
        PreviewState().report = nullptr;
    // Lets pending events run before the window is deleted, as set in the constructor.
    QCoreApplication::processEvents();
    event->accept();
}

} // namespace korvel
