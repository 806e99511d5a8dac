// Query parameters: finding them in SQL text, and values as users type them.

#include "platform/data/params.h"
#include "platform/formatsettings.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(SqlParams, NamesAreFoundOutsideQuotesAndComments)
{
    // Each case gives the SQL, the text with every recognised name replaced by a question mark,
    // and the names in order of appearance. Quoted strings, bracketed names, comments, a double
    // colon, a colon before a digit and a lone trailing colon are left as they are. A
    // double-quoted name after the colon may hold spaces.
    struct Case { const char *sql; const char *positional; const char *names; } cases[] = {
        {"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", "a,B"},
        {"where a = :x or b = :x", "where a = ? or b = ?", "x,x"},
        {"where s = ':nee' and t = \":ook_niet\"", "where s = ':nee' and t = \":ook_niet\"", ""},
        {"where s = 'it''s :nee' and a = :ja", "where s = 'it''s :nee' and a = ?", "ja"},
        {"select a::text, [x:y] from t", "select a::text, [x:y] from t", ""},
        {"where tijd = '12:30' and b=:b", "where tijd = '12:30' and b=?", "b"},
        {"-- :commentaar\nwhere a = :a /* :ook */", "-- :commentaar\nwhere a = ? /* :ook */", "a"},
        {"where a = :1 and b = :_b2", "where a = :1 and b = ?", "_b2"},
        {"where a = :\"met spatie\"", "where a = ?", "met spatie"},
        {"where a = :", "where a = :", ""},
    };
    for (const Case &c : cases) {
        const ParsedSql p = parseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.positionalSql, QString::fromUtf8(c.positional)) << c.sql;
        // Joining with commas shows a repeated name twice, as in "x,x", so names keeps one entry
        // per placeholder, not one per distinct name.
        EXPECT_EQ(p.names.join(QLatin1Char(',')), QString::fromUtf8(c.names)) << c.sql;
    }
    // distinctNames keeps the first spelling and drops later names that differ only in case: ":x
    // :X :y" gives x and y.
    EXPECT_EQ(parseSqlParams(QStringLiteral(":x :X :y")).distinctNames, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(Params, TextAndUserInputPerDataType)
{
    // The Dutch settings are installed first because the expected texts use a decimal comma, a
    // point as thousands separator and day-month-year dates.
    FormatSettings::setCurrent(FormatSettings::dutch());
    // Each case gives the type, the text as typed and the text the parameter gives back. Strings
    // keep their blanks while integers are trimmed, "1.234,5" loses its thousands point, and a
    // year-first date comes back in day-month-year order. A time without seconds gains ":00".
    struct Case { TFieldType type; const char *input; const char *text; } cases[] = {
        {ftString, " met spaties ", " met spaties "},
        {ftInteger, " 42 ", "42"},
        {ftSmallint, "-7", "-7"},
        {ftWord, "65535", "65535"},
        {ftFloat, "1.234,5", "1234,5"},
        {ftCurrency, "0,25", "0,25"},
        {ftBCD, "-3", "-3"},
        {ftBoolean, "ja", "True"},
        {ftBoolean, "0", "False"},
        {ftDate, "24-12-2026", "24-12-2026"},
        {ftDate, "2026-12-24", "24-12-2026"},
        {ftTime, "08:30:15", "08:30:15"},
        {ftTime, "08:30", "08:30:00"},
        {ftDateTime, "24-12-2026 08:30:15", "24-12-2026 08:30:15"},
        {ftDateTime, "24-12-2026", "24-12-2026"},
    };
    for (const Case &c : cases) {
        TParam p;
        p.SetDataType(c.type);
        p.SetText(QString::fromUtf8(c.input));
        // Bound is true once SetText has accepted a value.
        EXPECT_TRUE(p.Bound());
        EXPECT_EQ(p.Text(), QString::fromUtf8(c.text)) << fieldTypeName(c.type).toStdString() << " " << c.input;
    }

    // Each input is wrong for its type: trailing letters, a number out of range for a small or
    // unsigned type, an unknown boolean word, or an impossible day or hour.
    struct Bad { TFieldType type; const char *input; } bad[] = {
        {ftInteger, "12a"}, {ftSmallint, "40000"}, {ftWord, "-1"}, {ftFloat, "twee"},
        {ftBoolean, "misschien"}, {ftDate, "31-02-2026"}, {ftTime, "25:00"}, {ftDateTime, "morgen"},
    };
    for (const Bad &b : bad) {
        TParam p;
        p.SetDataType(b.type);
        try {
            p.SetText(QString::fromUtf8(b.input));
            // Reaching this line means no exception came; ADD_FAILURE marks the test failed and
            // the loop goes on.
            ADD_FAILURE() << "accepted " << b.input;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Waarde is foutief voor geselecteerd veld!"));
        }
        // A refused value leaves the parameter unbound, so a failed SetText never half-sets it.
        EXPECT_FALSE(p.Bound()) << b.input;
    }
}

TEST(Params, BindValuesMatchHowTheEngineStoresThem)
{
    TParam d;
    d.SetAsDateTime(QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9)));
    // With true the date-time is bound as year-month-day hour:minute:second text; with false it
    // stays a QDateTime.
    EXPECT_EQ(d.BindValue(true), QVariant(QStringLiteral("2026-07-01 14:05:09")));
    EXPECT_EQ(d.BindValue(false).toDateTime(), QDateTime(QDate(2026, 7, 1), QTime(14, 5, 9)));
    TParam b;
    b.SetAsBoolean(true);
    // In the same mode a true boolean binds as the integer 1.
    EXPECT_EQ(b.BindValue(true).toInt(), 1);
    TParam untyped;
    untyped.SetValue(QDate(2026, 7, 1));
    // Without a data type, a date value still binds as year-month-day text.
    EXPECT_EQ(untyped.BindValue(true), QVariant(QStringLiteral("2026-07-01")));
    TParam unbound;
    unbound.SetDataType(ftInteger);
    // A typed parameter that was never set binds as null.
    EXPECT_TRUE(unbound.BindValue(true).isNull());
    TParam n;
    n.SetAsInteger(5);
    // Clear keeps the parameter bound but makes its value null, so it also binds as null.
    n.Clear();
    EXPECT_TRUE(n.Bound());
    EXPECT_TRUE(n.BindValue(true).isNull());
}

TEST(Params, ListOperations)
{
    TParams list;
    list.CreateParam(ftInteger, QStringLiteral("Van"))->SetAsInteger(1);
    list.CreateParam(ftString, QStringLiteral("naam"));
    // ParamNames joins the names in creation order with semicolons.
    EXPECT_EQ(list.ParamNames(), QStringLiteral("Van;naam"));
    // FindParam matches names regardless of case.
    EXPECT_EQ(list.FindParam(QStringLiteral("VAN"))->AsInteger(), 1);
    // An index past the end gives nullptr rather than throwing.
    EXPECT_EQ(list.Items(5), nullptr);
    try {
        // A missing name makes ParamByName throw EDatabaseError with a Dutch message that names
        // the parameter.
        list.ParamByName(QStringLiteral("tot"));
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'tot' niet gevonden"));
    }
    TParams copy;
    // Assign copies the parameters with their values and bound state: the unset second one stays
    // unbound.
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->AsInteger(), 1);
    EXPECT_FALSE(copy.Items(1)->Bound());
    list.Items(0)->SetAsInteger(9);
    // AssignValues copies values into the existing parameters by position, so the later change to
    // 9 arrives.
    copy.AssignValues(list);
    EXPECT_EQ(copy.Items(0)->AsInteger(), 9);
}

} // namespace
