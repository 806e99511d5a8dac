/*
 * Converts between RTF bytes and a QTextDocument. ReadRtf scans the bytes once, saving a State on
 * each '{' and restoring it on '}'. It collects the font and colour tables into lists that later
 * \f and \cf words index, and inserts text through a cursor with the current character format and
 * alignment. WriteRtf walks the document twice: first it gathers font families and colours for the
 * tables, then it writes each block as a \pard paragraph and each fragment as its own {\plain ...}
 * group.
 */
#include "report/elements/rtf.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace korvel {

namespace {

// The formatting of one RTF group, saved on '{' and restored on '}', so settings made inside a
// group end with it.
struct State
{
    QTextCharFormat chars;
    Qt::Alignment align = Qt::AlignLeft;
    // Set for destinations whose text is ignored, such as those after \* or groups like stylesheet
    // or pict; it ends when the group closes.
    bool skip = false;
    int unicodeSkip = 1;
};

// Maps one code page 1252 byte to a character: bytes 0x80 to 0x9F are looked up in the table, and
// every other byte keeps its value as its code point.
QChar windows1252(unsigned char c)
{
    static const ushort high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                    0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C,
                                    0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,
                                    0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0)
        return QChar(high[c - 0x80]);
    return QChar(c);
}

} // namespace

void ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    document.clear();
    // Input that does not open with "{\rtf" is taken as UTF-8 plain text, so empty input gives an
    // empty document.
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        document.setPlainText(QString::fromUtf8(rtf));
        return;
    }
    QTextCursor cursor(&document);
    QList<State> stack;
    State st;
    QList<QString> fonts;
    QList<QColor> colours;
    enum class Table { None, Fonts, Colours } table = Table::None;
    // The stack depth at which the current table's group opened. For "{\rtf1{\fonttbl{\f0
    // Arial;}}", \fonttbl is seen at depth 2, the entry's '}' at depth 3 stores "Arial" as font 0,
    // and the '}' back at depth 2 ends the table.
    int tableDepth = -1;
    QString fontName;
    int fontIndex = -1;
    QColor colour;
    bool colourSet = false;
    int pendingSkip = 0;
    bool firstBlock = true;
    Qt::Alignment blockAlign = Qt::AlignLeft;

    auto text = [&](const QString &s) {
        if (st.skip || s.isEmpty())
            return;
        if (table == Table::Fonts) {
            fontName += s;
            return;
        }
        if (table == Table::Colours)
            return;
        // The document's first block already exists, so it takes the alignment when the first text
        // arrives rather than through insertBlock.
        if (firstBlock) {
            QTextBlockFormat bf;
            bf.setAlignment(st.align);
            cursor.setBlockFormat(bf);
            firstBlock = false;
        }
        cursor.insertText(s, st.chars);
    };

    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            stack.append(st);
            continue;
        }
        if (c == '}') {
            // The '}' closing one font entry stores the collected name, without its trailing ';',
            // at the entry's \f index, padding skipped indices with empty names.
            if (table == Table::Fonts && int(stack.size()) == tableDepth + 1 && fontIndex >= 0) {
                QString name = fontName.trimmed();
                if (name.endsWith(QLatin1Char(';')))
                    name.chop(1);
                while (fonts.size() <= fontIndex)
                    fonts.append(QString());
                fonts[fontIndex] = name;
                fontName.clear();
                fontIndex = -1;
            }
            if (int(stack.size()) == tableDepth) {
                table = Table::None;
                tableDepth = -1;
            }
            if (!stack.isEmpty())
                st = stack.takeLast();
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            // In the colour table each ';' ends an entry; an entry with no \red, \green or \blue,
            // like the leading one in "{\colortbl ;", becomes an invalid colour that \cf treats as
            // the default.
            if (table == Table::Colours && c == ';') {
                colours.append(colourSet ? colour : QColor());
                colour = QColor(0, 0, 0);
                colourSet = false;
                continue;
            }
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            text(QString(windows1252(uchar(c))));
            continue;
        }
        // A control word or symbol.
        if (i + 1 >= n)
            break;
        const char next = rtf[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            text(QString(QLatin1Char(next)));
            ++i;
            continue;
        }
        if (next == '\'') {
            // \'hh needs both hex digits; i moves past the quote and both digits either way.
            if (i + 3 < n) {
                bool ok = false;
                const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    if (pendingSkip > 0)
                        --pendingSkip;
                    else
                        text(QString(windows1252(uchar(code))));
                }
            }
            i += 3;
            continue;
        }
        // \* marks the rest of the current group as an ignorable destination.
        if (next == '*') {
            st.skip = true;
            ++i;
            continue;
        }
        if (next == '~') {
            text(QString(QChar(0xA0)));
            ++i;
            continue;
        }
        // Reads the letters, then an optional number that may start with '-', then consumes one
        // space delimiter; i ends one byte before the next token so the loop's ++i lands on it.
        // For example, "\b0 x" gives word "b" and param "0".
        int j = i + 1;
        QByteArray word;
        while (j < n && std::isalpha(uchar(rtf[j])))
            word += rtf[j++];
        QByteArray param;
        if (j < n && (rtf[j] == '-' || std::isdigit(uchar(rtf[j])))) {
            param += rtf[j++];
            while (j < n && std::isdigit(uchar(rtf[j])))
                param += rtf[j++];
        }
        if (j < n && rtf[j] == ' ')
            ++j;
        i = j - 1;
        if (word.isEmpty()) {
            // A backslash followed by an unhandled non-letter is skipped together with that
            // character.
            ++i; // an unknown control symbol
            continue;
        }
        const bool hasParam = !param.isEmpty();
        const int value = param.toInt();
        if (word == "fonttbl") {
            table = Table::Fonts;
            tableDepth = int(stack.size());
        } else if (word == "colortbl") {
            table = Table::Colours;
            tableDepth = int(stack.size());
            colour = QColor(0, 0, 0);
        } else if (word == "stylesheet" || word == "info" || word == "pict" || word == "object"
                   || word == "header" || word == "footer" || word == "listtable" || word == "listoverridetable") {
            st.skip = true;
        } else if (word == "f") {
            if (table == Table::Fonts)
                fontIndex = value;
            else if (value >= 0 && value < fonts.size() && !fonts[value].isEmpty())
                st.chars.setFontFamilies({fonts[value]});
        } else if (word == "red" || word == "green" || word == "blue") {
            colourSet = true;
            if (word == "red") colour.setRed(value);
            else if (word == "green") colour.setGreen(value);
            else colour.setBlue(value);
        } else if (word == "cf") {
            if (value > 0 && value < colours.size() && colours[value].isValid())
                st.chars.setForeground(colours[value]);
            else
                st.chars.clearForeground();
        } else if (word == "fs") {
            // \fs counts half points, so \fs24 gives 12 points.
            if (value > 0)
                st.chars.setFontPointSize(value / 2.0);
        } else if (word == "b") {
            // Toggle words switch on with no parameter or a non-zero one, and off with 0, as in
            // \b0.
            st.chars.setFontWeight(hasParam && value == 0 ? QFont::Normal : QFont::Bold);
        } else if (word == "i") {
            st.chars.setFontItalic(!(hasParam && value == 0));
        } else if (word == "ul") {
            st.chars.setFontUnderline(!(hasParam && value == 0));
        } else if (word == "ulnone") {
            st.chars.setFontUnderline(false);
        } else if (word == "strike") {
            st.chars.setFontStrikeOut(!(hasParam && value == 0));
        } else if (word == "plain") {
            // \plain resets only the character formatting, and \pard only the alignment.
            st.chars = QTextCharFormat();
        } else if (word == "pard") {
            st.align = Qt::AlignLeft;
        } else if (word == "ql") {
            st.align = Qt::AlignLeft;
        } else if (word == "qr") {
            st.align = Qt::AlignRight;
        } else if (word == "qc") {
            st.align = Qt::AlignHCenter;
        } else if (word == "qj") {
            st.align = Qt::AlignJustify;
        } else if (word == "par") {
            // Paragraph breaks inside skipped groups or tables are ignored; the new block takes
            // the alignment in force at the \par.
            if (!st.skip && table == Table::None) {
                if (firstBlock) {
                    QTextBlockFormat bf;
                    bf.setAlignment(st.align);
                    cursor.setBlockFormat(bf);
                    firstBlock = false;
                }
                QTextBlockFormat bf;
                bf.setAlignment(st.align);
                cursor.insertBlock(bf, st.chars);
            }
        } else if (word == "line") {
            text(QString(QChar::LineSeparator));
        } else if (word == "tab") {
            text(QStringLiteral("\t"));
        } else if (word == "uc") {
            st.unicodeSkip = value;
        } else if (word == "u") {
            int code = value;
            if (code < 0)
                code += 65536;
            text(QString(QChar(char16_t(code))));
            pendingSkip = st.unicodeSkip;
        } else if (word == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (word == "endash") {
            text(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            text(QString(QChar(0x2022)));
        }
        Q_UNUSED(blockAlign);
    }
    // A trailing \par leaves an empty last paragraph that rich edits do not show.
    QTextBlock last = document.lastBlock();
    // Requiring more than one block keeps a document that is a single empty paragraph; deleting
    // backwards from the start of the empty last block merges it into the block before.
    if (last.isValid() && last.length() <= 1 && document.blockCount() > 1) {
        QTextCursor c(last);
        c.deletePreviousChar();
    }
}

