/*
 * Provides the designer's dataset dialogs: the dataset list (TDBSetupForm), the query and table
 * edit forms, the parameter editor, and the link-field picker. It also provides the editor object
 * that dataset kinds call back to open those forms. EditDatasets lends a temporary
 * TDataSetupEditor to kinds that have none, then runs the list; New and Properties go through the
 * kind interface, which reaches TDataSetupEditor::EditDataSet and picks the query or table form.
 * The query form changes the query before OK, so it keeps a snapshot and restores it on cancel;
 * the table form writes only on OK. Each change marks the designer modified.
 */
#include "designer/data/datasetupdialogs.h"

#include "datasetup/datasetactions.h"
#include "datasetup/expressionsql.h"
#include "datasetup/runtimedatamodule.h"
#include "datasetup/runtimemessages.h"
#include "datasetup/sqlfieldassistant.h"
#include "designer/data/fielddialogs.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/data/querywizard.h"
#include "designer/engine/componenteditor.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/dbgrid.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/userprompt.h"
#include "report/elements/textelements.h"
#include "report/report.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Names shown in the type combo, in this order, with their field types. Both lookups scan this
// table, so a type not listed here has no name.
struct TypeEntry { const char *name; TFieldType type; };
const TypeEntry kParamTypes[] = {
    {"BCD", ftBCD},         {"Logisch", ftBoolean}, {"Currency", ftCurrency}, {"Datum", ftDate},
    {"DatumTijd", ftDateTime}, {"Integer", ftInteger}, {"Float", ftFloat},   {"Smallint", ftSmallint},
    {"Karakter", ftString}, {"Tijd", ftTime},       {"Word", ftWord},
};

// Parts are split at ';', emptied parts dropped, then trimmed. "a;;b " gives "a","b", but "a; ;b"
// keeps an empty middle name.
QStringList splitFields(const QString &fields)
{
    QStringList out;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}

// Field definitions come first. If they are empty or reading them throws, the names come from
// GetFieldNames instead.
QStringList fieldNamesOf(TDataSet *dataSet)
{
    if (!dataSet)
        return {};
    QStringList names;
    try {
        for (const TFieldDef &def : dataSet->FieldDefs())
            names << def.Name;
    } catch (const std::exception &) {
        // A dataset that cannot be described offers no fields to link.
    }
    if (names.isEmpty())
        names = dataSet->GetFieldNames();
    return names;
}

// Expressions in SQL see the report's named expressions and the fields of
// every dataset, as the loader's expansion does.
std::function<QString(const QString &)> ReportSqlExpander(TRuntimeComponentEditor &editor)
{
    // Captures the editor by reference, so the expander must not outlive it. The report is fetched
    // on each call. Its gathered datasets come first, then the module's datasets not already
    // listed.
    return [&editor](const QString &sql) {
        TCustomKorvelRep *report = editor.ParentControl();
        if (!report)
            return ExpandExpressionSQL(sql, nullptr, nullptr);
        TKRDataSetList dataSets = report->GatherDataSets();
        if (TRuntimeDatamodule *module = editor.Datamodule())
            for (TDataSet *ds : module->DataSets())
                if (!dataSets.contains(ds))
                    dataSets.append(ds);
        return ExpandExpressionSQL(sql, report->Functions(), &dataSets);
    };
}

// Only a data module that is the dataset's direct parent counts.
TRuntimeDatamodule *moduleOf(TDataSet *dataSet)
{
    return dataSet ? qobject_cast<TRuntimeDatamodule *>(dataSet->parent()) : nullptr;
}

// A configured list replaces the session's database names entirely.
QStringList databaseChoices(const TDataSetupSettings &settings)
{
    return settings.AvailableDatabaseNames.isEmpty() ? TSession::DatabaseNames() : settings.AvailableDatabaseNames;
}

// A failure reading table names gives an empty list. Configured names only filter the session list
// (ignoring case), keeping the session's spelling and order.
QStringList tableChoices(const QString &database, const TDataSetupSettings &settings)
{
    QStringList tables;
    try {
        tables = TSession::TableNames(database);
    } catch (const std::exception &) {
        return {};
    }
    if (!settings.AvailableTableNames.isEmpty()) {
        QStringList kept;
        for (const QString &t : tables)
            if (settings.AvailableTableNames.contains(t, Qt::CaseInsensitive))
                kept << t;
        tables = kept;
    }
    return tables;
}

} // namespace

// Same order as the table, so combo indices and this list line up.
QStringList ParamTypeNames()
{
    QStringList names;
    for (const TypeEntry &e : kParamTypes)
        names << QString::fromLatin1(e.name);
    return names;
}

// An exact, case-sensitive match; any other text gives ftUnknown.
TFieldType ParamTypeOfName(const QString &name)
{
    for (const TypeEntry &e : kParamTypes)
        if (name == QLatin1String(e.name))
            return e.type;
    return ftUnknown;
}

// The first table entry for the type; empty when the type is not listed.
QString ParamTypeName(TFieldType type)
{
    for (const TypeEntry &e : kParamTypes)
        if (e.type == type)
            return QString::fromLatin1(e.name);
    return {};
}

