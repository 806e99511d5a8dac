/*
 * Runs SQL for the datasets on a TADOConnection through QtSql, turning result columns into field
 * definitions and reading rows into a TRowStore. Every select passes prepare with three read-only
 * checks: the keyword judge from sqlguard, SQLite's authorizer held by a ReadOnlyScope over
 * prepare and run, and sqlite3_stmt_readonly on the prepared statement. Column types come from
 * ODBC type codes, from SQLite declared types fetched through dlsym, or from Qt value types, and
 * columns still unknown are settled from the values read. On SQLite a long result is read one
 * window at a time by a LiveRows handed over in result.more after a wrapping count query gives the
 * total. Reading ends in EDatabaseError at the row limit, on cancel, or when memory runs out.
 */
#include "platform/data/sqlrunner.h"

#include <algorithm>
#include <limits>

#include "platform/data/adoconnection.h"
#include "platform/data/rowreading.h"
#include "platform/data/sqlguard.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>
#include <dlfcn.h>

namespace korvel::sqlrunner {

namespace {

// The declared column types of a SQLite statement say more than Qt passes
// on (VARCHAR(50), DATETIME), so ask SQLite itself through the library Qt
// already loaded.
using DeclTypeFn = const char *(*)(void *, int);
using ReadOnlyFn = int (*)(void *);
using ColumnCountFn = int (*)(void *);
using ColumnName16Fn = const void *(*)(void *, int);

// Loaded once and cached in the static. RTLD_NOLOAD first finds the library already in use by Qt's
// driver; the handle is null when neither load works.
void *sqliteLibrary()
{
    static void *lib = [] {
        void *l = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return l ? l : dlopen("libsqlite3.so.0", RTLD_LAZY);
    }();
    return lib;
}

template <class Fn>
Fn sqliteFunction(const char *name)
{
    // Each caller caches the looked-up symbol in its own static. A missing library or symbol gives
    // null, and every caller then falls back.
    return sqliteLibrary() ? reinterpret_cast<Fn>(dlsym(sqliteLibrary(), name)) : nullptr;
}

ReadOnlyFn sqliteReadOnly()
{
    static const ReadOnlyFn fn = sqliteFunction<ReadOnlyFn>("sqlite3_stmt_readonly");
    return fn;
}

// QSqlResult::handle() wraps the raw statement pointer in a QVariant. The type-name check makes
// sure it is SQLite's before it is dereferenced, so other drivers give null.
void *sqliteStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// After the text has passed the keyword guard, SQLite's own verdict on the
// prepared statement catches what words alone cannot tell.
bool writesData(const QSqlQuery &query)
{
    // True only when SQLite reports the prepared statement as not read-only. Without a SQLite
    // statement or the function it returns false.
    if (void *stmt = sqliteStatement(query))
        if (ReadOnlyFn readOnly = sqliteReadOnly())
            return readOnly(stmt) == 0;
    return false;
}

// Same type-name check as for statements, here for the connection handle of the QSQLITE driver.
void *sqliteConnection(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

// what names the offending keyword when it is known; an empty what leaves the parenthesised part
// out of the message.
[[noreturn]] void refuseWriting(const QString &context, const QString &what)
{
    const QString named = what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what);
    throw EDatabaseError(QStringLiteral("%1: de SQL-opdracht bevat een opdracht die geen rijen teruggeeft maar gegevens wijzigt%2; "
                                        "zo'n opdracht wordt niet uitgevoerd bij het openen").arg(context, named));
}

DeclTypeFn sqliteDeclType()
{
    static const DeclTypeFn fn = sqliteFunction<DeclTypeFn>("sqlite3_column_decltype");
    return fn;
}

// Empty for non-SQLite queries, for columns SQLite gives no declared type (such as expressions),
// and when the function is missing. select treats empty as untyped.
QString declaredType(const QSqlQuery &query, int column)
{
    void *stmt = sqliteStatement(query);
    DeclTypeFn fn = sqliteDeclType();
    if (!stmt || !fn)
        return {};
    const char *t = fn(stmt, column);
    return t ? QString::fromLatin1(t) : QString();
}

// ODBC SQL type codes as QODBC reports them in QSqlField::typeID().
TFieldDef fieldDefFromOdbc(const QSqlField &f)
{
    TFieldDef def;
    def.Name = f.name();
    def.Required = f.requiredStatus() == QSqlField::Required;
    // A zero or negative driver length becomes 0, so the string cases fall back to 255 characters.
    const int len = f.length() > 0 ? f.length() : 0;
    switch (f.typeID()) {
    case 1: case 12: // CHAR, VARCHAR
        def.DataType = ftString; def.Size = len > 0 ? len : 255; break;
    case -8: case -9: // WCHAR, WVARCHAR
        def.DataType = ftWideString; def.Size = len > 0 ? len : 255; break;
    case -1: case -10: // LONGVARCHAR, WLONGVARCHAR: long strings of a known width are still strings
        // A WLONGVARCHAR of length 4000 becomes a wide string of size 4000. A length of 0 or 9000
        // makes it a memo.
        if (len > 0 && len <= 8000) {
            def.DataType = f.typeID() == -1 ? ftString : ftWideString;
            def.Size = len;
        } else {
            def.DataType = ftMemo;
        }
        break;
    case 2: case 3: // NUMERIC, DECIMAL
        // The field length is taken as the digit count and QSqlField::precision() as the digits
        // after the point. More than 18 digits selects ftFMTBcd.
        def.DataType = len > 18 ? ftFMTBcd : ftBCD; def.Precision = len; def.Size = std::max(0, f.precision()); break;
    case 5: case -6: def.DataType = ftSmallint; break;
    case 4: def.DataType = ftInteger; break;
    case -5: def.DataType = ftLargeint; break;
    case 6: case 7: case 8: def.DataType = ftFloat; break;
    case -7: def.DataType = ftBoolean; break;
    case 9: case 91: def.DataType = ftDate; break;
    case 10: case 92: case -154: def.DataType = ftTime; break;
    case 11: case 93: case -155: def.DataType = ftDateTime; break;
    case -2: def.DataType = ftBytes; def.Size = len; break;
    case -3: def.DataType = ftVarBytes; def.Size = len; break;
    case -4: def.DataType = ftBlob; break;
    // 38 characters, the braced text form of a GUID.
    case -11: def.DataType = ftGuid; def.Size = 38; break;
    default:
        def.DataType = ftUnknown;
    }
    return def;
}

// Used for drivers other than ODBC and SQLite when no declared type is known. Anything unmatched
// becomes a string sized by the field length, or 0 when unknown.
TFieldDef fieldDefFromMetaType(const QSqlField &f)
{
    TFieldDef def;
    def.Name = f.name();
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        def.DataType = ftInteger; break;
    case QMetaType::LongLong: case QMetaType::ULongLong: def.DataType = ftLargeint; break;
    case QMetaType::Double: case QMetaType::Float: def.DataType = ftFloat; break;
    case QMetaType::Bool: def.DataType = ftBoolean; break;
    case QMetaType::QDate: def.DataType = ftDate; break;
    case QMetaType::QTime: def.DataType = ftTime; break;
    case QMetaType::QDateTime: def.DataType = ftDateTime; break;
    case QMetaType::QByteArray: def.DataType = ftBlob; break;
    default: def.DataType = ftString; def.Size = f.length() > 0 ? f.length() : 0; break;
    }
    return def;
}

// Columns without a declared type (expressions, aggregates) take their type
// from the values, strings their size from the longest value.
class UntypedColumns
{
public:
    // m_seen gets one entry per flag and is indexed the same way, so callers must pass column
    // numbers below that size.
    explicit UntypedColumns(const std::vector<bool> &untyped) : m_untyped(untyped), m_seen(untyped.size()) {}

