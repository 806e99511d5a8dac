/*
 * Table-driven tests of the expression function library. Each case evaluates an expression through
 * the evaluate helper and compares the result text: a kind letter (I, F, S, B or E), a colon and
 * the value. Expected numbers use a comma as the decimal separator and dots for grouping.
 * Aggregate and counter tests drive a TKREvaluator by hand: they call ResetAggregates, set the
 * variable 'in' before each Accumulate and read the result with Evaluate. The variable store and
 * function library are shared between tests, so LogicAndType deletes its variable and the
 * page-count test re-registers PAGECOUNT before it ends.
 */
#include "expr_support.h"

#include "expr/datetext.h"
#include "expr/evaluator.h"
#include "expr/library.h"
#include "expr/textformat.h"
#include "platform/formatsettings.h"
#include "expr/variablestore.h"

using namespace korvel;
using korvel::test::describe;
using korvel::test::evaluate;

namespace {

// One table row: the expression source and the exact text evaluate must return for it. A bare "E:"
// expects an error whose message is empty.
struct Case
{
    const char *expression;
    const char *expected;
};

class FunctionsTest : public korvel::test::DutchTest {};

// Runs every row in [begin, end) and tags each failure with its expression so the failing row
// shows in the output. Rows after a failure still run because EXPECT_EQ does not stop the loop.
void check(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c)
        EXPECT_EQ(evaluate(QString::fromUtf8(c->expression)), QString::fromUtf8(c->expected)) << c->expression;
}

// Needs a real array so std::begin and std::end can see its length; a pointer would not compile
// here.
#define CHECK_TABLE(table) check(std::begin(table), std::end(table))

TEST_F(FunctionsTest, LogicAndType)
{
    // IF needs exactly three arguments and a boolean first one, so IF(1, 2, 3) fails. TRUE and
    // FALSE take no arguments. An error passed to TYPEOF is reported as the kind ERROR instead of
    // being passed on.
    const Case cases[] = {
        {"IF(TRUE, 1, 'x')", "I:1"},
        {"IF(FALSE, 1, 'x')", "S:x"},
        {"IF(1, 2, 3)", "E:Wrong arguments for IF"},
        {"IF(TRUE, 1)", "E:Wrong arguments for IF"},
        {"TRUE(1)", "E:Te veel argumenten"},
        {"FALSE", "B:false"},
        {"FALSE('x')", "E:Te veel argumenten"},
        {"TYPEOF(1)", "S:INTEGER"},
        {"TYPEOF(1.5)", "S:FLOAT"},
        {"TYPEOF('a')", "S:STRING"},
        {"TYPEOF(TRUE)", "S:BOOLEAN"},
        {"TYPEOF(1 / 0)", "S:ERROR"},
        {"TYPEOF()", "E:Wrong arguments for TypeOf"},
        {"TYPEOF(1, 2)", "E:Wrong arguments for TypeOf"},
    };
    CHECK_TABLE(cases);

    // A value of a kind outside the five, as only a corrupted store could hold.
    TKREvValue odd;
    odd.kind = TKREvValueKind(7);
    Variables().Set(QStringLiteral("odd"), odd);
    EXPECT_EQ(evaluate(QStringLiteral("TYPEOF(GETVAR('odd'))")), QStringLiteral("E:Onbekend type"));
    // The store is global, so the bad value is removed to keep later tests that read or list
    // variables from meeting it.
    Variables().Delete(QStringLiteral("odd"));
}

