#pragma once

#include "datasetup/datasetkinds.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace korvel {

class TCustomSQLDataSet;
class TDataSet;
class TDataSource;
class TKRDatabaseSettings;
class TQuery;
class TRuntimeComponentEditor;
class TRuntimeDatamodule;
class TTable;

// What the designer lets the user do in the data setup; the report
// designer fills it from its own settings.
struct TDataSetupSettings
{
    bool AllowDatasetEdit = true;
    bool AllowSQLEdit = true;
    bool AllowNewCalcFields = true;
    // Empty: every database the session knows.
    QStringList AvailableDatabaseNames;
    // Empty: every table of the database.
    QStringList AvailableTableNames;
    // Quoting of the query wizard; null: the designer's preset (no quotes
    // around names, ' around strings, % as wildcard).
    const TKRDatabaseSettings *SQLSettings = nullptr;
    // Empty: the data setup's Dutch messages.
    QStringList RuntimeMessages;
    // Told after every dataset change, for the window's status bar: the
    // change marks the report modified but cannot be undone.
    std::function<void(const QString &message)> ShowStatus;
    // Expands the %% expressions of an SQL text for the query to run; the
    // data setup fills it from the report being edited when empty.
    std::function<QString(const QString &sql)> ExpandSQL;
    // The designer's language file, for the query wizard's texts.
    QString LanguageFile;
};


// Query parameter data types as the parameter dialog names them, in list order.
QStringList ParamTypeNames();
TFieldType ParamTypeOfName(const QString &name);
QString ParamTypeName(TFieldType type);

// The link pairs as the link dialog edits them: "master=detail".
QStringList LinkPairs(const QString &masterFields, const QString &detailFields);

// --- "Parameters" ------------------------------------------------------------------------------------
class TQueryParamEditForm : public QDialog
{
    Q_OBJECT
public:
    enum Mode { FixedValue, AskBeforePrint, FromMaster };

    TQueryParamEditForm(TCustomSQLDataSet *query, TRuntimeDatamodule *module, QWidget *parent = nullptr);

    QListWidget *ParamList() const { return m_list; }
    QComboBox *TypeCombo() const { return m_type; }
    QRadioButton *ValueButton() const { return m_fixed; }
    QRadioButton *AskButton() const { return m_ask; }
    QRadioButton *MasterButton() const { return m_master; }
    QLineEdit *ValueEdit() const { return m_value; }
    QPushButton *OkButton() const { return m_ok; }

    // Writes the shown parameter's settings into the query.
    void ApplyCurrent();

private:
    void showParam(int row);

    TCustomSQLDataSet *m_query;
    TRuntimeDatamodule *m_module;
    QListWidget *m_list;
    QComboBox *m_type;
    QRadioButton *m_fixed;
    QRadioButton *m_ask;
    QRadioButton *m_master;
    QLineEdit *m_value;
    QPushButton *m_ok;
    int m_current = -1;
};

// --- link fields ---------------------------------------------------------------------------------------
class TDBSetupFieldlistForm : public QDialog
{
    Q_OBJECT
public:
    TDBSetupFieldlistForm(const QStringList &masterFields, const QStringList &detailFields,
                          const QStringList &pairs, QWidget *parent = nullptr);

    QListWidget *MasterList() const { return m_masterList; }
    QListWidget *DetailList() const { return m_detailList; }
    QListWidget *PairList() const { return m_pairs; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *ResetButton() const { return m_reset; }
    QPushButton *OkButton() const { return m_ok; }

    QString MasterFields() const;
    QString DetailFields() const;

private:
    QListWidget *m_masterList;
    QListWidget *m_detailList;
    QListWidget *m_pairs;
    QPushButton *m_add;
    QPushButton *m_reset;
    QPushButton *m_ok;
};

// --- the shared part of the table and query editors ----------------------------------------------
class TDatasetEditFormBase : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *NameEdit() const { return m_name; }
    QComboBox *DatabaseCombo() const { return m_database; }
    QComboBox *MasterCombo() const { return m_masterCombo; }
    QLineEdit *FilterEdit() const { return m_filter; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

protected:
    TDatasetEditFormBase(TDataSet *dataSet, const TDataSetupSettings &settings, QWidget *parent);
    // Name, database, master and filter rows, then the caller's own rows.
    void buildCommon(QFormLayout *form, const QString &databaseName);
    // The data source chosen as master, or nullptr.
    TDataSource *chosenMaster() const;
    // Renames; false (with the message shown) when the name is refused.
    bool applyName();
    QStringList messages() const;

    TDataSet *m_dataSet;
    const TDataSetupSettings &m_settings;
    QLineEdit *m_name = nullptr;
    QComboBox *m_database = nullptr;
    QComboBox *m_masterCombo = nullptr;
    QLineEdit *m_filter = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QPointer<TDataSource>> m_masters;
};

// --- "Query" -------------------------------------------------------------------------------------------
class TBDEQueryEditForm : public TDatasetEditFormBase
{
    Q_OBJECT
public:
    TBDEQueryEditForm(TQuery *query, const TDataSetupSettings &settings, QWidget *parent = nullptr);

