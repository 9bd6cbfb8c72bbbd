/*
 * Tests the arithmetic that splits an area into gadget cells, then gadgets and holders working
 * together on real views. A holder is itself a gadget: its gadgets are its sub-controllers, and it
 * is their delegate. Style changes, layout and dismissals therefore travel down the tree, while
 * requests climb from delegate to delegate until one accepts or the top is reached. The fakes log
 * calls as strings or counters, and the tests compare those logs, view frames and list contents.
 */
#include "GadgetTestSupport.h"

#include "Sources/shell/KRGadgetsLayout.h"
#include "Sources/shell/KRGadgetsManager.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gadgettest;
using platform::ui::View;

namespace {

std::shared_ptr<RecordingGadget> newRecordingGadget(bool visible = true)
{
    auto gadget = std::make_shared<RecordingGadget>();
    gadget->visible = visible;
    return gadget;
}

// A holder whose cells are fixed 40-point squares in one column, whatever its size.
class FixedColumnGadgetsHolder : public KRGadgetsHolder
{
public:
    using KRGadgetsHolder::KRGadgetsHolder;
    // The three overrides replace the values a holder would otherwise work out from its style and
    // size, so a test can tell whether layout and preferred size really go through them.
    QSizeF gadgetSizeForSize(const QSizeF &) const override { return QSizeF(40, 40); }
    bool isVerticalLayoutForSize(const QSizeF &) const override { return true; }
    // The order is left, top, right, bottom, so the first cell starts at (5, 7).
    QMarginsF contentEdgeInsets() const override { return QMarginsF(5, 7, 0, 0); }
};

} // namespace

// One row of the layout table: style, offered size, insets and visible count go in; cell size,
// direction and preferred size must come out.
struct GadgetCellCase
{
    int style;
    QSizeF size;
    QMarginsF insets;
    int visible;
    QSizeF cell;
    bool vertical;
    QSizeF preferred;
};

// A full-style cell takes the width left by the insets, divided by the visible count and rounded,
// and the height left by the insets. A 300 x 900 holder with insets 10, 5, 10, 15 and two gadgets
// gives (300 - 20) / 2 = 140 by 900 - 20 = 880.
TEST(KRGadgetsLayoutTest, CellSizeDirectionAndPreferredSize)
{
    const QMarginsF none;
    // A sidebar cell is a square on the shorter side, so 60 x 700 and 300 x 60 both give 60 x 60.
    // The preferred size multiplies the cell by the count along the direction and is then capped:
    // two cells of 51 make 102, but 101 is offered, so 101 is expected.
    const GadgetCellCase cases[] = {
        { KRGadgetRepresentationStyleFull, { 1000, 200 }, none, 4, { 250, 200 }, false, { 1000, 200 } },
        // 333.33 rounds to 333; the row is then one point short of the width.
        { KRGadgetRepresentationStyleFull, { 1000, 200 }, none, 3, { 333, 200 }, false, { 999, 200 } },
        // Halves round away from zero: (101 - 0) / 2 = 50.5.
        { KRGadgetRepresentationStyleFull, { 101, 50 }, none, 2, { 51, 50 }, false, { 101, 50 } },
        // Insets (left, top, right, bottom) narrow the cells; a tall full-style holder stays a row.
        { KRGadgetRepresentationStyleFull, { 300, 900 }, { 10, 5, 10, 15 }, 2, { 140, 880 }, false, { 280, 880 } },
        { KRGadgetRepresentationStyleSidebar, { 60, 700 }, none, 2, { 60, 60 }, true, { 60, 120 } },
        // The sidebar ignores the insets for the cell but not for the direction.
        { KRGadgetRepresentationStyleSidebar, { 60, 700 }, { 0, 20, 0, 0 }, 3, { 60, 60 }, true, { 60, 180 } },
        { KRGadgetRepresentationStyleSidebar, { 300, 60 }, none, 2, { 60, 60 }, false, { 120, 60 } },
        // A square sidebar is horizontal: vertical needs strictly more height.
        { KRGadgetRepresentationStyleSidebar, { 60, 60 }, none, 1, { 60, 60 }, false, { 60, 60 } },
        // The preferred size never exceeds the size offered.
        { KRGadgetRepresentationStyleSidebar, { 60, 100 }, none, 3, { 60, 60 }, true, { 60, 100 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("style %1, %2 x %3, %4 visible")
                         .arg(c.style)
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.visible)
                         .toStdString());
        EXPECT_EQ(KRGadgetsLayout::gadgetSize(c.style, c.size, c.insets, c.visible), c.cell);
        // The direction takes no gadget count, so hiding gadgets never turns a row into a column.
        EXPECT_EQ(KRGadgetsLayout::isVerticalLayout(c.style, c.size, c.insets), c.vertical);
        EXPECT_EQ(KRGadgetsLayout::preferredSize(c.style, c.size, c.insets, c.visible), c.preferred);
    }
}

