/*
 * Drives two preview screens through their accessors: one that asks for a tap on its preview
 * button, and a suggestion card with an optional title, message and link. Events are sent to the
 * controls by hand, and the card's geometry is asked from calculateFrames instead of being read
 * off displayed views. The card reports to an owner through its delegate interface, for which a
 * recorder stands in here. The device idiom is shared by the whole process and decides the look of
 * the first screen, so the fixture returns it to phone after each test.
 */
#include "Sources/preview/KRPreviewRequiredController.h"
#include "Sources/preview/KRPreviewSuggestionViewController.h"

#include "KRLinkLabel.h"
#include "KRiPadSuggestionUIBuilder.h"
#include "MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

// Writes the calls down as strings in order of arrival, so one list comparison checks which calls
// came, in what order, and that there were no extra ones.
class RecordingSuggestionOwner : public KRPreviewSuggestionViewControllerDelegate
{
public:
    QStringList calls;
    void previewSuggestionViewControllerShouldDismiss(KRPreviewSuggestionViewController *) override
    {
        calls << "dismiss";
    }
    void previewSuggestionViewControllerShouldOpenURL(KRPreviewSuggestionViewController *, const QUrl &url) override
    {
        calls << "open " + url.toString();
    }
};

class KRPreviewSuggestionScreensTest : public ::testing::Test
{
protected:
    // Without this the tablet idiom set by one test would stay for the next, and the phone grey
    // expected in PreviewRequiredBuildsItsContentOnce, which does not set an idiom itself, would
    // depend on test order.
    void TearDown() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    }
};

} // namespace

TEST_F(KRPreviewSuggestionScreensTest, PreviewRequiredBuildsItsContentOnce)
{
    auto screen = std::make_shared<KRPreviewRequiredController>();
    platform::ui::View host(QRectF(0, 0, 320, 480));
    int taps = 0;
    screen->setPreviewTarget([&taps] { ++taps; });
    // Asked for before the screen is shown. The pointer is kept so that a rebuilt button would be
    // noticed further down.
    auto *button = screen->previewButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(screen->isAllowPreview());
    screen->showInView(&host);
    // Counted after the first showing, so whatever that adds is allowed; the second showing and
    // the explicit setup() must add nothing.
    const auto shownViews = screen->contentView()->subviews().size();
    screen->showInView(&host);
    screen->setup();
    EXPECT_EQ(screen->previewButton(), button);
    EXPECT_EQ(screen->contentView()->subviews().size(), shownViews);
    EXPECT_EQ(screen->view()->superview(), &host);
    EXPECT_EQ(screen->view()->frame(), host.bounds());
    EXPECT_EQ(button->titleForState(platform::ui::Control::Normal), platform::localizedString("cPreview"));
    EXPECT_EQ(screen->textLabel()->text(), platform::localizedString("cTTLisRelativeFileSize"));
    EXPECT_FALSE(screen->iconView()->image().isNull());
    // On a phone the text is a lighter grey than the base screen's.
    EXPECT_EQ(screen->textLabel()->textColor(), QColor::fromRgbF(0.55f, 0.55f, 0.55f));

    screen->setAllowPreview(false);
    EXPECT_FALSE(screen->isAllowPreview());
    EXPECT_FALSE(button->isEnabled());
    screen->setAllowPreview(true);
    // Exactly one tap for one event also shows that the repeated setup did not connect the target
    // a second time.
    button->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_EQ(taps, 1);

    screen->dismiss();
    EXPECT_FALSE(screen->view()->superview());
}

TEST_F(KRPreviewSuggestionScreensTest, OnTabletsThePreviewRequiredScreenKeepsTheSuggestionLook)
{
    // Set before the screen exists, so that both the builder lookup and setup() see a tablet.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto screen = std::make_shared<KRPreviewRequiredController>();
    // The cast gives null for a builder of another class, so this checks which builder the manager
    // picks for the screen on a tablet.
    EXPECT_TRUE(dynamic_cast<KRiPadSuggestionUIBuilder *>(
        MPUIManager::sharedManager().UIBuilderForClass<KRPreviewRequiredController>().get()));
    screen->setup();
    EXPECT_NE(screen->textLabel()->textColor(), QColor::fromRgbF(0.55f, 0.55f, 0.55f));
}

