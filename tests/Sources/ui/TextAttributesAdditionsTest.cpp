/*
 * Checks that text attributes are stored under keys chosen by the system version, and that a table
 * section mirrors an objects list. Setters and getters look the version up on each call, so a map
 * has to be read under the version it was written for.
 */
#include "Sources/ui/TextAttributesAdditions.h"
#include "Sources/ui/KRObjectsListTableViewSection.h"

#include "foundation/KRObjectsListBase.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

namespace {

// Restores the system version a test changes.
class TextAttributesAdditionsTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::Device::current().setSystemVersion(saved); }
    // Captured when the fixture is constructed, before a test can switch versions.
    QString saved = platform::Device::current().systemVersion();
};

class FixedList : public KRObjectsListBase<QString>
{
public:
    explicit FixedList(QList<QString> items)
        : items(std::move(items))
    { }
    // Copies items into the list's own storage, so editing items shows up only after a rebuild.
    bool rebuildList() override
    {
        mutableObjects() = items;
        return true;
    }
    QList<QString> items;
};

} // namespace

TEST_F(TextAttributesAdditionsTest, KeysFollowTheSystemVersion)
{
    using namespace TextAttributesAdditions;
    // Made bold to differ from a default QFont, so the comparison further down proves that this
    // font was stored.
    QFont bold;
    bold.setBold(true);

    platform::Device::current().setSystemVersion(QStringLiteral("6.1"));
    QVariantMap legacy;
    setFont(legacy, bold);
    setTextColor(legacy, Qt::red);
    setShadowColor(legacy, Qt::gray);
    EXPECT_EQ(legacy.keys(),
        (QStringList { "UITextAttributeFont", "UITextAttributeTextColor", "UITextAttributeTextShadowColor" }));
    EXPECT_EQ(shadowColor(legacy), QColor(Qt::gray));

    platform::Device::current().setSystemVersion(QStringLiteral("7.0"));
    QVariantMap current;
    setFont(current, bold);
    setTextColor(current, Qt::red);
    setShadowColor(current, Qt::gray);
    setShadowColor(current, Qt::black);
    // keys() is sorted, not in insertion order, so NSColor comes before NSFont. Setting the shadow
    // twice still leaves one NSShadow entry.
    EXPECT_EQ(current.keys(), (QStringList { "NSColor", "NSFont", "NSShadow" }));
    EXPECT_EQ(font(current), bold);
    EXPECT_EQ(textColor(current), QColor(Qt::red));
    EXPECT_EQ(shadowColor(current), QColor(Qt::black));
    EXPECT_FALSE(font(legacy).has_value()); // read with this version's key

    // An empty optional or an invalid colour removes the entry instead of storing a blank one.
    setFont(current, std::nullopt);
    setTextColor(current, QColor());
    setShadowColor(current, QColor());
    EXPECT_TRUE(current.isEmpty());
}

TEST_F(TextAttributesAdditionsTest, ObjectsListSectionHasARowPerObject)
{
    auto list = std::make_shared<FixedList>(QList<QString> { "a", "b", "c" });
    KRObjectsListTableViewSection<QString> section(list);
    EXPECT_EQ(section.objectsList(), list);
    EXPECT_EQ(section.numberOfRows(), 3u);
    // Drops "c" from the source; the section counts 2 rows once refresh() has rebuilt the list.
    list->items.removeLast();
    list->refresh();
    EXPECT_EQ(section.numberOfRows(), 2u);
    // A section without a list is valid and has no rows.
    EXPECT_EQ(KRObjectsListTableViewSection<QString>(nullptr).numberOfRows(), 0u);
}
