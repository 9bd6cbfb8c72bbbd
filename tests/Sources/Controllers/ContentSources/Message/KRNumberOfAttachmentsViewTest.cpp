/*
 * Checks the small parts of the message screen one at a time, without the screen: the attachment
 * badge, the header's print button and the read-more strip. Badge and strip differ between phone
 * and tablet, so a test picks the device before creating them and then compares sizes and
 * positions. Header and strip report to a delegate, played here by recorders that count the calls.
 */
#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageDescriptionView.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageReadMoreViewController.h"

#include "MessageScreenTestSupport.h"

#include "Sources/ui/KRLinkLabel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

class MessagePiecesTest : public KRUITest
{
protected:
    // Has to run before a part is created, since the badge's factory picks its class by device.
    void useIdiom(Idiom idiom) { platform::Device::current().setUserInterfaceIdiom(idiom); }
};

struct BadgeCase
{
    // The number text is expected even where the label is hidden.
    Idiom idiom;
    quint64 count;
    bool clipShown;
    bool numberShown;
    QString text;
};

TEST_F(MessagePiecesTest, BadgeShowsClipAndNumberByCountAndDevice)
{
    // The devices differ at a count of 1, where the phone shows the clip alone and the tablet the
    // number too. From 11 on the text stops at "10+".
    const BadgeCase cases[] = {
        { Idiom::Phone, 0, false, false, "0" },
        { Idiom::Phone, 1, true, false, "1" },
        { Idiom::Phone, 2, true, true, "2" },
        { Idiom::Phone, 10, true, true, "10" },
        { Idiom::Phone, 11, true, true, "10+" },
        { Idiom::Pad, 0, false, false, "0" },
        { Idiom::Pad, 1, true, true, "1" },
        { Idiom::Pad, 2, true, true, "2" },
        { Idiom::Pad, 10, true, true, "10" },
        { Idiom::Pad, 11, true, true, "10+" },
    };
    for (const BadgeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "idiom " << int(c.idiom) << " count " << c.count);
        useIdiom(c.idiom);
        // The caller owns the badge that the factory returns, so it is held in a unique_ptr.
        std::unique_ptr<KRNumberOfAttachmentsView> badge(KRNumberOfAttachmentsView::numberOfAttachmentsView());
        EXPECT_EQ(c.idiom == Idiom::Pad, qobject_cast<KRiPadNumberOfAttachmentsView *>(badge.get()) != nullptr);
        badge->setFrame(QRectF(0, 0, 80, 40));
        badge->setNumberOfAttachments(c.count);
        EXPECT_EQ(c.clipShown, !badge->attachmentImageView()->isHidden());
        EXPECT_EQ(c.numberShown, !badge->numberOfAttachmentsLabel()->isHidden());
        EXPECT_EQ(c.text, badge->numberOfAttachmentsLabel()->text());
        // The frame of 80 by 40 was only a start; the badge now shrinks to its content, and to
        // nothing for a count of 0.
        badge->sizeToFit();
        if (c.count == 0) {
            EXPECT_EQ(QSizeF(0, 0), badge->frame().size());
            continue;
        }
        const QSizeF clip = badge->attachmentImageView()->sizeThatFits(QSizeF(80, 40));
        // The clip sets the height, with 6 added in all.
        EXPECT_EQ(clip.height() + 6, badge->frame().height());
        badge->layoutSubviews();
        // The clip at the left inset, the number against the right inset.
        EXPECT_EQ(6, badge->attachmentImageView()->frame().left());
        if (c.numberShown) {
            EXPECT_EQ(badge->frame().width() - badge->contentInsets().right(),
                badge->numberOfAttachmentsLabel()->frame().right());
        }
    }
}

TEST_F(MessagePiecesTest, PhoneBadgeWidensByNumberInsetAndExtraWidthFromOneToTwo)
{
    std::unique_ptr<KRNumberOfAttachmentsView> badge(KRNumberOfAttachmentsView::numberOfAttachmentsView());
    badge->setNumberOfAttachments(1);
    // At a count of 1 the phone shows no number, so this width serves as the base for the
    // comparison.
    const qreal one = badge->sizeThatFits(QSizeF(100, 100)).width();
    badge->setNumberOfAttachments(2);
    // The huge bounds let the label report its natural width without being cut.
    const qreal number = badge->numberOfAttachmentsLabel()->sizeThatFits(QSizeF(1e6, 1e6)).width();
    // A width of 0 would leave the number's own part of the sum below unproved.
    ASSERT_GT(number, 0);
    // The growth is the number plus 4 and 7: a number 10 wide would make the badge 21 wider.
    EXPECT_DOUBLE_EQ(one + number + 4 + 7, badge->sizeThatFits(QSizeF(100, 100)).width());
}

