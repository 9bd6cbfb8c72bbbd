/*
 * Writes a dictionary with many kinds of value as a property list and reads it back, then feeds
 * the reader input it must refuse. Failure has no error object here: read gives an empty optional
 * and write gives an empty byte array. The reader is not told the format, so it has to recognise
 * XML and binary from the bytes alone.
 */
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QSize>
#include <QtCore/QTimeZone>

using namespace platform;

namespace {

// Values picked for what a format could lose. 1 << 40 does not fit in 32 bits, and 0.1875 is 3/16,
// exact in binary. The name needs escaping in XML; its literal is split because the c of "cher"
// would otherwise be read as part of the hex escape. The bytes carry an explicit length of 3,
// since they begin with a NUL.
QVariantMap sample()
{
    return QVariantMap{
        {"flag", true},
        {"count", qint64(-42)},
        {"big", qint64(1) << 40},
        {"ratio", 0.1875},
        {"name", QString::fromUtf8("b\xc3\xbc" "cher & <co>")},
        {"bytes", QByteArray("\x00\x01\xff", 3)},
        {"when", QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), QTimeZone::utc())},
        {"list", QVariantList{1, "two", QVariantMap{{"three", 3}}}},
    };
}

} // namespace

TEST(PropertyList, RoundTripsEveryTypeInBothFormats)
{
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        const QByteArray bytes = PropertyList::write(sample(), format);
        // An empty array means the write failed; stopping here keeps that apart from a reading
        // error.
        ASSERT_FALSE(bytes.isEmpty());
        const auto back = PropertyList::read(bytes);
        ASSERT_TRUE(back.has_value());
        const QVariantMap map = back->toMap();
        EXPECT_EQ(map.value("flag").toBool(), true);
        EXPECT_EQ(map.value("count").toLongLong(), -42);
        EXPECT_EQ(map.value("big").toLongLong(), qint64(1) << 40);
        EXPECT_DOUBLE_EQ(map.value("ratio").toDouble(), 0.1875);
        EXPECT_EQ(map.value("name").toString(), sample().value("name").toString());
        EXPECT_EQ(map.value("bytes").toByteArray(), QByteArray("\x00\x01\xff", 3));
        EXPECT_EQ(map.value("when").toDateTime(), sample().value("when").toDateTime());
        // Index 2 is the dictionary after 1 and "two", so this reaches a value nested two
        // containers deep.
        EXPECT_EQ(map.value("list").toList().value(2).toMap().value("three").toLongLong(), 3);
    }
}

TEST(PropertyList, RejectsDamagedInputAndUnwritableValues)
{
    EXPECT_FALSE(PropertyList::read(QByteArray()).has_value());
    EXPECT_FALSE(PropertyList::read("not a property list").has_value());
    QByteArray binary = PropertyList::write(sample(), PropertyList::Format::Binary);
    // A binary list ends with the trailer that locates its objects, so the first half alone has
    // lost it.
    EXPECT_FALSE(PropertyList::read(binary.left(binary.size() / 2)).has_value());
    // QSize has no counterpart among property list types, so nothing at all is written.
    EXPECT_TRUE(PropertyList::write(QVariant::fromValue(QSize(1, 2))).isEmpty());
}

TEST(PropertyList, BinaryStringsWithANulInsideReadAsNothingRatherThanAbort)
{
    // One-entry dictionaries: a key "a\0b"; a value "x\0y"; a value "é\0" in UTF-16; and a plain
    // value for comparison. The library takes the first three and then aborts when they are read.
    const char *const refused[] = {
        "62706c6973743030d10102536100621001080b0f0000000000000101000000000000000300000000000000000000000000000011",
        "62706c6973743030d10102516b53780079080b0d0000000000000101000000000000000300000000000000000000000000000011",
        "62706c6973743030d10102516b6200e90000080b0d0000000000000101000000000000000300000000000000000000000000000012",
    };
    for (const char *hex : refused)
        EXPECT_FALSE(PropertyList::read(QByteArray::fromHex(hex)).has_value()) << hex;
    // The XML reader takes raw NUL bytes into keys and strings alike.
    const QByteArray nul(1, '\0');
    // nul is a byte array of length 1, so joining it adds a real zero byte; the same byte in a C
    // string would end the text there.
    for (const QByteArray &entry :
        { "<key>a" + nul + "b</key><string>v</string>", "<key>k</key><string>x" + nul + "y</string>" }) {
        const QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entry + "</dict></plist>";
        // Shown as hex because the raw text would be cut at its NUL in the failure message.
        EXPECT_FALSE(PropertyList::read(xml).has_value()) << xml.toHex().constData();
    }
    // The same one-entry shape without a NUL is accepted, so the refusals above are not due to the
    // hand-made layout.
    const auto plain = PropertyList::read(QByteArray::fromHex(
        "62706c6973743030d10102516b5466696e65080b0d0000000000000101000000000000000300000000000000000000000000000012"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->toMap().value("k").toString(), "fine");
}
