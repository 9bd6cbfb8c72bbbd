/*
 * Exercises two groups of list helpers: sorted insertion driven by a three-way comparison, and
 * functions that answer questions about a list or build a new one from it. The sorted part builds
 * its lists through insertObject alone, so each insertion relies on the order the previous ones
 * left. The derived part contrasts comparison by value, used for filtering and index lookup, with
 * comparison by pointer, used for the identity checks.
 */
#include "foundation/ArrayAdditions.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a negative, zero or positive order. It compares instead of subtracting, so large values
// of opposite sign cannot overflow.
int byNumber(int a, int b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// The comparison looks at key alone; tag tells apart items whose keys are equal.
struct Item
{
    int key;
    QString tag;
};

} // namespace

TEST(ArrayAdditions, SortedInsertionKeepsTheOrder)
{
    QList<int> list;
    EXPECT_EQ(AddingObjects::objectIndex(list, 5, byNumber), 0);
    EXPECT_EQ(AddingObjects::insertObject(list, 5, byNumber), 0);
    // With 5 already present, this mix makes insertions land at the front (1, 0), at the end (9,
    // 10) and in between.
    for (int value : { 9, 1, 7, 3, 10, 0, 6, 2, 8, 4 })
        AddingObjects::insertObject(list, value, byNumber);
    EXPECT_EQ(list, (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ(AddingObjects::objectIndex(list, 11, byNumber), 11); // goes last
    EXPECT_EQ(AddingObjects::objectIndex(list, -1, byNumber), 0);
    EXPECT_EQ(AddingObjects::objectIndex(list, 7, byNumber), 7);

    // An object comparing the same as elements lands next to one of them.
    QList<std::shared_ptr<Item>> items;
    const auto byKey
        = [](const std::shared_ptr<Item> &a, const std::shared_ptr<Item> &b) { return byNumber(a->key, b->key); };
    for (int key : { 1, 3, 3, 3, 5 })
        AddingObjects::insertObject(items, std::make_shared<Item>(Item { key, "old" }), byKey);
    const qsizetype at = AddingObjects::insertObject(items, std::make_shared<Item>(Item { 3, "new" }), byKey);
    EXPECT_EQ(items.at(at)->tag, "new");
    EXPECT_EQ(items.size(), 6);
    for (qsizetype i = 1; i < items.size(); ++i)
        EXPECT_LE(items.at(i - 1)->key, items.at(i)->key);
    // With keys 1 and 5 at the ends, a new 3 can land only at index 1 to 4 of the six, so both
    // neighbours exist and neither at() runs out of range.
    EXPECT_TRUE(items.at(at - 1)->key == 3 || items.at(at + 1)->key == 3);
}

TEST(ArrayAdditions, DerivedLists)
{
    const QList<QString> list { "a", "b", "a", "c" };
    // Both copies of "a" are kept in their order; "x" matches nothing and adds nothing.
    EXPECT_EQ(DerivingNewArray::arrayByFilteringObjectsFromArray(list, std::optional<QList<QString>>({ "a", "x" })),
        (QList<QString> { "a", "a" }));
    // No filter at all differs from a filter that matches nothing: the whole list comes back.
    EXPECT_EQ(DerivingNewArray::arrayByFilteringObjectsFromArray(list, std::optional<QList<QString>>()), list);
    EXPECT_EQ(DerivingNewArray::arrayByRemovingObjectsFromArray(list, { "a", "x" }), (QList<QString> { "b", "c" }));
    // Each object yields its first index only: "a" is at 0 and 2 but gives 0, "c" gives 3, and the
    // absent "x" gives none.
    EXPECT_EQ(DerivingNewArray::indexesOfObjects(list, { "c", "a", "x" }), (std::set<qsizetype> { 0, 3 }));
    EXPECT_TRUE(DerivingNewArray::indexesOfObjects(list, {}).empty());
}

TEST(ArrayAdditions, IdentityIsNotEquality)
{
    const auto one = std::make_shared<QString>("same");
    const auto other = std::make_shared<QString>("same");
    const QList<std::shared_ptr<QString>> list { one, one };
    const QList<std::shared_ptr<QString>> sameObjects { one, one };
    // The second element has the same text as in list but is another object, which is enough to
    // make the lists not identical.
    const QList<std::shared_ptr<QString>> equalObjects { one, other };
    const QList<std::shared_ptr<QString>> empty;

    EXPECT_TRUE(DerivingNewArray::isIdenticalToArray(list, &sameObjects));
    EXPECT_FALSE(DerivingNewArray::isIdenticalToArray(list, &equalObjects));
    EXPECT_FALSE(DerivingNewArray::isIdenticalToArray(list, &empty));
    // A null list counts as an empty one: it differs from list here but matches empty below. The
    // cast gives the null pointer a list type.
    EXPECT_FALSE(DerivingNewArray::isIdenticalToArray(list, static_cast<decltype(&empty)>(nullptr)));
    EXPECT_TRUE(DerivingNewArray::isIdenticalToArray(empty, &empty));
    EXPECT_TRUE(DerivingNewArray::isIdenticalToArray(empty, static_cast<decltype(&empty)>(nullptr)));

    EXPECT_TRUE(DerivingNewArray::containsObjectIdenticalTo(equalObjects, other));
    EXPECT_FALSE(DerivingNewArray::containsObjectIdenticalTo(list, other));
    int a = 1, b = 1;
    // Raw pointers work as well; a and b both hold 1, so only their addresses can tell them apart.
    EXPECT_TRUE(DerivingNewArray::containsObjectIdenticalTo(QList<int *> { &a }, &a));
    EXPECT_FALSE(DerivingNewArray::containsObjectIdenticalTo(QList<int *> { &a }, &b));
}
