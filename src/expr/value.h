#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace korvel {

enum TKREvValueKind : std::uint8_t {
    rkInteger = 0,
    rkFloat = 1,
    rkString = 2,
    rkBoolean = 3,
    rkError = 4,
};

// Longest text a value holds, in bytes of the ANSI code page.
inline constexpr int KREvMaxText = 255;

// The result of every evaluation step. Fixed size, so that evaluating numeric
// expressions never touches the heap; the text lives in the ANSI code page and
// is cut at 255 bytes on the way in. Integer, float and text are kept apart:
// a value that changes kind keeps stale contents in the other fields, and only
// the field of the current kind means anything. A Boolean lives in the first
// byte of the text area.
struct TKREvValue
{
    TKREvValueKind kind = rkError;
    std::uint8_t length = 0;
    char text[KREvMaxText];
    std::int32_t intValue = 0;
    double floatValue = 0.0;

    TKREvValue() { text[0] = 0; }
    // Copies only the bytes of the text in use (at least the Boolean byte),
    // so passing numbers around stays cheap.
    TKREvValue(const TKREvValue &other) { copyFrom(other); }
    TKREvValue &operator=(const TKREvValue &other)
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }

    static TKREvValue fromInteger(std::int32_t v);
    static TKREvValue fromFloat(double v);
    static TKREvValue fromBoolean(bool v);
    static TKREvValue fromString(QStringView s);
    static TKREvValue fromAnsi(QByteArrayView bytes);
    static TKREvValue error(QStringView message = {});

    void setInteger(std::int32_t v) { kind = rkInteger; intValue = v; }
    void setFloat(double v) { kind = rkFloat; floatValue = v; }
    void setBoolean(bool v) { kind = rkBoolean; text[0] = v ? 1 : 0; }
    void setString(QStringView s);             // converted to ANSI, cut at 255
    void setAnsi(QByteArrayView bytes);        // cut at 255
    void setError(QStringView message = {});   // message converted and cut like a string

    bool boolValue() const { return text[0] != 0; }
    QByteArrayView ansi() const { return QByteArrayView(text, length); }
    // The string of rkString, the message of rkError, decoded from ANSI.
    QString string() const;
    QString message() const { return string(); }

    bool isNumber() const { return kind == rkInteger || kind == rkFloat; }
    void copyFrom(const TKREvValue &other)
    {
        kind = other.kind;
        length = other.length;
        intValue = other.intValue;
        floatValue = other.floatValue;
        std::memcpy(text, other.text, other.length ? other.length : 1);
    }

    // Integer or float as a double (0 for other kinds).
    double asDouble() const { return kind == rkInteger ? double(intValue) : kind == rkFloat ? floatValue : 0.0; }
};

// Holds one value; function entries keep their evaluated arguments in these.
class TKREvResultClass
{
public:
    TKREvResultClass() = default;
    explicit TKREvResultClass(const TKREvValue &v) : Value(v) {}
    TKREvValue Value;
};

// Raised only for misuse of the evaluator (evaluating before compiling) and
// for values of a kind outside the five known ones.
class EKRExpressionError : public std::runtime_error
{
public:
    explicit EKRExpressionError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// Operators' text form of a value: integers as digits, floats in the general
// format of the locale, strings unchanged, Booleans "Ja"/"Nee", errors their
// message. Throws EKRExpressionError for a kind outside the five.
QString ValueToText(const TKREvValue &value);

// A float in the locale's general format with up to 15 significant digits
// (scientific notation only for very large or very small numbers).
QString FloatToText(double value);

// Reads a number written with the locale's decimal separator (optional sign,
// digits, fraction, exponent; surrounding blanks allowed). False when the
// whole text is not such a number.
bool TextToFloat(QStringView text, double &out);

// Fills the %s of a message in order with args; a stray % stays as written.
QString FormatMessage(QStringView format, std::initializer_list<QStringView> args);

} // namespace korvel
