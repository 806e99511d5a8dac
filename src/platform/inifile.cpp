/*
 * Reads and writes INI files while keeping every line's own text, so that comments, blank lines,
 * order, line endings, a byte order mark and the encoding all survive a round trip. parse splits
 * the text into sections, and index 0 is an unnamed block for the lines before the first header.
 * Each Line keeps its raw text, plus a key and value when it is an entry. Lookups ignore case and
 * take the first match. setValue rewrites or inserts only the line it touches, and toBytes joins
 * the raw lines with the detected line ending before encoding them the way they were read.
 */
#include "platform/inifile.h"

#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace korvel {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks the five
// unassigned bytes, which are kept as the Latin-1 control characters so
// nothing is lost on a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0};

// Bytes 0x80..0x9F that have a table entry take that code point; every other byte keeps its own
// value as a character, as in Latin-1.
QString decodeCp1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0)
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

// ok is false when some character has no byte in the code page.
QByteArray encodeCp1252(const QString &text, bool *ok)
{
    QByteArray out;
    out.reserve(text.size());
    *ok = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // ASCII, the range above 0x9F and the control characters the table leaves unassigned are
        // written as their own byte; any other character has to be found in the table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u < 0xA0 && kCp1252High[u - 0x80] == 0)) {
            out.append(static_cast<char>(u));
            continue;
        }
        int found = -1;
        // Linear search of the 32 entries; entry i is written as byte 0x80 + i.
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            *ok = false;
            // One character that cannot be encoded fails the whole text, and the caller then
            // writes UTF-8 instead.
            return {};
        }
        out.append(static_cast<char>(0x80 + found));
    }
    return out;
}

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Strips exactly one pair of matching quotes, so 'a b' in single quotes yields a b; a lone quote
// or a mismatched pair is kept as written.
QString unquote(const QString &trimmed)
{
    if (trimmed.size() >= 2 && isQuote(trimmed.front()) && trimmed.back() == trimmed.front())
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

// A line break inside a value would end the line and could smuggle in keys or
// sections, so it becomes a blank.
QString singleLine(QString value)
{
    // The pair is replaced first so that a CRLF becomes one blank, not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString quoteIfNeeded(const QString &value)
{
    // Quotes are added when parse would change the value: blanks at the ends would be trimmed and
    // a quoted look would be stripped, so " x" is written with surrounding double quotes.
    const bool blanksAtEnds = value != value.trimmed();
    const bool looksQuoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return (blanksAtEnds || looksQuoted) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool isCommentOrBlank(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Keys and section names that could not be read back as written are refused.
bool validName(const QString &name)
{
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

} // namespace

// For a missing file no parse runs and m_sections stays empty; setValue adds the unnamed block
// later, and save creates the file at this path.
IniFile::IniFile(const QString &path)
{
    m_path = path;
    if (QFileInfo::exists(path))
        load(path);
}

// On a read failure the content is reset to empty and m_error holds the reason; the path is still
// taken, so a later save writes there.
bool IniFile::load(const QString &path)
{
    m_path = path;
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        parse({});
        m_error = QStringLiteral("Kan het bestand %1 niet lezen: %2").arg(path, file.errorString());
        return false;
    }
    parse(file.readAll());
    return true;
}

// The result has no path, so save fails until saveAs supplies one.
IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray &input)
{
    m_sections.clear();
    // Index 0 always exists as the unnamed block, and toBytes writes it without a header line.
    m_sections.append(Section{});
    QByteArrayView bytes(input);
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        bytes = bytes.sliced(3);

    QString text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    // A BOM forces UTF-8. Without one, any invalid UTF-8 sequence makes the whole file
    // Windows-1252, which decodes every byte. The flag also decides how toBytes encodes.
    m_utf8 = m_bom || !utf8.hasError();
    if (!m_utf8)
        text = decodeCp1252(bytes);

    const qsizetype firstNewline = text.indexOf(QLatin1Char('\n'));
    // The line-ending style comes from the first line break only: "a\r\nb" gives CRLF. A file with
    // no line break, or one that starts with a line break, is written back with LF.
    m_crlf = firstNewline > 0 && text.at(firstNewline - 1) == QLatin1Char('\r');

    QStringList rawLines = text.split(QLatin1Char('\n'));
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast(); // the final line break ends the last line, it does not start one
    for (QString raw : rawLines) {
        // Stray carriage returns before the line feed (a file edited on both
        // kinds of system) are part of the line ending, not of the line.
        while (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        // The name is the text between [ and the first ], trimmed; "[Main] ;x" names Main, while
        // headerRaw keeps the whole line for writing back.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section s;
            s.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            s.headerRaw = raw;
            m_sections.append(s);
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // eq > 0 rejects a line that starts with =. Comment, blank and other lines without a key
        // keep an empty key, which every lookup skips.
        if (!isCommentOrBlank(trimmed) && eq > 0) {
            line.key = trimmed.left(eq).trimmed();
            line.value = unquote(trimmed.mid(eq + 1).trimmed());
        }
        // Lines go into the most recent section, which is the unnamed block until the first header
        // appears.
        m_sections.back().lines.append(line);
    }
}

// Returns the first section that matches without regard to case; a later section with the same
// name is never searched here.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The unnamed block before the first header is not a section users can name.
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

// The first entry with the key wins, so a duplicate further down is neither read nor updated.
const IniFile::Line *IniFile::findKey(const Section &section, const QString &key)
{
    for (const Line &l : section.lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

IniFile::Line *IniFile::findKey(Section &section, const QString &key)
{
    return const_cast<Line *>(findKey(std::as_const(section), key));
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

// Duplicate names are listed once, in the spelling of their first occurrence.
QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (!names.contains(m_sections[i].name, Qt::CaseInsensitive))
            names.append(m_sections[i].name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Line &l : s->lines) {
            if (!l.key.isEmpty() && !names.contains(l.key, Qt::CaseInsensitive))
                names.append(l.key);
        }
    }
    return names;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const Line *l = s ? findKey(*s, key) : nullptr;
    return l ? l->value : defaultValue;
}

// Tries decimal first, then a 0x prefix as hexadecimal: "0x1F" gives 31. A missing key reads as
// empty text and gives the default.
int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const QString text = value(section, key);
    int v = text.toInt(&ok);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = text.mid(2).toInt(&ok, 16);
    return ok ? v : defaultValue;
}

// A comma counts as a decimal point, so "2,5" and "2.5" both give 2.5, but "1.000,5" turns into
// "1.000.5" and gives the default.
double IniFile::doubleValue(const QString &section, const QString &key, double defaultValue) const
{
    QString text = value(section, key);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : defaultValue;
}

// Words are compared after lowercasing; any other text is tried as an integer, so "2" is true, and
// empty or unknown text gives the default.
bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text = value(section, key).toLower();
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                 QStringLiteral("ja"), QStringLiteral("on")};
    static const QStringList no{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                QStringLiteral("nee"), QStringLiteral("off")};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n != 0 : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    const QString sec = section.trimmed();
    // Keys that could not be read back as written are dropped without an error: empty keys, or
    // keys with =, a leading [, a comment mark or a line break.
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || isCommentOrBlank(k) || !validName(k)) {
        return;
    }
    // An object built for a missing file has no sections yet, and index 0 must exist before any
    // named section.
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    const QString v = singleLine(value);

    Section *s = findSection(sec);
    if (!s) {
        // A ] would end the header early, so such a section is not created and the value is
        // dropped.
        if (!validName(sec) || sec.contains(QLatin1Char(']')))
            return;
        Section &last = m_sections.back();
        const bool hasContent = m_sections.size() > 1 || !last.lines.isEmpty();
        // A blank line goes before the new header unless the last line is already blank; an empty
        // file gets no leading blank line.
        if (hasContent && (last.lines.isEmpty() || !last.lines.back().raw.trimmed().isEmpty()))
            last.lines.append(Line{});
        Section added;
        added.name = sec;
        added.headerRaw = QLatin1Char('[') + sec + QLatin1Char(']');
        m_sections.append(added);
        s = &m_sections.back();
    }
    // An existing entry keeps its position and its stored key spelling, but its raw line is
    // rebuilt, so any text after the value on that line is lost.
    if (Line *l = findKey(*s, k)) {
        l->value = v;
        l->raw = l->key + QLatin1Char('=') + quoteIfNeeded(v);
        return;
    }
    // After the section's last entry, so blank lines and comments that
    // separate it from the next section stay below it.
    qsizetype at = s->lines.size();
    // Steps back over trailing blanks and comments: with lines [a=1, ;note, blank] the new entry
    // goes in at index 1, between a=1 and ;note.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && isCommentOrBlank(s->lines[at - 1].raw.trimmed()))
        --at;
    s->lines.insert(at, Line{k + QLatin1Char('=') + quoteIfNeeded(v), k, v});
}