    bool any() const { return std::find(m_untyped.begin(), m_untyped.end(), true) != m_untyped.end(); }
    bool untyped(int column) const { return m_untyped[size_t(column)]; }

    // Nulls say nothing about type and are skipped. kind only grows, except bytes, which set it to
    // 4 outright. Values 3, 2.5 and 'abc' raise it to 1, 2 and then 3; a later integer leaves it
    // at 3.
    void see(int column, const QVariant &v)
    {
        if (v.isNull())
            return;
        Seen &s = m_seen[size_t(column)];
        switch (v.metaType().id()) {
        // beyondInt remembers whether any integer left the int range; a value of 3000000000 makes
        // the column ftLargeint.
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: {
            s.kind = std::max(s.kind, 1);
            const qint64 n = v.toLongLong();
            s.beyondInt = s.beyondInt || n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min();
            break;
        }
        case QMetaType::Double: case QMetaType::Float:
            s.kind = std::max(s.kind, 2); break;
        case QMetaType::QByteArray:
            s.kind = 4; break;
        // Every other type, dates and booleans included, counts as text, and its string length
        // feeds maxLen.
        default:
            s.kind = std::max(s.kind, 3);
            s.maxLen = std::max(s.maxLen, int(v.toString().size()));
        }
    }

    // Only flagged columns change. A column whose values were all null (kind 0) ends as a string
    // of size at least 1. Kind 3 with a longest value of 12 characters gives ftString of size 12.
    void settle(TFieldDefs &columns) const
    {
        for (int c = 0; c < columns.size(); ++c) {
            if (!m_untyped[size_t(c)])
                continue;
            TFieldDef &def = columns[c];
            const Seen &s = m_seen[size_t(c)];
            if (s.kind == 1) {
                def.DataType = s.beyondInt ? ftLargeint : ftInteger;
            } else if (s.kind == 2) {
                def.DataType = ftFloat;
            } else if (s.kind == 4) {
                def.DataType = ftBlob;
            } else if (def.DataType == ftUnknown || def.DataType == ftString) {
                def.DataType = ftString;
                def.Size = std::max({def.Size, s.maxLen, 1});
            }
        }
    }

private:
    struct Seen
    {
        int kind = 0; // 1 int, 2 float, 3 text, 4 bytes
        int maxLen = 0;
        bool beyondInt = false;
    };
    std::vector<bool> m_untyped;
    std::vector<Seen> m_seen;
};

// Prefers the driver's own text and falls back to Qt's combined text. A connection password of two
// or more characters is replaced by *** wherever it appears in the message.
[[noreturn]] void fail(const QString &context, const QSqlError &error, TADOConnection *connection)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    const QString password = connection ? connection->Plan().password : QString();
    if (password.size() >= 2)
        text.replace(password, QStringLiteral("***"));
    throw EDatabaseError(QStringLiteral("%1: %2").arg(context, text));
}

