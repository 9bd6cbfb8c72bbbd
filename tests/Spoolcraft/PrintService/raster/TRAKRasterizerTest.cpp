#include "TRAKRasterizer.h"
#include "TRAKBitmapContext.h"
#include "TRAKRasterSlice.h"

#include "TRAKDocument.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

// A page whose row y (in points at 72 dpi, so in pixels here) is filled with the grey level y % 256,
// drawn as one rectangle a row. Counts how often it is drawn and processed.
class StripedDocument : public TRAKDocument,
                        public TRAKRasterBanding,
                        public GBContentRendering,
                        public TRAKRasterProcessing
{
public:
    int rows = 300;
    int renders = 0;
    int processed = 0;
    bool withProcessor = false;

    GBPrintInfo::Ptr printInfo() const override { return nullptr; }
    quint64 pageCount() const override { return 1; }
    GBContentRendering *contentRenderer() override { return this; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return nullptr; }
    TRAKRasterBanding *rasterBander() override { return this; }
    quint64 bandHeight() const override { return 128; }
    TRAKRasterProcessing *rasterProcessor() override { return withProcessor ? this : nullptr; }
    QSizeF pageSize() const override { return {}; }
    void setPageSize(const QSizeF &) override { }
    QString progressMessage() const override { return {}; }

    using GBContentRendering::renderPage;
    void renderPage(quint64, QPainter *painter, unsigned) override
    {
        ++renders;
        for (int y = 0; y < rows; ++y)
            painter->fillRect(QRectF(0, y, 8, 1), QColor(y % 256, 0, 255 - y % 256));
    }
    void processData(TRAKRasterData &data) override
    {
        ++processed;
        // The processor sees the band as A, R, G, B bytes: mark the blue of the first pixel.
        data.data()[3] = 7;
    }
};

QList<quint64> drain(TRAKRasterizer &rasterizer, QList<QByteArray> *rows = nullptr)
{
    QList<quint64> heights;
    while (TRAKRasterSlice *slice = rasterizer.nextRasterSlice()) {
        heights.append(slice->height());
        for (quint64 y = 0; rows && y < slice->height(); ++y)
            rows->append(QByteArray(reinterpret_cast<const char *>(slice->bytes() + y * slice->bytesPerRow()),
                qsizetype(slice->bytesPerRow())));
    }
    return heights;
}

TEST(TRAKRasterizerTest, BandsCoverThePageOnceAndEndWithNull)
{
    // 300 rows: two full bands and 44 rows; 256 rows: exactly two bands.
    for (const auto &[height, expected] :
        QList<QPair<int, QList<quint64>>> { { 300, { 128, 128, 44 } }, { 256, { 128, 128 } }, { 5, { 5 } } }) {
        StripedDocument document;
        document.rows = height;
        TRAKRasterizer rasterizer(&document, QSizeF(72, 72), QSizeF(8, height), 0);
        QList<QByteArray> rows;
        EXPECT_EQ(drain(rasterizer, &rows), expected) << height;
        EXPECT_EQ(rasterizer.rowsLeftToRender(), 0u);
        EXPECT_EQ(document.renders, expected.size());
        ASSERT_EQ(rows.size(), height);
        // Each row holds its own grey level, in R, G, B order.
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(rows[y].size(), 24);
            EXPECT_EQ(uint8_t(rows[y][0]), y % 256) << y;
            EXPECT_EQ(uint8_t(rows[y][1]), 0) << y;
            EXPECT_EQ(uint8_t(rows[y][2]), 255 - y % 256) << y;
        }
    }
}

TEST(TRAKRasterizerTest, TheBackSideTurnPutsTheBottomOfThePageFirst)
{
    StripedDocument document;
    document.rows = 200;
    const QTransform turn(-1, 0, 0, -1, 8, 200);
    TRAKRasterizer rasterizer(&document, QSizeF(72, 72), QSizeF(8, 200), 0, turn);
    QList<QByteArray> rows;
    drain(rasterizer, &rows);
    ASSERT_EQ(rows.size(), 200);
    EXPECT_EQ(uint8_t(rows[0][0]), 199);
    EXPECT_EQ(uint8_t(rows[199][0]), 0);
}

