/*
 * Lets expressions inspect and change report elements while the report runs. Elements are found by
 * name through the report host, and their Qt meta-properties are matched by name in any letter
 * case. Getters return a value only when the property's type fits the requested kind. Setters
 * write only to writable properties of a matching type, and only after mayEdit allows editing.
 * Colours travel as integers packed as red + green*256 + blue*65536, and the font functions read
 * the Font value, change a copy and write it back.
 */
#include "expr/functions/support.h"

#include "expr/reporthost.h"

#include <QColor>
#include <QFont>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>

namespace korvel::fn {

namespace {

using Kind = TKRReportHost::ElementKind;

// Returns null when there is no report host or the name is not a string, so callers that skip a
// kind check on the element argument still fail. The four SET...PROP functions pass true for
// includeDataModules; every other caller uses the default false.
QObject *element(const TKREvValue &name, bool includeDataModules = false)
{
    TKRReportHost *host = ReportHost();
    if (!host || name.kind != rkString)
        return nullptr;
    return host->FindElement(name.string(), includeDataModules);
}

// Published properties match without regard to case.
QMetaProperty findProperty(const QObject *object, const QString &name)
{
    // Scans every property of the class, inherited ones included, and returns the first match; an
    // invalid property means none was found.
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

int colourToInt(const QColor &c)
{
    // Alpha is ignored; red 255, green 128 and blue 0 pack to 255 + 32768 = 33023.
    return c.red() + c.green() * 256 + c.blue() * 65536;
}

QColor intToColour(int v)
{
    // Takes the low three bytes in the same order as colourToInt; higher bits are dropped, and the
    // colour is opaque.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Writes an integer to an int, enumeration or colour property.
bool writeInteger(QObject *object, const QMetaProperty &p, int value)
{
    if (!p.isValid() || !p.isWritable())
        return false;
    // Colour is tested first, so a QColor property takes the packed value instead of being refused
    // by the integer switch.
    if (p.metaType().id() == QMetaType::QColor)
        return p.write(object, intToColour(value));
    // Enumerations and flags receive the plain integer, with no check that it names a defined
    // value.
    if (p.isEnumType() || p.isFlagType()) {
        return p.write(object, value);
    }
    switch (p.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return p.write(object, value);
    // Bool, floating-point, string and all other types refuse integers.
    default: return false;
    }
}

bool mayEdit(QObject *object)
{
    TKRReportHost *host = ReportHost();
    // Without a host nothing may be edited; otherwise the element must not carry the BlockEdit
    // restriction.
    return host && !host->HasRestriction(object, QStringLiteral("BlockEdit"));
}

KR_FUNCTION(FnElementExists)
{
    if (ArgCount() != 1 || Arg(0).kind != rkString)
        return fail();
    return TKREvValue::fromBoolean(element(Arg(0)) != nullptr);
}

KR_FUNCTION(FnPropExists)
{
    if (ArgCount() != 2 || Arg(0).kind != rkString || Arg(1).kind != rkString)
        return fail();
    QObject *e = element(Arg(0));
    // An unknown element and an unknown property both give false.
    return TKREvValue::fromBoolean(e && findProperty(e, Arg(1).string()).isValid());
}

KR_FUNCTION(FnGetCaption)
{
    TKRReportHost *host = ReportHost();
    if (ArgCount() != 1 || Arg(0).kind != rkString || !host)
        return fail();
    const std::optional<QString> caption = host->Caption(Arg(0).string());
    // An absent caption fails rather than giving an empty string.
    return caption ? TKREvValue::fromString(*caption) : fail();
}

// GETBOOLPROP, GETINTPROP, GETFLOATPROP, GETSTRPROP.
template<TKREvValueKind Wanted>
class FnGetProp final : public TKREvElementFunction
{
public:
    // Wanted is fixed for each registered name, so the switch picks one conversion at compile
    // time. A property whose type does not fit that kind fails instead of being converted.
    TKREvValue Compute() override
    {
        if (ArgCount() != 2 || Arg(1).kind != rkString)
            return fail();
        QObject *e = element(Arg(0));
        if (!e)
            return fail();
        const QMetaProperty p = findProperty(e, Arg(1).string());
        if (!p.isValid() || !p.isReadable())
            return fail();
        const QVariant v = p.read(e);
        const int type = p.metaType().id();
        switch (Wanted) {
        case rkBoolean:
            return type == QMetaType::Bool ? TKREvValue::fromBoolean(v.toBool()) : fail();
        case rkInteger:
            if (type == QMetaType::QColor)
                return TKREvValue::fromInteger(colourToInt(v.value<QColor>()));
            if (p.isEnumType() || p.isFlagType() || type == QMetaType::Int || type == QMetaType::UInt
                || type == QMetaType::Long || type == QMetaType::LongLong || type == QMetaType::Short
                || type == QMetaType::UShort || type == QMetaType::Char || type == QMetaType::UChar)
                return TKREvValue::fromInteger(v.toInt());
            return fail();
        case rkFloat:
            return type == QMetaType::Double || type == QMetaType::Float ? TKREvValue::fromFloat(v.toDouble()) : fail();
        default:
            // Any Wanted other than boolean, integer or float takes this branch, which accepts
            // only QString and QByteArray properties.
            if (type == QMetaType::QString || type == QMetaType::QByteArray)
                return TKREvValue::fromString(v.toString());
            return fail();
        }
    }
};

KR_FUNCTION(FnSetBoolProp)
{
    if (ArgCount() != 3 || Arg(1).kind != rkString || Arg(2).kind != rkBoolean)
        return fail();
    // These restriction names are refused in any letter case, before the element is looked up, so
    // SETBOOLPROP can never write them.
    static const QStringList guarded = {QStringLiteral("BLOCKEDIT"), QStringLiteral("BLOCKCHANGE"),
                                        QStringLiteral("BLOCKDELETE"), QStringLiteral("BLOCKMOVE")};
    const QString name = Arg(1).string();
    if (guarded.contains(name.toUpper()))
        return fail();
    QObject *e = element(Arg(0), true);
    if (!e || !mayEdit(e))
        return fail();
    const QMetaProperty p = findProperty(e, name);
    // Only a writable bool property is written, and only a successful write returns the given
    // value.
    if (!p.isValid() || !p.isWritable() || p.metaType().id() != QMetaType::Bool || !p.write(e, Arg(2).boolValue()))
        return fail();
    return Arg(2);
}

KR_FUNCTION(FnSetIntProp)
{
    if (ArgCount() != 3 || Arg(1).kind != rkString || Arg(2).kind != rkInteger)
        return fail();
    QObject *e = element(Arg(0), true);
    if (!e || !mayEdit(e))
        return fail();
    // writeInteger does the validity and writability checks itself, so an unknown property name
    // fails there.
    if (!writeInteger(e, findProperty(e, Arg(1).string()), Arg(2).intValue))
        return fail();
    return Arg(2);
}

KR_FUNCTION(FnSetFloatProp)
{
    if (ArgCount() != 3 || Arg(1).kind != rkString || Arg(2).kind != rkFloat)
        return fail();
    QObject *e = element(Arg(0), true);
    if (!e || !mayEdit(e))
        return fail();
    const QMetaProperty p = findProperty(e, Arg(1).string());
    // QMetaType id 0 is UnknownType, so an unknown property can never match Double or Float.
    const int type = p.isValid() ? p.metaType().id() : 0;
    if (!p.isWritable() || (type != QMetaType::Double && type != QMetaType::Float)
        || !p.write(e, Arg(2).floatValue))
        return fail();
    return Arg(2);
}

KR_FUNCTION(FnSetStrProp)
{
    if (ArgCount() != 3 || Arg(1).kind != rkString || Arg(2).kind != rkString)
        return fail();
    QObject *e = element(Arg(0), true);
    if (!e || !mayEdit(e))
        return fail();
    // The name is upper-cased once so the special names compare exactly; findProperty ignores
    // case, so the upper-case name still finds the property.
    const QString name = Arg(1).string().toUpper();
    // Changing DATAFIELD needs, besides edit rights, an element without the BlockChange
    // restriction.
    if (name == QLatin1String("DATAFIELD") && ReportHost()->HasRestriction(e, QStringLiteral("BlockChange")))
        return fail();
    const QMetaProperty p = findProperty(e, name);
    if (!p.isValid() || !p.isWritable())
        return fail();
    const QString value = Arg(2).string();
    bool written = false;
    if ((name == QLatin1String("LINES") || name == QLatin1String("STRINGS") || name == QLatin1String("ITEMS"))
        && p.metaType().id() == QMetaType::QStringList) {
        // The whole text of the list: one item per line.
        QString text = value;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        // A trailing line break would leave an empty last item, which is dropped: a, CR LF, b, CR
        // LF becomes the list a, b, and empty text becomes an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        written = p.write(e, lines);
    } else if (p.metaType().id() == QMetaType::QString) {
        written = p.write(e, value);
    }
    return written ? Arg(2) : fail();
}

bool setColourProperty(QObject *e, const char *name, int colour)
{
    // The property name is matched in any letter case, and a colour-typed property is written
    // through writeInteger's QColor branch.
    return writeInteger(e, findProperty(e, QLatin1String(name)), colour);
}

KR_FUNCTION(FnSetColor)
{
    if (ArgCount() != 2 || Arg(1).kind != rkInteger)
        return fail();
    QObject *e = element(Arg(0));
    if (!e)
        return fail();
    // Shapes take the colour as BrushColor; every other kind takes it as Color.
    const bool shape = ReportHost()->KindOf(e) == Kind::Shape;
    if (!setColourProperty(e, shape ? "BrushColor" : "Color", Arg(1).intValue))
        return fail();
    // Success gives true, but an unknown element or a failed write ends in fail() rather than
    // false.
    return TKREvValue::fromBoolean(true);
}

// The Font of a printable element, changed by change; false when it has none.
template<typename Change>
bool changeFont(const TKREvValue &name, Change change)
{
    QObject *e = element(name);
    if (!e || ReportHost()->KindOf(e) != Kind::Printable)
        return false;
    const QMetaProperty p = findProperty(e, QStringLiteral("Font"));
    if (!p.isValid() || p.metaType().id() != QMetaType::QFont)
        return false;
    // The property yields a copy, so the change takes effect only through the write below.
    QFont font = p.read(e).value<QFont>();
    change(font);
    return p.write(e, font);
}

KR_FUNCTION(FnSetFontColor)
{
    if (ArgCount() != 2 || Arg(1).kind != rkInteger)
        return fail();
    QObject *e = element(Arg(0));
    // An unknown element gives false here, not a failure.
    if (!e)
        return TKREvValue::fromBoolean(false);
    const Kind kind = ReportHost()->KindOf(e);
    // Shapes colour their outline pen. Printable elements need a Font property and then receive
    // the value in FontColor.
    if (kind == Kind::Shape)
        return TKREvValue::fromBoolean(setColourProperty(e, "PenColor", Arg(1).intValue));
    if (kind != Kind::Printable || !findProperty(e, QStringLiteral("Font")).isValid())
        return TKREvValue::fromBoolean(false);
    return TKREvValue::fromBoolean(setColourProperty(e, "FontColor", Arg(1).intValue));
}

KR_FUNCTION(FnSetFontSize)
{
    // Sizes must be positive; the font size is set in points.
    if (ArgCount() != 2 || Arg(1).kind != rkInteger || Arg(1).intValue <= 0)
        return fail();
    const int size = Arg(1).intValue;
    return TKREvValue::fromBoolean(changeFont(Arg(0), [size](QFont &f) { f.setPointSize(size); }));
}

KR_FUNCTION(FnSetFont)
{
    if (ArgCount() != 2 || Arg(1).kind != rkString)
        return fail();
    const QString family = Arg(1).string();
    return TKREvValue::fromBoolean(changeFont(Arg(0), [&family](QFont &f) { f.setFamily(family); }));
}

KR_FUNCTION(FnSetFontStyle)
{
    if (ArgCount() != 5)
        return fail();
    // Arguments 1 to 4 must all be booleans; argument 0 is the element name, which element()
    // checks.
    for (int i = 1; i < 5; ++i)
        if (Arg(i).kind != rkBoolean)
            return fail();
    const bool bold = Arg(1).boolValue(), italic = Arg(2).boolValue(), underline = Arg(3).boolValue(),
               strike = Arg(4).boolValue();
    // All four styles are set on every call, so a false argument clears that style.
    return TKREvValue::fromBoolean(changeFont(Arg(0), [=](QFont &f) {
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strike);
    }));
}

KR_FUNCTION(FnRgbColor)
{
    if (ArgCount() != 3)
        return fail();
    for (int i = 0; i < 3; ++i)
        if (Arg(i).kind != rkInteger || Arg(i).intValue < 0 || Arg(i).intValue > 255)
            return fail();
    // Same packing as colourToInt: (255, 128, 0) gives 33023.
    return TKREvValue::fromInteger(Arg(0).intValue + Arg(1).intValue * 256 + Arg(2).intValue * 65536);
}

// Returns the packed colour Colour for a call with no arguments; each named constant gets its own
// instance.
template<int Colour>
class FnColour final : public TKREvElementFunction
{
public:
    TKREvValue Compute() override { return ArgCount() == 0 ? TKREvValue::fromInteger(Colour) : fail(); }
};

} // namespace

void AddPropertyFunctions(ClassTable &t)
{
    t.insert(QStringLiteral("ELEMENTEXISTS"), KRFunctionClass<FnElementExists>);
    t.insert(QStringLiteral("PROPEXISTS"), KRFunctionClass<FnPropExists>);
    t.insert(QStringLiteral("GETCAPTION"), KRFunctionClass<FnGetCaption>);
    t.insert(QStringLiteral("GETBOOLPROP"), KRFunctionClass<FnGetProp<rkBoolean>>);
    t.insert(QStringLiteral("GETINTPROP"), KRFunctionClass<FnGetProp<rkInteger>>);
    t.insert(QStringLiteral("GETFLOATPROP"), KRFunctionClass<FnGetProp<rkFloat>>);
    t.insert(QStringLiteral("GETSTRPROP"), KRFunctionClass<FnGetProp<rkString>>);
    t.insert(QStringLiteral("SETBOOLPROP"), KRFunctionClass<FnSetBoolProp>);
    t.insert(QStringLiteral("SETINTPROP"), KRFunctionClass<FnSetIntProp>);
    t.insert(QStringLiteral("SETFLOATPROP"), KRFunctionClass<FnSetFloatProp>);
    t.insert(QStringLiteral("SETSTRPROP"), KRFunctionClass<FnSetStrProp>);
    t.insert(QStringLiteral("SETCOLOR"), KRFunctionClass<FnSetColor>);
    t.insert(QStringLiteral("SETFONTCOLOR"), KRFunctionClass<FnSetFontColor>);
    t.insert(QStringLiteral("SETFONTSIZE"), KRFunctionClass<FnSetFontSize>);
    t.insert(QStringLiteral("SETFONT"), KRFunctionClass<FnSetFont>);
    t.insert(QStringLiteral("SETFONTSTYLE"), KRFunctionClass<FnSetFontStyle>);
    t.insert(QStringLiteral("RGBCOLOR"), KRFunctionClass<FnRgbColor>);
    // The constants use the RGBCOLOR packing, so RED is 255 in the low byte and BLUE is 255 *
    // 65536 = 16711680.
    t.insert(QStringLiteral("BLACK"), KRFunctionClass<FnColour<0>>);
    t.insert(QStringLiteral("MAROON"), KRFunctionClass<FnColour<128>>);
    t.insert(QStringLiteral("GREEN"), KRFunctionClass<FnColour<32768>>);
    t.insert(QStringLiteral("OLIVE"), KRFunctionClass<FnColour<32896>>);
    t.insert(QStringLiteral("NAVY"), KRFunctionClass<FnColour<8388608>>);
    t.insert(QStringLiteral("PURPLE"), KRFunctionClass<FnColour<8388736>>);
    t.insert(QStringLiteral("TEAL"), KRFunctionClass<FnColour<8421376>>);
    t.insert(QStringLiteral("GRAY"), KRFunctionClass<FnColour<8421504>>);
    t.insert(QStringLiteral("SILVER"), KRFunctionClass<FnColour<12632256>>);
    t.insert(QStringLiteral("RED"), KRFunctionClass<FnColour<255>>);
    t.insert(QStringLiteral("LIME"), KRFunctionClass<FnColour<65280>>);
    t.insert(QStringLiteral("BLUE"), KRFunctionClass<FnColour<16711680>>);
    t.insert(QStringLiteral("FUCHSIA"), KRFunctionClass<FnColour<16711935>>);
    t.insert(QStringLiteral("AQUA"), KRFunctionClass<FnColour<16776960>>);
    t.insert(QStringLiteral("WHITE"), KRFunctionClass<FnColour<16777215>>);
    t.insert(QStringLiteral("YELLOW"), KRFunctionClass<FnColour<65535>>);
}

} // namespace korvel::fn