// Opens the connection when it is not yet connected, so every runner function accepts a configured
// but closed connection. A null connection raises.
QSqlDatabase databaseOf(TADOConnection *connection, const QString &context)
{
    if (!connection)
        throw EDatabaseError(QStringLiteral("%1: geen databaseverbinding ingesteld").arg(context));
    if (!connection->Connected())
        connection->Open();
    return connection->Database();
}

// The engine's own refusal of what is not reading, for as long as a
// read-only statement is prepared and run.
void *guardedConnection(TADOConnection *connection, bool readOnly)
{
    // Null for writes and for non-SQLite databases, which makes ReadOnlyScope do nothing.
    return readOnly ? sqliteConnection(connection->Database()) : nullptr;
}

// Prepares sql on query, refusing what would change data when readOnly
// (engineGuard: the scope made with guardedConnection).
void prepare(QSqlQuery &query, const QString &sql, const QString &context, TADOConnection *connection, bool readOnly,
             const sqlguard::ReadOnlyScope &engineGuard)
{
    // A blank text is refused before any check runs.
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: geen SQL-opdracht opgegeven").arg(context));
    if (readOnly) {
        const QString verb = sqlguard::firstWritingStatement(sql);
        if (!verb.isEmpty())
            refuseWriting(context, verb);
    }
    const bool sqlite = connection && connection->IsSqlite();
    // On SQLite a text with more than one non-empty statement is refused before preparing,
    // whatever its keywords are.
    if (sqlite && sqlguard::statementCount(sql) > 1)
        throw EDatabaseError(QStringLiteral("%1: de SQL-opdracht bevat meer dan één opdracht; "
                                            "er kan er maar één tegelijk worden uitgevoerd").arg(context));
    // The engine refuses on its own whatever the words did not show.
    if (!query.prepare(sql)) {
        // When the authorizer caused the failed prepare, the error names the refused action
        // instead of the driver's text.
        if (!engineGuard.refused().isEmpty())
            refuseWriting(context, engineGuard.refused());
        fail(context, query.lastError(), connection);
    }
    // The last of the three checks, made once the statement is prepared.
    if (readOnly && writesData(query))
        refuseWriting(context, QString());
}

