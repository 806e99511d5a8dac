/*
 * Implements TField, the typed view of one dataset column or calculated value, its subclasses, and
 * a name-based registry that creates them. Reading goes from Value to Converted to the As* getters
 * or text. Value fetches the raw variant from the dataset, or the stored m_calcValue for other
 * kinds. Converted normalises it per type category, and the getters or FormatDisplay turn it into
 * the requested form, throwing EDatabaseError on unreadable text. Dataset membership is kept in
 * step through the dataset's attachField, detachField and moveField, and renaming or changing kind
 * is refused while the dataset is open. Subclasses mostly override FormatDisplay or PlainText.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/data/displayformat.h"
#include "platform/formatsettings.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

// Coarse grouping of field types that drives conversion, alignment and default width. Types not
// listed fall into Other and pass through unconverted.
enum class Category { String, Integer, Float, Boolean, DateTime, Bytes, Blob, Other };

Category categoryOf(TFieldType t)
{
    switch (t) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
        return Category::String;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return Category::Integer;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return Category::Float;
    case ftBoolean:
        return Category::Boolean;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return Category::DateTime;
    case ftBytes: case ftVarBytes:
        return Category::Bytes;
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftTypedBinary:
    case ftParadoxOle: case ftDBaseOle: case ftOraBlob: case ftOraClob:
        return Category::Blob;
    default:
        return Category::Other;
    }
}

// Blob types whose bytes hold text. Converted and FormatDisplay treat them as strings rather than
// raw bytes.
bool isTextBlob(TFieldType t)
{
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob;
}

// Byte arrays are decoded as UTF-8, and other variants use QVariant's own conversion.
QString variantText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Day zero for numeric date values. The function-local static is built on first use.
const QDateTime &delphiEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

// Always throws EDatabaseError naming the text and the expected kind of value.
[[noreturn]] void conversionError(const QString &text, const char *what)
{
    throw EDatabaseError(QStringLiteral("'%1' is geen geldige %2").arg(text, QLatin1String(what)));
}

// Numbers are true when non-zero. Text is trimmed and upper-cased, then matched against English
// and Dutch words, and failing that read as a number. " 2 " is true, "0.0" is false, and "maybe"
// clears ok.
bool parseBoolean(const QVariant &v, bool &ok)
{
    ok = true;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return v.toLongLong() != 0;
    case QMetaType::Double: case QMetaType::Float:
        return v.toDouble() != 0;
    default: {
        const QString s = variantText(v).trimmed().toUpper();
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y")
            || s == QLatin1String("YES") || s == QLatin1String("J") || s == QLatin1String("JA"))
            return true;
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("N")
            || s == QLatin1String("NO") || s == QLatin1String("NEE"))
            return false;
        bool num = false;
        const double d = s.toDouble(&num);
        if (num)
            return d != 0;
        ok = false;
        return false;
    }
    }
}

// Reads numbers written with either decimal separator.
double parseNumber(const QString &text, bool &ok)
{
    // The C-locale form is tried first. Only then is the current thousands separator stripped and
    // the decimal separator mapped to '.', so "1.234,5" under '.' and ',' settings gives 1234.5.
    // Text that already parses in C form wins, so "1.234" stays 1.234 under those settings.
    QString s = text.trimmed();
    double d = s.toDouble(&ok);
    if (ok)
        return d;
    const FormatSettings &fs = FormatSettings::current();
    s.remove(fs.thousandSeparator);
    s.replace(fs.decimalSeparator, QLatin1Char('.'));
    return s.toDouble(&ok);
}

} // namespace

// ---------------------------------------------------------------- TField

TField::TField(QObject *owner) : TField(ftUnknown, 0, owner) {}

namespace {
// A field created under a dataset takes the dataset's owner as its Component owner. Any other
// parent goes to Component::from.
Component *componentOwnerFor(QObject *parent)
{
    if (auto *ds = qobject_cast<TDataSet *>(parent))
        return ds->owner();
    return Component::from(parent);
}
} // namespace

TField::TField(TFieldType type, int defaultSize, QObject *owner)
    : QObject(owner), Component(this, componentOwnerFor(owner)), m_dataType(type), m_size(defaultSize)
{
    // Integer and float types start right-aligned.
    if (categoryOf(type) == Category::Integer || categoryOf(type) == Category::Float)
        m_alignment = taRightJustify;
    // Only a closed dataset parent attaches the field. Under an open one the dataset stays the
    // QObject parent, but the field is not in its list.
    if (auto *ds = qobject_cast<TDataSet *>(owner); ds && !ds->Active())
        SetDataSet(ds);
}

TField::~TField()
{
    // Leaves the dataset's field list before the field is destroyed.
    if (m_dataSet)
        m_dataSet->detachField(this);
}

TDataSet *TField::DataSet() const { return m_dataSet.data(); }

void TField::SetDataSet(TDataSet *dataSet)
{
    // Setting the same dataset does nothing.
    if (dataSet == m_dataSet)
        return;
    // The old dataset is left before the new one is joined, so the field sits in at most one
    // dataset's list.
    if (m_dataSet)
        m_dataSet->detachField(this);
    m_dataSet = nullptr;
    if (dataSet)
        dataSet->attachField(this);  // sets m_dataSet
}

void TField::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    // Renaming is refused while the dataset is open, and also when another of its fields already
    // has the name. An empty name skips the duplicate check.
    if (m_dataSet) {
        if (m_dataSet->Active())
            throw EDatabaseError(QStringLiteral("Veldnaam van '%1' kan niet gewijzigd worden terwijl %2 geopend is")
                                     .arg(m_fieldName, m_dataSet->objectName()));
        TField *other = name.isEmpty() ? nullptr : m_dataSet->FindField(name);
        // A match on this field itself is not a clash.
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("%1: dubbele veldnaam '%2'").arg(m_dataSet->objectName(), name));
    }
    m_fieldName = name;
    if (m_dataSet)
        m_dataSet->moveField(this, Index()); // refreshes the name index
}

QString TField::DisplayLabel() const
{
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

void TField::SetDisplayLabel(const QString &label)
{
    // An empty label is stored when the label equals the field name, so DisplayLabel keeps
    // following later renames.
    m_displayLabel = label == m_fieldName ? QString() : label;
}

int TField::DisplayWidth() const
{
    // A negative m_displayWidth means unset. The default then follows the type: string size, 6, 10
    // or 15 for small, normal and large integers, 10 for floats, 5 for booleans, and 10, 8 or 18
    // for date, time and date-time.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (categoryOf(m_dataType)) {
    case Category::String: return m_size;
    case Category::Integer: return m_dataType == ftLargeint ? 15 : (m_dataType == ftSmallint || m_dataType == ftWord ? 6 : 10);
    case Category::Float: return 10;
    case Category::Boolean: return 5;
    case Category::DateTime: return m_dataType == ftDate ? 10 : (m_dataType == ftTime ? 8 : 18);
    default: return 10;
    }
}

void TField::SetSize(int size)
{
    // Negative sizes are rejected, and zero is allowed.
    if (size < 0)
        throw EDatabaseError(QStringLiteral("Ongeldige veldgrootte %1 voor veld '%2'").arg(size).arg(m_fieldName));
    m_size = size;
}

int TField::Index() const
{
    // Position in the dataset's field list, found by a linear search. It is -1 when the field is
    // not attached.
    return m_dataSet ? m_dataSet->Fields().indexOf(const_cast<TField *>(this)) : -1;
}

void TField::SetIndex(int index)
{
    if (m_dataSet)
        m_dataSet->moveField(this, index);
}

int TField::FieldNo() const
{
    // A 1-based column number for data fields bound to a column. Every other kind, and an unbound
    // field, gives 0.
    return m_fieldKind == fkData && m_column >= 0 ? m_column + 1 : 0;
}

bool TField::IsNumeric() const
{
    const Category c = categoryOf(m_dataType);
    return c == Category::Integer || c == Category::Float;
}

void TField::SetFieldKind(TFieldKind kind)
{
    // Changing kind is refused only while the dataset is open, and setting the same kind is always
    // allowed.
    if (m_dataSet && m_dataSet->Active() && kind != m_fieldKind)
        throw EDatabaseError(QStringLiteral("Veldsoort van '%1' kan niet gewijzigd worden terwijl %2 geopend is")
                                 .arg(m_fieldName, m_dataSet->objectName()));
    m_fieldKind = kind;
}

void TField::SetCalculated(bool on)
{
    // Switching off resets only a field that is currently calculated, so it cannot undo a lookup
    // kind.
    if (on)
        SetFieldKind(fkCalculated);
    else if (m_fieldKind == fkCalculated)
        SetFieldKind(fkData);
}

void TField::SetLookup(bool on)
{
    // Switching off resets only a field that is currently a lookup, so a calculated kind is left
    // as it is.
    if (on)
        SetFieldKind(fkLookup);
    else if (m_fieldKind == fkLookup)
        SetFieldKind(fkData);
}

TDataSet *TField::LookupDataSet() const { return m_lookupDataSet.data(); }

void TField::SetLookupDataSet(TDataSet *dataSet)
{
    // A dataset cannot be its own lookup source, and null clears the link.
    if (dataSet && dataSet == m_dataSet)
        throw EDatabaseError(QStringLiteral("Veld '%1': een dataset kan niet zijn eigen zoektabel zijn").arg(m_fieldName));
    m_lookupDataSet = dataSet;
}

bool TField::IsNull() const
{
    // Tests the raw value, before any conversion.
    const QVariant v = Value();
    return v.isNull();
}

QVariant TField::Value() const
{
    // An unattached field reads as null.
    if (!m_dataSet)
        return {};
    // Data fields read the current record through the dataset, and every other kind returns
    // m_calcValue.
    if (m_fieldKind == fkData)
        return m_dataSet->FieldValue(this);
    return m_calcValue;
}

// Normalises the raw value to one variant type per category: qint64, double, bool, UTC QDateTime,
// QString or QByteArray. Text that cannot be converted comes back unchanged, and the As* getter
// reading it raises the error.
QVariant TField::Converted() const
{
    const QVariant raw = Value();
    if (raw.isNull())
        return {};
    bool ok = true;
    switch (categoryOf(m_dataType)) {
    case Category::String:
        return variantText(raw);
    case Category::Integer: {
        switch (raw.metaType().id()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort:
            return raw.toLongLong();
        case QMetaType::Double: case QMetaType::Float:
            // Floats round half away from zero, so 2.5 becomes 3.
            return qint64(std::llround(raw.toDouble()));
        case QMetaType::Bool:
            return qint64(raw.toBool() ? 1 : 0);
        default: {
            const qint64 v = variantText(raw).trimmed().toLongLong(&ok);
            if (ok)
                return v;
            return raw;  // left as it is; AsInteger reports it
        }
        }
    }
    case Category::Float: {
        // Text goes through parseNumber, so either decimal separator is accepted. Other types use
        // QVariant's conversion.
        if (raw.metaType().id() == QMetaType::QString || raw.metaType().id() == QMetaType::QByteArray) {
            const double d = parseNumber(variantText(raw), ok);
            return ok ? QVariant(d) : raw;
        }
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d) : raw;
    }
    case Category::Boolean: {
        const bool b = parseBoolean(raw, ok);
        return ok ? QVariant(b) : raw;
    }
    case Category::DateTime: {
        const QDateTime dt = dateTimeFromVariant(raw);
        return dt.isValid() ? QVariant(dt) : raw;
    }
    case Category::Bytes:
    case Category::Blob:
        // Byte arrays stay as they are. Other values become a string for text blobs and UTF-8
        // bytes for the rest.
        if (raw.metaType().id() == QMetaType::QByteArray)
            return raw;
        if (isTextBlob(m_dataType))
            return raw.toString();
        return raw.toString().toUtf8();
    case Category::Other:
        return raw;
    }
    return raw;
}

QString TField::AsString() const
{
    const QVariant v = Converted();
    if (v.isNull())
        return {};
    // Calls TField::FormatDisplay by its qualified name, so subclass formats, boolean labels and
    // currency text are not applied, and OnGetText is not called.
    return TField::FormatDisplay(v, false);
}

int TField::AsInteger() const
{
    // Reads through AsLargeInt and rejects values outside int range rather than truncating them.
    const qint64 v = AsLargeInt();
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw EDatabaseError(QStringLiteral("Waarde %1 van veld '%2' past niet in een integer").arg(v).arg(m_fieldName));
    return int(v);
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Converted();
    // Null reads as 0.
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::LongLong: case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        return std::llround(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        // A date becomes whole days since the epoch.
        return delphiEpoch().daysTo(v.toDateTime());
    // Text that Converted could not read is parsed once more and throws when it is not an integer.
    default: {
        bool ok = false;
        const QString text = variantText(v);
        const qint64 r = text.trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(text, "integerwaarde");
        return r;
    }
    }
}

double TField::AsFloat() const
{
    const QVariant v = Converted();
    // Null reads as 0.
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        // A date becomes fractional days since the epoch, so 36 hours after it gives 1.5.
        return double(delphiEpoch().msecsTo(v.toDateTime())) / 86400000.0;
    default: {
        bool ok = false;
        const QString text = variantText(v);
        // Unread text goes through parseNumber again and throws when it still fails.
        const double r = parseNumber(text, ok);
        if (!ok)
            conversionError(text, "getalwaarde");
        return r;
    }
    }
}

bool TField::AsBoolean() const
{
    const QVariant v = Converted();
    // Null reads as false, and text that is neither a known word nor a number throws.
    if (v.isNull())
        return false;
    bool ok = false;
    const bool b = parseBoolean(v, ok);
    if (!ok)
        conversionError(variantText(v), "logische waarde");
    return b;
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Converted();
    if (v.isNull())
        return {};
    // Numbers are day counts from the epoch, so an integer field holding 2 gives the epoch plus
    // two days.
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Double)
        return delphiEpoch().addMSecs(std::llround(v.toDouble() * 86400000.0));
    // Other values go through dateTimeFromVariant and throw when unreadable.
    const QDateTime dt = dateTimeFromVariant(v);
    if (!dt.isValid())
        conversionError(variantText(v), "datum/tijd");
    return dt;
}

QByteArray TField::AsBytes() const
{
    // Uses the raw Value rather than Converted, so a stored byte array comes back untouched.
    // Anything else is the UTF-8 of AsString.
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

QString TField::DisplayText() const
{
    QString text;
    const QVariant v = Converted();
    // When IsBlob() is true the text is formatted even for null, so a placeholder such as "(Memo)"
    // can show.
    if (!v.isNull() || IsBlob())
        text = FormatDisplay(v, true);
    // OnGetText may replace the text, and true marks display use.
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, true);
    return text;
}

QString TField::Text() const
{
    QString text;
    const QVariant v = Converted();
    // Null gives empty text, which OnGetText still receives with false for edit use.
    if (!v.isNull())
        text = FormatDisplay(v, false);
    if (OnGetText)
        OnGetText(const_cast<TField *>(this), text, false);
    return text;
}

// Chooses by variant type, not field type, and ignores the forDisplay flag. Dates use the short
// date for ftDate, the long time for ftTime, and "c" for every other type.
QString TField::FormatDisplay(const QVariant &v, bool) const
{
    const FormatSettings &fs = FormatSettings::current();
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::LongLong: case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return floatToText(v.toDouble(), 15, fs);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (m_dataType == ftDate)
            return formatDateTime(QStringLiteral("ddddd"), dt, fs);
        if (m_dataType == ftTime)
            return formatDateTime(QStringLiteral("tt"), dt, fs);
        return formatDateTime(QStringLiteral("c"), dt, fs);
    }
    case QMetaType::QByteArray:
        // Bytes decode as UTF-8 for text fields and as Latin-1 otherwise, which maps each byte to
        // one character.
        return isTextBlob(m_dataType) || categoryOf(m_dataType) == Category::String
                   ? QString::fromUtf8(v.toByteArray()) : QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

void TField::SetValue(const QVariant &value)
{
    // Only non-data kinds can be written: the value goes to the dataset's setCalcValue, and data
    // fields throw.
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Veld '%1' hoort bij geen dataset").arg(m_fieldName));
    if (m_fieldKind == fkData)
        throw EDatabaseError(QStringLiteral("Veld '%1' van %2 kan niet gewijzigd worden: de dataset is alleen-lezen")
                                 .arg(m_fieldName, m_dataSet->objectName()));
    m_dataSet->setCalcValue(this, value);
}

void TField::SetAsString(const QString &value)
{
    switch (categoryOf(m_dataType)) {
    case Category::Integer: {
        // Blank text calls Clear() instead of parsing.
        if (value.trimmed().isEmpty()) { Clear(); return; }
        bool ok = false;
        const qint64 v = value.trimmed().toLongLong(&ok);
        // A parse failure throws before anything is written.
        if (!ok)
            conversionError(value, "integerwaarde");
        SetValue(v);
        return;
    }
    case Category::Float: {
        if (value.trimmed().isEmpty()) { Clear(); return; }
        bool ok = false;
        const double d = parseNumber(value, ok);
        if (!ok)
            conversionError(value, "getalwaarde");
        SetValue(d);
        return;
    }
    // Other categories pass the text to SetValue unconverted.
    default:
        SetValue(value);
    }
}

// ---------------------------------------------------------------- subclasses

TStringField::TStringField(QObject *owner) : TStringField(ftString, 20, owner) {}
TStringField::TStringField(TFieldType type, int defaultSize, QObject *owner) : TField(type, defaultSize, owner) {}
TWideStringField::TWideStringField(QObject *owner) : TStringField(ftWideString, 20, owner) {}
TGuidField::TGuidField(QObject *owner) : TStringField(ftGuid, 38, owner) {}

TNumericField::TNumericField(QObject *owner) : TNumericField(ftFloat, 0, owner) {}
TNumericField::TNumericField(TFieldType type, int defaultSize, QObject *owner) : TField(type, defaultSize, owner) {}

QString TNumericField::FormatDisplay(const QVariant &value, bool forDisplay) const
{
    // Display text uses m_displayFormat and edit text uses m_editFormat. formatFloat is applied
    // only to numeric variants, so unconverted text goes to PlainText.
    const QString format = forDisplay ? m_displayFormat : m_editFormat;
    if (!format.isEmpty() && (value.metaType().id() == QMetaType::LongLong || value.metaType().id() == QMetaType::Double))
        return formatFloat(format, value.toDouble());
    return PlainText(value);
}

QString TNumericField::PlainText(const QVariant &value) const
{
    // Integers print as digits, and doubles in the general form with 15 digits.
    return TField::FormatDisplay(value, false);
}

TIntegerField::TIntegerField(QObject *owner) : TIntegerField(ftInteger, owner) {}
TIntegerField::TIntegerField(TFieldType type, QObject *owner) : TNumericField(type, 0, owner) {}
TSmallintField::TSmallintField(QObject *owner) : TIntegerField(ftSmallint, owner) {}
TWordField::TWordField(QObject *owner) : TIntegerField(ftWord, owner) {}
TAutoIncField::TAutoIncField(QObject *owner) : TIntegerField(ftAutoInc, owner) {}
TLargeintField::TLargeintField(QObject *owner) : TNumericField(ftLargeint, 0, owner) {}

TFloatField::TFloatField(QObject *owner) : TFloatField(ftFloat, owner) {}
TFloatField::TFloatField(TFieldType type, QObject *owner) : TNumericField(type, 0, owner)
{
    // ftCurrency makes PlainText print currency text.
    m_currency = type == ftCurrency;
}

void TFloatField::SetPrecision(int p)
{
    // Clamped to 2..15, so 1 becomes 2 and 20 becomes 15.
    m_precision = (p < 2) ? 2 : (p > 15 ? 15 : p);
}

QString TFloatField::PlainText(const QVariant &value) const
{
    // Non-numeric variants use the base formatting.
    if (value.metaType().id() != QMetaType::Double && value.metaType().id() != QMetaType::LongLong)
        return TField::FormatDisplay(value, false);
    const FormatSettings &fs = FormatSettings::current();
    const double d = value.toDouble();
    // Currency fields ignore precision and use the settings' currency decimals. Other fields print
    // at m_precision significant digits.
    if (m_currency)
        return floatToCurrencyText(d, fs.currencyDecimals, fs);
    return floatToText(d, m_precision, fs);
}

TCurrencyField::TCurrencyField(QObject *owner) : TFloatField(ftCurrency, owner) {}

TBCDField::TBCDField(QObject *owner) : TBCDField(ftBCD, owner) {}
TBCDField::TBCDField(TFieldType type, QObject *owner) : TNumericField(type, 4, owner) {}

QString TBCDField::PlainText(const QVariant &value) const
{
    if (value.metaType().id() != QMetaType::Double && value.metaType().id() != QMetaType::LongLong)
        return TField::FormatDisplay(value, false);
    const FormatSettings &fs = FormatSettings::current();
    // Like TFloatField, but non-currency values always get 15 significant digits.
    if (m_currency)
        return floatToCurrencyText(value.toDouble(), fs.currencyDecimals, fs);
    return floatToText(value.toDouble(), 15, fs);
}

// Starts with size 8 instead of the BCD default of 4.
TFMTBCDField::TFMTBCDField(QObject *owner) : TBCDField(ftFMTBcd, owner) { SetSize(8); }

TBooleanField::TBooleanField(QObject *owner) : TField(ftBoolean, 0, owner) {}

QString TBooleanField::FormatDisplay(const QVariant &value, bool) const
{
    if (value.metaType().id() != QMetaType::Bool)
        return TField::FormatDisplay(value, false);
    // With no display values the text is the same as the base text.
    if (m_displayValues.isEmpty())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // m_displayValues reads as "true text;false text", and a missing part gives an empty string.
    // The same text serves display and edit.
    const QStringList parts = m_displayValues.split(QLatin1Char(';'));
    if (value.toBool())
        return parts.value(0);
    return parts.value(1);
}

TDateTimeField::TDateTimeField(QObject *owner) : TDateTimeField(ftDateTime, owner) {}
TDateTimeField::TDateTimeField(TFieldType type, QObject *owner) : TField(type, 0, owner) {}

QString TDateTimeField::FormatDisplay(const QVariant &value, bool forDisplay) const
{
    // m_displayFormat applies only to display text of converted dates. Edit text and unconverted
    // values use the base formatting.
    if (forDisplay && !m_displayFormat.isEmpty() && value.metaType().id() == QMetaType::QDateTime)
        return formatDateTime(m_displayFormat, value.toDateTime());
    return TField::FormatDisplay(value, forDisplay);
}

TDateField::TDateField(QObject *owner) : TDateTimeField(ftDate, owner) {}
TTimeField::TTimeField(QObject *owner) : TDateTimeField(ftTime, owner) {}
TSQLTimeStampField::TSQLTimeStampField(QObject *owner) : TDateTimeField(ftTimeStamp, owner) {}

TBinaryField::TBinaryField(QObject *owner) : TBinaryField(ftBytes, owner) {}
TBinaryField::TBinaryField(TFieldType type, QObject *owner) : TField(type, 16, owner) {}

QString TBinaryField::FormatDisplay(const QVariant &value, bool forDisplay) const
{
    // Display text is a fixed placeholder. Edit text goes to the base, which decodes the bytes as
    // Latin-1.
    if (forDisplay)
        return DataType() == ftVarBytes ? QStringLiteral("(VarBytes)") : QStringLiteral("(Bytes)");
    return TField::FormatDisplay(value, forDisplay);
}

TBytesField::TBytesField(QObject *owner) : TBytesField(ftBytes, owner) {}
TBytesField::TBytesField(TFieldType type, QObject *owner) : TBinaryField(type, owner) {}
TVarBytesField::TVarBytesField(QObject *owner) : TBytesField(ftVarBytes, owner) {}

TBlobField::TBlobField(QObject *owner) : TBlobField(ftBlob, owner) {}
TBlobField::TBlobField(TFieldType type, QObject *owner) : TField(type, 0, owner) {}

QString TBlobField::FormatDisplay(const QVariant &value, bool forDisplay) const
{
    // Edit text uses the base formatting.
    if (!forDisplay)
        return TField::FormatDisplay(value, false);
    QString label = DataType() == ftMemo || DataType() == ftFmtMemo ? QStringLiteral("Memo")
                    : DataType() == ftGraphic                      ? QStringLiteral("Graphic")
                                                                   : QStringLiteral("Blob");
    // A field holding a value shows the label upper-cased: "(Memo)" when null, "(MEMO)" otherwise.
    if (!value.isNull())
        label = label.toUpper();
    return QLatin1Char('(') + label + QLatin1Char(')');
}

TMemoField::TMemoField(QObject *owner) : TBlobField(ftMemo, owner) {}
TGraphicField::TGraphicField(QObject *owner) : TBlobField(ftGraphic, owner) {}

TObjectField::TObjectField(QObject *owner) : TObjectField(ftADT, owner) {}
TObjectField::TObjectField(TFieldType type, QObject *owner) : TField(type, 0, owner) {}
TADTField::TADTField(QObject *owner) : TObjectField(ftADT, owner) {}
TArrayField::TArrayField(QObject *owner) : TObjectField(ftArray, owner) {}
TDataSetField::TDataSetField(QObject *owner) : TObjectField(ftDataSet, owner) {}
TReferenceField::TReferenceField(QObject *owner) : TObjectField(ftReference, owner) {}
TVariantField::TVariantField(QObject *owner) : TField(ftVariant, 0, owner) {}
TInterfaceField::TInterfaceField(QObject *owner) : TInterfaceField(ftInterface, owner) {}
TInterfaceField::TInterfaceField(TFieldType type, QObject *owner) : TField(type, 0, owner) {}
TIDispatchField::TIDispatchField(QObject *owner) : TInterfaceField(ftIDispatch, owner) {}
// The base constructor attaches only to a closed dataset, so the open-dataset check in
// SetFieldKind cannot fire here.
TAggregateField::TAggregateField(QObject *owner) : TField(ftUnknown, 0, owner) { SetFieldKind(fkAggregate); }

// ---------------------------------------------------------------- registry

namespace {

using Creator = TField *(*)(QObject *);
// Pairs a class name with a function that constructs that class.
struct FieldClass
{
    const char *name;
    Creator create;
};

// One creator per field class, which passes the owner straight to the constructor.
template <class T>
TField *make(QObject *owner) { return new T(owner); }

const QList<FieldClass> &fieldClasses()
{
    // Built once on first use. Its order is the order fieldClassNames reports.
    static const QList<FieldClass> list = {
        {"TADTField", make<TADTField>}, {"TAggregateField", make<TAggregateField>},
        {"TArrayField", make<TArrayField>}, {"TDataSetField", make<TDataSetField>},
        {"TLargeintField", make<TLargeintField>}, {"TObjectField", make<TObjectField>},
        {"TReferenceField", make<TReferenceField>}, {"TAutoIncField", make<TAutoIncField>},
        {"TBCDField", make<TBCDField>}, {"TBinaryField", make<TBinaryField>},
        {"TBlobField", make<TBlobField>}, {"TBooleanField", make<TBooleanField>},
        {"TBytesField", make<TBytesField>}, {"TCurrencyField", make<TCurrencyField>},
        {"TDateField", make<TDateField>}, {"TDateTimeField", make<TDateTimeField>},
        {"TFloatField", make<TFloatField>}, {"TGraphicField", make<TGraphicField>},
        {"TIntegerField", make<TIntegerField>}, {"TMemoField", make<TMemoField>},
        {"TNumericField", make<TNumericField>}, {"TSmallintField", make<TSmallintField>},
        {"TStringField", make<TStringField>}, {"TTimeField", make<TTimeField>},
        {"TVarBytesField", make<TVarBytesField>}, {"TWordField", make<TWordField>},
        {"TSQLTimeStampField", make<TSQLTimeStampField>}, {"TFMTBCDField", make<TFMTBCDField>},
        {"TInterfaceField", make<TInterfaceField>}, {"TVariantField", make<TVariantField>},
        {"TWideStringField", make<TWideStringField>}, {"TGuidField", make<TGuidField>},
        {"TIDispatchField", make<TIDispatchField>},
    };
    return list;
}

} // namespace

QStringList fieldClassNames()
{
    QStringList names;
    for (const FieldClass &c : fieldClasses())
        names << QString::fromLatin1(c.name);
    return names;
}

TField *createFieldOfClass(const QString &className, QObject *owner)
{
    // Names match without regard to case, and an unknown name returns nullptr. A closed dataset
    // passed as owner attaches the new field.
    for (const FieldClass &c : fieldClasses())
        if (className.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.create(owner);
    return nullptr;
}

const QMetaObject *fieldClassFor(TFieldType type)
{
    // ftString and ftFixedChar share TStringField, and several binary types share TBlobField. The
    // text blob types map to TMemoField, and any type not listed falls back to TStringField.
    switch (type) {
    case ftString: case ftFixedChar: return &TStringField::staticMetaObject;
    case ftWideString: return &TWideStringField::staticMetaObject;
    case ftGuid: return &TGuidField::staticMetaObject;
    case ftSmallint: return &TSmallintField::staticMetaObject;
    case ftInteger: return &TIntegerField::staticMetaObject;
    case ftWord: return &TWordField::staticMetaObject;
    case ftAutoInc: return &TAutoIncField::staticMetaObject;
    case ftLargeint: return &TLargeintField::staticMetaObject;
    case ftBoolean: return &TBooleanField::staticMetaObject;
    case ftFloat: return &TFloatField::staticMetaObject;
    case ftCurrency: return &TCurrencyField::staticMetaObject;
    case ftBCD: return &TBCDField::staticMetaObject;
    case ftFMTBcd: return &TFMTBCDField::staticMetaObject;
    case ftDate: return &TDateField::staticMetaObject;
    case ftTime: return &TTimeField::staticMetaObject;
    case ftDateTime: return &TDateTimeField::staticMetaObject;
    case ftTimeStamp: return &TSQLTimeStampField::staticMetaObject;
    case ftBytes: return &TBytesField::staticMetaObject;
    case ftVarBytes: return &TVarBytesField::staticMetaObject;
    case ftBlob: case ftTypedBinary: case ftOraBlob: case ftParadoxOle: case ftDBaseOle:
        return &TBlobField::staticMetaObject;
    case ftMemo: case ftFmtMemo: case ftOraClob: return &TMemoField::staticMetaObject;
    case ftGraphic: return &TGraphicField::staticMetaObject;
    case ftADT: return &TADTField::staticMetaObject;
    case ftArray: return &TArrayField::staticMetaObject;
    case ftReference: return &TReferenceField::staticMetaObject;
    case ftDataSet: return &TDataSetField::staticMetaObject;
    case ftVariant: return &TVariantField::staticMetaObject;
    case ftInterface: return &TInterfaceField::staticMetaObject;
    case ftIDispatch: return &TIDispatchField::staticMetaObject;
    default: return &TStringField::staticMetaObject;
    }
}

TField *createFieldForType(TFieldType type, QObject *owner)
{
    // Goes through the class name. The meta-object's name loses its namespace, so
    // "korvel::TMemoField" becomes "TMemoField", and is then looked up in the registry.
    return createFieldOfClass(QString::fromLatin1(fieldClassFor(type)->className()).section(QLatin1String("::"), -1), owner);
}

} // namespace korvel
