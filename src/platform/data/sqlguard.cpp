/*
 * Decides whether SQL text does anything besides reading, in two independent ways. On the text
 * side, skipQuotedOrComment and statements cut the text into per-statement token lists that carry
 * parenthesis depth. judge then looks at each statement's leading verb (after opening parentheses,
 * EXPLAIN [QUERY PLAN] or a WITH clause) and names the first writing keyword. On the engine side,
 * ReadOnlyScope installs an authorizer callback on an sqlite3 handle through
 * sqlite3_set_authorizer, found with dlsym, so SQLite itself denies non-reading actions while
 * preparing and the first refusal is recorded. The scope removes the callback in its destructor,
 * so it must outlive the prepare it guards.
 */
#include "platform/data/sqlguard.h"

#include <QList>
#include <QStringList>

#include <dlfcn.h>

namespace korvel::sqlguard {

namespace {

// depth lets later checks tell a statement's own keywords from those nested in subqueries or
// function calls. word separates names and keywords from punctuation and the "?" that stands for
// quoted text.
struct Token
{
    QString text;   // a word in upper case, or one punctuation character
    int depth = 0;  // parentheses open before the token, within its statement
    bool word = false;
};

using Statement = QList<Token>;

// '$' counts as part of a word, so a name such as a$b stays one token instead of splitting into a
// word, a punctuation token and another word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Skips the quoted text or comment that starts at i; returns the position
// after it, or i when nothing starts there.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
    // A line comment runs up to and including its newline; with no newline it takes the rest of
    // the text.
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    QChar close;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        close = c;
    else if (c == QLatin1Char('['))
        close = QLatin1Char(']');
    else
        return i;
    // Scans from just past the opening character. For 'it''s', at the second quote the next
    // character is also a quote, so j jumps two and the literal ends at the last quote.
    qsizetype j = i + 1;
    while (j < n) {
        if (sql.at(j) == close) {
            // A doubled quote stands for the quote itself.
            if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unclosed quote or bracket takes the rest of the text, so nothing after it becomes a
    // token.
    return n;
}

// The statements of the text, split at semicolons outside quotes and
// comments; quoted names and literals become the token "?".
QList<Statement> statements(const QString &sql)
{
    QList<Statement> out;
    Statement current;
    // depth counts open parentheses within the current statement and is reset at each semicolon,
    // so an unbalanced statement does not shift the depths of the next one.
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skipped = skipQuotedOrComment(sql, i);
        if (skipped != i) {
            // Comments leave no token. A quoted name or literal leaves one non-word "?", so a
            // quoted identifier such as "DELETE" is never read as a verb.
            if (c != QLatin1Char('-') && c != QLatin1Char('/'))
                current.append({QStringLiteral("?"), depth, false});
            i = skipped;
            continue;
        }
        // Empty statements, as from ";;" or a leading ';', are dropped, so statementCount does not
        // count them.
        if (c == QLatin1Char(';')) {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
            depth = 0;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            current.append({sql.mid(i, j - i).toUpper(), depth, true});
            i = j;
            continue;
        }
        // A closing parenthesis takes its opener's depth (clamped at zero for a stray one), and an
        // opening one keeps the outer depth, so both sides of a pair share one depth. In f(x),
        // both parentheses are at depth 0 and x is at depth 1.
        if (c == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        current.append({QString(c), depth, false});
        if (c == QLatin1Char('('))
            ++depth;
        ++i;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// Besides data and schema changes, transaction words such as BEGIN, COMMIT and SAVEPOINT are
// judged as writing.
const QStringList &writingVerbs()
{
    static const QStringList verbs = {
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),  QStringLiteral("DROP"),
        QStringLiteral("CREATE"),   QStringLiteral("ALTER"),     QStringLiteral("TRUNCATE"), QStringLiteral("MERGE"),
        QStringLiteral("REPLACE"),  QStringLiteral("UPSERT"),    QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),    QStringLiteral("VACUUM"),  QStringLiteral("REINDEX"),
        QStringLiteral("ANALYZE"),  QStringLiteral("BEGIN"),     QStringLiteral("COMMIT"),  QStringLiteral("END"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
    };
    return verbs;
}

// Pragmas that take an argument only to say what to list.
bool isListingPragma(const QString &name)
{
    // Compared in upper case, the form in which both the tokens and authorize's upper-cased
    // argument arrive.
    static const QStringList names = {
        QStringLiteral("TABLE_INFO"),     QStringLiteral("TABLE_XINFO"),   QStringLiteral("TABLE_LIST"),
        QStringLiteral("INDEX_LIST"),     QStringLiteral("INDEX_INFO"),    QStringLiteral("INDEX_XINFO"),
        QStringLiteral("FOREIGN_KEY_LIST"),
    };
    return names.contains(name);
}

QString judgePragma(const Statement &s, qsizetype start)
{
    // PRAGMA [schema.]name [= value | (value)]
    qsizetype i = start + 1;
    QString name = i < s.size() ? s.at(i).text : QString();
    // The check i + 2 < size makes sure a name follows the dot before it is taken.
    if (i + 2 < s.size() && s.at(i + 1).text == QLatin1String(".")) {
        i += 2;
        name = s.at(i).text;
    }
    // Only the first '=' or '(' after the name decides.
    for (qsizetype k = i + 1; k < s.size(); ++k) {
        if (s.at(k).text == QLatin1String("="))
            return QStringLiteral("PRAGMA");
        if (s.at(k).text == QLatin1String("("))
            return isListingPragma(name) ? QString() : QStringLiteral("PRAGMA");
    }
    return {};
}

// A SELECT … INTO makes a table on servers that allow it.
QString judgeSelect(const Statement &s, qsizetype start, int base)
{
    // Only an INTO at the statement's own depth counts; an INTO inside a subquery sits deeper and
    // is ignored.
    for (qsizetype k = start; k < s.size(); ++k)
        if (s.at(k).word && s.at(k).depth == base && s.at(k).text == QLatin1String("INTO"))
            return QStringLiteral("SELECT INTO");
    return {};
}

QString judge(const Statement &s)
{
    // Leading parentheses are skipped, so ((SELECT …)) is judged by its SELECT. base is that
    // verb's depth, against which nested keywords are told apart.
    qsizetype i = 0;
    while (i < s.size() && s.at(i).text == QLatin1String("("))
        ++i;
    if (i >= s.size())
        return {};
    const int base = s.at(i).depth;
    QString first = s.at(i).text;
    // EXPLAIN and EXPLAIN QUERY PLAN only describe the statement after them, so that statement is
    // judged instead.
    if (first == QLatin1String("EXPLAIN")) {
        ++i;
        if (i + 1 < s.size() && s.at(i).text == QLatin1String("QUERY") && s.at(i + 1).text == QLatin1String("PLAN"))
            i += 2;
        if (i >= s.size())
            return {};
        first = s.at(i).text;
    }
    if (first == QLatin1String("SELECT") || first == QLatin1String("VALUES"))
        return judgeSelect(s, i, base);
    if (first == QLatin1String("PRAGMA"))
        return judgePragma(s, i);
    if (first == QLatin1String("WITH")) {
        // The statement's own verb is the first one outside the parentheses
        // of the common table expressions.
        for (qsizetype k = i + 1; k < s.size(); ++k) {
            const Token &t = s.at(k);
            // CTE bodies sit deeper than base and are skipped. In WITH t AS (SELECT
            // replace(a,'x','y') FROM s) SELECT * FROM t, REPLACE is inside the parentheses. The
            // base-depth words are T, AS and then the final SELECT, which goes to judgeSelect.
            if (!t.word || t.depth != base)
                continue;
            if (t.text == QLatin1String("SELECT") || t.text == QLatin1String("VALUES"))
                return judgeSelect(s, k, base);
            if (writingVerbs().contains(t.text))
                return t.text;
        }
        return {};
    }
    // A statement whose first word is neither a reading form nor a listed verb returns empty here;
    // the engine authorizer is the other check.
    if (writingVerbs().contains(first))
        return first;
    return {};
}

} // namespace

// Every statement is judged, not only the first, so SELECT 1; DELETE FROM t still returns DELETE.
QString firstWritingStatement(const QString &sql)
{
    for (const Statement &s : statements(sql)) {
        const QString verb = judge(s);
        if (!verb.isEmpty())
            return verb;
    }
    return {};
}

// Counts the same non-empty statements the judge sees, so comments and empty ";;" add nothing.
int statementCount(const QString &sql)
{
    return int(statements(sql).size());
}

// --- the engine's own refusal ----------------------------------------------------------------

namespace {

// Action codes and results of the SQLite authorizer (sqlite3.h).
enum : int {
    // Only the codes this file names. authorize refuses every action code it does not list
    // explicitly.
    sqliteOk = 0,
    sqliteDeny = 1,
    sqlitePragma = 19,
    sqliteRead = 20,
    sqliteSelect = 21,
    sqliteFunction = 31,
    sqliteRecursive = 33,
};

using AuthorizerFn = int (*)(void *, int, const char *, const char *, const char *, const char *);
using SetAuthorizerFn = int (*)(void *, AuthorizerFn, void *);

// Looks up sqlite3_set_authorizer once and caches it. RTLD_NOLOAD first picks the library already
// in the process, with a plain load as fallback. A null result makes ReadOnlyScope do nothing.
SetAuthorizerFn setAuthorizer()
{
    static SetAuthorizerFn fn = [] {
        void *lib = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libsqlite3.so.0", RTLD_LAZY);
        return lib ? reinterpret_cast<SetAuthorizerFn>(dlsym(lib, "sqlite3_set_authorizer")) : nullptr;
    }();
    return fn;
}

// Functions that reach outside the query's data: raw pointers, extensions, files.
bool isForbiddenFunction(const char *name)
{
    // Compared in upper case against the function name the authorizer passes.
    static const QStringList names = {
        QStringLiteral("FTS3_TOKENIZER"), QStringLiteral("LOAD_EXTENSION"), QStringLiteral("READFILE"),
        QStringLiteral("WRITEFILE"),      QStringLiteral("EDIT"),           QStringLiteral("FTS5"),
    };
    return name && names.contains(QString::fromUtf8(name).toUpper());
}

} // namespace

// m_connection is set only once the authorizer has been installed, so the destructor clears only
// what this scope set.
ReadOnlyScope::ReadOnlyScope(void *connection)
{
    if (connection && setAuthorizer()) {
        m_connection = connection;
        setAuthorizer()(connection, &ReadOnlyScope::authorize, this);
    }
}

ReadOnlyScope::~ReadOnlyScope()
{
    // Passing a null callback removes the authorizer from the connection.
    if (m_connection)
        setAuthorizer()(m_connection, nullptr, nullptr);
}

// SQLite calls this for each action while a statement is prepared, and a deny makes that prepare
// fail. Only the first refusal is kept, so the message names what the engine met first.
int ReadOnlyScope::authorize(void *self, int action, const char *a, const char *b, const char *, const char *)
{
    auto *scope = static_cast<ReadOnlyScope *>(self);
    auto refuse = [scope](const QString &what) {
        if (scope->m_refused.isEmpty())
            scope->m_refused = what;
        return int(sqliteDeny);
    };
    switch (action) {
    // Reading tables and columns, the SELECT itself and recursive CTEs are allowed.
    case sqliteRead:
    case sqliteSelect:
    case sqliteRecursive:
        return sqliteOk;
    case sqliteFunction:
        return isForbiddenFunction(b) ? refuse(QString::fromUtf8(b)) : sqliteOk;
    case sqlitePragma:
        if (!b || isListingPragma(QString::fromUtf8(a).toUpper()))
            return sqliteOk;
        return refuse(QStringLiteral("PRAGMA"));
    case 9:
        return refuse(QStringLiteral("DELETE"));
    case 18:
        return refuse(QStringLiteral("INSERT"));
    case 23:
        return refuse(QStringLiteral("UPDATE"));
    case 24:
        return refuse(QStringLiteral("ATTACH"));
    case 25:
        return refuse(QStringLiteral("DETACH"));
    // Every action code not listed above is refused with one generic word.
    default:
        return refuse(QStringLiteral("wijziging"));
    }
}

} // namespace korvel::sqlguard
