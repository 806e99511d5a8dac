#pragma once

#include <QByteArray>

#include "storage/stream/streamvalue.h"

namespace korvel::stream {

// The binary form: a resource header (byte 255, type 10, the class name in
// upper case, flags, data length), "TPF0", then the object with tagged
// little-endian values.
constexpr char BinaryMarker = char(0xFF);

// Throws Error when a name or identifier is longer than 255 bytes, which the
// binary form cannot hold.
QByteArray writeBinary(const Object &root);

// Reads one binary-form object at *pos (which must be on the byte 255) and
// leaves *pos on the first byte after it. Throws Error on malformed input;
// never reads past the end of data.
Object readBinary(const QByteArray &data, qsizetype *pos);
inline Object readBinary(const QByteArray &data) { qsizetype pos = 0; return readBinary(data, &pos); }

} // namespace korvel::stream