// Names pair up by position and the longer side's extras are dropped. "a;b;c" with "x;y" gives
// "a=x","b=y".
QStringList LinkPairs(const QString &masterFields, const QString &detailFields)
{
    const QStringList m = splitFields(masterFields);
    const QStringList d = splitFields(detailFields);
    QStringList out;
    for (int i = 0; i < qMin(m.size(), d.size()); ++i)
        out << m[i] + QLatin1Char('=') + d[i];
    return out;
}

QString DataSetupNotUndoableText()
{
    return QStringLiteral("Wijzigingen in de datasets kunnen niet ongedaan worden gemaakt.");
}

// --- TQueryParamEditForm -----------------------------------------------------------------------------

TQueryParamEditForm::TQueryParamEditForm(TCustomSQLDataSet *query, TRuntimeDatamodule *module, QWidget *parent)
    : QDialog(parent), m_query(query), m_module(module)
{
    setObjectName(QStringLiteral("QueryParamEditForm"));
    setWindowTitle(QStringLiteral("Parameters"));
    auto *layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ParamList"));
    layout->addWidget(m_list);
    auto *right = new QVBoxLayout;
    layout->addLayout(right);
    auto *form = new QFormLayout;
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("TypeCombo"));
    m_type->addItems(ParamTypeNames());
    form->addRow(QStringLiteral("Type:"), m_type);
    right->addLayout(form);
    m_fixed = new QRadioButton(QStringLiteral("Waarde:"), this);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("ValueEdit"));
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_fixed);
    valueRow->addWidget(m_value);
    right->addLayout(valueRow);
    m_ask = new QRadioButton(QStringLiteral("Vraag de waarde voor het printen"), this);
    m_master = new QRadioButton(QStringLiteral("Ken de waarde toe uit de hoofdtabel"), this);
    right->addWidget(m_ask);
    right->addWidget(m_master);
    right->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    right->addWidget(buttons);
    // Edits reach a parameter only when its row is left, so OK applies the row still shown before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ApplyCurrent(); accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The value edit is enabled only while the fixed-value choice is selected.
    connect(m_fixed, &QRadioButton::toggled, m_value, &QWidget::setEnabled);

    // List rows are parameter indices; showParam and ApplyCurrent both rely on that.
    TParams *params = m_query->Params();
    for (int i = 0; i < params->Count(); ++i)
        m_list->addItem(params->Items(i)->Name());
    // ApplyCurrent runs while m_current still names the old row, so the old parameter is saved
    // before showParam switches to the new one.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        ApplyCurrent();
        showParam(row);
    });
    // With no parameters, showParam(-1) disables every control.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        showParam(-1);
}

void TQueryParamEditForm::showParam(int row)
{
    m_current = row;
    TParam *p = row >= 0 ? m_query->Params()->Items(row) : nullptr;
    for (QWidget *w : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_fixed), static_cast<QWidget *>(m_ask),
                       static_cast<QWidget *>(m_master), static_cast<QWidget *>(m_value)})
        w->setEnabled(p != nullptr);
    if (!p)
        return;
    const QString typeName = ParamTypeName(p->DataType());
    // A type not in the table shows as "Karakter", so applying this row then stores ftString.
    m_type->setCurrentIndex(typeName.isEmpty() ? ParamTypeNames().indexOf(QStringLiteral("Karakter"))
                                               : m_type->findText(typeName));
    // An unbound parameter shows an empty value.
    m_value->setText(p->Bound() ? p->Text() : QString());
    const QString dataSetName = m_query->objectName();
    // The prompt list wins over the bound flag. A bound parameter listed there shows as asked; an
    // unbound one shows as taken from the master.
    if (m_module && m_module->IsParamPrompted(dataSetName, p->Name()))
        m_ask->setChecked(true);
    else if (!p->Bound())
        m_master->setChecked(true);
    else
        m_fixed->setChecked(true);
    // Set explicitly because toggled does not fire when the button was already checked.
    m_value->setEnabled(m_fixed->isChecked());
}

void TQueryParamEditForm::ApplyCurrent()
{
    // Uses m_current, the row being shown, not the list's current row, which may already have
    // moved on.
    TParam *p = m_current >= 0 ? m_query->Params()->Items(m_current) : nullptr;
    if (!p)
        return;
    // The type is set first so that SetText below reads the text under the new type.
    p->SetDataType(ParamTypeOfName(m_type->currentText()));
    const QString dataSetName = m_query->objectName();
    // A parameter is asked, fixed or taken from the master: choosing one
    // of the other two takes it off the prompt list, so the report stops
    // asking for it.
    if (m_module)
        m_module->SetParamPrompted(dataSetName, p->Name(), m_ask->isChecked());
    if (m_fixed->isChecked()) {
        p->SetText(m_value->text());
        p->SetBound(true);
    } else if (m_master->isChecked()) {
        // Unbound, the parameter gets its value from the master dataset.
        p->Unbind();
    } else {
        // Asked before every run; a value typed before choosing to ask is
        // what the question offers first.
        if (!m_value->text().isEmpty())
            p->SetText(m_value->text());
        p->SetBound(true);
    }
}

// --- TDBSetupFieldlistForm -------------------------------------------------------------------------------

