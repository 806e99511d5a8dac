/*
 * Lets an author compose expression text in a dialog with five stacked pages: the main editor (0),
 * fields (1), functions (2), function arguments (3) and named expressions (4). Each side page
 * inserts its choice at the editor's cursor and returns to page 0. Validate evaluates the text
 * once against the listed datasets and the environments and shows the result. The runner and the
 * dataset provider are process-wide hooks that a higher layer can replace. The texts-only
 * constructor does not build the widgets, so a caller must call Build before Open.
 */
#include "expr/dialogs/expressionbuilder.h"

#include "expr/dialogs/environmenteditor.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/library.h"
#include "expr/value.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/userprompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvel {

namespace {

// The runner is empty until SetRunner installs one, and Run then falls back to exec.
TKRExpressionBuilder::Runner &runner()
{
    static TKRExpressionBuilder::Runner r;
    return r;
}

// The provider supplies datasets beyond the form's children; it is empty until
// SetDataModuleDataSets installs one.
TKRDataModuleDataSets &dataModuleDataSets()
{
    static TKRDataModuleDataSets provider;
    return provider;
}

// This order fixes the object names Operator1 to Operator10.
const char *const Operators[] = {"+", "-", "*", "/", "=", "<", ">", "<>", "<=", ">="};

QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off, a focused button never becomes the dialog's default button for Enter.
    b->setAutoDefault(false);
    return b;
}

// Integers as digits, floats in general format, strings as they are,
// Booleans as True/False; empty for an error.
QString resultText(const TKREvValue &value)
{
    // Validate reads an empty text as a failure.
    switch (value.kind) {
    case rkInteger: return QString::number(value.intValue);
    case rkFloat: return FloatToText(value.floatValue);
    case rkString: return value.string();
    case rkBoolean: return value.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    default: return QString();
    }
}

} // namespace

// The category list order matters. Row 0 means all functions, and each later row number is
// compared with a library entry's Category() in SelectCategory.
TKRBuilderTexts EngineBuilderTexts()
{
    TKRBuilderTexts t;
    t.caption = QStringLiteral("Expressie maken");
    t.heading = QStringLiteral("Enter expression:");
    t.fieldButton = QStringLiteral("&Database field");
    t.functionButton = QStringLiteral("&Function");
    t.variableButton = QStringLiteral("&Variable");
    t.validateButton = QStringLiteral("Valida&te");
    t.clearButton = QStringLiteral("&Clear");
    t.okButton = QStringLiteral("OK");
    t.cancelButton = QStringLiteral("Cancel");
    t.notCaption = QStringLiteral("Not");
    t.andCaption = QStringLiteral("And");
    t.orCaption = QStringLiteral("Or");
    t.fieldPage = QStringLiteral("Insert database field in expression");
    t.datasetLabel = QStringLiteral("Select dataset");
    t.fieldsLabel = QStringLiteral("Available fields");
    t.functionPage = QStringLiteral("Select function");
    t.continueButton = QStringLiteral("Continue");
    t.categories = {QStringLiteral("All"),         QStringLiteral("Date & time"), QStringLiteral("Math & trig"),
                    QStringLiteral("Statistical"), QStringLiteral("Database"),    QStringLiteral("Logical"),
                    QStringLiteral("Information"), QStringLiteral("Other")};
    t.argumentPage = QStringLiteral("Geef de parameters in voor deze functie");
    t.argLogical = QStringLiteral("Argument %1 - logische waarde");
    t.argNumeric = QStringLiteral("Argument %1 - nummer waarde");
    t.argText = QStringLiteral("Argument %1 - tekstwaarde");
    t.argValue = QStringLiteral("Argument %1 - waarde");
    t.nestedHeading = QStringLiteral("Voer %1. parameter in voor %2");
    t.variablePage = QStringLiteral("Select variable");
    t.modifyVariables = QStringLiteral("&Modify variables");
    t.noErrors = QStringLiteral("Er zijn geen fouten. Resultaat is : ");
    t.errorPrefix = QStringLiteral("FOUT: ");
    t.messageTitle = QStringLiteral("Expressie maken");
    return t;
}

void SetDataModuleDataSets(TKRDataModuleDataSets provider)
{
    dataModuleDataSets() = std::move(provider);
}

void TKRExpressionBuilder::SetRunner(Runner r)
{
    runner() = std::move(r);
}

