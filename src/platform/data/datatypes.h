#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <stdexcept>

namespace korvel {

// The enumerations of the data layer, kept in one gadget so that stored
// layouts can name their values ("ftString", "fkLookup") through QMetaEnum.
// The values are also available unqualified in namespace korvel.
class TDataEnums
{
    Q_GADGET
public:
    // Order matches the classic data type list so stored ordinal values stay
    // meaningful.
    enum TFieldType {
        ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
        ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes,
        ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
        ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
        ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob,
        ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp,
        ftFMTBcd
    };
    Q_ENUM(TFieldType)

    enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
    Q_ENUM(TFieldKind)

    enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
    Q_ENUM(TParamType)

    enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
    Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
    Q_FLAG(TLocateOptions)

    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
};

using TFieldType = TDataEnums::TFieldType;
using TFieldKind = TDataEnums::TFieldKind;
using TParamType = TDataEnums::TParamType;
using TLocateOption = TDataEnums::TLocateOption;
using TLocateOptions = TDataEnums::TLocateOptions;
using TAlignment = TDataEnums::TAlignment;
using enum TDataEnums::TFieldType;
using enum TDataEnums::TFieldKind;
using enum TDataEnums::TParamType;
using enum TDataEnums::TLocateOption;
using enum TDataEnums::TAlignment;

// The error every database operation raises: connection failures, SQL
// errors, unknown fields, operations on closed datasets. The message is the
// Dutch text shown to the user; it never holds a password.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// Name of a field type as stored ("ftString"), and back (ftUnknown when
// unknown).
QString fieldTypeName(TFieldType type);
TFieldType fieldTypeFromName(const QString &name);

} // namespace korvel

Q_DECLARE_OPERATORS_FOR_FLAGS(korvel::TDataEnums::TLocateOptions)
