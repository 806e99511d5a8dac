/*
 * Table-driven tests of the expression evaluator under Dutch number formatting: each row pairs an
 * expression with the describe() form of its value, and every row runs through a fresh evaluator,
 * so no state passes from one row to the next. Other tests drive one TKREvaluator directly through
 * Compile, Evaluate, Accumulate, ResetAggregates and Release, where Evaluate needs a prior Compile
 * and aggregate state lasts until the next Compile. The robustness tests require only that
 * malformed, deeply nested or overlong text comes back as a value of a known kind, mostly an
 * error.
 */
#include "expr_support.h"

#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/variablestore.h"
#include "platform/codepage.h"
#include "platform/formatsettings.h"

using namespace korvel;
using korvel::test::describe;
using korvel::test::evaluate;

namespace {

// One table row: the expression text and its expected describe() form, a kind letter and then the
// content, both in UTF-8.
struct Case
{
    const char *expression;
    const char *expected;
};

// Every test of this fixture runs with Dutch format settings, which is why the floats in the
// expectations use a decimal comma.
class EvaluatorTest : public korvel::test::DutchTest {};

// The '-' and '/' rows check left-associative evaluation: 10 - 2 + 3 must give (10 - 2) + 3 = 11
// rather than 10 - (2 + 3) = 5, and 100 / 10 * 2 / 5 gives ((100 / 10) * 2) / 5 = 4. Any '/' makes
// the result a float even when it is exact, as 8 / 2 * 2 shows. Integers wrap in 32 bits:
// 2147483647 + 1 becomes -2147483648, and 65536 * 65536 (2^32) becomes 0. On integers AND and OR
// are bitwise: 6 or 3 is 110 | 011 = 111 = 7.
const Case operatorCases[] = {
    // precedence and the corrections for '-' and '/'
    {"1 + 2 * 3", "I:7"},
    {"10 - 2 - 3", "I:5"},
    {"10 - 2 + 3", "I:11"},
    {"10 - 2 + 3 - 4 + 5", "I:12"},
    {"1 - 2 - 3 - 4", "I:-8"},
    {"10 - (2 + 3) - 1", "I:4"},
    {"100 / 10 * 2 / 5", "F:4"},
    {"2 * 3 / 4 * 2", "F:3"},
    {"8 / 2 * 2", "F:8"},
    {"100 / 10 / 5", "F:2"},
    {"(10 - 2) - (3 - 1)", "I:6"},
    {"  7  ", "I:7"},
    {"+5", "I:5"},
    {"-5 + 2", "I:-3"},
    {"2 * (-3)", "I:-6"},
    {"2 * -3", "E:Fout in expressie : "},
    {"10 / 4", "F:2,5"},
    {"1.5 + 1", "F:2,5"},
    {"7 / 0", "E:Kan niet delen door 0"},
    {"7.5 / 0.0", "E:Kan niet delen door 0"},
    {"2147483647 + 1", "I:-2147483648"},
    {"65536 * 65536", "I:0"},
    // comparisons bind loosest and do not chain
    {"1 <> 2", "B:true"},
    {"1 <= 1", "B:true"},
    {"2 >= 3", "B:false"},
    {"2 > 1.5", "B:true"},
    {"1 = 1 = 1", "E:Niet toegestaan karakter in \"1 = 1\""},
    {"1 > 0 and 2 < 3", "E:Niet toegestaan karakter in \"2 < 3\""},
    {"(1 > 0) and (2 < 3)", "B:true"},
    {"(1 > 0) or (2 > 3)", "B:true"},
    {"6 or 3", "I:7"},
    {"6 AND 3", "I:2"},
    {"not (1 = 1)", "B:false"},
    {"NOT(1 = 2)", "B:true"},
    {"not 5", "E:Foutief gebruik van NOT"},
    // strings: byte order, no escapes, conversion of mixed kinds
    {"'10' < '9'", "B:true"},
    {"10 < '9'", "B:true"},
    {"'abc' = 'ABC'", "B:false"},
    {"'ab' < 'abc'", "B:true"},
    {"'abc' + 5", "S:abc5"},
    {"1 = '1'", "B:true"},
    {"'it''s'", "S:it''s"},
    {"'a+b' + 'c-d'", "S:a+bc-d"},
    {"'x' + 1.5", "S:x1,5"},
    {"TRUE = 'Ja'", "B:true"},
    {"FALSE + ''", "S:Nee"},
    {"TRUE + 1", "S:Ja1"},
    {"'abc' - 5", "E:Cannot aftrekken string expressions"},
    {"'a' * 'b'", "E:Cannot vermenigvuldigen string expressions"},
    {"'a' / 'b'", "E:Cannot delen string expressions"},
    {"'a' and 'b'", "E:Operator AND is niet geschikt voor string expressies"},
    {"'a' or 'b'", "E:Operator OR is niet geschikt voor string expressies"},
    {"1.5 or 2.5", "E:Operator OR is niet geschikt voor nummer expressies"},
    {"1.5 and 2", "E:Operator AND is niet geschikt voor nummer expressies"},
    {"TRUE < FALSE", "E:Operator < is niet geschikt voor boolean expressies"},
    {"TRUE >= FALSE", "E:Operator >= is niet geschikt voor boolean expressies"},
    {"TRUE + TRUE", "E:Cannot optellen boolean expressions"},
    {"TRUE - TRUE", "E:Cannot aftrekken boolean expressions"},
    {"TRUE * TRUE", "E:Cannot vermenigvuldigen boolean expressions"},
    {"TRUE / TRUE", "E:Cannot delen boolean expressions"},
    {"TRUE <> FALSE", "B:true"},
    // the left error wins
    {"(1 / 0) + 'x'", "E:Kan niet delen door 0"},
    {"1 + foo", "E:Onbekende functie : FOO"},
};

// A literal beyond the 32-bit integer range, such as 3000000000, becomes a float. In 2E-5 the '-'
// is taken as an operator, so the left factor 2E is rejected. Bare unknown names are reported
// upper-cased, while a bracketed name keeps its spelling. Commas inside quotes, as in 'a,b', do
// not split IF arguments, and the two IF branches may differ in kind.
const Case literalCases[] = {
    {"", "S: "},
    {"2E5", "F:200000"},
    {"2E-5", "E:Niet toegestaan karakter in \"2E\""},
    {"1.25", "F:1,25"},
    {"3000000000", "F:3000000000"},
    {"1.2.3", "E:Niet toegestaan karakter in \"1.2.3\""},
    {"12abc", "E:Niet toegestaan karakter in \"12abc\""},
    {"'abc", "E:' ontbreekt"},
    {"'", "E:' ontbreekt"},
    {"(1 + 2", "E:) ontbreekt"},
    {"[abc", "E:] ontbreekt"},
    {"@", "E:Fout in expressie : @"},
    {".5", "E:Fout in expressie : .5"},
    {"unknownname", "E:Onbekende functie : UNKNOWNNAME"},
    {"foo(1)", "E:Onbekende functie : FOO"},
    {"foo()", "E:Onbekende functie : FOO"},
    {"[Some Name]", "E:Onbekende functie : Some Name"},
    {"true", "B:true"},
    {"TRUE()", "B:true"},
    {"IF(TRUE, 1, 'x')", "I:1"},
    {"IF(1 = 2, 1, 'x')", "S:x"},
    {"IF(FALSE, 1, )", "E:Fout in expressie : "},
    {"IF(TRUE, 'a,b', 'c')", "S:a,b"},
    {"IF((1 = 1), (2), (3))", "I:2"},
    {"IF(TRUE, 1, 2)x", "E:Onbekende functie : "},
    // a factor starting with the letters n, o, t is read as NOT
    {"nothing", "E:Foutief gebruik van NOT"},
};

// Each row is checked on its own, and the streamed expression names the failing row in the gtest
// message.
TEST_F(EvaluatorTest, OperatorsFollowTheSplittingRules)
{
    for (const Case &c : operatorCases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

TEST_F(EvaluatorTest, LiteralsNamesAndSyntaxErrors)
{
    for (const Case &c : literalCases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// A string value holds at most 255 bytes: a 300-character literal is cut to 255, and the
// concatenation of 200 x and 100 y keeps all 200 x plus the first 55 y.
TEST_F(EvaluatorTest, StringsAreCutAt255Bytes)
{
    const QString long300(300, QLatin1Char('a'));
    TKREvaluator e;
    TKREvValue v = e.EvaluateOnce(QLatin1Char('\'') + long300 + QLatin1Char('\''));
    EXPECT_EQ(v.kind, rkString);
    EXPECT_EQ(v.length, 255);
    EXPECT_EQ(v.string(), QString(255, QLatin1Char('a')));

    v = e.EvaluateOnce(QStringLiteral("'%1' + '%2'").arg(QString(200, QLatin1Char('x')), QString(100, QLatin1Char('y'))));
    EXPECT_EQ(v.length, 255);
    EXPECT_EQ(v.string(), QString(200, QLatin1Char('x')) + QString(55, QLatin1Char('y')));

    // The message of a long bad factor is cut as well.
    v = e.EvaluateOnce(QLatin1Char('@') + long300);
    EXPECT_EQ(v.kind, rkError);
    EXPECT_EQ(v.length, 255);
}

// String values are stored as bytes of a single-byte code page, one byte per character here.
// ansi() together with length exposes those bytes, and string() decodes them back to the same
// text.
TEST_F(EvaluatorTest, ValuesHoldAnsiBytes)
{
    TKREvaluator e;
    const TKREvValue v = e.EvaluateOnce(QStringLiteral("'café € ø' + 'ß'"));
    ASSERT_EQ(v.kind, rkString);
    EXPECT_EQ(QByteArray(v.ansi().data(), v.length), QByteArray("caf\xE9 \x80 \xF8\xDF"));
    EXPECT_EQ(v.string(), QStringLiteral("café € øß"));
    // Byte order of Windows-1252: é (E9) sorts after z (7A).
    EXPECT_EQ(describe(e.EvaluateOnce(QStringLiteral("'é' > 'z'"))), QStringLiteral("B:true"));
}

// Evaluate throws EKRExpressionError both before any Compile and after Release, because Release
// drops the compiled queue.
TEST_F(EvaluatorTest, EvaluatingBeforeCompilingThrows)
{
    TKREvaluator e;
    try {
        e.Evaluate();
        FAIL() << "no exception";
    } catch (const EKRExpressionError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Evaluator not prepared"));
    }
    e.Compile(QStringLiteral("1"));
    e.Release();
    EXPECT_THROW(e.Evaluate(), EKRExpressionError);
}

// A second Compile discards the first expression entirely, and Evaluate can be called again on the
// same compiled queue with the same result.
TEST_F(EvaluatorTest, CompileReplacesTheQueue)
{
    TKREvaluator e;
    e.Compile(QStringLiteral("1 + 1"));
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:2"));
    e.Compile(QStringLiteral("'x'"));
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("S:x"));
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("S:x"));
    EXPECT_FALSE(e.HasAggregates());
}

// Three evaluators read the global variable agg_x, and each Accumulate folds its current value in.
// After the inputs 1, 2 and 6 the sum is 9, the average is 9 / 3 = 3 as a float, and COUNT * 10 is
// 3 * 10 = 30. A fresh AVERAGE reads I:0 but reads F:0 after ResetAggregates, so the reset state
// and the never-started state differ in kind.
TEST_F(EvaluatorTest, AggregatesAccumulateAndReset)
{
    TKREvaluator sum, average, count;
    sum.Compile(QStringLiteral("SUM(GETVAR('agg_x'))"));
    average.Compile(QStringLiteral("AVERAGE(GETVAR('agg_x'))"));
    count.Compile(QStringLiteral("COUNT * 10"));
    EXPECT_TRUE(sum.HasAggregates());
    EXPECT_TRUE(count.HasAggregates());
    // Before any accumulation.
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("I:0"));
    EXPECT_EQ(describe(average.Evaluate()), QStringLiteral("I:0"));
    average.ResetAggregates();
    EXPECT_EQ(describe(average.Evaluate()), QStringLiteral("F:0"));

    for (int i : {1, 2, 6}) {
        Variables().Set(QStringLiteral("agg_x"), TKREvValue::fromInteger(i));
        sum.Accumulate();
        average.Accumulate();
        count.Accumulate();
    }
    // A plain evaluation reads the running state without changing it.
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("I:9"));
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("I:9"));
    EXPECT_EQ(describe(average.Evaluate()), QStringLiteral("F:3"));
    EXPECT_EQ(describe(count.Evaluate()), QStringLiteral("I:30"));

