/*
 * Interprets the line-based report script language and edits its "[element.event]" sections.
 * ExecuteScriptSection keeps the global named expressions active for the run and hands the lines
 * to SectionRun. SectionRun walks the lines one by one, sends expressions to its TKREvaluator and
 * keeps a stack of open IF and LOOP blocks. False branches, breaks and loop exits are skipped by
 * scanning ahead for the matching keyword at the same nesting depth. Structural faults throw
 * EKRScriptError with a line number counted from firstLine. The ScriptSections functions find,
 * extract, remove and rename sections by their header lines.
 */
#include "script/scriptinterpreter.h"

#include "expr/environment.h"

#include <QVector>

namespace korvel {

EKRScriptError::EKRScriptError(int line, const QString &error, const QString &lineText)
    : std::runtime_error(std::string()), m_line(line)
{
    const QString n = QString::number(line);
    m_message = QStringLiteral("Script error on line ") + n + QStringLiteral(": ") + error + QLatin1Char('\n')
                + QStringLiteral("Line ") + n + QStringLiteral(": \"") + lineText + QLatin1Char('"');
    static_cast<std::runtime_error &>(*this) = std::runtime_error(m_message.toStdString());
}

namespace {

// Leading blanks skipped, at most 255 characters, trailing blanks and one
// trailing ";" removed.
QString statementText(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    // After the leading blanks are skipped, the text is capped at KREvMaxText characters.
    QString text = line.mid(start, KREvMaxText);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // Only one ";" goes, and blanks before it stay: "  x := 1 ;  " becomes "x := 1 ".
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

enum class Kind { Empty, Comment, If, Else, EndIf, Loop, EndLoop, Break, BreakLoop, Exit, Return, Statement };

Kind kindOf(const QString &statement)
{
    if (statement.isEmpty())
        return Kind::Empty;
    // Keywords match without case. "IF (" needs exactly one space before the parenthesis, so
    // "IF(a)" falls through to Statement, while "RETURN(" takes no space. ELSE and the other bare
    // keywords must be the whole statement.
    const QString upper = statement.toUpper();
    if (upper.startsWith(QLatin1String("//")))
        return Kind::Comment;
    if (upper.startsWith(QLatin1String("IF (")))
        return Kind::If;
    if (upper.startsWith(QLatin1String("RETURN(")))
        return Kind::Return;
    if (upper == QLatin1String("ELSE"))
        return Kind::Else;
    if (upper == QLatin1String("ENDIF"))
        return Kind::EndIf;
    if (upper == QLatin1String("LOOP"))
        return Kind::Loop;
    if (upper == QLatin1String("ENDLOOP"))
        return Kind::EndLoop;
    if (upper == QLatin1String("BREAK"))
        return Kind::Break;
    if (upper == QLatin1String("BREAKLOOP"))
        return Kind::BreakLoop;
    if (upper == QLatin1String("EXIT"))
        return Kind::Exit;
    return Kind::Statement;
}

// Block stack entries: "I" a true IF, "i" a false IF, "L<n>" a LOOP on line n.
struct Block
{
    char kind;    // 'I', 'i' or 'L'
    int loopLine; // for 'L'
    // Counts how often ENDLOOP has jumped back for this LOOP.
    long long rounds = 0;
};

class SectionRun
{
public:
    SectionRun(const QStringList &lines, int firstLine, TKRDataSetList *dataSets)
        : m_lines(lines), m_first(firstLine)
    {
        m_evaluator.SetDataSets(dataSets);
    }

    TKREvValue run()
    {
        int i = m_first;
        // A line starting with "[" ends the section. The first line is exempt, so a run that
        // starts on such a line does not stop at once.
        while (i < m_lines.size() && !m_exit) {
            if (i > m_first && m_lines.at(i).startsWith(QLatin1Char('[')))
                break;
            i = execute(i);
        }
        return m_result;
    }

private:
    QString statement(int index) const { return statementText(m_lines.at(index)); }
    Kind kind(int index) const { return kindOf(statement(index)); }
    bool inSection(int index) const
    {
        return index < m_lines.size() && !(index > m_first && m_lines.at(index).startsWith(QLatin1Char('[')));
    }

    [[noreturn]] void fail(int index, const char *error) const
    {
        throw EKRScriptError(index - m_first, QString::fromLatin1(error), m_lines.at(index));
    }

    // Both 'I' and 'i' count as an IF block.
    bool topIsIf() const { return !m_stack.isEmpty() && m_stack.back().kind != 'L'; }
    bool topIsLoop() const { return !m_stack.isEmpty() && m_stack.back().kind == 'L'; }

    // Returns the index of the next line to run.
    int execute(int i)
    {
        const QString text = statement(i);
        switch (kindOf(text)) {
        case Kind::Empty:
        case Kind::Comment:
            return i + 1;
        case Kind::If: {
            // Drops the four characters "IF (" and the final character, so "IF (a > 1)" evaluates
            // "a > 1".
            const TKREvValue v = m_evaluator.EvaluateOnce(text.mid(4, text.size() - 5));
            if (v.kind != rkBoolean)
                fail(i, "Invalid IF statement");
            if (v.boolValue()) {
                m_stack.append({'I', 0});
                return i + 1;
            }
            m_stack.append({'i', 0});
            // A false IF is still pushed. skipFalseBranch then runs the matching ELSE, which keeps
            // the block, or the ENDIF, which pops it.
            return skipFalseBranch(i + 1);
        }
        case Kind::Else:
            if (!topIsIf())
                fail(i, "ELSE without IF");
            // With 'I' on top, the true branch has just finished, so the ELSE branch is skipped up
            // to the ENDIF, which then runs and pops. With 'i' on top, this ELSE was reached from
            // skipFalseBranch and its branch runs.
            if (m_stack.back().kind == 'I')
                return skipToEndIf(i + 1);
            return i + 1;
        case Kind::EndIf:
            if (!topIsIf())
                fail(i, "ENDIF without IF");
            m_stack.removeLast();
            return i + 1;
        case Kind::Loop:
            // LOOP has no condition. The loop is left only by BREAK, BREAKLOOP, EXIT or the round
            // limit, and ENDLOOP jumps to loopLine + 1, so this block is not pushed again.
            m_stack.append({'L', i});
            return i + 1;
        case Kind::EndLoop: {
            if (!topIsLoop())
                fail(i, "ENDLOOP without LOOP");
            Block &loop = m_stack.back();
            // The ten-millionth ENDLOOP of the same block fails.
            if (++loop.rounds >= MaxScriptLoopRounds)
                fail(i, "LOOP stopped after 10000000 rounds");
            return loop.loopLine + 1;
        }
        case Kind::Break:
            // BREAK leaves only the innermost block. Inside an IF it goes to that IF's ENDIF,
            // ignoring any ELSE, and the enclosing loop goes on.
            if (topIsIf())
                return skipToEndIf(i + 1);
            if (topIsLoop())
                return leaveLoop(i + 1);
            fail(i, "BREAK outside of LOOP or IF block");
        case Kind::BreakLoop:
            // BREAKLOOP works from inside IFs nested in a loop, because it searches the whole
            // stack. leaveLoop then pops those IF blocks as well.
            for (const Block &b : m_stack)
                if (b.kind == 'L')
                    return leaveLoop(i + 1);
            fail(i, "BREAKLOOP outside of LOOP block");
        case Kind::Exit:
            // The run stops before the next line, and m_result keeps whatever the last RETURN set.
            m_exit = true;
            return i + 1;
        case Kind::Return:
            // RETURN does not stop the run: later lines still execute, and a later RETURN replaces
            // the result. The mid call drops "RETURN(" and the final character.
            m_result = m_evaluator.EvaluateOnce(text.mid(7, text.size() - 8));
            return i + 1;
        case Kind::Statement:
            // The value of a plain statement is discarded.
            m_evaluator.EvaluateOnce(text);
            return i + 1;
        }
        return i + 1;
    }

    // Moves to the ENDIF that closes the innermost IF (or, after a false
    // condition, to its ELSE) and runs that line, which pops or continues.
    int skipIfBlock(int j, bool stopAtElse)
    {
        // Nested IFs raise the depth, so their ELSE and ENDIF do not match. For example, with the
        // lines IF (b), ELSE, ENDIF, ELSE, the inner ELSE is seen at depth 2 and passed over,
        // ENDIF brings the depth back to 1, and the outer ELSE matches and is executed.
        int depth = 1;
        for (; inSection(j); ++j) {
            const Kind k = kind(j);
            if (k == Kind::If)
                ++depth;
            else if ((k == Kind::EndIf && --depth == 0) || (stopAtElse && k == Kind::Else && depth == 1))
                return execute(j);
        }
        // When nothing matches, the index past the section comes back and run's loop ends there
        // without an error.
        return j;
    }
    int skipFalseBranch(int j) { return skipIfBlock(j, true); }
    int skipToEndIf(int j) { return skipIfBlock(j, false); }

    // Past the ENDLOOP of the innermost LOOP, dropping the blocks inside it.
    int leaveLoop(int j)
    {
        // LOOP and ENDLOOP are counted the same way IF and ENDIF are. j stops on the matching
        // ENDLOOP or at the section's end, and the return value is one past it.
        int depth = 1;
        for (; inSection(j); ++j) {
            const Kind k = kind(j);
            if (k == Kind::Loop)
                ++depth;
            else if (k == Kind::EndLoop && --depth == 0)
                break;
        }
        // Pops the IF blocks opened inside the loop, then the loop block itself.
        while (!m_stack.isEmpty() && m_stack.back().kind != 'L')
            m_stack.removeLast();
        if (!m_stack.isEmpty())
            m_stack.removeLast();
        return j + 1;
    }

    const QStringList &m_lines;
    const int m_first;
    TKREvaluator m_evaluator;
    QVector<Block> m_stack;
    TKREvValue m_result;
    bool m_exit = false;
};

// Keeps the global named expressions compiled for the length of a run,
// also when the run ends in an error.
struct GlobalActivation
{
    // The destructor also runs when EKRScriptError propagates out of the run.
    GlobalActivation() { GlobalEnvironment().Activate(); }
    ~GlobalActivation() { GlobalEnvironment().Deactivate(); }
};

} // namespace

TKREvValue ExecuteScriptSection(const QStringList &lines, int firstLine, TKRDataSetList *dataSets)
{
    // An index out of range returns a default TKREvValue without activating the global
    // expressions.
    if (firstLine < 0 || firstLine >= lines.size())
        return TKREvValue();
    GlobalActivation active;
    SectionRun run(lines, firstLine, dataSets);
    return run.run();
}

namespace ScriptSections {

namespace {

QString header(const QString &element, const QString &event)
{
    // Element "Band1" and event "OnPrint" give "[BAND1.ONPRINT]".
    return (QLatin1Char('[') + element + QLatin1Char('.') + event + QLatin1Char(']')).toUpper();
}

int headerIndex(const QStringList &script, const QString &element, const QString &event)
{
    // Only a header line can match. The report asks for every band it
    // prints, mostly of a script without sections: the header sought is made
    // only once there is one to compare, and other lines are not upper-cased.
    QString wanted;
    for (int i = 0; i < script.size(); ++i) {
        // Header lines are trimmed before the comparison, so "  [Band1.OnPrint] " still matches.
        const QStringView line = QStringView(script.at(i)).trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        if (wanted.isEmpty())
            wanted = header(element, event);
        if (line.toString().toUpper() == wanted)
            return i;
    }
    return -1;
}

} // namespace

bool Locate(const QStringList &script, const QString &element, const QString &event, int &index, int &lineCount)
{
    index = headerIndex(script, element, event);
    if (index < 0)
        return false;
    int end = index + 1;
    // The section ends at the next line whose very first character is "[". With the header at 4
    // and the next "[" at 9, lineCount is 5.
    while (end < script.size() && !script.at(end).startsWith(QLatin1Char('[')))
        ++end;
    lineCount = end - index;
    return true;
}

QStringList Get(const QStringList &script, const QString &element, const QString &event)
{
    int index = 0, count = 0;
    if (!Locate(script, element, event, index, count))
        return {};
    // The count - 1 body lines after the header.
    return script.mid(index + 1, count - 1);
}

bool Delete(QStringList &script, const QString &element, const QString &event)
{
    int index = 0, count = 0;
    if (!Locate(script, element, event, index, count))
        return false;
    // Removes the header together with its body.
    script.remove(index, count);
    return true;
}

void RenameElement(QStringList &script, const QString &oldName, const QString &newName)
{
    const QString prefix = QLatin1Char('[') + oldName + QLatin1Char('.');
    for (QString &line : script)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            line = QLatin1Char('[') + newName + line.mid(prefix.size() - 1);
}

bool HasElement(const QStringList &script, const QString &element)
{
    // The search runs over the whole text rather than only the headers, so "[Band1." anywhere in
    // any line counts.
    return script.join(QLatin1Char('\n')).toUpper().contains(QLatin1Char('[') + element.toUpper() + QLatin1Char('.'));
}

} // namespace ScriptSections

} // namespace korvel
