/*
 * Connects the expression evaluator to the data layer. FindFieldIndex resolves a field name once
 * to a field and its position in the dataset's field list. FieldValue then reads that field on
 * every evaluation and turns the current record's value into an expression value. The caller keeps
 * the kindOf/kind pair between calls, so a field's class is classified again only when the field
 * object changes.
 */
#include "expr/fieldvalue.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace korvel {

// A null dataset sets *field to nullptr and gives -1, the same result as a missing name.
int FindFieldIndex(TDataSet *dataSet, const QString &fieldName, TField **field)
{
    *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!*field)
        return -1;
    return int(dataSet->Fields().indexOf(*field));
}

// A null dataset gives an empty name rather than a crash.
QString DataSetName(TDataSet *dataSet)
{
    return dataSet ? dataSet->objectName() : QString();
}

namespace {

using FieldKind = TKREvElementDataField::FieldKind;

// The order of the checks decides the kind. FMTBcd fields are recognised by data type rather than
// by class.
FieldKind kindOfField(TField *field)
{
    // A memo is text too: an expression gets it cut like any string rather
    // than an error that would print instead of the value.
    if (qobject_cast<TStringField *>(field) || qobject_cast<TMemoField *>(field))
        return FieldKind::String;
    if (qobject_cast<TIntegerField *>(field) || qobject_cast<TLargeintField *>(field))
        return FieldKind::Integer;
    if (qobject_cast<TFloatField *>(field) || qobject_cast<TBCDField *>(field) || field->DataType() == ftFMTBcd)
        return FieldKind::Float;
    if (qobject_cast<TBooleanField *>(field))
        return FieldKind::Boolean;
    if (qobject_cast<TDateTimeField *>(field))
        return FieldKind::DateTime;
    return FieldKind::Other;
}

} // namespace

TKREvValue FieldValue(TDataSet *dataSet, int fieldIndex, TField *field, TField *&kindOf, FieldKind &kind)
{
    // Automatically made fields are recreated when their dataset reopens.
    if (dataSet && dataSet->DefaultFields()) {
        // Default fields are rebuilt on reopen, so the stored pointer may be stale. The field is
        // fetched again by its saved index, and an index outside the list yields an error value.
        const QList<TField *> &fields = dataSet->Fields();
        field = fieldIndex >= 0 && fieldIndex < fields.size() ? fields[fieldIndex] : nullptr;
    }
    if (!field)
        return TKREvValue::error();
    // Classification runs again only when the field object changed, for example after the default
    // fields were recreated.
    if (field != kindOf) {
        kind = kindOfField(field);
        kindOf = field;
    }
    try {
        switch (kind) {
        case FieldKind::String:
            // A null string or date field gives an empty text. A null number gives 0 and a null
            // Boolean gives false, so nulls never become errors.
            return field->IsNull() ? TKREvValue::fromAnsi({}) : TKREvValue::fromString(field->AsString());
        case FieldKind::Integer:
            // The large integer is narrowed to 32 bits.
            return TKREvValue::fromInteger(field->IsNull() ? 0 : std::int32_t(field->AsLargeInt()));
        case FieldKind::Float:
            return TKREvValue::fromFloat(field->IsNull() ? 0.0 : field->AsFloat());
        case FieldKind::Boolean:
            return TKREvValue::fromBoolean(field->IsNull() ? false : field->AsBoolean());
        case FieldKind::DateTime:
            // A date/time value travels as the field's display text, not as a number.
            return field->IsNull() ? TKREvValue::fromAnsi({}) : TKREvValue::fromString(field->DisplayText());
        default:
            break;
        }
    } catch (const EDatabaseError &e) {
        // A database exception while reading becomes an error value that carries its message.
        return TKREvValue::error(e.Message());
    }
    return TKREvValue::error(FormatMessage(u"Veld %s is een onbekend type", {field->FieldName()}));
}

} // namespace korvel
