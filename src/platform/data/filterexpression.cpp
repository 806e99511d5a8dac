/*
 * Parses a textual row filter into a tree of Node objects and then tests rows against that tree.
 * Lexer cuts the text into tokens, and Parser reads them with one token of lookahead by recursive
 * descent, with the binding order OR, then AND, then NOT, then comparisons. Field names become
 * column numbers through the caller's Resolver at parse time, so an unknown name fails once, in
 * parse, rather than on every row. Evaluator walks the finished tree and asks the caller's ValueOf
 * for each Field column, using compareValues and likeMatch for comparisons. A blank filter
 * produces no tree, and accepts then passes every row.
 */
#include "platform/data/filterexpression.h"

#include "platform/data/displayformat.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace korvel {

// One tree node, read according to kind: Or and And have two children, Not, IsNull and IsNotNull
// have one, Compare has two plus op, Field uses column and type, and Constant uses value, which
// stays a null QVariant for NULL.
struct FilterExpression::Node
{
    enum Kind { Or, And, Not, Compare, IsNull, IsNotNull, Field, Constant } kind;
    QString op;                 // for Compare
    std::vector<std::unique_ptr<Node>> children;
    int column = -1;            // Field
    // Filled by the Resolver for Field nodes; it serves as the comparison type hint and lets a
    // Boolean field stand alone as a condition.
    TFieldType type = ftUnknown;
    QVariant value;             // Constant
};

namespace {

struct Token
{
    // A default Token has kind End and empty text, and Lexer returns exactly that once the input
    // is used up.
    enum Kind { End, Name, String, Number, Op, LParen, RParen } kind = End;
    QString text;
};

class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
        if (m_i >= m_s.size())
            return {};
        const QChar c = m_s.at(m_i);
        if (c == QLatin1Char('(')) { ++m_i; return {Token::LParen, QStringLiteral("(")}; }
        if (c == QLatin1Char(')')) { ++m_i; return {Token::RParen, QStringLiteral(")")}; }
        // Either quote character opens a string, and the same character closes it; a doubled quote
        // inside stands for one, so 'it''s' yields it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int j = m_i + 1;
            for (;;) {
                if (j >= m_s.size())
                    throw EDatabaseError(QStringLiteral("tekst zonder afsluitend aanhalingsteken"));
                if (m_s.at(j) == c) {
                    if (j + 1 < m_s.size() && m_s.at(j + 1) == c) { text += c; j += 2; continue; }
                    break;
                }
                text += m_s.at(j++);
            }
            m_i = j + 1;
            return {Token::String, text};
        }
        // A bracketed name runs up to the first ']' and may hold spaces or characters a bare name
        // cannot.
        if (c == QLatin1Char('[')) {
            const int end = m_s.indexOf(QLatin1Char(']'), m_i + 1);
            if (end < 0)
                throw EDatabaseError(QStringLiteral("veldnaam zonder afsluitend ']'"));
            Token t{Token::Name, m_s.mid(m_i + 1, end - m_i - 1)};
            m_i = end + 1;
            return t;
        }
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) {
            int j = m_i + 1;
            while (j < m_s.size() && (m_s.at(j).isDigit() || m_s.at(j) == QLatin1Char('.')))
                ++j;
            Token t{Token::Number, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return t;
        }
        // Bare names may contain dots after the first character; keywords such as and, or, not,
        // is, null, like, true and false also come out as Name tokens and are recognised by
        // Parser::isWord.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = m_i + 1;
            while (j < m_s.size() && (m_s.at(j).isLetterOrNumber() || m_s.at(j) == QLatin1Char('_') || m_s.at(j) == QLatin1Char('.')))
                ++j;
            Token t{Token::Name, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return t;
        }
        // Two-character operators are tried before one-character ones, so "<=" is not read as "<"
        // followed by "=".
        static const char *ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
        for (const char *op : ops) {
            const QLatin1String o(op);
            if (QStringView(m_s).mid(m_i).startsWith(o)) {
                m_i += o.size();
                return {Token::Op, QString(o)};
            }
        }
        throw EDatabaseError(QStringLiteral("onverwacht teken '%1'").arg(c));
    }

private:
    QString m_s;
    int m_i = 0;
};

using NodePtr = std::unique_ptr<FilterExpression::Node>;
using Node = FilterExpression::Node;

// Holds the current token in m_tok; each parse function starts with m_tok on its first token and
// leaves m_tok on the first token it did not consume.
class Parser
{
public:
    Parser(const QString &text, const FilterExpression::Resolver &resolve) : m_lex(text), m_resolve(resolve)
    {
        // Loads the first token so every parse function can inspect m_tok straight away.
        advance();
    }

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        // Anything left after a complete expression, such as a stray ')', is an error rather than
        // being ignored.
        if (m_tok.kind != Token::End)
            throw EDatabaseError(QStringLiteral("onverwacht '%1'").arg(m_tok.text));
        return n;
    }

