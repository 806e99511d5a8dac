/*
 * Edits the named expressions of a local or the global environment in a two-column table of name
 * and expression; the radio buttons choose which environment is shown. Every change goes straight
 * to the shown environment, and the grid is then rebuilt from it, so the table always shows what
 * the environment holds. The file also holds the replaceable expression-builder hook. The editor
 * uses that hook to edit expressions, and when no builder is installed the hook falls back to a
 * plain text prompt.
 */
#include "expr/dialogs/environmenteditor.h"

#include "expr/environment.h"
#include "platform/userprompt.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvel {

namespace {

// The function is empty until SetExpressionBuilder installs one.
TKRExpressionBuilderFunction &installedBuilder()
{
    static TKRExpressionBuilderFunction builder;
    return builder;
}

} // namespace

void SetExpressionBuilder(TKRExpressionBuilderFunction builder)
{
    installedBuilder() = std::move(builder);
}

std::optional<QString> RunExpressionBuilder(QWidget *parent, const QString &text)
{
    // An installed builder takes priority. Otherwise a text prompt asks for the expression, and
    // its result (nullopt on cancel) is passed through.
    if (installedBuilder())
        return installedBuilder()(parent, text);
    return userPrompt().askText(parent, QStringLiteral("Expressie maken"), QStringLiteral("Expression :"), text);
}

TKREnvironmentEditor::TKREnvironmentEditor(TKREvEnvironment *local, bool allowGlobal, QWidget *parent)
    : QDialog(parent)
    , m_localEnvironment(local)
{
    setWindowTitle(QStringLiteral("Environment"));

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Naam"), QStringLiteral("Expressie")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only from the edit key or a click on a cell that is already selected, so a
    // double-click opens the builder through EditClick instead.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    m_local = new QRadioButton(QStringLiteral("&Local defines"), this);
    m_global = new QRadioButton(QStringLiteral("&Global defines"), this);
    auto *add = new QPushButton(QStringLiteral("&Add"), this);
    auto *edit = new QPushButton(QStringLiteral("&Edit"), this);
    auto *remove = new QPushButton(QStringLiteral("&Delete"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    add->setObjectName(QStringLiteral("AddButton"));
    edit->setObjectName(QStringLiteral("EditButton"));
    remove->setObjectName(QStringLiteral("DeleteButton"));
    close->setObjectName(QStringLiteral("CloseButton"));

    m_panel = new QGroupBox(QStringLiteral("New entry"), this);
    m_name = new QLineEdit(m_panel);
    m_expression = new QLineEdit(m_panel);
    auto *builder = new QPushButton(QStringLiteral("..."), m_panel);
    auto *ok = new QPushButton(QStringLiteral("&OK"), m_panel);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), m_panel);
    builder->setObjectName(QStringLiteral("BuilderButton"));
    ok->setObjectName(QStringLiteral("NewOkButton"));
    cancel->setObjectName(QStringLiteral("NewCancelButton"));
    auto *panelLayout = new QGridLayout(m_panel);
    panelLayout->addWidget(new QLabel(QStringLiteral("Name :"), m_panel), 0, 0);
    panelLayout->addWidget(m_name, 0, 1, 1, 2);
    panelLayout->addWidget(new QLabel(QStringLiteral("Expression :"), m_panel), 1, 0);
    panelLayout->addWidget(m_expression, 1, 1);
    panelLayout->addWidget(builder, 1, 2);
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(ok);
    panelButtons->addWidget(cancel);
    panelLayout->addLayout(panelButtons, 2, 0, 1, 3);
    m_panel->hide();

    auto *choice = new QHBoxLayout;
    choice->addWidget(m_local);
    choice->addWidget(m_global);
    choice->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_grid);
    layout->addWidget(m_panel);
    layout->addLayout(buttons);
    resize(480, 360);

    // The local choice is disabled when there is no local environment, and the global choice is
    // disabled when allowGlobal is false.
    m_local->setEnabled(local != nullptr);
    m_global->setEnabled(allowGlobal);

    connect(m_local, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showTable(m_localEnvironment);
    });
    connect(m_global, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showTable(&GlobalEnvironment());
    });
    connect(add, &QPushButton::clicked, this, &TKREnvironmentEditor::AddClick);
    connect(edit, &QPushButton::clicked, this, &TKREnvironmentEditor::EditClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(ok, &QPushButton::clicked, this, &TKREnvironmentEditor::NewEntryOk);
    connect(cancel, &QPushButton::clicked, this, &TKREnvironmentEditor::NewEntryCancel);
    connect(builder, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> text = RunExpressionBuilder(this, m_expression->text()))
            m_expression->setText(*text);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { EditClick(); });
    connect(m_grid, &QTableWidget::itemChanged, this, &TKREnvironmentEditor::cellChanged);

    // Checking a button emits toggled, which calls showTable, so the constructor ends with the
    // grid filled.
    if (local)
        m_local->setChecked(true);
    else
        m_global->setChecked(true);
}

void TKREnvironmentEditor::showTable(TKREvEnvironment *environment)
{
    m_shown = environment;
    fillGrid();
}

void TKREnvironmentEditor::fillGrid()
{
    // While this flag is set, cellChanged ignores itemChanged signals, so rebuilding the grid is
    // not taken as an edit.
    m_filling = true;
    // With nothing shown the table is empty.
    m_grid->setRowCount(m_shown ? m_shown->Count() : 0);
    for (int row = 0; m_shown && row < m_shown->Count(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(m_shown->Name(row)));
        m_grid->setItem(row, 1, new QTableWidgetItem(m_shown->Entry(row)->Expression()));
    }
    m_filling = false;
}

void TKREnvironmentEditor::cellChanged(QTableWidgetItem *item)
{
    if (m_filling || !m_shown)
        return;
    const int row = item->row();
    if (row < 0 || row >= m_shown->Count())
        return;
    // Column 0 renames the entry and column 1 replaces its expression. Either way the grid is
    // rebuilt, so the cell shows what the environment kept.
    if (item->column() == 0) {
        m_shown->RenameEntry(row, item->text());
    } else if (!m_shown->ReplaceExpression(row, item->text())) {
        // An activated table is in use by a running report: keep its text.
        fillGrid();
        return;
    }
    fillGrid();
}

void TKREnvironmentEditor::AddClick()
{
    m_name->clear();
    m_expression->clear();
    m_panel->show();
    m_name->setFocus();
}

void TKREnvironmentEditor::NewEntryOk()
{
    // A blank name is ignored. The name is trimmed, but the expression is stored as typed. The
    // panel closes in both cases.
    if (m_shown && !m_name->text().trimmed().isEmpty())
        m_shown->AddEntry(m_name->text().trimmed(), m_expression->text());
    m_panel->hide();
    fillGrid();
}

void TKREnvironmentEditor::NewEntryCancel()
{
    m_panel->hide();
}

void TKREnvironmentEditor::EditClick()
{
    const int row = m_grid->currentRow();
    if (!m_shown || row < 0 || row >= m_shown->Count())
        return;
    // The builder starts from the stored expression. Cancelling leaves the entry unchanged, and
    // the grid is refilled either way.
    const std::optional<QString> text = RunExpressionBuilder(this, m_shown->Entry(row)->Expression());
    if (text)
        m_shown->ReplaceExpression(row, *text);
    fillGrid();
}

} // namespace korvel
