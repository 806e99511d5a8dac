#pragma once

#include <QString>

namespace korvel::sqlguard {

// Judges a report query before it runs. Every statement of the text counts
// (a leading ';' or a comment hides nothing); keywords are judged by where
// they stand, so a read-only WITH … SELECT replace(…) passes.
// Returns the offending keyword ("ATTACH", "DELETE", "PRAGMA" …), or an
// empty string when the text only reads.
QString firstWritingStatement(const QString &sql);

// The number of statements in the text that are not empty.
int statementCount(const QString &sql);

// Lets the SQLite engine itself refuse, while a statement is prepared, every
// action that is not reading: writes, ATTACH, DETACH, setting a PRAGMA and
// functions a report has no business calling (fts3_tokenizer,
// load_extension …). connection is the sqlite3 handle; nullptr does nothing.
class ReadOnlyScope
{
public:
    explicit ReadOnlyScope(void *connection);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

    // What the engine was asked for and refused, empty when nothing was.
    QString refused() const { return m_refused; }

private:
    static int authorize(void *self, int action, const char *a, const char *b, const char *, const char *);
    void *m_connection = nullptr;
    QString m_refused;
};

} // namespace korvel::sqlguard
