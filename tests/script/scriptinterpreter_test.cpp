/*
 * Runs script sections through ExecuteScriptSection and checks the keywords by the integer
 * variables they leave in the shared store: IF, ELSE and ENDIF, LOOP with BREAK, BREAKLOOP and
 * ENDLOOP, EXIT, comment lines and the stop at the next section header. It also checks the value
 * RETURN hands back, the exact text of each script error, that expression errors do not halt a
 * script, and the ScriptSections helpers that find, rename and delete bracketed headers without
 * regard to case. The variable store is shared by the whole process, so the tests that read it
 * clear it first.
 */
#include "expr/variablestore.h"
#include "script/scriptinterpreter.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Every script here starts at its first line and passes nullptr as the last argument.
TKREvValue run(const QStringList &lines)
{
    return ExecuteScriptSection(lines, 0, nullptr);
}

// Yields -999 when the name is absent or holds anything but an integer, so a wrong kind shows up
// as a failed comparison.
int var(const char *name)
{
    const TKREvValue *v = Variables().Find(QString::fromLatin1(name));
    return v && v->kind == rkInteger ? v->intValue : -999;
}

struct ScriptCase
{
    const char *name;
    QStringList lines;
    const char *variable; // checked after the run
    int expected;
};

// Clears the global store before each case so a variable left by an earlier case cannot make a
// later one pass.
class ScriptRun : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override { Variables().Clear(); }
};

} // namespace

// The case's own name field becomes the test name through the generator at the end of the
// instantiation.
TEST_P(ScriptRun, LeavesTheVariableAsExpected)
{
    const ScriptCase &c = GetParam();
    run(c.lines);
    EXPECT_EQ(var(c.variable), c.expected);
}

// Traces: in breakLeavesOnlyTheIf, rounds 1 and 2 BREAK out of the IF past SETVAR('b', 99) yet
// still add 1 to b, round 3 skips the IF and adds 1, round 4 hits BREAKLOOP, so b is 3. In
// nestedLoops the inner loop adds to t three times in each of four outer rounds: 12. IF( with no
// blank is not a keyword, so its line is just evaluated and the next line runs.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ScriptRun,
    ::testing::Values(
        ScriptCase{"plainStatements", {"SETVAR('a', 1)", "SETVAR('a', GETVAR('a') + 41);"}, "a", 42},
        ScriptCase{"ifTrue", {"SETVAR('n', 4)", "IF (GETVAR('n') > 3)", "SETVAR('r', 1)", "ENDIF"}, "r", 1},
        ScriptCase{"ifFalse", {"SETVAR('n', 3)", "SETVAR('r', 0)", "IF (GETVAR('n') > 3)", "SETVAR('r', 1)", "ENDIF"}, "r", 0},
        ScriptCase{"elseBranch",
                   {"IF (1 = 2)", "SETVAR('r', 1)", "ELSE", "SETVAR('r', 2)", "ENDIF"}, "r", 2},
        ScriptCase{"thenSkipsElse",
                   {"IF (1 = 1)", "SETVAR('r', 1)", "ELSE", "SETVAR('r', 2)", "ENDIF", "SETVAR('s', 3)"}, "r", 1},
        ScriptCase{"nestedIfInFalseBranch",
                   {"SETVAR('r', 0)", "IF (1 = 2)", "IF (1 = 1)", "SETVAR('r', 1)", "ELSE", "SETVAR('r', 5)", "ENDIF",
                    "ELSE", "SETVAR('r', GETVAR('r') + 7)", "ENDIF"}, "r", 7},
        ScriptCase{"loopWithBreakloop",
                   {"SETVAR('i', 0)", "LOOP", "SETVAR('i', GETVAR('i') + 1)", "IF (GETVAR('i') > 5)", "BREAKLOOP",
                    "ENDIF", "ENDLOOP"}, "i", 6},
        ScriptCase{"breakLeavesOnlyTheIf",
                   {"SETVAR('i', 0)", "SETVAR('b', 0)", "LOOP", "SETVAR('i', GETVAR('i') + 1)",
                    "IF (GETVAR('i') < 3)", "BREAK", "SETVAR('b', 99)", "ENDIF", "IF (GETVAR('i') = 4)", "BREAKLOOP",
                    "ENDIF", "SETVAR('b', GETVAR('b') + 1)", "ENDLOOP"}, "b", 3},
        ScriptCase{"breakInLoopLeavesIt",
                   {"SETVAR('i', 0)", "LOOP", "SETVAR('i', GETVAR('i') + 1)", "BREAK", "ENDLOOP",
                    "SETVAR('i', GETVAR('i') + 10)"}, "i", 11},
        ScriptCase{"nestedLoops",
                   {"SETVAR('t', 0)", "SETVAR('o', 0)", "LOOP", "SETVAR('o', GETVAR('o') + 1)", "SETVAR('k', 0)", "LOOP",
                    "SETVAR('k', GETVAR('k') + 1)", "SETVAR('t', GETVAR('t') + 1)", "IF (GETVAR('k') = 3)", "BREAKLOOP",
                    "ENDIF", "ENDLOOP", "IF (GETVAR('o') = 4)", "BREAKLOOP", "ENDIF", "ENDLOOP"}, "t", 12},
        ScriptCase{"exitStops", {"SETVAR('r', 1)", "EXIT", "SETVAR('r', 2)"}, "r", 1},
        ScriptCase{"commentsAndBlanks", {"  // SETVAR('r', 9)", "", "   SETVAR('r', 3) ;  "}, "r", 3},
        ScriptCase{"stopsAtNextHeader", {"SETVAR('r', 1)", "[Detail.AfterPrint]", "SETVAR('r', 2)"}, "r", 1},
        ScriptCase{"ifWithoutBlankIsAnExpression", {"SETVAR('r', 1)", "IF(GETVAR('r') = 2)", "SETVAR('r', 5)"}, "r", 5},
        ScriptCase{"lowerCaseKeywords",
                   {"if (1 = 1)", "SETVAR('r', 4)", "else", "SETVAR('r', 8)", "endif"}, "r", 4}),
    [](const auto &info) { return std::string(info.param.name); });

