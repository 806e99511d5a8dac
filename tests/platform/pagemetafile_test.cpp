/*
 * Checks a paint device that records QPainter calls as a page of records, by painting into it,
 * writing it to bytes, reading those bytes back and replaying them as images at several
 * resolutions. The helpers find ink, compare colours loosely and build a sample page that uses
 * every kind of record: line, shapes, image, text, aligned text and a clip. Tests cover byte-exact
 * round trips, scaling, text records with their anchors, alignment and fonts, state that repeats
 * or carries across painting sessions, images stored only once, and refusal of damaged, foreign or
 * oversized input.
 */
#include "platform/pagemetafile.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Bounding box of every pixel that is not (near) white.
QRect inkBox(const QImage &image, const QRect &within = QRect())
{
    // A null `within` means the whole image; any other area is first cut to the image so that the
    // loops never read outside it.
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    // The bounds start inverted so that the first ink pixel sets all four; `r` stays -1 when no
    // pixel qualifies.
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                l = qMin(l, x); t = qMin(t, y); r = qMax(r, x); b = qMax(b, y);
            }
    // With no ink the result is a null QRect, which the tests check with isNull before they
    // compare sizes.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Each channel must differ by less than 40, so anti-aliasing and small rendering differences still
// match, while distinct colours such as red and magenta do not.
bool near(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) < 40 && qAbs(qGreen(pixel) - expected.green()) < 40
           && qAbs(qBlue(pixel) - expected.blue()) < 40;
}

QFont arial(int points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    return f;
}

// A small page with one of everything elements draw.
std::unique_ptr<PageMetafile> samplePage()
{
    // The size is in the units that toImage(96) maps one to one onto pixels, so the 400 x 300 page
    // renders as a 400 x 300 image.
    auto page = std::make_unique<PageMetafile>(QSize(400, 300));
    QPainter p(page.get());
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(10, 10, 390, 10);
    p.setBrush(Qt::red);
    p.setPen(Qt::NoPen);
    p.drawRect(20, 20, 60, 40);
    p.setBrush(Qt::blue);
    p.drawEllipse(QRectF(100, 20, 60, 40));
    p.setBrush(Qt::green);
    p.drawRoundedRect(QRectF(180, 20, 60, 40), 8, 8);
    p.setBrush(Qt::magenta);
    p.drawPolygon(QPolygonF({QPointF(260, 60), QPointF(290, 20), QPointF(320, 60)}));
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    // An 8 x 8 image is stretched into a 40 x 40 rectangle, so replay must scale the image record
    // as well as place it.
    p.drawImage(QRectF(330, 20, 40, 40), logo);
    p.setPen(Qt::black);
    p.setFont(arial(12));
    p.drawText(QPointF(20, 120), QStringLiteral("Rit 4711 Amsterdam"));
    // The anchor (380, 160) is the text's right edge and top, which later tests check at every
    // resolution.
    drawAlignedText(p, QPointF(380, 160), TextAlign::Right | TextAlign::Top, QStringLiteral("€ 12,50"));
    p.setClipRect(QRect(20, 200, 50, 50));
    p.setBrush(Qt::black);
    p.drawRect(0, 180, 400, 120); // only the clip's 50 x 50 may show
    return page;
}

} // namespace

TEST(PageMetafile, BytesRoundTripUnchanged)
{
    const auto page = samplePage();
    const QByteArray bytes = page->toBytes();
    // The first four bytes are the format's magic.
    ASSERT_EQ(bytes.left(4), QByteArray("KRMF"));
    QString error;
    const auto back = PageMetafile::fromBytes(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->size(), QSize(400, 300));
    EXPECT_EQ(back->recordCount(), page->recordCount());
    // Writing the parsed page again must give the same bytes, and its replay must match the
    // original pixel for pixel.
    EXPECT_EQ(back->toBytes(), bytes);
    EXPECT_EQ(back->toImage(96), page->toImage(96));
}

