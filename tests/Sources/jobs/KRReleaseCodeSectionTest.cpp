/*
 * Checks the section that shows a job's release code, from its validity text and cell layout to
 * sending the code by mail. Sending makes a composer, which the section keeps and passes to its
 * delegate to be shown; when the composer finishes, the section drops it and asks for it to be
 * dismissed. As long as the section holds a composer, updating the screen must leave that section
 * in place. The mail leaves as a mailto URL, so the tests read the opened URL, or the alert shown
 * when nothing can open it.
 */
#include "JobDetailScreenTestSupport.h"

#include "KRMSVPrintJobHistoryInfoViewController.h"
#include "KRReleaseCodeSection.h"

#include "OVServiceInfo.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"


namespace {

// Googletest makes a new fixture for each test, so changes to the job or the user do not carry
// over to the next one.
struct ReleaseCodeTest : jobdetailtest::DetailScreenFixture
{
    std::shared_ptr<OVJob> sdkJob = std::make_shared<OVJob>();
    std::shared_ptr<OVUser> user = std::make_shared<OVUser>();

    void SetUp() override
    {
        // Googletest calls only the most derived SetUp, so the base fixture is prepared from here.
        jobdetailtest::DetailScreenFixture::SetUp();
        sdkJob->setJobId(QStringLiteral("J7"));
        sdkJob->setStatusCode(OVJob::Ready);
        sdkJob->setReleaseCode(QStringLiteral("9341"));
        auto chosen = std::make_shared<OVServiceInfo>();
        chosen->setName(QStringLiteral("Library"));
        sdkJob->setServiceSelected(chosen);
    }
    // Gives the first matching section, or null when the screen has none. The shared pointer lets
    // a test keep a section after the screen has replaced it.
    std::shared_ptr<KRReleaseCodeSection> releaseSection(const KRMSVPrintJobHistoryInfoViewController &screen)
    {
        for (const auto &section : screen.sections())
            if (auto found = std::dynamic_pointer_cast<KRReleaseCodeSection>(section))
                return found;
        return nullptr;
    }
};

} // namespace

TEST_F(ReleaseCodeTest, ValidityText)
{
    struct Case
    {
        const char *name;
        qint64 seconds;
        const char *key; // null: no text
        // Goes into the text's placeholder; the expired and empty rows do not use it.
        qint64 value;
    };
    // The largest unit that fits is used and rounded down: ten days are 1.43 weeks and read as 1,
    // ninety minutes are 1.5 hours and read as 1. A value of one takes the singular text.
    const Case cases[] = {
        { "ten days read as a week", 10 * 86400, "cValidNumberWeek", 1 },
        { "three weeks", 21 * 86400, "cValidNumberWeeks", 3 },
        { "ninety minutes", 90 * 60, "cValidNumberHour", 1 },
        { "thirty seconds", 30, "cValidNumberSecs", 30 },
        { "one second", 1, "cValidNumberSec", 1 },
        { "one second ago", -1, "cExpired", 0 },
        { "two days ago", -2 * 86400, "cExpired", 0 },
        { "now", 0, nullptr, 0 },
    };
    // Taken from the scheduler, not the system clock: the rows one second either side of now would
    // change their meaning if real time passed between making the date and reading the text.
    const QDateTime now = platform::Scheduler::current().now();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly now is neither valid nor expired and gives a null string, as an invalid date
        // does below.
        const QString shown = KRReleaseCodeWithMessageCell::expirationStringFromDate(now.addSecs(c.seconds));
        if (!c.key)
            EXPECT_TRUE(shown.isNull());
        else if (QLatin1String(c.key) == QLatin1String("cExpired"))
            EXPECT_EQ(shown, jobdetailtest::text("cExpired"));
        else
            EXPECT_EQ(shown, jobdetailtest::text(c.key).arg(c.value));
    }
    EXPECT_TRUE(KRReleaseCodeWithMessageCell::expirationStringFromDate(QDateTime()).isNull());
}

TEST_F(ReleaseCodeTest, WithoutMailHandlerTheUserIsToldInstead)
{
    // Has to be set before the button is pressed, because the press decides between the composer
    // and the alert.
    interface.canOpenAnswer = false;
    KRReleaseCodeSection section(sdkJob, QString());
    section.cell()->sendCodeButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    EXPECT_EQ(section.mailComposeController(), nullptr);
    ASSERT_TRUE(interface.visibleAlert());
    EXPECT_EQ(interface.visibleAlert()->title(), jobdetailtest::text("cOops"));
    EXPECT_EQ(interface.visibleAlert()->message(), jobdetailtest::text("cNeedToHaveValidEmail"));
    EXPECT_EQ(visibleAlertButtons(), QStringList { jobdetailtest::text("cDismiss") });
    EXPECT_FALSE(section.canSelectCellatIndex(0, nullptr));
}

