#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korvel {

namespace exportenums {
Q_NAMESPACE

// The text encodings an export file can be written in.
enum class TKRTextEncoding {
    ASCIIEncoding,
    BigEndianUnicodeEncoding,
    DefaultEncoding, // the system's 8-bit code page
    UnicodeEncoding, // UTF-16, little-endian
    UTF7Encoding,
    UTF8Encoding,
};
Q_ENUM_NS(TKRTextEncoding)

} // namespace exportenums

using exportenums::TKRTextEncoding;

// The byte-order mark that starts a file in this encoding; empty for the
// encodings that have none (ASCII, the 8-bit code page and UTF-7).
QByteArray byteOrderMark(TKRTextEncoding encoding);

// The text in the encoding, without a byte-order mark. Characters the
// encoding cannot hold become '?' (ASCII) or the code page's stand-in.
QByteArray encodeText(const QString &text, TKRTextEncoding encoding);

// A whole text file: the byte-order mark, then every line followed by CR LF.
// NUL characters (which a database text may hold) are left out.
QByteArray encodeLines(const QStringList &lines, TKRTextEncoding encoding);

// Whether a document in encoding may be written a few lines at a time:
// byteOrderMark, then encodeLinesPart of each run of lines, gives the bytes
// of encodeLines of all of them. Not so for UTF-7, which carries its state
// from one line into the next.
bool encodesInParts(TKRTextEncoding encoding);
QByteArray encodeLinesPart(const QStringList &lines, TKRTextEncoding encoding);

// The text without the characters an XML document cannot hold: control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF
// and halves of surrogate pairs.
QString markupSafeText(const QString &text);

} // namespace korvel