TEST(KRGadgetsLayoutTest, FullStyleWithNoVisibleGadgetHasNoCells)
{
    const QSizeF cell = KRGadgetsLayout::gadgetSize(KRGadgetRepresentationStyleFull, { 1000, 200 }, {}, 0);
    // Dividing the width by a count of zero would not fail in floating point but give infinity,
    // which would then spread into frames. A count of zero has to be handled before the division.
    EXPECT_TRUE(std::isfinite(cell.width()));
    EXPECT_EQ(cell.width(), 0);
    EXPECT_EQ(KRGadgetsLayout::preferredSize(KRGadgetRepresentationStyleFull, { 1000, 200 }, {}, 0).width(), 0);
    EXPECT_TRUE(KRGadgetsLayout::cellFrames(KRGadgetRepresentationStyleFull, { 1000, 200 }, {}, 0).isEmpty());
}

TEST(KRGadgetsLayoutTest, CellsRunFromTheInsetCornerAlongTheDirection)
{
    // The top inset moves the first cell to 20, and each next one starts 60 further down, at 80
    // and 140.
    EXPECT_EQ(KRGadgetsLayout::cellFrames(KRGadgetRepresentationStyleSidebar, { 60, 700 }, { 0, 20, 0, 0 }, 3),
        (QList<QRectF> { { 0, 20, 60, 60 }, { 0, 80, 60, 60 }, { 0, 140, 60, 60 } }));
    // The width is (1000 - 20) / 2 = 490 and the height 100 - 10 = 90. The second cell starts
    // where the first ends, at 10 + 490 = 500.
    EXPECT_EQ(KRGadgetsLayout::cellFrames(KRGadgetRepresentationStyleFull, { 1000, 100 }, { 10, 5, 10, 5 }, 2),
        (QList<QRectF> { { 10, 5, 490, 90 }, { 500, 5, 490, 90 } }));
}

TEST(KRGadgetTest, StyleChangeRunsUpdateOnlyOnAChange)
{
    RecordingGadget gadget;
    // A new gadget already has the full style, so this is no change and must not run the update.
    gadget.setRepresentationStyle(KRGadgetRepresentationStyleFull);
    EXPECT_EQ(gadget.updates, 0);
    gadget.setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    // The repeated call leaves the counter at one.
    gadget.setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(gadget.updates, 1);
    EXPECT_EQ(gadget.representationStyle(), KRGadgetRepresentationStyleSidebar);
}

TEST(KRGadgetTest, SelectionPaintsTheSelectionColour)
{
    RecordingGadget gadget;
    EXPECT_EQ(gadget.selectionColor(), QColor(49, 148, 212));
    gadget.setSelected(true);
    EXPECT_TRUE(gadget.isSelected());
    EXPECT_EQ(gadget.view()->backgroundColor(), QColor(49, 148, 212));
    gadget.setSelected(false);
    // Deselecting leaves a fully transparent background; just the alpha is compared, since the
    // other channels cannot be seen.
    EXPECT_EQ(gadget.view()->backgroundColor().alpha(), 0);
}

