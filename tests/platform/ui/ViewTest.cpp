#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(ViewTest, FlexibleWidthKeepsMarginsOnResize)
{
    View parent(QRectF(0, 0, 300, 200));
    auto *child = new View(QRectF(20, 10, 260, 40));
    child->setAutoresizingMask(FlexibleWidth);
    parent.addSubview(child);
    parent.setFrame(QRectF(0, 0, 500, 200));
    EXPECT_EQ(child->frame(), QRectF(20, 10, 460, 40));
}