// Values are bound by position, in the order of binds.
void runPrepared(QSqlQuery &query, const QVariantList &binds, const QString &context, TADOConnection *connection)
{
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec())
        fail(context, query.lastError(), connection);
}

void prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &binds, const QString &context,
                   TADOConnection *connection, bool readOnly)
{
    // The guard lives until this function returns, so the authorizer covers both the prepare and
    // the exec.
    const sqlguard::ReadOnlyScope engineGuard(guardedConnection(connection, readOnly));
    prepare(query, sql, context, connection, readOnly, engineGuard);
    runPrepared(query, binds, context, connection);
}

// A prepared SQLite statement already knows its columns. When each has a
// declared type, that is the whole description, and the statement need not
// run: a sorted or grouped query would otherwise be worked out in full only
// to be described. Names as Qt gives them after running (without quotes).
// False when a column has no declared type (its rows must tell) or SQLite
// cannot be asked.
bool describePrepared(const QSqlQuery &query, QList<TFieldDef> &columns)
{
    // Looked up once and cached in statics, like the other SQLite functions.
    static const auto columnCount = sqliteFunction<ColumnCountFn>("sqlite3_column_count");
    static const auto columnName = sqliteFunction<ColumnName16Fn>("sqlite3_column_name16");
    void *stmt = sqliteStatement(query);
    const DeclTypeFn declType = sqliteDeclType();
    if (!stmt || !columnCount || !columnName || !declType)
        return false;
    const int count = columnCount(stmt);
    // A statement without result columns is not described here. select then runs it and reports
    // that it returns no rows.
    if (count == 0)
        return false;
    QList<TFieldDef> described;
    for (int c = 0; c < count; ++c) {
        const char *declared = declType(stmt, c);
        const auto *name = static_cast<const char16_t *>(columnName(stmt, c));
        if (!declared || !*declared || !name)
            return false;
        TFieldDef def = fieldDefFromDeclaredType(QString::fromUtf16(name).remove(QLatin1Char('"')),
                                                 QString::fromLatin1(declared));
        // A single column whose declared type maps to ftUnknown makes the whole description fall
        // back to running the statement.
        if (def.DataType == ftUnknown)
            return false;
        // FieldNo is one-based, matching how select numbers its columns.
        def.FieldNo = c + 1;
        described.append(def);
    }
    columns = described;
    return true;
}

} // namespace

namespace {

[[noreturn]] void rowsBeyondLimit(const QString &context, qint64 limit)
{
    throw EDatabaseError(QStringLiteral("%1: de query geeft meer dan %2 rijen; het lezen is gestopt "
                                        "(KORVEL_MAX_ROWS)").arg(context).arg(limit));
}

[[noreturn]] void rowsBeyondMemory(const QString &context, qint64 rows)
{
    throw EDatabaseError(QStringLiteral("%1: onvoldoende geheugen om alle rijen te lezen (gestopt na %2 rijen)")
                             .arg(context).arg(rows));
}

[[noreturn]] void readingCancelled(const QString &context, qint64 rows)
{
    throw EDatabaseError(QStringLiteral("%1: het lezen van de rijen is afgebroken (na %2 rijen)").arg(context).arg(rows));
}

// Cancel is polled once every 1024 rows, at rows 1024, 2048 and so on, which keeps the row loop
// cheap.
constexpr qint64 rowsPerCancelCheck = 1024;

// A running statement and the rows read from it. A query that returns rows
// without end (a recursive CTE without a stop) must end in a message, not
// in a crash or a hang: by the run's Stop, by the row limit, or when memory
// runs out.
class LiveRows : public TRowSource
{
public:
    // Forward-only means rows cannot be revisited, which is why Read executes again to go back.
    LiveRows(const QSqlDatabase &db, const QString &context, TADOConnection *connection)
        : query(db), m_context(context), m_connection(connection)
    {
        query.setForwardOnly(true);
    }

