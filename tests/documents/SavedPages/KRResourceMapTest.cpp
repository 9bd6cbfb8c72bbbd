/*
 * Checks how a resource map collects saved resources, finds them by local path and writes them out
 * as XML. Infos are created, filled in and added to the map, then the lookup and the XML are
 * compared with what went in, so the long string also fixes the order of entries and the escaping
 * of addresses.
 */
#include "documents/SavedPages/KRHTMLInfo.h"

#include <gtest/gtest.h>

TEST(KRResourceMapTest, MembersLookupsAndXML)
{
    EXPECT_EQ(KRResourceInfo::create(QUrl("http://a/x.png"), QString(), "image/png"), nullptr);
    EXPECT_EQ(KRResourceInfo::create(QUrl(), "resources/x.png", "image/png"), nullptr);
    KRResourceMap map;
    EXPECT_EQ(
        map.XMLRepresentation(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resourcemap></resourcemap>"));

    auto a = KRResourceInfo::create(QUrl("http://a/x.png?p=1&q=2"), "resources/a.png", "image/png");
    auto b = KRResourceInfo::create(QUrl("http://a/x.png?p=1&q=2"), "resources/b.css", "text/css");
    b->setCharset("utf-8");
    // The range located at NotFound is dropped, so two additions leave one range.
    a->addRange(KRRange::rangeWithLocation(KRRange::NotFound, 3));
    a->addRange(KRRange::rangeWithLocation(10, 15));
    EXPECT_EQ(a->ranges().size(), 1);
    EXPECT_TRUE(a->isEqual(*b));
    map.addResourceInfo(a);
    map.addResourceInfo(a);
    map.addResourceInfo(b);
    map.addResourceInfo(nullptr);
    // Four additions leave two entries: the repeated pointer and the null are ignored. b stays
    // although it equals a, so equality is not what decides a duplicate.
    EXPECT_EQ(map.resourcesInfo().size(), 2);
    EXPECT_EQ(map.resourceForLocalPath("resources/a.png"), a);
    EXPECT_EQ(map.resourceForLocalPath("resources/A.png"), nullptr);
    EXPECT_EQ(map.XMLRepresentation(),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resourcemap>"
                   "<resource type=\"image/png\"><sourceuri>http://a/x.png?p=1&amp;q=2</sourceuri>"
                   "<localuri>resources/a.png</localuri></resource>"
                   "<resource type=\"text/css\" charset=\"utf-8\"><sourceuri>http://a/x.png?p=1&amp;q=2</sourceuri>"
                   "<localuri>resources/b.css</localuri></resource></resourcemap>"));

    // Copies of a saved page share its map.
    auto page = std::make_shared<KRHTMLInfo>();
    const auto copy = std::static_pointer_cast<KRHTMLInfo>(page->copy());
    page->resourceMap()->addResourceInfo(a);
    EXPECT_EQ(copy->resourceMap()->resourcesInfo().size(), 1);
}