// An installed runner replaces the modal exec and returns the dialog result in its place.
int TKRExpressionBuilder::Run(QDialog &dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

// Build runs last, after m_form and m_local are set, because the widgets it builds and its
// OffersVariables call come after those fields.
TKRExpressionBuilder::TKRExpressionBuilder(QWidget *form, TKREvEnvironment *local, QWidget *parent)
    : TKRExpressionBuilder(EngineBuilderTexts(), parent)
{
    m_form = form;
    m_local = local;
    Build();
}

// This constructor only sets the caption. Until Build runs, the page and widget pointers used by
// Open are not created.
TKRExpressionBuilder::TKRExpressionBuilder(const TKRBuilderTexts &texts, QWidget *parent)
    : QDialog(parent)
    , m_texts(texts)
{
    setWindowTitle(m_texts.caption);
}

TKRExpressionBuilder::~TKRExpressionBuilder() = default;

void TKRExpressionBuilder::Build()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_pages);
    // The order of these calls fixes the page indexes 0 to 4 that setCurrentIndex uses throughout.
    m_pages->addWidget(buildMainPage());
    m_pages->addWidget(buildFieldPage());
    m_pages->addWidget(buildFunctionPage());
    m_pages->addWidget(buildArgumentPage());
    m_pages->addWidget(buildVariablePage());
    m_variableButton->setVisible(OffersVariables());
}

QWidget *TKRExpressionBuilder::buildMainPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("MainPage"));
    auto *grid = new QGridLayout(page);
    m_heading = new QLabel(m_texts.heading, page);
    m_heading->setObjectName(QStringLiteral("HeadingLabel"));
    grid->addWidget(m_heading, 0, 0, 1, 2);
    m_edit = new QPlainTextEdit(page);
    m_edit->setObjectName(QStringLiteral("ExpressionEdit"));
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setMinimumSize(365, 125);
    grid->addWidget(m_edit, 1, 0);

    auto *side = new QVBoxLayout;
    auto *fields = button(page, m_texts.fieldButton, QStringLiteral("FieldButton"));
    auto *functions = button(page, m_texts.functionButton, QStringLiteral("FunctionButton"));
    m_variableButton = button(page, m_texts.variableButton, QStringLiteral("VariableButton"));
    side->addWidget(fields);
    side->addWidget(functions);
    side->addWidget(m_variableButton);
    side->addStretch();
    grid->addLayout(side, 1, 1);
    connect(fields, &QPushButton::clicked, this, &TKRExpressionBuilder::ShowFieldPage);
    connect(functions, &QPushButton::clicked, this, &TKRExpressionBuilder::ShowFunctionPage);
    connect(m_variableButton, &QPushButton::clicked, this, &TKRExpressionBuilder::ShowVariablePage);

    // Operators and keywords go in with a blank on each side, so the parser
    // never glues them to a neighbouring name.
    auto *ops = new QHBoxLayout;
    auto addOperator = [&](const QString &caption, const QString &inserted, const QString &name) {
        auto *b = button(page, caption, name);
        // Captions longer than two characters get a wider button: "And" gets 44 and "Or" gets 30.
        b->setMaximumWidth(caption.size() > 2 ? 44 : 30);
        connect(b, &QPushButton::clicked, this, [this, inserted] { InsertAtCursor(inserted); });
        m_operatorButtons.append(b);
        ops->addWidget(b);
    };
    int n = 0;
    for (const char *op : Operators) {
        const QString caption = QString::fromLatin1(op);
        // For example, "<=" inserts " <= " and gets the name Operator9.
        addOperator(caption, QLatin1Char(' ') + caption + QLatin1Char(' '), QStringLiteral("Operator%1").arg(++n));
    }
    addOperator(m_texts.notCaption, QStringLiteral(" not "), QStringLiteral("NotButton"));
    addOperator(m_texts.andCaption, QStringLiteral(" and "), QStringLiteral("AndButton"));
    addOperator(m_texts.orCaption, QStringLiteral(" or "), QStringLiteral("OrButton"));
    ops->addStretch();
    grid->addLayout(ops, 2, 0, 1, 2);

    auto *bottom = new QHBoxLayout;
    auto *validate = button(page, m_texts.validateButton, QStringLiteral("ValidateButton"));
    auto *clear = button(page, m_texts.clearButton, QStringLiteral("ClearButton"));
    auto *ok = button(page, m_texts.okButton, QStringLiteral("OkButton"));
    auto *cancel = button(page, m_texts.cancelButton, QStringLiteral("CancelButton"));
    bottom->addWidget(validate);
    bottom->addWidget(clear);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 3, 0, 1, 2);
    connect(validate, &QPushButton::clicked, this, [this] { Validate(); });
    connect(clear, &QPushButton::clicked, this, &TKRExpressionBuilder::Clear);
    connect(ok, &QPushButton::clicked, this, &TKRExpressionBuilder::accept);
    connect(cancel, &QPushButton::clicked, this, &TKRExpressionBuilder::reject);
    return page;
}