    // Reads up to max rows (0: all that come); returns how many came.
    qint64 read(TRowStore &rows, qint64 max, UntypedColumns *untyped)
    {
        const int cols = rows.columnCount();
        const qint64 limit = rowreading::rowLimit();
        qint64 got = 0;
        try {
            while ((max == 0 || got < max) && query.next()) {
                // The check fires once a row beyond the limit has come: with a limit of 1000, the
                // 1001st row raises.
                if (limit > 0 && m_read >= limit)
                    rowsBeyondLimit(m_context, limit);
                for (int c = 0; c < cols; ++c) {
                    const QVariant v = query.value(c);
                    if (untyped)
                        untyped->see(c, v);
                    rows.append(v);
                }
                ++got;
                ++m_read;
                if (m_read % rowsPerCancelCheck == 0 && rowreading::cancelRequested())
                    readingCancelled(m_context, m_read);
            }
        } catch (const std::bad_alloc &) {
            outOfMemory(rows);
        }
        if (query.lastError().isValid()) {
            // SQLite's out-of-memory error is recognised by its text and handled like bad_alloc.
            if (query.lastError().databaseText().contains(QLatin1String("out of memory"), Qt::CaseInsensitive))
                outOfMemory(rows);
            fail(m_context, query.lastError(), m_connection);
        }
        return got;
    }

    // Reads onward from rows.rowCount(). The statement runs again when it was released or has
    // already passed that position, and the rows before it are stepped over. After a release with
    // 500 rows stored, Read executes, skips 500 rows, then appends up to count more.
    int Read(TRowStore &rows, int count) override
    {
        if (!m_connection || !m_connection->Connected())
            throw EDatabaseError(QStringLiteral("%1: de databaseverbinding is gesloten").arg(m_context));
        const qint64 from = rows.rowCount();
        if (!m_running || m_read > from) {
            if (!query.exec())
                fail(m_context, query.lastError(), m_connection);
            m_running = true;
            m_read = 0;
        }
        while (m_read < from) {
            if (!query.next()) {
                if (query.lastError().isValid())
                    fail(m_context, query.lastError(), m_connection);
                // The result ended before the stored row count, so there is nothing more to add.
                return 0;
            }
            ++m_read;
            if (m_read % rowsPerCancelCheck == 0 && rowreading::cancelRequested())
                readingCancelled(m_context, m_read);
        }
        // A negative count becomes 0, which reads all remaining rows.
        return int(read(rows, std::max(count, 0), nullptr));
    }

    // Ends the statement, so no read lock stays on the database while the
    // dataset stands open unwalked; the next Read runs it again.
    void release()
    {
        query.finish();
        m_running = false;
    }

    // Public so select can prepare and run the statement on it before handing the whole object
    // over as result.more.
    QSqlQuery query;

private:
    // Empties the store but keeps its column count, so the dataset is left with no rows rather
    // than a partial result.
    [[noreturn]] void outOfMemory(TRowStore &rows)
    {
        const int cols = rows.columnCount();
        rows.clear();
        rows.setColumnCount(cols);
        rowsBeyondMemory(m_context, m_read);
    }

    QString m_context;
    QPointer<TADOConnection> m_connection;
    qint64 m_read = 0;
    // Starts true because select has already executed the query before the first Read.
    bool m_running = true;
};

// Counts the rows of a long result with a second statement that returns
// only what the untyped columns need, so the rows can be read as they are
// walked. False when the statement cannot be wrapped so; then every row is
// read as before. The count stops as reading every row would have: at the
// row limit, on Stop, or when the rows would not fit in memory.
bool countRows(TADOConnection *connection, const QString &sql, const QVariantList &binds, const QString &context,
               int columns, UntypedColumns &untyped, qint64 bytesPerRow, qint64 &count)
{
    QString body = sql.trimmed();
    // Trailing semicolons would split the wrapped text into two statements, so they are removed.
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    QStringList names, wanted;
    QList<int> untypedColumns;
    for (int c = 0; c < columns; ++c) {
        names << QStringLiteral("korvel_c%1").arg(c + 1);
        if (untyped.untyped(c)) {
            wanted << names.last();
            untypedColumns << c;
        }
    }
    if (wanted.isEmpty())
        wanted << QStringLiteral("1");
    // Three columns with the second untyped give: WITH korvel_rows(korvel_c1,korvel_c2,korvel_c3)
    // AS (…) SELECT korvel_c2 FROM korvel_rows.
    const QString counting = QStringLiteral("WITH korvel_rows(%1) AS (\n%2\n) SELECT %3 FROM korvel_rows")
                                 .arg(names.join(QLatin1Char(',')), body, wanted.join(QLatin1Char(',')));
    QSqlQuery query(connection->Database());
    query.setForwardOnly(true);
    try {
        // Any refusal or error on the wrapper only means this route is unavailable; the caller
        // then reads every row.
        prepareAndRun(query, counting, binds, context, connection, true);
    } catch (const EDatabaseError &) {
        return false;
    }
    const qint64 limit = rowreading::rowLimit();
    // fitting is how many rows of the measured size fit in the free memory, capped below the int
    // maximum because totalRows is an int. A room of 104857600 at 200 bytes a row gives 524288.
    const qint64 fitting = std::min<qint64>(std::numeric_limits<int>::max() - 1,
                                            rowreading::memoryRoom() / std::max<qint64>(bytesPerRow, 1));
    count = 0;
    while (query.next()) {
        if (limit > 0 && count >= limit)
            rowsBeyondLimit(context, limit);
        if (count >= fitting)
            rowsBeyondMemory(context, count);
        // The wrapper's columns are the untyped ones in order, so query column i belongs to
        // untypedColumns[i]. Their values complete what the first window saw.
        for (int i = 0; i < untypedColumns.size(); ++i)
            untyped.see(untypedColumns.at(i), query.value(i));
        ++count;
        if (count % rowsPerCancelCheck == 0 && rowreading::cancelRequested())
            readingCancelled(context, count);
    }
    if (query.lastError().isValid())
        fail(context, query.lastError(), connection);
    return true;
}

} // namespace

