/*
 * Checks an alert controller that shows its actions either as an alert view or as an action sheet,
 * chosen by the style number: 0 for the alert, 1 for the sheet. Tests build a controller with
 * makeAlert(), present it, then tap a button, dismiss it or send an application event. The
 * handlers write to a shared log, so the log tells which action ran, how often and in what order.
 * Alongside the log, the tests watch the global count of active alerts and use weak pointers to
 * see when a controller is released.
 */
#include "UIFixture.h"

#include "Sources/ui/KRAlertController.h"

#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/TextField.h"

#include "tests/support/MainQueue.h"

#include <QtCore/QStringList>

using platform::ui::ActionSheet;
using platform::ui::AlertView;

namespace {

// Holds the log that the alerts' handlers write to through `this`, so no alert made here may
// outlive the fixture. The count of active alerts is global and has to be back at zero between
// tests.
class KRAlertControllerTest : public KRUITest
{
protected:
    // Only alert views are swept up here. A test that shows a sheet must take it down itself, or
    // the count check fails. The sweep comes before the base teardown.
    void TearDown() override
    {
        // Nothing left over may count for the next test.
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        EXPECT_EQ(KRAlertController::activeAlertsCount(), 0);
        KRUITest::TearDown();
    }

    // An alert whose handlers write what was chosen into `log`.
    std::shared_ptr<KRAlertController> makeAlert(unsigned style, bool cancel, bool destructive, int actions)
    {
        auto alert = KRAlertController::alertControllerWithTitle(
            QStringLiteral("Title"), QStringLiteral("Message"), style);
        // Actions are numbered from 1 to match their titles, and each handler logs the title of
        // the controller it is given. Choosing the second one logs "a2 Title", which also proves
        // that the right controller was passed.
        for (int i = 1; i <= actions; ++i)
            alert->addActionWithTitle(QStringLiteral("a%1").arg(i), [this, i](KRAlertController *c) {
                log << QStringLiteral("a%1 %2").arg(i).arg(c->title());
            });
        if (cancel)
            alert->setCancelWithTitle(QStringLiteral("cancel"), [this](KRAlertController *) { log << "cancel"; });
        if (destructive)
            alert->setDestructiveWithTitle(QStringLiteral("delete"), [this](KRAlertController *) { log << "delete"; });
        return alert;
    }

    // Lists the button titles in index order, whichever of the two kinds the view is; any other
    // view gives an empty list.
    static QStringList titles(platform::ui::View *view)
    {
        QStringList list;
        if (auto *alert = qobject_cast<AlertView *>(view))
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                list << alert->buttonTitleAtIndex(i);
        if (auto *sheet = qobject_cast<ActionSheet *>(view))
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                list << sheet->buttonTitleAtIndex(i);
        return list;
    }

    static void tap(platform::ui::View *view, int index)
    {
        if (auto *alert = qobject_cast<AlertView *>(view))
            alert->tapButton(index);
        if (auto *sheet = qobject_cast<ActionSheet *>(view))
            sheet->tapButton(index);
    }

    QStringList log;
};

TEST_F(KRAlertControllerTest, buttonIndicesChooseTheirActions)
{
    // One row gives the parts of the alert, the buttons expected in index order, the index to tap
    // and the single log entry that must follow.
    struct Case
    {
        unsigned style;
        bool cancel, destructive;
        QStringList buttons;
        int tapped;
        QString chosen;
    };
    // An alert puts cancel first and a sheet puts it after the actions, with the destructive
    // button last. Index 2 is thus "a2" in the first row but "cancel" in the first sheet row.
    // Mapping an index to an action has to allow for the style and for which optional buttons
    // exist.
    const Case cases[] = {
        { 0, true, false, { "cancel", "a1", "a2" }, 2, "a2 Title" },
        { 0, true, false, { "cancel", "a1", "a2" }, 0, "cancel" },
        { 0, false, false, { "a1", "a2" }, 0, "a1 Title" },
        // The destructive action belongs to sheets only.
        { 0, true, true, { "cancel", "a1", "a2" }, 1, "a1 Title" },
        { 1, true, true, { "a1", "a2", "cancel", "delete" }, 2, "cancel" },
        { 1, true, true, { "a1", "a2", "cancel", "delete" }, 3, "delete" },
        { 1, false, true, { "a1", "a2", "delete" }, 2, "delete" },
        { 1, true, false, { "a1", "a2", "cancel" }, 1, "a2 Title" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.buttons.join(QLatin1Char(',')) + QStringLiteral(" tap %1").arg(c.tapped)).toStdString());
        log.clear();
        auto alert = makeAlert(c.style, c.cancel, c.destructive, 2);
        alert->presentInViewController(nullptr, false);
        platform::ui::View *shown = alert->actionView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(titles(shown), c.buttons);
        if (auto *sheet = qobject_cast<ActionSheet *>(shown)) {
            EXPECT_EQ(sheet->title(), QStringLiteral("Title"));
            // The two actions take indices 0 and 1, so cancel is at 2; -1 stands for a sheet
            // without a cancel button.
            EXPECT_EQ(sheet->cancelButtonIndex(), c.cancel ? 2 : -1);
        } else {
            EXPECT_EQ(qobject_cast<AlertView *>(shown)->message(), QStringLiteral("Message"));
        }
        tap(shown, c.tapped);
        // Comparing the whole list also catches a handler that runs twice or a second handler that
        // runs as well.
        EXPECT_EQ(log, QStringList { c.chosen });
        EXPECT_EQ(alert->actionView(), nullptr);
    }
}