TDBSetupFieldlistForm::TDBSetupFieldlistForm(const QStringList &masterFields, const QStringList &detailFields,
                                             const QStringList &pairs, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBSetupFieldlistForm"));
    setWindowTitle(QStringLiteral("Koppelingsvelden"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    // Assigns the created list to the member passed by reference, so m_masterList and m_detailList
    // are set here.
    auto column = [&](const QString &caption, QListWidget *&list, const QStringList &items) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, this));
        list = new QListWidget(this);
        list->addItems(items);
        box->addWidget(list);
        lists->addLayout(box);
    };
    column(QStringLiteral("Hoofdveld"), m_masterList, masterFields);
    column(QStringLiteral("Detail veld"), m_detailList, detailFields);
    layout->addLayout(lists);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Toevoegen"), this);
    m_reset = new QPushButton(QStringLiteral("Herstel"), this);
    buttons->addWidget(m_add);
    buttons->addWidget(m_reset);
    layout->addLayout(buttons);
    m_pairs = new QListWidget(this);
    m_pairs->addItems(pairs);
    layout->addWidget(m_pairs);
    auto *box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Needs a selection in both lists. The same pair can be added more than once.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!m_masterList->currentItem() || !m_detailList->currentItem())
            return;
        m_pairs->addItem(m_masterList->currentItem()->text() + QLatin1Char('=') + m_detailList->currentItem()->text());
    });
    // Clears only the pairs; both field lists stay.
    connect(m_reset, &QPushButton::clicked, m_pairs, &QListWidget::clear);
}

// Text before the first '=' of each pair, joined with ';'. "id=klant_id" contributes "id".
QString TDBSetupFieldlistForm::MasterFields() const
{
    QStringList out;
    for (int i = 0; i < m_pairs->count(); ++i)
        out << m_pairs->item(i)->text().section(QLatin1Char('='), 0, 0);
    return out.join(QLatin1Char(';'));
}

// Everything after the first '=' of each pair, joined with ';'. "id=klant_id" contributes
// "klant_id".
QString TDBSetupFieldlistForm::DetailFields() const
{
    QStringList out;
    for (int i = 0; i < m_pairs->count(); ++i)
        out << m_pairs->item(i)->text().section(QLatin1Char('='), 1);
    return out.join(QLatin1Char(';'));
}

// --- TDatasetEditFormBase -----------------------------------------------------------------------------------

TDatasetEditFormBase::TDatasetEditFormBase(TDataSet *dataSet, const TDataSetupSettings &settings, QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet), m_settings(settings)
{
}

// An empty message setting falls back to the defaults.
QStringList TDatasetEditFormBase::messages() const
{
    return m_settings.RuntimeMessages.isEmpty() ? DefaultDatasetupMessages() : m_settings.RuntimeMessages;
}

// Adds the rows shared by both edit forms: name, database, master and filter, at rows 0 to 3,
// which the table form's insertRow calls rely on.
void TDatasetEditFormBase::buildCommon(QFormLayout *form, const QString &databaseName)
{
    m_name = new QLineEdit(m_dataSet->objectName(), this);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    form->addRow(QStringLiteral("&Naam:"), m_name);
    m_database = new QComboBox(this);
    m_database->setObjectName(QStringLiteral("DatabaseCombo"));
    m_database->setEditable(true);
    // The empty first entry stands for the program's connection. The combo is editable, so any
    // name can be typed.
    m_database->addItem(QString());
    m_database->addItems(databaseChoices(m_settings));
    m_database->setCurrentText(databaseName);
    form->addRow(QStringLiteral("&Database:"), m_database);
    m_masterCombo = new QComboBox(this);
    m_masterCombo->setObjectName(QStringLiteral("MasterCombo"));
    m_masterCombo->addItem(QString());
    // m_masters runs parallel to the combo items, with nullptr at index 0 for "no master".
    m_masters << nullptr;
    TDataSource *current = m_dataSet->MasterSource();
    if (TRuntimeDatamodule *module = moduleOf(m_dataSet)) {
        // Offers the direct child data sources of the module that feed a dataset other than this
        // one, shown by that dataset's name.
        for (TDataSource *source : module->findChildren<TDataSource *>(Qt::FindDirectChildrenOnly)) {
            if (!source->DataSet() || source->DataSet() == m_dataSet)
                continue;
            m_masterCombo->addItem(source->DataSet()->objectName());
            m_masters << source;
            if (source == current)
                m_masterCombo->setCurrentIndex(m_masterCombo->count() - 1);
        }
    }
    form->addRow(QStringLiteral("&Hoofdtabel"), m_masterCombo);
    m_filter = new QLineEdit(m_dataSet->Filter(), this);
    m_filter->setObjectName(QStringLiteral("FilterEdit"));
    form->addRow(QStringLiteral("&Filter:"), m_filter);
}

// Index 0 or out of range gives null, and so does a source freed since the combo was filled,
// through the QPointer.
TDataSource *TDatasetEditFormBase::chosenMaster() const
{
    const int i = m_masterCombo->currentIndex();
    return i > 0 && i < m_masters.size() ? m_masters[i].data() : nullptr;
}

// A trimmed name equal to a non-empty current name skips the rename. Otherwise RenameDataSet
// decides, and the edit shows the resulting name whether or not it was accepted.
bool TDatasetEditFormBase::applyName()
{
    if (m_name->text().trimmed() == m_dataSet->objectName() && !m_dataSet->objectName().isEmpty())
        return true;
    const bool ok = RenameDataSet(m_dataSet, m_name->text(), messages());
    m_name->setText(m_dataSet->objectName());
    return ok;
}

