/*
 * Shows alerts and action sheets in the fixture's window and checks button order, indexes and
 * delegate calls. Answers come by three routes: through the recorder, which lists what was shown
 * and can press a button by index; through a simulated tap on the window; or through a direct
 * dismiss call. Whichever route is taken, the delegate log holds the indexes that the tests
 * compare.
 */
#include "UITestFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace platform::ui;

namespace {

// Alerts and sheets share the same two lists, so a test that shows both can't tell from the log
// which one answered. Clicks and dismissals stay apart because a dismissal can come without a
// click.
class AlertLog : public AlertViewDelegate, public ActionSheetDelegate
{
public:
    std::vector<int> clicked;
    std::vector<int> dismissed;
    void alertViewClickedButtonAtIndex(AlertView *, int index) override { clicked.push_back(index); }
    void alertViewDidDismissWithButtonIndex(AlertView *, int index) override { dismissed.push_back(index); }
    void actionSheetClickedButtonAtIndex(ActionSheet *, int index) override { clicked.push_back(index); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet *, int index) override { dismissed.push_back(index); }
};

class AlertViewTest : public UITest
{
protected:
    testsupport::RecordingInterface recorder;
    AlertLog log;
};

} // namespace

TEST_F(AlertViewTest, TestAnswersTheAlertAndItsHandlerGetsTheIndex)
{
    auto *alert = new AlertView(QStringLiteral("Delete?"), QStringLiteral("The job is lost."), &log,
        QStringLiteral("Cancel"), { QStringLiteral("Delete"), QStringLiteral("Later") });
    // No button has index -1, so an answer of 2 proves that the handler ran.
    int answer = -1;
    alert->onDismiss = [&](int index) { answer = index; };
    alert->show();
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].buttons, QStringList({ "Cancel", "Delete", "Later" }));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(alert->window(), window.get());

    // Cancel is 0 and the other titles follow in the order given, so 2 is "Later".
    ASSERT_TRUE(recorder.tapAlertButton(2));
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(log.clicked, std::vector<int>({ 2 }));
    EXPECT_EQ(log.dismissed, std::vector<int>({ 2 }));
    EXPECT_EQ(recorder.alerts[0].dismissedWith, 2);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    // The alert has already been answered, so a second press finds nothing to press and reports
    // false.
    EXPECT_FALSE(recorder.tapAlertButton(0));
}

TEST_F(AlertViewTest, TapOnTheButtonOnScreenAnswersToo)
{
    // The guarded pointer turns null when the alert is destroyed, which lets the last check see
    // the deletion without touching freed memory.
    QPointer<AlertView> alert = new AlertView(QStringLiteral("Printer offline"), QString(), &log, QStringLiteral("OK"));
    alert->show();
    // The tap point is computed from the box's frame, so the layout has to be done first.
    window->layoutIfNeeded();
    // The only button is at the bottom of the centred box.
    View *box = alert->subviews().front();
    const QRectF frame = box->frame();
    testsupport::tap(*window, QPointF(frame.center().x(), frame.bottom() - 20));
    EXPECT_EQ(log.dismissed, std::vector<int>({ 0 }));
    // Deferred deletions normally wait for the event loop, which this test doesn't run, so they
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull());
}

TEST_F(AlertViewTest, ProgrammaticDismissDoesNotClick)
{
    auto *alert = new AlertView(QStringLiteral("Busy"), QString(), &log, QStringLiteral("Cancel"));
    alert->show();
    // Index 0 is reported as dismissed although nobody pressed it, so the click list stays empty.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(log.clicked.empty());
    EXPECT_EQ(log.dismissed, std::vector<int>({ 0 }));
}

TEST_F(AlertViewTest, TextInputStyleGivesFieldsToType)
{
    auto *alert
        = new AlertView(QStringLiteral("Sign in"), QString(), &log, QStringLiteral("Cancel"), { QStringLiteral("OK") });
    // This style gives two fields: 0 takes the login, 1 hides what is typed, and 2 is past the end
    // and yields null.
    alert->setAlertViewStyle(AlertView::Style::LoginAndPasswordInput);
    alert->show();
    ASSERT_NE(alert->textFieldAtIndex(1), nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    // Keys go to the inner line edit, and the text is read back through the field that wraps it.
    QTest::keyClicks(alert->textFieldAtIndex(0)->lineEdit(), QStringLiteral("anna"));
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), QStringLiteral("anna"));
    recorder.tapAlertButton(1);
}

TEST_F(AlertViewTest, ActionSheetPutsDestructiveFirstAndCancelLast)
{
    auto *sheet = new ActionSheet(
        QStringLiteral("Photo"), &log, QStringLiteral("Cancel"), QStringLiteral("Delete"), { QStringLiteral("Print") });
    // The constructor lays out Delete 0, Print 1, Cancel 2. A button added later is appended as 3,
    // so Cancel keeps its index and is last only among the constructor's buttons.
    sheet->addButtonWithTitle(QStringLiteral("Share"));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(window.get());
    ASSERT_EQ(recorder.actionSheets.size(), 1u);
    EXPECT_EQ(recorder.actionSheets[0].buttons, QStringList({ "Delete", "Print", "Cancel", "Share" }));
    // A tap beside the buttons cancels.
    testsupport::tap(*window, QPointF(180, 20));
    // A cancelling tap reports the index of Cancel, here 2, not a special value.
    EXPECT_EQ(log.dismissed, std::vector<int>({ 2 }));
}