QWidget *TKRExpressionBuilder::buildFieldPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("FieldPage"));
    auto *grid = new QGridLayout(page);
    auto *title = new QLabel(m_texts.fieldPage, page);
    title->setObjectName(QStringLiteral("FieldPageTitle"));
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(new QLabel(m_texts.datasetLabel, page), 1, 0);
    grid->addWidget(new QLabel(m_texts.fieldsLabel, page), 1, 1);
    m_datasetList = new QListWidget(page);
    m_datasetList->setObjectName(QStringLiteral("DatasetList"));
    m_fieldList = new QListWidget(page);
    m_fieldList->setObjectName(QStringLiteral("FieldList"));
    grid->addWidget(m_datasetList, 2, 0);
    grid->addWidget(m_fieldList, 2, 1);
    connect(m_datasetList, &QListWidget::currentRowChanged, this, &TKRExpressionBuilder::SelectDataset);
    connect(m_fieldList, &QListWidget::itemDoubleClicked, this, [this] { TakeField(); });
    auto *row = new QHBoxLayout;
    auto *ok = button(page, m_texts.okButton, QStringLiteral("FieldOkButton"));
    auto *cancel = button(page, m_texts.cancelButton, QStringLiteral("FieldCancelButton"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &TKRExpressionBuilder::TakeField);
    connect(cancel, &QPushButton::clicked, this, &TKRExpressionBuilder::CancelPage);
    return page;
}

QWidget *TKRExpressionBuilder::buildFunctionPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("FunctionPage"));
    auto *grid = new QGridLayout(page);
    auto *title = new QLabel(m_texts.functionPage, page);
    title->setObjectName(QStringLiteral("FunctionPageTitle"));
    grid->addWidget(title, 0, 0, 1, 2);
    m_categoryList = new QListWidget(page);
    m_categoryList->setObjectName(QStringLiteral("CategoryList"));
    // The row number of each category matches the category number that SelectCategory compares.
    m_categoryList->addItems(m_texts.categories);
    m_categoryList->setMaximumWidth(150);
    m_functionList = new QListWidget(page);
    m_functionList->setObjectName(QStringLiteral("FunctionList"));
    grid->addWidget(m_categoryList, 1, 0);
    grid->addWidget(m_functionList, 1, 1);
    m_syntax = new QLabel(page);
    m_syntax->setObjectName(QStringLiteral("SyntaxLabel"));
    m_explanation = new QLabel(page);
    m_explanation->setObjectName(QStringLiteral("ExplanationLabel"));
    m_explanation->setWordWrap(true);
    grid->addWidget(m_syntax, 2, 0, 1, 2);
    grid->addWidget(m_explanation, 3, 0, 1, 2);
    connect(m_categoryList, &QListWidget::currentRowChanged, this, &TKRExpressionBuilder::SelectCategory);
    // The syntax and explanation labels follow the selected function and clear when none is
    // selected.
    connect(m_functionList, &QListWidget::currentRowChanged, this, [this] {
        const TKRLibraryEntry *entry = chosenFunction();
        m_syntax->setText(entry ? entry->Syntax() : QString());
        m_explanation->setText(entry ? entry->Explanation() : QString());
    });
    connect(m_functionList, &QListWidget::itemDoubleClicked, this, [this] { ContinueWithFunction(); });
    auto *row = new QHBoxLayout;
    auto *go = button(page, m_texts.continueButton, QStringLiteral("ContinueButton"));
    auto *cancel = button(page, m_texts.cancelButton, QStringLiteral("FunctionCancelButton"));
    row->addStretch();
    row->addWidget(go);
    row->addWidget(cancel);
    grid->addLayout(row, 4, 0, 1, 2);
    connect(go, &QPushButton::clicked, this, &TKRExpressionBuilder::ContinueWithFunction);
    connect(cancel, &QPushButton::clicked, this, &TKRExpressionBuilder::CancelPage);
    return page;
}

