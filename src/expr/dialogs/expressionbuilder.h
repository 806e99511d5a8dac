#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace korvel {

class TDataSet;
class TKREvEnvironment;
struct TKRLibraryEntry;

// The captions of a builder; the engine's builder and the designer's differ
// only here and in what they list.
struct TKRBuilderTexts
{
    QString caption;
    QString heading;
    QString fieldButton, functionButton, variableButton;
    QString validateButton, clearButton, okButton, cancelButton;
    QString notCaption, andCaption, orCaption;
    QString fieldPage, datasetLabel, fieldsLabel;
    QString functionPage, continueButton;
    QStringList categories; // the first lists every function
    QString argumentPage;
    QString argLogical, argNumeric, argText, argValue; // each with %1 for the number
    QString nestedHeading;                             // %1 the number, %2 the function
    QString variablePage, modifyVariables;
    QString noErrors;    // followed by the result
    QString errorPrefix; // followed by the message
    QString messageTitle;
};

// The engine's texts (mostly English captions).
TKRBuilderTexts EngineBuilderTexts();

// A dialog that composes an expression: database fields, functions with
// their arguments, operators and keywords go in at the cursor, and the
// expression can be tried once before it is taken.
//
// The engine's builder lists the datasets on its form (also inside
// container controls) and those of every data module, and the named
// expressions of its local environment and the global one.
class TKRExpressionBuilder : public QDialog
{
    Q_OBJECT
public:
    // form: whose datasets are listed (may be nullptr); local: the report's
    // named expressions (may be nullptr).
    TKRExpressionBuilder(QWidget *form, TKREvEnvironment *local, QWidget *parent = nullptr);
    ~TKRExpressionBuilder() override;

    // Runs the builder on expression. An empty heading keeps the default.
    // True on OK; the result is then Expression(), the edit's text without
    // line breaks. On cancel Expression() is empty.
    bool Open(const QString &heading, const QString &expression);
    QString Expression() const { return m_result; }

    // --- what tests and the buttons use
    QPlainTextEdit *Edit() const { return m_edit; }
    QLabel *Heading() const { return m_heading; }
    QStackedWidget *Pages() const { return m_pages; }
    const TKRBuilderTexts &Texts() const { return m_texts; }
    TKREvEnvironment *LocalEnvironment() const { return m_local; }
    // The inserted text replaces the selection; the cursor goes behind it.
    void InsertAtCursor(const QString &text);
    // Operator and keyword buttons, by caption ("+", "<>", "Not" ...).
    QPushButton *OperatorButton(const QString &caption) const;

    // Data-field page
    void ShowFieldPage();
    QListWidget *DatasetList() const { return m_datasetList; }
    QListWidget *FieldList() const { return m_fieldList; }
    void SelectDataset(int row);
    // OK on the field page: "Dataset.Field" at the cursor (nothing without a field).
    void TakeField();

    // Function page
    void ShowFunctionPage();
    QListWidget *CategoryList() const { return m_categoryList; }
    QListWidget *FunctionList() const { return m_functionList; }
    QLabel *SyntaxLabel() const { return m_syntax; }
    QLabel *ExplanationLabel() const { return m_explanation; }
    void SelectCategory(int row);
    // Selects the function by name; false when it is not listed.
    bool SelectFunction(const QString &name);
    // "Continue": the argument page, or the name alone for a function
    // without arguments.
    void ContinueWithFunction();

    // Argument page
    QList<QLineEdit *> ArgumentEdits() const { return m_argEdits; }
    QList<QLabel *> ArgumentLabels() const { return m_argLabels; }
    QList<QPushButton *> ArgumentButtons() const { return m_argButtons; }
    // The "..." of argument index (0-based): a nested builder on its text.
    void BuildArgument(int index);
    // OK on the argument page: NAME(arg1, arg2 ...) at the cursor.
    void TakeFunction();

    // Variable page (the engine's builder only)
    QPushButton *VariableButton() const { return m_variableButton; }
    void ShowVariablePage();
    QListWidget *VariableList() const { return m_variableList; }
    QLabel *VariableExpression() const { return m_variableExpression; }
    void SelectVariable(int row);
    void ModifyVariables();
    void TakeVariable();

    // Back to the main page without inserting.
    void CancelPage();

    // Evaluates the expression once and shows the outcome; returns the text shown.
    QString Validate();
    void Clear();

    void accept() override;
    void reject() override;

    // Every dialog a builder runs (itself, a nested builder, the
    // environment editor) goes through the runner; tests replace it to
    // drive them. Empty restores exec().
    using Runner = std::function<int(QDialog &dialog)>;
    static void SetRunner(Runner runner);
    static int Run(QDialog &dialog);

protected:
    TKRExpressionBuilder(const TKRBuilderTexts &texts, QWidget *parent);
    // Builds the pages; derived builders call it from their constructor.
    void Build();

    // The datasets of the field page and of validation.
    virtual QList<TDataSet *> ListedDataSets() const;
    // The entries of a dataset's field list; fieldNames gets the name each
    // entry stands for.
    virtual QStringList FieldEntries(TDataSet *dataSet, QStringList &fieldNames) const;
    virtual bool ListsCategory(int category) const;
    virtual bool OffersVariables() const { return true; }
    virtual std::unique_ptr<TKRExpressionBuilder> CreateNested() const;
    // The environment validation uses (the engine's: the local one).
    virtual TKREvEnvironment *ValidationEnvironment() const { return m_local; }

    QPointer<QWidget> m_form;
    TKREvEnvironment *m_local = nullptr;

private:
    QWidget *buildMainPage();
    QWidget *buildFieldPage();
    QWidget *buildFunctionPage();
    QWidget *buildArgumentPage();
    QWidget *buildVariablePage();
    void fillVariables();
    const TKRLibraryEntry *chosenFunction() const;

    TKRBuilderTexts m_texts;
    QString m_result;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_heading = nullptr;
    QPlainTextEdit *m_edit = nullptr;
    QList<QPushButton *> m_operatorButtons;
    QPushButton *m_variableButton = nullptr;
    QListWidget *m_datasetList = nullptr;
    QListWidget *m_fieldList = nullptr;
    QList<QPointer<TDataSet>> m_listedDataSets;
    QStringList m_fieldNames;
    QListWidget *m_categoryList = nullptr;
    QListWidget *m_functionList = nullptr;
    QLabel *m_syntax = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_argumentTitle = nullptr;
    QWidget *m_argumentArea = nullptr;
    QList<QLabel *> m_argLabels;
    QList<QLineEdit *> m_argEdits;
    QList<QPushButton *> m_argButtons;
    QString m_function;
    QListWidget *m_variableList = nullptr;
    QLabel *m_variableExpression = nullptr;
};

// The datasets of every data module, for the engine's builder; the layer
// that knows data modules installs it at start-up.
using TKRDataModuleDataSets = std::function<QList<TDataSet *>()>;
void SetDataModuleDataSets(TKRDataModuleDataSets provider);

// The engine's builder for RunExpressionBuilder: the form is the parent's
// window, the local environment the one being edited (or none).
std::optional<QString> RunEngineExpressionBuilder(QWidget *parent, const QString &text,
                                                  TKREvEnvironment *local = nullptr,
                                                  const QString &heading = QString());

} // namespace korvel
