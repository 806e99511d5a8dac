// The text readers of the data layer (connection strings, SQL parameters,
// filters, display formats) on malformed input: an answer or a Dutch error,
// never a crash or a hang.

#include "platform/data/adoconnection.h"
#include "platform/data/displayformat.h"
#include "platform/data/filterexpression.h"
#include "platform/data/params.h"

#include <gtest/gtest.h>
#include <random>

using namespace korvel;

namespace {

// Builds a string of 0 to maxLength characters, each drawn uniformly from alphabet; an empty
// alphabet would make the pick range end at -1.
QString randomText(std::mt19937 &rng, const QString &alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString s;
    const int n = length(rng);
    for (int i = 0; i < n; ++i)
        s += alphabet.at(pick(rng));
    return s;
}

TEST(DataReaders, SurviveMalformedInput)
{
    // A fixed seed keeps every run on the same inputs, so a failure can be repeated.
    std::mt19937 rng(20261212);
    const QString sqlChars = QStringLiteral("ab:_ '\"[]-/*\n;=(){}\\,.0123é");
    const QString filterChars = QStringLiteral("ab_ '\"[]()*<>=!.-0123 andortisnul");
    const QString formatChars = QStringLiteral("0#.,;E+-e'\"dmyhnsztc/:ap %");
    for (int i = 0; i < 20000; ++i) {
        const QString sql = randomText(rng, sqlChars, 40);
        const ParsedSql parsed = parseSqlParams(sql);
        // Each placeholder the parser made adds one question mark beyond those already in the
        // input, so the difference must equal the number of names.
        EXPECT_EQ(parsed.positionalSql.count(QLatin1Char('?')) - sql.count(QLatin1Char('?')), parsed.names.size()) << sql.toStdString();

        const QString conn = randomText(rng, sqlChars, 60);
        (void)parseConnectionString(conn);
        const TConnectionPlan plan = planConnection(conn);
        // planConnection must give an error text or a Qt driver name; an empty answer on both
        // fails.
        EXPECT_TRUE(!plan.error.isEmpty() || !plan.qtDriver.isEmpty()) << conn.toStdString();

        const QString filter = randomText(rng, filterChars, 30);
        try {
            // The resolver knows only field a, as a string at index 0; any other name gets -1.
            auto f = FilterExpression::parse(filter, [](const QString &name, TFieldType &type) {
                type = ftString;
                return name.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0 ? 0 : -1;
            });
            (void)f->accepts([](int) { return QVariant(QStringLiteral("x")); });
        } catch (const EDatabaseError &e) {
            // A filter error is accepted only as EDatabaseError with the Dutch filter-error
            // prefix; any other exception escapes this catch and fails the test.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("Fout in filter"))) << e.Message().toStdString();
        }

        // The format readers only have to return; their results are discarded.
        const QString format = randomText(rng, formatChars, 20);
        (void)formatFloat(format, double(int(rng() % 200000) - 100000) / 7.0, FormatSettings::dutch());
        (void)formatDateTime(format, QDateTime(QDate(2026, 7, 5), QTime(14, 5, 9), Qt::UTC), FormatSettings::dutch());
        (void)dateTimeFromVariant(randomText(rng, QStringLiteral("0123456789-: T."), 24));
    }
}

} // namespace
