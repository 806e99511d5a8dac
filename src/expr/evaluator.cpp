/*
 * Compiles expression text into a prefix-order queue by recursive descent over the raw text, with
 * no separate token stage. The levels are comparison, additive chains, multiplicative chains and
 * factors. Each level finds its operator by scanning for characters that stand outside quotes,
 * square brackets and parentheses. Operator entries are appended before their operands, so
 * evaluation starts at the root. Compile activates the global environment and Release deactivates
 * it, one activation per compiled evaluator. Names resolve to data-set fields first, then to the
 * evaluator's environment, then to the global one. Parse problems become error entries that
 * evaluate to error values rather than stopping compilation.
 */
#include "expr/evaluator.h"

#include "expr/environment.h"
#include "expr/fieldvalue.h"
#include "expr/library.h"
#include "platform/formatsettings.h"

#include <limits>

namespace korvel {

void DeactivateGlobalEnvironment();

namespace {

// Tracks literals, brackets and parentheses while the splitter walks a text.
struct ScanState
{
    bool inString = false;
    bool inBracket = false;
    int depth = 0;

    // Updates the state for character c and tells whether c itself stands at
    // depth 0 outside literals and brackets.
    bool step(QChar c)
    {
        // free is taken from the state before c, and opening and closing delimiters are then
        // excluded explicitly. In "(a)+b" the '+' is free but the 'a' is not.
        const bool free = !inString && !inBracket && depth == 0;
        // Inside brackets a quote is an ordinary character, and inside a literal, brackets and
        // parentheses are ignored. A doubled quote toggles the literal state twice.
        if (c == QLatin1Char('\'') && !inBracket) {
            inString = !inString;
        } else if (!inString && c == QLatin1Char('[')) {
            inBracket = true;
        } else if (!inString && c == QLatin1Char(']')) {
            inBracket = false;
        } else if (!inString && !inBracket) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
        }
        return free && c != QLatin1Char('\'') && c != QLatin1Char('[') && c != QLatin1Char('(')
               && c != QLatin1Char(')');
    }
};

bool wordAt(const QString &text, qsizetype pos, QLatin1StringView word)
{
    // The match ignores case and fails when the word would run past the end of the text.
    return pos + word.size() <= text.size()
           && QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Swaps a and b where they stand free, for the right part of '-' and '/'.
QString exchange(const QString &text, QChar a, QChar b)
{
    QString out = text;
    ScanState state;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!state.step(out[i]))
            continue;
        // Only free characters are swapped: "(x-y)+z" with '+' and '-' becomes "(x-y)-z".
        if (out[i] == a)
            out[i] = b;
        else if (out[i] == b)
            out[i] = a;
    }
    return out;
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    // Only spaces are trimmed; tabs and line breaks stay.
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Deeper nesting than any hand-written expression needs; beyond it the text
// becomes an error value instead of exhausting the stack.
constexpr int MaxParseDepth = 4000;

struct DepthGuard
{
    int &depth;
    // The counter rises on entry and falls on every return path, so m_depth follows the live
    // recursion.
    explicit DepthGuard(int &d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QStringList splitArguments(const QString &text)
{
    QStringList pieces;
    bool inString = false;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only quotes and parentheses are tracked here; square brackets are not. For example, "1,
        // f(2,3), 'a,b'" splits into three pieces.
        if (c == QLatin1Char('\''))
            inString = !inString;
        else if (!inString && c == QLatin1Char('('))
            ++depth;
        else if (!inString && c == QLatin1Char(')'))
            --depth;
        else if (!inString && depth == 0 && c == QLatin1Char(',')) {
            pieces << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The last piece is always added, so a text without free commas gives one piece.
    pieces << text.mid(start);
    return pieces;
}

} // namespace

TKREvaluator::TKREvaluator() = default;

TKREvaluator::~TKREvaluator()
{
    // Releasing a compiled evaluator balances the global activation its Compile made.
    if (m_compiled)
        Release();
    // The data-set list is deleted only when this evaluator was given ownership of it.
    if (m_ownsDataSets)
        delete m_dataSets;
}

void TKREvaluator::SetDataSets(TKRDataSetList *list, bool owned)
{
    if (list == m_dataSets) {
        m_ownsDataSets = owned;
        return;
    }
    if (m_ownsDataSets)
        delete m_dataSets;
    m_dataSets = list;
    m_ownsDataSets = owned;
}

void TKREvaluator::Compile(const QString &text)
{
    // Recompiling releases first, so each compiled state holds exactly one global activation.
    if (m_compiled)
        Release();
    GlobalEnvironment().Activate();
    m_queue = std::make_unique<TKRFiFo>();
    m_depth = 0;
    // Overlong text becomes a single error entry quoting its first KREvMaxText characters.
    if (text.size() > KREvMaxExpressionLength)
        AppendError(FormatMessage(u"Fout in expressie : %s", {QStringView(text).left(KREvMaxText)}));
    else
        ParseComparison(text.isEmpty() ? QStringLiteral("' '") : text);
    // m_compiled is set even when the queue holds only error entries; those still evaluate to
    // error values.
    m_compiled = true;
}

void TKREvaluator::Release()
{
    m_queue.reset();
    if (m_compiled) {
        m_compiled = false;
        // A Release without a compile only drops the queue, and a second Release does not
        // deactivate again.
        DeactivateGlobalEnvironment();
    }
}

TKREvValue TKREvaluator::Evaluate()
{
    // Unlike parse errors, an uncompiled evaluator throws. TKREvEmbeddedFunction checks Compiled
    // first to avoid this.
    if (!m_compiled)
        throw EKRExpressionError(QStringLiteral("Evaluator not prepared"));
    m_queue->Rewind();
    // Only the root entry is called here; it pulls the rest of the queue through its operands.
    TKREvElement *first = m_queue->Next();
    if (!first)
        return TKREvValue::error();
    return first->Evaluate(*m_queue);
}

void TKREvaluator::Accumulate()
{
    if (!m_compiled)
        throw EKRExpressionError(QStringLiteral("Evaluator not prepared"));
    // The guard clears the flag even if Evaluate throws. The value of the pass is discarded,
    // because only the functions' Accumulate side effects matter.
    struct Off { TKRFiFo &q; ~Off() { q.SetAccumulating(false); } } off{*m_queue};
    m_queue->SetAccumulating(true);
    Evaluate();
}

void TKREvaluator::ResetAggregates()
{
    if (!m_queue)
        return;
    // Reset is sent to every entry; the base Reset does nothing.
    for (int i = 0; i < m_queue->Count(); ++i)
        m_queue->At(i)->Reset();
}

bool TKREvaluator::HasAggregates() const
{
    if (!m_queue)
        return false;
    for (int i = 0; i < m_queue->Count(); ++i)
        if (m_queue->At(i)->IsAggregate())
            return true;
    return false;
}

TKREvValue TKREvaluator::EvaluateOnce(const QString &text)
{
    Compile(text);
    // Release runs after Evaluate has produced its value, and also when Evaluate throws.
    struct Done { TKREvaluator &e; ~Done() { e.Release(); } } done{*this};
    return Evaluate();
}

void TKREvaluator::Append(std::unique_ptr<TKREvElement> entry)
{
    m_queue->Add(std::move(entry));
}

void TKREvaluator::AppendError(const QString &message)
{
    Append(std::make_unique<TKREvElementError>(message));
}

// Past the nesting limit the text becomes an error entry rather than
// another stack frame.
bool TKREvaluator::TooDeep(const QString &text)
{
    // m_depth already counts the caller's own level through its DepthGuard.
    if (m_depth <= MaxParseDepth)
        return false;
    AppendError(FormatMessage(u"Fout in expressie : %s", {QStringView(text).left(KREvMaxText)}));
    return true;
}

void TKREvaluator::ParseComparison(const QString &text)
{
    const DepthGuard guard(m_depth);
    if (TooDeep(text))
        return;
    ScanState state;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool free = state.step(text[i]);
        // The first and last characters are skipped, so an operator needs text on both sides. The
        // leftmost free comparison sign wins.
        if (!free || i == 0 || i >= text.size() - 1)
            continue;
        const QChar c = text[i];
        const QChar n = text[i + 1];
        TKREvElementOperator::Code code;
        int width = 1;
        if (c == QLatin1Char('<')) {
            // The two-character forms are tested before plain '<'. For example, in "a<=b" at i = 1
            // this gives opLessEqual with width 2, a left part "a" and a right part "b".
            if (n == QLatin1Char('>')) {
                code = TKREvElementOperator::opNotEqual;
                width = 2;
            } else if (n == QLatin1Char('=')) {
                code = TKREvElementOperator::opLessEqual;
                width = 2;
            } else {
                code = TKREvElementOperator::opLess;
            }
        } else if (c == QLatin1Char('=')) {
            code = TKREvElementOperator::opEqual;
        } else if (c == QLatin1Char('>')) {
            if (n == QLatin1Char('=')) {
                code = TKREvElementOperator::opGreaterEqual;
                width = 2;
            } else {
                code = TKREvElementOperator::opGreater;
            }
        } else {
            continue;
        }
        // The operator goes in before its two operands, which is the order
        // TKREvElementOperator::Evaluate reads them.
        Append(std::make_unique<TKREvElementOperator>(code));
        ParseAdditive(text.left(i));
        // width skips the one or two operator characters before the right operand.
        ParseAdditive(text.mid(i + width));
        return;
    }
    ParseAdditive(text);
}

// A chain a + b - c … is read term by term from one text: the right part
// is never copied, and the sign exchange that keeps a - b + c equal to
// (a - b) + c is applied to each term as it is cut out. Every further term
// counts as one level of nesting, as the evaluation of the chain nests.
void TKREvaluator::ParseAdditive(const QString &text)
{
    ParseChain(text, QLatin1Char('+'), QLatin1Char('-'), QLatin1StringView("or "), TKREvElementOperator::opPlus,
               TKREvElementOperator::opMinus, TKREvElementOperator::opOr, &TKREvaluator::ParseMultiplicative);
}

void TKREvaluator::ParseMultiplicative(const QString &text)
{
    ParseChain(text, QLatin1Char('*'), QLatin1Char('/'), QLatin1StringView("and "),
               TKREvElementOperator::opMultiply, TKREvElementOperator::opDivide, TKREvElementOperator::opAnd,
               &TKREvaluator::ParseFactor);
}

void TKREvaluator::ParseChain(const QString &text, QChar same, QChar inverse, QLatin1StringView word,
                              TKREvElementOperator::Code sameCode, TKREvElementOperator::Code inverseCode,
                              TKREvElementOperator::Code wordCode, void (TKREvaluator::*parseTerm)(const QString &))
{
    // The text from offset on, with same and inverse exchanged where they
    // stand free when flipped is set.
    auto rest = [&](qsizetype offset, bool flipped, qsizetype length) {
        // length -1 takes the rest of the text from offset.
        const QString part = text.mid(offset, length);
        return flipped ? exchange(part, same, inverse) : part;
    };
    // levels counts how far this chain raised m_depth, so all of it can be taken back at the end.
    int levels = 0;
    qsizetype offset = 0;
    bool flipped = false;
    for (;;) {
        // Each further term is one more nesting level, because each operator's right operand is
        // the rest of the chain.
        ++m_depth;
        ++levels;
        if (m_depth > MaxParseDepth) {
            AppendError(FormatMessage(u"Fout in expressie : %s", {rest(offset, flipped, KREvMaxText)}));
            break;
        }
        ScanState state;
        qsizetype found = -1;
        bool inverseFound = false;
        bool wordFound = false;
        for (qsizetype i = offset; i < text.size(); ++i) {
            const bool free = state.step(text[i]);
            if (!free || i == offset || i >= text.size() - 1)
                continue;
            QChar c = text[i];
            // Trace of "a-b+c": '-' at 1 appends opMinus with term "a" and sets flipped. The '+'
            // at 3 then reads as '-', appends another opMinus with term "b" and clears flipped.
            // Finally "c" is the last term. The queue - a - b c evaluates a-(b-c), which equals
            // a-b+c.
            if (flipped && (c == same || c == inverse))
                c = c == same ? inverse : same;
            if (c == same || c == inverse) {
                found = i;
                inverseFound = c == inverse;
                break;
            }
            // A word operator needs a blank before it and one after, as in "x or y". There offset
            // moves past " or " to "y", and flipped is left unchanged.
            if (c == QLatin1Char(' ') && wordAt(text, i + 1, word)) {
                found = i;
                wordFound = true;
                break;
            }
        }
        if (found < 0) {
            (this->*parseTerm)(rest(offset, flipped, -1));
            break;
        }
        Append(std::make_unique<TKREvElementOperator>(wordFound ? wordCode : inverseFound ? inverseCode : sameCode));
        (this->*parseTerm)(rest(offset, flipped, found - offset));
        offset = found + (wordFound ? 1 + word.size() : 1);
        flipped = flipped != inverseFound;
    }
    // All the levels this chain added are removed at once.
    m_depth -= levels;
}

void TKREvaluator::ParseFactor(const QString &raw)
{
    const DepthGuard guard(m_depth);
    if (TooDeep(raw))
        return;
    const QString text = trimBlanks(raw);
    // The text after the three letters is parsed as NOT's single operand at the additive level.
    if (text.size() >= 3 && wordAt(text, 0, QLatin1StringView("not"))) {
        Append(std::make_unique<TKREvElementNot>());
        ParseAdditive(text.mid(3));
        return;
    }
    const QChar first = text.isEmpty() ? QChar() : text[0];
    const QChar last = text.isEmpty() ? QChar() : text[text.size() - 1];
    if (first == QLatin1Char('\'')) {
        // Everything between the first and last quote is kept as is; doubled quotes inside are not
        // collapsed.
        if (text.size() >= 2 && last == QLatin1Char('\''))
            Append(std::make_unique<TKREvElementString>(text.mid(1, text.size() - 2)));
        else
            AppendError(FormatMessage(u"%s ontbreekt", {u"'"}));
    } else if (first == QLatin1Char('(')) {
        if (text.size() >= 2 && last == QLatin1Char(')'))
            ParseComparison(text.mid(1, text.size() - 2));
        else
            AppendError(FormatMessage(u"%s ontbreekt", {u")"}));
    } else if (first == QLatin1Char('[')) {
        if (text.size() >= 2 && last == QLatin1Char(']'))
            ParsePlainName(text.mid(1, text.size() - 2));
        else
            AppendError(FormatMessage(u"%s ontbreekt", {u"]"}));
    } else if (first == QLatin1Char('+')) {
        // A unary plus is dropped.
        ParseFactor(text.mid(1));
    } else if (first == QLatin1Char('-')) {
        // A unary minus becomes a subtraction from zero: "-5" turns into "0-5", which evaluates to
        // the integer -5.
        ParseAdditive(QStringLiteral("0-") + text.mid(1));
    } else if (isAsciiDigit(first)) {
        ParseNumber(text);
    } else if (isAsciiLetter(first)) {
        // Names must start with an ASCII letter. Any other name has to be written in square
        // brackets.
        ParseFunction(text);
    } else {
        AppendError(FormatMessage(u"Fout in expressie : %s", {QStringView(text).left(KREvMaxText)}));
    }
}

void TKREvaluator::ParseNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    const qsizetype digitsEnd = i;
    // After the leading digits, the characters allowed are digits, '.', '+', '-', 'E' and 'e'. For
    // example, "1.5E+3" has digitsEnd 1 and is read as a float, while "12a" stops at 'a' and is
    // rejected.
    while (i < text.size()
           && (isAsciiDigit(text[i]) || text[i] == QLatin1Char('.') || text[i] == QLatin1Char('+')
               || text[i] == QLatin1Char('-') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e')))
        ++i;
    const auto bad = [&] {
        AppendError(FormatMessage(u"Niet toegestaan karakter in \"%s\"", {QStringView(text).left(KREvMaxText)}));
    };
    if (i < text.size()) {
        bad();
        return;
    }
    if (i == digitsEnd) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        // Plain digits outside the int32 range, such as "3000000000", fall through to the float
        // path.
        if (ok && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            Append(std::make_unique<TKREvElementConstant>(TKREvValue::fromInteger(std::int32_t(v))));
            return;
        }
    }
    QString localized = text;
    // The '.' in the text becomes the current decimal separator before TextToFloat reads the text.
    localized.replace(QLatin1Char('.'), FormatSettings::current().decimalSeparator);
    double value = 0.0;
    if (!TextToFloat(localized, value)) {
        bad();
        return;
    }
    Append(std::make_unique<TKREvElementConstant>(TKREvValue::fromFloat(value)));
}

void TKREvaluator::ParseFunction(const QString &factor)
{
    QString name;
    QString arguments;
    // For example, "SUM(a, b)" gives open 3, the name "SUM" and the arguments "a, b". Text without
    // '(' is taken whole as the name.
    const qsizetype open = factor.indexOf(QLatin1Char('('));
    if (open < 0) {
        name = factor;
    } else if (factor.endsWith(QLatin1Char(')'))) {
        name = factor.left(open);
        arguments = factor.mid(open + 1, factor.size() - open - 2);
    } else {
        arguments = factor; // a call of the nameless function, which never exists
    }
    name = name.toUpper();
    TKRFunctionLibrary &library = FunctionLibrary();
    // A library function takes precedence over a field or environment entry of the same name.
    if (library.Find(name)) {
        Append(library.CreateFunction(name));
        // Empty parentheses, as in "NOW()", produce no arguments, only the end marker. Each piece
        // is compiled in order at comparison level.
        if (!arguments.isEmpty()) {
            // Arguments are trimmed, so a negative number after ", " is a
            // unary minus rather than a subtraction from nothing.
            for (const QString &piece : splitArguments(arguments))
                ParseComparison(trimBlanks(piece));
        }
        Append(std::make_unique<TKREvElementArgumentEnd>());
        return;
    }
    // An unknown name with arguments is an error; without arguments it may still be a field or an
    // entry.
    if (!arguments.isEmpty()) {
        AppendError(FormatMessage(u"Onbekende functie : %s", {name}));
        return;
    }
    ParsePlainName(name);
}

void TKREvaluator::ParsePlainName(const QString &name)
{
    if (m_dataSets) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // For "T.F" only the data set named T is searched for field F. Without a dot, the first
        // data set that has the field wins.
        const QString table = dot < 0 ? QString() : name.left(dot).toUpper();
        const QString fieldName = dot < 0 ? name.toUpper() : name.mid(dot + 1).toUpper();
        for (TDataSet *dataSet : std::as_const(*m_dataSets)) {
            if (!dataSet)
                continue;
            const bool named = !table.isEmpty();
            if (named && DataSetName(dataSet).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            TField *field = nullptr;
            const int index = FindFieldIndex(dataSet, fieldName, &field);
            if (index >= 0) {
                Append(std::make_unique<TKREvElementDataField>(dataSet, index, field));
                return;
            }
            // Once the named data set is found, the search stops even if the field is missing from
            // it.
            if (named)
                break;
        }
    }
    // The evaluator's own environment is searched before the global one, so a report entry hides a
    // global entry of the same name. The wrapper refers to the entry without owning it.
    TKREvEmbeddedFunction *entry = m_environment ? m_environment->Find(name) : nullptr;
    if (!entry)
        entry = GlobalEnvironment().Find(name);
    if (entry) {
        Append(std::make_unique<TKREvElementWrapper>(entry));
        return;
    }
    AppendError(FormatMessage(u"Onbekende functie : %s", {name}));
}

bool EvaluateCondition(const QString &text, TKRDataSetList *dataSets)
{
    // An empty condition counts as true, and so does any non-boolean result, errors included.
    if (text.isEmpty())
        return true;
    TKREvaluator evaluator;
    evaluator.SetDataSets(dataSets);
    const TKREvValue v = evaluator.EvaluateOnce(text);
    return v.kind == rkBoolean ? v.boolValue() : true;
}

QString EvaluateToText(const QString &text, TKRDataSetList *dataSets)
{
    TKREvEnvironment &global = GlobalEnvironment();
    // The global environment stays activated for the whole call, and the guard deactivates it even
    // if evaluation throws.
    global.Activate();
    struct Off { TKREvEnvironment &g; ~Off() { g.Deactivate(); } } off{global};
    TKREvaluator evaluator;
    evaluator.SetDataSets(dataSets);
    const TKREvValue v = evaluator.EvaluateOnce(text);
    if (v.kind == rkString)
        return v.string();
    if (v.kind == rkInteger)
        return QString::number(v.intValue);
    // Floats, booleans and errors all give empty text.
    return {};
}

} // namespace korvel