TEST_F(MessagePiecesTest, TabletBadgeAddsItsExtraWidth)
{
    useIdiom(Idiom::Pad);
    std::unique_ptr<KRNumberOfAttachmentsView> badge(KRNumberOfAttachmentsView::numberOfAttachmentsView());
    badge->setNumberOfAttachments(3);
    const qreal clip = badge->attachmentImageView()->sizeThatFits(QSizeF(100, 100)).width();
    const qreal number = badge->numberOfAttachmentsLabel()->sizeThatFits(QSizeF(1e6, 1e6)).width();
    // The tablet adds 6 + 7 + 4 = 17 to the clip and the number.
    EXPECT_DOUBLE_EQ(clip + number + 6 + 7 + 4, badge->sizeThatFits(QSizeF(100, 100)).width());
}

class PrintRequestRecorder : public KRMessageDescriptionViewDelegate
{
public:
    // The header asks this before each request, so changing responds between two presses turns the
    // delegate's answer on or off.
    bool respondsToMessageDescriptionViewWantsToPrint() const override { return responds; }
    void messageDescriptionViewWantsToPrint(KRMessageDescriptionView *) override { ++requests; }
    bool responds = true;
    int requests = 0;
};

TEST_F(MessagePiecesTest, HeaderPrintButtonReachesOnlyADelegateThatAnswers)
{
    FixedHeightDescriptionView header;
    header.pressPrintButton(); // no delegate: nothing happens
    PrintRequestRecorder recorder;
    header.setDelegate(&recorder);
    // A delegate is set but says it does not answer, so the press must not reach it.
    recorder.responds = false;
    header.pressPrintButton();
    EXPECT_EQ(0, recorder.requests);
    recorder.responds = true;
    header.pressPrintButton();
    EXPECT_EQ(1, recorder.requests);
    // The base only keeps the button's title and state.
    header.setPrintButtonTitle(QStringLiteral("Print"));
    header.setPrintButtonEnabled(true);
    EXPECT_EQ(QStringLiteral("Print"), header.printButtonTitle());
    EXPECT_TRUE(header.isPrintButtonEnabled());
}

class ExpandRecorder : public KRMessageReadMoreViewControllerDelegate
{
public:
    void messageReadMoreViewControllerShouldExpand(KRMessageReadMoreViewController *) override { ++expansions; }
    int expansions = 0;
};

TEST_F(MessagePiecesTest, ReadMoreStripMovesWhenShownAgainAndExpandsForGood)
{
    platform::ui::View host(QRectF(0, 0, 320, 480));
    KRMessageReadMoreViewController strip;
    ExpandRecorder recorder;
    strip.setDelegate(&recorder);
    strip.showInView(&host, QRectF(0, 100, 320, 65));
    // Showing the strip again in the same view moves it. The checks below find it once among the
    // subviews, at the new top of 200.
    strip.showInView(&host, QRectF(0, 200, 320, 65));
    EXPECT_EQ(1, std::count(host.subviews().begin(), host.subviews().end(), strip.view()));
    EXPECT_EQ(QRectF(0, 200, 320, 65), strip.view()->frame());
    // The label's frame is read next, so the layout has to be done by then.
    strip.view()->layoutIfNeeded();
    strip.layoutViews();
    EXPECT_EQ(QPointF(15, 16), strip.readMoreLabel()->frame().topLeft());
    EXPECT_TRUE(strip.readMoreLabel()->underLined());

    strip.readMore();
    EXPECT_TRUE(strip.isExpanded());
    EXPECT_EQ(1, recorder.expansions);
    // Dismissing takes the view away but keeps the expanded state, so the strip's owner can still
    // tell that the reader has opened the text.
    strip.dismiss();
    EXPECT_EQ(nullptr, strip.view()->superview());
    EXPECT_TRUE(strip.isExpanded());
}

TEST_F(MessagePiecesTest, TabletReadMoreLinkIsCentredAndPlain)
{
    useIdiom(Idiom::Pad);
    platform::ui::View host(QRectF(0, 0, 600, 480));
    KRMessageReadMoreViewController strip;
    strip.showInView(&host, QRectF(0, 100, 600, 35));
    strip.layoutViews();
    const QRectF link = strip.readMoreLabel()->frame();
    EXPECT_FALSE(strip.readMoreLabel()->underLined());
    // The middle of a strip 600 by 35 is 300 and 17.5; half a point is allowed for rounding.
    EXPECT_NEAR(300, link.center().x(), 0.5);
    EXPECT_NEAR(17.5, link.center().y(), 0.5);
}

} // namespace
