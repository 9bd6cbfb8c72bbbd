/*
 * Checks the message screen's layout and rules with a test double for its body, so that a load, a
 * content height or a link request happens exactly when a test asks for it. The fixture holds the
 * screen; a test sets the rows and the bodyLoaded flag first, calls show() to lay the screen out
 * in the window, then drives the body. The double writes down its steps in calls, which tests read
 * to see whether the screen displayed, downloaded or printed. Rows decide whether there is a list,
 * and the body's height decides whether the read-more strip covers part of it.
 */
#include "MessageScreenTestSupport.h"

#include "Sources/Controllers/ContentSources/Message/KRMessageAttachmentsViewController.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageReadMoreViewController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/MPActivityView.h"

#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QDir>

namespace {

using Idiom = platform::Device::UserInterfaceIdiom;

// The styled button is asked through its own type first. A null item fails the cast too and gives
// an empty title.
QString barItemTitle(platform::ui::BarButtonItem *item)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        return styled->title();
    return item ? item->title() : QString();
}

// A missing button counts as disabled, so a test that must tell the two apart has to check the
// pointer itself.
bool barItemEnabled(platform::ui::BarButtonItem *item)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        return styled->isEnabled();
    return item && item->isEnabled();
}

class MessageScreenTest : public KRUITest
{
protected:
    // The screen at the root of a navigation stack in the window.
    void show(bool inNavigation = true)
    {
        // Without navigation the screen itself is the window's root and the navigation member
        // keeps its old value. The layout pass at the end makes frames readable as soon as show()
        // returns.
        if (inNavigation) {
            navigation = std::make_shared<platform::ui::NavigationController>(screen);
            window->setRootViewController(navigation);
        } else {
            window->setRootViewController(screen);
        }
        window->layoutIfNeeded();
    }
    // The body has loaded with the content height.
    void loadBody(qreal height)
    {
        // The height is set before the load finishes, so the screen can decide on the strip at
        // once. BodyMeasuredAfterItsLoadStillGetsTheStrip covers the opposite order.
        screen->body()->setContentHeight(height);
        screen->body()->finishLoad();
    }
    bool stripShown()
    {
        // Asking isViewLoaded() first means that view() is touched only for a strip that already
        // has one.
        return screen->readMoreController()->isViewLoaded() && screen->readMoreController()->view()->superview();
    }
    platform::ui::View *listView() { return screen->attachmentsController()->view(); }
    // The space above the list under the header (which tablets move down by 20 points).
    qreal spaceAboveList()
    {
        // This is the greatest body height that needs no strip. For example, a root 667 high, a
        // header 60 high at the top and a list of 89 leave 667 - 0 - 89 - 60 = 518. It holds only
        // while the list is laid out below the body, not after it has moved into the scroll view.
        const QRectF root = screen->view()->bounds();
        const QRectF header = screen->header()->frame();
        return root.height() - header.top() - listView()->frame().height() - header.height();
    }

    // A test may put a new screen here, but has to do so before show(), which hands it to the
    // window.
    std::shared_ptr<TestMessageViewController> screen = std::make_shared<TestMessageViewController>();
    std::shared_ptr<platform::ui::NavigationController> navigation;
};

struct PrintButtonCase
{
    const char *name;
    std::vector<bool> rows; // selection of each row; the first is the body
    bool bodyLoaded;
    // Any other value is the number put into "cPrintNumber".
    int titleCount; // 0: "cPrint"
    bool enabled;
};

