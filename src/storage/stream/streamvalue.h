#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace korvel::stream {

// One value of the component stream, as both forms can hold it. Kinds follow
// the tags of the binary form; the text form maps onto the same kinds.
struct Value
{
    enum class Kind {
        Nil,
        Boolean,
        Integer,    // 8, 16, 32 or 64 bit; the binary writer picks the width
        Extended,   // 80-bit float
        Single,
        Currency,   // integer scaled by 10000
        Date,       // days since 30 December 1899
        Ident,      // enumeration value, event handler, object reference
        String8,    // 8-bit characters (bytes), Windows-1252 when decoded
        WideString, // UTF-16 text; written with #n codes from 128 upward
        Utf8String, // as WideString, stored as UTF-8 in the binary form
        Set,
        List,
        Binary,
        Collection,
    };

    struct Item; // collection item

    Kind kind = Kind::Nil;
    bool boolean = false;
    qint64 integer = 0;   // Integer, Currency (scaled)
    long double extended = 0;
    double real = 0;      // Single, Date
    QString text;         // Ident, WideString, Utf8String
    QByteArray bytes;     // String8, Binary
    QStringList members;  // Set
    QList<Value> list;    // List
    QList<Item> items;    // Collection

    static Value nil() { return {}; }
    static Value fromBool(bool b) { Value v; v.kind = Kind::Boolean; v.boolean = b; return v; }
    static Value fromInteger(qint64 i) { Value v; v.kind = Kind::Integer; v.integer = i; return v; }
    static Value fromExtended(long double d) { Value v; v.kind = Kind::Extended; v.extended = d; return v; }
    static Value fromSingle(float f) { Value v; v.kind = Kind::Single; v.real = f; return v; }
    static Value fromCurrencyScaled(qint64 c) { Value v; v.kind = Kind::Currency; v.integer = c; return v; }
    static Value fromDate(double d) { Value v; v.kind = Kind::Date; v.real = d; return v; }
    static Value fromIdent(const QString &s) { Value v; v.kind = Kind::Ident; v.text = s; return v; }
    static Value fromString8(const QByteArray &b) { Value v; v.kind = Kind::String8; v.bytes = b; return v; }
    // ASCII text becomes an 8-bit string, anything else a wide string: the
    // text form then writes every character from 128 upward as a code.
    static Value fromString(const QString &s);
    static Value fromBinary(const QByteArray &b) { Value v; v.kind = Kind::Binary; v.bytes = b; return v; }
    static Value fromSet(const QStringList &m) { Value v; v.kind = Kind::Set; v.members = m; return v; }
    static Value fromList(const QList<Value> &l) { Value v; v.kind = Kind::List; v.list = l; return v; }

    bool isString() const { return kind == Kind::String8 || kind == Kind::WideString || kind == Kind::Utf8String; }
    bool isNumber() const;
    // The text of a string kind (8-bit strings decoded as Windows-1252).
    QString toText() const;
    // Any number kind as a double.
    double toDouble() const;

    bool operator==(const Value &other) const;
};

struct Property
{
    QString name; // dotted for nested persistent properties ("Font.Name")
    Value value;
    bool operator==(const Property &) const = default;
};

struct Value::Item
{
    bool hasIndex = false;
    qint64 index = 0;
    QList<Property> properties;
    bool operator==(const Item &) const = default;
};

// One object of the stream with its properties and child objects.
struct Object
{
    enum Flag { Inherited = 1, HasPosition = 2, Inline = 4 };
    int flags = 0;
    qint64 position = 0;
    QString className;
    QString name;
    QList<Property> properties;
    QList<Object> children;

    bool operator==(const Object &) const = default;
};

// Malformed input, unknown classes and the like. The message is Dutch and
// meant for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// UTF-8 that keeps a leading U+FEFF as a character and replaces a sequence
// cut short at the end (QString::fromUtf8 drops both, which could leave an
// identifier empty).
QString decodeUtf8(const QByteArray &bytes);

// Windows-1252, the code page of 8-bit strings in report files.
QString decodeCp1252(const QByteArray &bytes);
// False when text holds a character that Windows-1252 cannot represent.
bool encodeCp1252(const QString &text, QByteArray *out);

// Nesting of objects, lists and collections beyond this is refused, so that
// hostile input cannot exhaust the stack.
constexpr int MaxNesting = 200;

} // namespace korvel::stream
