#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "storage/stream/componentstream.h"
#include "support/testsupport.h"

using namespace korvel::stream;

namespace {

// Builds bytes from hex digits and 'quoted' ASCII runs, so a fixture reads
// like the tag table it was written from.
QByteArray bytes(const char *spec)
{
    QByteArray out;
    const QByteArray s(spec);
    for (qsizetype i = 0; i < s.size();) {
        if (s.at(i) == ' ' || s.at(i) == '\n') {
            ++i;
        } else if (s.at(i) == '\'') {
            const qsizetype end = s.indexOf('\'', i + 1);
            out += s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            out += QByteArray::fromHex(s.mid(i, 2));
            i += 2;
        }
    }
    return out;
}

// The object part of the fixture: every tag 1..20 once, then two children
// with the prefix byte (inherited; with a position).
const QByteArray objectBytes = bytes(
    "04 'THdr' 01 'H'"
    "01 'A' 02 FE"                          // 8-bit -2
    "01 'B' 03 3412"                        // 16-bit
    "01 'C' 04 78563412"                    // 32-bit
    "01 'D' 05 0000000000000080 FF3F"       // extended 1.0
    "01 'E' 06 03 'abc'"                    // short string
    "01 'F' 07 07 'rbTitle'"                // identifier
    "01 'G' 08  01 'H' 09"                  // False, True
    "01 'I' 0A 02000000 AABB"               // binary
    "01 'J' 0B 06 'fsBold' 08 'fsItalic' 00" // set
    "01 'K' 0C 03000000 'xyz'"              // long string
    "01 'L' 0D"                             // nil
    "01 'M' 0E 02 05 01 01 'N' 06 01 'q' 00  01 00  00" // collection: [5] N='q', then an empty item
    "01 'O' 0F 0000C03F"                    // single 1.5
    "01 'P' 10 90B25B0700000000"            // currency 12345
    "01 'Q' 11 0000000000000440"            // date 2.5
    "01 'R' 12 02000000 AC20 4100"          // wide string
    "01 'S' 13 00F2052A01000000"            // 64-bit
    "01 'T' 14 03000000 E282AC"             // UTF-8 string
    "01 'U' 01 02 01 06 01 'z' 00"          // list (1, 'z')
    "00"
    "F1 05 'TBand' 02 'B1' 00 00"
    "F2 02 07 05 'TBand' 02 'B2' 00 00"
    "00");

QByteArray withHeader(const QByteArray &object, const char *resourceName = "THDR")
{
    QByteArray out = bytes("FF 0A00");
    out += resourceName;
    out += '\0';
    out += bytes("3010");
    const quint32 length = quint32(object.size() + 4);
    out.append(reinterpret_cast<const char *>(&length), 4);
    out += "TPF0";
    out += object;
    return out;
}

} // namespace

TEST(StreamBinary, ReadsEveryTag)
{
    const QByteArray data = withHeader(objectBytes) + "trailing";
    qsizetype pos = 0;
    const Object o = readBinary(data, &pos);
    EXPECT_EQ(pos, data.size() - 8) << "stops right after the object";

    const QByteArray expected =
        "object H: THdr\r\n"
        "  A = -2\r\n"
        "  B = 4660\r\n"
        "  C = 305419896\r\n"
        "  D = 1.000000000000000000\r\n"
        "  E = 'abc'\r\n"
        "  F = rbTitle\r\n"
        "  G = False\r\n"
        "  H = True\r\n"
        "  I = {\r\n"
        "    AABB}\r\n"
        "  J = [fsBold, fsItalic]\r\n"
        "  K = 'xyz'\r\n"
        "  L = nil\r\n"
        "  M = <\r\n"
        "    item [5]\r\n"
        "      N = 'q'\r\n"
        "    end\r\n"
        "    item\r\n"
        "    end>\r\n"
        "  O = 1.5s\r\n"
        "  P = 12345c\r\n"
        "  Q = 2.5d\r\n"
        "  R = #8364'A'\r\n"
        "  S = 5000000000\r\n"
        "  T = #8364\r\n"
        "  U = (\r\n"
        "    1\r\n"
        "    'z')\r\n"
        "  inherited B1: TBand\r\n"
        "  end\r\n"
        "  object B2: TBand [7]\r\n"
        "  end\r\n"
        "end\r\n";
    EXPECT_EQ(writeText(o).toStdString(), expected.toStdString());
    EXPECT_EQ(o.properties[16].value.kind, Value::Kind::WideString);
    EXPECT_EQ(o.properties[18].value.kind, Value::Kind::Utf8String);
}

