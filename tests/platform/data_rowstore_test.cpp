// The compact row store: values come back as they went in, whatever mix of
// kinds a column holds.

#include "platform/data/rowstore.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(RowStore, ColumnsKeepTheirValuesAcrossKindsAndNulls)
{
    // Each column: the values appended, top to bottom.
    const QList<QVariantList> columns = {
        {QVariant(), QVariant(), 5, qint64(1) << 40},                          // nulls before the first value
        {19, 19.5, QVariant(), 7},                                                // SQLite NUMERIC: ints and floats
        {QStringLiteral("a"), QString(), QStringLiteral("ééé"), QStringLiteral("ĳs € 😀")}, // Latin-1 and wider texts
        {QStringLiteral("tekst"), 12, QDate(2026, 7, 1), QByteArray("\x00\x01", 2)}, // mixed: kept as variants
        {QVariant(), QVariant(), QVariant(), QVariant()},
    };
    TRowStore store;
    store.setColumnCount(columns.size());
    for (int row = 0; row < 4; ++row)
        for (const QVariantList &col : columns)
            store.append(col.at(row));
    ASSERT_EQ(store.rowCount(), 4);

    const QList<QVariantList> expected = {
        {QVariant(), QVariant(), qint64(5), qint64(1) << 40},
        {19.0, 19.5, QVariant(), 7.0},
        {QStringLiteral("a"), QString(QLatin1String("")), QStringLiteral("ééé"), QStringLiteral("ĳs € 😀")},
        {QStringLiteral("tekst"), 12, QDate(2026, 7, 1), QByteArray("\x00\x01", 2)},
        {QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (int c = 0; c < expected.size(); ++c) {
        for (int r = 0; r < 4; ++r) {
            const QVariant want = expected.at(c).at(r);
            const QVariant got = store.value(r, c);
            EXPECT_EQ(got.isNull(), want.isNull()) << c << "," << r;
            EXPECT_EQ(store.isNull(r, c), want.isNull()) << c << "," << r;
            if (!want.isNull())
                EXPECT_EQ(got, want) << c << "," << r << " " << got.toString().toStdString();
        }
    }
}

TEST(RowStore, ManyRowsAndLongTexts)
{
    TRowStore store;
    store.setColumnCount(2);
    QString big(9 * 1024 * 1024, QLatin1Char('q')); // larger than one text block
    big[7] = QChar(0x20AC);
    for (int i = 0; i < 100000; ++i) {
        store.append(i);
        store.append(i == 50000 ? big : QStringLiteral("r%1").arg(i));
    }
    EXPECT_EQ(store.rowCount(), 100000);
    EXPECT_EQ(store.value(99999, 0).toLongLong(), 99999);
    EXPECT_EQ(store.value(49999, 1).toString(), QStringLiteral("r49999"));
    EXPECT_EQ(store.value(50000, 1).toString(), big);
    EXPECT_EQ(store.value(50001, 1).toString(), QStringLiteral("r50001"));
    EXPECT_GT(store.bytesUsed(), size_t(big.size()) * 2);
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
}

} // namespace