TEST(KRGadgetBaseTest, SubControllersDecideActivity)
{
    RecordingGadget gadget;
    auto first = std::make_shared<LoggingScreen>();
    auto second = std::make_shared<LoggingScreen>();
    // A null controller must not enter the list, because one entry is enough to make the gadget
    // active.
    gadget.addSubController(nullptr);
    EXPECT_FALSE(gadget.isActive());
    gadget.addSubController(first);
    gadget.addSubController(second);
    EXPECT_TRUE(gadget.isActive());
    gadget.removeSubController(first);
    // One remaining sub-controller keeps the gadget active, so removing the first changes nothing
    // here.
    EXPECT_TRUE(gadget.isActive());
    // A dismissal also takes the screen out of the list, without a separate removeSubController()
    // call.
    gadget.didDismissViewController(second);
    EXPECT_FALSE(gadget.isActive());
    EXPECT_TRUE(gadget.subControllers().isEmpty());

    gadget.addSubController(first);
    // Deactivation ends the activity although nobody removed or dismissed the screen.
    gadget.deactivateGadget();
    EXPECT_FALSE(gadget.isActive());
}

TEST(KRGadgetBaseTest, RemovingASubControllerTakesOutOnlyAViewOfItsOwn)
{
    RecordingGadget gadget;
    View elsewhere;
    auto inside = std::make_shared<LoggingScreen>();
    auto outside = std::make_shared<LoggingScreen>();
    gadget.addSubController(inside);
    gadget.addSubController(outside);
    gadget.view()->addSubview(inside->view());
    // This controller belongs to the gadget's list, but its view sits under an unrelated view.
    elsewhere.addSubview(outside->view());

    // The list entry goes, yet the view stays where it is and no disappearance is reported,
    // because the gadget did not host that view.
    gadget.removeSubController(outside);
    EXPECT_EQ(outside->view()->superview(), &elsewhere);
    EXPECT_TRUE(outside->log.isEmpty());

    gadget.removeSubController(inside);
    EXPECT_EQ(inside->view()->superview(), nullptr);
    // The pair is sent in this order and without animation, hence the 0. Placing the view by hand
    // above logged nothing, so these are the only entries.
    EXPECT_EQ(inside->log, (QStringList { "willDisappear 0", "didDisappear 0" }));
    EXPECT_TRUE(gadget.subControllers().isEmpty());
}

TEST(KRGadgetBaseTest, AppearanceAndRotationReachEverySubController)
{
    RecordingGadget gadget;
    auto first = std::make_shared<LoggingScreen>();
    auto second = std::make_shared<LoggingScreen>();
    gadget.addSubController(first);
    gadget.addSubController(second);
    gadget.viewWillAppear(true);
    gadget.viewDidAppear(true);
    // The log keeps the orientation but not the duration, so the 0.3 is not checked.
    gadget.willRotateToInterfaceOrientation(3, 0.3);
    gadget.didRotateFromInterfaceOrientation(1);
    gadget.viewWillDisappear(false);
    gadget.viewDidDisappear(false);
    // The number after didRotate is the orientation being left, as passed in, not the new one.
    const QStringList expected { "willAppear 1", "didAppear 1", "willRotate 3", "didRotate 1", "willDisappear 0",
        "didDisappear 0" };
    EXPECT_EQ(first->log, expected);
    EXPECT_EQ(second->log, expected);
}

// A request is offered to the delegates in the order they were added and stops at the first one
// that answers true; later ones are not even asked. The result tells the asking gadget whether
// anybody took the screen.
TEST(KRGadgetBaseTest, QuestionsEndAtTheFirstDelegateThatTakesTheScreen)
{
    struct Case
    {
        const char *name;
        QList<bool> answers;
        bool result;
        int asked; // delegates that heard the question
    };
    // In the third row both delegates would accept, yet only the first is asked; in the last row
    // the third is never reached.
    const Case cases[] = {
        { "no delegate", {}, false, 0 },
        { "nobody takes it", { false, false }, false, 2 },
        { "the first takes it", { true, true }, true, 1 },
        { "the second takes it", { false, true, false }, true, 2 },
    };
    auto screen = std::make_shared<LoggingScreen>();
    View anchor;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto gadget = newRecordingGadget();
        std::vector<std::unique_ptr<ScopedGadgetDelegate>> delegates;
        for (bool answer : c.answers) {
            // Held by pointer so that the delegates keep their addresses when the vector grows.
            delegates.push_back(std::make_unique<ScopedGadgetDelegate>(gadget));
            delegates.back()->answer = answer;
        }
        // All three kinds of request must follow the same rule, so each delegate that is asked
        // ends up with three log entries.
        EXPECT_EQ(gadget->notifyGadgetWantToPresentViewController(gadget.get(), screen), c.result);
        EXPECT_EQ(gadget->notifyGadgetWantToPresentModalViewController(gadget.get(), screen), c.result);
        EXPECT_EQ(gadget->notifyGadgetWantToPresentViewControllerInPopover(gadget.get(), screen, &anchor), c.result);
        // The first c.asked delegates heard every question, the rest none.
        for (int i = 0; i < int(delegates.size()); ++i)
            EXPECT_EQ(delegates[i]->calls,
                (i < c.asked ? QStringList { "content screen", "modal", "popover screen" } : QStringList()));
    }
}

