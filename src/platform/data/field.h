#pragma once

#include "platform/component.h"
#include "platform/data/datatypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace korvel {

class TDataSet;

// One column of a dataset, or a calculated or lookup value next to them.
// A field reads its value from the current record of its dataset; it holds
// no row data itself. Persistent fields are created by their owner (a data
// module, a window) and attached with SetDataSet; automatic fields are made
// by the dataset when it opens without persistent fields, and freed when it
// closes. Deleting a field detaches it from its dataset.
//
// A field made with a dataset as QObject parent (as a stored layout nests it)
// joins that dataset and is owned, as a component, by the dataset's owner;
// the dataset frees it with itself.
class TField : public QObject, public Component
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/data/dataset.h")
    // Nesting under the dataset in a stored layout says which dataset.
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet STORED false)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(korvel::TDataEnums::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
    Q_PROPERTY(bool Calculated READ Calculated WRITE SetCalculated STORED false)
    Q_PROPERTY(bool Lookup READ Lookup WRITE SetLookup STORED false)
    Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
    Q_PROPERTY(korvel::TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
    Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
    Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
    Q_PROPERTY(bool LookupCache READ LookupCache WRITE SetLookupCache)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Index READ Index WRITE SetIndex STORED false)
    Q_PROPERTY(korvel::TDataEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString Origin READ Origin WRITE SetOrigin)
    Q_CLASSINFO("default:FieldKind", "fkData")
    Q_CLASSINFO("default:LookupCache", "False")
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:Required", "False")
    Q_CLASSINFO("default:Visible", "True")
    Q_CLASSINFO("default:Size", "0")

public:
    explicit TField(QObject *owner = nullptr);
    ~TField() override;

    // --- identity and layout -------------------------------------------
    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    QString DisplayLabel() const;           // FieldName when no label is set
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    void SetSize(int size);
    int Index() const;                      // position in the dataset's field list, -1 when detached
    void SetIndex(int index);
    int FieldNo() const;                    // 1-based column of a data field, 0 otherwise
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Required() const { return m_required; }
    void SetRequired(bool on) { m_required = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a) { m_alignment = a; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask) { m_editMask = mask; }
    QString Origin() const { return m_origin; }
    void SetOrigin(const QString &origin) { m_origin = origin; }
    virtual bool IsBlob() const { return false; }
    bool IsNumeric() const;

    // --- kind: data, calculated or lookup --------------------------------
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return m_fieldKind == fkCalculated; }
    void SetCalculated(bool on);
    bool Lookup() const { return m_fieldKind == fkLookup; }
    void SetLookup(bool on);
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    TDataSet *LookupDataSet() const;
    void SetLookupDataSet(TDataSet *dataSet);
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }
    bool LookupCache() const { return m_lookupCache; }
    void SetLookupCache(bool on) { m_lookupCache = on; }

    // --- value of the current record --------------------------------------
    // Reading a field of a closed or empty dataset gives null. Conversions
    // that cannot be made raise EDatabaseError with a Dutch message.
    bool IsNull() const;
    QVariant Value() const;                 // null QVariant when null
    QVariant AsVariant() const { return Value(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;           // zone-less values, carried as UTC
    QByteArray AsBytes() const;
    // The text shown to the user, in FormatSettings::current().
    QString DisplayText() const;
    // The text for editing: like DisplayText but without display formats.
    QString Text() const;

    // Writing is possible for calculated and lookup fields (OnCalcFields) and
    // raises EDatabaseError for data fields: reports never change their data.
    void SetValue(const QVariant &value);
    void SetAsString(const QString &value);
    void SetAsInteger(int value) { SetValue(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsDateTime(const QDateTime &value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

    // Replaces the text DisplayText/Text would give (displayText tells which).
    std::function<void(TField *sender, QString &text, bool displayText)> OnGetText;

protected:
    TField(TFieldType type, int defaultSize, QObject *owner);
    void SetDataType(TFieldType type) { m_dataType = type; }

    // Per-class text of a non-null value.
    virtual QString FormatDisplay(const QVariant &value, bool forDisplay) const;

    // Converted value as the field's class holds it (string, qint64, double,
    // bool, QDateTime, QByteArray); null stays null.
    QVariant Converted() const;

private:
    friend class TDataSet;
    friend class TDataSetPrivate;

    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSet> m_lookupDataSet;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    QString m_editMask;
    QString m_origin;
    TFieldType m_dataType = ftUnknown;
    TFieldKind m_fieldKind = fkData;
    TAlignment m_alignment = taLeftJustify;
    int m_size = 0;
    int m_displayWidth = -1;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    bool m_lookupCache = false;
    bool m_automatic = false;   // created by the dataset, freed on close
    int m_column = -1;          // result column of a data field
    QVariant m_calcValue;       // value of a calculated or lookup field for the current record
};

// --- strings ------------------------------------------------------------

class TStringField : public TField
{
    Q_OBJECT
    Q_PROPERTY(bool FixedChar READ FixedChar WRITE SetFixedChar)
    Q_PROPERTY(bool Transliterate READ Transliterate WRITE SetTransliterate)
    Q_CLASSINFO("default:Size", "20")
    Q_CLASSINFO("default:FixedChar", "False")
    Q_CLASSINFO("default:Transliterate", "True")
public:
    Q_INVOKABLE explicit TStringField(QObject *owner = nullptr);
    bool FixedChar() const { return m_fixedChar; }
    void SetFixedChar(bool on) { m_fixedChar = on; }
    bool Transliterate() const { return m_transliterate; }
    void SetTransliterate(bool on) { m_transliterate = on; }

protected:
    TStringField(TFieldType type, int defaultSize, QObject *owner);

private:
    bool m_fixedChar = false;
    bool m_transliterate = true;
};

class TWideStringField : public TStringField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWideStringField(QObject *owner = nullptr);
};

class TGuidField : public TStringField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGuidField(QObject *owner = nullptr);
};

// --- numbers ------------------------------------------------------------

class TNumericField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
public:
    // The registered class of that name; a generic numeric field.
    Q_INVOKABLE explicit TNumericField(QObject *owner = nullptr);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }

protected:
    TNumericField(TFieldType type, int defaultSize, QObject *owner);
    QString FormatDisplay(const QVariant &value, bool forDisplay) const override;
    // Text of a value without a display format.
    virtual QString PlainText(const QVariant &value) const;

private:
    QString m_displayFormat;
    QString m_editFormat;
};