TEST(PageMetafile, ReplayDrawsEveryKindOfRecord)
{
    const QImage image = samplePage()->toImage(96);
    ASSERT_EQ(image.size(), QSize(400, 300));
    const struct { QPoint at; QColor colour; const char *what; } cases[] = {
        {{200, 10}, Qt::black, "line"},
        {{50, 40}, Qt::red, "rectangle"},
        {{130, 40}, Qt::blue, "ellipse"},
        {{101, 21}, Qt::white, "outside the ellipse"},
        {{210, 40}, Qt::green, "rounded rectangle"},
        {{181, 21}, Qt::white, "rounded corner"},
        {{290, 50}, Qt::magenta, "polygon"},
        {{350, 40}, Qt::darkCyan, "image"},
        {{45, 225}, Qt::black, "inside the clip"},
        {{100, 225}, Qt::white, "outside the clip"},
        {{45, 190}, Qt::white, "above the clip"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(near(image.pixel(c.at), c.colour)) << c.what;
}

TEST(PageMetafile, ReplayScalesToAnyResolution)
{
    const auto page = samplePage();
    // 96 x 2.5 = 240 dpi, so the 400 x 300 page becomes 1000 x 750 pixels.
    const QImage big = page->toImage(96 * 2.5);
    ASSERT_EQ(big.size(), QSize(1000, 750));
    // Each test point divided by 2.5 lands on the sample page: (125, 100) is (50, 40) in the red
    // rectangle, and (875, 100) is (350, 40) in the stretched image.
    EXPECT_TRUE(near(big.pixel(125, 100), Qt::red));
    EXPECT_TRUE(near(big.pixel(875, 100), Qt::darkCyan));
    // (112, 562) / 2.5 = (44.8, 224.8), inside the 50 x 50 clip at (20, 200); (250, 562) maps to x
    // = 100, outside it.
    EXPECT_TRUE(near(big.pixel(112, 562), Qt::black));  // clip scales too
    EXPECT_TRUE(near(big.pixel(250, 562), Qt::white));

    // Text keeps its size relative to the page: the glyphs grow with the scale.
    const QRect textSmall = inkBox(page->toImage(96), QRect(15, 100, 250, 30));
    // This is the search area of the line above times 2.5: 15, 100, 250 and 30 become 37, 250, 625
    // and 75.
    const QRect textBig = inkBox(big, QRect(37, 250, 625, 75));
    ASSERT_FALSE(textSmall.isNull());
    ASSERT_FALSE(textBig.isNull());
    EXPECT_NEAR(textBig.width() / double(textSmall.width()), 2.5, 0.15);
    // Height has a wider tolerance than width, since glyph heights are only a few pixels at 96
    // dpi.
    EXPECT_NEAR(textBig.height() / double(textSmall.height()), 2.5, 0.3);
}

TEST(PageMetafile, RightAlignedTextKeepsItsAnchorAtEveryScale)
{
    const auto page = samplePage();
    for (double dpi : {96.0, 150.0, 300.0, 600.0}) {
        // At 300 dpi, s = 3.125: the right edge must fall within 6.25 pixels of 1187.5.
        const double s = dpi / 96;
        const QRect box = inkBox(page->toImage(dpi), QRect(QPoint(int(250 * s), int(150 * s)),
                                                           QPoint(int(399 * s), int(190 * s))));
        ASSERT_FALSE(box.isNull()) << dpi;
        EXPECT_NEAR(box.right(), 380 * s, 2 * s) << dpi;
        // The anchor is at y = 160, so 158 x s allows two page units of anti-aliasing above it.
        EXPECT_GE(box.top(), int(158 * s)) << "top alignment puts the text below its anchor, at " << dpi;
    }
}

TEST(PageMetafile, TextRecordsListTextsWithPositions)
{
    // The texts are read from a page rebuilt from bytes, so the text records must survive
    // serialisation.
    const auto page = PageMetafile::fromBytes(samplePage()->toBytes());
    const QList<MetafileText> texts = page->textRecords();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, QStringLiteral("Rit 4711 Amsterdam"));
    EXPECT_EQ(texts[0].anchor, QPointF(20, 120));
    // A plain QPainter::drawText at a point is recorded as left and baseline aligned.
    EXPECT_EQ(texts[0].align, TextAlign::Left | TextAlign::Baseline);
    // The bounds straddle y = 120 because the anchor is the baseline: the ascent lies above it and
    // the descent below.
    EXPECT_LT(texts[0].bounds.top(), 120);
    EXPECT_GT(texts[0].bounds.bottom(), 120);
    EXPECT_GT(texts[0].bounds.width(), 100);
    EXPECT_EQ(texts[0].colour, QColor(Qt::black));
    EXPECT_EQ(texts[0].font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(texts[1].text, QStringLiteral("€ 12,50"));
    EXPECT_EQ(texts[1].align, TextAlign::Right | TextAlign::Top);
    // Right and top alignment put the bounds' right edge and top on the anchor (380, 160).
    EXPECT_NEAR(texts[1].bounds.right(), 380, 0.5);
    EXPECT_NEAR(texts[1].bounds.top(), 160, 0.5);
}

TEST(PageMetafile, FontsAndTextsSwitchingBackAndForthComeBackAsDrawn)
{
    // Records are written in place and repeated states are dropped: a font
    // that comes back after another one must be recorded again, and texts
    // with and without characters beyond ASCII must keep every character.
    const struct { QString text; int points; bool bold; } cases[] = {
        {QStringLiteral("Rit 4711"), 10, false},
        {QStringLiteral("Café Noordeinde"), 14, true},
        {QStringLiteral("Rit 4712"), 10, false},
        {QStringLiteral("\u20AC 12,50 \u2013 \U0001F697"), 10, false},
        {QStringLiteral("Rit 4713"), 14, true},
    };
    PageMetafile page(QSize(400, 300));
    {
        QPainter p(&page);
        int y = 20;
        for (const auto &c : cases) {
            QFont f = arial(c.points);
            f.setBold(c.bold);
            p.setFont(f);
            // Each text goes 30 units lower, so every one has its own record in drawing order.
            drawAlignedText(p, QPointF(10, y), TextAlign::Left | TextAlign::Baseline, c.text);
            y += 30;
        }
    }
    const auto back = PageMetafile::fromBytes(page.toBytes());
    ASSERT_TRUE(back);
    const QList<MetafileText> texts = back->textRecords();
    // One record per case shows that no text was merged or dropped.
    ASSERT_EQ(texts.size(), int(std::size(cases)));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        EXPECT_EQ(texts[i].text, cases[i].text);
        EXPECT_EQ(texts[i].font.bold(), cases[i].bold);
        EXPECT_NEAR(texts[i].font.pointSizeF(), cases[i].points, 0.01);
    }
}

TEST(PageMetafile, TextureBrushBeforeAndAfterOtherBrushesReplays)
{
    // The texture's picture is a record of its own; it must stand before the
    // brush that names it, never inside it.
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::darkGreen);
    PageMetafile page(QSize(300, 100));
    {
        QPainter p(&page);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRect(0, 0, 80, 80);
        p.setBrush(QBrush(tile));
        // The middle rectangle uses the texture brush between two solid brushes, so the replay
        // must switch both into the texture brush and out of it.
        p.drawRect(100, 0, 80, 80);
        p.setBrush(Qt::blue);
        p.drawRect(200, 0, 80, 80);
    }
    const auto back = PageMetafile::fromBytes(page.toBytes());
    ASSERT_TRUE(back);
    const QImage image = back->toImage(96);
    EXPECT_TRUE(near(image.pixel(40, 40), Qt::red));
    // The tile is 4 x 4, filled with a single colour, so any pixel of the middle rectangle must be
    // dark green.
    EXPECT_TRUE(near(image.pixel(140, 40), Qt::darkGreen));
    EXPECT_TRUE(near(image.pixel(240, 40), Qt::blue));
}

