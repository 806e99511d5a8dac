/*
 * Tests TKRCompress by comparing encode output with hand-traced bytes. It also round-trips empty,
 * single-byte, repetitive, random and text input, and ends the input on every final bit position.
 * It checks that the streaming coder flushes when destroyed, and that decode rejects truncated
 * input and impossible lengths. decode takes the expected plain length and returns a result that
 * tests false on failure.
 */
#include "output/compress.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace korvel;

namespace {
// Each int is truncated to a char, so 0xFF becomes the byte 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
} // namespace

// Worked out by hand from the initial tree (children 2i+1 and 2i+2, leaf
// 256 + b) and the semi-splay after each byte.
TEST(Compress, CodesMatchHandComputedBitPatterns)
{
    const struct { QByteArray plain; QByteArray coded; const char *why; } cases[] = {
        {bytes({0x00}), bytes({0x80}), "path 00000001, least significant bit first"},
        {bytes({0x01}), bytes({0x40}), "path 00000010"},
        {bytes({0xFF}), bytes({0x00, 0x00}), "nine left steps: the partial byte is flushed"},
        {bytes({0x00, 0x00}), bytes({0x80, 0x0F}), "after one splay byte 0 is four right steps deep"},
        {bytes({0x00, 0x00, 0x00}), bytes({0x80, 0x0F}), "after two splays it is two left steps deep"},
    };
    for (const auto &c : cases) {
        // Compared as hex so a mismatch prints readable bytes.
        EXPECT_EQ(TKRCompress::encode(c.plain).toHex(), c.coded.toHex()) << c.why;
        const auto decoded = TKRCompress::decode(c.coded, c.plain.size());
        ASSERT_TRUE(decoded) << c.why;
        EXPECT_EQ(decoded->toHex(), c.plain.toHex()) << c.why;
    }
}

TEST(Compress, RoundTripsEveryKindOfInput)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QByteArray random(100000, Qt::Uninitialized);
    // A fixed seed makes the random case the same on every run.
    QRandomGenerator generator(20261212);
    for (char &c : random)
        c = char(generator.bounded(256));
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += QByteArray("Rit ") + QByteArray::number(i) + " Amsterdam CS - Schiphol, EUR 45,50\n";
    const struct { QByteArray plain; const char *what; } cases[] = {
        {QByteArray(), "nothing"},
        {bytes({0x42}), "a single byte"},
        {all, "all 256 byte values"},
        {all + all + all, "all values three times"},
        {QByteArray(50000, 'x'), "a long run"},
        {QByteArray(50000, '\0') + QByteArray(50000, '\xff'), "two long runs"},
        {random, "random bytes"},
        {text, "page-like text"},
    };
    for (const auto &c : cases) {
        const QByteArray coded = TKRCompress::encode(c.plain);
        const auto back = TKRCompress::decode(coded, c.plain.size());
        ASSERT_TRUE(back) << c.what;
        EXPECT_TRUE(*back == c.plain) << c.what;
    }
    // The repeated ride lines must shrink below three quarters of their size.
    EXPECT_LT(TKRCompress::encode(text).size(), text.size() * 3 / 4);
    // 50000 / 7 is 7142 bytes, so the run must cost under about 1.14 bits per input byte.
    EXPECT_LT(TKRCompress::encode(QByteArray(50000, 'x')).size(), 50000 / 7);
}

TEST(Compress, EveryLengthFlushesItsLastPartialByte)
{
    // Lengths 1..40 of a mixed pattern end on every bit position at least once.
    QByteArray pattern;
    for (int i = 0; i < 40; ++i)
        pattern.append(char((i * 37) ^ 0x5A));
    for (int n = 1; n <= pattern.size(); ++n) {
        const QByteArray plain = pattern.left(n);
        const auto back = TKRCompress::decode(TKRCompress::encode(plain), n);
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, plain) << n;
    }
}

TEST(Compress, EncoderFlushesWhenDestroyed)
{
    QByteArray out;
    {
        TKRCompress coder(&out);
        coder.put(0xFF);
        // Only the first eight of the nine bits for 0xFF fill a byte. The destructor flushes the
        // last bit as a second 0x00 byte, matching the encode case above.
        EXPECT_EQ(out.size(), 1); // the ninth bit is still waiting
    }
    EXPECT_EQ(out.toHex(), QByteArray("0000"));
}

TEST(Compress, DecodingShortOrAbsurdInputFails)
{
    const QByteArray coded = TKRCompress::encode(QByteArray("Korvel taxi centrale"));
    // Dropping the last two bytes leaves too few bits for the 20 plain bytes.
    EXPECT_FALSE(TKRCompress::decode(coded.left(coded.size() - 2), 20));
    EXPECT_FALSE(TKRCompress::decode(QByteArray(), 1));
    EXPECT_FALSE(TKRCompress::decode(coded, -1));
    // A count no input of this size can hold must not allocate it.
    EXPECT_FALSE(TKRCompress::decode(coded, qsizetype(1) << 40));
    // A count of zero succeeds with an empty result even though the input holds data.
    ASSERT_TRUE(TKRCompress::decode(coded, 0));
    EXPECT_TRUE(TKRCompress::decode(coded, 0)->isEmpty());
}

TEST(Compress, RandomGarbageDecodesOrFailsWithoutCrashing)
{
    QRandomGenerator generator(99);
    for (int round = 0; round < 200; ++round) {
        QByteArray garbage(1 + generator.bounded(200), Qt::Uninitialized);
        for (char &c : garbage)
            c = char(generator.bounded(256));
        // The asked length runs from 0 to 1999. The check below holds any success to at most one
        // output byte per input bit.
        const auto out = TKRCompress::decode(garbage, generator.bounded(2000));
        if (out)
            EXPECT_LE(out->size(), garbage.size() * 8);
    }
}