TEST_F(ReleaseCodeTest, TheComposerHandsTheCodeOverAndTheScreenWaitsForIt)
{
    // With clocked animations the composer finishes appearing only when the clock advances, which
    // leaves a moment to look at the screen while it is still opening. The mode is static, hence
    // the change back at the end.
    platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
    auto record = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJob, user);
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record);
    ASSERT_TRUE(screen);
    auto section = releaseSection(*screen);
    ASSERT_TRUE(section);
    section->cell()->sendCodeButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    const auto composer = section->mailComposeController();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mailComposeDelegate(), section.get());
    EXPECT_EQ(screen->presentedViewController(), composer.get());
    EXPECT_EQ(composer->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(composer->messageBody(), QStringLiteral("9341"));

    // No rebuild while the composer is open.
    screen->update();
    // A rebuild here would replace the section that is still the composer's delegate.
    EXPECT_EQ(releaseSection(*screen), section);

    // Once it has appeared it hands the mail over and closes like a sent or cancelled mail.
    clock.advance(std::chrono::seconds(1));
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_EQ(interface.openedUrls.front().toString(QUrl::FullyEncoded), QStringLiteral("mailto:?body=9341"));
    EXPECT_EQ(section->mailComposeController(), nullptr);
    EXPECT_EQ(composer->mailComposeDelegate(), nullptr);
    // The section has already let go of the composer, but the screen presents it until its closing
    // animation has run, which takes this further step of the clock.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    screen->update();
    // The old section is still held here, so the new one cannot be given the same address and the
    // comparison is reliable.
    EXPECT_NE(releaseSection(*screen), section);
    platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
}

TEST_F(ReleaseCodeTest, CancellingTheComposerClosesItTheSameWay)
{
    KRReleaseCodeSection section(sdkJob, QString());
    // Takes the screen's place as the section's delegate. It presents nothing, so the composer
    // finishes only when the test says so.
    struct DismissRecorder : KRTableViewSectionDelegate
    {
        QStringList calls;
        void tableViewSectionNeedsShowViewController(
            KRTableViewSection *, const std::shared_ptr<platform::ui::ViewController> &) override
        {
            calls << QStringLiteral("show");
        }
        void tableViewSectionShouldDismissContentViewController(KRTableViewSection *, bool animated) override
        {
            calls << (animated ? QStringLiteral("dismiss animated") : QStringLiteral("dismiss"));
        }
    } recorder;
    section.setDelegate(&recorder);
    // The second round also shows that a new composer can be made once the first has been dropped.
    for (const auto result : { KRMailComposeResult::Cancelled, KRMailComposeResult::Sent }) {
        section.sendCodeByEmail();
        ASSERT_TRUE(section.mailComposeController());
        section.mailComposeControllerDidFinish(section.mailComposeController().get(), result, nullptr);
        EXPECT_EQ(section.mailComposeController(), nullptr);
    }
    EXPECT_EQ(recorder.calls, QStringList({ "show", "dismiss animated", "show", "dismiss animated" }));
    // The recorder is declared after the section and so is destroyed first; without this the
    // section would be left with a dangling delegate.
    section.setDelegate(nullptr);
}

TEST_F(ReleaseCodeTest, CellLayoutWithAndWithoutMessageOnATablet)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    struct Case
    {
        const char *name;
        QString message;
        bool messageBlock;
    };
    const Case cases[] = { { "without message", {}, false }, { "with message", "Ring the bell", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KRReleaseCodeSection section(sdkJob, c.message);
        EXPECT_EQ(section.shouldShowMessage(), c.messageBlock);
        EXPECT_EQ(section.headerView() != nullptr, c.messageBlock);
        KRReleaseCodeWithMessageCell *cell = section.cell();
        // The height of 1e6 is in effect no limit, so the cell answers with the height it needs.
        const QSizeF size = cell->sizeThatFits(QSizeF(500, 1e6));
        cell->setFrame(QRectF(QPointF(), size));
        // Called by hand once the frame is set, so that the frames read below belong to this size.
        cell->layoutSubviews();
        const QRectF code = cell->releaseCodeBackgroundView()->frame();
        // The code takes the upper half of the cell and the button starts at the lower half, with
        // or without a message.
        EXPECT_DOUBLE_EQ(code.height(), size.height() / 2);
        EXPECT_DOUBLE_EQ(cell->sendCodeButton()->frame().top(), size.height() / 2);
        if (c.messageBlock) {
            ASSERT_TRUE(cell->messageBackgroundView());
            EXPECT_DOUBLE_EQ(cell->messageBackgroundView()->frame().left(), code.right() + 16);
            // The two blocks share the width left after the gap of 16: a content view 500 wide
            // gives each of them 242.
            EXPECT_DOUBLE_EQ(code.width(), (cell->contentView()->bounds().width() - 16) / 2);
        } else {
            EXPECT_EQ(cell->messageBackgroundView(), nullptr);
            EXPECT_DOUBLE_EQ(code.width(), cell->contentView()->bounds().width());
        }
    }
}

TEST_F(ReleaseCodeTest, TheMailURLKeepsEveryFieldEncoded)
{
    struct Case
    {
        QString body;
        QString url;
    };
    // Without encoding, "&cc=" in a code would start a new mail field and "#5" would be cut off as
    // a fragment. An empty body leaves out the field and its question mark.
    const Case cases[] = {
        { QStringLiteral("9341"), QStringLiteral("mailto:?body=9341") },
        { QStringLiteral("A&cc=x@y.z"), QStringLiteral("mailto:?body=A%26cc%3Dx%40y.z") },
        { QStringLiteral("12 34#5"), QStringLiteral("mailto:?body=12%2034%235") },
        { QString(), QStringLiteral("mailto:") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        KRMailComposeViewController composer;
        composer.setMessageBody(c.body, false);
        // Compared fully encoded, because the default form of toString() turns %20 back into a
        // space.
        EXPECT_EQ(composer.mailtoURL().toString(QUrl::FullyEncoded), c.url);
    }
}