QWidget *TKRExpressionBuilder::buildArgumentPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("ArgumentPage"));
    auto *layout = new QVBoxLayout(page);
    m_argumentTitle = new QLabel(m_texts.argumentPage, page);
    m_argumentTitle->setObjectName(QStringLiteral("ArgumentPageTitle"));
    layout->addWidget(m_argumentTitle);
    m_argumentArea = new QWidget(page);
    m_argumentArea->setObjectName(QStringLiteral("ArgumentArea"));
    m_argumentArea->setMinimumHeight(200);
    layout->addWidget(m_argumentArea, 1);
    auto *row = new QHBoxLayout;
    auto *ok = button(page, m_texts.okButton, QStringLiteral("ArgumentOkButton"));
    auto *cancel = button(page, m_texts.cancelButton, QStringLiteral("ArgumentCancelButton"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TKRExpressionBuilder::TakeFunction);
    connect(cancel, &QPushButton::clicked, this, &TKRExpressionBuilder::CancelPage);
    return page;
}

QWidget *TKRExpressionBuilder::buildVariablePage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("VariablePage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(m_texts.variablePage, page);
    title->setObjectName(QStringLiteral("VariablePageTitle"));
    layout->addWidget(title);
    m_variableList = new QListWidget(page);
    m_variableList->setObjectName(QStringLiteral("VariableList"));
    layout->addWidget(m_variableList, 1);
    m_variableExpression = new QLabel(page);
    m_variableExpression->setObjectName(QStringLiteral("VariableExpression"));
    m_variableExpression->setWordWrap(true);
    layout->addWidget(m_variableExpression);
    connect(m_variableList, &QListWidget::currentRowChanged, this, &TKRExpressionBuilder::SelectVariable);
    connect(m_variableList, &QListWidget::itemDoubleClicked, this, [this] { TakeVariable(); });
    auto *row = new QHBoxLayout;
    auto *modify = button(page, m_texts.modifyVariables, QStringLiteral("ModifyVariablesButton"));
    auto *ok = button(page, m_texts.okButton, QStringLiteral("VariableOkButton"));
    auto *cancel = button(page, m_texts.cancelButton, QStringLiteral("VariableCancelButton"));
    row->addWidget(modify);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(modify, &QPushButton::clicked, this, &TKRExpressionBuilder::ModifyVariables);
    connect(ok, &QPushButton::clicked, this, &TKRExpressionBuilder::TakeVariable);
    connect(cancel, &QPushButton::clicked, this, &TKRExpressionBuilder::CancelPage);
    return page;
}

bool TKRExpressionBuilder::Open(const QString &heading, const QString &expression)
{
    // An empty heading keeps the label's current text.
    if (!heading.isEmpty())
        m_heading->setText(heading);
    m_edit->setPlainText(expression);
    // The whole old expression is selected, so the first typing or insertion replaces it.
    m_edit->selectAll();
    m_pages->setCurrentIndex(0);
    m_edit->setFocus();
    // The result is cleared so that only accept can set it; on cancel Expression stays empty.
    m_result.clear();
    const bool accepted = Run(*this) == QDialog::Accepted;
    if (!accepted)
        m_result.clear();
    return accepted;
}

void TKRExpressionBuilder::accept()
{
    // Line breaks the author typed would end the expression in a file line.
    QString text = m_edit->toPlainText();
    // For example, "A +\nB" becomes "A +B", so keep the blanks around operators.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    m_result = text;
    QDialog::accept();
}

void TKRExpressionBuilder::reject()
{
    m_result.clear();
    QDialog::reject();
}

void TKRExpressionBuilder::InsertAtCursor(const QString &text)
{
    // insertText replaces any current selection.
    QTextCursor cursor = m_edit->textCursor();
    cursor.insertText(text);
    cursor.clearSelection();
    m_edit->setTextCursor(cursor);
    m_edit->setFocus();
}