TEST(PageMetafile, TextPositionsFollowTheTransform)
{
    PageMetafile page(QSize(200, 200));
    {
        QPainter p(&page);
        p.translate(50, 30);
        p.scale(2, 2);
        p.drawText(QPointF(10, 20), QStringLiteral("Chauffeur"));
    }
    const QList<MetafileText> texts = page.textRecords();
    ASSERT_EQ(texts.size(), 1);
    // translate(50, 30) then scale(2, 2) maps (10, 20) to (50 + 2 x 10, 30 + 2 x 20) = (70, 70) in
    // page units.
    EXPECT_EQ(texts[0].anchor, QPointF(70, 70));
}

TEST(PageMetafile, DrawTextInRectangleIsRecordedPerLine)
{
    PageMetafile page(QSize(300, 200));
    {
        QPainter p(&page);
        p.setFont(arial(10));
        // AlignCenter across the full 300-unit width puts each line's centre near x = 150.
        p.drawText(QRectF(0, 0, 300, 200), Qt::AlignCenter, QStringLiteral("Eerste regel\nTweede regel"));
    }
    const QList<MetafileText> texts = page.textRecords();
    // The one call with a line break must give one text record per line, in order from top to
    // bottom.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, QStringLiteral("Eerste regel"));
    EXPECT_EQ(texts[1].text, QStringLiteral("Tweede regel"));
    EXPECT_LT(texts[0].anchor.y(), texts[1].anchor.y());
    EXPECT_NEAR(texts[0].bounds.center().x(), 150, 2);
}

