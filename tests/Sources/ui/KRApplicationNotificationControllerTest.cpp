/*
 * Posts message notifications through the default notification centre and checks what the
 * controller under test builds from them. A message that names a holder view gets its bar inside
 * that view. One without a holder goes to the root view, which is pushed down by the bar's height,
 * and one with neither place is dropped. The cases move time forward with advance() and let
 * closing animations finish with settle(), so the order of those calls decides what is visible.
 * The last test covers two other small screens and does not use the bar.
 */
#include "UIFixture.h"

#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRApplicationNotificationController.h"
#include "Sources/ui/KRNoAccessViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

using namespace platform::ui;

namespace {

class KRApplicationNotificationControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        root = std::make_shared<ViewController>();
        root->view()->setFrame(QRectF(0, 0, 320, 480));
    }
    // Builds the info map the controller reads. The holder and icon keys are left out altogether
    // when there is nothing to pass, so the fallbacks to the root view and the default icon are
    // exercised by a missing key. The message key is set in either case.
    static void post(View *holder, const QString &message, const QImage &icon = {})
    {
        QVariantMap info;
        if (holder)
            info[kKRApplicationNotificationHolderViewKey] = QVariant::fromValue<QObject *>(holder);
        if (!icon.isNull())
            info[kKRApplicationNotificationIconKey] = icon;
        info[kKRApplicationNotificationMessageKey] = message;
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kKRApplicationShouldShowMessageNotification, nullptr, info);
    }
    std::shared_ptr<ViewController> root;
};

TEST_F(KRApplicationNotificationControllerTest, MessageWithoutAnyPlaceIsDropped)
{
    KRApplicationNotificationController controller(nullptr); // a tablet shell has no root controller
    post(nullptr, "Printer is offline");
    EXPECT_EQ(controller.notificationHolder(), nullptr);
}

TEST_F(KRApplicationNotificationControllerTest, RootViewSlidesDownForFourSecondsFromTheLastMessage)
{
    KRApplicationNotificationController controller(root);
    post(nullptr, "Printer is offline");
    ImageView *bar = controller.notificationHolder();
    ASSERT_NE(bar, nullptr);
    const qreal h = bar->frame().height();
    ASSERT_GT(h, 0);
    EXPECT_EQ(bar->superview(), root->view());
    // No status bar over a phone's screens: the bar comes in at the window's top.
    EXPECT_EQ(bar->frame().y(), -h);
    EXPECT_EQ(root->view()->transform().dy(), h);
    // The default icon stands in for a missing one.
    EXPECT_FALSE(controller.notificationImageView()->image().isNull());

    // The second message arrives at 3 s, while the first is still showing, and has to restart the
    // four seconds. Counted from the first message the bar would be gone at 4 s, yet at 6.5 s it
    // is still expected.
    advance(3000);
    post(nullptr, "Paper jam");
    EXPECT_EQ(controller.notificationLabel()->text(), "Paper jam");
    advance(3500); // 6.5 s after the first, 3.5 s after the second
    EXPECT_EQ(root->view()->transform().dy(), h);
    EXPECT_FALSE(bar->isHidden());
    // 3500 + 600 = 4100 ms since the second message, just past its four seconds. The slide back
    // then needs settle() before the transform reads 0.
    advance(600);
    settle();
    EXPECT_EQ(root->view()->transform().dy(), 0);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(KRApplicationNotificationControllerTest, HolderViewGetsAFadingBarAndRootStaysPut)
{
    KRApplicationNotificationController controller(root);
    View holder(QRectF(0, 0, 200, 300));
    post(&holder, "Saved");
    ImageView *bar = controller.notificationHolder();
    EXPECT_EQ(bar->superview(), &holder);
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 200, bar->frame().height()));
    // The alpha already holds the value the fade ends at, while the presentation alpha follows the
    // running animation, so the two differ until the fade is over.
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_LT(bar->presentationAlpha(), 1); // still fading in
    EXPECT_EQ(root->view()->transform(), QTransform());
    advance(4000);
    settle();
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(KRApplicationNotificationControllerTest, LongMessageIsCutToOneLineBesideTheIcon)
{
    KRApplicationNotificationController controller(root);
    QImage icon(QSize(12, 12), QImage::Format_ARGB32);
    icon.fill(Qt::red);
    post(nullptr, QString("A very long warning that cannot fit ").repeated(10), icon);
    Label *label = controller.notificationLabel();
    const QRectF iconFrame = controller.notificationImageView()->frame();
    EXPECT_EQ(iconFrame.size(), QSizeF(12, 12));
    EXPECT_EQ(label->numberOfLines(), 1);
    // The label gets 320 - 12 - 20 = 288 points. The icon then starts at (320 - 288 - 24) / 2 = 4
    // and ends at 16, and the label runs from 20 to 308.
    EXPECT_EQ(label->frame().width(), 320 - 12 - 20);
    EXPECT_EQ(iconFrame.x(), (320 - label->frame().width() - 12 - 12) / 2);
    EXPECT_EQ(label->frame().x(), iconFrame.right() + 4);
    EXPECT_TRUE(label->displayedText(label->frame().width()).endsWith(QChar(0x2026)));

    // A short one is centred with its icon.
    post(nullptr, "OK", icon);
    const qreal lw = label->frame().width();
    EXPECT_LT(lw, 100);
    EXPECT_EQ(controller.notificationImageView()->frame().x(), (320 - lw - 12 - 12) / 2);
}

TEST_F(KRApplicationNotificationControllerTest, SmallScreens)
{
    KRNoAccessViewController noAccess;
    noAccess.view()->setFrame(QRectF(0, 0, 300, 400));
    EXPECT_EQ(noAccess.contentViewMaxSize(), QSizeF(284, 384));
    EXPECT_EQ(noAccess.contentAlignment(), KRSuggestionAlignmentCenter);
    EXPECT_FALSE(noAccess.icon().isNull());
    EXPECT_EQ(noAccess.closeButtonTitle(), "Cancel");

    // The device variants come from the installed factory; without one, a plain screen.
    GBInformationViewController::setFactory(nullptr);
    EXPECT_NE(GBInformationViewController::create(), nullptr);
    auto made = std::make_shared<GBInformationViewController>();
    // The lambda holds its own reference to the screen, so the factory can hand out the same
    // object on each call.
    GBInformationViewController::setFactory([made] { return made; });
    EXPECT_EQ(GBInformationViewController::create(), made);
    // A factory that yields null counts as no factory: create() still returns a screen.
    GBInformationViewController::setFactory([] { return std::shared_ptr<GBInformationViewController>(); });
    EXPECT_NE(GBInformationViewController::create(), nullptr);
    // The factory is static and would outlive this test, so it is cleared for whatever runs next.
    GBInformationViewController::setFactory(nullptr);
}

} // namespace