    sum.ResetAggregates();
    count.ResetAggregates();
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("I:0"));
    EXPECT_EQ(describe(count.Evaluate()), QStringLiteral("I:0"));
    // After a reset, a single float input makes SUM a float: 1.5 gives F:1,5.
    Variables().Set(QStringLiteral("agg_x"), TKREvValue::fromFloat(1.5));
    sum.Accumulate();
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("F:1,5"));
    // Releasing drops the running state with the queue.
    sum.Compile(QStringLiteral("SUM(GETVAR('agg_x'))"));
    EXPECT_EQ(describe(sum.Evaluate()), QStringLiteral("I:0"));
}

// Accumulate reaches an aggregate nested inside IF and an addition: two calls make SUM(2) = 4, and
// Evaluate adds 1 to give 5.
TEST_F(EvaluatorTest, AggregatesNestedInsideOtherCallsAccumulate)
{
    TKREvaluator e;
    e.Compile(QStringLiteral("IF(TRUE, SUM(2) + 1, 0)"));
    e.Accumulate();
    e.Accumulate();
    EXPECT_EQ(describe(e.Evaluate()), QStringLiteral("I:5"));
}

// Of these conditions only 1 = 2 gives false: empty text, the non-boolean 5 and the syntax error
// '(1' all count as true. EvaluateToText yields text for strings and integers and an empty string
// for floats, booleans and errors.
TEST_F(EvaluatorTest, ConditionAndTextHelpers)
{
    EXPECT_TRUE(EvaluateCondition(QString(), nullptr));
    EXPECT_TRUE(EvaluateCondition(QStringLiteral("1 = 1"), nullptr));
    EXPECT_FALSE(EvaluateCondition(QStringLiteral("1 = 2"), nullptr));
    EXPECT_TRUE(EvaluateCondition(QStringLiteral("5"), nullptr));
    EXPECT_TRUE(EvaluateCondition(QStringLiteral("(1"), nullptr));

    EXPECT_EQ(EvaluateToText(QStringLiteral("'ab' + 'c'"), nullptr), QStringLiteral("abc"));
    EXPECT_EQ(EvaluateToText(QStringLiteral("40 + 2"), nullptr), QStringLiteral("42"));
    EXPECT_EQ(EvaluateToText(QStringLiteral("1.5"), nullptr), QString());
    EXPECT_EQ(EvaluateToText(QStringLiteral("TRUE"), nullptr), QString());
    EXPECT_EQ(EvaluateToText(QStringLiteral("1 / 0"), nullptr), QString());
}

