#include "platform/devicemetrics.h"
#include "platform/pagemetafile.h"
#include "platform/storedcolour.h"
#include "platform/textmeasure.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace korvel;

TEST(StoredColour, ReadsRedGreenBlueLowestFirstAndTheSystemColours)
{
    const struct { qint32 stored; QColor expected; } cases[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x336699, QColor(0x99, 0x66, 0x33)},
        {0, QColor(0, 0, 0)},
        // The high byte of a colour value is not part of the colour.
        {0x01FFFFFF, QColor(255, 255, 255)},
        {qint32(0xFF000005), QColor(255, 255, 255)},  // window
        {qint32(0xFF00000F), QColor(240, 240, 240)},  // button face
        {qint32(0xFF00000D), QColor(0, 120, 215)},    // highlight
        {qint32(0xFF000063), QColor(192, 192, 192)},  // a system colour we do not know
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColourFromStoredValue(c.stored), c.expected) << std::hex << c.stored;
}

TEST(FixedDeviceMetric, PageRecorderAndMeasuringDeviceAnswerAlike)
{
    // A page as wide as the measuring device measures the same text to the
    // same width: both answer as one fixed device of that resolution.
    PageMetafile page(QSize(1000, 1000), TextMeasure::Dpi);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    const QFontMetricsF onPage(font, &page);
    EXPECT_DOUBLE_EQ(onPage.horizontalAdvance(QStringLiteral("Ritten december")),
                     TextMeasure::width(font, QStringLiteral("Ritten december")));
    EXPECT_EQ(page.widthMM(), qRound(1000 * 25.4 / 96));
    EXPECT_EQ(page.logicalDpiX(), 96);
    EXPECT_EQ(FixedDeviceMetric(QPaintDevice::PdmHeightMM, QSize(600, 1200), 300), qRound(1200 * 25.4 / 300));
    EXPECT_EQ(FixedDeviceMetric(QPaintDevice::PdmDevicePixelRatio, QSize(1, 1), 96), 1);
}