TEST_F(KRAlertControllerTest, actionsNeedATitle)
{
    // Without a title no action is made, and the setters below must drop the request without
    // storing a null action.
    EXPECT_EQ(KRAlertControllerAction::actionWithTitle(QString()), nullptr);
    auto alert = makeAlert(0, false, false, 0);
    alert->addActionWithTitle(QString());
    alert->setCancelWithTitle(QString());
    EXPECT_TRUE(alert->actions().empty());
    EXPECT_EQ(alert->cancelAction(), nullptr);
}

TEST_F(KRAlertControllerTest, textFieldsAreConfiguredInOrder)
{
    auto alert = makeAlert(0, true, false, 1);
    for (const char *placeholder : { "user", "password", "third" })
        alert->addTextFieldWithConfigurationHandler(
            [placeholder](platform::ui::TextField *field) { field->setPlaceholder(QString::fromLatin1(placeholder)); });
    // The handlers run at presentation, so no field exists before it.
    EXPECT_TRUE(alert->textFields().empty());
    alert->presentInViewController(nullptr, false);
    auto fields = alert->textFields();
    // Three handlers were added, but the login and password style has two fields; the third is
    // left out and the first two keep their order.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->placeholder(), QStringLiteral("user"));
    EXPECT_EQ(fields[1]->placeholder(), QStringLiteral("password"));
    EXPECT_EQ(qobject_cast<AlertView *>(alert->actionView())->alertViewStyle(),
        AlertView::Style::LoginAndPasswordInput);

    auto sheet = makeAlert(1, true, false, 1);
    sheet->addTextFieldWithConfigurationHandler([](platform::ui::TextField *) { });
    sheet->presentInViewController(nullptr, false);
    // The request for a field is ignored on a sheet, which still appears.
    EXPECT_TRUE(sheet->textFields().empty());
    sheet->dismissViewControllerAnimated(false);
}

TEST_F(KRAlertControllerTest, activeAlertsAreCountedOncePerPresentation)
{
    std::weak_ptr<KRAlertController> gone;
    {
        auto first = makeAlert(0, true, false, 1);
        auto second = makeAlert(1, true, false, 1);
        gone = first;
        EXPECT_FALSE(KRAlertController::hasActiveAlerts());
        first->presentInViewController(nullptr, false);
        second->presentInView(window.get());
        EXPECT_EQ(KRAlertController::activeAlertsCount(), 2);
        EXPECT_TRUE(first->isPresented());

        // A programmatic dismissal uncounts as a tap does; a second one changes nothing.
        first->dismissViewControllerAnimated(false);
        first->dismissViewControllerAnimated(false);
        EXPECT_EQ(KRAlertController::activeAlertsCount(), 1);
        tap(second->actionView(), 0);
        EXPECT_EQ(KRAlertController::activeAlertsCount(), 0);

        // Presented again, it counts again, once.
        first->presentInViewController(nullptr, false);
        EXPECT_EQ(KRAlertController::activeAlertsCount(), 1);
        tap(first->actionView(), 0);
        EXPECT_FALSE(KRAlertController::hasActiveAlerts());
        // The first alert's dismissal in code logs "cancel" once, although it was called twice.
        // The sheet's button 0 is its first action, while button 0 of the alert presented again is
        // cancel.
        EXPECT_EQ(log, (QStringList { "cancel", "a1 Title", "cancel" }));
    }
    // Shown alerts keep themselves only while shown.
    testsupport::flushMainQueue();
    EXPECT_TRUE(gone.expired());
}

TEST_F(KRAlertControllerTest, aShownAlertKeepsItselfAlive)
{
    std::weak_ptr<KRAlertController> weak;
    {
        auto alert = makeAlert(0, true, false, 1);
        weak = alert;
        alert->presentInViewController(nullptr, false);
    }
    ASSERT_FALSE(weak.expired());
    // The test holds no controller any more, so the tap goes through the list of visible alerts.
    // Cancel takes index 0, which makes index 1 the first action.
    AlertView::visibleAlerts().front()->tapButton(1);
    EXPECT_EQ(log, QStringList { "a1 Title" });
    // The queue is not flushed first: the tap itself must end the controller's hold on itself.
    EXPECT_TRUE(weak.expired());
}