TEST_F(MessageScreenTest, PhonePrintButtonCountsSelectedRows)
{
    // An empty list of rows stands for the body alone, so the button follows bodyLoaded. With
    // rows, the selection counts, but a selected body row counts only once the body is loaded: {
    // true, false } gives 1 when loaded, and 0 with a disabled button when not.
    const PrintButtonCase cases[] = {
        { "no parts", {}, true, 0, true },
        { "no parts, body not loaded", {}, false, 0, false },
        { "body row selected", { true, false }, true, 1, true },
        { "body row selected, not loaded", { true, false }, false, 0, false },
        { "nothing selected", { false, false }, true, 0, false },
        { "two selected", { true, true, false }, true, 2, true },
    };
    for (const PrintButtonCase &c : cases) {
        SCOPED_TRACE(c.name);
        screen = std::make_shared<TestMessageViewController>();
        screen->bodyLoaded = c.bodyLoaded;
        // The first row is marked as the body, which is why its selection depends on bodyLoaded.
        for (size_t i = 0; i < c.rows.size(); ++i)
            screen->rows << messageRow(QStringLiteral("row %1").arg(i), c.rows[i], i == 0);
        screen->setupPrintButton();
        auto button = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(button);
        const QString expected = c.titleCount
            ? platform::localizedString(QStringLiteral("cPrintNumber")).arg(c.titleCount)
            : platform::localizedString(QStringLiteral("cPrint"));
        EXPECT_EQ(expected, barItemTitle(button.get()));
        EXPECT_EQ(c.enabled, barItemEnabled(button.get()));
        // Refreshing keeps the button and changes its title.
        screen->setupPrintButton();
        // Comparing the pointers shows that the second setup reused the button and did not install
        // a new one.
        EXPECT_EQ(button, screen->navigationItem()->rightBarButtonItem());
    }
}

TEST_F(MessageScreenTest, DeselectingEveryRowDisablesThePrintButton)
{
    // On a phone the body row starts out selected, which gives the count of 1 expected below.
    screen->rows = { messageRow("Message", screen->shouldInitiallySelectBody(), true), messageRow("a.pdf") };
    show();
    screen->setupPrintButton();
    auto button = screen->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(platform::localizedString(QStringLiteral("cPrintNumber")).arg(1), barItemTitle(button.get()));
    screen->rows.at(0)->setSelected(false);
    // The test refreshes the button itself after changing the selection; the same button object is
    // then read again.
    screen->setupPrintButton();
    EXPECT_FALSE(barItemEnabled(button.get()));
    EXPECT_EQ(platform::localizedString(QStringLiteral("cPrint")), barItemTitle(button.get()));
    // A print request from the header takes the "printAll" path even though no row is selected and
    // the bar button is disabled.
    screen->messageDescriptionViewWantsToPrint(screen->header());
    EXPECT_EQ(QStringLiteral("printAll"), screen->calls.last());
}

TEST_F(MessageScreenTest, TabletShowsTheBodyRowUnselectedAndNoPrintButton)
{
    // The idiom changes after the screen object is built but before its views are, and the
    // tablet's list controller is still the one chosen.
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    EXPECT_FALSE(screen->shouldInitiallySelectBody());
    EXPECT_EQ(35, screen->readMoreHeight());
    EXPECT_EQ(600, screen->controllerWidthInColumn());
    screen->rows = { messageRow("Message", screen->shouldInitiallySelectBody(), true) };
    show(false);
    screen->setupPrintButton();
    EXPECT_EQ(nullptr, screen->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(qobject_cast<KRiPadMessageAttachmentsViewController *>(screen->attachmentsController()));
    EXPECT_EQ(screen->view(), listView()->superview());
    // The body's own row is enough to bring up the list, unlike a screen with no rows at all.
    EXPECT_EQ(1, screen->attachmentsController()->attachmentsTableView()->numberOfRowsInSection(0));
}

TEST_F(MessageScreenTest, WithoutRowsTheBodyFillsTheScreenUnderTheHeader)
{
    show();
    // value(0) gives an empty string when nothing was recorded, so a missing call fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(QStringLiteral("display"), screen->calls.value(0));
    loadBody(3000);
    // With no rows the list is never put into a view, so the body reaches the bottom edge and the
    // content size is the plain 3000 of the page.
    EXPECT_EQ(nullptr, screen->attachmentsController()->view()->superview());
    const QRectF body = screen->webScrollView()->frame();
    EXPECT_EQ(screen->header()->frame().bottom(), body.top());
    EXPECT_EQ(screen->view()->bounds().bottom(), body.bottom());
    EXPECT_TRUE(screen->webView()->isUserInteractionEnabled());
    EXPECT_FALSE(stripShown());
    EXPECT_EQ(3000, screen->webScrollView()->contentSize().height());
}

struct CollapsedCase
{
    Idiom idiom;
    bool longBody;
};

// Tries both sides of the limit: a body exactly as high as the free space needs no strip, and one
// point more brings it up.
TEST_F(MessageScreenTest, CollapsedFormShowsTheStripOnlyUnderALongBody)
{
    const CollapsedCase cases[] = {
        { Idiom::Phone, false },
        { Idiom::Phone, true },
        { Idiom::Pad, false },
        { Idiom::Pad, true },
    };
    for (const CollapsedCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "idiom " << int(c.idiom) << " long " << c.longBody);
        // The device is set before the new screen is made, so that every part of it is built for
        // that device.
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        screen = std::make_shared<TestMessageViewController>();
        screen->rows = { messageRow("Message", true, true), messageRow("a.pdf"), messageRow("b.pdf") };
        show(false);
        ASSERT_EQ(screen->view(), listView()->superview());
        EXPECT_FALSE(screen->webView()->isUserInteractionEnabled()); // until the body has loaded
        // Measured before the load, while the list has its collapsed place under the body.
        const qreal space = spaceAboveList();
        loadBody(c.longBody ? space + 1 : space);
        EXPECT_EQ(QStringList({ "display", "didDisplay" }), screen->calls);
        const QRectF body = screen->webScrollView()->frame();
        EXPECT_EQ(screen->header()->frame().bottom(), body.top());
        if (!c.longBody) {
            EXPECT_FALSE(stripShown());
            EXPECT_TRUE(screen->webView()->isUserInteractionEnabled());
            continue;
        }
        ASSERT_TRUE(stripShown());
        const QRectF strip = screen->readMoreController()->view()->frame();
        EXPECT_EQ(screen->readMoreHeight(), strip.height());
        EXPECT_EQ(body.bottom(), strip.top());
        // The strip takes its height from the body, not from the list. On a tablet, where it is 35
        // high, a space of 600 would leave the body 565.
        EXPECT_EQ(space - screen->readMoreHeight(), body.height());
        // While collapsed, the body takes no touches; expanding the strip gives them back.
        EXPECT_FALSE(screen->webView()->isUserInteractionEnabled());
        EXPECT_FALSE(screen->webScrollView()->isUserInteractionEnabled());
    }
}