TEST(KRGadgetBaseTest, NoticesReachEveryDelegate)
{
    auto gadget = newRecordingGadget();
    ScopedGadgetDelegate first(gadget), second(gadget);
    // Both would accept a request, which would stop a question at the first delegate. Notices
    // ignore the answer, so the second delegate must hear them too.
    first.answer = second.answer = true;
    gadget->notifyGadgetShouldRelayoutContent(gadget.get(), true);
    gadget->notifyGadgetRequiresAllModalAndPopoverControllersDismissal(gadget.get());
    gadget->notifyGadgetWantToPresentPseudoModalViewController(gadget.get(), std::make_shared<LoggingScreen>());
    const QStringList expected { "layout force=1", "dismiss all", "pseudo-modal" };
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);
}

TEST(KRGadgetsHolderTest, HolderIsTheDelegateOfItsGadgetsUntilItGoes)
{
    auto a = newRecordingGadget();
    auto b = newRecordingGadget();
    {
        // The inner block limits the holder's life, while a and b live on outside it.
        auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ a, b });
        EXPECT_TRUE(holder->isActive());
        EXPECT_EQ(holder->subControllers().size(), 2);
        EXPECT_EQ(a->delegatesHolder().delegates(), QList<KRGadgetDelegate *> { holder.get() });
        // A holder without gadgets has no sub-controllers and is therefore inactive.
        EXPECT_FALSE(KRGadgetsHolder::gadgetsHolder()->isActive());
    }
    // The list stores plain pointers, so a holder that failed to sign off would leave its gadgets
    // with a dangling delegate.
    EXPECT_TRUE(a->delegatesHolder().isEmpty());
    EXPECT_TRUE(b->delegatesHolder().isEmpty());
}

TEST(KRGadgetsHolderTest, InvisibleGadgetLeavesNoGap)
{
    auto a = newRecordingGadget();
    auto b = newRecordingGadget();
    auto c = newRecordingGadget();
    auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ a, b, c });
    holder->view()->setFrame(QRectF(0, 0, 900, 100));
    holder->layoutGadgets();
    // Three gadgets share 900 points, 300 each, and b takes the second cell.
    EXPECT_EQ(b->view()->frame(), QRectF(300, 0, 300, 100));

    b->visible = false;
    // Changing the flag moves nothing by itself; the layout pass asks each gadget again, takes the
    // hidden view out and splits 900 between two.
    holder->layoutGadgets();
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(a->view()->frame(), QRectF(0, 0, 450, 100));
    EXPECT_EQ(c->view()->frame(), QRectF(450, 0, 450, 100));
    // The visible list keeps the order of the full array, which is what lets b return to the
    // middle later.
    EXPECT_EQ(holder->visibleGadgets(), (KRGadgetsHolder::GadgetList { a, c }));

    // Visible again: back in the holder's view, in its place.
    b->visible = true;
    holder->layoutGadgets();
    EXPECT_EQ(b->view()->superview(), holder->view());
    EXPECT_EQ(b->view()->frame(), QRectF(300, 0, 300, 100));
}

TEST(KRGadgetsHolderTest, FullHolderWithNoVisibleGadgetLaysOutNothing)
{
    auto hidden = newRecordingGadget(false);
    auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ hidden });
    holder->view()->setFrame(QRectF(0, 0, 500, 100));
    holder->layoutGadgets();
    EXPECT_EQ(hidden->view()->superview(), nullptr);
    // The width shrinks to 0 because there are no cells, while the height remains the full 100
    // offered.
    EXPECT_EQ(holder->sizeThatFits(QSizeF(500, 100)), QSizeF(0, 100));
}

