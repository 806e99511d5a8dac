#include "platform/textmeasure.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace korvel;

TEST(TextMeasure, MeasuresAtNinetySixDpiWhateverTheScreen)
{
    // A QImage at exactly 96 dpi is an independent device of the same
    // resolution; the reference device must agree with it.
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    ASSERT_EQ(image.logicalDpiY(), 96);
    const struct { const char *family; int points; const char *text; } cases[] = {
        {"Arial", 10, "W"},
        {"Arial", 8, "Totaal ritten december"},
        {"Times New Roman", 12, "Chauffeur: J. de Vries"},
        {"Courier New", 9, "0123456789"},
    };
    for (const auto &c : cases) {
        QFont font(QString::fromLatin1(c.family));
        font.setPointSize(c.points);
        const QFontMetricsF expected(font, &image);
        EXPECT_DOUBLE_EQ(TextMeasure::width(font, QString::fromUtf8(c.text)),
                         expected.horizontalAdvance(QString::fromUtf8(c.text)))
            << c.family;
        EXPECT_DOUBLE_EQ(TextMeasure::height(font), expected.ascent() + expected.descent()) << c.family;
    }
}

TEST(TextMeasure, PointSizesBecomePixelsAtNinetySixDpi)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(36);
    // 36 pt = half an inch = 48 pixels of font height at 96 dpi.
    const QFontMetricsF fm = TextMeasure::metrics(font);
    EXPECT_NEAR(fm.ascent() + fm.descent(), 48 * 1.15, 48 * 0.1);
    EXPECT_EQ(TextMeasure::referenceDevice().logicalDpiX(), 96);
    const QSizeF extent = TextMeasure::extent(font, QStringLiteral("Rit"));
    EXPECT_GT(extent.width(), 0);
    EXPECT_EQ(extent.height(), TextMeasure::height(font));
}

// Numbers, dates and amounts are measured without shaping where the font
// allows it; every width must still be the shaped one, to the last bit, or a
// wrap or a right-aligned amount would move. More texts per font than the
// first ones that are checked against shaping anyway.
TEST(TextMeasure, NumbersDatesAndAmountsMeasureExactlyAsShaped)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    struct FontCase { const char *family; double points; bool bold; bool italic; double letterSpacing; };
    const FontCase fonts[] = {
        {"Arial", 8, false, false, 0},       {"Arial", 10.5, true, false, 0},   {"Times New Roman", 12, false, true, 0},
        {"Courier New", 9, false, false, 0}, {"DejaVu Sans", 11, false, false, 0}, {"Z003", 14, false, false, 0},
        {"URW Gothic", 9, true, false, 0},   {"Arial", 10, false, false, 1.5},
    };
    const QStringList fixed = {QStringLiteral("1.268,06"), QStringLiteral("01-12-2026"), QStringLiteral("12:30"),
                               QStringLiteral("-0,5%"), QStringLiteral("(3)"), QStringLiteral("+31 20 123 45 67"),
                               QStringLiteral("2026/12/01"), QStringLiteral("11"), QStringLiteral("7"),
                               QStringLiteral(" "), QStringLiteral("12 km"), QStringLiteral("€ 12,50"),
                               QStringLiteral("1.1.1.1"), QStringLiteral("--"), QString()};
    const QString signs = QStringLiteral("0123456789 .,-:/+%()");
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (const FontCase &f : fonts) {
        QFont font(QString::fromLatin1(f.family));
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        if (f.letterSpacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing);
        const QFontMetricsF shaped(font, &image);
        QStringList texts = fixed;
        for (int i = 0; i < 400; ++i) {
            QString text;
            for (int n = 1 + int(next() % 14); n > 0; --n)
                text += signs.at(int(next() % signs.size()));
            texts << text;
        }
        for (const QString &text : texts)
            ASSERT_EQ(TextMeasure::width(font, text), shaped.horizontalAdvance(text))
                << f.family << " " << f.points << " \"" << qPrintable(text) << "\"";
    }
}
