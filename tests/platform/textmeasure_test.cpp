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
