/*
 * Handles query parameters and SQL parameter markers. TParam holds one value with a declared field
 * type and a bound flag: the typed setters record a type, Text and SetText convert to and from
 * display text with the current format settings, and BindValue shapes the value for the database
 * driver. TParams owns its TParam objects as children and looks them up by name without regard to
 * case. parseSqlParams rewrites ":name" markers as positional '?' marks, leaves quoted text and
 * comments untouched, and records the names in order.
 */
#include "platform/data/params.h"

#include "platform/data/displayformat.h"
#include "platform/formatsettings.h"

#include <cmath>

namespace korvel {

namespace {

// Message raised by SetText for any input it cannot convert.
const QString kInvalidValue = QStringLiteral("Waarde is foutief voor geselecteerd veld!");

bool isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

// Reads user input in the settings' short date / long time formats, and ISO.
QDateTime parseUserDateTime(const QString &text, TFieldType type)
{
    const FormatSettings &fs = FormatSettings::current();
    const QString s = text.trimmed();
    QDateTime iso = dateTimeFromVariant(s);
    if (iso.isValid())
        return iso;
    const QLocale c = QLocale::c();
    // Returns the first format that parses, rebuilt as UTC.
    auto tryFormats = [&](const QStringList &formats) -> QDateTime {
        for (const QString &f : formats) {
            QDateTime dt = c.toDateTime(s, f);
            if (dt.isValid())
                return QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
        return {};
    };
    if (type == ftTime) {
        for (const QString &f : {fs.longTimeFormat, fs.shortTimeFormat}) {
            const QTime t = c.toTime(s, f);
            if (t.isValid())
                return QDateTime(QDate(1899, 12, 30), t, Qt::UTC);
        }
        return {};
    }
    if (type == ftDate) {
        const QDate d = c.toDate(s, fs.shortDateFormat);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
        return {};
    }
    QDateTime dt = tryFormats({fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat,
                               fs.shortDateFormat + QLatin1Char(' ') + fs.shortTimeFormat});
    if (dt.isValid())
        return dt;
    const QDate d = c.toDate(s, fs.shortDateFormat);
    return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
}

} // namespace

TParam::TParam(QObject *parent) : QObject(parent) {}

void TParam::SetValue(const QVariant &value)
{
    // Any assignment marks the parameter bound, even a null value; BindValue still sends null for
    // it.
    m_value = value;
    m_bound = true;
}

void TParam::SetAsString(const QString &v) { m_dataType = ftString; SetValue(v); }
void TParam::SetAsInteger(int v) { m_dataType = ftInteger; SetValue(v); }
void TParam::SetAsSmallInt(int v) { m_dataType = ftSmallint; SetValue(v); }
void TParam::SetAsWord(int v) { m_dataType = ftWord; SetValue(v); }
void TParam::SetAsFloat(double v) { m_dataType = ftFloat; SetValue(v); }
void TParam::SetAsCurrency(double v) { m_dataType = ftCurrency; SetValue(v); }
void TParam::SetAsBCD(double v) { m_dataType = ftBCD; SetValue(v); }
void TParam::SetAsBoolean(bool v) { m_dataType = ftBoolean; SetValue(v); }
// Date and time setters store a UTC QDateTime, so reading back and binding treat every date type
// alike.
void TParam::SetAsDate(const QDate &v) { m_dataType = ftDate; SetValue(QDateTime(v, QTime(0, 0), Qt::UTC)); }
void TParam::SetAsTime(const QTime &v) { m_dataType = ftTime; SetValue(QDateTime(QDate(1899, 12, 30), v, Qt::UTC)); }
void TParam::SetAsDateTime(const QDateTime &v) { m_dataType = ftDateTime; SetValue(QDateTime(v.date(), v.time(), Qt::UTC)); }

int TParam::AsInteger() const
{
    bool ok = false;
    const double d = m_value.toDouble(&ok);
    // Rounds to the nearest integer, with halves away from zero (2.5 gives 3); a non-numeric value
    // gives 0.
    return ok ? int(std::llround(d)) : 0;
}

double TParam::AsFloat() const { return m_value.toDouble(); }

bool TParam::AsBoolean() const
{
    // Text values count as true only for "TRUE", "1" or "T" after trimming, in any case; all other
    // text is false.
    if (m_value.metaType().id() == QMetaType::QString) {
        const QString s = m_value.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("1") || s == QLatin1String("T");
    }
    return m_value.toBool();
}

QDateTime TParam::AsDateTime() const { return dateTimeFromVariant(m_value); }

QString TParam::Text() const
{
    if (m_value.isNull())
        return {};
    const FormatSettings &fs = FormatSettings::current();
    // Date formatting also applies when the declared type is not a date but the value holds a Qt
    // date or time.
    if (isDateType(m_dataType) || m_value.metaType().id() == QMetaType::QDateTime
        || m_value.metaType().id() == QMetaType::QDate || m_value.metaType().id() == QMetaType::QTime) {
        const QDateTime dt = dateTimeFromVariant(m_value);
        if (dt.isValid()) {
            // Declared ftDate shows the date only ("ddddd"), ftTime the time only ("tt"), and any
            // other type the combined "c" format.
            if (m_dataType == ftDate)
                return formatDateTime(QStringLiteral("ddddd"), dt, fs);
            if (m_dataType == ftTime)
                return formatDateTime(QStringLiteral("tt"), dt, fs);
            return formatDateTime(QStringLiteral("c"), dt, fs);
        }
    }
    switch (m_value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float:
        // Floating values are shown with 15 significant digits in the current format settings.
        return floatToText(m_value.toDouble(), 15, fs);
    case QMetaType::Bool:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return m_value.toString();
    }
}

// Parses input according to the declared type; on failure it throws before SetValue, so the old
// value and bound flag stay as they were.
void TParam::SetText(const QString &text)
{
    const QString s = text.trimmed();
    switch (m_dataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        // Range checks apply only to the narrow types: "70000" is rejected for ftSmallint and "-1"
        // for ftWord.
        if (!ok || (m_dataType == ftSmallint && (v < -32768 || v > 32767))
            || (m_dataType == ftWord && (v < 0 || v > 65535)))
            throw EDatabaseError(kInvalidValue);
        SetValue(m_dataType == ftLargeint ? QVariant(v) : QVariant(int(v)));
        return;
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        const FormatSettings &fs = FormatSettings::current();
        QString n = s;
        // Thousand separators are removed before the decimal separator is swapped, so with '.' and
        // ',' the text "1.234,5" becomes "1234.5"; the reverse order would delete the decimal
        // point.
        n.remove(fs.thousandSeparator);
        n.replace(fs.decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double d = n.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(kInvalidValue);
        SetValue(d);
        return;
    }
    case ftBoolean: {
        const QString u = s.toUpper();
        // The Dutch words are accepted alongside TRUE/FALSE and 1/0, in any case.
        if (u == QLatin1String("TRUE") || u == QLatin1String("1") || u == QLatin1String("WAAR") || u == QLatin1String("JA"))
            SetValue(true);
        else if (u == QLatin1String("FALSE") || u == QLatin1String("0") || u == QLatin1String("ONWAAR") || u == QLatin1String("NEE"))
            SetValue(false);
        else
            throw EDatabaseError(kInvalidValue);
        return;
    }
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
        const QDateTime dt = parseUserDateTime(s, m_dataType);
        if (!dt.isValid())
            throw EDatabaseError(kInvalidValue);
        SetValue(dt);
        return;
    }
    default:
        // Other types store the text as given, without trimming.
        SetValue(text);
    }
}

QVariant TParam::BindValue(bool sqlite) const
{
    // Unbound or null parameters are sent as a null value typed as QString.
    if (!m_bound || m_value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    TFieldType type = m_dataType;
    if (type == ftUnknown) {
        // no declared type: go by the value, so dates still reach SQLite as text
        switch (m_value.metaType().id()) {
        case QMetaType::QDateTime: type = ftDateTime; break;
        case QMetaType::QDate: type = ftDate; break;
        case QMetaType::QTime: type = ftTime; break;
        case QMetaType::Bool: type = ftBoolean; break;
        default: break;
        }
    }
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftGuid:
        return m_value.toString();
    // Text such as "2.6" fails the integer conversion and is rounded through double to 3; a value
    // that fits neither is passed through unchanged.
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = false;
        const qint64 v = m_value.toLongLong(&ok);
        if (ok)
            return v;
        const double d = m_value.toDouble(&ok);
        return ok ? QVariant(qint64(std::llround(d))) : m_value;
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        bool ok = false;
        const double d = m_value.toDouble(&ok);
        return ok ? QVariant(d) : m_value;
    }
    case ftBoolean:
        // Booleans are sent as 1 or 0.
        return AsBoolean() ? 1 : 0;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
        const QDateTime dt = dateTimeFromVariant(m_value);
        if (!dt.isValid())
            return m_value;
        // SQLite keeps dates as ISO text; compare like with like.
        if (sqlite) {
            if (type == ftDate)
                return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
            if (type == ftTime)
                return dt.time().toString(QStringLiteral("HH:mm:ss"));
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (type == ftDate)
            return dt.date();
        if (type == ftTime)
            return dt.time();
        // Rebuilt from its date and time parts, so the same clock value is sent without the UTC
        // tag.
        return QDateTime(dt.date(), dt.time());
    }
    default:
        return m_value;
    }
}

