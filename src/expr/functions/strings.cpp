/*
 * String functions of the expression language, most of them working on ANSI byte text whose
 * results pass through ansiValue and are cut to KREvMaxText bytes. Each Compute first checks the
 * argument count and kinds and returns fail() when they don't match. UPPER, LOWER and PRETTY share
 * caseChange, and the three padding functions share pad. Number and pattern formatting is handed
 * to FloatToText, FormatFloatMask and FormatStrings, and AddStringFunctions registers all fifteen
 * names.
 */
#include "expr/functions/support.h"

#include "expr/textformat.h"
#include "platform/formatsettings.h"

#include <cstring>

namespace korvel::fn {

namespace {

// A string value built from raw ANSI bytes (already at most 255).
TKREvValue ansiValue(const char *bytes, int n)
{
    // The clamp keeps any caller's count within the size limit of a string value.
    return TKREvValue::fromAnsi(QByteArrayView(bytes, std::min(n, KREvMaxText)));
}

KR_FUNCTION(FnStr)
{
    if (ArgCount() != 1)
        return TKREvValue::error(u"Conversie fout");
    const TKREvValue &x = Arg(0);
    switch (x.kind) {
    // Only integer, float and boolean convert; a string argument is refused like any other kind.
    case rkInteger: return TKREvValue::fromString(QString::number(x.intValue));
    case rkFloat: return TKREvValue::fromString(FloatToText(x.floatValue));
    case rkBoolean: return TKREvValue::fromString(x.boolValue() ? u"True" : u"False");
    default: return TKREvValue::error(u"Conversie fout");
    }
}

// UPPER, LOWER and PRETTY: a non-string argument comes back as an error that
// carries its text area, so an error passes its message on.
TKREvValue caseChange(int count, const TKREvValue *x, QStringView name,
                      QString (*change)(const QString &))
{
    if (count != 1)
        return TKREvValue::error(FormatMessage(u"Foutief argument for %s", {name}));
    if (x->kind != rkString) {
        TKREvValue e = *x;
        e.kind = rkError;
        return e;
    }
    return TKREvValue::fromString(change(x->string()));
}

QString upper(const QString &s) { return s.toUpper(); }
QString lower(const QString &s) { return s.toLower(); }
// The first character is upper-cased and the rest lower-cased, so "hELLO wORLD" becomes "Hello
// world"; an empty string stays empty.
QString pretty(const QString &s) { return s.left(1).toUpper() + s.mid(1).toLower(); }

class FnUpper final : public TKREvElementFunction
{
public:
    // The ternary avoids reading Arg(0) when there are no arguments, and caseChange rejects that
    // count before it touches x.
    TKREvValue Compute() override { return caseChange(ArgCount(), ArgCount() ? &Arg(0) : nullptr, u"UPPER", upper); }
};
class FnLower final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override { return caseChange(ArgCount(), ArgCount() ? &Arg(0) : nullptr, u"LOWER", lower); }
};
class FnPretty final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override { return caseChange(ArgCount(), ArgCount() ? &Arg(0) : nullptr, u"PRETTY", pretty); }
};

KR_FUNCTION(FnCopy)
{
    if (ArgCount() != 3 || Arg(0).kind != rkString || Arg(1).kind != rkInteger || Arg(2).kind != rkInteger)
        return fail();
    const TKREvValue &s = Arg(0);
    // Positions are 1-based, and a start below 1 is moved to 1. COPY("Hello", 2, 3): start 2, n =
    // min(3, 5 - 2 + 1) = 3, giving "ell"; COPY("Hello", 0, 10) gives "Hello".
    const int start = std::max(1, Arg(1).intValue);
    const int count = Arg(2).intValue;
    // A start past the end or a count of zero or less gives an empty string, not an error.
    if (start > s.length || count <= 0)
        return TKREvValue::fromAnsi({});
    const int n = std::min<int>(count, s.length - start + 1);
    return ansiValue(s.text + start - 1, n);
}

KR_FUNCTION(FnFormatNumeric)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || !Arg(1).isNumber())
        return fail();
    bool ok = false;
    const QString text = FormatFloatMask(Arg(0).string(), Arg(1).asDouble(), &ok);
    // FormatFloatMask reports through ok whether the mask and value could be formatted; a failure
    // carries a message rather than the bare error.
    if (!ok)
        return TKREvValue::error(u"Foutief formaat of waarde ingevoerd");
    return TKREvValue::fromString(text);
}

KR_FUNCTION(FnTrim)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    const TKREvValue &s = Arg(0);
    int end = s.length;
    // Every byte with code 32 or below counts as blank, so tabs and other control bytes are
    // stripped as well: "  ab\t" becomes "ab". Trailing bytes are removed first so that the
    // leading scan stops at end.
    while (end > 0 && uchar(s.text[end - 1]) <= 32)
        --end;
    int start = 0;
    while (start < end && uchar(s.text[start]) <= 32)
        ++start;
    return ansiValue(s.text + start, end - start);
}

KR_FUNCTION(FnStrLen)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    return TKREvValue::fromInteger(Arg(0).length);
}