private:
    void advance() { m_tok = m_lex.next(); }
    bool isWord(const char *w) const
    {
        // Keywords are matched case-insensitively, so AND, And and and all work.
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    NodePtr binary(Node::Kind kind, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->children.push_back(std::move(a));
        n->children.push_back(std::move(b));
        return n;
    }

    // Builds left-nested nodes: "a or b or c" becomes Or(Or(a,b),c), and since each side comes
    // from parseAnd, "a or b and c" becomes Or(a, And(b,c)).
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (isWord("or")) {
            advance();
            left = binary(Node::Or, std::move(left), parseAnd());
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isWord("and")) {
            advance();
            left = binary(Node::And, std::move(left), parseNot());
        }
        return left;
    }

    // NOT recurses into itself, so "not not x" nests two Not nodes, and it binds tighter than AND:
    // "not a and b" is And(Not(a), b).
    NodePtr parseNot()
    {
        if (isWord("not")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->children.push_back(parseNot());
            return n;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        // A '(' opens a full sub-expression, which is returned as is once ')' is consumed.
        if (m_tok.kind == Token::LParen) {
            advance();
            NodePtr inner = parseOr();
            if (m_tok.kind != Token::RParen)
                throw EDatabaseError(QStringLiteral("')' verwacht"));
            advance();
            return inner;
        }
        NodePtr left = parseOperand();
        if (isWord("is")) {
            advance();
            bool negate = false;
            if (isWord("not")) { negate = true; advance(); }
            if (!isWord("null"))
                throw EDatabaseError(QStringLiteral("NULL verwacht na IS"));
            advance();
            auto n = std::make_unique<Node>();
            n->kind = negate ? Node::IsNotNull : Node::IsNull;
            n->children.push_back(std::move(left));
            return n;
        }
        QString op;
        if (m_tok.kind == Token::Op)
            op = m_tok.text == QLatin1String("!=") ? QStringLiteral("<>") : m_tok.text;
        else if (isWord("like"))
            op = QStringLiteral("like");
        if (op.isEmpty()) {
            // With no operator after it, a Boolean field is a condition by itself, e.g. "actief
            // and x = 1" when the Resolver reports actief as ftBoolean.
            if (left->kind == Node::Field && left->type == ftBoolean)
                return left;  // a Boolean field on its own
            throw EDatabaseError(QStringLiteral("vergelijking verwacht"));
        }
        advance();
        NodePtr right = parseOperand();
        auto n = binary(Node::Compare, std::move(left), std::move(right));
        n->op = op;
        return n;
    }

    // Turns the current token into a Constant or a Field; numbers are always stored as double, and
    // NULL leaves value as a null QVariant.
    NodePtr parseOperand()
    {
        auto n = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Token::String:
            n->kind = Node::Constant;
            n->value = m_tok.text;
            break;
        case Token::Number: {
            n->kind = Node::Constant;
            bool ok = false;
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                throw EDatabaseError(QStringLiteral("ongeldig getal '%1'").arg(m_tok.text));
            n->value = d;
            break;
        }
        case Token::Name:
            if (isWord("null")) {
                n->kind = Node::Constant;
            } else if (isWord("true") || isWord("false")) {
                n->kind = Node::Constant;
                n->value = isWord("true");
            } else {
                n->kind = Node::Field;
                // The Resolver returns the column and fills n->type through the reference.
                n->column = m_resolve(m_tok.text, n->type);
                if (n->column < 0)
                    throw EDatabaseError(QStringLiteral("veld '%1' niet gevonden").arg(m_tok.text));
            }
            break;
        default:
            throw EDatabaseError(m_tok.kind == Token::End ? QStringLiteral("onverwacht einde")
                                                          : QStringLiteral("onverwacht '%1'").arg(m_tok.text));
        }
        // Consumes the operand token so the caller sees the operator or the next keyword.
        advance();
        return n;
    }

    Lexer m_lex;
    // Held by reference, so the Resolver must outlive the Parser, as it does inside parse.
    const FilterExpression::Resolver &m_resolve;
    Token m_tok;
};

bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

// Tries dateTimeFromVariant first, then the text with the current settings' short date plus long
// time, short date plus short time, and short date alone at midnight, all in the C locale and
// tagged UTC; an invalid QDateTime means none fitted.
QDateTime toDateTime(const QVariant &v)
{
    QDateTime dt = dateTimeFromVariant(v);
    if (dt.isValid())
        return dt;
    const QString s = v.toString().trimmed();
    const FormatSettings &fs = FormatSettings::current();
    const QLocale c = QLocale::c();
    for (const QString &f : {fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat,
                             fs.shortDateFormat + QLatin1Char(' ') + fs.shortTimeFormat}) {
        const QDateTime r = c.toDateTime(s, f);
        if (r.isValid())
            return QDateTime(r.date(), r.time(), Qt::UTC);
    }
    const QDate d = c.toDate(s, fs.shortDateFormat);
    return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
}