// FloatToText writes up to 15 significant digits with the locale's decimal comma, as 1/3 shows. It
// uses exponent form for 1E20 and for 1E-5, while 0,0001 stays plain. ValueToText throws on a kind
// outside the enum.
TEST(ValueText, GeneralFloatFormat)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    const struct { double value; const char *text; } cases[] = {
        {0.0, "0"}, {2.5, "2,5"}, {-0.125, "-0,125"}, {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"}, {1e20, "1E20"}, {0.0001, "0,0001"}, {0.00001, "1E-5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToText(c.value), QString::fromUtf8(c.text)) << c.value;
    TKREvValue bad;
    bad.kind = TKREvValueKind(9);
    EXPECT_THROW(ValueToText(bad), EKRExpressionError);
}

// TextToFloat accepts the Dutch decimal comma, surrounding spaces and an exponent, so ' -2,5E3 '
// gives -2500. A period, an empty string, a bare exponent, trailing text or a second comma make it
// return false.
TEST(ValueText, ReadsNumbersInTheLocaleNotation)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    double v = 0;
    EXPECT_TRUE(TextToFloat(u"1,5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_TRUE(TextToFloat(u" -2,5E3 ", v));
    EXPECT_DOUBLE_EQ(v, -2500);
    for (const char16_t *bad : {u"1.5", u"", u"abc", u"1E", u"1,5x", u"1,2,3"})
        EXPECT_FALSE(TextToFloat(bad, v)) << QString::fromUtf16(bad).toStdString();
}

} // namespace

