/*
 * Builds a set from three modes and checks which of them each filter keeps and in what order. The
 * modes are local variables and are compared by address, so subsets must refer to these same
 * objects and must not delete them.
 */
#include "ModeSet.h"
#include "PrintMode.h"
#include "TestFamily.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeSetTest, SubsetsKeepTheOrderAndNeverOwnTheModes)
{
    trak::PrintMode a = traktest::PlainMode(0, 0, 2);
    trak::PrintMode b = traktest::PlainMode(1, 2, 2);
    trak::PrintMode c = traktest::PlainMode(0, 2, 0);
    c.m_fontCapable = 0;
    c.m_compatiblePens[1] = 0;
    trak::ModeSet all;
    all.Append(&a);
    all.Append(&b);
    all.Append(&c);

    auto photo = all.MediaSubset(2);
    ASSERT_EQ(photo->Size(), 2u);
    EXPECT_EQ(photo->At(0), &b);
    EXPECT_EQ(photo->At(1), &c);
    EXPECT_EQ(all.QualitySubset(0)->Size(), 2u);
    EXPECT_EQ(all.ColorCompatibleSubset(0)->First(), &c);
    EXPECT_EQ(all.FontCapableSubset()->Size(), 2u);
    EXPECT_EQ(all.PenCompatibleSubset(0)->First(), &c);
    EXPECT_EQ(all.PenCompatibleSubset(7)->Size(), 0u);
    EXPECT_EQ(all.Head()->Size(), 1u);
    EXPECT_EQ(trak::ModeSet(&all).Size(), 3u);
    // An index past the end gives null.
    EXPECT_EQ(all.At(3), nullptr);
}

} // namespace