// Maps a declared type by substring tests in a fixed order, so earlier tests win: BIGINT before
// INT, NCHAR before CHAR, plain TEXT before other TEXT forms. The argument list is taken off
// first. DECIMAL(10,2) gives base DECIMAL, a=10 and b=2, hence ftBCD with precision 10 and size 2.
TFieldDef fieldDefFromDeclaredType(const QString &name, const QString &declared)
{
    TFieldDef def;
    def.Name = name;
    const QString t = declared.trimmed().toUpper();
    // Matches the first (n), (n,m) or (MAX) in the type.
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+|MAX)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const QRegularExpressionMatch m = args.match(t);
    const bool max = m.hasMatch() && m.captured(1) == QLatin1String("MAX");
    const int a = m.hasMatch() && !max ? m.captured(1).toInt() : 0;
    const int b = m.hasMatch() ? m.captured(2).toInt() : 0;
    // base is the text before the parentheses, so NVARCHAR(50) is tested as NVARCHAR.
    const QString base = m.hasMatch() ? t.left(m.capturedStart()).trimmed() : t;

    if (base.isEmpty()) {
        def.DataType = ftUnknown;
    } else if (base.contains(QLatin1String("BIGINT"))) {
        def.DataType = ftLargeint;
    } else if (base.contains(QLatin1String("SMALLINT")) || base.contains(QLatin1String("TINYINT"))) {
        def.DataType = ftSmallint;
    } else if (base.contains(QLatin1String("INT"))) {
        def.DataType = ftInteger;
    } else if (base == QLatin1String("BIT") || base.startsWith(QLatin1String("BOOL"))) {
        def.DataType = ftBoolean;
    } else if (base.contains(QLatin1String("NCHAR")) || base.contains(QLatin1String("NVARCHAR"))) {
        if (max) def.DataType = ftMemo;
        else { def.DataType = ftWideString; def.Size = a > 0 ? a : 255; }
    } else if (base.contains(QLatin1String("CHAR"))) {
        if (max) def.DataType = ftMemo;
        else { def.DataType = base.startsWith(QLatin1String("CHAR")) ? ftFixedChar : ftString; def.Size = a > 0 ? a : 255; }
        // CHAR(n) is first marked fixed and then turned into a plain string, so CHAR and VARCHAR
        // both end as ftString.
        if (def.DataType == ftFixedChar)
            def.DataType = ftString;
    } else if (base == QLatin1String("TEXT") && !max) {
        // SQLite's ordinary string type (and what CREATE TABLE … AS SELECT
        // declares): a string as wide as an expression can use, so groups,
        // labels and expressions read it like any other string column.
        def.DataType = ftString;
        def.Size = a > 0 ? a : 255;
    } else if (base.contains(QLatin1String("TEXT")) || base.contains(QLatin1String("CLOB"))
               || base == QLatin1String("MEMO")) {
        def.DataType = ftMemo;
    } else if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) || base.contains(QLatin1String("DOUB"))
               || base == QLatin1String("NUM")) {
        // NUM: the numeric affinity CREATE TABLE … AS SELECT gives computed
        // and NUMERIC columns; its values are whole or floating numbers.
        def.DataType = ftFloat;
    } else if (base.contains(QLatin1String("MONEY"))) {
        def.DataType = ftBCD; def.Precision = 19; def.Size = 4;
    } else if (base.contains(QLatin1String("NUMERIC")) || base.contains(QLatin1String("DECIMAL"))) {
        def.Precision = a > 0 ? a : 18;
        def.Size = b;
        def.DataType = def.Precision > 18 ? ftFMTBcd : ftBCD;
    } else if (base.contains(QLatin1String("DATETIME")) || base.contains(QLatin1String("TIMESTAMP"))) {
        def.DataType = ftDateTime;
    } else if (base == QLatin1String("DATE")) {
        def.DataType = ftDate;
    } else if (base == QLatin1String("TIME")) {
        def.DataType = ftTime;
    } else if (base.contains(QLatin1String("IMAGE"))) {
        def.DataType = ftGraphic;
    } else if (base.contains(QLatin1String("BINARY"))) {
        def.DataType = max ? ftBlob : (base.startsWith(QLatin1String("VAR")) ? ftVarBytes : ftBytes);
        // BINARY without a length gets size 0.
        def.Size = a;
    } else if (base.contains(QLatin1String("BLOB"))) {
        def.DataType = ftBlob;
    } else if (base.contains(QLatin1String("UNIQUEIDENTIFIER")) || base == QLatin1String("GUID")) {
        def.DataType = ftGuid; def.Size = 38;
    } else {
        // Any other non-empty type becomes a 255-character string, so only an empty base gives
        // ftUnknown.
        def.DataType = ftString; def.Size = 255;
    }
    return def;
}