class TIntegerField : public TNumericField
{
    Q_OBJECT
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_CLASSINFO("default:MaxValue", "0")
    Q_CLASSINFO("default:MinValue", "0")
public:
    Q_INVOKABLE explicit TIntegerField(QObject *owner = nullptr);
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int v) { m_maxValue = v; }
    int MinValue() const { return m_minValue; }
    void SetMinValue(int v) { m_minValue = v; }

protected:
    TIntegerField(TFieldType type, QObject *owner);

private:
    int m_maxValue = 0;
    int m_minValue = 0;
};

class TSmallintField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallintField(QObject *owner = nullptr);
};

class TWordField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWordField(QObject *owner = nullptr);
};

class TAutoIncField : public TIntegerField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAutoIncField(QObject *owner = nullptr);
};

class TLargeintField : public TNumericField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLargeintField(QObject *owner = nullptr);
};

class TFloatField : public TNumericField
{
    Q_OBJECT
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_CLASSINFO("default:Currency", "False")
    Q_CLASSINFO("default:Precision", "15")
public:
    Q_INVOKABLE explicit TFloatField(QObject *owner = nullptr);
    bool Currency() const { return m_currency; }
    void SetCurrency(bool on) { m_currency = on; }
    int Precision() const { return m_precision; }
    void SetPrecision(int p);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double v) { m_maxValue = v; }
    double MinValue() const { return m_minValue; }
    void SetMinValue(double v) { m_minValue = v; }

protected:
    TFloatField(TFieldType type, QObject *owner);
    QString PlainText(const QVariant &value) const override;

private:
    bool m_currency = false;
    int m_precision = 15;
    double m_maxValue = 0;
    double m_minValue = 0;
};

class TCurrencyField : public TFloatField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCurrencyField(QObject *owner = nullptr);
};

class TBCDField : public TNumericField
{
    Q_OBJECT
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_CLASSINFO("default:Currency", "False")
    Q_CLASSINFO("default:Precision", "0")
    Q_CLASSINFO("default:Size", "4")
public:
    Q_INVOKABLE explicit TBCDField(QObject *owner = nullptr);
    bool Currency() const { return m_currency; }
    void SetCurrency(bool on) { m_currency = on; }
    int Precision() const { return m_precision; }
    void SetPrecision(int p) { m_precision = p; }

protected:
    TBCDField(TFieldType type, QObject *owner);
    QString PlainText(const QVariant &value) const override;

private:
    bool m_currency = false;
    int m_precision = 0;
};