// Buttons are matched by caption, which covers the operators and the Not, And and Or captions.
QPushButton *TKRExpressionBuilder::OperatorButton(const QString &caption) const
{
    for (QPushButton *b : m_operatorButtons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TKRExpressionBuilder::CancelPage()
{
    m_pages->setCurrentIndex(0);
    m_edit->setFocus();
}

// --- fields -----------------------------------------------------------------------------------------------

QList<TDataSet *> TKRExpressionBuilder::ListedDataSets() const
{
    QList<TDataSet *> list;
    // The form's datasets come first and then the provider's. Null entries and duplicates are
    // skipped.
    if (m_form)
        for (TDataSet *d : m_form->findChildren<TDataSet *>())
            if (!list.contains(d))
                list.append(d);
    if (dataModuleDataSets())
        for (TDataSet *d : dataModuleDataSets()())
            if (d && !list.contains(d))
                list.append(d);
    return list;
}

QStringList TKRExpressionBuilder::FieldEntries(TDataSet *dataSet, QStringList &fieldNames) const
{
    QStringList entries;
    for (TField *f : dataSet->Fields()) {
        entries << f->FieldName();
        fieldNames << f->FieldName();
    }
    // A closed dataset shows the columns it would have; one that cannot
    // reach its database shows none.
    if (entries.isEmpty()) {
        // If reading FieldDefs throws, any partly filled list is dropped, so both lists end empty.
        try {
            for (const TFieldDef &def : dataSet->FieldDefs()) {
                entries << def.Name;
                fieldNames << def.Name;
            }
        } catch (...) {
            entries.clear();
            fieldNames.clear();
        }
    }
    return entries;
}

void TKRExpressionBuilder::ShowFieldPage()
{
    // Signals stay blocked while the list and the parallel m_listedDataSets are rebuilt, so
    // SelectDataset never sees the two out of step.
    m_datasetList->blockSignals(true);
    m_datasetList->clear();
    m_listedDataSets.clear();
    for (TDataSet *d : ListedDataSets()) {
        m_listedDataSets.append(d);
        m_datasetList->addItem(d->objectName());
    }
    m_datasetList->blockSignals(false);
    m_fieldList->clear();
    m_fieldNames.clear();
    m_pages->setCurrentIndex(1);
    // Setting row 0 emits currentRowChanged, which fills the field list through SelectDataset.
    if (m_datasetList->count() > 0)
        m_datasetList->setCurrentRow(0);
}

void TKRExpressionBuilder::SelectDataset(int row)
{
    m_fieldList->clear();
    m_fieldNames.clear();
    if (row < 0 || row >= m_listedDataSets.size() || !m_listedDataSets.at(row))
        return;
    // A direct call for a row that is not current selects that row. The signal this raises calls
    // the method again with the row now current, and that second call fills the list.
    if (m_datasetList->currentRow() != row) {
        m_datasetList->setCurrentRow(row);
        return;
    }
    // m_fieldNames stays parallel to the rows of the field list, and TakeField relies on that.
    m_fieldList->addItems(FieldEntries(m_listedDataSets.at(row), m_fieldNames));
}

void TKRExpressionBuilder::TakeField()
{
    const int d = m_datasetList->currentRow();
    const int f = m_fieldList->currentRow();
    m_pages->setCurrentIndex(0);
    if (d < 0 || d >= m_listedDataSets.size() || !m_listedDataSets.at(d) || f < 0 || f >= m_fieldNames.size()) {
        m_edit->setFocus();
        return;
    }
    // Inserts the dataset name and field name joined by a dot, such as "Orders.Total".
    InsertAtCursor(m_listedDataSets.at(d)->objectName() + QLatin1Char('.') + m_fieldNames.at(f));
}

// --- functions ---------------------------------------------------------------------------------------------

bool TKRExpressionBuilder::ListsCategory(int category) const
{
    Q_UNUSED(category);
    return true;
}

void TKRExpressionBuilder::ShowFunctionPage()
{
    m_pages->setCurrentIndex(2);
    // With no category chosen yet, row 0 is selected and its signal fills the list. Otherwise the
    // current category is refilled.
    if (m_categoryList->currentRow() < 0)
        m_categoryList->setCurrentRow(0);
    else
        SelectCategory(m_categoryList->currentRow());
}

void TKRExpressionBuilder::SelectCategory(int row)
{
    m_functionList->clear();
    if (row < 0)
        return;
    QStringList names;
    const TKRFunctionLibrary &library = FunctionLibrary();
    for (int i = 0; i < library.Count(); ++i) {
        const TKRLibraryEntry *e = library.Entry(i);
        if (!ListsCategory(e->Category()))
            continue;
        // Row 0 (All) lists every entry that ListsCategory lets through.
        if (row == 0 || e->Category() == row)
            names << e->Name;
    }
    // Names are sorted by plain case-sensitive string order.
    std::sort(names.begin(), names.end());
    m_functionList->addItems(names);
}

bool TKRExpressionBuilder::SelectFunction(const QString &name)
{
    // The name is upper-cased and must then match a listed name exactly.
    const QList<QListWidgetItem *> found = m_functionList->findItems(name.toUpper(), Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_functionList->setCurrentItem(found.first());
    return true;
}

const TKRLibraryEntry *TKRExpressionBuilder::chosenFunction() const
{
    QListWidgetItem *item = m_functionList->currentItem();
    // The library entry is looked up by the text shown in the list.
    return item ? FunctionLibrary().Find(item->text()) : nullptr;
}

void TKRExpressionBuilder::ContinueWithFunction()
{
    const TKRLibraryEntry *entry = chosenFunction();
    if (!entry)
        return;
    m_function = entry->Name;
    // The first character of Kinds is skipped and each further character is one argument, so a
    // Kinds of four characters gives three argument rows.
    const QString kinds = entry->Kinds.mid(1);
    // A function with no arguments is inserted as its bare name, without parentheses.
    if (kinds.isEmpty()) {
        m_pages->setCurrentIndex(0);
        InsertAtCursor(m_function);
        return;
    }
    // The previous function's rows are deleted before the new ones are made.
    qDeleteAll(m_argumentArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_argLabels.clear();
    m_argEdits.clear();
    m_argButtons.clear();
    for (int i = 0; i < kinds.size(); ++i) {
        const int number = i + 1;
        QString caption;
        switch (kinds.at(i).toUpper().toLatin1()) {
        case 'B': caption = m_texts.argLogical.arg(number); break;
        case 'N': caption = m_texts.argNumeric.arg(number); break;
        case 'S': caption = m_texts.argText.arg(number); break;
        default: caption = m_texts.argValue.arg(number); break;
        }
        // One row per argument, 40 pixels apart.
        auto *label = new QLabel(caption, m_argumentArea);
        label->setObjectName(QStringLiteral("ArgumentLabel%1").arg(number));
        // Row i places its label at y = 4 + 40i and its edit and button at 20 + 40i, so the third
        // argument (i = 2) sits at 84 and 100.
        label->setGeometry(8, 4 + 40 * i, 300, 16);
        auto *edit = new QLineEdit(m_argumentArea);
        edit->setObjectName(QStringLiteral("ArgumentEdit%1").arg(number));
        edit->setGeometry(8, 20 + 40 * i, 300, 20);
        auto *more = new QPushButton(QStringLiteral("..."), m_argumentArea);
        more->setObjectName(QStringLiteral("ArgumentButton%1").arg(number));
        more->setAutoDefault(false);
        more->setGeometry(312, 20 + 40 * i, 24, 20);
        connect(more, &QPushButton::clicked, this, [this, i] { BuildArgument(i); });
        // Widgets added to an area that is already visible stay hidden until shown.
        label->show();
        edit->show();
        more->show();
        m_argLabels.append(label);
        m_argEdits.append(edit);
        m_argButtons.append(more);
    }
    // Up to four arguments keep a height of 200; five need 40 × 5 + 8 = 208.
    m_argumentArea->setMinimumHeight(qMax(200, 40 * int(kinds.size()) + 8));
    m_pages->setCurrentIndex(3);
    m_argEdits.first()->setFocus();
}

std::unique_ptr<TKRExpressionBuilder> TKRExpressionBuilder::CreateNested() const
{
    // The nested builder shares the same form and local environment and has this dialog as its
    // parent.
    return std::make_unique<TKRExpressionBuilder>(m_form.data(), m_local, const_cast<TKRExpressionBuilder *>(this));
}

void TKRExpressionBuilder::BuildArgument(int index)
{
    if (index < 0 || index >= m_argEdits.size())
        return;
    const TKRLibraryEntry *entry = FunctionLibrary().Find(m_function);
    // The heading uses the syntax text before "(", so "SUM(x)" gives "SUM". Without an entry it
    // uses the stored name.
    const QString syntaxName = entry ? entry->Syntax().section(QLatin1Char('('), 0, 0).trimmed() : m_function;
    std::unique_ptr<TKRExpressionBuilder> nested = CreateNested();
    // The nested builder opens on the argument's current text and replaces it only when accepted.
    if (nested->Open(m_texts.nestedHeading.arg(index + 1).arg(syntaxName), m_argEdits.at(index)->text()))
        m_argEdits.at(index)->setText(nested->Expression());
}

void TKRExpressionBuilder::TakeFunction()
{
    QStringList args;
    for (QLineEdit *e : m_argEdits)
        args << e->text();
    m_pages->setCurrentIndex(0);
    // For example, arguments "a" and "b" give "NAME(a, b)". Empty arguments keep their slots.
    InsertAtCursor(m_function + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

// --- named expressions ------------------------------------------------------------------------------------

void TKRExpressionBuilder::fillVariables()
{
    m_variableList->clear();
    QStringList names;
    // Local names come first. A global name is added only when no local name matches it
    // case-insensitively, so the local entry shadows the global one.
    if (m_local)
        names << m_local->Names();
    for (const QString &n : GlobalEnvironment().Names())
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    m_variableList->addItems(names);
    m_variableExpression->clear();
}

void TKRExpressionBuilder::ShowVariablePage()
{
    fillVariables();
    m_pages->setCurrentIndex(4);
    if (m_variableList->count() > 0)
        m_variableList->setCurrentRow(0);
}

void TKRExpressionBuilder::SelectVariable(int row)
{
    QListWidgetItem *item = m_variableList->item(row);
    if (!item) {
        m_variableExpression->clear();
        return;
    }
    const QString name = item->text();
    // The same shadowing applies here: a name found locally shows the local expression.
    TKREvEnvironment *from = m_local && m_local->IndexOf(name) >= 0 ? m_local : &GlobalEnvironment();
    const int i = from->IndexOf(name);
    m_variableExpression->setText(i >= 0 ? from->Expressions().value(i) : QString());
}

void TKRExpressionBuilder::ModifyVariables()
{
    // Global editing is allowed here. The list is refilled afterwards because the editor may have
    // added, renamed or removed entries.
    TKREnvironmentEditor editor(m_local, true, this);
    Run(editor);
    fillVariables();
}

void TKRExpressionBuilder::TakeVariable()
{
    QListWidgetItem *item = m_variableList->currentItem();
    m_pages->setCurrentIndex(0);
    if (item)
        InsertAtCursor(item->text());
    else
        m_edit->setFocus();
}

// --- validation -------------------------------------------------------------------------------------------

QString TKRExpressionBuilder::Validate()
{
    // Validation uses the same datasets that the field page lists.
    TKRDataSetList dataSets = ListedDataSets();
    TKREvEnvironment *environment = ValidationEnvironment();
    TKREvValue value;
    {
        TKREvaluator evaluator;
        evaluator.SetDataSets(&dataSets);
        // The global environment is activated before the local one and deactivated after it.
        // Without a validation environment, the evaluator gets none.
        if (environment) {
            GlobalEnvironment().Activate();
            environment->Activate();
            evaluator.SetEnvironment(environment);
        }
        // Any std::exception becomes an error value inside the block, so the Deactivate calls
        // below still run.
        try {
            // Line breaks are removed the same way accept removes them, so the check matches what
            // will be returned.
            value = evaluator.EvaluateOnce(m_edit->toPlainText().remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
        } catch (const std::exception &e) {
            value = TKREvValue::error(QString::fromLocal8Bit(e.what()));
        }
        if (environment) {
            environment->Deactivate();
            GlobalEnvironment().Deactivate();
        }
    }
    const QString text = resultText(value);
    QString shown;
    if (!text.isEmpty())
        shown = m_texts.noErrors + text;
    else
        shown = m_texts.errorPrefix + (value.kind == rkError ? value.message() : QString());
    // An empty result text gives the error icon and any other result the information icon.
    userPrompt().message(this, m_texts.messageTitle, shown,
                         text.isEmpty() ? UserPrompt::Icon::Error : UserPrompt::Icon::Information);
    return shown;
}

void TKRExpressionBuilder::Clear()
{
    m_edit->clear();
    m_edit->setFocus();
}

std::optional<QString> RunEngineExpressionBuilder(QWidget *parent, const QString &text, TKREvEnvironment *local,
                                                  const QString &heading)
{
    // The form passed on is the parent's top-level window, so that window's datasets are listed.
    // Cancelling gives nullopt.
    TKRExpressionBuilder builder(parent ? parent->window() : nullptr, local, parent);
    if (!builder.Open(heading, text))
        return std::nullopt;
    return builder.Expression();
}

} // namespace korvel
