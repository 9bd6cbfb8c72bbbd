/*
 * Checks the title font of the printer selection item and the gap between its icon and title, on
 * phone and tablet.
 */
#include "tests/Sources/ui/UIFixture.h"

#include "Sources/printconfig/KRPrinterSelectionTabBarItem.h"
#include "platform/ui/Label.h"

namespace {

class KRPrinterSelectionTabBarItemTest : public KRUITest
{
};

} // namespace

TEST_F(KRPrinterSelectionTabBarItemTest, BoldTwentyPointTitleTwoPointsBelowTheIcon)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // The device kind is set before the item is built, so the item is already constructed for
        // it.
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        KRPrinterSelectionTabBarItem item;
        EXPECT_EQ(item.imageTitleIndent(), 2);
        EXPECT_EQ(item.titleLabel()->font(), UIBuilderOrPlain(&item)->boldListFontOfSize(20));

        // The indent is what the base lays the title out with.
        item.titleLabel()->setText(QStringLiteral("Office"));
        const qreal indented = item.sizeThatFits(QSizeF()).height();
        KRPrintSettingTabBarItemBase plain;
        plain.titleLabel()->setFont(item.titleLabel()->font());
        plain.titleLabel()->setText(QStringLiteral("Office"));
        // Both items have the same font and text, so their heights differ only by the two indents.
        // A base indent of 5 would give 2 - 5 = -3.
        EXPECT_EQ(indented - plain.sizeThatFits(QSizeF()).height(), 2 - plain.imageTitleIndent());
    }
}
