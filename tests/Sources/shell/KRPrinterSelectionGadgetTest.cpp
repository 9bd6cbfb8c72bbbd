/*
 * Checks the gadget that puts the printer button on the home screen: its place, when it refreshes,
 * and what a tap or a selection does. The fixture installs a printers interface whose counting
 * buttons tell the tests what the gadget did to them. Tests drive the gadget through its holder,
 * through printers manager callbacks called by hand, or through a control event. The last test
 * does without the fixture and gets the plain placeholder button instead.
 */
#include "GadgetTestSupport.h"

#include "Sources/shell/KRPrinterSelectionGadget.h"
#include "Sources/shell/KRPrinterSelectionGadgetsHolder.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "MainQueue.h"

#include <gtest/gtest.h>

using namespace gadgettest;

namespace {

class KRPrinterSelectionGadgetTest : public ::testing::Test
{
protected:
    // The newest button the interface has made, or null while there is none, which is why tests
    // assert on it before the first use.
    CountingPrinterButton *button() const { return printersUI.buttons.isEmpty() ? nullptr : printersUI.buttons.last(); }

    // A member, so each test starts with its own list of buttons and the interface lasts until the
    // test ends.
    ScopedPrintersUI printersUI;
};

} // namespace

TEST_F(KRPrinterSelectionGadgetTest, BandIsCentredNearTheTopOfTheArea)
{
    auto holder = KRPrinterSelectionGadgetsHolder::gadgetsHolder();
    auto gadget = holder->gadgetForClass<KRPrinterSelectionGadget>();
    ASSERT_NE(gadget, nullptr);
    holder->view()->setFrame(QRectF(0, 0, 768, 170));
    holder->layoutGadgets();
    // The band of 670 x 80 is centred across, (768 - 670) / 2 = 49, but sits 13 below the top
    // instead of halfway down.
    EXPECT_EQ(gadget->view()->frame(), QRectF(49, 13, 670, 80));
    EXPECT_EQ(gadget->view()->autoresizingMask(),
        unsigned(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin | platform::ui::FlexibleTopMargin
            | platform::ui::FlexibleBottomMargin));

    // The button: as wide as its texts need, never taller than the band.
    ASSERT_NE(button(), nullptr);
    // The fitted height of 120 is cut to the band's 80, while the width of 500 is kept and
    // centred: (670 - 500) / 2 = 85.
    button()->fitted = QSizeF(500, 120);
    gadget->layoutViews();
    EXPECT_EQ(button()->frame(), QRectF(85, 0, 500, 80));

    // The sidebar has no printer button.
    holder->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    EXPECT_TRUE(holder->gadgets().isEmpty());
    // The gadget is only left out of the list: the holder still returns the same object when asked
    // by class.
    EXPECT_EQ(holder->gadgetForClass<KRPrinterSelectionGadget>(), gadget);
}

TEST_F(KRPrinterSelectionGadgetTest, ButtonFollowsOnlyTheCurrentPrinter)
{
    GBPrintersManager printers;
    const auto current = printers.registerPrintService(rasterService("P1"));
    const auto other = printers.registerPrintService(rasterService("P2"));
    testsupport::flushMainQueue();
    printers.setCurrentPrinter(current);

    KRPrinterSelectionGadget gadget;
    // Called for its effect alone: the button must exist before the counts below are read.
    gadget.view();
    ASSERT_NE(button(), nullptr);
    // Later checks count from here, so it does not matter how many updates the setup itself
    // caused.
    const int shown = button()->updates;
    EXPECT_GE(shown, 1);

    // The callbacks are called directly, with a local manager, so each update can be traced to one
    // call. Those for the other printer must leave the count unchanged.
    gadget.printersManagerPrinterAvailabilityDidChange(&printers, other, 2);
    gadget.printersManagerPrinterAttributesDidChange(&printers, other, std::nullopt);
    EXPECT_EQ(button()->updates, shown);
    gadget.printersManagerPrinterAvailabilityDidChange(&printers, current, 2);
    gadget.printersManagerPrinterAttributesDidChange(&printers, current, QVariantMap());
    EXPECT_EQ(button()->updates, shown + 2);
    // The change of the current printer refreshes the button too, although the printer passed
    // first is the other one.
    gadget.printersManagerCurrentPrinterDidChange(&printers, other, current, 2);
    EXPECT_EQ(button()->updates, shown + 3);
    // The button shows the default manager's printer.
    EXPECT_EQ(button()->shown, GBPrintersManager::defaultManager().currentPrinter());
}

TEST_F(KRPrinterSelectionGadgetTest, GadgetJoinsThePrintersManagerForItsLife)
{
    auto &manager = GBPrintersManager::defaultManager();
    // Other delegates may already be registered, so the end of the test compares with this count
    // and not with zero.
    const auto before = manager.delegates().size();
    {
        // The inner scope destroys the gadget before the last check, which fails if the manager
        // still holds its pointer.
        KRPrinterSelectionGadget gadget;
        gadget.view();
        EXPECT_TRUE(manager.delegates().contains(&gadget));
    }
    EXPECT_EQ(manager.delegates().size(), before);
}

TEST_F(KRPrinterSelectionGadgetTest, TapAsksForThePrintersSheet)
{
    auto gadget = KRPrinterSelectionGadget::gadget();
    ScopedGadgetDelegate home(gadget);
    gadget->view();
    button()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    // Comparing the whole list also proves that the tap made no second request.
    EXPECT_EQ(home.calls, QStringList { "pseudo-modal" });

    // Selected, the button holds its highlight; the view itself stays clear.
    gadget->setSelected(true);
    EXPECT_TRUE(button()->isForceHighlighted());
    EXPECT_EQ(gadget->view()->backgroundColor().alpha(), 0);
}

// TEST instead of TEST_F: without the fixture no printers interface is installed, which is the
// condition being tested.
TEST(KRPrinterSelectionGadgetPlainTest, WithoutThePrintersInterfaceTheButtonIsPlainAndOpensNothing)
{
    auto gadget = KRPrinterSelectionGadget::gadget();
    ScopedGadgetDelegate home(gadget);
    gadget->view();
    auto *plain = dynamic_cast<KRHomePrinterPlaceholderButton *>(gadget->printerSelectionButton());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->currentTitle().isEmpty());
    // Called directly, so the silence of the delegate comes from selectPrinter itself and not from
    // a tap that missed.
    gadget->selectPrinter();
    EXPECT_TRUE(home.calls.isEmpty());
}