// Describes (describeOnly) or opens a read-only query and fills result. On SQLite a describe first
// tries describePrepared and returns without running when that succeeds. Otherwise the statement
// runs and its columns are typed. An open reads all rows, except on SQLite with a positive window:
// it reads window+1 rows and, if that many came, counts the rest and hands the live statement on.
void select(TADOConnection *connection, const QString &sql, const QVariantList &binds,
            TDataSet::TResult &result, bool describeOnly, const QString &context)
{
    QSqlDatabase db = databaseOf(connection, context);
    auto live = std::make_unique<LiveRows>(db, context, connection);
    QSqlQuery &query = live->query;
    // prepare is called on its own here so describePrepared can inspect the statement before it
    // runs. The guard also covers runPrepared within this block.
    if (describeOnly && connection->IsSqlite()) {
        const sqlguard::ReadOnlyScope engineGuard(guardedConnection(connection, true));
        prepare(query, sql, context, connection, true, engineGuard);
        if (describePrepared(query, result.columns)) {
            result.rows.setColumnCount(int(result.columns.size()));
            result.more.reset();
            result.totalRows = 0;
            return;
        }
        // Runs because some column had no declared type or SQLite could not be asked.
        runPrepared(query, binds, context, connection);
    } else {
        prepareAndRun(query, sql, binds, context, connection, true);
    }
    if (!query.isSelect())
        throw EDatabaseError(QStringLiteral("%1: de SQL-opdracht geeft geen rijen terug").arg(context));

    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    const bool odbc = db.driverName() == QLatin1String("QODBC");
    std::vector<bool> untypedFlags(cols, false);
    result.columns.clear();
    for (int c = 0; c < cols; ++c) {
        TFieldDef def;
        if (odbc) {
            def = fieldDefFromOdbc(rec.field(c));
        } else {
            const QString declared = declaredType(query, c);
            // On SQLite an empty declared type stays ftUnknown so the values settle it; other
            // non-ODBC drivers use the Qt field type.
            def = declared.isEmpty() ? TFieldDef{rec.fieldName(c), ftUnknown} : fieldDefFromDeclaredType(rec.fieldName(c), declared);
            if (declared.isEmpty() && db.driverName() != QLatin1String("QSQLITE"))
                def = fieldDefFromMetaType(rec.field(c));
        }
        def.FieldNo = c + 1;
        // Only columns still ftUnknown here are settled from values later.
        untypedFlags[c] = def.DataType == ftUnknown;
        result.columns.append(def);
    }
    UntypedColumns untyped(untypedFlags);
    // Several statements may run at once on SQLite, so there a long result
    // is read as it is walked.
    const int window = !describeOnly && connection->IsSqlite() ? rowreading::rowWindow() : 0;
    // When windowed, a segment is a quarter of the window and at least 1 row; a window of 1000
    // gives segments of 250 rows.
    result.rows.setColumnCount(cols, window > 0 ? std::max(1, window / 4) : TRowStore::kDefaultSegmentRows);
    result.more.reset();
    result.totalRows = 0;
    if (describeOnly) {
        // A description must give the types that opening gives, so untyped
        // columns (aggregates, expressions) are settled from the first rows.
        if (untyped.any()) {
            // At most 100 rows are read to settle the untyped columns.
            live->read(result.rows, 100, &untyped);
            result.rows.restart();
        }
    } else if (live->read(result.rows, window > 0 ? window + 1 : 0, &untyped) > window && window > 0) {
        // rowCount is at least window+1 here, so the division is defined; the added one keeps the
        // estimate above zero.
        const qint64 bytesPerRow = qint64(result.rows.bytesUsed()) / result.rows.rowCount() + 1;
        qint64 count = 0;
        if (countRows(connection, sql, binds, context, cols, untyped, bytesPerRow, count)) {
            // totalRows is never below the number of rows already stored.
            result.totalRows = int(std::max<qint64>(count, result.rows.rowCount()));
            // Released before handing over, so result.more runs the statement again at its next
            // Read.
            live->release();
            result.more = std::move(live);
        } else {
            // Counting failed, so the remaining rows are read now, after the window already
            // stored.
            live->read(result.rows, 0, &untyped);
        }
    }
    // Settled after all reading, so the types reflect every value seen, including those from the
    // count query.
    untyped.settle(result.columns);
}

