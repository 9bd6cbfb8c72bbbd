/*
 * Checks how a tab bar and the segmented controls choose an item, lay out their segments and
 * report a choice. Selection is made by index or by touches sent through a window, and it reaches
 * a delegate as well as value-changed targets. Touch tests run on a manual clock, which has to be
 * advanced for timed work to finish. The stepper differs in that its selection lasts only for the
 * touch, so its index must be read inside the action.
 */
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRTabBar.h"

#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using platform::ui::Touch;

namespace {

struct Selections : KRTabBarDelegate
{
    std::vector<KRTabBarItem *> items;
    void tabBarDidSelectItem(KRTabBar *, KRTabBarItem *item) override { items.push_back(item); }
};

// Holds the touch for 16 ms, then lets half a second pass, so that work timed by the tap can
// finish before the caller looks.
void tapAt(platform::ui::Window &window, platform::ManualScheduler &clock, const QPointF &point)
{
    window.sendTouch(Touch::Phase::Began, point);
    clock.advance(std::chrono::milliseconds(16));
    window.sendTouch(Touch::Phase::Ended, point);
    clock.advance(std::chrono::milliseconds(500));
}

QImage image(const char *name)
{
    return platform::NamedImageCache::imageNamed(QString::fromLatin1(name));
}

} // namespace

TEST(KRSegmentedControlTest, TabBarSelectionRules)
{
    platform::ScopedManualScheduler clock;
    platform::ui::Window window(QRectF(0, 0, 320, 100));
    auto *bar = new KRTabBar(QRectF(0, 0, 300, 44));
    window.addSubview(bar);
    std::vector<KRTabBarItem *> items { new KRTitleTabBarItem(), new KRTitleTabBarItem(), new KRTitleTabBarItem() };
    bar->setItems(items);
    // Three items share a width of 300, so they are 100 wide and the second starts at 100.
    EXPECT_EQ(items[1]->frame(), QRectF(100, 0, 100, 44));
    Selections delegate;
    bar->setDelegate(&delegate);
    int actions = 0;
    bar->addTarget([&](platform::ui::Control *) { ++actions; }, platform::ui::Control::ValueChanged);

    // With three items the last index is 2; 3 is ignored and nothing becomes selected.
    bar->selectItemAtIndex(3);
    EXPECT_EQ(bar->selectedItemIndex(), KRTabBar::NotFound);
    bar->selectItemAtIndex(1);
    EXPECT_EQ(bar->selectedItem(), items[1]);
    EXPECT_TRUE(items[1]->isHighlighted());
    // Again: told only when reselection is allowed.
    bar->selectItemAtIndex(1);
    EXPECT_EQ(delegate.items.size(), 1u);
    bar->setCanReselectItem(true);
    bar->selectItemAtIndex(1);
    EXPECT_EQ(delegate.items.size(), 2u);
    // One action for the first selection and one for the permitted reselection; the call out of
    // range and the refused repeat sent none.
    EXPECT_EQ(actions, 2);

    // Taps on items that cannot be highlighted change nothing.
    items[0]->setEnabled(false);
    // With items 100 wide, x 50 lies in the first and x 250 in the last.
    tapAt(window, clock, QPointF(50, 20));
    items[2]->setIgnoreTouches(true);
    tapAt(window, clock, QPointF(250, 20));
    EXPECT_EQ(bar->selectedItem(), items[1]);
    items[2]->setIgnoreTouches(false);
    tapAt(window, clock, QPointF(250, 20));
    EXPECT_EQ(bar->selectedItem(), items[2]);
    EXPECT_FALSE(items[1]->isHighlighted());

    // New items without the selected one: nothing selected.
    bar->setItems({ items[0], items[1] });
    // Both remaining items were in the bar before, so it is the loss of the selected third one
    // that clears the selection.
    EXPECT_EQ(bar->selectedItem(), nullptr);
    EXPECT_EQ(bar->selectedItemIndex(), KRTabBar::NotFound);
}

