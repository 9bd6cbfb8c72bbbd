/*
 * Checks the order of index paths built for one section: index sets come out ascending, row lists
 * keep order and duplicates.
 */
#include "foundation/IndexPathAdditions.h"

#include <gtest/gtest.h>

using platform::IndexPath;

TEST(IndexPathAdditions, PathsOfRowsInASection)
{
    EXPECT_EQ(Additions::indexPathsWithIndexSet({ 7, 2, 4 }, 3), (QList<IndexPath> { { 2, 3 }, { 4, 3 }, { 7, 3 } }));
    EXPECT_TRUE(Additions::indexPathsWithIndexSet({}, 1).isEmpty());
    EXPECT_EQ(Additions::indexPathsWithRows({ 5, 1, 5 }, 0), (QList<IndexPath> { { 5, 0 }, { 1, 0 }, { 5, 0 } }));
}