    QPlainTextEdit *SqlEdit() const { return m_sql; }
    QPushButton *ParamsButton() const { return m_params; }
    QPushButton *WizardButton() const { return m_wizard; }
    QPushButton *AssistantButton() const { return m_assistant; }

    // The buttons' work, callable directly.
    bool EditParameters();
    bool RunWizard();
    bool RunSqlFieldAssistant();
    // Writes the dialog into the query; false keeps the dialog open.
    bool ApplyToQuery();

    void accept() override;
    void reject() override;

private:
    void takeSqlIntoQuery();
    QString runnableSql() const;
    void restore();

    TQuery *m_query;
    QPlainTextEdit *m_sql;
    QPushButton *m_params;
    QPushButton *m_wizard;
    QPushButton *m_assistant;
    // What the query was, for Afbreken.
    QStringList m_oldSql;
    class TParams *m_oldParams;
    QPointer<TDataSource> m_oldMaster;
    QString m_oldDatabase;
    QString m_oldFilter;
    QString m_oldName;
    QStringList m_oldPrompts;
};

// --- table editor ---------------------------------------------------------------------------------------
class TBDETableEditForm : public TDatasetEditFormBase
{
    Q_OBJECT
public:
    TBDETableEditForm(TTable *table, const TDataSetupSettings &settings, QWidget *parent = nullptr);

    QComboBox *TableCombo() const { return m_tableName; }
    QPushButton *BrowseButton() const { return m_browse; }
    QComboBox *IndexCombo() const { return m_index; }
    QLineEdit *LinkEdit() const { return m_link; }
    QPushButton *LinkButton() const { return m_linkButton; }

    // Lists the tables of the chosen database in the table list.
    void BrowseTables();
    // The link dialog for the chosen master; true when confirmed.
    bool EditLinkFields();
    bool ApplyToTable();
    void accept() override;

private:
    TTable *m_table;
    QComboBox *m_tableName;
    QPushButton *m_browse;
    QComboBox *m_index;
    QLineEdit *m_link;
    QPushButton *m_linkButton;
    QString m_masterFields;
    QString m_detailFields;
};

// --- "Datasets" -----------------------------------------------------------------------------------------
class TDBSetupForm : public QDialog
{
    Q_OBJECT
public:
    TDBSetupForm(TRuntimeComponentEditor &editor, const TDataSetupSettings &settings, QWidget *parent = nullptr);

    QComboBox *MainCombo() const { return m_main; }
    QListWidget *DataSetList() const { return m_list; }
    QPushButton *NewButton() const { return m_new; }
    QPushButton *PropertiesButton() const { return m_properties; }
    QPushButton *FieldsButton() const { return m_fields; }
    QPushButton *DeleteButton() const { return m_delete; }
    QPushButton *ViewButton() const { return m_view; }
    QPushButton *CloseButton() const { return m_close; }

    // The buttons' work on the selected dataset.
    TDataSet *NewDataSet(TkrbaseDatasetInterface *kind);
    bool EditSelected();
    bool EditSelectedFields();
    bool DeleteSelected();
    void ViewSelected();
    TDataSet *SelectedDataSet() const;
    void SelectDataSet(TDataSet *dataSet);

    bool Changed() const { return m_changed; }
    void done(int result) override;

private:
    void fill();
    void mainChosen(int index);
    void changed();

    TRuntimeComponentEditor &m_editor;
    const TDataSetupSettings &m_settings;
    QComboBox *m_main;
    QListWidget *m_list;
    QPushButton *m_new;
    QPushButton *m_properties;
    QPushButton *m_fields;
    QPushButton *m_delete;
    QPushButton *m_view;
    QPushButton *m_close;
    QList<QPointer<TDataSet>> m_dataSets;
    bool m_changed = false;
    bool m_filling = false;
};

// The designer's side of the dataset kinds: their table and query editors,
// and every change marks the report modified. The data module is not part
// of the undo snapshots, so a dataset change leaves the undo list alone.
class TDataSetupEditor : public TKRDatasetEditor
{
public:
    TDataSetupEditor(TRuntimeComponentEditor &editor, TDataSetupSettings settings = {});
    ~TDataSetupEditor() override;

    bool EditDataSet(TkrbaseDatasetInterface &kind, Component *owner, TDataSet *dataSet, bool isNew) override;
    void Modified() override;

    TDataSetupSettings &Settings() { return m_settings; }
    TRuntimeComponentEditor &Editor() { return m_editor; }
    QWidget *DialogParent() const { return m_parent; }
    void SetDialogParent(QWidget *parent) { m_parent = parent; }

    // Attaches this editor to every live dataset kind.
    void AttachToKinds();

private:
    TRuntimeComponentEditor &m_editor;
    TDataSetupSettings m_settings;
    QPointer<QWidget> m_parent;
};

// "&Datasets...": the Datasets dialog over the report's data module. True
// when anything changed (the engine is then marked modified, without an
// undo step). Attaches a data-setup editor to the kinds while it runs when
// none is attached.
bool EditDatasets(TRuntimeComponentEditor &editor, const TDataSetupSettings &settings, QWidget *parent = nullptr);

// Shown where the designer tells the user the data setup cannot be undone.
QString DataSetupNotUndoableText();

} // namespace korvel