namespace {

// Each text gets a fresh evaluator, and the check only requires a kind no greater than rkError, so
// any value, error or not, passes.
TEST(EvaluatorRobustness, MalformedTextGivesValuesNotCrashes)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    const char *texts[] = {"((((", "))))", "'''", "[[]]", ")(", ",,,", "IF(", "IF(,,)", "not", "not not",
                           "1 +", "+", "-", "*", "= 1", "1 =", "<>", "[", "]", "'", "(", ")", "SUM(", "a.b.c",
                           "[a.]", "[.b]", "1e", "1e+", "0x10", "1,5", "\t1", "1\n+2", "€", "ü", "()",
                           "IF(TRUE,(1,2),3)", "'a'b'", "[a'b]c'", "COUNT()", "SUM(SUM(1))"};
    for (const char *t : texts) {
        TKREvaluator e;
        const TKREvValue v = e.EvaluateOnce(QString::fromUtf8(t));
        EXPECT_LE(int(v.kind), int(rkError)) << t;
    }
}

// 5000 nested parentheses must come back as an error value, while 500 flat terms still evaluate
// left to right: 1 - 1 - ... over 500 ones is 1 - 499 = -498.
TEST(EvaluatorRobustness, DeepNestingIsAnErrorValue)
{
    const QString deep = QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
    TKREvaluator e;
    EXPECT_EQ(e.EvaluateOnce(deep).kind, rkError);
    // A long flat sum of the size people write still works.
    QStringList terms;
    for (int i = 0; i < 500; ++i)
        terms << QStringLiteral("1");
    EXPECT_EQ(describe(e.EvaluateOnce(terms.join(QLatin1String(" + ")))), QStringLiteral("I:500"));
    EXPECT_EQ(describe(e.EvaluateOnce(terms.join(QLatin1String(" - ")))), QStringLiteral("I:-498"));
}