TEST(PageMetafile, EachPaintingSessionStartsFromDefaults)
{
    // A second painter on the same page must not inherit the first one's
    // brush through a state the recorder thinks is still current.
    PageMetafile page(QSize(100, 50));
    {
        QPainter p(&page);
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawRect(0, 0, 40, 40);
    }
    {
        // This second painter sets the same pen and brush as the first; it must still paint red.
        QPainter p(&page);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRect(50, 0, 40, 40);
    }
    const QImage image = page.toImage(96);
    EXPECT_TRUE(near(image.pixel(20, 20), Qt::red));
    EXPECT_TRUE(near(image.pixel(70, 20), Qt::red));
}

TEST(PageMetafile, SameImageIsStoredOnce)
{
    QImage logo(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            logo.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    PageMetafile once(QSize(300, 100)), thrice(QSize(300, 100));
    {
        QPainter p(&once);
        p.drawImage(QPointF(0, 0), logo);
    }
    {
        QPainter p(&thrice);
        for (int i = 0; i < 3; ++i)
            p.drawImage(QPointF(i * 80, 0), logo);
    }
    // Two more draws of the same image may add less than 200 bytes, which is only possible if its
    // pixels are written once.
    EXPECT_LT(thrice.toBytes().size(), once.toBytes().size() + 200);
    const QImage image = thrice.toImage(96);
    // The third copy starts at x = 160, so page pixel (170, 20) must show logo pixel (10, 20).
    EXPECT_EQ(image.pixel(160 + 10, 20), logo.pixel(10, 20));
}

TEST(PageMetafile, ReplayIntoTargetRectangleStaysInside)
{
    const auto page = samplePage();
    QImage sheet(800, 600, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setPen(Qt::NoPen);
    // The 200 x 150 target is half the page in each direction, so page point (50, 40) in the red
    // rectangle lands at (225, 170).
    page->replay(p, QRectF(200, 150, 200, 150));
    p.end();
    // If the ink box is unchanged when cut to the target rectangle, all ink lies inside it.
    EXPECT_EQ(inkBox(sheet).intersected(QRect(200, 150, 200, 150)), inkBox(sheet));
    EXPECT_TRUE(near(sheet.pixel(200 + 25, 150 + 20), Qt::red));
}

TEST(PageMetafile, RejectsBytesThatAreNoPage)
{
    QByteArray newer = PageMetafile(QSize(10, 10)).toBytes();
    // The byte after the four-byte magic is overwritten with a version one past the newest this
    // code knows.
    newer[4] = char(PageMetafile::FormatVersion + 1);
    QByteArray truncated = samplePage()->toBytes();
    truncated.chop(3);
    QByteArray hugeSize = PageMetafile(QSize(10, 10)).toBytes();
    // Four bytes at offsets 8 to 11 are overwritten; the case list below names the result an
    // absurd size.
    hugeSize[8] = char(0xff); hugeSize[9] = char(0xff); hugeSize[10] = char(0xff); hugeSize[11] = char(0x7f);
    const struct { QByteArray bytes; const char *what; } cases[] = {
        {QByteArray(), "empty"},
        {QByteArray("KRMF"), "header cut short"},
        {QByteArray("EMF\0 not ours at all, not ours at all", 36), "other format"},
        {newer, "later version"},
        {truncated, "last record cut short"},
        {hugeSize, "absurd size"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(PageMetafile::fromBytes(c.bytes, &error)) << c.what;
        // Every refusal must also explain itself through the error string.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(PageMetafile, UnknownRecordsAreSkipped)
{
    PageMetafile base(QSize(50, 50));
    {
        QPainter p(&base);
        p.fillRect(QRect(0, 0, 50, 50), Qt::red);
    }
    // A record of a later version between the header and the drawing.
    QByteArray bytes = base.toBytes();
    // Eight bytes that the test treats as one record of a later version.
    const QByteArray later = QByteArray("\xC8\x03\x00\x00\x00xyz", 8);
    // Offset 24 puts the record between the header and the first drawing record, as the comment
    // above says.
    bytes.insert(24, later);
    const auto page = PageMetafile::fromBytes(bytes);
    ASSERT_TRUE(page);
    // The red fill after the unknown record must still replay.
    EXPECT_TRUE(near(page->toImage(96).pixel(25, 25), Qt::red));
}

TEST(PageMetafile, DamagedPayloadsNeverCrash)
{
    const QByteArray good = samplePage()->toBytes();
    // A fixed seed makes the 300 rounds of damage the same on every run.
    QRandomGenerator random(4711);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        const int flips = 1 + random.bounded(8);
        for (int i = 0; i < flips; ++i)
            bad[24 + random.bounded(int(bad.size()) - 24)] = char(random.bounded(256));
        if (const auto page = PageMetafile::fromBytes(bad)) {
            page->textRecords();
            // Pages that still parse are also listed and replayed; the test passes if nothing
            // crashes.
            page->toImage(48);
        }
    }
    SUCCEED();
}

TEST(PageMetafile, RotatedTextStaysRotated)
{
    PageMetafile page(QSize(200, 400));
    {
        QPainter p(&page);
        p.setFont(arial(16));
        p.translate(100, 350);
        // After translate(100, 350) and rotate(-90), the text runs upward from (100, 350) on the
        // page.
        p.rotate(-90);
        p.drawText(QPointF(0, 0), QStringLiteral("Verticale kop"));
    }
    for (double dpi : {96.0, 192.0}) {
        const QRect box = inkBox(page.toImage(dpi));
        ASSERT_FALSE(box.isNull());
        // Upright text would be wider than it is high; a box more than three times higher than it
        // is wide shows the rotation survived replay.
        EXPECT_GT(box.height(), 3 * box.width()) << dpi;
        // The text starts at y = 350 and grows upward, so its ink may reach at most two units
        // below that, scaled to the resolution.
        EXPECT_LE(box.bottom(), int(352 * dpi / 96)) << dpi;
    }
}

// Found by fuzzing stored page files: a damaged page claiming a size of a
// few hundred metres asked for an image of gigabytes. Such a page gives no
// image; real sheets at printing resolutions still do.
TEST(PageMetafile, ImagesOfImpossibleSizeAreRefused)
{
    // The image is the page size times imageDpi / dpi: A4 at 96 gives 794 x 1123 pixels, while the
    // others give 1,000,000 squared, 720,000 x 480,000 and 2,000,000,000,000 pixels a side.
    const struct { QSize size; int dpi; double imageDpi; bool image; } cases[] = {
        {QSize(794, 1123), 96, 96, true},          // A4
        {QSize(1000000, 1000000), 96, 96, false},
        {QSize(90000, 60000), 1, 8, false},
        {QSize(2000, 2000), 1, 1e9, false},
    };
    for (const auto &c : cases) {
        const PageMetafile page(c.size, c.dpi);
        // Refusal shows as a null image, not as a failure of the page itself.
        EXPECT_EQ(!page.toImage(c.imageDpi).isNull(), c.image) << c.size.width() << "x" << c.size.height();
    }
}