TEST_F(MessageScreenTest, BodyMeasuredAfterItsLoadStillGetsTheStrip)
{
    // The engine tells the page's size only after the load has finished.
    screen->rows = { messageRow("Message", true, true), messageRow("a.pdf") };
    show();
    // No content height is known at this point, so the finished load alone must not bring up the
    // strip.
    screen->body()->finishLoad();
    EXPECT_FALSE(stripShown());
    // A height that arrives later has to trigger the same decision as one known at load time; here
    // it is 200 over the limit.
    screen->body()->setContentHeight(spaceAboveList() + 200);
    EXPECT_TRUE(stripShown());
    EXPECT_FALSE(screen->webView()->isUserInteractionEnabled());
}

TEST_F(MessageScreenTest, ExpandedListFollowsGrowingContentAndKeepsTheScrollPosition)
{
    screen->rows = { messageRow("Message", true, true), messageRow("a.pdf") };
    show();
    loadBody(2000);
    ASSERT_TRUE(stripShown());
    // Expanding removes the strip and moves the list from the screen's view into the scroll view,
    // below the page.
    screen->readMoreController()->readMore();

    EXPECT_FALSE(stripShown());
    EXPECT_TRUE(screen->webView()->isUserInteractionEnabled());
    platform::ui::ScrollView *scroll = screen->webScrollView();
    ASSERT_EQ(scroll, listView()->superview());
    // Two rows of 44 and 1 more make 89.
    const qreal listHeight = 2 * 44 + 1;
    // In the scroll view's coordinates the list starts where the page ends, at 2000, so the whole
    // content is 2000 + 89 = 2089 high.
    EXPECT_EQ(QRectF(0, 2000, scroll->frame().width(), listHeight), listView()->frame());
    EXPECT_EQ(2000 + listHeight, scroll->contentSize().height());
    const QRectF root = screen->view()->bounds();
    EXPECT_EQ(QRectF(0, 60, root.width(), root.height() - 60), scroll->frame());

    scroll->setContentOffset(QPointF(0, 300));
    // The page grows by 600 while the reader is at 300. The list moves down to 2600 and the total
    // becomes 2689, but the offset must not change, or the text would jump under the reader.
    screen->body()->setContentHeight(2600); // images arrived
    EXPECT_EQ(2600, listView()->frame().top());
    EXPECT_EQ(listHeight, listView()->frame().height());
    EXPECT_EQ(2600 + listHeight, scroll->contentSize().height());
    EXPECT_EQ(300, scroll->contentOffset().y());
    EXPECT_EQ(2600, screen->currentAttachmentOffset());

    // Laying out again without a change leaves everything in place.
    screen->layoutViews();
    EXPECT_EQ(2600, listView()->frame().top());
    EXPECT_TRUE(screen->readMoreController()->isExpanded());

    // A reader at the foot of the list stays there while more content arrives.
    const qreal foot = scroll->contentSize().height() - scroll->frame().height();
    scroll->setContentOffset(QPointF(0, foot));
    screen->body()->setContentHeight(3000);
    EXPECT_EQ(3000, listView()->frame().top());
    EXPECT_EQ(3000 + listHeight, scroll->contentSize().height());
    EXPECT_EQ(foot, scroll->contentOffset().y());
}