TEST(KRGadgetsHolderTest, LayoutAndPreferredSizeFollowTheOverriddenCellAndDirection)
{
    auto a = newRecordingGadget();
    auto hidden = newRecordingGadget(false);
    auto b = newRecordingGadget();
    // The hidden gadget sits between the other two so that a cell wrongly reserved for it would
    // show up as a gap.
    FixedColumnGadgetsHolder holder({ a, hidden, b });
    // A wide full-style holder would be a row of 150-point cells; the subclass says otherwise.
    holder.view()->setFrame(QRectF(0, 0, 300, 100));
    holder.layoutGadgets();
    EXPECT_EQ(a->view()->frame(), QRectF(5, 7, 40, 40));
    // The second visible gadget starts directly below the first, at 7 + 40 = 47.
    EXPECT_EQ(b->view()->frame(), QRectF(5, 47, 40, 40));
    // Two visible cells in a column make 40 x 80. The hidden gadget does not count and the insets
    // are not added.
    EXPECT_EQ(holder.sizeThatFits(QSizeF(300, 100)), QSizeF(40, 80));
    // Never more than the size offered.
    EXPECT_EQ(holder.sizeThatFits(QSizeF(30, 50)), QSizeF(30, 50));
}

TEST(KRGadgetsHolderTest, LoadingTheViewAddsOnlyVisibleGadgets)
{
    auto shown = newRecordingGadget();
    auto hidden = newRecordingGadget(false);
    auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ shown, hidden });
    // Called for its effect: asking for the view loads it, and loading adds the visible gadgets
    // without a layout pass.
    holder->view();
    EXPECT_EQ(shown->view()->superview(), holder->view());
    // Asked this way because calling view() on the hidden gadget could itself load the view.
    EXPECT_FALSE(hidden->isViewLoaded());
}

TEST(KRGadgetsHolderTest, StyleSpreadsDownTheTree)
{
    auto leaf = newRecordingGadget();
    auto middle = KRGadgetsHolder::gadgetsHolderWithGadgets({ leaf });
    auto top = KRGadgetsHolder::gadgetsHolderWithGadgets({ middle });
    // Set on the top holder alone; each holder hands the style on to its own gadgets, so it
    // reaches the leaf two levels down.
    top->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(middle->representationStyle(), KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(leaf->representationStyle(), KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(leaf->updates, 1);
    EXPECT_EQ(leaf->maskSetups, 1);
    // The same style again: nothing runs below.
    top->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(leaf->updates, 1);
}

TEST(KRGadgetsHolderTest, LookupsReachEveryDepth)
{
    auto deep = newRecordingGadget();
    auto firstOther = std::make_shared<OtherGadget>();
    auto secondOther = std::make_shared<OtherGadget>();
    auto third = KRGadgetsHolder::gadgetsHolderWithGadgets({ deep });
    auto second = KRGadgetsHolder::gadgetsHolderWithGadgets({ third });
    // The order matters for the class lookups below: the nested holder comes before the two
    // gadgets of the same class.
    auto top = KRGadgetsHolder::gadgetsHolderWithGadgets({ newRecordingGadget(), second, firstOther, secondOther });
    EXPECT_TRUE(top->containtsGadget(deep.get()));
    EXPECT_TRUE(top->containtsGadget(third.get()));
    EXPECT_FALSE(top->containtsGadget(newRecordingGadget().get()));
    EXPECT_FALSE(top->containtsGadget(nullptr));
    // With two matches in the array the earlier one is returned.
    EXPECT_EQ(top->gadgetForClass<OtherGadget>(), firstOther);
    // The third holder lies deeper and the top holder does not count itself, so the direct child
    // is found.
    EXPECT_EQ(top->gadgetForClass<KRGadgetsHolder>(), second);
    // Only the holder's own array, not the gadgets below.
    EXPECT_EQ(second->gadgetForClass<RecordingGadget>(), nullptr);
}

TEST(KRGadgetsHolderTest, RequestsClimbToTheTopDelegate)
{
    auto deep = newRecordingGadget();
    auto middle = KRGadgetsHolder::gadgetsHolderWithGadgets({ deep });
    auto top = KRGadgetsHolder::gadgetsHolderWithGadgets({ middle });
    // Listens to the top holder only, so whatever it records has climbed through both holders.
    ScopedGadgetDelegate controller(top);
    auto screen = std::make_shared<LoggingScreen>();
    View anchor;

    // The controller hears the request but declines, and its refusal comes back down as false. The
    // call is still logged, as the first entry of the list below.
    EXPECT_FALSE(deep->notifyGadgetWantToPresentViewController(deep.get(), screen));
    controller.answer = true;
    // A null screen is passed on like any other and is logged as "content nil".
    EXPECT_TRUE(deep->notifyGadgetWantToPresentViewController(deep.get(), nullptr));
    EXPECT_TRUE(deep->notifyGadgetWantToPresentModalViewController(deep.get(), screen));
    EXPECT_TRUE(deep->notifyGadgetWantToPresentViewControllerInPopover(deep.get(), screen, &anchor));
    deep->notifyGadgetRequiresAllModalAndPopoverControllersDismissal(deep.get());
    deep->notifyGadgetWantToPresentPseudoModalViewController(deep.get(), screen);
    deep->notifyGadgetShouldRelayoutContent(deep.get(), false);

    EXPECT_EQ(controller.calls,
        (QStringList { "content screen", "content nil", "modal", "popover screen", "dismiss all", "pseudo-modal",
            "layout force=0" }));
    // The requesting gadget and the anchor travel unchanged.
    for (KRGadget *asking : controller.gadgets)
        EXPECT_EQ(asking, deep.get());
    // Just the popover request carries an anchor, so one entry is expected from the seven calls.
    EXPECT_EQ(controller.anchors, QList<View *> { &anchor });
}

TEST(KRGadgetsHolderTest, RelayoutRequestLaysTheHolderOut)
{
    auto a = newRecordingGadget();
    auto b = newRecordingGadget();
    auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ a, b });
    holder->view()->setFrame(QRectF(0, 0, 400, 80));
    holder->layoutGadgets();
    a->visible = false;
    // No layoutGadgets() call follows: the holder, as delegate, lays itself out on the notice,
    // even without force. Gadget b had the right half, 200 points wide, and now gets all 400.
    a->notifyGadgetShouldRelayoutContent(a.get(), false);
    EXPECT_EQ(b->view()->frame(), QRectF(0, 0, 400, 80));
}