void IniFile::setInt(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes the key from every section with this name, duplicates included, while lookups only ever
// see the first.
void IniFile::removeKey(const QString &section, const QString &key)
{
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        Section &s = m_sections[i];
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        s.lines.removeIf([&](const Line &l) { return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0; });
    }
}

void IniFile::removeSection(const QString &section)
{
    // Walks backwards so that removeAt does not shift indexes still to be visited; index 0 is
    // never removed.
    for (qsizetype i = m_sections.size() - 1; i >= 1; --i) {
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(i);
    }
}

QByteArray IniFile::toBytes() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        // The unnamed block at index 0 has no header; named sections are written from their raw
        // header text.
        if (i > 0)
            text += s.headerRaw + eol;
        for (const Line &l : s.lines)
            text += l.raw + eol;
    }
    // A file read as Windows-1252 is written back the same way as long as every character fits.
    if (!m_utf8) {
        bool ok = false;
        const QByteArray bytes = encodeCp1252(text, &ok);
        if (ok)
            return bytes;
        // Characters the old code page lacks: UTF-8 keeps them all and the
        // reader recognises it.
    }
    QByteArray bytes = text.toUtf8();
    // The mark is written back only if the file had one; a Windows-1252 file that falls back to
    // UTF-8 gets none.
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

bool IniFile::save()
{
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("Er is geen bestandsnaam opgegeven.");
        return false;
    }
    SafeFile file(m_path);
    // The open, write and commit steps must all succeed; whichever fails first supplies the reason
    // kept in m_error.
    if (!file.open() || !file.write(toBytes()) || !file.commit()) {
        m_error = QStringLiteral("Kan het bestand %1 niet schrijven: %2").arg(m_path, file.errorReason());
        return false;
    }
    return true;
}

bool IniFile::saveAs(const QString &path)
{
    // The new path is kept even if the save fails.
    m_path = path;
    return save();
}

QString IniFile::readValue(const QString &path, const QString &section, const QString &key,
                           const QString &defaultValue)
{
    // Loads and parses the whole file for one value; a missing or unreadable file gives the
    // default.
    return IniFile(path).value(section, key, defaultValue);
}

} // namespace korvel
