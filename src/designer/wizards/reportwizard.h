#pragma once

#include "designer/wizards/labelformats.h"
#include "designer/wizards/reportcreator.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace korvel {

class TDataSet;
class TKRepDesigner;

// The wizard's pages, in notebook order.
enum TKRWizardPage {
    wpReportType = 0,
    wpDataset = 1,
    wpDatafields = 2,
    wpBands = 3,
    wpLabelSelect = 4,
    wpPaper = 5,
    wpLabelFormat = 6,
    wpOptions = 7,
    wpFontsAndLines = 8,
    wpFinish = 9,
};

// What decides which pages a report type shows.
struct TKRWizardFlow
{
    TKRWizardReportType type = TKRWizardReportType::Empty;
    bool noDataset = true;    // the no-dataset entry is chosen
    bool datasetGiven = false; // OnNewReport supplied the dataset
};

// The page after current (before it when backwards), skipping the pages the
// flow leaves out; -1 past either end.
int NextWizardPage(int current, bool forward, const TKRWizardFlow &flow);

// The wizard window's frame: the page notebook and "<< Vorig",
// "Volgend >>", "Klaar" and "Afbreken" below it.
class TKRExpertBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TKRExpertBaseForm(QWidget *parent = nullptr);

    QStackedWidget *Notebook() const { return m_notebook; }
    QPushButton *PreviousButton() const { return m_previous; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *FinishButton() const { return m_finish; }
    QPushButton *CancelButton() const { return m_cancel; }
    int CurrentPage() const;

    // The buttons' work.
    virtual void Next();
    virtual void Previous();

protected:
    // The page to show after current, or -1 to stay.
    virtual int PageAfter(int current, bool forward) const = 0;
    // Called on arriving at a page.
    virtual void Arrived(int page) {}
    // Called before leaving a page forwards or backwards.
    virtual void Leaving(int page) {}
    void ShowPage(int page);
    void UpdateButtons();

private:
    QStackedWidget *m_notebook;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_finish;
    QPushButton *m_cancel;
};

// "Aanmaken nieuw rapport": asks for the kind of report, the dataset, the
// fields, the bands, paper and labels or general options, fonts and lines,
// and generates the report on arriving at the last page. Cancel leaves the
// report as empty as it came; OK keeps what was generated.
class TKRDesignReportExpert : public TKRExpertBaseForm
{
    Q_OBJECT
public:
    // given: the dataset OnNewReport supplied (the dataset page is then
    // skipped); allowDatasetEdit: the dataset page's buttons.
    TKRDesignReportExpert(TKRepDesigner *designer, TDataSet *given, bool allowDatasetEdit, bool allowSQLEdit,
                          QWidget *parent = nullptr);
    ~TKRDesignReportExpert() override;

    // --- the pages' controls, for the user and for tests
    QRadioButton *TypeButton(TKRWizardReportType type) const;
    QLabel *TypePicture() const { return m_typePicture; }
    QListWidget *DatasetList() const { return m_datasetList; }
    QPushButton *NewDatasetButton() const { return m_newDataset; }
    QPushButton *DatasetPropertiesButton() const { return m_datasetProperties; }
    QPushButton *DeleteDatasetButton() const { return m_deleteDataset; }
    QListWidget *AvailableList() const { return m_available; }
    QListWidget *UsedList() const { return m_used; }
    QCheckBox *BandCheck(const QString &caption) const;
    QComboBox *MakerCombo() const { return m_maker; }
    QListWidget *FormatList() const { return m_formats; }
    QLineEdit *PaperEdit(const QString &name) const;   // Top, Bottom, Left, Right, Width, Length
    QComboBox *PaperCombo() const { return m_paper; }
    QRadioButton *PaperLandscape() const { return m_paperLandscape; }
    QLineEdit *LabelEdit(const QString &name) const;   // ColumnSpacing, Columns, Rows, RowSpacing, Width, Height
    QRadioButton *OptionsLandscape() const { return m_optionsLandscape; }
    QLineEdit *ColumnsEdit() const { return m_columns; }
    QLineEdit *ColumnSpacingEdit() const { return m_columnSpacing; }
    QLineEdit *TitleEdit() const { return m_title; }
    QPushButton *DataFontButton() const { return m_dataFontButton; }
    QPushButton *HeaderFontButton() const { return m_headerFontButton; }
    QLabel *DataFontSample() const { return m_dataSample; }
    QLabel *HeaderFontSample() const { return m_headerSample; }
    QCheckBox *HorizontalLines() const { return m_horizontalLines; }
    QCheckBox *VerticalLines() const { return m_verticalLines; }
    QCheckBox *ColumnLines() const { return m_columnLines; }
    QPushButton *PreviewButton() const { return m_preview; }
    QWidget *LabelPreview() const { return m_labelPreview; }