TEST_F(KRPreviewSuggestionScreensTest, TheCardHasALinkOnlyWithTextAndAddress)
{
    struct Case
    {
        const char *what;
        QString text;
        QUrl url;
        bool link;
    };
    // Text and address are both needed. In the last row the address itself is valid, yet link()
    // must still come back invalid because there is no text to tap.
    const QList<Case> cases = {
        { "both", "Learn more", QUrl("https://example.org/help"), true },
        { "text only", "Learn more", QUrl(), false },
        { "address only", QString(), QUrl("https://example.org/help"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KRPreviewSuggestionViewController card("Title", "Message", c.text, c.url);
        EXPECT_EQ(card.linkButton() != nullptr, c.link);
        EXPECT_EQ(card.link().isValid(), c.link);
    }
    // Empty strings create no labels at all, while the close button is there regardless.
    KRPreviewSuggestionViewController bare({}, {});
    EXPECT_FALSE(bare.titleLabel());
    EXPECT_FALSE(bare.messageLabel());
    ASSERT_TRUE(bare.closeButton());
}

TEST_F(KRPreviewSuggestionScreensTest, TheCardIsLaidOutBelowItsTitleAndEndsBelowItsMessage)
{
    KRPreviewSuggestionViewController card("A title long enough to need a second line in a narrow card",
        "A message that needs three lines or more in a card that is only two hundred and forty points wide.");
    const QSizeF size(240, 400);
    const auto frames = card.calculateFrames(size);
    const QSizeF close = frames.closeButton.size();
    // The button keeps 3 points to the right edge: one 30 points wide would start at 240 - 30 - 3
    // = 207, and the title would then run from 7 to 207.
    EXPECT_EQ(frames.closeButton.topLeft(), QPointF(240 - close.width() - 3, 4));
    EXPECT_EQ(frames.title.topLeft(), QPointF(7, 6));
    EXPECT_EQ(frames.title.right(), frames.closeButton.left());
    EXPECT_DOUBLE_EQ(frames.message.top(), frames.title.bottom() + 9);
    EXPECT_EQ(frames.message.width(), 240 - 7 - 12);
    // Line heights depend on the font, so only a loose lower bound is checked.
    EXPECT_GT(frames.message.height(), frames.title.height() / 2);
    EXPECT_TRUE(frames.linkButton.isNull());
    const QSizeF preferred = card.preferredContentSizeForSize(size);
    EXPECT_EQ(preferred.width(), 240);
    EXPECT_DOUBLE_EQ(preferred.height(), frames.message.bottom() + 7);

    // A link that would end below the card moves up and shortens the message.
    KRPreviewSuggestionViewController linked({}, "Message", "Learn more", QUrl("https://example.org/help"));
    const auto tight = linked.calculateFrames(QSizeF(240, 30));
    // With no title the message starts at 6, where a title would, and shares that row with the
    // close button. Its width therefore ends at the button, not 12 points from the card's edge as
    // above.
    EXPECT_EQ(tight.message.top(), 6);
    EXPECT_DOUBLE_EQ(tight.linkButton.bottom(), 30);
    EXPECT_EQ(tight.message.width(), tight.closeButton.left() - 7);
}

TEST_F(KRPreviewSuggestionScreensTest, CloseAndLinkTellTheOwnerWhenItListens)
{
    KRPreviewSuggestionViewController card("Title", "Message", "Learn more", QUrl("https://example.org/help"));
    // Without an owner nothing happens.
    card.closeButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    RecordingSuggestionOwner owner;
    card.setDelegate(&owner);
    card.closeButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    card.linkButton()->onClick();
    // A single "dismiss" shows that the press made before the owner was set was dropped, not kept
    // for later.
    EXPECT_EQ(owner.calls, QStringList({ "dismiss", "open https://example.org/help" }));
}
