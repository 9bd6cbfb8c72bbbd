/*
 * Shows a suggestion, a column of header, text and an optional action view, inside a plain host
 * view and checks where its parts end up. Properties are set first and showInView() then installs
 * and lays out the column, so frames are read after that call. It may be called again to lay out
 * changed content without adding a second view. The last test covers a ready-made suggestion that
 * also reports itself to analytics.
 */
#include "UIFixture.h"

#include "Sources/ui/KRNoNotificationsViewController.h"
#include "Sources/ui/KRSuggestionViewController.h"

#include "tests/support/RecordingAnalytics.h"

#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

class KRSuggestionViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // Made anew for each test; the expected positions below are computed from its 320 by 400
        // points.
        host = std::make_unique<View>(QRectF(0, 0, 320, 400));
    }
    std::unique_ptr<View> host;
};

// Ignores the size it is offered, so the frame of an action view can be predicted exactly.
class SuggestionViewControllerFixedView : public View
{
public:
    explicit SuggestionViewControllerFixedView(QSizeF s)
        : size(s)
    { }
    QSizeF sizeThatFits(const QSizeF &) const override { return size; }
    QSizeF size;
};

TEST_F(KRSuggestionViewControllerTest, AlignmentPlacesTheColumn)
{
    // The margins are given as left, top, right, bottom, so the second case insets the bottom by
    // 30 and the third the sides by 5 and the top by 40.
    struct Case
    {
        int alignment;
        QMarginsF insets;
    };
    for (const Case &c :
        { Case { KRSuggestionAlignmentCenter, {} }, Case { KRSuggestionAlignmentBottom, { 0, 0, 0, 30 } },
            Case { KRSuggestionAlignmentTop, { 5, 40, 5, 0 } } }) {
        KRSuggestionViewController controller;
        controller.setHeader("Nothing here");
        controller.setText("Add something to see it listed.");
        controller.setContentAlignment(c.alignment);
        controller.setContentInsets(c.insets);
        controller.showInView(host.get());
        const QRectF content = controller.contentView()->frame();
        // The column is 210 wide less its side insets: 210 puts it at x 55, and the third case's
        // 200 at x 60.
        const qreal width = 210 - c.insets.left() - c.insets.right();
        EXPECT_EQ(content.width(), width);
        EXPECT_EQ(content.x(), std::round((320 - width) / 2));
        const qreal h = content.height();
        // A column of height 0 could meet the position checks below while showing nothing, so it
        // stops the test here.
        ASSERT_GT(h, 0);
        // Top and bottom keep a further 10 points beyond the inset: the bottom case ends at 360,
        // the top one starts at 50.
        if (c.alignment == KRSuggestionAlignmentCenter)
            EXPECT_EQ(content.y(), std::round((400 - h) / 2));
        else if (c.alignment == KRSuggestionAlignmentBottom)
            EXPECT_EQ(content.bottom(), 400 - 10 - 30);
        else
            EXPECT_EQ(content.y(), 40 + 10);
        // Header above the text, one indent apart.
        EXPECT_EQ(controller.headerLabel()->frame().y(), 0);
        EXPECT_EQ(controller.textLabel()->frame().y(), controller.headerLabel()->frame().height() + 10);
    }
}

TEST_F(KRSuggestionViewControllerTest, LabelsComeAndGoWithTheirText)
{
    KRSuggestionViewController controller;
    controller.setHeader("One");
    Label *first = controller.headerLabel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), KRSuggestionViewController::HeaderTag);
    // A null header removes the label from the column instead of leaving an empty one, so the old
    // pointer is not used after this.
    controller.setHeader(QString());
    EXPECT_EQ(controller.headerLabel(), nullptr);
    EXPECT_TRUE(controller.contentView()->subviews().empty());
    controller.setHeader("Two");
    ASSERT_NE(controller.headerLabel(), nullptr);
    EXPECT_EQ(controller.header(), "Two");
}

TEST_F(KRSuggestionViewControllerTest, ActionViewBringsItsHeaderIntoTheColumn)
{
    KRSuggestionViewController controller;
    controller.setHeader("Header");
    controller.setActionViewHeader("Try this");
    controller.showInView(host.get());
    // Without an action view its header is neither measured nor shown.
    EXPECT_EQ(controller.actionViewHeaderLabel()->superview(), controller.contentView());
    // The label already sits in the content view, yet both lists hold the main header alone until
    // there is an action view.
    EXPECT_EQ(controller.labelsToShow().size(), 1u);
    EXPECT_EQ(controller.viewsToShow().size(), 1u);

    auto *button = new SuggestionViewControllerFixedView(QSizeF(100, 30));
    controller.setActionView(button);
    // Setting the action view is followed by another show, which measures and places the column
    // anew.
    controller.showInView(host.get());
    ASSERT_EQ(button->superview(), controller.contentView());
    const QRectF header = controller.actionViewHeaderLabel()->frame();
    EXPECT_EQ(button->frame().y(), header.bottom() + 10);
    EXPECT_EQ(button->frame().size(), QSizeF(100, 30));
    // The button is centred in the column, (210 - 100) / 2 = 55, in the column's own coordinates.
    EXPECT_EQ(button->frame().x(), 55);
    // The column ends with its last view; no indent is added below it.
    EXPECT_EQ(controller.contentView()->frame().height(), button->frame().bottom());
}

TEST_F(KRSuggestionViewControllerTest, TallLabelsAreCutToTheView)
{
    host->setFrame(QRectF(0, 0, 320, 80));
    KRSuggestionViewController controller;
    controller.setHeader("Header");
    // Twenty repeats wrapped in a narrow column need far more than the host's 80 points, so the
    // text has to be cut.
    controller.setText(QString("A very long explanation that wraps. ").repeated(20));
    controller.showInView(host.get());
    EXPECT_LE(controller.textLabel()->frame().bottom(), 80);
    EXPECT_LE(controller.contentView()->frame().height(), 80);
}

TEST_F(KRSuggestionViewControllerTest, ShowAndDismissAreIdempotent)
{
    KRSuggestionViewController controller;
    controller.dismiss(); // not shown: nothing happens
    EXPECT_FALSE(controller.isInstalled());
    controller.setHeader("H");
    controller.showInView(host.get());
    controller.showInView(host.get());
    // The second show finds the view already installed and must not add another.
    EXPECT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(controller.view()->frame(), host->bounds());
    controller.dismiss();
    EXPECT_FALSE(controller.isInstalled());
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(KRSuggestionViewControllerTest, NoNotificationsScreenReportsItself)
{
    // Has to exist before the controller is shown, since it is the showing that must record the
    // screen line.
    testsupport::ScopedRecordingAnalytics analytics;
    KRNoNotificationsViewController controller;
    controller.showInView(host.get());
    EXPECT_EQ(controller.contentAlignment(), KRSuggestionAlignmentCenter);
    // Stops the test on a missing label, because the next line reads its colour through the
    // pointer.
    ASSERT_NE(controller.headerLabel(), nullptr);
    EXPECT_EQ(controller.headerLabel()->textColor(), QColor(77, 77, 77));
    EXPECT_FALSE(controller.icon().isNull());
    EXPECT_TRUE(analytics.lines().contains("screen /notifications?notifications=0"));
}

} // namespace