TEST_F(MessageScreenTest, DownloadShowsTheActivityUntilTheBodyArrives)
{
    // With the body not loaded, show() leads to a download instead of a display, and the list
    // stays out of the view until the body is there.
    screen->bodyLoaded = false;
    screen->rows = { messageRow("Message", true, true), messageRow("a.pdf") };
    show();
    EXPECT_EQ(QStringList({ "download" }), screen->calls);
    EXPECT_TRUE(screen->isDownloadingContent());
    EXPECT_TRUE(screen->webScrollView()->isHidden());
    EXPECT_EQ(screen->view(), screen->activityView()->superview());
    EXPECT_EQ(nullptr, listView()->superview());
    EXPECT_EQ(screen->header()->frame().bottom() + 8, screen->activityView()->frame().top());
    screen->updateWithProgressMessage(QStringLiteral("40 %"));
    EXPECT_EQ(QStringLiteral("40 %"), screen->activityView()->textLabel()->text());
    // Without a text the activity goes back to its standard loading message.
    screen->updateWithProgressMessage();
    EXPECT_EQ(
        platform::localizedString(QStringLiteral("cLoadingEllipsis")), screen->activityView()->textLabel()->text());

    // A failure leaves the body hidden and shows nothing.
    screen->didDownloadContentWithError(platform::makeError(QStringLiteral("Test"), 1, QStringLiteral("failed")));
    EXPECT_FALSE(screen->isDownloadingContent());
    EXPECT_EQ(nullptr, screen->activityView()->superview());
    EXPECT_TRUE(screen->webScrollView()->isHidden());
    EXPECT_EQ(QStringList({ "download" }), screen->calls);

    screen->downloadContent();
    // The flag is raised before the download reports its end, as the screen goes on to display the
    // body from there. A null error means success.
    screen->bodyLoaded = true;
    screen->didDownloadContentWithError(nullptr);
    EXPECT_FALSE(screen->webScrollView()->isHidden());
    EXPECT_EQ(QStringLiteral("display"), screen->calls.last());
    EXPECT_EQ(screen->view(), listView()->superview());
}

TEST_F(MessageScreenTest, OutsideLinksOpenOnlyWhileTheScreenIsOnTop)
{
    testsupport::RecordingInterface recording;
    show();
    const QUrl outside(QStringLiteral("https://example.org/page"));
    // The answer false keeps the address out of the web view; opening it outside is a separate
    // effect, seen in the recorder.
    EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(outside));
    ASSERT_EQ(1u, recording.openedUrls.size());
    EXPECT_EQ(outside, recording.openedUrls.front());
    EXPECT_EQ(std::optional<bool>(true), screen->body()->ask(QUrl(QStringLiteral("about:blank"))));

    // Another screen now covers this one. The link is still refused inside the page, but the
    // recorder stays at one address.
    navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    settle();
    EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(outside));
    EXPECT_EQ(1u, recording.openedUrls.size());
}

TEST_F(MessageScreenTest, TabletOpensOutsideLinksOnlyWhileTheScreenIsTheTopColumn)
{
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    testsupport::RecordingInterface recording;
    // Columns take the place of the navigation stack here, so being on top means being the last
    // column pushed.
    auto columns = std::make_shared<KRColumnViewController>(screen);
    window->setRootViewController(columns);
    window->layoutIfNeeded();
    const QUrl outside(QStringLiteral("https://example.org/page"));
    EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(outside));
    EXPECT_EQ(1u, recording.openedUrls.size());

    columns->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    settle();
    EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(outside));
    EXPECT_EQ(1u, recording.openedUrls.size());
    window->setRootViewController(nullptr);
}

