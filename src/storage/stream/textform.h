#pragma once

#include <QByteArray>

#include "storage/stream/streamvalue.h"

namespace korvel::stream {

// The textual form: "object Name: TClass", one "Name = value" line per
// property, the children, "end"; CR LF line ends, two blanks per level.
// Preceded by the UTF-8 byte-order mark when a name or identifier is not
// plain ASCII.
QByteArray writeText(const Object &root);

// Parses one object from data at *pos (leading blanks and a byte-order mark
// are skipped) and leaves *pos on the first byte after its closing "end".
// Throws Error on malformed input.
Object readText(const QByteArray &data, qsizetype *pos);
inline Object readText(const QByteArray &data) { qsizetype pos = 0; return readText(data, &pos); }

// One value in text form ("True", "[fsBold]", "'abc'", "1.5s" ...); throws
// Error when text is not exactly one value.
Value readTextValue(const QByteArray &text);
// The text form of one value on a single line (long strings and lists
// are still broken the way a property line breaks them, at level 0).
QByteArray writeTextValue(const Value &value);

// Whether the text form can hold s as a name: an object, class or property
// name, or an identifier value. Readers of other forms refuse what fails
// here, so whatever they accept can be written as text.
bool isTextName(const QString &s);
// The same for a member of a set, which may also be a plain number.
bool isTextSetMember(const QString &s);
// s for a message: control characters shown as #n, so a damaged name
// cannot break the message's line or hide in it.
QString printableName(const QString &s);

// True when only blanks and line ends remain from pos on.
bool onlyBlanksFrom(const QByteArray &data, qsizetype pos);

} // namespace korvel::stream