TEST_F(FunctionsTest, Numbers)
{
    // DIV rounds each operand to an integer and then truncates toward zero. So 7.5 becomes 8,
    // giving 4; 6.5 becomes 6, giving 3; -7 / 2 gives -3; and 0.4 becomes 0, which makes DIV(1,
    // 0.4) a division by zero. STRTOINT trims spaces and reads a '$' prefix as hexadecimal ('$1F'
    // is 31). It refuses trailing text and values too large for the integer kind, as INT does for
    // 1E12.
    const Case cases[] = {
        {"INT(-2.7)", "I:-2"},
        {"INT(2.7)", "I:2"},
        {"INT(5)", "I:5"},
        {"INT('a')", "E:Wrong arguments for INT"},
        {"INT()", "E:Wrong arguments for INT"},
        {"INT(1E12)", "E:"},
        {"FRAC(-2.75)", "F:-0,75"},
        {"FRAC(3)", "F:0"},
        {"FRAC('a')", "E:"},
        {"SQRT(16)", "F:4"},
        {"SQRT(2.25)", "F:1,5"},
        {"SQRT(0 - 1)", "E:Invalid argument to SQRT function"},
        {"SQRT('x')", "E:Invalid argument to SQRT function"},
        {"SQRT()", "E:Invalid argument to SQRT function"},
        {"DIV(7, 2)", "I:3"},
        {"DIV(7.5, 2)", "I:4"},
        {"DIV(6.5, 2)", "I:3"},
        {"DIV(0 - 7, 2)", "I:-3"},
        {"DIV(1, 0)", "E:Deling door 0"},
        {"DIV(1, 0.4)", "E:Deling door 0"},
        {"DIV('a', 1)", "E:Wrong arguments for DIV"},
        {"DIV(1)", "E:Wrong arguments for DIV"},
        {"ABS(0 - 5)", "I:5"},
        {"ABS(0 - 2.5)", "F:2,5"},
        {"ABS('x')", "E:"},
        {"STRTOINT('42')", "I:42"},
        {"STRTOINT(' -7 ')", "I:-7"},
        {"STRTOINT('$1F')", "I:31"},
        {"STRTOINT('4x')", "E:"},
        {"STRTOINT('99999999999')", "E:"},
        {"STRTOINT(42)", "E:"},
        {"STRTONUM('')", "F:0"},
        {"STRTONUM('1,5')", "F:1,5"},
        {"STRTONUM('1.5')", "E:"},
    };
    CHECK_TABLE(cases);
}

