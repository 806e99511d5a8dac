/*
 * Converts between Qt property values and stream values. For writing, propertyToValue turns flag
 * properties into sets of key names and enums into identifiers, and sends every other type through
 * variantToValue. For reading, valueToProperty checks the value's kind and range against the
 * property's type and returns false so the reader can skip the property. Dates are doubles
 * counting days from 30 December 1899, with the fraction holding the time of day. findProperty
 * matches only published names, whose initial is upper-case, ignoring case.
 */
#include "storage/stream/propertyvalues.h"

#include "storage/stream/colournames.h"

#include <QDateTime>
#include <QMetaEnum>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvel::stream {

namespace {

// The day the date values of the stream count from.
QDateTime dateBase(Qt::TimeSpec spec = Qt::LocalTime)
{
    // The spec parameter lets a date-time be measured against a base in its own time spec; reading
    // always uses local time.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), spec);
}

// A double as the extended float a user would expect: 0.1 stays 0.1 rather
// than gaining the double's binary tail in the 18 decimals of the text form.
long double widen(double d)
{
    // d != d catches NaN and d - d != 0 catches infinities; both are returned unchanged.
    if (d != d || d - d != 0)
        return d;
    char buffer[64];
    // to_chars gives the shortest text that reads back as d, e.g. "0.1". from_chars then parses
    // that text into the nearest long double, rather than an exact copy of the double. If parsing
    // fails, result keeps d.
    auto written = std::to_chars(buffer, buffer + sizeof buffer, d);
    long double result = d;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

bool enumInt(const QVariant &v, qint64 *out)
{
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok) {
        *out = i;
        return true;
    }
    // A value that cannot be converted to an integer but is 4 bytes wide is read as a raw signed
    // 32-bit value.
    const qsizetype size = v.metaType().sizeOf();
    if (size == 4) {
        qint32 raw;
        std::memcpy(&raw, v.constData(), 4);
        *out = raw;
        return true;
    }
    return false;
}

int keyValue(const QMetaEnum &e, const QString &key, bool *ok)
{
    // The first key matching ignoring case wins. An unknown key gives 0 with ok set to false.
    for (int i = 0; i < e.keyCount(); ++i) {
        if (key.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return e.value(i);
        }
    }
    *ok = false;
    return 0;
}

template<class T>
bool fits(qint64 v)
{
    // A 64-bit unsigned target takes any non-negative value; every other type is range-checked.
    // For example, fits<quint16>(70000) is false. long is checked by its own limits, whatever its
    // width.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(qint64))
        return v >= 0;
    else
        return v >= qint64(std::numeric_limits<T>::min()) && v <= qint64(std::numeric_limits<T>::max());
}

bool integerFits(int typeId, qint64 v)
{
    switch (typeId) {
    case QMetaType::Int: return fits<qint32>(v);
    case QMetaType::UInt: return fits<quint32>(v);
    case QMetaType::Short: return fits<qint16>(v);
    case QMetaType::UShort: return fits<quint16>(v);
    case QMetaType::Char: case QMetaType::SChar: return fits<qint8>(v);
    case QMetaType::UChar: return fits<quint8>(v);
    case QMetaType::Long: return fits<long>(v);
    case QMetaType::ULong: return fits<unsigned long>(v);
    case QMetaType::LongLong: return true;
    case QMetaType::ULongLong: return v >= 0;
    default: return false;
    }
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isObjectPointer(const QMetaProperty &property)
{
    return property.metaType().flags() & QMetaType::PointerToQObject;
}

Value stringListValue(const QStringList &lines)
{
    QList<Value> items;
    items.reserve(lines.size());
    for (const QString &line : lines)
        items.append(Value::fromString(line));
    return Value::fromList(items);
}

bool propertyToValue(const QMetaProperty &property, const QVariant &value, Value *out)
{
    // Each nonzero key whose bits are all set is listed, so composite keys appear next to their
    // parts. For example, bits 5 with A=1, B=4, AB=5 give [A, B, AB]. Zero-valued keys are never
    // listed.
    if (property.isFlagType()) {
        qint64 bits;
        if (!enumInt(value, &bits))
            return false;
        const QMetaEnum e = property.enumerator();
        QStringList members;
        for (int i = 0; i < e.keyCount(); ++i) {
            const qint64 k = e.value(i);
            if (k != 0 && (bits & k) == k)
                members.append(QString::fromLatin1(e.key(i)));
        }
        *out = Value::fromSet(members);
        return true;
    }
    if (property.isEnumType()) {
        qint64 i;
        if (!enumInt(value, &i))
            return false;
        const char *key = property.enumerator().valueToKey(int(i));
        // A value with no key cannot be written as an identifier, so the property is refused.
        if (!key)
            return false;
        *out = Value::fromIdent(QString::fromLatin1(key));
        return true;
    }
    return variantToValue(value, out);
}

bool variantToValue(const QVariant &value, Value *out)
{
    const int id = value.metaType().id();
    if (isIntegerType(id)) {
        if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
            const quint64 u = value.toULongLong();
            // Unsigned values above the qint64 maximum do not fit an Integer value and are
            // refused.
            if (u > quint64(std::numeric_limits<qint64>::max()))
                return false;
        }
        *out = Value::fromInteger(value.toLongLong());
        return true;
    }
    switch (id) {
    case QMetaType::Bool: *out = Value::fromBool(value.toBool()); return true;
    case QMetaType::Double: *out = Value::fromExtended(widen(value.toDouble())); return true;
    case QMetaType::Float: *out = Value::fromSingle(value.toFloat()); return true;
    case QMetaType::QString: *out = Value::fromString(value.toString()); return true;
    case QMetaType::QByteArray: *out = Value::fromBinary(value.toByteArray()); return true;
    case QMetaType::QStringList: *out = stringListValue(value.toStringList()); return true;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        *out = Value::fromDate(double(dateBase(dt.timeSpec()).msecsTo(dt)) / 86400000.0);
        return true;
    }
    case QMetaType::QDate:
        *out = Value::fromDate(double(QDate(1899, 12, 30).daysTo(value.toDate())));
        return true;
    case QMetaType::QVariantList: {
        QList<Value> items;
        for (const QVariant &item : value.toList()) {
            Value v;
            // One item that cannot be converted makes the whole list fail.
            if (!variantToValue(item, &v))
                return false;
            items.append(v);
        }
        *out = Value::fromList(items);
        return true;
    }
    default:
        return false;
    }
}

