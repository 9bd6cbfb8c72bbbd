#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QSize>
#include <QtCore/QTimeZone>

using namespace platform;

namespace {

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
        EXPECT_EQ(map.value("list").toList().value(2).toMap().value("three").toLongLong(), 3);
    }
}

TEST(PropertyList, RejectsDamagedInputAndUnwritableValues)
{
    EXPECT_FALSE(PropertyList::read(QByteArray()).has_value());
    EXPECT_FALSE(PropertyList::read("not a property list").has_value());
    QByteArray binary = PropertyList::write(sample(), PropertyList::Format::Binary);
    EXPECT_FALSE(PropertyList::read(binary.left(binary.size() / 2)).has_value());
    EXPECT_TRUE(PropertyList::write(QVariant::fromValue(QSize(1, 2))).isEmpty());
}
