/*
 * Checks that an ordered dictionary lists keys in the order they were first set, through
 * replacement, removal and lookups of missing keys.
 */
#include "foundation/KROrderedDictionary.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

TEST(KROrderedDictionary, KeysKeepTheOrderTheyWereFirstSetIn)
{
    KROrderedDictionary<QString, int> dictionary(4);
    dictionary.setObject(1, "x");
    dictionary.setObject(2, "y");
    dictionary.setObject(3, "z");
    // Replaces the value but keeps x in first place.
    dictionary.setObject(10, "x");
    EXPECT_EQ(dictionary.keyEnumerator(), QStringList({"x", "y", "z"}));
    EXPECT_EQ(dictionary.allValues(), QList<int>({10, 2, 3}));
    EXPECT_EQ(dictionary.objectForKey("x"), 10);
    EXPECT_EQ(dictionary.count(), 3);

    dictionary.removeObjectForKey("y");
    // Removal forgot the old place, so y returns at the end.
    dictionary.setObject(4, "y");
    EXPECT_EQ(dictionary.keyEnumerator(), QStringList({"x", "z", "y"}));
    dictionary.removeObjectForKey("missing");
    EXPECT_EQ(dictionary.count(), 3);
    // A missing key yields int's default, so only contains() tells it from a stored 0.
    EXPECT_EQ(dictionary.objectForKey("missing"), 0);
    EXPECT_FALSE(dictionary.contains("missing"));
}
