#pragma once

#include <QMetaProperty>
#include <QVariant>

#include "storage/stream/streamvalue.h"

// Conversions between Qt property values and stream values, shared by the
// object writer and reader.
namespace korvel::stream {

bool isObjectPointer(const QMetaProperty &property);

// A published property's value as a stream value; false for types the
// stream cannot hold.
bool propertyToValue(const QMetaProperty &property, const QVariant &value, Value *out);
// A defined property's QVariant as a stream value.
bool variantToValue(const QVariant &value, Value *out);
Value stringListValue(const QStringList &lines);

// A stream value as a QVariant the property accepts; false (with the reason)
// when the value has the wrong kind for it.
bool valueToProperty(const Value &value, const QMetaProperty &property, QVariant *out);
// A stream value in its natural QVariant form, for defined properties.
QVariant valueToVariant(const Value &value);

// The property by name, ignoring case; published names only (upper-case
// initial), whether stored or not.
QMetaProperty findProperty(const QMetaObject *meta, const QString &name);

} // namespace korvel::stream