TEST_F(FunctionsTest, Strings)
{
    // STR accepts only non-string values. COPY counts from one, treats a start of 0 like 1, clips
    // at the end and needs integer positions. FORMATNUMERIC takes up to three ';'-separated
    // sections for positive, negative and zero values, rounds half away from zero ('0.0' turns
    // -2.25 into -2,3) and refuses an unclosed quote or a fourth section. Strings are capped at
    // 255 characters, so padding to 300 yields 255. STRETCHSTR puts the given number of spaces
    // between characters, and INSERTSTR accepts only %s and %%.
    const Case cases[] = {
        {"STR(TRUE)", "S:True"},
        {"STR(FALSE)", "S:False"},
        {"STR(1.5)", "S:1,5"},
        {"STR(42)", "S:42"},
        {"STR('a')", "E:Conversie fout"},
        {"STR()", "E:Conversie fout"},
        {"UPPER('abcé')", "S:ABCÉ"},
        {"UPPER(1 / 0)", "E:Kan niet delen door 0"},
        {"UPPER('a', 'b')", "E:Foutief argument for UPPER"},
        {"LOWER('ABC')", "S:abc"},
        {"LOWER()", "E:Foutief argument for LOWER"},
        {"PRETTY('jAN de VRIES')", "S:Jan de vries"},
        {"PRETTY('')", "S:"},
        {"PRETTY()", "E:Foutief argument for PRETTY"},
        {"COPY('abcdef', 0, 2)", "S:ab"},
        {"COPY('abcdef', 3, 2)", "S:cd"},
        {"COPY('abc', 2, 10)", "S:bc"},
        {"COPY('abc', 5, 1)", "S:"},
        {"COPY('abc', 2.0, 1)", "E:"},
        {"COPY('abc', 1)", "E:"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", "S:1.234,50"},
        {"FORMATNUMERIC('€ #,##0', 1234567)", "S:€ 1.234.567"},
        {"FORMATNUMERIC('000', 7)", "S:007"},
        {"FORMATNUMERIC('0.0', 0 - 2.25)", "S:-2,3"},
        {"FORMATNUMERIC('#.##', 0.5)", "S:,5"},
        {"FORMATNUMERIC('0.00;(0.00)', 0 - 3)", "S:(3,00)"},
        {"FORMATNUMERIC('0.00;;\"nul\"', 0)", "S:nul"},
        {"FORMATNUMERIC('0.00E+00', 12345)", "S:1,23E+04"},
        {"FORMATNUMERIC('0 \"km\"', 12)", "S:12 km"},
        {"FORMATNUMERIC('', 2.5)", "S:2,5"},
        {"FORMATNUMERIC('\"x', 1)", "E:Foutief formaat of waarde ingevoerd"},
        {"FORMATNUMERIC('0;0;0;0', 1)", "E:Foutief formaat of waarde ingevoerd"},
        {"FORMATNUMERIC(1, 2)", "E:"},
        {"TRIM('  ab c  ')", "S:ab c"},
        {"STRLEN('abc')", "I:3"},
        {"STRLEN('€é')", "I:2"},
        {"STRLEN(3)", "E:"},
        {"CHR(65)", "S:A"},
        {"CHR(128)", "S:€"},
        {"CHR(256)", "E:"},
        {"PADLEFT('abc', 5)", "S:  abc"},
        {"PADLEFT('abc', 2)", "S:abc"},
        {"PADRIGHT('abc', 5) + '|'", "S:abc  |"},
        {"PADLEFTZERO(42, 5)", "S:00042"},
        {"PADLEFTZERO('7', 3)", "S:007"},
        {"PADLEFTZERO(4.5, 3)", "E:"},
        {"STRLEN(PADRIGHT('a', 300))", "I:255"},
        {"STRETCHSTR('abc', 2) + '|'", "S:a  b  c|"},
        {"STRETCHSTR('abc', 0)", "S:abc"},
        {"INSERTSTR('Rit %s klaar', '12')", "S:Rit 12 klaar"},
        {"INSERTSTR('100%% %s', 'zeker')", "S:100% zeker"},
        {"INSERTSTR('%d', 'x')", "E:"},
        {"INSERTSTR('%s en %s', 'x')", "E:"},
        {"CURRENCY", "S:€"},
    };
    CHECK_TABLE(cases);
}

TEST_F(FunctionsTest, DatesAndTimes)
{
    // CALCDATE takes the date, then the days, months and years to add. A day that does not exist
    // in the target month rolls forward: 31 January plus one month is 31 February, which is 3
    // March in 2023 and 2 March in the leap year 2024, and 29-02-2024 plus a year becomes
    // 01-03-2025. Dates run from 01-01-1900 to 06-06-2079, and stepping past either end is an
    // error. CALCTIME wraps around midnight in both directions.
    const Case cases[] = {
        // day numbers at month and year ends and in leap years
        {"CALCDATE('31-01-2023', 0, 1, 0)", "S:03-03-2023"},
        {"CALCDATE('31-01-2024', 0, 1, 0)", "S:02-03-2024"},
        {"CALCDATE('15-01-2023', 0, -12, 0)", "S:15-01-2022"},
        {"CALCDATE('15-01-2023', 0, 0 - 12, 0)", "S:15-01-2022"},
        {"CALCDATE('15-11-2023', 0, 3, 0)", "S:15-02-2024"},
        {"CALCDATE('31-12-2023', 1, 0, 0)", "S:01-01-2024"},
        {"CALCDATE('28-02-2024', 1, 0, 0)", "S:29-02-2024"},
        {"CALCDATE('28-02-2023', 1, 0, 0)", "S:01-03-2023"},
        {"CALCDATE('01-03-2023', 0 - 1, 0, 0)", "S:28-02-2023"},
        {"CALCDATE('29-02-2024', 0, 0, 1)", "S:01-03-2025"},
        {"CALCDATE('01-03-1900', 0 - 1, 0, 0)", "S:28-02-1900"},
        {"CALCDATE('06-06-2079', 0, 0, 0)", "S:06-06-2079"},
        {"CALCDATE('06-06-2079', 1, 0, 0)", "E:"},
        {"CALCDATE('01-01-1900', 0 - 1, 0, 0)", "E:"},
        {"CALCDATE('1-2-2023', 0, 0, 0)", "S:01-02-2023"},
        {"CALCDATE('geen datum', 0, 0, 0)", "E:"},
        {"CALCDATE('31-01-2023', 0, 1.0, 0)", "E:"},
        {"CALCTIME('10:00:00', 0, 0, 60)", "S:10:01:00"},
        {"CALCTIME('23:30:00', 1, 0, 0)", "S:00:30:00"},
        {"CALCTIME('00:00:30', 0, 0, 0 - 45)", "S:23:59:45"},
        {"CALCTIME('10:00', 0, 90, 0)", "S:11:30:00"},
        {"CALCTIME('10:00:00', 0 - 11, 0, 0)", "S:23:00:00"},
        {"CALCTIME('25:00', 0, 0, 0)", "E:"},
        {"DATEDIFF('01-01-2024', '31-12-2024')", "F:365"},
        {"DATEDIFF('01-01-2024 12:00', '02-01-2024')", "F:0,5"},
        {"DATEDIFF('x', '02-01-2024')", "E:"},
        {"EXTRACTDAY('31-01-2023')", "I:31"},
        {"EXTRACTMONTH('31-01-2023')", "I:1"},
        {"EXTRACTYEAR('31-01-2023')", "I:2023"},
        {"EXTRACTYEAR('31-02-2023')", "E:"},
        {"DAYOFWEEK('12-12-2026')", "I:7"},
        {"DAYOFWEEK('13-12-2026')", "I:1"},
        {"WEEKOFYEAR('01-01-2021')", "I:53"},
        {"WEEKOFYEAR('04-01-2021')", "I:1"},
        {"DAYSTRING(1)", "S:zondag"},
        {"DAYSTRING(7)", "S:zaterdag"},
        {"DAYSTRING(8)", "E:"},
        {"DAYSTRING(0)", "E:"},
        {"MONTHSTRING(3)", "S:maart"},
        {"MONTHSTRING(13)", "E:"},
        {"REFORMATDATE('31-01-2023 14:05:09', 'yyyy/mm/dd hh:nn:ss')", "S:2023-01-31 14:05:09"},
        {"REFORMATDATE('31-01-2023', 'dddd d mmmm yy')", "S:dinsdag 31 januari 23"},
        {"REFORMATDATE('31-01-2023 14:05', 'h:mm am/pm')", "S:2:05 pm"},
        {"REFORMATDATE('31-01-2023', '\"week\" dd')", "S:week 31"},
        {"REFORMATDATE('', 'yyyy')", "E:"},
        {"TIME(1)", "E:"},
        {"DATE(1)", "E:"},
    };
    // DAYOFWEEK counts Sunday as 1, so Saturday 12-12-2026 gives 7 and the next day gives 1.
    // WEEKOFYEAR follows ISO weeks, so Friday 01-01-2021 still belongs to week 53. DATEDIFF
    // returns days as a float, so noon to the next midnight is 0,5.
    CHECK_TABLE(cases);
    // These values change from day to day, so they are built at run time instead of listed in the
    // table; TIME is always eight characters long.
    const QString today = QStringLiteral("S:") + ShortDateText(QDate::currentDate());
    EXPECT_EQ(evaluate(QStringLiteral("DATE")), today);
    EXPECT_EQ(evaluate(QStringLiteral("PRINTDATE")), today);
    EXPECT_EQ(evaluate(QStringLiteral("STRLEN(TIME)")), QStringLiteral("I:8"));
}

TEST_F(FunctionsTest, ColoursAndReportStateWithoutAReport)
{
    // RGBCOLOR puts red in the low byte: 1 + 2×256 + 3×65536 = 197121. Each component must be an
    // integer, and 256 is refused. With no report running, the page and detail state functions
    // give errors, NEWPAGE and RESETEXPR give an empty string, and the element functions give
    // false.
    const Case cases[] = {
        {"RED", "I:255"},
        {"YELLOW", "I:65535"},
        {"NAVY", "I:8388608"},
        {"RGBCOLOR(1, 2, 3)", "I:197121"},
        {"RGBCOLOR(256, 0, 0)", "E:"},
        {"RGBCOLOR(1.0, 0, 0)", "E:"},
        {"PAGENUMBER", "E:"},
        {"DETAILNO", "E:"},
        {"GROUPPRINTED('GroupHeader1')", "E:"},
        {"NEWPAGE", "S:"},
        {"RESETEXPR('Expr1')", "S:"},
        {"VAR(1)", "E:"},
        {"QUERYPARAM('Q', 'P')", "E:(Error in expression)"},
        {"RECORDCOUNT('ritten')", "E:"},
        {"ELEMENTEXISTS('Label1')", "B:false"},
        {"SETFONTCOLOR('Label1', RED)", "B:false"},
    };
    CHECK_TABLE(cases);
}

TEST_F(FunctionsTest, AggregateKinds)
{
    // One aggregate run: the expression, the values given to the variable 'in' before each
    // accumulation, and the expected result.
    struct Run
    {
        const char *expression;
        std::vector<TKREvValue> inputs;
        const char *expected;
    };
    const auto i = TKREvValue::fromInteger;
    const auto f = TKREvValue::fromFloat;
    const auto b = TKREvValue::fromBoolean;
    const auto s = [](const char16_t *t) { return TKREvValue::fromString(t); };
    // SUM, AVERAGE, MIN and MAX evaluate their argument on each Accumulate. SUM skips booleans,
    // and a string turns SUM or AVERAGE into an error, yet MIN skips it after an integer. MAX
    // compares integers and floats together (7.5 wins). Strings compare by text, so 'ab' sorts
    // before 'b'. An aggregate given a second argument returns I:0 instead of an error, and COUNT
    // counts accumulations.
    const Run runs[] = {
        {"SUM(GETVAR('in'))", {i(1), i(2), i(3)}, "I:6"},
        {"SUM(GETVAR('in'))", {f(1.5), f(2)}, "F:3,5"},
        // the first value decides the kind; the other numeric total is not reported
        {"SUM(GETVAR('in'))", {i(1), f(2.5), i(3)}, "I:4"},
        {"SUM(GETVAR('in'))", {i(1), b(true), i(3)}, "I:4"},
        {"SUM(GETVAR('in'))", {i(1), s(u"x"), i(3)}, "E:"},
        {"SUM(GETVAR('in'))", {s(u"x"), i(3)}, "E:"},
        {"SUM(GETVAR('in'), 1)", {i(1), i(2)}, "I:0"},
        {"AVERAGE(GETVAR('in'))", {i(1), i(2)}, "F:1,5"},
        {"AVERAGE(GETVAR('in'))", {s(u"x")}, "E:"},
        {"MAX(GETVAR('in'))", {i(1), i(7), i(3)}, "I:7"},
        {"MAX(GETVAR('in'))", {i(1), f(7.5), i(3)}, "F:7,5"},
        {"MAX(GETVAR('in'))", {s(u"b"), s(u"ab"), s(u"c")}, "S:c"},
        {"MIN(GETVAR('in'))", {s(u"b"), s(u"ab"), s(u"c")}, "S:ab"},
        {"MIN(GETVAR('in'))", {b(true), b(false), b(true)}, "B:false"},
        {"MAX(GETVAR('in'))", {b(false), b(true), b(false)}, "B:true"},
        {"MIN(GETVAR('in'))", {i(4), s(u"a"), i(2)}, "I:2"},
        {"MAX(1, 2)", {i(1)}, "I:0"},
        {"COUNT", {i(1), i(1), i(1)}, "I:3"},
        {"COUNT(1)", {i(1)}, "E:COUNT - Te veel argumenten"},
    };
    for (const Run &run : runs) {
        // Each run uses a fresh evaluator that is reset before the first value, so no totals carry
        // over between rows.
        TKREvaluator e;
        e.Compile(QString::fromUtf8(run.expression));
        e.ResetAggregates();
        for (const TKREvValue &v : run.inputs) {
            Variables().Set(QStringLiteral("in"), v);
            e.Accumulate();
        }
        EXPECT_EQ(describe(e.Evaluate()), QString::fromUtf8(run.expected)) << run.expression;
    }
}

TEST_F(FunctionsTest, CounterCountsEvaluationsNotAccumulations)
{
    // COUNTER is not an aggregate: it rises on each Evaluate, yet ResetAggregates still starts it
    // again from 1.
    TKREvaluator e;
    e.Compile(QStringLiteral("COUNTER"));
    EXPECT_FALSE(e.HasAggregates());
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:1"));
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:2"));
    e.ResetAggregates();
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:1"));
}

TEST_F(FunctionsTest, VariableStore)
{
    // Cleared first so the variable count and names checked below depend only on this test.
    Variables().Clear();
    // Names match without regard to case. SETVAR returns the value it stored, and DELETEVAR
    // reports whether a variable was removed.
    const Case cases[] = {
        {"SETVAR('teller', 5)", "I:5"},
        {"GETVAR('TELLER') + 1", "I:6"},
        {"VAREXISTS('Teller')", "B:true"},
        {"SETVAR('teller', 'vijf')", "S:vijf"},
        {"GETVAR('teller')", "S:vijf"},
        {"DELETEVAR('teller')", "B:true"},
        {"DELETEVAR('teller')", "B:false"},
        {"VAREXISTS('teller')", "B:false"},
        {"GETVAR('teller')", "E:"},
        {"SETVAR(1, 2)", "E:"},
        // both branches of IF run, in order
        {"IF(TRUE, SETVAR('a', 1), SETVAR('a', 2))", "I:1"},
        {"GETVAR('a')", "I:2"},
        // of an error only the kind is kept
        {"SETVAR('fout', 1 / 0)", "E:"},
        {"TYPEOF(GETVAR('fout'))", "S:ERROR"},
    };
    CHECK_TABLE(cases);

    // A 50-character name. The store keeps only the first 40 characters, upper-cased, and lookup
    // shortens the name the same way, so the full name still finds the value. The newest variable
    // is listed last.
    const QString longName = QStringLiteral("Abcdefghij") + QString(40, QLatin1Char('x'));
    evaluate(QStringLiteral("SETVAR('%1', 3)").arg(longName));
    ASSERT_TRUE(Variables().Exists(longName.left(40)));
    EXPECT_EQ(Variables().Name(Variables().Count() - 1), longName.left(40).toUpper());
    EXPECT_EQ(evaluate(QStringLiteral("GETVAR('%1')").arg(longName)), QStringLiteral("I:3"));
}

TEST_F(FunctionsTest, RegistryHoldsTheThreeStagesInOrder)
{
    // The shared library lists 108 functions in registration order. The index checks pin where
    // each stage ends (FORMATNUMERIC at 20, PADRIGHT at 48, PIXELS at 107), and one past the end
    // gives null.
    const TKRFunctionLibrary &lib = FunctionLibrary();
    EXPECT_EQ(lib.Count(), 108);
    EXPECT_EQ(lib.Entry(0)->Name, QStringLiteral("IF"));
    EXPECT_EQ(lib.Entry(20)->Name, QStringLiteral("FORMATNUMERIC"));
    EXPECT_EQ(lib.Entry(21)->Name, QStringLiteral("PAGECOUNT"));
    EXPECT_EQ(lib.Entry(48)->Name, QStringLiteral("PADRIGHT"));
    EXPECT_EQ(lib.Entry(49)->Name, QStringLiteral("NEWPAGE"));
    EXPECT_EQ(lib.Entry(107)->Name, QStringLiteral("PIXELS"));
    EXPECT_EQ(lib.Entry(108), nullptr);

    // Find ignores case. Description holds the syntax and the explanation split at '|', and
    // Category() reads the leading digit of Kinds. Syntax() returns the text before the bar, which
    // need not equal the registered name.
    const TKRLibraryEntry *div = lib.Find(QStringLiteral("div"));
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(div->Description, QStringLiteral("DIV(<X>, <Y>) | Integer division of <X> by <Y>"));
    EXPECT_EQ(div->Kinds, QStringLiteral("2NN"));
    EXPECT_EQ(div->Category(), 2);
    EXPECT_EQ(lib.Find(QStringLiteral("VERTPRINTPOS"))->Syntax(), QStringLiteral("VERPRINTPOS"));
    EXPECT_EQ(lib.Find(QStringLiteral("MEMOLINE"))->Explanation(),
              QStringLiteral("Returns a single line (1..n) from a memo field.\rExample: MEMOLINE('CustTable','Info',1)"));
    EXPECT_EQ(lib.Find(QStringLiteral("WHITE"))->Kinds, QStringLiteral("8"));
    EXPECT_EQ(lib.Find(QStringLiteral("SETFONTSTYLE"))->Kinds, QStringLiteral("7SBBBB"));
}

TEST_F(FunctionsTest, RegistryOperations)
{
    // A private library, so these changes leave the shared one untouched. RegisterFunctionIfAbsent
    // skips a name already present in any letter case. ReplaceFunctionClass swaps only the class
    // and keeps the first description and kinds.
    TKRFunctionLibrary lib;
    lib.RegisterFunction(KRFunctionClass<TKREvElementFunction>, QStringLiteral("abc"), QStringLiteral("ABC|one"),
                         QStringLiteral("7"), QStringLiteral("v"));
    lib.RegisterFunctionIfAbsent(nullptr, QStringLiteral("ABC"), QStringLiteral("ABC|two"), QStringLiteral("5"), {});
    EXPECT_EQ(lib.Count(), 1);
    lib.ReplaceFunctionClass(nullptr, QStringLiteral("Abc"), QStringLiteral("ABC|three"), QStringLiteral("1"), {});
    EXPECT_EQ(lib.Count(), 1);
    EXPECT_EQ(lib.Entry(0)->Description, QStringLiteral("ABC|one"));
    EXPECT_EQ(lib.Entry(0)->Kinds, QStringLiteral("7"));
    // The class was replaced (by none): creating gives the unknown-function entry.
    TKRFiFo queue;
    EXPECT_EQ(describe(lib.CreateFunction(QStringLiteral("ABC"))->Evaluate(queue)),
              QStringLiteral("E:Onbekende functie : ABC"));
    lib.UnregisterFunction(QStringLiteral("abc"));
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_EQ(describe(lib.CreateFunction(QStringLiteral("XYZ"))->Evaluate(queue)),
              QStringLiteral("E:Onbekende functie : XYZ"));
}

TEST_F(FunctionsTest, PageCountExistsOnlyWhileRegistered)
{
    // PAGECOUNT can be removed and put back. Registering it twice adds it only once, and the test
    // ends with it registered so the shared count of 108 holds for the other tests.
    RegisterPageCountFunction(false);
    EXPECT_EQ(evaluate(QStringLiteral("PAGECOUNT")), QStringLiteral("E:Onbekende functie : PAGECOUNT"));
    EXPECT_EQ(FunctionLibrary().Count(), 107);
    RegisterPageCountFunction(true);
    RegisterPageCountFunction(true);
    EXPECT_EQ(FunctionLibrary().Count(), 108);
    EXPECT_EQ(FunctionLibrary().Find(QStringLiteral("PAGECOUNT"))->Kinds, QStringLiteral("7"));
    EXPECT_EQ(evaluate(QStringLiteral("PAGECOUNT")), QStringLiteral("E:")); // registered, but no report runs
}

} // namespace