// RETURN does not end the run: every RETURN is evaluated, the last one's value is the result and
// lines after it still run. A non-boolean return comes back as it is, and a script with no RETURN,
// empty or only comments, yields rkError.
TEST(ScriptReturn, TheLastReturnDecidesAndExecutionGoesOn)
{
    Variables().Clear();
    const TKREvValue f = run({"RETURN(FALSE)"});
    EXPECT_EQ(f.kind, rkBoolean);
    EXPECT_FALSE(f.boolValue());
    const TKREvValue one = run({"RETURN(1)"});
    EXPECT_EQ(one.kind, rkInteger); // not a decision
    const TKREvValue later = run({"RETURN(TRUE)", "SETVAR('after', 1)", "RETURN(1 = 2);"});
    EXPECT_EQ(later.kind, rkBoolean);
    EXPECT_FALSE(later.boolValue());
    EXPECT_EQ(var("after"), 1);
    EXPECT_EQ(run({}).kind, rkError);
    EXPECT_EQ(run({"// nothing"}).kind, rkError);
}

struct ErrorCase
{
    const char *name;
    QStringList lines;
    const char *message;
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

// Reaching FAIL means the script ran without throwing; the caught message must match character for
// character.
TEST_P(ScriptErrors, NameTheLineAndQuoteIt)
{
    try {
        run(GetParam().lines);
        FAIL() << "no script error";
    } catch (const EKRScriptError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
}

// Line numbers count from 0 and the quoted line keeps its original spacing and semicolon; the
// runaway LOOP is reported at its ENDLOOP line after 10000000 rounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(
        ErrorCase{"elseWithoutIf", {"SETVAR('a', 1)", "  ELSE"},
                  "Script error on line 1: ELSE without IF\nLine 1: \"  ELSE\""},
        ErrorCase{"endifWithoutIf", {"ENDIF;"}, "Script error on line 0: ENDIF without IF\nLine 0: \"ENDIF;\""},
        ErrorCase{"endloopWithoutLoop", {"IF (1 = 1)", "ENDLOOP"},
                  "Script error on line 1: ENDLOOP without LOOP\nLine 1: \"ENDLOOP\""},
        ErrorCase{"ifNotBoolean", {"IF (1 + 1)", "ENDIF"},
                  "Script error on line 0: Invalid IF statement\nLine 0: \"IF (1 + 1)\""},
        ErrorCase{"breakOutside", {"BREAK"}, "Script error on line 0: BREAK outside of LOOP or IF block\nLine 0: \"BREAK\""},
        ErrorCase{"breakloopOutside", {"IF (1 = 1)", "BREAKLOOP", "ENDIF"},
                  "Script error on line 1: BREAKLOOP outside of LOOP block\nLine 1: \"BREAKLOOP\""},
        ErrorCase{"runawayLoop", {"LOOP", "ENDLOOP"},
                  "Script error on line 1: LOOP stopped after 10000000 rounds\nLine 1: \"ENDLOOP\""}),
    [](const auto &info) { return std::string(info.param.name); });