TEST_F(MessageScreenTest, OnlyALinkTheUserFollowedOpensOutside)
{
    using Type = platform::WebViewNavigationType;
    testsupport::RecordingInterface recording;
    show();
    const QUrl outside(QStringLiteral("https://example.org/frame"));
    // The answer is false for each type, since the address lies outside; the type decides only
    // whether it is also opened elsewhere.
    const struct
    {
        Type type;
        bool opened;
    } cases[] = {
        { Type::LinkClicked, true }, { Type::FormSubmitted, true },
        { Type::Other, false }, // a frame or a refresh of the page itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        // Cleared each round, so that an address opened by an earlier case cannot count for this
        // one.
        recording.openedUrls.clear();
        EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(outside, c.type));
        EXPECT_EQ(c.opened, !recording.openedUrls.empty());
    }
}

TEST_F(MessageScreenTest, BodyLoadsLocalFilesOnlyFromItsOwnFolder)
{
    const QString base = testsupport::freshFolder(QStringLiteral("message-body"));
    const QString item = base + QStringLiteral("/item");
    // The name begins with that of the item folder on purpose: comparing the start of the path
    // without a closing slash would let this folder through.
    const QString other = base + QStringLiteral("/item-other");
    QDir().mkpath(item + QStringLiteral("/images"));
    QDir().mkpath(other);
    testsupport::writeFile(item + QStringLiteral("/body.html"), "<p>body</p>");
    testsupport::writeFile(item + QStringLiteral("/images/a.png"), "png");
    testsupport::writeFile(other + QStringLiteral("/secret.txt"), "secret");
    show();
    // Loading the body from a file makes that file's folder, with its subfolders, the one local
    // files may come from.
    screen->body()->loadRequest(QUrl::fromLocalFile(item + QStringLiteral("/body.html")));

    // The fourth path starts with the item folder as written but leads out of it through "..", so
    // it has to be resolved before it is compared.
    const struct
    {
        QString path;
        bool allowed;
    } cases[] = {
        { item + QStringLiteral("/body.html"), true },
        { item + QStringLiteral("/images/a.png"), true },
        { other + QStringLiteral("/secret.txt"), false },
        { item + QStringLiteral("/../item-other/secret.txt"), false },
        { QStringLiteral("/etc/hostname"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(std::optional<bool>(c.allowed), screen->body()->ask(QUrl::fromLocalFile(c.path)));
    }
    // A body given as text loads as inline data; a link to such data does not.
    const QUrl inline_(QStringLiteral("data:text/html;charset=utf-8,%3Cp%3Ehi%3C%2Fp%3E"));
    EXPECT_EQ(std::optional<bool>(true), screen->body()->ask(inline_, platform::WebViewNavigationType::Other));
    EXPECT_EQ(std::optional<bool>(false), screen->body()->ask(inline_));
    // A body that is not a local file has no folder to load from.
    screen->body()->loadHTMLString(QString(), QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(
        std::optional<bool>(false), screen->body()->ask(QUrl::fromLocalFile(item + QStringLiteral("/body.html"))));
}

TEST_F(MessageScreenTest, TapPrintsTheBodyUnlessALinkIsFollowed)
{
    testsupport::RecordingInterface recording;
    show();
    screen->tap();
    // The print waits 100 after the tap: nothing at 99, one print at 100. The delay leaves time
    // for a link under the same tap to be reported.
    advance(99);
    EXPECT_FALSE(screen->calls.contains(QStringLiteral("printContent")));
    advance(1);
    EXPECT_EQ(1, screen->calls.count(QStringLiteral("printContent")));

    screen->tap();
    // The link request comes within the delay and cancels the waiting print, so the count stays at
    // 1 however long the clock runs on.
    screen->body()->ask(QUrl(QStringLiteral("https://example.org/")));
    advance(500);
    EXPECT_EQ(1, screen->calls.count(QStringLiteral("printContent")));
}

} // namespace
