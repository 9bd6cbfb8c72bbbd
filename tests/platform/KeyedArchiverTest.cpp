#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

namespace {

struct Node : Coding
{
    QString name;
    qint64 port = 0;
    std::shared_ptr<Node> child;
    QList<std::shared_ptr<Node>> items;

    QString archiveClassName() const override { return "TestNode"; }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeValue(name, "name");
        coder.encodeInteger(port, "port");
        coder.encodeObject(child, "child");
        coder.encodeObjects(items, "items");
    }
    static std::shared_ptr<Node> decode(KeyedUnarchiver &coder)
    {
        if (!coder.containsValue("name"))
            return nullptr;
        auto node = std::make_shared<Node>();
        node->name = coder.decodeString("name");
        node->port = coder.decodeInteger("port");
        node->child = coder.decodeObjectOfClass<Node>("child");
        node->items = coder.decodeObjectsOfClass<Node>("items");
        return node;
    }
};

const bool registered = [] {
    KeyedUnarchiver::registerClass<Node>("TestNode");
    return true;
}();

// A node whose port was written as some other value, as a damaged or foreign archive would hold.
struct OddPortNode : Coding
{
    QVariant port;
    QString archiveClassName() const override { return "TestNode"; }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeValue(QStringLiteral("odd"), "name");
        coder.encodeValue(port, "port");
    }
};

} // namespace

TEST(KeyedArchiver, IntegersWrittenAsAnyNumberReadWithinRange)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const struct
    {
        QVariant written;
        qint64 read;
    } cases[] = {
        { 2.9, 2 },
        { -2.9, -2 },
        { 1e300, most },
        { -1e300, least },
        { 9223372036854775808.0, most },
        { -9223372036854775808.0, least },
        { std::numeric_limits<double>::infinity(), most },
        { -std::numeric_limits<double>::infinity(), least },
        { std::nan(""), 0 },
        { true, 1 },
        { QStringLiteral("12"), 0 },
    };
    for (const auto &c : cases) {
        OddPortNode odd;
        odd.port = c.written;
        const auto back = KeyedUnarchiver::unarchiveObjectOfClass<Node>(KeyedArchiver::archivedData(odd));
        ASSERT_TRUE(back) << c.written.toString().toStdString();
        EXPECT_EQ(back->port, c.read) << c.written.toString().toStdString();
    }
}

TEST(KeyedArchiver, RoundTripsNestedObjects)
{
    Node root;
    root.name = "root";
    root.port = 9100;
    root.child = std::make_shared<Node>();
    root.child->name = "child";
    root.items = {std::make_shared<Node>(), std::make_shared<Node>()};
    root.items[1]->name = "second";

    auto back = KeyedUnarchiver::unarchiveObjectOfClass<Node>(KeyedArchiver::archivedData(root));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "root");
    EXPECT_EQ(back->port, 9100);
    ASSERT_TRUE(back->child);
    EXPECT_EQ(back->child->name, "child");
    ASSERT_EQ(back->items.size(), 2);
    EXPECT_EQ(back->items[1]->name, "second");
}

TEST(KeyedArchiver, DamagedOrForeignArchivesReadAsAbsent)
{
    Node root;
    root.name = "root";
    const QByteArray good = KeyedArchiver::archivedData(root);
    for (int cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(KeyedUnarchiver::unarchiveObject(good.left(cut)), nullptr) << cut;
    EXPECT_EQ(KeyedUnarchiver::unarchiveObject("bplist00garbage"), nullptr);
    QByteArray unknown = good;
    unknown.replace("TestNode", "TestNodX");
    EXPECT_EQ(KeyedUnarchiver::unarchiveObject(unknown), nullptr);
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    KeyedUnarchiver::unarchiveObject(flipped); // must not crash, whatever it answers
}