// --- TBDEQueryEditForm -----------------------------------------------------------------------------------------

TBDEQueryEditForm::TBDEQueryEditForm(TQuery *query, const TDataSetupSettings &settings, QWidget *parent)
    : TDatasetEditFormBase(query, settings, parent), m_query(query)
{
    setObjectName(QStringLiteral("BDEQueryEditForm"));
    setWindowTitle(QStringLiteral("Query"));
    // The snapshot restore() puts back on cancel. m_oldParams is parented to the dialog and is
    // freed with it.
    m_oldSql = query->SQL();
    m_oldParams = new TParams(this);
    m_oldParams->Assign(*query->Params());
    m_oldMaster = query->DataSource();
    m_oldDatabase = query->DatabaseName();
    m_oldFilter = query->Filter();
    m_oldName = query->objectName();
    // Saved because the parameter form edits the module's prompt list directly.
    if (TRuntimeDatamodule *module = moduleOf(query))
        m_oldPrompts = module->ParamPromptList();

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    buildCommon(form, query->DatabaseName());
    layout->addLayout(form);
    auto *sqlLabel = new QLabel(QStringLiteral("&SQL instructie"), this);
    layout->addWidget(sqlLabel);
    m_sql = new QPlainTextEdit(this);
    sqlLabel->setBuddy(m_sql);
    m_sql->setObjectName(QStringLiteral("SqlEdit"));
    TRuntimeDatamodule *module = moduleOf(query);
    // Shows the master text with its %% expressions when the module has one, so the user edits
    // that and not the expanded SQL.
    m_sql->setPlainText(module && module->HasExpressionSQL(query->objectName())
                            ? module->ExpressionSQLText(query->objectName())
                            : query->SQL().join(QLatin1Char('\n')));
    // When SQL editing is not allowed, the text is read-only and the wizard and assistant buttons
    // are disabled too.
    m_sql->setReadOnly(!settings.AllowSQLEdit);
    layout->addWidget(m_sql);
    auto *row = new QHBoxLayout;
    m_params = new QPushButton(QStringLiteral("&Parameters..."), this);
    m_wizard = new QPushButton(QStringLiteral("Query Wizard..."), this);
    m_assistant = new QPushButton(QStringLiteral("SQL VELD ASSISTENT"), this);
    m_wizard->setEnabled(settings.AllowSQLEdit);
    m_assistant->setEnabled(settings.AllowSQLEdit);
    row->addWidget(m_params);
    row->addWidget(m_wizard);
    row->addWidget(m_assistant);
    layout->addLayout(row);
    auto *box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = box->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_params, &QPushButton::clicked, this, [this] { EditParameters(); });
    connect(m_wizard, &QPushButton::clicked, this, [this] { RunWizard(); });
    connect(m_assistant, &QPushButton::clicked, this, [this] { RunSqlFieldAssistant(); });
    resize(520, 460);
}

// The query runs the text with its %% expressions expanded, as it does
// after loading; the master text is kept in the data module on OK.
QString TBDEQueryEditForm::runnableSql() const
{
    // Text without %% is run as it stands. Otherwise the settings' expander is used, which
    // TDataSetupEditor fills with ReportSqlExpander.
    const QString text = m_sql->toPlainText();
    if (!text.contains(QLatin1String("%%")))
        return text;
    return m_settings.ExpandSQL ? m_settings.ExpandSQL(text) : ExpandExpressionSQL(text, nullptr, nullptr);
}

void TBDEQueryEditForm::takeSqlIntoQuery()
{
    const QString text = runnableSql();
    // An unchanged text leaves the parameter list alone.
    if (m_query->SQLText() != text) {
        // A new text re-reads the parameters; those that keep their name
        // keep what the user set for them.
        TParams before;
        // Copied before SetSQLText rebuilds the list from the new text.
        before.Assign(*m_query->Params());
        m_query->SetSQLText(text);
        for (int i = 0; i < m_query->Params()->Count(); ++i) {
            TParam *p = m_query->Params()->Items(i);
            // Going from "where id=:id" to "where id=:id and y=:y", id keeps its type and bound
            // value, while y starts fresh.
            if (TParam *old = before.FindParam(p->Name())) {
                p->SetDataType(old->DataType());
                if (old->Bound())
                    p->SetValue(old->Value());
                p->SetBound(old->Bound());
            }
        }
    }
}

// The check reads the raw text. Its first non-blank line must start with SELECT in any case;
// otherwise the "Error activating query" message is shown and the parameter form is not opened.
bool TBDEQueryEditForm::EditParameters()
{
    const QStringList lines = m_sql->toPlainText().split(QLatin1Char('\n'));
    QString first;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty()) {
            first = l.trimmed();
            break;
        }
    if (!first.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        userPrompt().message(this, windowTitle(), RuntimeMessage(messages(), QStringLiteral("Error activating query")),
                             UserPrompt::Icon::Error);
        return false;
    }
    // Puts the current text into the query first so the parameter list matches it. This changes
    // the query before OK, which reject() undoes.
    takeSqlIntoQuery();
    TQueryParamEditForm form(m_query, moduleOf(m_query), this);
    return RunDialog(&form) == QDialog::Accepted;
}