// -1, 0, 1; 2 when the values cannot be compared.
int compareValues(const QVariant &a, const QVariant &b, TFieldType typeHint)
{
    // With a date-typed hint, both sides are compared in time order only when both convert;
    // otherwise the numeric and text rules below apply.
    if (isDateType(typeHint)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int ta = a.metaType().id(), tb = b.metaType().id();
    // Numeric comparison is used when either side is a number or Boolean and both sides convert: a
    // field value "12" against the constant 9 gives 1, whereas text comparison would put "12"
    // before "9". Booleans count as 0 or 1.
    if (isNumberType(ta) || isNumberType(tb) || ta == QMetaType::Bool || tb == QMetaType::Bool) {
        bool okA = false, okB = false;
        const double x = ta == QMetaType::Bool ? double(a.toBool()) : a.toString().trimmed().toDouble(&okA);
        const double y = tb == QMetaType::Bool ? double(b.toBool()) : b.toString().trimmed().toDouble(&okB);
        if ((okA || ta == QMetaType::Bool) && (okB || tb == QMetaType::Bool))
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Otherwise the values are compared as case-sensitive text.
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool likeMatch(const QString &text, const QString &pattern)
{
    QString re = QRegularExpression::escape(pattern);
    re.replace(QLatin1String("%"), QLatin1String(".*")).replace(QLatin1String("_"), QLatin1String("."));
    // The pattern is anchored and matched case-insensitively, so it must cover the whole text; '_'
    // matches any single character.
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::CaseInsensitiveOption)
        .match(text).hasMatch();
}

// Holds a reference to the caller's ValueOf for one accepts call; Or and And short-circuit, so the
// right subtree and its fields are not read once the left side decides.
struct Evaluator
{
    const FilterExpression::ValueOf &valueOf;

    QVariant operand(const Node &n) const
    {
        return n.kind == Node::Field ? valueOf(n.column) : n.value;
    }

    bool eval(const Node &n) const
    {
        switch (n.kind) {
        case Node::Or:
            return eval(*n.children[0]) || eval(*n.children[1]);
        case Node::And:
            return eval(*n.children[0]) && eval(*n.children[1]);
        case Node::Not:
            return !eval(*n.children[0]);
        case Node::IsNull:
            return operand(*n.children[0]).isNull();
        case Node::IsNotNull:
            return !operand(*n.children[0]).isNull();
        case Node::Field: {
            const QVariant v = valueOf(n.column);
            // A bare Boolean field counts as false when its value is null.
            return !v.isNull() && v.toBool();
        }
        case Node::Constant:
            return n.value.toBool();
        case Node::Compare: {
            const Node &l = *n.children[0];
            const Node &r = *n.children[1];
            const QVariant a = operand(l), b = operand(r);
            // When either side is null, '=' is true only if both are null and '<>' only if exactly
            // one is, so "x = null" acts like IS NULL; every other operator gives false.
            if (a.isNull() || b.isNull()) {
                const bool both = a.isNull() && b.isNull();
                if (n.op == QLatin1String("="))
                    return both;
                if (n.op == QLatin1String("<>"))
                    return !both;
                return false;
            }
            // LIKE compares both sides as text, whatever their types.
            if (n.op == QLatin1String("like"))
                return likeMatch(a.toString(), b.toString());
            // Takes the left Field's type, else the right node's, which is ftUnknown for a
            // constant.
            const TFieldType hint = l.kind == Node::Field ? l.type : r.type;
            // 'abc*' compares the start of a text
            if ((n.op == QLatin1String("=") || n.op == QLatin1String("<>")) && r.kind == Node::Constant
                && b.metaType().id() == QMetaType::QString && b.toString().endsWith(QLatin1Char('*'))) {
                // A trailing '*' on a text constant makes '=' a case-sensitive prefix test: naam =
                // 'Jan*' accepts "Jansen", and '<>' inverts the result.
                const QString prefix = b.toString().chopped(1);
                const bool match = a.toString().startsWith(prefix);
                return n.op == QLatin1String("=") ? match : !match;
            }
            const int c = compareValues(a, b, hint);
            if (c == 2)
                return false;
            if (n.op == QLatin1String("=")) return c == 0;
            if (n.op == QLatin1String("<>")) return c != 0;
            if (n.op == QLatin1String("<")) return c < 0;
            if (n.op == QLatin1String(">")) return c > 0;
            if (n.op == QLatin1String("<=")) return c <= 0;
            if (n.op == QLatin1String(">=")) return c >= 0;
            // An op not listed above makes the comparison false.
            return false;
        }
        }
        return false;
    }
};

} // namespace

// The Resolver is called only while parsing; accepts never uses it.
std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const Resolver &resolve)
{
    std::unique_ptr<FilterExpression> f(new FilterExpression);
    if (text.trimmed().isEmpty())
        return f;
    try {
        Parser p(text, resolve);
        f->m_root = p.parseAll();
    } catch (const EDatabaseError &e) {
        // Every lexer or parser error is rethrown with the whole filter text in front of the inner
        // message.
        throw EDatabaseError(QStringLiteral("Fout in filter '%1': %2").arg(text, e.Message()));
    }
    return f;
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::accepts(const ValueOf &value) const
{
    // With no parsed tree the filter is empty and every row is accepted.
    if (!m_root)
        return true;
    return Evaluator{value}.eval(*m_root);
}

} // namespace korvel
