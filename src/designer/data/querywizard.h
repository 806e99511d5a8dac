#pragma once

#include "datasetup/databasesettings.h"
#include "platform/data/datatypes.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QSqlDriver>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace korvel {

struct TkrdQueryWizardField
{
    QString FieldName;
    TFieldType DataType = ftUnknown;
    QString DisplayText;
};
using TkrdQueryWizardFields = QList<TkrdQueryWizardField>;

// The comparison entries and their operators, by position.
QStringList QueryWizardComparisons();
QString QueryWizardOperator(int comparison);

// How the generated text quotes names and values. Names are quoted by the
// connection's driver when there is one (SQLite and SQL Server differ);
// otherwise by the settings' delimiters, with a delimiter inside a name
// doubled. Values always become literals: strings and dates enclosed and
// their delimiter doubled, numbers checked.
class TQueryWizardQuoting
{
public:
    explicit TQueryWizardQuoting(const TKRDatabaseSettings *settings = nullptr, const QSqlDriver *driver = nullptr);

    QString Table(const QString &name) const;
    QString Field(const QString &name) const;
    // nullopt when text is not a number for a number field.
    std::optional<QString> Value(const QString &text, TFieldType type, bool like) const;
    static bool IsNumberType(TFieldType type);

private:
    QString m_values[TKRDatabaseSettings::SlotCount];
    const QSqlDriver *m_driver;
};

struct TQueryWizardCondition
{
    QString FieldName;          // empty: no field
    int Comparison = -1;        // -1: none
    QString Value;
    bool OrBefore = false;      // the connector before this row is "OF"
};

struct TQueryWizardStatement
{
    QStringList Lines;
    // "Waarde is foutief voor geselecteerd veld!" with the row, when a value is refused.
    int BadRow = -1;
};

// The statement for a table, the condition rows (in order) and up to three
// sort fields (name, descending).
TQueryWizardStatement BuildWizardStatement(const QString &table, const QList<TQueryWizardCondition> &conditions,
                                           const QList<QPair<QString, bool>> &sortFields,
                                           const TkrdQueryWizardFields &fields, const TQueryWizardQuoting &quoting,
                                           bool withFilter = true, bool withSort = true);

// The table named after " FROM " in a statement, upper-cased; empty when none.
QString WizardTableFromSQL(const QStringList &sql, const TKRDatabaseSettings &settings);

class TWizQueryEditForm;

// The query wizard: builds a SELECT statement from a table, sort fields and
// conditions the user picks. It never opens a dataset; it asks its owner
// for a table's fields.
class TkrdQueryWizard : public QObject
{
    Q_OBJECT
public:
    enum TQueryWizardPage { qwpTable = 0x1, qwpSort = 0x2, qwpFilter = 0x4, qwpSQL = 0x8, qwpPreview = 0x10 };
    Q_DECLARE_FLAGS(TQueryWizardPages, TQueryWizardPage)

    explicit TkrdQueryWizard(QObject *parent = nullptr);

    QStringList AvailableTables;
    QStringList SQL;
    QString TableName;
    TQueryWizardPages Pages = TQueryWizardPages(qwpTable | qwpSort | qwpFilter | qwpSQL);
    TKRDatabaseSettings *SQLSettings() const { return m_settings; }
    // The connection's driver, for quoting names; may be null.
    const QSqlDriver *Driver = nullptr;
    std::function<void(const QString &table, TkrdQueryWizardFields &fields)> OnGetTableFields;
    // The designer's language file; its section "WizQueryEditForm" replaces
    // the window's texts. Empty: the built-in texts.
    QString LanguageFile;

    // Runs the window modally (through the data setup's dialog runner);
    // true on OK, and SQL then holds the new statement.
    bool Execute(QWidget *parent = nullptr);

private:
    TKRDatabaseSettings *m_settings;
};

// "SQL Wizard".
class TWizQueryEditForm : public QDialog
{
    Q_OBJECT
public:
    TWizQueryEditForm(TkrdQueryWizard &wizard, QWidget *parent = nullptr);

    QTabWidget *Pages() const { return m_tabs; }
    QComboBox *TableNameComboBox() const { return m_table; }
    QComboBox *SortFieldComboBox(int i) const { return m_sort[i - 1]; }
    QRadioButton *DescendingButton(int i) const { return m_desc[i - 1]; }
    QComboBox *FieldComboBox(int i) const { return m_field[i - 1]; }
    QComboBox *CompComboBox(int i) const { return m_comp[i - 1]; }
    QLineEdit *ValueEdit(int i) const { return m_value[i - 1]; }
    QComboBox *BoolOpComboBox(int i) const { return m_boolOp[i - 1]; }
    QPlainTextEdit *SQLMemo() const { return m_memo; }
    QPushButton *OkButton() const { return m_ok; }
    QWidget *SQLPage() const { return m_sqlPage; }

    // Leaving the table page.
    void RefreshFieldLists();
    // After a change of a filter field list.
    void KeepRowsInOrder();
    TQueryWizardStatement Statement() const;
    void accept() override;

    QStringList Result() const { return m_result; }

private:
    void tabChanged(int index);
    QList<TQueryWizardCondition> conditions() const;
    void clearRow(int row);

    TkrdQueryWizard &m_wizard;
    TkrdQueryWizardFields m_fields;
    QTabWidget *m_tabs;
    QComboBox *m_table;
    QComboBox *m_sort[3];
    QRadioButton *m_asc[3];
    QRadioButton *m_desc[3];
    QComboBox *m_field[10];
    QComboBox *m_comp[10];
    QLineEdit *m_value[10];
    QComboBox *m_boolOp[9];
    QPlainTextEdit *m_memo;
    QPushButton *m_ok;
    QWidget *m_tablePage = nullptr;
    QWidget *m_sqlPage = nullptr;
    int m_lastTab = 0;
    bool m_arranging = false;
    QStringList m_result;
};

} // namespace korvel