bool TBDEQueryEditForm::RunWizard()
{
    TkrdQueryWizard wizard(this);
    wizard.setObjectName(QStringLiteral("krdQueryWizard1"));
    // Without SQL settings, the wizard keeps its own defaults.
    if (m_settings.SQLSettings)
        wizard.SQLSettings()->Assign(*m_settings.SQLSettings);
    const QString database = m_database->currentText();
    wizard.AvailableTables = tableChoices(database, m_settings);
    wizard.LanguageFile = m_settings.LanguageFile;
    wizard.SQL = m_sql->toPlainText().split(QLatin1Char('\n'));
    // Stays invalid when no connection is found or the lookup throws, leaving Driver null.
    QSqlDatabase db;
    try {
        if (TADOConnection *c = TSession::FindDatabase(database))
            db = c->Database();
    } catch (const std::exception &) {
        // Without a connection the names are quoted by the settings alone.
    }
    wizard.Driver = db.isValid() ? db.driver() : nullptr;
    const TKRDatabaseSettings *settings = wizard.SQLSettings();
    wizard.OnGetTableFields = [database, settings](const QString &table, TkrdQueryWizardFields &fields) {
        for (const TFieldDef &def : QueryWizardTableFields(database, table, *settings))
            fields.append({def.Name, def.DataType, def.Name});
    };
    // A cancelled wizard leaves the SQL edit untouched; an accepted one replaces all of its text.
    if (!wizard.Execute(this))
        return false;
    m_sql->setPlainText(wizard.SQL.join(QLatin1Char('\n')));
    return true;
}

bool TBDEQueryEditForm::RunSqlFieldAssistant()
{
    // The name field's text is passed as the table name. A failure with an empty name moves focus
    // to that field.
    const auto text = SqlFieldAssistantText(m_database->currentText(), m_name->text().trimmed(), this);
    if (!text) {
        if (m_name->text().trimmed().isEmpty())
            m_name->setFocus();
        return false;
    }
    m_sql->setPlainText(text->join(QLatin1Char('\n')));
    return true;
}

bool TBDEQueryEditForm::ApplyToQuery()
{
    // A refused name stops here, before anything else in the query changes.
    if (!applyName())
        return false;
    // Closed before the database and SQL change, so the query reopens with the new settings.
    m_query->Close();
    m_query->SetDatabaseName(m_database->currentText());
    takeSqlIntoQuery();
    // The key is the query's name after applyName, so a renamed query stores its master text under
    // the new name.
    if (TRuntimeDatamodule *module = moduleOf(m_query)) {
        // Text with %% expressions is kept as the master text; the query
        // itself gets it expanded before each run.
        if (m_sql->toPlainText().contains(QLatin1String("%%")))
            module->SetExpressionSQLText(m_query->objectName(), m_sql->toPlainText());
        else
            module->RemoveExpressionSQL(m_query->objectName());
    }
    m_query->SetDataSource(chosenMaster());
    m_query->SetFilter(m_filter->text());
    // Filtering is turned on only for non-blank filter text.
    m_query->SetFiltered(!m_filter->text().trimmed().isEmpty());
    return true;
}

void TBDEQueryEditForm::accept()
{
    // A failed apply keeps the dialog open.
    if (ApplyToQuery())
        QDialog::accept();
}

void TBDEQueryEditForm::restore()
{
    m_query->Close();
    // Setting the old name fires the module's rename tracking, which rewrites the list prefixes
    // back.
    if (m_query->objectName() != m_oldName && !m_oldName.isEmpty())
        m_query->setObjectName(m_oldName);
    m_query->SetSQL(m_oldSql);
    m_query->Params()->Assign(*m_oldParams);
    m_query->SetDataSource(m_oldMaster);
    m_query->SetDatabaseName(m_oldDatabase);
    m_query->SetFilter(m_oldFilter);
    // The prompt list is restored last, so it also overrides any prefix rewriting the rename just
    // did.
    if (TRuntimeDatamodule *module = moduleOf(m_query))
        module->SetParamPromptList(m_oldPrompts);
}

void TBDEQueryEditForm::reject()
{
    // Restores before closing so the query is back in its old state by the time the caller sees
    // Rejected.
    restore();
    QDialog::reject();
}

// --- TBDETableEditForm -----------------------------------------------------------------------------------------