    // --- the work behind the controls
    // Moves the named captions (all when empty) between the field lists.
    void UseFields(const QStringList &captions = {});
    void DropFields(const QStringList &captions = {});
    void MoveUsedField(int step);
    void ChooseMaker(int index);
    // Replaces the label makers the format page offers (the program's own by default).
    void SetMakers(const QList<TKRLabelMaker> &makers);
    // Fills the paper and label fields from a format of the chosen maker;
    // an unreadable format leaves them as they were.
    void ChooseFormat(int row);
    void SetDataFont(const QFont &font);
    void SetHeaderFont(const QFont &font);
    void PickDataFont();
    void PickHeaderFont();
    void NewDataset();
    void EditDataset();
    void DeleteDataset();

    TKRWizardFlow Flow() const;
    TKRWizardChoices Choices() const;
    // How many times the report was generated (each arrival at the last page).
    int Generations() const { return m_generations; }
    const QList<TKRLabelMaker> &Makers() const { return m_makers; }

    void Next() override;
    void reject() override;

protected:
    int PageAfter(int current, bool forward) const override;
    void Arrived(int page) override;
    void Leaving(int page) override;

private:
    QWidget *buildTypePage();
    QWidget *buildDatasetPage();
    QWidget *buildFieldsPage();
    QWidget *buildBandsPage();
    QWidget *buildLabelSelectPage();
    QWidget *buildPaperPage();
    QWidget *buildLabelFormatPage();
    QWidget *buildOptionsPage();
    QWidget *buildFontsPage();
    QWidget *buildFinishPage();
    void fillDatasets();
    TDataSet *chosenDataset() const;
    void takeDataset();
    void updateTypePicture();
    void generate();
    void rememberEmptyReport();
    void restoreEmptyReport();
    TKRLabelPage labelPage() const;

    TKRepDesigner *m_designer;
    QPointer<TDataSet> m_given;
    bool m_allowDatasetEdit;
    bool m_allowSQLEdit;
    std::unique_ptr<TKRDReportCreator> m_creator;
    QList<TKRLabelMaker> m_makers;
    QList<QPointer<TDataSet>> m_datasets;
    QPointer<TDataSet> m_fieldsOf;
    QFont m_dataFont;
    QFont m_headerFont;
    int m_generations = 0;

    // What the empty report looked like, for Afbreken after a generation.
    struct EmptyState;
    std::unique_ptr<EmptyState> m_empty;

    QList<QRadioButton *> m_typeButtons;
    QLabel *m_typePicture = nullptr;
    QListWidget *m_datasetList = nullptr;
    QPushButton *m_newDataset = nullptr;
    QPushButton *m_datasetProperties = nullptr;
    QPushButton *m_deleteDataset = nullptr;
    QListWidget *m_available = nullptr;
    QListWidget *m_used = nullptr;
    QList<QCheckBox *> m_bands;
    QComboBox *m_maker = nullptr;
    QListWidget *m_formats = nullptr;
    QHash<QString, QLineEdit *> m_paperEdits;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_paperPortrait = nullptr;
    QRadioButton *m_paperLandscape = nullptr;
    QHash<QString, QLineEdit *> m_labelEdits;
    QRadioButton *m_optionsPortrait = nullptr;
    QRadioButton *m_optionsLandscape = nullptr;
    QLineEdit *m_columns = nullptr;
    QLineEdit *m_columnSpacing = nullptr;
    QLineEdit *m_title = nullptr;
    QPushButton *m_dataFontButton = nullptr;
    QPushButton *m_headerFontButton = nullptr;
    QLabel *m_dataSample = nullptr;
    QLabel *m_headerSample = nullptr;
    QCheckBox *m_horizontalLines = nullptr;
    QCheckBox *m_verticalLines = nullptr;
    QCheckBox *m_columnLines = nullptr;
    QPushButton *m_preview = nullptr;
    QWidget *m_labelPreview = nullptr;
    QWidget *m_labelPreview2 = nullptr;
};

// The new-report procedure's wizard on the designer's report: true when it
// ended with OK. Runs through RunDialog, so tests can drive it.
bool RunReportWizard(TKRepDesigner *designer, TDataSet *given, bool allowDatasetEdit, QWidget *parent = nullptr);

} // namespace korvel