namespace {

TEST(TextFormat, NumberDirectives)
{
    // This test has no fixture, so it sets the global format settings itself.
    FormatSettings::setCurrent(FormatSettings::dutch());
    // %m formats currency with the euro sign and two decimals, and %.0m rounds 99.5 up to 100. %n
    // groups thousands, a width pads on the left or, with '-', on the right. %d drops the fraction
    // (42.9 gives 42), and a precision on %d pads with zeros.
    const struct { const char *format; double value; const char *expected; } cases[] = {
        {"%m", 1234.5, "€ 1.234,50"},
        {"%m", -3, "€ -3,00"},
        {"Totaal: %.0m", 99.5, "Totaal: € 100"},
        {"%n", 1234567.891, "1.234.567,89"},
        {"%8.1f|", -2.25, "    -2,3|"},
        {"%-6d|", 42.9, "42    |"},
        {"%.4d", 7, "0007"},
        {"%g", 0.5, "0,5"},
        {"100%%", 1, "100%"},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(FormatNumberText(QString::fromUtf8(c.format), c.value, &ok), QString::fromUtf8(c.expected)) << c.format;
        EXPECT_TRUE(ok) << c.format;
    }
    // Each bad format must clear ok: a string directive, two directives for one value, and a lone
    // '%'.
    for (const char *bad : {"%s", "%d %d", "%"}) {
        bool ok = true;
        FormatNumberText(QString::fromUtf8(bad), 1, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

} // namespace