// ---------------------------------------------------------------- TParams

TParams::TParams(QObject *parent) : QObject(parent) {}

TParam *TParams::Items(int index) const
{
    // An index out of range gives nullptr rather than throwing.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

TParam *TParams::FindParam(const QString &name) const
{
    // Returns the first match, compared without regard to case, so with duplicate names only the
    // earlier one is found.
    for (TParam *p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' niet gevonden").arg(name));
    return p;
}

TParam *TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    // Each new parameter is a child of this list and is added at the end.
    auto *p = new TParam(this);
    p->SetName(name);
    p->SetDataType(type);
    p->SetParamType(paramType);
    m_items.append(p);
    return p;
}

void TParams::Clear()
{
    // Deletes every parameter, so pointers obtained earlier from Items or FindParam must not be
    // used afterwards.
    qDeleteAll(m_items);
    m_items.clear();
}

void TParams::Assign(const TParams &other)
{
    // Without this check, Clear would delete the source's own parameters before they were copied.
    if (&other == this)
        return;
    Clear();
    for (const TParam *src : other.m_items) {
        TParam *p = CreateParam(src->DataType(), src->Name(), src->ParamType());
        // Values are copied only from bound parameters, so unbound ones stay unbound in the copy.
        if (src->Bound())
            p->SetValue(src->Value());
    }
}

void TParams::AssignValues(const TParams &other)
{
    // Only parameters whose names appear in other are changed; nothing is added or removed, and
    // parameters only in other are ignored.
    for (TParam *p : m_items) {
        if (const TParam *src = other.FindParam(p->Name())) {
            p->SetDataType(src->DataType());
            p->SetParamType(src->ParamType());
            if (src->Bound())
                p->SetValue(src->Value());
        }
    }
}

QString TParams::ParamNames() const
{
    QStringList names;
    for (const TParam *p : m_items)
        names << p->Name();
    // Names are joined with ';' in list order.
    return names.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------- parsing

ParsedSql parseSqlParams(const QString &sql)
{
    ParsedSql out;
    const int n = sql.size();
    out.positionalSql.reserve(n);
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted strings, double-quoted and backticked names, and [bracketed] names are copied
        // verbatim, so a colon inside them is never a parameter; a doubled closing quote stays
        // inside, except for ']'.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // If the closing quote never comes, j has reached n and the rest of the text is
            // copied.
            out.positionalSql += sql.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // A "--" comment runs to the newline, which the next iteration copies.
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            out.positionalSql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.positionalSql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) { // a cast, not a parameter
                out.positionalSql += QLatin1String("::");
                i += 2;
                continue;
            }
            // after a name character (e.g. a time literal 12:30) it is no parameter
            const bool afterName = i > 0 && isNameChar(sql.at(i - 1));
            int j = i + 1;
            QString name;
            // A quoted name such as :"mijn param" may contain spaces; without a closing quote the
            // name stays empty and the ':' is copied as text.
            if (j < n && sql.at(j) == QLatin1Char('"')) { // :"quoted name"
                const int end = sql.indexOf(QLatin1Char('"'), j + 1);
                if (end > j) { name = sql.mid(j + 1, end - j - 1); j = end + 1; }
            } else {
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                name = sql.mid(i + 1, j - i - 1);
            }
            // "where id = :id" becomes "where id = ?"; a name starting with a digit, such as ":1",
            // is not a parameter, and then only the ':' is copied and scanning resumes just after
            // it.
            if (!afterName && !name.isEmpty() && !name.at(0).isDigit()) {
                out.positionalSql += QLatin1Char('?');
                // Every marker is recorded in order, one per '?', so a name used twice appears
                // twice here; distinctNames keeps each name once, with the spelling it first had.
                out.names << name;
                bool seen = false;
                for (const QString &d : std::as_const(out.distinctNames))
                    if (d.compare(name, Qt::CaseInsensitive) == 0) { seen = true; break; }
                if (!seen)
                    out.distinctNames << name;
                i = j;
                continue;
            }
        }
        out.positionalSql += c;
        ++i;
    }
    return out;
}

} // namespace korvel
