#pragma once

#include "output/printer.h"
#include "preview/saveformats.h"
#include "report/reportenums.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QGroupBox;
class QDialog;

namespace korvel {

class TKRPreview;
class TKRPrinter;
class TCustomKorvelRep;
class ThumbnailDelegate;

// What the standard preview tells a report through its OnStandPrevEvent.
enum TStandPrevEventType { spOpen, spCopy, spPrintSetup, spPrint, spLoad, spSave, spCancel };

// State shared by every standard preview of the process.
struct TKRPreviewState
{
    QPointer<TCustomKorvelRep> report; // the report previewed now
    QString title;                     // shown in the status bar
    bool standAlonePages = false;      // pages were loaded from a file
    bool handled = false;              // set by the report's preview event
    bool inThumbnailSelect = false;
    bool inNavigation = false;
};
TKRPreviewState &PreviewState();

// The preview window: the page view with a tool bar, a side panel with
// thumbnails and search results, and a status bar. It frees itself on close.
class TKRStandardPreview : public QWidget
{
    Q_OBJECT
public:
    // File dialogs; they return the chosen name (empty when cancelled). The
    // filter uses "description|pattern|..." pairs and *filterIndex counts
    // from 1. Tests replace them.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter,
                                             const QString &fileName, int *filterIndex)>;
    using OpenDialog = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void setSaveDialog(SaveDialog dialog);
    static void setOpenDialog(OpenDialog dialog);
    // Runs a modal dialog of the window (the search dialog); tests fill it in.
    static void setDialogRunner(std::function<int(QDialog &dialog)> runner);

    explicit TKRStandardPreview(TKRPrinter *printer, QWidget *parent = nullptr);
    ~TKRStandardPreview() override;

    TKRPreview *Preview() const { return m_preview; }
    TKRPrinter *Printer() const;
    QTableWidget *Thumbnails() const { return m_thumbs; }
    QListWidget *SearchResults() const { return m_results; }
    QTabWidget *SidePanel() const { return m_tabs; }
    QToolButton *Button(const QString &name) const;
    QString StatusText(int panel) const;
    QString SearchedText() const;

    // --- tool bar actions
    void ZoomFitClick();
    void ZoomWidthClick();
    void Zoom100Click();
    void FirstPageClick();
    void PriorPageClick();
    void NextPageClick();
    void LastPageClick();
    void GotoPageClick();
    void FindClick();
    void CopyClick();
    void PrinterSetupClick();
    void PrintClick();
    void SaveClick();
    void LoadClick();
    void CancelClick();
    // One step up or down the zoom ladder (Ctrl with the wheel, + or -),
    // keeping the middle of the view where it was.
    void ZoomIn();
    void ZoomOut();

    void GoToPage(int page);
    void UpdateStatusBar();
    // Searches every page and fills the result list.
    void FindText(const QString &text, bool matchCase);
    // Saves or exports as the save dialog would after confirmation;
    // formatIndex counts from 1 in SaveFormats().
    void SaveAs(const QString &fileName, int formatIndex);
    // The formats the save dialog offers, the report's default type first.
    QList<SaveFormat> SaveFormats() const;
    void LoadFrom(const QString &fileName);
    // The default extension of the save dialog (".KRP", ".PDF" ...).
    QString DefaultSaveExtension() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &hint, const QString &text,
                           void (TKRStandardPreview::*slot)());
    void hideButton(const QString &name);
    bool raiseEvent(QObject *sender, TStandPrevEventType type, const QString &name);
    void pageAvailable(int pages);
    void progressUpdate(int progress);
    void setFinishedButtons(bool enabled);
    void layoutThumbnails();
    void setThumbnailRows(int rows);
    void thumbnailSelected(int row);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void scrollUp();
    void scrollDown();
    void setZoomButton(QToolButton *down);
    void zoomStep(int direction);
    void clearSearch();
    void exportTo(const QString &fileName, const QString &extension);
    bool generating() const;

    QPointer<TKRPrinter> m_printer;
    TKRPreview *m_preview;
    QToolBar *m_toolBar;
    QSplitter *m_splitter;
    QTabWidget *m_tabs;
    QWidget *m_thumbTab;
    QWidget *m_searchTab;
    QTableWidget *m_thumbs;
    ThumbnailDelegate *m_delegate;
    QGroupBox *m_searchGroup;
    QLabel *m_searchText;
    QListWidget *m_results;
    QLabel *m_status[3];
    QProgressBar *m_progressBar;
    QList<QToolButton *> m_buttons;
    bool m_showThumbs = true;
    bool m_showSearch = true;
    TKRZoomState m_initialZoom = krZoomOther;
    int m_lastProgress = 0;
    int m_wheelZoom = 0; // wheel turns towards the next zoom step
    bool m_searching = false;
    bool m_closing = false;
};

} // namespace korvel
