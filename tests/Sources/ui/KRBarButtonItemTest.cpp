/*
 * Checks how bar button items size, decorate and drive the button they wrap. An item owns the
 * settings, such as title, metrics and background images, and passes them on to its button, so
 * most expectations read the button after a change to the item. The static creators return plain
 * pointers, which the tests put into unique_ptr at once. Sizes are derived from the button's own
 * measurements where text is involved, so they do not depend on the font.
 */
#include "Sources/ui/KRBarButton.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRButtonWithCustomView.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <cmath>

#include <gtest/gtest.h>

#include <memory>

using platform::ui::Control;

namespace {

QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// A fixed-size view that records what its button tells it.
class BadgeView : public platform::ui::View, public KRButtonCustomViewProtocol
{
public:
    QSizeF sizeThatFits(const QSizeF &) const override { return QSizeF(20, 14); }
    void updateWithButtonPressed(bool pressed) override { calls.push_back(pressed); }
    std::vector<bool> calls;
};

} // namespace

TEST(KRBarButtonItemTest, ItemsAreNeverNarrowerThanTallAndTakeTheirClassHeight)
{
    std::unique_ptr<KRBarButtonItem> phone(KRBarButtonItem::barButtonItem());
    phone->setTitle(QStringLiteral("i"));
    // The title is narrower than the item is tall, so the width is raised to the height of 28.
    EXPECT_EQ(phone->button()->frame().size(), QSizeF(28, 28));

    phone->setTitle(QStringLiteral("A much longer title"));
    EXPECT_EQ(phone->button()->frame().height(), 28);
    // Title width plus the insets 12 and 11.
    const qreal plainWidth = phone->button()->platform::ui::Button::sizeThatFits(QSizeF()).width();
    EXPECT_EQ(phone->button()->frame().width(), plainWidth + 23);

    std::unique_ptr<KRiPadBarButtonItem> tablet(KRBarButtonItem::barButtonItem<KRiPadBarButtonItem>());
    // Neither title nor image: the height alone decides.
    EXPECT_EQ(tablet->button()->frame().size(), QSizeF(30, 30));
    // Changing the metrics resizes the button at once, from the tablet's 30 to 28, without a new
    // title or image.
    tablet->setBarMetrics(1);
    EXPECT_EQ(tablet->button()->frame().size(), QSizeF(28, 28));

    std::unique_ptr<KRiPadBackBarButtonItem> back(KRBarButtonItem::barButtonItem<KRiPadBackBarButtonItem>());
    EXPECT_EQ(back->height(), 30);
    EXPECT_TRUE(back->button()->titleLabel()->adjustsFontSizeToFitWidth());
}

TEST(KRBarButtonItemTest, BackgroundImagesFollowTheBarMetrics)
{
    std::unique_ptr<KRBarButtonItem> item(KRBarButtonItem::barButtonItem());
    const QImage portrait = solid(10, 28, Qt::blue);
    const QImage landscape = solid(10, 24, Qt::red);
    item->setBackgroundImage(portrait, Control::Normal, 0);
    item->setBackgroundImage(landscape, Control::Normal, 1);
    // Both images are stored, but the button shows the one for metrics 0, which are in force until
    // they are changed.
    EXPECT_EQ(item->button()->backgroundImageForState(Control::Normal).image, portrait);
    EXPECT_EQ(item->backgroundImageForState(Control::Normal, 1), landscape);

    item->setBarMetrics(1);
    EXPECT_EQ(item->button()->backgroundImageForState(Control::Normal).image, landscape);

    // Removing an entry leaves the button's image as it was.
    item->setBackgroundImage(QImage(), Control::Normal, 1);
    EXPECT_TRUE(item->backgroundImageForState(Control::Normal, 1).isNull());
    EXPECT_EQ(item->button()->backgroundImageForState(Control::Normal).image, landscape);
}

TEST(KRBarButtonItemTest, TapSendsTheActionOnlyWhenThereIsOne)
{
    std::unique_ptr<KRBarButtonItem> item(KRBarButtonItem::barButtonItem());
    // No action is set yet: the event must pass without calling an empty function.
    item->button()->sendActionsForControlEvents(Control::TouchUpInside);

    platform::ui::BarButtonItem *sender = nullptr;
    item->setAction([&](platform::ui::BarButtonItem *i) { sender = i; });
    item->button()->sendActionsForControlEvents(Control::TouchUpInside);
    EXPECT_EQ(sender, item.get());
}

TEST(KRBarButtonItemTest, HostedViewIsCentredAndToldOfPressesOnce)
{
    auto *badge = new BadgeView;
    std::unique_ptr<KRBarButtonItem> item(KRBarButtonItem::barButtonItemWithCustomView(badge));
    // A hosted view needs the button class that can tell it of presses, so the creator has to
    // choose that class instead of the usual one.
    auto *button = qobject_cast<KRButtonWithCustomView *>(item->button());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    // The -1 and +1 insets cancel.
    EXPECT_EQ(button->sizeThatFits(QSizeF()), QSizeF(20, 14));

    button->setFrame(QRectF(0, 0, 40, 28));
    button->layoutSubviews();
    // Content area (-1, 0, 40, 28): x = -1 + 10, y = 0 + 7.
    EXPECT_EQ(badge->frame(), QRectF(9, 7, 20, 14));

    // The repeated true is no change and is not reported, so the view sees one press and one
    // release for three calls.
    button->setHighlighted(true);
    button->setHighlighted(true);
    button->setHighlighted(false);
    EXPECT_EQ(badge->calls, (std::vector<bool> { true, false }));
}

TEST(KRBarButtonItemTest, PositionAdjustmentMovesBackgroundAndContent)
{
    std::unique_ptr<KRBarButtonItem> item(KRBarButtonItem::barButtonItem());
    // The adjustment moves both rectangles by the same (3, -2) and leaves their size at 40 by 28,
    // so image and title stay aligned.
    item->setPositionAdjustment(QPointF(3, -2));
    const QRectF bounds(0, 0, 40, 28);
    EXPECT_EQ(item->button()->backgroundRectForBounds(bounds), QRectF(3, -2, 40, 28));
    EXPECT_EQ(item->button()->contentRectForBounds(bounds), QRectF(3, -2, 40, 28));
}