TEST(KRSegmentedControlTest, SegmentsFramesImagesAndColours)
{
    // The number is neither a title nor an image and is left out, so four entries make three
    // segments.
    KRSegmentedControl control({ QStringLiteral("One"), QVariant::fromValue(image("plus-icon-ios7")), 42, QStringLiteral("Three") });
    ASSERT_EQ(control.numberOfSegments(), 3);
    EXPECT_TRUE(qobject_cast<KRImageTabBarItem *>(control.items()[1]));
    control.setFrame(QRectF(0, 0, 200, 29));
    control.layoutIfNeeded();
    std::vector<QRectF> frames;
    for (auto *item : control.items())
        frames.push_back(item->frame());
    // Neighbours overlap by one point, so the widths add up to 200 + 2 = 202: two of 67 and a last
    // one of 68 that reaches the right edge.
    EXPECT_EQ(frames, (std::vector<QRectF> { QRectF(0, 0, 67, 29), QRectF(66, 0, 67, 29), QRectF(132, 0, 68, 29) }));
    // The place decides the background: the last segment takes the right images, one between two
    // others the centre image.
    EXPECT_EQ(control.items()[2]->backgroundImageView()->highlightedImage().image, image("segmented-control-right-active"));
    EXPECT_EQ(control.items()[1]->backgroundImageView()->image().image, image("segmented-control-center"));

    control.setContentInsets(QMarginsF(5, 2, 5, 2));
    // The insets leave 200 - 10 = 190 points; with two overlaps that is 192, or 64 for each
    // segment. The third then starts at 5 + 2 * 63 = 131, and the height is 29 - 4 = 25.
    EXPECT_EQ(control.frameForItemAtIndex(0), QRectF(5, 2, 64, 25));
    EXPECT_EQ(control.frameForItemAtIndex(2), QRectF(131, 2, 64, 25));

    // One entry takes the left images.
    KRSegmentedControl single({ QStringLiteral("Only") });
    EXPECT_EQ(single.items()[0]->backgroundImageView()->image().image, image("segmented-control-left"));

    // Colours: enabled titles normal and highlighted, disabled ones grey; selection brings to front.
    auto *first = qobject_cast<KRTitleTabBarItem *>(control.items()[0]);
    control.setTextColor(Qt::red, 0);
    EXPECT_EQ(first->titleLabel()->textColor(), QColor(Qt::red));
    EXPECT_EQ(first->titleLabel()->highlightedTextColor(), QColor(Qt::white));
    control.setEnabled(false, 0);
    EXPECT_EQ(first->titleLabel()->textColor(), control.textColorForState(2));
    // There is no segment 9, so this must pass without effect.
    control.setEnabled(false, 9);
    control.setSelectedSegmentIndex(1);
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    // The last subview is drawn on top, so the selected segment's edges are not covered where its
    // neighbours overlap it.
    EXPECT_EQ(control.subviews().back(), control.items()[1]);
    control.setSelectedSegmentIndex(5);
    // An index out of range keeps the earlier selection instead of clearing it.
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
}

TEST(KRSegmentedControlTest, MomentarySegmentsAndTheStepper)
{
    platform::ScopedManualScheduler clock;
    platform::ui::Window window(QRectF(0, 0, 320, 100));
    auto *stepper = new KRSegmentedControlStepper();
    EXPECT_EQ(stepper->separatorWidth(), 0);
    stepper->setFrame(QRectF(0, 0, 100, 30));
    window.addSubview(stepper);
    stepper->layoutIfNeeded();
    std::vector<qint64> seen;
    // Reads the index during the action, because it is back at -1 once the tap is over.
    stepper->addTarget([&](platform::ui::Control *) { seen.push_back(stepper->selectedSegmentIndex()); },
        platform::ui::Control::ValueChanged);

    // The two segments share a width of 100, so x 75 hits the second and x 25 the first.
    tapAt(window, clock, QPointF(75, 15));
    tapAt(window, clock, QPointF(25, 15));
    EXPECT_EQ(seen, (std::vector<qint64> { 1, 0 }));
    EXPECT_EQ(stepper->selectedSegmentIndex(), -1);

    // A disabled segment shows its disabled sign and does not light up.
    stepper->setEnabled(false, 0);
    auto *minus = qobject_cast<KRImageTabBarItem *>(stepper->items()[0]);
    EXPECT_EQ(minus->imageView()->image().image, KRSegmentedControlStepper::disabledImages()[0]);
    tapAt(window, clock, QPointF(25, 15));
    EXPECT_EQ(seen.size(), 2u);
    stepper->setEnabled(true, 0);
    EXPECT_EQ(minus->imageView()->image().image, KRSegmentedControlStepper::images()[0]);

    // A cancelled touch clears the lit segment.
    window.sendTouch(Touch::Phase::Began, QPointF(75, 15));
    // Touching down already selects the segment, while the action waits for the release; a
    // cancelled touch therefore adds nothing to the list.
    EXPECT_EQ(stepper->selectedSegmentIndex(), 1);
    window.sendTouch(Touch::Phase::Cancelled, QPointF(75, 15));
    EXPECT_EQ(stepper->selectedSegmentIndex(), -1);
    EXPECT_EQ(seen.size(), 2u);
}
