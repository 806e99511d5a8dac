#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The Dutch messages the data setup looks up by key, as "key=text" lines:
// GetQueryParamCaption, GetQueryParamPrompt, DefaultTableName, RenameError,
// "Fout bij activeren query", ErrorDeleteMainDatabase,
// DeleteDatabaseConfirmation and a few more. Readers and designers start
// their RuntimeMessages from this list.
QStringList DefaultDatasetupMessages();

// The text of key in messages, ignoring case; the key itself when the list
// has no such line (so a missing entry still shows something readable).
QString RuntimeMessage(const QStringList &messages, const QString &key);

// RuntimeMessage with its "%s" filled in.
QString RuntimeMessage(const QStringList &messages, const QString &key, const QString &argument);

} // namespace korvel