TEST(TRAKRasterizerTest, TheProcessorWorksOnEveryBandBeforePacking)
{
    StripedDocument document;
    document.withProcessor = true;
    TRAKRasterizer rasterizer(&document, QSizeF(144, 144), QSizeF(16, 300), 0);
    QList<QByteArray> rows;
    drain(rasterizer, &rows);
    EXPECT_EQ(document.processed, 3);
    // The resolution doubles every row of the page: band 0 starts at page row 0, band 1 at 64.
    EXPECT_EQ(uint8_t(rows[0][2]), 7);
    EXPECT_EQ(uint8_t(rows[128][0]), 64);
    EXPECT_EQ(uint8_t(rows[128][2]), 7);
    EXPECT_EQ(rows[0].size(), 48);
}

// Counts its work into a place that outlives it.
class CountingProcessor : public TRAKRasterProcessing
{
public:
    explicit CountingProcessor(int *count)
        : m_count(count)
    { }
    void processData(TRAKRasterData &) override { ++*m_count; }

private:
    int *m_count;
};

// Lets its processor go while drawing the first band, as an image enlarged once instead does.
class ProcessorDroppingDocument : public StripedDocument
{
public:
    std::unique_ptr<CountingProcessor> processor;
    TRAKRasterProcessing *rasterProcessor() override { return processor.get(); }
    void renderPage(quint64 page, QPainter *painter, unsigned context) override
    {
        processor.reset();
        StripedDocument::renderPage(page, painter, context);
    }
};

TEST(TRAKRasterizerTest, AProcessorLetGoWhileDrawingIsNotUsed)
{
    int processed = 0;
    ProcessorDroppingDocument document;
    document.processor = std::make_unique<CountingProcessor>(&processed);
    TRAKRasterizer rasterizer(&document, QSizeF(72, 72), QSizeF(16, 300), 0);
    QList<QByteArray> rows;
    EXPECT_EQ(drain(rasterizer, &rows), QList<quint64>({ 128, 128, 44 }));
    EXPECT_EQ(processed, 0);
    // Packed from the painter's layout: red, green, blue of row 1.
    EXPECT_EQ(uint8_t(rows[1][0]), 1);
    EXPECT_EQ(uint8_t(rows[1][2]), 254);
}

TEST(TRAKRasterizerTest, BitmapMemoryIsAlphaRedGreenBlueAndFullWidthRowsAreNotCopied)
{
    auto bitmap = TRAKBitmapContext::bitmapContextWithSize(QSize(4, 3));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bitmap->constData()), 48), QByteArray(48, '\0'));
    QPainter *painter = bitmap->beginDrawing();
    painter->fillRect(QRect(0, 0, 4, 3), QColor(10, 20, 30));
    painter->fillRect(QRect(1, 1, 1, 1), QColor(40, 50, 60));
    bitmap->endDrawing();
    const uint8_t *memory = bitmap->constData();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(memory), 4), QByteArray("\xff\x0a\x14\x1e", 4));

    const QByteArray rows = bitmap->dataForRect(QRectF(0, 1, 4, 2));
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(rows.constData()), memory + 16);
    const QByteArray pixel = bitmap->dataForRect(QRectF(1, 1, 1, 1));
    EXPECT_NE(reinterpret_cast<const uint8_t *>(pixel.constData()), memory + 20);
    EXPECT_EQ(pixel, QByteArray("\xff\x28\x32\x3c", 4));
    EXPECT_TRUE(bitmap->dataForRect(QRectF(2, 2, 4, 4)).isEmpty());
    EXPECT_FALSE(TRAKBitmapContext::bitmapContextWithSize(QSize(0, 5)));
}

} // namespace
