/*
 * Supplies the default data-setup message list and a lookup over "key=text" lines. A caller's own
 * list replaces the defaults as a whole, and lookups scan it in order, so the first matching key
 * wins.
 */
#include "datasetup/runtimemessages.h"

#include "expr/value.h"

namespace korvel {

QStringList DefaultDatasetupMessages()
{
    return {
        QStringLiteral("GetQueryParamCaption=Waarde voor %s"),
        QStringLiteral("GetQueryParamPrompt=Voer de waarde in voor %s :"),
        QStringLiteral("DefaultTableName=Tabel"),
        QStringLiteral("RenameError=Fout: Kan niet hernoemen naar %s !"),
        QStringLiteral("Fout bij activeren query=Fout bij activeren query"),
        QStringLiteral("Error activating query=Fout bij activeren van de query !"),
        QStringLiteral("ErrorDeleteMainDatabase=De hoofdtabel kan niet verwijderd, selecteer eerst een nieuwe hoofdtabel."),
        QStringLiteral("DeleteDatabaseConfirmation=Indien u deze tabel verwijderd, zullen alle rapportelementen die er "
                       "gebruik van maken onderbroken zijn.  Doorgaan ?"),
        QStringLiteral("Error opening database-query=Fout bij uitvoering van query %s"),
        QStringLiteral("Invalid value for datatype=Waarde is foutief voor geselecteerd veld!"),
        QStringLiteral("No SQL parameters=De SQL instructie heeft geen parameters !"),
    };
}

// The key is the text before the first '='. The text after it is returned whole, including any
// further '=' signs.
QString RuntimeMessage(const QStringList &messages, const QString &key)
{
    for (const QString &line : messages) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    // An empty list or an absent key returns the key itself.
    return key;
}

QString RuntimeMessage(const QStringList &messages, const QString &key, const QString &argument)
{
    // Passes the looked-up text, or the key itself when absent, to FormatMessage with the one
    // argument.
    return FormatMessage(RuntimeMessage(messages, key), {argument});
}

} // namespace korvel