TEST(StreamBinary, WrittenHeaderNamesTheClassInUpperCase)
{
    Object o;
    o.className = "TComponentFileHeader";
    o.name = "Header";
    o.properties.append(Property{"UserData", Value::fromBinary({})});
    const QByteArray b = writeBinary(o);
    EXPECT_TRUE(b.startsWith(bytes("FF 0A00 'TCOMPONENTFILEHEADER' 00 3010")));
    const quint32 length = qFromLittleEndian<quint32>(b.constData() + 3 + 21 + 2);
    EXPECT_EQ(length, quint32(b.size() - (3 + 21 + 2 + 4)));
    EXPECT_EQ(b.mid(3 + 21 + 2 + 4, 4), "TPF0");
    EXPECT_EQ(readBinary(b), o);
}

TEST(StreamBinary, BinaryToTextToBinaryKeepsTheTree)
{
    const QByteArray data = withHeader(objectBytes);
    const Object o = readBinary(data);
    const Object again = readBinary(textToBinary(binaryToText(data)));
    // Only the string kinds may change on the way (a long 8-bit string
    // becomes a short one, a UTF-8 string a wide one); the text is the same.
    EXPECT_EQ(writeText(again), writeText(o));
}

TEST(StreamBinary, IntegersTakeTheSmallestTag)
{
    const struct { qint64 value; quint8 tag; int size; } cases[] = {
        {0, 2, 1}, {-128, 2, 1}, {127, 2, 1}, {128, 3, 2}, {-32768, 3, 2},
        {32768, 4, 4}, {INT32_MIN, 4, 4}, {qint64(INT32_MAX) + 1, 19, 8},
        {std::numeric_limits<qint64>::min(), 19, 8},
    };
    for (const auto &c : cases) {
        Object o;
        o.className = "T";
        o.properties.append(Property{"V", Value::fromInteger(c.value)});
        const QByteArray b = writeBinary(o);
        const qsizetype at = b.indexOf("TPF0") + 4 + 2 + 1 + 2; // class, empty name, "V"
        EXPECT_EQ(quint8(b.at(at)), c.tag) << c.value;
        EXPECT_EQ(b.size(), at + 1 + c.size + 2) << c.value;
        EXPECT_EQ(readBinary(b).properties[0].value.integer, c.value);
    }
}

TEST(StreamBinary, NamesLongerThanAShortStringAreRefused)
{
    Object o;
    o.className = "T";
    o.properties.append(Property{QString(256, 'x'), Value::fromInteger(1)});
    EXPECT_THROW(writeBinary(o), Error);
    o.properties = {Property{"P", Value::fromIdent(QString(300, 'y'))}};
    EXPECT_THROW(writeBinary(o), Error);
    o.properties = {Property{"P", Value::fromString8(QByteArray(300, 'z'))}};
    EXPECT_NO_THROW(writeBinary(o)) << "a long string has its own tag";
}

TEST(StreamBinary, ClassNameOf240BytesIsNotMistakenForThePrefix)
{
    // A length byte from 240 up looks like the prefix byte of an object.
    for (int length : {239, 240, 255}) {
        Object o;
        o.className = QString(length, 'T');
        o.name = "X";
        EXPECT_EQ(readBinary(writeBinary(o)), o) << length;
    }
}

TEST(StreamBinary, EveryTruncationIsAnError)
{
    const QByteArray data = withHeader(objectBytes);
    for (qsizetype n = 0; n < data.size(); ++n) {
        EXPECT_THROW(readBinary(data.left(n)), Error) << "length " << n;
    }
}

TEST(StreamBinary, MalformedInputGivesAClearError)
{
    const struct { const char *name; QByteArray data; } cases[] = {
        {"not binary", bytes("'object'")},
        {"wrong resource type", bytes("FF 0B00 'T' 00 3010 00000000 'TPF0' 01 'T' 00 00 00")},
        {"no signature", bytes("FF 0A00 'T' 00 3010 00000000 'TPF1' 01 'T' 00 00 00")},
        {"unknown tag", withHeader(bytes("01 'T' 00 01 'P' 15 00 00"))},
        {"end of list as value", withHeader(bytes("01 'T' 00 01 'P' 00 00 00"))},
        {"negative length", withHeader(bytes("01 'T' 00 01 'P' 0A FFFFFFFF 00 00"))},
        {"huge length", withHeader(bytes("01 'T' 00 01 'P' 0C FFFFFF7F 'abc' 00 00"))},
        {"huge wide count", withHeader(bytes("01 'T' 00 01 'P' 12 FFFFFF3F 4100 00 00"))},
        {"empty class name", withHeader(bytes("00 00 00 00"))},
        {"position not an integer", withHeader(bytes("F2 06 01 'x' 01 'T' 00 00 00"))},
        {"collection item without list tag", withHeader(bytes("01 'T' 00 01 'P' 0E 02 01 06 00 00 00"))},
        {"unterminated list", withHeader(bytes("01 'T' 00 01 'P' 01 02 01 02 02"))},
    };
    for (const auto &c : cases) {
        try {
            readBinary(c.data);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().startsWith("Fout in de binaire componentstroom")) << c.name;
        }
    }
}