// Neither the broken expression nor the unknown function throws; the script goes on to SETVAR, so
// only keyword errors reach EKRScriptError.
TEST(ScriptErrors, ExpressionErrorsDoNotStopTheScript)
{
    Variables().Clear();
    run({"1 +", "UNKNOWNFUNC(3)", "SETVAR('r', 2)"});
    EXPECT_EQ(var("r"), 2);
}

// Element and event match without case. Get returns the lines after the header up to the next
// header, blank lines included; Locate gives the header's index and a count that includes it, 5
// and 2 for Detail.AfterPrint. RenameElement changes only the element and keeps each event's
// spelling; Delete removes header and body and returns false once the section is gone.
TEST(ScriptSections, FindRenameAndDeleteSectionsWithoutCase)
{
    QStringList script = {"[Report.BeforePrint]", "SETVAR('a', 1)", "[detail.BEFOREPRINT]", "RETURN(FALSE)", "",
                          "[Detail.AfterPrint]", "SETVAR('b', 1)"};
    EXPECT_EQ(ScriptSections::Get(script, "DETAIL", "beforeprint"), (QStringList{"RETURN(FALSE)", ""}));
    int index = -1, count = 0;
    ASSERT_TRUE(ScriptSections::Locate(script, "Detail", "AfterPrint", index, count));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(ScriptSections::HasElement(script, "detail"));
    EXPECT_FALSE(ScriptSections::HasElement(script, "Summary"));

    ScriptSections::RenameElement(script, "Detail", "Regels");
    EXPECT_EQ(script.at(2), QStringLiteral("[Regels.BEFOREPRINT]"));
    EXPECT_EQ(script.at(5), QStringLiteral("[Regels.AfterPrint]"));

    EXPECT_TRUE(ScriptSections::Delete(script, "regels", "beforeprint"));
    EXPECT_EQ(script, (QStringList{"[Report.BeforePrint]", "SETVAR('a', 1)", "[Regels.AfterPrint]", "SETVAR('b', 1)"}));
    EXPECT_FALSE(ScriptSections::Delete(script, "Regels", "BeforePrint"));
    EXPECT_TRUE(ScriptSections::Get(script, "Nergens", "BeforePrint").isEmpty());

    // A header may stand indented; a header's text inside a line is no header.
    const QStringList spaced = {"SETVAR('[Summary.AfterPrint]', 1)", "  [summary.afterprint]  ", "RETURN(1)"};
    EXPECT_EQ(ScriptSections::Get(spaced, "Summary", "AfterPrint"), QStringList{"RETURN(1)"});
    EXPECT_TRUE(ScriptSections::Get(QStringList(), "Summary", "AfterPrint").isEmpty());
}