KR_FUNCTION(FnChr)
{
    if (ArgCount() != 1 || Arg(0).kind != rkInteger || Arg(0).intValue < 0 || Arg(0).intValue > 255)
        return fail();
    const char c = char(Arg(0).intValue);
    // The result is built from one byte, so CHR(0) gives a one-byte string, not an empty one.
    return ansiValue(&c, 1);
}

TKREvValue pad(const TKREvValue &s, int length, char fill, bool front)
{
    // The target is capped so that buf can hold it.
    const int target = std::min(length, KREvMaxText);
    // A string already as long as the target, or longer, comes back unchanged and is never cut, so
    // a length of zero or below changes nothing.
    if (s.length >= target)
        return TKREvValue::fromAnsi(s.ansi());
    char buf[KREvMaxText];
    const int extra = target - s.length;
    // PADLEFTZERO("42", 5) has extra = 3 and writes "000" in front of the copy, giving "00042".
    if (front) {
        std::memset(buf, fill, size_t(extra));
        std::memcpy(buf + extra, s.text, s.length);
    } else {
        std::memcpy(buf, s.text, s.length);
        std::memset(buf + s.length, fill, size_t(extra));
    }
    return ansiValue(buf, target);
}

KR_FUNCTION(FnPadLeft)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkInteger)
        return fail();
    return pad(Arg(0), Arg(1).intValue, ' ', true);
}

KR_FUNCTION(FnPadRight)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkInteger)
        return fail();
    return pad(Arg(0), Arg(1).intValue, ' ', false);
}

KR_FUNCTION(FnPadLeftZero)
{
    if (ArgCount() != 2 || Arg(1).kind != rkInteger)
        return fail();
    if (Arg(0).kind == rkInteger)
        return pad(TKREvValue::fromString(QString::number(Arg(0).intValue)), Arg(1).intValue, '0', true);
    if (Arg(0).kind != rkString)
        return fail();
    return pad(Arg(0), Arg(1).intValue, '0', true);
}

KR_FUNCTION(FnStretchStr)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkInteger)
        return fail();
    const TKREvValue &s = Arg(0);
    // The blank count is clamped to 0..KREvMaxText, and both loops also stop once buf is full.
    const int blanks = std::clamp(Arg(1).intValue, 0, KREvMaxText);
    char buf[KREvMaxText];
    int n = 0;
    // Each byte is followed by the given number of spaces, and then the trailing spaces are
    // dropped: STRETCHSTR("ab", 2) builds "a  b  " and returns "a  b". Trailing spaces of the
    // input are removed as well.
    for (int i = 0; i < s.length && n < KREvMaxText; ++i) {
        buf[n++] = s.text[i];
        for (int b = 0; b < blanks && n < KREvMaxText; ++b)
            buf[n++] = ' ';
    }
    while (n > 0 && buf[n - 1] == ' ')
        --n;
    return ansiValue(buf, n);
}

KR_FUNCTION(FnInsertStr)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkString)
        return fail();
    bool ok = false;
    // Arg(0) is the pattern and Arg(1) its single inserted string; a pattern that can't be used
    // gives the error value.
    const QString text = FormatStrings(Arg(0).string(), {Arg(1).string()}, &ok);
    if (!ok)
        return fail();
    return TKREvValue::fromString(text);
}

KR_FUNCTION(FnCurrency)
{
    if (ArgCount() != 0)
        return fail();
    // The currency string is read from the current format settings on each call.
    return TKREvValue::fromString(FormatSettings::current().currencyString);
}

} // namespace

void AddStringFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("STR"), KRFunctionClass<FnStr>);
    t.insert(QStringLiteral("UPPER"), KRFunctionClass<FnUpper>);
    t.insert(QStringLiteral("LOWER"), KRFunctionClass<FnLower>);
    t.insert(QStringLiteral("PRETTY"), KRFunctionClass<FnPretty>);
    t.insert(QStringLiteral("COPY"), KRFunctionClass<FnCopy>);
    t.insert(QStringLiteral("FORMATNUMERIC"), KRFunctionClass<FnFormatNumeric>);
    t.insert(QStringLiteral("TRIM"), KRFunctionClass<FnTrim>);
    t.insert(QStringLiteral("STRLEN"), KRFunctionClass<FnStrLen>);
    t.insert(QStringLiteral("CHR"), KRFunctionClass<FnChr>);
    t.insert(QStringLiteral("PADLEFT"), KRFunctionClass<FnPadLeft>);
    t.insert(QStringLiteral("PADRIGHT"), KRFunctionClass<FnPadRight>);
    t.insert(QStringLiteral("PADLEFTZERO"), KRFunctionClass<FnPadLeftZero>);
    t.insert(QStringLiteral("STRETCHSTR"), KRFunctionClass<FnStretchStr>);
    t.insert(QStringLiteral("INSERTSTR"), KRFunctionClass<FnInsertStr>);
    t.insert(QStringLiteral("CURRENCY"), KRFunctionClass<FnCurrency>);
}

} // namespace korvel::fn
