/*
 * Builds a SELECT statement from a table, up to three sort fields and up to ten filter rows, and
 * runs the dialog in which the user picks them. TkrdQueryWizard::Execute opens a
 * TWizQueryEditForm. The form fills its table list from AvailableTables and preselects the table
 * named in the wizard's current SQL. Leaving the table page asks OnGetTableFields for that table's
 * fields and refills every field list. Statement turns the widgets' state into conditions and sort
 * pairs and passes them to BuildWizardStatement, with a TQueryWizardQuoting made from the wizard's
 * settings and driver. On OK, a refused value keeps the dialog open at its row; otherwise the
 * lines become the wizard's SQL.
 */
#include "designer/data/querywizard.h"

#include "designer/data/datasetupdialogs.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "platform/formatsettings.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Pairs a menu entry with its SQL operator. A row's Comparison is an index into kComparisons, so
// the form's combo boxes and BuildWizardStatement both depend on the order here.
struct Comparison { const char *entry; const char *sql; };
// Indexes 0 to 6 take a value, while 7 and 8 (IS NULL, IS NOT NULL) take none.
// BuildWizardStatement tests Comparison < 7 for this, so inserting or moving an entry shifts both
// the stored indexes and that threshold.
const Comparison kComparisons[] = {
    {"is gelijk aan", "="},
    {"is zoals", "LIKE"},
    {"is niet gelijk aan", "<>"},
    {"is kleiner dan", "<"},
    {"is kleiner dan of gelijk aan", "<="},
    {"is groter dan", ">"},
    {"groter dan of gelijk aan", ">="},
    {"is leeg.", "IS NULL"},
    {"is niet leeg.", "IS NOT NULL"},
};

// Encloses text in left/right, doubling the closing delimiter inside so
// the text cannot end the literal or the name early.
QString enclose(const QString &text, const QString &left, const QString &right)
{
    // With no delimiters at all, the text goes out unchanged and nothing is doubled.
    if (left.isEmpty() && right.isEmpty())
        return text;
    QString inner = text;
    // When only one delimiter is given, it also serves as the closing one. E.g. left "[" and right
    // "]" turn a]b into [a]]b]; left and right both "'" turn O'Neil into 'O''Neil'.
    const QString closing = right.isEmpty() ? left : right;
    inner.replace(closing, closing + closing);
    return left + inner + right;
}

// Searches by FieldName in list order. The returned pointer points into the list, so it is valid
// only while fields is unchanged; it is null when no field has that name.
const TkrdQueryWizardField *findField(const TkrdQueryWizardFields &fields, const QString &name)
{
    for (const TkrdQueryWizardField &f : fields)
        if (f.FieldName == name)
            return &f;
    return nullptr;
}

} // namespace

// Returns the entries in kComparisons order, so a combo box index equals a Comparison value.
QStringList QueryWizardComparisons()
{
    QStringList out;
    for (const Comparison &c : kComparisons)
        out << QString::fromUtf8(c.entry);
    return out;
}

// Indexes out of range, including -1 for no choice, give an empty operator.
QString QueryWizardOperator(int comparison)
{
    if (comparison < 0 || comparison >= int(std::size(kComparisons)))
        return {};
    return QString::fromLatin1(kComparisons[comparison].sql);
}

// --- TQueryWizardQuoting -----------------------------------------------------------------------------

TQueryWizardQuoting::TQueryWizardQuoting(const TKRDatabaseSettings *settings, const QSqlDriver *driver)
    : m_driver(driver)
{
    // Each slot takes the settings' value, or the delNoQuotes preset when there are no settings,
    // so every slot of m_values is filled either way.
    for (int i = 0; i < TKRDatabaseSettings::SlotCount; ++i) {
        const auto slot = TKRDatabaseSettings::Slot(i);
        m_values[i] = settings ? settings->Value(slot)
                               : TKRDatabaseSettings::PresetValue(TKRDatabaseSettings::delNoQuotes, slot);
    }
}