bool valueToProperty(const Value &value, const QMetaProperty &property, QVariant *out)
{
    const QMetaType type = property.metaType();
    if (property.isFlagType()) {
        if (value.kind != Value::Kind::Set)
            return false;
        const QMetaEnum e = property.enumerator();
        // Every member must name a key, or the whole set is refused. An empty set gives 0.
        int bits = 0;
        for (const QString &member : value.members) {
            bool ok;
            bits |= keyValue(e, member, &ok);
            if (!ok)
                return false;
        }
        *out = QVariant(bits);
        return true;
    }
    if (property.isEnumType()) {
        if (value.kind != Value::Kind::Ident)
            return false;
        bool ok;
        const int v = keyValue(property.enumerator(), value.text, &ok);
        *out = QVariant(v);
        // On an unknown identifier v is 0, but ok is false, so the caller skips the property.
        return ok;
    }
    const int id = type.id();
    // The binary form carries a colour written by name as an identifier.
    if (id == QMetaType::Int && value.kind == Value::Kind::Ident && isColourProperty(QLatin1String(property.name()))) {
        int colour = 0;
        if (!colourOfName(value.text, &colour))
            return false;
        *out = QVariant(colour);
        return true;
    }
    if (isIntegerType(id)) {
        // The value must be an Integer that fits the target, then it is converted to the
        // property's exact type so the write receives that type. For example, 300 fails for a
        // UChar property.
        if (value.kind != Value::Kind::Integer || !integerFits(id, value.integer))
            return false;
        *out = QVariant(qlonglong(value.integer));
        return out->convert(type);
    }
    switch (id) {
    case QMetaType::Bool:
        if (value.kind != Value::Kind::Boolean)
            return false;
        *out = QVariant(value.boolean);
        return true;
    case QMetaType::Double: case QMetaType::Float:
        if (!value.isNumber())
            return false;
        *out = QVariant(value.kind == Value::Kind::Extended ? double(value.extended) : value.toDouble());
        return out->convert(type);
    case QMetaType::QString:
        if (!value.isString())
            return false;
        *out = QVariant(value.toText());
        return true;
    case QMetaType::QByteArray:
        if (value.kind != Value::Kind::Binary)
            return false;
        *out = QVariant(value.bytes);
        return true;
    case QMetaType::QStringList: {
        if (value.kind != Value::Kind::List)
            return false;
        QStringList lines;
        for (const Value &item : value.list) {
            if (!item.isString())
                return false;
            lines.append(item.toText());
        }
        *out = QVariant(lines);
        return true;
    }
    case QMetaType::QDateTime:
        // The day count must be finite and at most 3e6 days either way, which keeps the
        // millisecond product in range. llround rounds to the nearest millisecond from a
        // local-time base.
        if (!value.isNumber() || !qIsFinite(value.toDouble()) || qAbs(value.toDouble()) > 3e6)
            return false;
        *out = QVariant(dateBase().addMSecs(qint64(std::llround(value.toDouble() * 86400000.0))));
        return true;
    case QMetaType::QDate:
        if (!value.isNumber() || !qIsFinite(value.toDouble()) || qAbs(value.toDouble()) > 3e6)
            return false;
        *out = QVariant(QDate(1899, 12, 30).addDays(qint64(std::floor(value.toDouble()))));
        return true;
    case QMetaType::QVariant:
        *out = valueToVariant(value);
        return true;
    case QMetaType::QVariantList:
        if (value.kind != Value::Kind::List)
            return false;
        *out = valueToVariant(value);
        return true;
    default:
        return false;
    }
}

// Single, Currency and Date all become double. A Set becomes its member strings. A Collection has
// no variant form and gives an invalid QVariant.
QVariant valueToVariant(const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Nil: return {};
    case Value::Kind::Boolean: return value.boolean;
    case Value::Kind::Integer: return qlonglong(value.integer);
    case Value::Kind::Extended: return double(value.extended);
    case Value::Kind::Single: case Value::Kind::Currency: case Value::Kind::Date:
        return value.toDouble();
    case Value::Kind::Ident: return value.text;
    case Value::Kind::String8: case Value::Kind::WideString: case Value::Kind::Utf8String:
        return value.toText();
    case Value::Kind::Binary: return value.bytes;
    case Value::Kind::Set: return value.members;
    case Value::Kind::List: {
        QVariantList items;
        for (const Value &item : value.list)
            items.append(valueToVariant(item));
        return items;
    }
    case Value::Kind::Collection: return {};
    }
    return {};
}

QMetaProperty findProperty(const QMetaObject *meta, const QString &name)
{
    if (!meta || name.isEmpty())
        return {};
    // Searches from the last property backwards, so a subclass property wins over a base-class one
    // of the same name. Only names starting with an ASCII capital count.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = meta->property(i);
        const char first = p.name()[0];
        if (first >= 'A' && first <= 'Z' && name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

} // namespace korvel::stream