namespace {
QByteArray escape(const QString &s)
{
    QByteArray out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += '\\';
            out += char(u);
        } else if (ch == QLatin1Char('\t')) {
            out += "\\tab ";
        } else if (ch == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(short(u)) + '?';
        }
    }
    return out;
}
} // namespace

QByteArray WriteRtf(const QTextDocument &document)
{
    // Font 0 is the default family, matching \deff0; fragment families follow in first-seen order,
    // and each distinct foreground colour is listed once.
    QStringList fonts{document.defaultFont().family()};
    QList<QColor> colours;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = f.fontFamilies().toStringList().value(0);
            if (!family.isEmpty() && !fonts.contains(family))
                fonts << family;
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colours.contains(c))
                    colours << c;
            }
        }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + " " + escape(fonts[i]) + ";}";
    out += "}";
    if (!colours.isEmpty()) {
        // The leading ';' writes an empty entry 0, so list colour k is referenced below as \cf
        // k+1.
        out += "{\\colortbl ;";
        for (const QColor &c : colours)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                + QByteArray::number(c.blue()) + ";";
        out += "}";
    }
    out += "\n";
    const int defaultSize = int(std::nearbyint(document.defaultFont().pointSizeF() * 2));
    bool first = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // \par goes only between blocks, so no empty last paragraph is written.
        if (!first)
            out += "\\par\n";
        first = false;
        out += "\\pard";
        const Qt::Alignment a = b.blockFormat().alignment();
        // Left alignment writes nothing, since \pard already means left; centre is tested before
        // right and justify.
        if (a & Qt::AlignHCenter) out += "\\qc";
        else if (a & Qt::AlignRight) out += "\\qr";
        else if (a & Qt::AlignJustify) out += "\\qj";
        out += " ";
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            QByteArray fmt = "{\\plain";
            const QString family = f.fontFamilies().toStringList().value(0);
            // A fragment with no family falls back to font 0.
            fmt += "\\f" + QByteArray::number(std::max<qsizetype>(0, fonts.indexOf(family)));
            // Sizes are in half points, from the fragment's own size or else the default font's; a
            // default font sized in pixels reports -1 points, and the resulting -2 is replaced by
            // 20 half points.
            const int size = f.fontPointSize() > 0 ? int(std::nearbyint(f.fontPointSize() * 2)) : defaultSize;
            fmt += "\\fs" + QByteArray::number(size > 0 ? size : 20);
            if (f.fontWeight() >= QFont::Bold) fmt += "\\b";
            if (f.fontItalic()) fmt += "\\i";
            if (f.fontUnderline()) fmt += "\\ul";
            if (f.fontStrikeOut()) fmt += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                fmt += "\\cf" + QByteArray::number(colours.indexOf(f.foreground().color()) + 1);
            out += fmt + " " + escape(frag.text()) + "}";
        }
    }
    out += "\n}";
    return out;
}

} // namespace korvel