// Runs without the read-only checks and returns QSqlQuery::numRowsAffected(), which is -1 when the
// driver cannot tell.
int execute(TADOConnection *connection, const QString &sql, const QVariantList &binds, const QString &context)
{
    QSqlDatabase db = databaseOf(connection, context);
    QSqlQuery query(db);
    prepareAndRun(query, sql, binds, context, connection, false);
    return query.numRowsAffected();
}

QStringList tableNames(TADOConnection *connection)
{
    QSqlDatabase db = databaseOf(connection, QStringLiteral("Tabellen"));
    QStringList names = db.tables(QSql::Tables);
    // The context word is used only in error messages; the names are sorted without regard to
    // case.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Plain names and schema.name pairs pass unchanged, as do names already starting with a double
// quote or a bracket. Anything else is wrapped in double quotes with inner quotes doubled, so my"t
// becomes "my""t".
QString quoteIdentifier(TADOConnection *connection, const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (plain.match(name).hasMatch())
        return name;
    if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('[')))
        return name;
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList indexNames(TADOConnection *connection, const QString &table)
{
    QSqlDatabase db = databaseOf(connection, table);
    QStringList names;
    if (connection->IsSqlite()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(connection, table))))
            while (q.next())
                names << q.value(1).toString();
    }
    const QSqlIndex primary = db.primaryIndex(table);
    // The primary index, when it has a name not already listed, goes first.
    if (!primary.isEmpty() && !primary.name().isEmpty() && !names.contains(primary.name()))
        names.prepend(primary.name());
    return names;
}

QStringList indexColumns(TADOConnection *connection, const QString &table, const QString &index)
{
    QSqlDatabase db = databaseOf(connection, table);
    QStringList cols;
    const QSqlIndex primary = db.primaryIndex(table);
    // Besides its own name, the primary index can be asked for by generic names, compared without
    // case.
    const bool wantsPrimary = index.compare(primary.name(), Qt::CaseInsensitive) == 0
                              || index.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0
                              || index.compare(QLatin1String("PRIMARY INDEX"), Qt::CaseInsensitive) == 0
                              || index.compare(QLatin1String("HOOFD INDEX"), Qt::CaseInsensitive) == 0;
    if (wantsPrimary) {
        for (int i = 0; i < primary.count(); ++i)
            cols << primary.fieldName(i);
        // An empty primary index falls through to the SQLite lookup under the same name.
        if (!cols.isEmpty())
            return cols;
    }
    if (connection->IsSqlite()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(connection, index))))
            while (q.next())
                cols << q.value(2).toString();
    }
    return cols;
}

} // namespace korvel::sqlrunner
