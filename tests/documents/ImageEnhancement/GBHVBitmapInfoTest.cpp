/*
 * Checks how a bitmap description is derived from a size, an alpha code and an optional row
 * length, and which fields count in comparison, hashing and the text form. The derived values feed
 * one another: the alpha code sets the pixel depth, depth and width set the row length, and rows
 * times height give the image size.
 */
#include "documents/ImageEnhancement/GBHVBitmapInfo.h"

#include <gtest/gtest.h>

TEST(GBHVBitmapInfo, AlphaInfoDecidesThePixelLayout)
{
    struct Case
    {
        uint32_t alphaInfo;
        int bitsPerPixel;
        int32_t colorFormat;
        int32_t byteOrder;
        std::size_t bytesPerRow;
    };
    // The size below is cut, not rounded, to 10 x 6, so a row takes 10 * 3 = 30 or 10 * 4 = 40
    // bytes. Code 7 has no pixel depth, yet its row length is still 40.
    const Case cases[] = {
        { 0, 24, kHVColorFormatRGB, kHVByteOrderLittleEndian, 30 },
        { 1, 32, kHVColorFormatBGRA, kHVByteOrderBigEndian, 40 },
        { 3, 32, kHVColorFormatBGRA, kHVByteOrderBigEndian, 40 },
        { 5, 32, kHVColorFormatBGRA, kHVByteOrderBigEndian, 40 },
        { 2, 32, kHVColorFormatARGB, kHVByteOrderLittleEndian, 40 },
        { 4, 32, kHVColorFormatARGB, kHVByteOrderLittleEndian, 40 },
        { 6, 32, kHVColorFormatARGB, kHVByteOrderLittleEndian, 40 },
        { 7, 0, kHVColorFormatUnset, kHVByteOrderLittleEndian, 40 },
    };
    for (const Case &test : cases) {
        const GBHVBitmapInfo info(QSizeF(10.9, 6.2), test.alphaInfo);
        EXPECT_EQ(info.size(), QSizeF(10, 6)) << test.alphaInfo;
        EXPECT_EQ(info.bitsPerPixel(), test.bitsPerPixel) << test.alphaInfo;
        EXPECT_EQ(info.bitmapInfo()->colorFormat, test.colorFormat) << test.alphaInfo;
        EXPECT_EQ(info.bitmapInfo()->byteOrder, test.byteOrder) << test.alphaInfo;
        EXPECT_EQ(info.bytesPerRow(), test.bytesPerRow) << test.alphaInfo;
        EXPECT_EQ(info.imageSize(), test.bytesPerRow * 6) << test.alphaInfo;
        EXPECT_EQ(info.alphaInfo(), test.alphaInfo);
    }

    // A given row length replaces the computed 40 bytes, and the image size follows it: 64 * 6 =
    // 384.
    const GBHVBitmapInfo padded(QSizeF(10, 6), 2, 64);
    EXPECT_EQ(padded.bytesPerRow(), 64u);
    EXPECT_EQ(padded.imageSize(), 384u);

    // Without arguments the byte order is native, unlike code 7 above, which also has no colour
    // format but reports little endian.
    const GBHVBitmapInfo unset;
    EXPECT_EQ(unset.bitmapInfo()->structSize, 48u);
    EXPECT_EQ(unset.bitmapInfo()->colorFormat, kHVColorFormatUnset);
    EXPECT_EQ(unset.bitmapInfo()->byteOrder, kHVByteOrderNative);
    EXPECT_EQ(unset.bitsPerPixel(), 0);
}

TEST(GBHVBitmapInfo, EqualityIgnoresAlphaInfo)
{
    GBHVBitmapInfo a(QSizeF(8, 8), 2);
    GBHVBitmapInfo b(QSizeF(8, 8), 2);
    // Codes 2 and 4 share one layout, so only the code itself now differs. Equal descriptions must
    // also hash alike.
    b.setAlphaInfo(4);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == GBHVBitmapInfo(QSizeF(8, 8), 1));
    // Differs in the row length alone, 64 instead of 32 bytes.
    EXPECT_FALSE(a == GBHVBitmapInfo(QSizeF(8, 8), 2, 64));

    const QString text = a.description();
    // Start and end are checked apart, because the test cannot know the hexadecimal number between
    // them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("GBHVBitmapInfo <0x"))) << text.toStdString();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("{\n\twidth: 8,\n\theight: 8,\n\tbits per pixel: 32,\n\tbytes per row: 32,\n\t"
                                     "image size: 256,\n\tcolor format: ARGB32,\n\tbytes order: little endian\n}")))
        << text.toStdString();
}
