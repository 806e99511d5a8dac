/*
 * Reads a table's field definitions for two query-editor tools. The SQL field assistant builds a
 * SELECT text and reports failures through userPrompt. The wizard helper returns the definitions
 * and turns any failure into an empty list. Both use a short-lived reader dataset only for
 * UpdateFieldDefs and never open it.
 */
#include "datasetup/sqlfieldassistant.h"

#include "datasetup/databasesettings.h"
#include "platform/data/bdedatasets.h"
#include "platform/userprompt.h"

namespace korvel {

namespace {

// The memo kinds the assistant wraps in a CAST.
bool isWideMemo(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob;
}

} // namespace

std::optional<QStringList> SqlFieldAssistantText(const QString &databaseName, const QString &tableName, QWidget *parent)
{
    const QString table = tableName.trimmed();
    if (table.isEmpty()) {
        userPrompt().message(parent, QStringLiteral("Controle gegevens"),
                             QStringLiteral("Voer eerst een geldige tabelnaam in en probeer opnieuw"),
                             UserPrompt::Icon::Warning);
        return std::nullopt;
    }
    try {
        // Stack-local, so the reader is freed on every path out, including through the catch
        // blocks.
        TTable reader;
        reader.SetDatabaseName(databaseName);
        reader.SetTableName(table);
        reader.UpdateFieldDefs();
        const TFieldDefs defs = reader.FieldDefs();
        // "SELECT " stands alone on the first line and the first field follows bare. Fields id and
        // memo note of table t give "SELECT ", "id", "   , CAST(note AS VARCHAR(254)) AS note",
        // "FROM t".
        QStringList lines{QStringLiteral("SELECT ")};
        for (qsizetype i = 0; i < defs.size(); ++i) {
            const QString &name = defs[i].Name;
            if (i == 0)
                lines << name;
            else if (isWideMemo(defs[i].DataType))
                lines << QStringLiteral("   , CAST(%1 AS VARCHAR(254)) AS %1").arg(name);
            else
                lines << QStringLiteral("   , ") + name;
        }
        lines << QStringLiteral("FROM ") + table;
        return lines;
    } catch (const EDatabaseError &e) {
        userPrompt().message(parent, QString(), e.Message(), UserPrompt::Icon::Error);
    } catch (const std::exception &e) {
        userPrompt().message(parent, QString(), QString::fromUtf8(e.what()), UserPrompt::Icon::Error);
    }
    return std::nullopt;
}

TFieldDefs QueryWizardTableFields(const QString &databaseName, const QString &tableName,
                                  const TKRDatabaseSettings &settings)
{
    // A blank table name returns empty without touching the database.
    if (tableName.trimmed().isEmpty())
        return {};
    try {
        TQuery reader;
        reader.SetDatabaseName(databaseName);
        // The delimiters from the settings wrap the table name as passed, untrimmed.
        reader.SetSQLText(QStringLiteral("select * from ") + settings.TableDelimiterLeft() + tableName
                          + settings.TableDelimiterRight());
        reader.UpdateFieldDefs();
        return reader.FieldDefs();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace korvel