TEST(KRGadgetsHolderTest, DismissedScreenLeavesEveryListOfTheTree)
{
    auto asking = newRecordingGadget();
    auto bystander = newRecordingGadget();
    auto middle = KRGadgetsHolder::gadgetsHolderWithGadgets({ asking, bystander });
    auto top = KRGadgetsHolder::gadgetsHolderWithGadgets({ middle });
    auto screen = std::make_shared<LoggingScreen>();
    // The same screen is put into two lists at different depths, and one dismissal at the top has
    // to clear both.
    asking->addSubController(screen);
    top->addSubController(screen);

    top->didDismissViewController(screen);
    EXPECT_FALSE(asking->isActive());
    EXPECT_EQ(asking->dismissed, QList<platform::ui::ViewController *> { screen.get() });
    // Every gadget below is told, even one that never had the screen, so an override must cope
    // with a controller it does not know.
    EXPECT_EQ(bystander->dismissed, QList<platform::ui::ViewController *> { screen.get() });
    EXPECT_FALSE(top->subControllers().contains(screen));
    // The holders stay active: their gadgets are still their sub-controllers.
    EXPECT_TRUE(top->isActive());
    EXPECT_TRUE(middle->isActive());
}

TEST(KRGadgetsHolderTest, DeactivationReachesGadgetsButNotTheHolder)
{
    auto a = newRecordingGadget();
    auto holder = KRGadgetsHolder::gadgetsHolderWithGadgets({ a });
    a->addSubController(std::make_shared<LoggingScreen>());
    // The call empties the gadget's own list, but the holder keeps its gadgets as sub-controllers
    // and so still counts as active.
    holder->deactivateGadget();
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(holder->isActive());
}

// The base manager returns null holders, not empty ones, so a caller has to check before using the
// result.
TEST(KRGadgetsManagerTest, BaseManagerMakesNothing)
{
    auto manager = KRGadgetsManager::gadgetsManager();
    EXPECT_TRUE(manager->gadgets().isEmpty());
    EXPECT_EQ(manager->gadgetsHolder(), nullptr);
    EXPECT_EQ(manager->UIEnabledGadgetsHolder(), nullptr);
}
