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

// True when only blanks and line ends remain from pos on.
bool onlyBlanksFrom(const QByteArray &data, qsizetype pos);

} // namespace korvel::stream
