/*
 * Checks TKREvEnvironment, the table of named expressions. It covers the fixed report entries,
 * names stored in upper case, counted activation that turns entries into constants which can be
 * overwritten, detection of recursive references, storage as two string-list properties, and the
 * global table. Evaluation goes through evaluateWith, which uses a new evaluator for each call
 * with the table attached.
 */
#include "expr_support.h"

#include "expr/environment.h"
#include "expr/evaluator.h"

#include <QCoreApplication>
#include <QVariant>

using namespace korvel;
using korvel::test::describe;

namespace {

class EnvironmentTest : public korvel::test::DutchTest {};

QString evaluateWith(TKREvEnvironment &env, const QString &text)
{
    TKREvaluator e;
    e.SetEnvironment(&env);
    return describe(e.EvaluateOnce(text));
}

TEST_F(EnvironmentTest, ReportTableHasThreeEntriesInOrder)
{
    // The three report entries come in a fixed order with defaults 0, 0 and ''.
    TKREvEnvironment env;
    env.AddReportEntries();
    EXPECT_EQ(env.Names(), (QStringList{"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE"}));
    EXPECT_EQ(env.Expressions(), (QStringList{"0", "0", "''"}));
}

TEST_F(EnvironmentTest, EngineOverwritesConstantsWhileActivated)
{
    TKREvEnvironment env;
    env.AddReportEntries();
    EXPECT_EQ(env.FindConstant(QStringLiteral("REPORTTITLE")), nullptr); // not compiled yet
    env.Activate();
    // After Activate, constants are found whatever the case of the name.
    TKREvElement *title = env.FindConstant(QStringLiteral("reporttitle"));
    TKREvElement *column = env.FindConstant(QStringLiteral("COLUMNNUMBER"));
    TKREvElement *page = env.FindConstant(QStringLiteral("PAGENUMBER"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(env.FindConstant(QStringLiteral("NOSUCH")), nullptr);

    TKREvEnvironment::SetConstantString(title, QStringLiteral("Ritten december"));
    TKREvEnvironment::SetConstantInteger(column, 3);
    TKREvEnvironment::SetConstantInteger(page, 12);
    // A string entry ignores integer overwrites and the other way round.
    TKREvEnvironment::SetConstantInteger(title, 99);
    TKREvEnvironment::SetConstantString(column, QStringLiteral("x"));

    // The integer COLUMNNUMBER, concatenated with strings, becomes "3" inside the string result.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("REPORTTITLE + ' / ' + COLUMNNUMBER")),
              QStringLiteral("S:Ritten december / 3"));
    EXPECT_EQ(describe(env.FindEntryValue(QStringLiteral("PAGENUMBER"))), QStringLiteral("I:12"));
    // An unknown name gives an error value with no message.
    EXPECT_EQ(describe(env.FindEntryValue(QStringLiteral("NOSUCH"))), QStringLiteral("E:"));

    // Loop values: a whole value into a numeric entry, a string into a literal.
    env.AddEntry(QStringLiteral("Loop1"), QStringLiteral("5"));
    env.AddEntry(QStringLiteral("Strings1"), QStringLiteral("''"));
    // The whole value replaces the constant, so the integer entry 5 now gives float 2.5.
    TKREvEnvironment::SetConstantValue(env.FindConstant(QStringLiteral("LOOP1")), TKREvValue::fromFloat(2.5));
    TKREvEnvironment::SetConstantValue(env.FindConstant(QStringLiteral("STRINGS1")), TKREvValue::fromString(u"Utrecht"));
    // Ignored because the entry is a string, so strings1 stays Utrecht.
    TKREvEnvironment::SetConstantValue(env.FindConstant(QStringLiteral("STRINGS1")), TKREvValue::fromInteger(4));
    EXPECT_EQ(evaluateWith(env, QStringLiteral("loop1")), QStringLiteral("F:2,5"));
    EXPECT_EQ(evaluateWith(env, QStringLiteral("strings1")), QStringLiteral("S:Utrecht"));

    env.Deactivate();
    // Deactivation drops the constants, so lookup returns null again.
    EXPECT_EQ(env.FindConstant(QStringLiteral("REPORTTITLE")), nullptr);
}

TEST_F(EnvironmentTest, AddEntryUpperCasesAndKeepsExistingNames)
{
    TKREvEnvironment env;
    env.AddEntry(QStringLiteral("Btw"), QStringLiteral("1.21"));
    // Names are compared in upper case, so this duplicate is ignored and 1.21 is kept.
    env.AddEntry(QStringLiteral("BTW"), QStringLiteral("2"));
    EXPECT_EQ(env.Names(), QStringList{QStringLiteral("BTW")});
    EXPECT_EQ(env.Expressions(), QStringList{QStringLiteral("1.21")});
    env.Activate();
    // 100 * 1.21 gives float 121.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("100 * btw")), QStringLiteral("F:121"));
    // Added while activated: usable at once.
    env.AddEntry(QStringLiteral("Korting"), QStringLiteral("btw - 1"));
    EXPECT_EQ(evaluateWith(env, QStringLiteral("[korting] * 100")).left(5), QStringLiteral("F:21"));
    env.DeleteEntry(QStringLiteral("KORTING"));
    // After deletion the name is unknown straight away, with no reactivation.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("korting")), QStringLiteral("E:Onbekende functie : KORTING"));
    env.Deactivate();
}

TEST_F(EnvironmentTest, SelfReferenceIsAnErrorValue)
{
    TKREvEnvironment env;
    // LOOPY refers to itself directly, while PING and PONG refer to each other; both give the
    // recursion error.
    env.AddEntry(QStringLiteral("LOOPY"), QStringLiteral("LOOPY + 1"));
    env.AddEntry(QStringLiteral("PING"), QStringLiteral("PONG"));
    env.AddEntry(QStringLiteral("PONG"), QStringLiteral("'x' + PING"));
    env.Activate();
    EXPECT_EQ(evaluateWith(env, QStringLiteral("LOOPY")), QStringLiteral("E:Recursive calls not allowed"));
    EXPECT_EQ(evaluateWith(env, QStringLiteral("PING")), QStringLiteral("E:Recursive calls not allowed"));
    // The busy flag is cleared again: a second evaluation behaves the same.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("LOOPY")), QStringLiteral("E:Recursive calls not allowed"));
    env.Deactivate();
}

TEST_F(EnvironmentTest, EntriesOfAnInactiveTableGiveAnErrorValue)
{
    TKREvEnvironment env;
    env.AddEntry(QStringLiteral("X"), QStringLiteral("1"));
    // Never activated, so the entry was never compiled.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("X")), QStringLiteral("E:Evaluator not prepared"));
}

TEST_F(EnvironmentTest, ActivationIsCounted)
{
    TKREvEnvironment env;
    env.AddEntry(QStringLiteral("X"), QStringLiteral("1"));
    env.Activate();
    // Two activations need two deactivations before the table is inactive.
    env.Activate();
    env.Deactivate();
    EXPECT_TRUE(env.Activated());
    EXPECT_NE(env.FindConstant(QStringLiteral("X")), nullptr);
    env.Deactivate();
    EXPECT_FALSE(env.Activated());
    env.Deactivate(); // one too many does no harm
    EXPECT_FALSE(env.Activated());
}

TEST_F(EnvironmentTest, StoredAsNamesAndData)
{
    TKREvEnvironment env;
    // Qt's setProperty returns true only for a declared property, so these confirm that Strings
    // and DATA exist. Names set this way keep their case ("Totaal"), unlike AddEntry.
    ASSERT_TRUE(env.setProperty("Strings", QStringList{"PAGENUMBER", "Totaal", "REPORTTITLE"}));
    ASSERT_TRUE(env.setProperty("DATA", QStringList{"0", "2 * 21"}));
    EXPECT_EQ(env.Names(), (QStringList{"PAGENUMBER", "Totaal", "REPORTTITLE"}));
    // Position by position; a missing text leaves an empty expression.
    EXPECT_EQ(env.property("DATA").toStringList(), (QStringList{"0", "2 * 21", ""}));
    env.Activate();
    // Lookup ignores case, so totaal finds Totaal: 2 * 21 gives 42.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("totaal")), QStringLiteral("I:42"));
    // The empty expression evaluates to a one-blank string.
    EXPECT_EQ(evaluateWith(env, QStringLiteral("REPORTTITLE")), QStringLiteral("S: "));
    // Refused while the table is active, and accepted once it is deactivated.
    EXPECT_FALSE(env.ReplaceExpression(1, QStringLiteral("1")));
    env.Deactivate();
    EXPECT_TRUE(env.ReplaceExpression(1, QStringLiteral("7")));
    // Renaming upper-cases the name and keeps the expression.
    env.RenameEntry(1, QStringLiteral("Som"));
    EXPECT_EQ(env.Names().at(1), QStringLiteral("SOM"));
    EXPECT_EQ(env.Expressions().at(1), QStringLiteral("7"));
}

TEST_F(EnvironmentTest, GlobalTableKnowsStartAndName)
{
    TKREvaluator e;
    // The evaluator has no environment attached, yet the global table answers.
    const TKREvValue date = e.EvaluateOnce(QStringLiteral("AppStartDate"));
    ASSERT_EQ(date.kind, rkString);
    EXPECT_EQ(date.length, 10); // dd-MM-yyyy
    EXPECT_EQ(e.EvaluateOnce(QStringLiteral("APPSTARTTIME")).length, 8);
    EXPECT_EQ(e.EvaluateOnce(QStringLiteral("AppName")).kind, rkString);
    // A report's table is searched first.
    TKREvEnvironment env;
    // The report's own AppName hides the global one.
    env.AddEntry(QStringLiteral("AppName"), QStringLiteral("'eigen'"));
    env.Activate();
    EXPECT_EQ(evaluateWith(env, QStringLiteral("AppName")), QStringLiteral("S:eigen"));
    env.Deactivate();
}

} // namespace