// What the text form cannot hold is refused while reading, at the offset of
// the name, with control characters shown as #n; so every part that reads
// can be written again.
TEST(StreamBinary, NamesTheTextFormCannotHoldAreRefusedAtTheirOffset)
{
    const qsizetype body = withHeader(QByteArray()).size();
    const struct { const char *name; QByteArray object; qsizetype offset; const char *shown; } cases[] = {
        {"object name of control bytes", bytes("01 'T' 03 010207 00 00"), 2, "\"#1#2#7\""},
        {"class name with a blank", bytes("03 'T x' 00 00 00"), 0, "\"T x\""},
        {"property name with a line end", bytes("01 'T' 00 03 'a' 0D 'b' 02 01 00 00"), 3, "\"a#13b\""},
        {"identifier value with a tab", bytes("01 'T' 00 01 'P' 07 02 'a' 09 00 00"), 6, "\"a#9\""},
        {"empty identifier value", bytes("01 'T' 00 01 'P' 07 00 00 00"), 7, "lege naam"},
        {"set member of a control byte", bytes("01 'T' 00 01 'P' 0B 01 1B 00 00 00"), 6, "\"#27\""},
        // Found by fuzzing: a number followed by a NUL passed as a number.
        {"set member of a number and a NUL", bytes("01 'T' 00 01 'J' 0B 03 '0' 00 '0' 00 00 00"), 6, "\"0#00\""},
    };
    for (const auto &c : cases) {
        try {
            readBinary(withHeader(c.object));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error &e) {
            const QString expected = QStringLiteral("Fout in de binaire componentstroom op positie %1:").arg(body + c.offset);
            EXPECT_TRUE(e.message().startsWith(expected)) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.shown))) << c.name << ": " << e.message().toStdString();
            for (QChar ch : e.message())
                EXPECT_GE(ch.unicode(), 0x20) << c.name;
        }
    }
    // Names beyond ASCII and set members that are numbers are fine.
    const Object o = readBinary(withHeader(bytes("06 'T' C3A9 'tre' 00 01 'P' 0B 02 '12' 00 00 00")));
    EXPECT_EQ(o.className, QString::fromUtf8("Tétre"));
}

// Found by fuzzing: the smallest currency value was written as text the
// reader called out of range.
TEST(StreamBinary, CurrencyExtremesSurviveTheTextForm)
{
    for (qint64 scaled : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(-1), qint64(0)}) {
        const Value v = Value::fromCurrencyScaled(scaled);
        const Value back = readTextValue(writeTextValue(v));
        EXPECT_EQ(back.kind, Value::Kind::Currency) << scaled;
        EXPECT_EQ(back.integer, scaled) << writeTextValue(v).constData();
    }
}

TEST(StreamBinary, DeepNestingIsRefusedNotOverflowed)
{
    QByteArray lists = bytes("01 'T' 00 01 'P'") + QByteArray(100000, '\x01');
    EXPECT_THROW(readBinary(withHeader(lists)), Error);
    QByteArray objects;
    for (int i = 0; i < 5000; ++i)
        objects += bytes("01 'T' 00 00");
    EXPECT_THROW(readBinary(withHeader(objects)), Error);
}

// Inputs that once made a reader misbehave (found by fuzzing); each must now
// read or fail with an Error, in both readers and the converters.
TEST(StreamBinary, RegressionInputsFailCleanly)
{
    const QDir dir(korvel::test::fixturePath("stream/regressions"));
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = file.readAll();
        for (auto reader : {+[](const QByteArray &d) { readText(d); }, +[](const QByteArray &d) { readBinary(d); },
                            +[](const QByteArray &d) { binaryToText(textToBinary(d)); },
                            +[](const QByteArray &d) { textToBinary(binaryToText(d)); }}) {
            try {
                reader(data);
            } catch (const Error &) {
            }
        }
    }
    SUCCEED() << files.size() << " inputs";
}