TEST_F(KRAlertControllerTest, aDismissedAlertIsReleasedWithoutWaitingForTheEventLoop)
{
    // Nothing may hold the controller from the event queue: an undelivered event owning it would
    // destroy its view during the application's teardown.
    for (bool animated : { false, true }) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        std::weak_ptr<KRAlertController> weak;
        {
            auto alert = makeAlert(0, true, false, 1);
            weak = alert;
            alert->presentInViewController(nullptr, false);
            alert->dismissViewControllerAnimated(animated);
        }
        if (animated) {
            // The fade needs the controller until it ends, so here the release comes only once the
            // clock has moved on.
            EXPECT_FALSE(weak.expired()) << "kept while fading out";
            settle();
        }
        EXPECT_TRUE(weak.expired());
        // Dismissing in code runs the cancel handler once, animated or not.
        EXPECT_EQ(log, QStringList { "cancel" });
        log.clear();
    }
}

TEST_F(KRAlertControllerTest, theBackgroundDismissesThroughCancelUnlessAskedNot)
{
    auto alert = makeAlert(0, true, false, 1);
    auto staying = makeAlert(0, true, false, 1);
    staying->setShouldAutodismiss(false);
    auto dismissable = new KRDismissableAlertView(QStringLiteral("t"), QStringLiteral("m"), nullptr,
        QStringLiteral("OK"), { QStringLiteral("Other") });
    // Starts at a value that is neither a button index nor the -1 used for no button, so a
    // callback that never ran cannot pass for one.
    int dismissedWith = -2;
    dismissable->onDismiss = [&](int index) { dismissedWith = index; };
    alert->presentInViewController(nullptr, false);
    staying->presentInViewController(nullptr, false);
    dismissable->show();
    // Three alerts are on screen, but the plain alert view has no controller and is not counted.
    EXPECT_EQ(KRAlertController::activeAlertsCount(), 2);

    emit platform::Application::shared()->didEnterBackground();
    EXPECT_EQ(log, QStringList { "cancel" });
    // Index 0 is the "OK" button, given as the cancel title, so this view too leaves by way of
    // cancel.
    EXPECT_EQ(dismissedWith, 0);
    EXPECT_EQ(alert->actionView(), nullptr);
    ASSERT_NE(staying->actionView(), nullptr);
    EXPECT_EQ(KRAlertController::activeAlertsCount(), 1);
    staying->dismissViewControllerAnimated(false);
}

TEST_F(KRAlertControllerTest, animatedPresentAndDismissRunTheirCompletionsWhenDone)
{
    auto alert = makeAlert(0, true, false, 1);
    QStringList steps;
    alert->presentInViewController(nullptr, true, [&] { steps << "presented"; });
    platform::ui::View *shown = alert->actionView();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(shown->isAnimatingAlpha());
    settle();
    EXPECT_EQ(steps, QStringList { "presented" });

    alert->dismissViewControllerAnimated(true, [&] { steps << "dismissed"; });
    // The view has to stay in place for the whole fade; the completion runs and the view is
    // dropped only when it ends.
    EXPECT_EQ(alert->actionView(), shown) << "still fading out";
    EXPECT_EQ(steps.size(), 1);
    settle();
    EXPECT_EQ(steps, (QStringList { "presented", "dismissed" }));
    EXPECT_EQ(alert->actionView(), nullptr);
    EXPECT_FALSE(KRAlertController::hasActiveAlerts());

    // Not animated: at once.
    alert->presentInViewController(nullptr, false, [&] { steps << "again"; });
    EXPECT_EQ(steps.last(), QStringLiteral("again"));
    alert->dismissViewControllerAnimated(false, [&] { steps << "gone"; });
    EXPECT_EQ(steps.last(), QStringLiteral("gone"));
}

TEST_F(KRAlertControllerTest, aTabletSheetIsShownAgainAfterTheDeviceTurns)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto sheet = makeAlert(1, true, false, 2);
    sheet->presentInView(window.get());
    platform::ui::View *first = sheet->actionView();
    platform::NotificationCenter::defaultCenter().postNotificationName(KRDeviceOrientationDidChangeNotification);
    // The sheet is taken down and uncounted at once when the notification arrives, then shown
    // again 100 ms later; the steps of 99 and 1 pin that delay.
    EXPECT_EQ(sheet->actionView(), nullptr);
    EXPECT_FALSE(KRAlertController::hasActiveAlerts());
    advance(99);
    EXPECT_EQ(sheet->actionView(), nullptr);
    advance(1);
    ASSERT_NE(sheet->actionView(), nullptr);
    EXPECT_NE(sheet->actionView(), first);
    // The view passed at the first presentation must be remembered across the gap, as nobody
    // passes it again.
    EXPECT_EQ(sheet->shownInView(), window.get());
    EXPECT_EQ(KRAlertController::activeAlertsCount(), 1);
    EXPECT_TRUE(log.isEmpty()) << "turning chooses nothing";
    // The sheet shown again still carries the same actions, and a tap runs the handler just once.
    tap(sheet->actionView(), 0);
    EXPECT_EQ(log, QStringList { "a1 Title" });
}

} // namespace