QString TQueryWizardQuoting::Table(const QString &name) const
{
    // A driver's own identifier escaping takes precedence over the settings' delimiters.
    if (m_driver)
        return m_driver->escapeIdentifier(name, QSqlDriver::TableName);
    // A string delimiter around a table name is a string, not a name, on
    // most databases; only true name delimiters are kept.
    const QString left = m_values[TKRDatabaseSettings::TableLeft];
    const QString right = m_values[TKRDatabaseSettings::TableRight];
    // E.g. if the table delimiters were both a single quote, 'ORDERS' would be a string; the name
    // is then written as "ORDERS" instead.
    if (left == QLatin1String("'") || right == QLatin1String("'"))
        return enclose(name, QStringLiteral("\""), QStringLiteral("\""));
    return enclose(name, left, right);
}

QString TQueryWizardQuoting::Field(const QString &name) const
{
    // Without a driver, field names take the field delimiters as set, with no single-quote
    // replacement like the one in Table.
    if (m_driver)
        return m_driver->escapeIdentifier(name, QSqlDriver::FieldName);
    return enclose(name, m_values[TKRDatabaseSettings::FieldLeft], m_values[TKRDatabaseSettings::FieldRight]);
}

// These field types go out unquoted. Every other type, including ftUnknown, is quoted with the
// string or date delimiters.
bool TQueryWizardQuoting::IsNumberType(TFieldType type)
{
    switch (type) {
    case ftInteger: case ftSmallint: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

std::optional<QString> TQueryWizardQuoting::Value(const QString &text, TFieldType type, bool like) const
{
    QString value = text;
    // The wildcard slot is appended before any quoting. E.g. with % in that slot, abc becomes
    // 'abc%' under LIKE.
    if (like)
        value += m_values[TKRDatabaseSettings::WildcardSlot];
    if (IsNumberType(type) && !like) {
        // Only a plain number may stand unquoted (no exponent, no "inf"); a
        // Dutch decimal comma is taken too.
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
        // E.g. " 3,5 " is trimmed, matches and returns 3.5. "1e3", "abc" and an empty text fail
        // and give nullopt, which the caller reports as a bad row.
        QString t = text.trimmed();
        if (!number.match(t).hasMatch())
            return std::nullopt;
        return t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // LIKE compares text, so its pattern is a string even on a number field.
    QString left, right;
    // Date, datetime and time fields use the date delimiters. Anything else, including a number
    // field under LIKE, uses the string delimiters.
    if (type == ftDate || type == ftDateTime || type == ftTime) {
        left = m_values[TKRDatabaseSettings::DateLeft];
        right = m_values[TKRDatabaseSettings::DateRight];
    } else {
        left = m_values[TKRDatabaseSettings::StringLeft];
        right = m_values[TKRDatabaseSettings::StringRight];
    }
    // A value must never be spliced in bare: without delimiters it is still
    // written as a string literal.
    if (left.isEmpty() && right.isEmpty()) {
        left = QStringLiteral("'");
        right = QStringLiteral("'");
    }
    // enclose doubles the closing delimiter, so a quote typed into the value cannot end the
    // literal.
    return enclose(value, left, right);
}

// --- statement --------------------------------------------------------------------------------------------

TQueryWizardStatement BuildWizardStatement(const QString &table, const QList<TQueryWizardCondition> &conditions,
                                           const QList<QPair<QString, bool>> &sortFields,
                                           const TkrdQueryWizardFields &fields, const TQueryWizardQuoting &quoting,
                                           bool withFilter, bool withSort)
{
    // The first line selects from the table aliased q1, so every field is written as q1.name. Each
    // kept condition follows as its own line, and the order-by line comes last.
    TQueryWizardStatement out;
    out.Lines << QStringLiteral("select * from ") + quoting.Table(table) + QStringLiteral(" q1");
    if (withFilter) {
        bool first = true;
        for (int i = 0; i < conditions.size(); ++i) {
            const TQueryWizardCondition &c = conditions[i];
            // Rows with no field or no comparison are skipped silently. They produce no line and
            // do not affect which line gets "where".
            if (c.FieldName.isEmpty() || c.Comparison < 0)
                continue;
            const QString op = QueryWizardOperator(c.Comparison);
            QString condition = QStringLiteral("(q1.") + quoting.Field(c.FieldName) + QLatin1Char(' ') + op;
            // Comparisons 7 and 8 (IS NULL, IS NOT NULL) take no value, so the row's value text is
            // ignored for them.
            if (c.Comparison < 7) {
                const TkrdQueryWizardField *f = findField(fields, c.FieldName);
                // A field missing from fields is quoted as a string. The LIKE flag makes a number
                // field's pattern quoted rather than checked.
                const auto value = quoting.Value(c.Value, f ? f->DataType : ftString, op == QLatin1String("LIKE"));
                if (!value) {
                    // Only the first refused row is recorded, and it is 1-based. Later rows are
                    // still processed, and every refused row is left out of Lines.
                    if (out.BadRow < 0)
                        out.BadRow = i + 1;
                    continue;
                }
                condition += QLatin1Char(' ') + *value;
            }
            condition += QLatin1Char(')');
            // The first emitted line opens with "where" whatever its connector says; later lines
            // use the connector stored on their own row. E.g. rows A, B (OrBefore) and C give
            // "where (A)", "or (B)", "and (C)". No grouping is added across rows, so the
            // database's usual precedence of AND over OR decides how they combine.
            const QString lead = first ? QStringLiteral("where ")
                                       : (c.OrBefore ? QStringLiteral("or ") : QStringLiteral("and "));
            out.Lines << lead + condition;
            first = false;
        }
    }
    if (withSort) {
        QStringList items;
        // Sort entries with an empty name are dropped. A true second member appends DESC;
        // ascending gets no keyword.
        for (const auto &s : sortFields)
            if (!s.first.isEmpty())
                items << QStringLiteral("q1.") + quoting.Field(s.first) + (s.second ? QStringLiteral(" DESC") : QString());
        // No order-by line is written when no sort field remains.
        if (!items.isEmpty())
            out.Lines << QStringLiteral("order by ") + items.join(QStringLiteral(", "));
    }
    return out;
}

QString WizardTableFromSQL(const QStringList &sql, const TKRDatabaseSettings &settings)
{
    // Lines are trimmed and joined with single spaces, so a FROM split across lines is still
    // found. The key is searched for in an upper-cased copy, and the name is then cut from the
    // original text at the position found.
    QStringList parts;
    for (const QString &l : sql)
        parts << l.trimmed();
    const QString text = parts.join(QLatin1Char(' ')).trimmed();
    const QString upper = text.toUpper();
    // The key is " FROM " followed by the left table delimiter. E.g. with [ as the left delimiter
    // it looks for " FROM [". The leading space means a statement that starts with FROM is not
    // matched.
    const QString key = QStringLiteral(" FROM ") + settings.TableDelimiterLeft();
    int at = upper.indexOf(key.toUpper());
    // Without a right delimiter, the name ends at the next space. E.g. "select * from Orders q1"
    // with no delimiters gives rest "Orders q1", which is cut at the space and becomes ORDERS.
    QString right = settings.TableDelimiterRight().isEmpty() ? QStringLiteral(" ") : settings.TableDelimiterRight();
    int skip = key.size();
    if (at < 0) {
        // The wizard itself quotes names the way the database does, which
        // need not be the settings' table delimiters: take a name quoted
        // that way, or bare, too.
        static const QRegularExpression named(QStringLiteral(" FROM ([\"`\\[]?)([^\"`\\]\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        // The pattern takes an optional opening double quote, backtick or bracket, then everything
        // up to the next such closing character or whitespace. E.g. select * from "Orders" q1
        // gives ORDERS.
        const QRegularExpressionMatch m = named.match(text);
        return m.hasMatch() ? m.captured(2).trimmed().toUpper() : QString();
    }
    const QString rest = text.mid(at + skip);
    // With a right delimiter, the name runs up to that delimiter's first occurrence after the key.
    const int end = rest.indexOf(right);
    // A statement that ends with the table name has nothing after it.
    const QString name = end >= 0 ? rest.left(end) : rest;
    return name.trimmed().toUpper();
}

// --- TkrdQueryWizard ------------------------------------------------------------------------------------------

TkrdQueryWizard::TkrdQueryWizard(QObject *parent) : QObject(parent), m_settings(new TKRDatabaseSettings(nullptr, this))
{
    // The settings start from the delNoQuotes delimiter type. The owner may change them through
    // SQLSettings before calling Execute.
    m_settings->SetDelimiterType(TKRDatabaseSettings::delNoQuotes);
}

namespace {
// The language file finds a text by its widget's name.
template <typename W>
W *named(W *widget, const QString &name)
{
    // Sets the object name and returns the same widget, so a label can be created, named and added
    // in one expression.
    widget->setObjectName(name);
    return widget;
}
} // namespace

bool TkrdQueryWizard::Execute(QWidget *parent)
{
    // The form lives on the stack for this call only. The language section is applied before the
    // dialog runs, so the replaced texts show from the start.
    TWizQueryEditForm form(*this, parent);
    if (!LanguageFile.isEmpty())
        ApplyLanguageSection(&form, LanguageFile, QStringLiteral("WizQueryEditForm"));
    if (RunDialog(&form) != QDialog::Accepted)
        return false;
    // SQL changes only on OK; on cancel it keeps its earlier lines.
    SQL = form.Result();
    return true;
}

// --- TWizQueryEditForm ------------------------------------------------------------------------------------------

TWizQueryEditForm::TWizQueryEditForm(TkrdQueryWizard &wizard, QWidget *parent) : QDialog(parent), m_wizard(wizard)
{
    setObjectName(QStringLiteral("WizQueryEditForm"));
    setWindowTitle(QStringLiteral("SQL Wizard"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Notebook1"));
    layout->addWidget(m_tabs);

    // Tabel
    m_tablePage = new QWidget;
    {
        auto *v = new QVBoxLayout(m_tablePage);
        v->addWidget(named(new QLabel(QStringLiteral("Tabel naam:"), m_tablePage), QStringLiteral("TableNameLabel")));
        m_table = new QComboBox(m_tablePage);
        m_table->setObjectName(QStringLiteral("TableNameComboBox"));
        v->addWidget(m_table);
        v->addStretch();
    }
    // Sorteer volgorde
    auto *sortPage = new QWidget;
    {
        auto *v = new QVBoxLayout(sortPage);
        v->addWidget(named(new QLabel(QStringLiteral("Selecteer de velden die gebruikt worden om de data te sorteren:"), sortPage),
                           QStringLiteral("SortLabel")));
        // Sets up three sort slots. Each has a field list whose blank first item means no field,
        // plus two radio buttons in one group box, so ascending and descending exclude each other
        // within a slot.
        for (int i = 0; i < 3; ++i) {
            auto *group = new QGroupBox(QStringLiteral("&%1. Index Veld:").arg(i + 1), sortPage);
            group->setObjectName(QStringLiteral("SortGroupBox%1").arg(i + 1));
            auto *h = new QHBoxLayout(group);
            m_sort[i] = new QComboBox(group);
            m_sort[i]->setObjectName(QStringLiteral("SortFieldComboBox%1").arg(i + 1));
            m_sort[i]->addItem(QString());
            m_asc[i] = new QRadioButton(QStringLiteral("&Oplopend"), group);
            m_desc[i] = new QRadioButton(QStringLiteral("&Dalend"), group);
            m_asc[i]->setObjectName(QStringLiteral("AscendingButton%1").arg(i + 1));
            m_desc[i]->setObjectName(QStringLiteral("DescendingButton%1").arg(i + 1));
            m_asc[i]->setChecked(true);
            h->addWidget(m_sort[i], 1);
            h->addWidget(m_asc[i]);
            h->addWidget(m_desc[i]);
            v->addWidget(group);
        }
        v->addStretch();
    }
    // Filter
    auto *filterPage = new QWidget;
    {
        auto *v = new QVBoxLayout(filterPage);
        v->addWidget(named(new QLabel(QStringLiteral("Set a filter if you don't want to use all data records for the report:"),
                                      filterPage),
                           QStringLiteral("FilterLabel")));
        auto *grid = new QGridLayout;
        grid->addWidget(named(new QLabel(QStringLiteral("Veld Naam:"), filterPage), QStringLiteral("FieldNameLabel")), 0, 0);
        grid->addWidget(named(new QLabel(QStringLiteral("Vergelijking:"), filterPage), QStringLiteral("CompareLabel")), 0, 1);
        grid->addWidget(named(new QLabel(QStringLiteral("Waarde:"), filterPage), QStringLiteral("ValueLabel")), 0, 2);
        // Filter row i sits at grid row 1 + 2i. Its connector sits at 2 + 2i, between row i and
        // row i + 1, which is why there are only nine connectors.
        for (int i = 0; i < 10; ++i) {
            m_field[i] = new QComboBox(filterPage);
            m_field[i]->setObjectName(QStringLiteral("FieldComboBox%1").arg(i + 1));
            // The blank first item means no field; conditions and KeepRowsInOrder test
            // currentIndex() > 0 for it.
            m_field[i]->addItem(QString());
            m_comp[i] = new QComboBox(filterPage);
            m_comp[i]->setObjectName(QStringLiteral("CompComboBox%1").arg(i + 1));
            m_comp[i]->addItems(QueryWizardComparisons());
            // Comparison and connector start with no choice (-1). KeepRowsInOrder picks the first
            // entry once the row has a field.
            m_comp[i]->setCurrentIndex(-1);
            m_value[i] = new QLineEdit(filterPage);
            m_value[i]->setObjectName(QStringLiteral("ValueEdit%1").arg(i + 1));
            grid->addWidget(m_field[i], 1 + 2 * i, 0);
            grid->addWidget(m_comp[i], 1 + 2 * i, 1);
            grid->addWidget(m_value[i], 1 + 2 * i, 2);
            if (i < 9) {
                m_boolOp[i] = new QComboBox(filterPage);
                m_boolOp[i]->setObjectName(QStringLiteral("BoolOpComboBox%1").arg(i + 1));
                m_boolOp[i]->addItems({QStringLiteral("EN"), QStringLiteral("OF")});
                m_boolOp[i]->setCurrentIndex(-1);
                grid->addWidget(m_boolOp[i], 2 + 2 * i, 0);
            }
            // Every change of a field choice repacks the rows.
            connect(m_field[i], &QComboBox::currentIndexChanged, this, [this] { KeepRowsInOrder(); });
        }
        v->addLayout(grid);
        v->addStretch();
    }
    // Bekijk SQL
    auto *sqlPage = new QWidget;
    m_sqlPage = sqlPage;
    {
        auto *v = new QVBoxLayout(sqlPage);
        m_memo = new QPlainTextEdit(sqlPage);
        m_memo->setObjectName(QStringLiteral("SQLMemo"));
        v->addWidget(m_memo);
    }
    // Bekijk data: nothing fills it; the wizard never opens a dataset.
    auto *previewPage = new QWidget;
    {
        auto *v = new QVBoxLayout(previewPage);
        v->addWidget(new QTableView(previewPage));
    }
    // E.g. the default Pages give four tabs (table, sort, filter and SQL) and no preview tab.
    const TkrdQueryWizard::TQueryWizardPages pages = wizard.Pages;
    if (pages & TkrdQueryWizard::qwpTable) m_tabs->addTab(m_tablePage, QStringLiteral("Tabel"));
    if (pages & TkrdQueryWizard::qwpSort) m_tabs->addTab(sortPage, QStringLiteral("Sorteer volgorde"));
    if (pages & TkrdQueryWizard::qwpFilter) m_tabs->addTab(filterPage, QStringLiteral("Filter"));
    if (pages & TkrdQueryWizard::qwpSQL) m_tabs->addTab(sqlPage, QStringLiteral("Bekijk SQL"));
    if (pages & TkrdQueryWizard::qwpPreview) m_tabs->addTab(previewPage, QStringLiteral("Bekijk data"));
    // Pages not added as tabs still get the dialog as parent, so they are deleted with it. Their
    // widgets stay readable by Statement and the accessors, and hiding them keeps them off screen.
    for (QWidget *page : {m_tablePage, sortPage, filterPage, sqlPage, previewPage})
        if (m_tabs->indexOf(page) < 0)
            page->setParent(this), page->hide();

    auto *box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    box->addButton(QStringLiteral("Afbreken"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first table is chosen by default. It is replaced by the table named in the existing SQL
    // if the list holds that name, compared without case because WizardTableFromSQL upper-cases
    // it.
    m_table->addItems(wizard.AvailableTables);
    if (m_table->count() > 0)
        m_table->setCurrentIndex(0);
    const QString fromSql = WizardTableFromSQL(wizard.SQL, *wizard.SQLSettings());
    if (!fromSql.isEmpty())
        for (int i = 0; i < m_table->count(); ++i)
            if (m_table->itemText(i).compare(fromSql, Qt::CaseInsensitive) == 0)
                m_table->setCurrentIndex(i);
    // Disables every row after the first until the row above it has a field.
    KeepRowsInOrder();
    // Connected last, so the tab changes made by addTab above do not reach tabChanged. m_lastTab
    // starts at 0 to match the first tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TWizQueryEditForm::tabChanged);
    resize(640, 520);
}

void TWizQueryEditForm::tabChanged(int index)
{
    // Field lists are refreshed when leaving the table page, judged by the previous tab. The SQL
    // page text is rebuilt on each visit. Edits made in the memo never reach the result, which
    // accept builds from the widgets.
    if (m_lastTab >= 0 && m_tabs->widget(m_lastTab) == m_tablePage)
        RefreshFieldLists();
    // By page, not by its text: the language file may rename the tab.
    if (m_tabs->widget(index) == m_sqlPage)
        m_memo->setPlainText(Statement().Lines.join(QLatin1Char('\n')));
    m_lastTab = index;
}

void TWizQueryEditForm::RefreshFieldLists()
{
    // The list is emptied first, so with no OnGetTableFields handler every field list ends up
    // holding only the blank item.
    m_fields.clear();
    if (m_wizard.OnGetTableFields)
        m_wizard.OnGetTableFields(m_table->currentText(), m_fields);
    // Blocks KeepRowsInOrder while the combo boxes are cleared and refilled, since each clear
    // fires currentIndexChanged. A single pass runs at the end instead.
    m_arranging = true;
    auto refill = [this](QComboBox *box) {
        const QString keep = box->currentText();
        box->clear();
        box->addItem(QString());
        for (const TkrdQueryWizardField &f : m_fields)
            box->addItem(f.DisplayText, f.FieldName);
        // The previous choice is kept by its display text. If the new table has no such field,
        // findText gives -1, which leaves the box with no current item, and that counts as no
        // field.
        box->setCurrentIndex(box->findText(keep));
    };
    for (QComboBox *box : m_sort)
        refill(box);
    for (QComboBox *box : m_field)
        refill(box);
    m_arranging = false;
    KeepRowsInOrder();
}

void TWizQueryEditForm::clearRow(int row)
{
    // Index 0 is the blank item. The last row has no connector, hence the row < 9 check.
    m_field[row]->setCurrentIndex(0);
    m_comp[row]->setCurrentIndex(-1);
    m_value[row]->clear();
    if (row < 9)
        m_boolOp[row]->setCurrentIndex(-1);
}

void TWizQueryEditForm::KeepRowsInOrder()
{
    // Re-entry guard, since the setCurrentIndex calls below fire currentIndexChanged, which calls
    // back here.
    if (m_arranging)
        return;
    m_arranging = true;
    auto hasField = [this](int row) { return m_field[row]->currentIndex() > 0; };
    // Walks the rows from the bottom up. Each empty row is filled by shifting every later row, up
    // to the last row with a field, up by one; that last slot is then cleared. E.g. with fields
    // only in rows 0, 2 and 3, i = 1 finds last = 3, rows 2 and 3 move to 1 and 2, and row 3 is
    // cleared.
    for (int i = 8; i >= 0; --i) {
        if (hasField(i))
            continue;
        int last = 9;
        while (last > i && !hasField(last))
            --last;
        if (last <= i)
            continue;
        for (int r = i; r < last; ++r) {
            m_field[r]->setCurrentIndex(m_field[r + 1]->currentIndex());
            m_comp[r]->setCurrentIndex(m_comp[r + 1]->currentIndex());
            m_value[r]->setText(m_value[r + 1]->text());
            if (r < 9 && r + 1 < 9)
                m_boolOp[r]->setCurrentIndex(m_boolOp[r + 1]->currentIndex());
        }
        clearRow(last);
    }
    // A row's comparison, value and following connector are enabled only when it has a field. The
    // next row's field list is enabled only once this row has one, so rows fill from the top. A
    // newly enabled row gets the first comparison and the first connector.
    for (int i = 0; i < 10; ++i) {
        const bool on = hasField(i);
        m_comp[i]->setEnabled(on);
        m_value[i]->setEnabled(on);
        if (on && m_comp[i]->currentIndex() < 0)
            m_comp[i]->setCurrentIndex(0);
        if (i < 9) {
            m_boolOp[i]->setEnabled(on);
            m_field[i + 1]->setEnabled(on);
            if (on && m_boolOp[i]->currentIndex() < 0)
                m_boolOp[i]->setCurrentIndex(0);
        }
    }
    m_arranging = false;
}

QList<TQueryWizardCondition> TWizQueryEditForm::conditions() const
{
    QList<TQueryWizardCondition> out;
    for (int i = 0; i < 10; ++i) {
        TQueryWizardCondition c;
        // The field name comes from item data, not the shown text. A blank or missing choice gives
        // an empty name, which BuildWizardStatement skips.
        c.FieldName = m_field[i]->currentIndex() > 0 ? m_field[i]->currentData().toString() : QString();
        c.Comparison = m_comp[i]->currentIndex();
        c.Value = m_value[i]->text();
        // Row i's connector is the combo above it, at index i - 1. Index 1 is OF, so a connector
        // left unset or set to EN gives "and".
        c.OrBefore = i > 0 && m_boolOp[i - 1]->currentIndex() == 1;
        out << c;
    }
    return out;
}

TQueryWizardStatement TWizQueryEditForm::Statement() const
{
    QList<QPair<QString, bool>> sort;
    // A sort slot on its blank item passes an empty name, which BuildWizardStatement drops; the
    // descending button sets the direction.
    for (int i = 0; i < 3; ++i)
        sort << qMakePair(m_sort[i]->currentIndex() > 0 ? m_sort[i]->currentData().toString() : QString(),
                          m_desc[i]->isChecked());
    // Quoting is rebuilt on each call from the wizard's current settings and driver.
    const TQueryWizardQuoting quoting(m_wizard.SQLSettings(), m_wizard.Driver);
    // Filter and sort lines are left out when their page is not among the wizard's Pages.
    return BuildWizardStatement(m_table->currentText(), conditions(), sort, m_fields, quoting,
                                m_wizard.Pages & TkrdQueryWizard::qwpFilter, m_wizard.Pages & TkrdQueryWizard::qwpSort);
}

void TWizQueryEditForm::accept()
{
    // The field lists follow the table even when the user never left its page.
    if (m_tabs->currentWidget() == m_tablePage)
        RefreshFieldLists();
    const TQueryWizardStatement statement = Statement();
    // BadRow is 1-based, hence the - 1 for the widget index. The filter page is switched to only
    // if it is a tab, and the dialog stays open.
    if (statement.BadRow > 0) {
        userPrompt().message(this, windowTitle(), QStringLiteral("Waarde is foutief voor geselecteerd veld!"),
                             UserPrompt::Icon::Error);
        if (m_tabs->indexOf(m_value[statement.BadRow - 1]->parentWidget()) >= 0)
            m_tabs->setCurrentWidget(m_value[statement.BadRow - 1]->parentWidget());
        m_value[statement.BadRow - 1]->setFocus();
        return;
    }
    // Result is set only when no value was refused.
    m_result = statement.Lines;
    QDialog::accept();
}

} // namespace korvel