class TFMTBCDField : public TBCDField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFMTBCDField(QObject *owner = nullptr);
};

// --- Boolean and dates ------------------------------------------------------

class TBooleanField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)
public:
    Q_INVOKABLE explicit TBooleanField(QObject *owner = nullptr);
    // "true text;false text"; empty means "True;False".
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &values) { m_displayValues = values; }

protected:
    QString FormatDisplay(const QVariant &value, bool forDisplay) const override;

private:
    QString m_displayValues;
};

class TDateTimeField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    Q_INVOKABLE explicit TDateTimeField(QObject *owner = nullptr);
    // Classic date-time format letters (dd-mm-yyyy hh:nn), see formatDateTime.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }

protected:
    TDateTimeField(TFieldType type, QObject *owner);
    QString FormatDisplay(const QVariant &value, bool forDisplay) const override;

private:
    QString m_displayFormat;
};

class TDateField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateField(QObject *owner = nullptr);
};

class TTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeField(QObject *owner = nullptr);
};

class TSQLTimeStampField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLTimeStampField(QObject *owner = nullptr);
};

// --- binary, memo and blob ---------------------------------------------------

class TBinaryField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBinaryField(QObject *owner = nullptr);

protected:
    TBinaryField(TFieldType type, QObject *owner);
    QString FormatDisplay(const QVariant &value, bool forDisplay) const override;
};

class TBytesField : public TBinaryField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBytesField(QObject *owner = nullptr);

protected:
    TBytesField(TFieldType type, QObject *owner);
};

class TVarBytesField : public TBytesField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVarBytesField(QObject *owner = nullptr);
};

class TBlobField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBlobField(QObject *owner = nullptr);
    bool IsBlob() const override { return true; }
    int BlobSize() const { return AsBytes().size(); }

protected:
    TBlobField(TFieldType type, QObject *owner);
    // "(BLOB)", "(MEMO)", "(GRAPHIC)" in capitals when there is content.
    QString FormatDisplay(const QVariant &value, bool forDisplay) const override;
};

class TMemoField : public TBlobField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoField(QObject *owner = nullptr);
};

class TGraphicField : public TBlobField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphicField(QObject *owner = nullptr);
};

// --- the remaining registered classes -----------------------------------------
// Object, variant and interface fields do not occur in the databases this
// program reads; they exist so stored layouts that name them can be read.

class TObjectField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TObjectField(QObject *owner = nullptr);

protected:
    TObjectField(TFieldType type, QObject *owner);
};

class TADTField : public TObjectField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADTField(QObject *owner = nullptr);
};

class TArrayField : public TObjectField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TArrayField(QObject *owner = nullptr);
};

class TDataSetField : public TObjectField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDataSetField(QObject *owner = nullptr);
};

class TReferenceField : public TObjectField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TReferenceField(QObject *owner = nullptr);
};

class TVariantField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVariantField(QObject *owner = nullptr);
};

class TInterfaceField : public TField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TInterfaceField(QObject *owner = nullptr);

protected:
    TInterfaceField(TFieldType type, QObject *owner);
};

class TIDispatchField : public TInterfaceField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIDispatchField(QObject *owner = nullptr);
};

class TAggregateField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    Q_INVOKABLE explicit TAggregateField(QObject *owner = nullptr);
    QString Expression() const { return m_expression; }
    void SetExpression(const QString &e) { m_expression = e; }
    bool Active() const { return m_active; }
    void SetActive(bool on) { m_active = on; }

private:
    QString m_expression;
    bool m_active = false;
};

// --- registered field classes ------------------------------------------------

// The field classes stored layouts may name, in registration order.
QStringList fieldClassNames();
// A new field of the named class (owner as given), nullptr when unknown.
TField *createFieldOfClass(const QString &className, QObject *owner = nullptr);
// The class a dataset uses for a column of that type (TStringField for
// ftString, TIntegerField for ftInteger, ...).
const QMetaObject *fieldClassFor(TFieldType type);
TField *createFieldForType(TFieldType type, QObject *owner = nullptr);

} // namespace korvel