TBDETableEditForm::TBDETableEditForm(TTable *table, const TDataSetupSettings &settings, QWidget *parent)
    : TDatasetEditFormBase(table, settings, parent), m_table(table)
{
    setObjectName(QStringLiteral("BDETableEditForm"));
    setWindowTitle(QStringLiteral("Tabel"));
    // Working copies; the table gets them only on OK.
    m_masterFields = table->MasterFields();
    m_detailFields = table->IndexFieldNames();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    buildCommon(form, table->DatabaseName());
    m_tableName = new QComboBox(this);
    m_tableName->setObjectName(QStringLiteral("TableCombo"));
    m_tableName->setEditable(true);
    m_tableName->setCurrentText(table->TableName());
    m_browse = new QPushButton(QStringLiteral("..."), this);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(m_tableName, 1);
    tableRow->addWidget(m_browse);
    // The rows from buildCommon are name 0, database 1, master 2, filter 3. Table at 2 and index
    // at 3 push master to 4 and filter to 5, so the link row at 5 sits between master and filter.
    form->insertRow(2, QStringLiteral("&Tabelnaam:"), tableRow);
    m_index = new QComboBox(this);
    m_index->setObjectName(QStringLiteral("IndexCombo"));
    m_index->setEditable(true);
    m_index->addItem(QString());
    // IndexNames can throw for a table not yet chosen.
    try {
        m_index->addItems(table->IndexNames());
    } catch (const std::exception &) {
        // A table not yet chosen has no indexes to offer.
    }
    m_index->setCurrentText(table->IndexName());
    form->insertRow(3, QStringLiteral("&Index:"), m_index);
    // Shown as "m=d; m=d" and read-only; it changes only through the pair dialog.
    m_link = new QLineEdit(LinkPairs(m_masterFields, m_detailFields).join(QStringLiteral("; ")), this);
    m_link->setReadOnly(true);
    m_linkButton = new QPushButton(QStringLiteral("..."), this);
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(m_link, 1);
    linkRow->addWidget(m_linkButton);
    form->insertRow(5, QStringLiteral("&Koppelingsvelden"), linkRow);
    // Rows holding a layout get no buddy by themselves; without one the
    // label shows its "&".
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(tableRow)))
        label->setBuddy(m_tableName);
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(linkRow)))
        label->setBuddy(m_linkButton);
    layout->addLayout(form);
    auto *box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = box->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &TBDETableEditForm::BrowseTables);
    connect(m_linkButton, &QPushButton::clicked, this, [this] { EditLinkFields(); });
    resize(460, 280);
}

void TBDETableEditForm::BrowseTables()
{
    // Saved because clear() would also empty the editable text.
    const QString keep = m_tableName->currentText();
    m_tableName->clear();
    m_tableName->addItems(tableChoices(m_database->currentText(), m_settings));
    m_tableName->setCurrentText(keep);
}

bool TBDETableEditForm::EditLinkFields()
{
    // Linking needs a master with a dataset.
    TDataSource *master = chosenMaster();
    if (!master || !master->DataSet())
        return false;
    // An unopened table built from the typed database and table name, used only to list the detail
    // fields.
    TTable probe;
    probe.SetDatabaseName(m_database->currentText());
    probe.SetTableName(m_tableName->currentText());
    TDBSetupFieldlistForm form(fieldNamesOf(master->DataSet()), fieldNamesOf(&probe),
                               LinkPairs(m_masterFields, m_detailFields), this);
    // A cancelled pair dialog keeps the previous pairs.
    if (RunDialog(&form) != QDialog::Accepted)
        return false;
    m_masterFields = form.MasterFields();
    m_detailFields = form.DetailFields();
    m_link->setText(LinkPairs(m_masterFields, m_detailFields).join(QStringLiteral("; ")));
    return true;
}

bool TBDETableEditForm::ApplyToTable()
{
    if (!applyName())
        return false;
    m_table->Close();
    m_table->SetDatabaseName(m_database->currentText());
    m_table->SetTableName(m_tableName->currentText().trimmed());
    m_table->SetIndexName(m_index->currentText().trimmed());
    TDataSource *master = chosenMaster();
    m_table->SetMasterSource(master);
    // Without a master, the master fields are cleared and the index field names stay as they were.
    m_table->SetMasterFields(master ? m_masterFields : QString());
    m_table->SetIndexFieldNames(master ? m_detailFields : m_table->IndexFieldNames());
    m_table->SetFilter(m_filter->text());
    m_table->SetFiltered(!m_filter->text().trimmed().isEmpty());
    return true;
}

void TBDETableEditForm::accept()
{
    // There is no reject override, because nothing reaches the table before OK.
    if (ApplyToTable())
        QDialog::accept();
}

// --- TDBSetupForm ------------------------------------------------------------------------------------------------

