/*
 * Converts field types to and from their stored key names through Qt's meta-enum data. An unknown
 * value gives an empty string, and an unknown name gives ftUnknown.
 */
#include "platform/data/datatypes.h"

#include <QMetaEnum>

namespace korvel {

QString fieldTypeName(TFieldType type)
{
    const QMetaEnum e = QMetaEnum::fromType<TDataEnums::TFieldType>();
    const char *key = e.valueToKey(type);
    return key ? QString::fromLatin1(key) : QString();
}

TFieldType fieldTypeFromName(const QString &name)
{
    const QMetaEnum e = QMetaEnum::fromType<TDataEnums::TFieldType>();
    bool ok = false;
    const int v = e.keyToValue(name.toLatin1().constData(), &ok);
    return ok ? static_cast<TFieldType>(v) : ftUnknown;
}

} // namespace korvel
