/*
 * Tests CodePage, which converts between QString and single-byte Windows code pages looked up by
 * number, with an ANSI default used by toAnsi and fromAnsi. When encoding, characters the page
 * lacks are replaced, and a bounded form writes into the caller's buffer.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(CodePage, Windows1252AccentsAndEuro)
{
    const CodePage *cp = CodePage::get(1252);
    ASSERT_NE(cp, nullptr);
    // An unmapped character falls back to its base letter when the page has one, and otherwise to
    // a single '?', even for a surrogate pair.
    const struct { const char16_t *text; const char *bytes; } cases[] = {
        {u"abc", "abc"},
        {u"é", "\xE9"},
        {u"€", "\x80"},
        {u"中x", "?x"},               // not in 1252 and no base letter: '?'
        {u"ā", "a"},                 // a base letter that is
        {u"„Zoë“", "\x84Zo\xEB\x93"},
        {u"😀", "?"},                 // one character outside the BMP, one byte
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(cp->encode(text), QByteArray(c.bytes)) << text.toStdString();
    }
    EXPECT_EQ(cp->decode("\x80 \xE9\xFF"), QStringLiteral("€ éÿ"));
}

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    // Decoding all 256 bytes and encoding the result must give back the same bytes, so every byte
    // value decodes to a character that encodes back to it.
    for (int number : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        const CodePage *cp = CodePage::get(number);
        ASSERT_NE(cp, nullptr) << number;
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        EXPECT_EQ(cp->encode(cp->decode(all)), all) << number;
    }
}

TEST(CodePage, OtherPagesMapTheirOwnLetters)
{
    EXPECT_EQ(CodePage::get(1251)->decode("\xC0"), QStringLiteral("А")); // Cyrillic A
    EXPECT_EQ(CodePage::get(1250)->encode(u"ł"), QByteArray("\xB3"));
    EXPECT_EQ(CodePage::get(1253)->decode("\xE1"), QStringLiteral("α"));
}

TEST(CodePage, UnknownNumbersAreRefused)
{
    // Unknown numbers give nullptr, and setAnsi refuses them while the ANSI page stays 1252.
    EXPECT_EQ(CodePage::get(65001), nullptr);
    EXPECT_EQ(CodePage::get(437), nullptr);
    EXPECT_FALSE(CodePage::setAnsi(12345));
    EXPECT_EQ(CodePage::ansi().number(), 1252);
}

TEST(CodePage, BoundedEncodeStopsAtCapacity)
{
    char buf[4];
    // Encoding stops when the 4-byte buffer is full and returns the count written, 4 of the 6
    // characters.
    EXPECT_EQ(CodePage::ansi().encode(u"abcdef", buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("abcd"));
    EXPECT_EQ(toAnsi(u"€5"), QByteArray("\x80" "5"));
    EXPECT_EQ(fromAnsi("\x80" "5"), QStringLiteral("€5"));
}

} // namespace