TDBSetupForm::TDBSetupForm(TRuntimeComponentEditor &editor, const TDataSetupSettings &settings, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_settings(settings)
{
    setObjectName(QStringLiteral("DBSetupForm"));
    setWindowTitle(QStringLiteral("Datasets"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Hoofdtabel rapport"), this));
    m_main = new QComboBox(this);
    m_main->setObjectName(QStringLiteral("MainCombo"));
    layout->addWidget(m_main);
    layout->addWidget(new QLabel(QStringLiteral("Beschikbaar"), this));
    auto *row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DataSetList"));
    row->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    m_new = new QPushButton(QStringLiteral("&Nieuw"), this);
    m_properties = new QPushButton(QStringLiteral("Eigenschappen"), this);
    m_fields = new QPushButton(QStringLiteral("Velden"), this);
    m_delete = new QPushButton(QStringLiteral("Verwijder"), this);
    m_view = new QPushButton(QStringLiteral("&Bekijk data"), this);
    // The dataset buttons are visible only when dataset editing is allowed; Close always shows.
    for (QPushButton *b : {m_new, m_properties, m_fields, m_delete, m_view}) {
        buttons->addWidget(b);
        b->setVisible(settings.AllowDatasetEdit);
    }
    buttons->addStretch();
    m_close = new QPushButton(QStringLiteral("Sluiten"), this);
    buttons->addWidget(m_close);
    row->addLayout(buttons);
    layout->addLayout(row);

    auto *menu = new QMenu(m_new);
    for (TkrbaseDatasetInterface *kind : TkrbaseDatasetInterface::Kinds()) {
        // A guarded pointer, so a menu entry whose kind has been freed does nothing.
        QPointer<TkrbaseDatasetInterface> guarded(kind);
        menu->addAction(kind->MenuTitle(), this, [this, guarded] {
            if (guarded)
                NewDataSet(guarded);
        });
    }
    m_new->setMenu(menu);
    connect(m_properties, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(m_fields, &QPushButton::clicked, this, [this] { EditSelectedFields(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_view, &QPushButton::clicked, this, &TDBSetupForm::ViewSelected);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(m_main, &QComboBox::currentIndexChanged, this, &TDBSetupForm::mainChosen);
    fill();
    resize(560, 360);
}

void TDBSetupForm::fill()
{
    // Rebuilding the combo emits currentIndexChanged. m_filling makes mainChosen ignore those
    // signals, so fill never changes the report's main dataset.
    m_filling = true;
    // The selection is kept as a pointer and re-selected after the rebuild; without one, the first
    // row is selected.
    TDataSet *selected = SelectedDataSet();
    m_dataSets.clear();
    m_list->clear();
    m_main->clear();
    m_main->addItem(QString());
    TCustomKorvelRep *report = m_editor.ParentControl();
    TDataSet *mainSet = report ? report->DataSet() : nullptr;
    if (TRuntimeDatamodule *module = m_editor.Datamodule()) {
        for (TDataSet *ds : module->DataSets()) {
            // m_dataSets matches the list rows one to one and the combo at index minus one, after
            // the empty first entry.
            m_dataSets << ds;
            TkrbaseDatasetInterface *kind = TkrbaseDatasetInterface::KindOf(ds);
            m_list->addItem(kind ? kind->DescribeDataSet(ds) : ds->objectName());
            m_main->addItem(ds->objectName());
            if (ds == mainSet)
                m_main->setCurrentIndex(m_main->count() - 1);
        }
    }
    if (selected)
        SelectDataSet(selected);
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_filling = false;
}

void TDBSetupForm::mainChosen(int index)
{
    if (m_filling)
        return;
    TCustomKorvelRep *report = m_editor.ParentControl();
    if (!report)
        return;
    // Index 0 means no main dataset; index i maps to m_dataSets[i-1].
    TDataSet *chosen = index > 0 && index - 1 < m_dataSets.size() ? m_dataSets[index - 1].data() : nullptr;
    if (report->DataSet() != chosen) {
        report->SetDataSet(chosen);
        changed();
    }
}

void TDBSetupForm::changed()
{
    // The flag EditDatasets returns through Changed().
    m_changed = true;
    m_editor.SetModified(true);
    if (m_settings.ShowStatus)
        m_settings.ShowStatus(DataSetupNotUndoableText());
}

TDataSet *TDBSetupForm::SelectedDataSet() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_dataSets.size() ? m_dataSets[row].data() : nullptr;
}

void TDBSetupForm::SelectDataSet(TDataSet *dataSet)
{
    // A dataset not in the list leaves the selection unchanged.
    for (int i = 0; i < m_dataSets.size(); ++i)
        if (m_dataSets[i] == dataSet)
            m_list->setCurrentRow(i);
}

TDataSet *TDBSetupForm::NewDataSet(TkrbaseDatasetInterface *kind)
{
    TRuntimeDatamodule *module = m_editor.Datamodule();
    if (!kind || !module)
        return nullptr;
    TDataSet *dataSet = nullptr;
    try {
        // The new dataset is edited as new (true). A cancel deletes it, and its data source is
        // only created once the edit is accepted.
        dataSet = kind->CreateDataSet(module);
        if (!kind->EditDataSetNamed(module, dataSet, true)) {
            delete dataSet;
            fill();
            return nullptr;
        }
        kind->CreateDataSource(dataSet);
    } catch (const EDatasetKindError &e) {
        delete dataSet;
        userPrompt().message(this, windowTitle(), e.Message(), UserPrompt::Icon::Error);
        return nullptr;
    }
    changed();
    fill();
    SelectDataSet(dataSet);
    return dataSet;
}

bool TDBSetupForm::EditSelected()
{
    TDataSet *dataSet = SelectedDataSet();
    TkrbaseDatasetInterface *kind = TkrbaseDatasetInterface::KindOf(dataSet);
    if (!dataSet || !kind)
        return false;
    bool edited = false;
    try {
        edited = kind->EditDataSetNamed(m_editor.Datamodule(), dataSet, false);
    } catch (const EDatasetKindError &e) {
        userPrompt().message(this, windowTitle(), e.Message(), UserPrompt::Icon::Error);
        return false;
    }
    if (edited)
        changed();
    // Refilled whether or not anything changed, so names and descriptions match the datasets.
    fill();
    return edited;
}

bool TDBSetupForm::EditSelectedFields()
{
    TDataSet *dataSet = SelectedDataSet();
    if (!dataSet)
        return false;
    TFieldPropertyForm form(dataSet, m_settings, this);
    RunDialog(&form);
    if (form.Changed())
        changed();
    fill();
    return form.Changed();
}

bool TDBSetupForm::DeleteSelected()
{
    TDataSet *dataSet = SelectedDataSet();
    if (!dataSet)
        return false;
    TCustomKorvelRep *report = m_editor.ParentControl();
    const QStringList messages =
        m_settings.RuntimeMessages.isEmpty() ? DefaultDatasetupMessages() : m_settings.RuntimeMessages;
    // Passes the report's main dataset and the messages along. When DeleteDataSet returns false,
    // no change is recorded.
    if (!DeleteDataSet(dataSet, report ? report->DataSet() : nullptr, messages))
        return false;
    changed();
    fill();
    return true;
}

void TDBSetupForm::ViewSelected()
{
    TDataSet *dataSet = SelectedDataSet();
    const QStringList messages =
        m_settings.RuntimeMessages.isEmpty() ? DefaultDatasetupMessages() : m_settings.RuntimeMessages;
    // Nothing is shown unless OpenDataSet succeeds.
    if (!dataSet || !OpenDataSet(dataSet, messages))
        return;
    QDialog view(this);
    view.setObjectName(QStringLiteral("DataViewForm"));
    view.setWindowTitle(dataSet->objectName());
    auto *layout = new QVBoxLayout(&view);
    // The local source is destroyed before view, so the grid is detached from it below while both
    // still exist.
    TDataSource source;
    source.SetDataSet(dataSet);
    auto *grid = new TDBGrid(nullptr, &view);
    grid->setObjectName(QStringLiteral("DataGrid"));
    grid->SetDataSource(&source);
    layout->addWidget(grid);
    auto *close = new QPushButton(QStringLiteral("Sluiten"), &view);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, &view, &QDialog::accept);
    view.resize(640, 400);
    RunDialog(&view);
    grid->SetDataSource(nullptr);
    fill();
}

void TDBSetupForm::done(int result)
{
    // Field labels on the report show the fields' display labels, which
    // the dialogs may have changed.
    if (TCustomKorvelRep *report = m_editor.ParentControl()) {
        // Runs on every way the dialog closes, since done is shared by accept and reject. A lookup
        // that throws or finds nothing leaves the caption as it was.
        for (TKRDBText *text : report->findChildren<TKRDBText *>()) {
            if (!text->DataSet() || text->DataField().isEmpty())
                continue;
            TField *field = nullptr;
            try {
                field = text->DataSet()->FindField(text->DataField());
            } catch (const std::exception &) {
                field = nullptr;
            }
            if (field)
                text->SetCaption(field->DisplayLabel());
        }
    }
    QDialog::done(result);
}

// --- TDataSetupEditor -------------------------------------------------------------------------------------------------

TDataSetupEditor::TDataSetupEditor(TRuntimeComponentEditor &editor, TDataSetupSettings settings)
    : m_editor(editor), m_settings(std::move(settings))
{
    // Without a caller-supplied expander, %% text expands against this editor's report and data
    // module.
    if (!m_settings.ExpandSQL)
        m_settings.ExpandSQL = ReportSqlExpander(editor);
}

TDataSetupEditor::~TDataSetupEditor()
{
    // Clears only kinds that still point at this editor, leaving another editor's attachment
    // alone.
    for (TkrbaseDatasetInterface *kind : TkrbaseDatasetInterface::Kinds())
        if (kind->RuntimeEditor() == this)
            kind->SetRuntimeEditor(nullptr);
}

void TDataSetupEditor::AttachToKinds()
{
    // Replaces whatever editor each kind had.
    for (TkrbaseDatasetInterface *kind : TkrbaseDatasetInterface::Kinds())
        kind->SetRuntimeEditor(this);
}

bool TDataSetupEditor::EditDataSet(TkrbaseDatasetInterface &, Component *, TDataSet *dataSet, bool)
{
    // A TQuery is tried before a TTable; any other dataset type returns false without a dialog.
    if (auto *query = qobject_cast<TQuery *>(dataSet)) {
        TBDEQueryEditForm form(query, m_settings, m_parent);
        return RunDialog(&form) == QDialog::Accepted;
    }
    if (auto *table = qobject_cast<TTable *>(dataSet)) {
        TBDETableEditForm form(table, m_settings, m_parent);
        return RunDialog(&form) == QDialog::Accepted;
    }
    return false;
}

void TDataSetupEditor::Modified()
{
    // The data module is not in the undo snapshots: modified, no undo step.
    m_editor.SetModified(true);
    if (m_settings.ShowStatus)
        m_settings.ShowStatus(DataSetupNotUndoableText());
}

bool EditDatasets(TRuntimeComponentEditor &editor, const TDataSetupSettings &settings, QWidget *parent)
{
    TDataSetupEditor fallback(editor, settings);
    fallback.SetDialogParent(parent);
    // Only kinds without an editor borrow the stack-local fallback, and its destructor unhooks
    // them when this function returns.
    for (TkrbaseDatasetInterface *kind : TkrbaseDatasetInterface::Kinds())
        if (!kind->RuntimeEditor())
            kind->SetRuntimeEditor(&fallback);
    TDBSetupForm form(editor, settings, parent);
    RunDialog(&form);
    return form.Changed();
}

} // namespace korvel
