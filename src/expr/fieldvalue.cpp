#include "expr/fieldvalue.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace korvel {

int FindFieldIndex(TDataSet *dataSet, const QString &fieldName, TField **field)
{
    *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!*field)
        return -1;
    return int(dataSet->Fields().indexOf(*field));
}

QString DataSetName(TDataSet *dataSet)
{
    return dataSet ? dataSet->objectName() : QString();
}

TKREvValue FieldValue(TDataSet *dataSet, int fieldIndex, TField *field)
{
    // Automatically made fields are recreated when their dataset reopens.
    if (dataSet && dataSet->DefaultFields()) {
        const QList<TField *> &fields = dataSet->Fields();
        field = fieldIndex >= 0 && fieldIndex < fields.size() ? fields[fieldIndex] : nullptr;
    }
    if (!field)
        return TKREvValue::error();
    try {
        const bool null = field->IsNull();
        if (qobject_cast<TStringField *>(field))
            return null ? TKREvValue::fromAnsi({}) : TKREvValue::fromString(field->AsString());
        if (qobject_cast<TIntegerField *>(field) || qobject_cast<TLargeintField *>(field))
            return TKREvValue::fromInteger(null ? 0 : std::int32_t(field->AsLargeInt()));
        if (qobject_cast<TFloatField *>(field) || qobject_cast<TBCDField *>(field)
            || field->DataType() == ftFMTBcd)
            return TKREvValue::fromFloat(null ? 0.0 : field->AsFloat());
        if (qobject_cast<TBooleanField *>(field))
            return TKREvValue::fromBoolean(null ? false : field->AsBoolean());
        if (qobject_cast<TDateTimeField *>(field))
            return null ? TKREvValue::fromAnsi({}) : TKREvValue::fromString(field->DisplayText());
    } catch (const EDatabaseError &e) {
        return TKREvValue::error(e.Message());
    }
    return TKREvValue::error(FormatMessage(u"Veld %s is een onbekend type", {field->FieldName()}));
}

} // namespace korvel