// Long texts: a chain compiles term by term (no copy of the rest per term),
// texts past the length cap are refused before parsing, and chains past the
// nesting cap are an error value rather than a deep evaluation.
TEST(EvaluatorRobustness, LongTextsCompileOrAreRefused)
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    // Joins terms copies of '1' with op, so chain(3000, " + ") is 11,997 characters long and
    // chain(5000, "+") is 9,999.
    auto chain = [](int terms, const char *op) {
        QStringList parts;
        for (int i = 0; i < terms; ++i)
            parts << QStringLiteral("1");
        return parts.join(QString::fromUtf8(op));
    };
    const QString refused = QStringLiteral("E:Fout in expressie : ");
    // prefixOnly rows check only the start of the error, because the message quotes the refused
    // text. The 5000-term chain is refused even though it is shorter than the accepted 3000-term
    // chain with spaces, so the length cap is not what stops it. Chains of '-' and '*' evaluate
    // left to right: 1 minus 2999 ones is -2998, and a product of ones is 1.
    struct LongCase { QString text; QString expected; bool prefixOnly; } cases[] = {
        {chain(3000, " + "), QStringLiteral("I:3000"), false},
        {chain(3000, "-"), QStringLiteral("I:-2998"), false},
        {chain(3000, "*"), QStringLiteral("I:1"), false},
        {chain(5000, "+"), refused, true},
        {chain(100000, " + "), refused + QStringLiteral("1 + 1"), true},
        {QString(KREvMaxExpressionLength + 1, QLatin1Char('1')), refused + QStringLiteral("111"), true},
        {QString(10000, QLatin1Char('(')) + QLatin1Char('1') + QString(10000, QLatin1Char(')')), QStringLiteral("E:"), true},
    };
    for (const LongCase &c : cases) {
        TKREvaluator e;
        const QString got = describe(e.EvaluateOnce(c.text));
        if (c.prefixOnly)
            EXPECT_TRUE(got.startsWith(c.expected)) << got.left(80).toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.text.left(40).toStdString();
    }
    // Exactly at the cap the text is still read.
    const QString atCap = QStringLiteral("1") + QString(KREvMaxExpressionLength - 1, QLatin1Char(' '));
    // A text exactly KREvMaxExpressionLength characters long, a '1' padded with spaces, is still
    // parsed, while the row of KREvMaxExpressionLength + 1 digits is refused.
    TKREvaluator e;
    EXPECT_EQ(describe(e.EvaluateOnce(atCap)), QStringLiteral("I:1"));
}

} // namespace
