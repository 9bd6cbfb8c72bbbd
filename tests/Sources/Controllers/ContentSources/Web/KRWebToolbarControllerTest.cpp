/*
 * Drives the phone and tablet web toolbars in a test window and checks what they show and what
 * they ask of their delegate. The fixture puts a toolbar on a host screen and connects it to a
 * recorder that turns each delegate call into a string, so a test can compare the calls and their
 * order. Tests start editing through the text field's delegate methods or by giving it focus, call
 * `settle()`, then look at views and recorded calls. The remembered addresses and the clipboard
 * are shared by the process, so the fixture empties both before and after a test.
 */
#include "WebScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Web/KRSuggestedURLsTableController.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLPrompter.h"
#include "Sources/Controllers/ContentSources/Web/KRiPadWebToolbarController.h"
#include "Sources/Controllers/ContentSources/Web/KRiPhoneWebToolbarController.h"
#include "Sources/ui/KRPopoverBackgroundView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include "tests/support/RecordingAnalytics.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// Every callback appends one line to the same list, so a single comparison covers which calls
// came, with what values and in what order.
class ToolbarRequests : public KRWebToolbarControllerDelegate
{
public:
    void webToolbarControllerDidRequestLoadingURL(KRWebToolbarController *, const QUrl &URL) override
    {
        // The fully encoded form shows the host as it goes out, in its ASCII spelling, while the
        // address field may show the same host in Unicode.
        calls << QStringLiteral("load ") + URL.toString(QUrl::FullyEncoded);
    }
    void webToolbarControllerDidEnterInvalidURL(
        KRWebToolbarController *, const QUrl &URL, const platform::ErrorPtr &error) override
    {
        // Dereferences `error`, so the toolbar must pass one along with an invalid address.
        calls << QStringLiteral("invalid %1 %2 %3").arg(URL.toString(), error->domain()).arg(error->code());
    }
    void webToolbarControllerDidRequestReload(KRWebToolbarController *) override { calls << QStringLiteral("reload"); }
    void webToolbarControllerDidRequestSearchWithText(KRWebToolbarController *, const QString &text) override
    {
        calls << QStringLiteral("search ") + text;
    }
    void webToolbarControllerRequestSetupCancelButton(KRWebToolbarController *) override
    {
        calls << QStringLiteral("cancel button");
    }
    void webToolbarControllerRequestRemoveCancelButton(KRWebToolbarController *) override
    {
        // Recorded under the name of what takes the place of the cancel button, so "cancel button"
        // and "print button" form the pair that begins and ends an edit.
        calls << QStringLiteral("print button");
    }
    void webToolbarControllerDidCancelEditing(KRWebToolbarController *) override
    {
        calls << QStringLiteral("cancelled");
    }
    QStringList calls;
};

// Holds the recorder as a member, so it outlives the toolbars, which are locals of the test bodies
// and have only been given its address.
class KRWebToolbarControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // The default prompter is one object for the process; an address left by another test
        // would make suggestions appear where none are expected.
        KRWebURLPrompter::defaultPrompter()->removeAllURLs();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The screen leaves the window before the base class takes down its own set-up, so
        // `KRUITest::TearDown()` has to stay last.
        window->setRootViewController(nullptr);
        KRWebURLPrompter::defaultPrompter()->removeAllURLs();
        QGuiApplication::clipboard()->clear();
        KRUITest::TearDown();
    }
    // The toolbar on a screen of its own, as the browser holds it.
    template <typename T> std::shared_ptr<T> showToolbar()
    {
        auto toolbar = std::make_shared<T>();
        // Set before the view is first asked for, so requests made while the view loads are
        // recorded too.
        toolbar->setDelegate(&requests);
        auto host = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(host);
        // The host is given the view and not the controller, so a test must hold the returned
        // pointer for as long as it uses the toolbar.
        host->view()->addSubview(toolbar->view());
        // Keeps the screen alive until the fixture goes, whatever the window does with its root
        // controller.
        hosts << host;
        settle();
        return toolbar;
    }

    ToolbarRequests requests;
    QList<std::shared_ptr<platform::ui::ViewController>> hosts;
};

} // namespace

TEST_F(KRWebToolbarControllerTest, TheLockShowsOnlyForAnAllSecureHttpsPageWhileNotEditing)
{
    auto toolbar = showToolbar<KRiPhoneWebToolbarController>();
    // The lock needs both the secure flag and an `https` address; each of the two failing rows
    // lacks one of them.
    const struct
    {
        const char *address;
        bool secure;
        bool shown;
    } cases[] = {
        { "https://bank.example/", true, true },
        { "https://bank.example/", false, false },
        { "http://bank.example/", true, false },
    };
    for (const auto &c : cases) {
        // Clears the flag left by the row before, so each row is judged by its own value.
        toolbar->setShowingEncryptionLock(false);
        toolbar->setURL(QUrl(QString::fromLatin1(c.address)));
        toolbar->setShowingEncryptionLock(c.secure);
        EXPECT_EQ(toolbar->isLockShown(), c.shown) << c.address << " " << c.secure;
    }
    toolbar->setURL(QUrl(QStringLiteral("https://bank.example/")));
    toolbar->setShowingEncryptionLock(true);
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    EXPECT_FALSE(toolbar->isLockShown());
    // The flag is not set again here: editing just hides the lock, and the toolbar remembers that
    // it is due.
    toolbar->cancelEditing(nullptr);
    EXPECT_TRUE(toolbar->isLockShown());
}

TEST_F(KRWebToolbarControllerTest, StopAndReloadSwapOnlyOnceThereIsAnAddress)
{
    auto toolbar = showToolbar<KRiPhoneWebToolbarController>();
    toolbar->setShowsProgress(true);
    // Progress has been announced, but without an address there is nothing to stop, so the reload
    // button stays.
    EXPECT_EQ(toolbar->addressTextField()->rightView(), toolbar->reloadButton());
    toolbar->setURL(QUrl(QStringLiteral("http://pages.example/")));
    // Announced again now that there is an address; the test does not expect the earlier call to
    // take effect afterwards.
    toolbar->setShowsProgress(true);
    EXPECT_EQ(toolbar->addressTextField()->rightView(), toolbar->stopButton());
    toolbar->setShowsProgress(false);
    EXPECT_EQ(toolbar->addressTextField()->rightView(), toolbar->reloadButton());
}

TEST_F(KRWebToolbarControllerTest, PhoneEditingKeepsTheTypedTextAndEndsWithTheShortForm)
{
    auto toolbar = showToolbar<KRiPhoneWebToolbarController>();
    // An empty field says what it is for, as the tablet's does.
    EXPECT_EQ(toolbar->addressTextField()->placeholder(), platform::localizedString(QStringLiteral("cGoThisAddress")));
    toolbar->setURL(QUrl(QStringLiteral("http://pages.example/a")));
    // Called directly in place of a tap on the field. This is the step that expands the address to
    // its full form, scheme included.
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    settle();
    EXPECT_TRUE(toolbar->isEditing());
    EXPECT_EQ(toolbar->addressTextField()->text(), "http://pages.example/a");
    // While editing, the address view reaches to the left edge, over the place of the back button,
    // which is faded out.
    EXPECT_EQ(toolbar->addressView()->frame().left(), 9);
    EXPECT_DOUBLE_EQ(toolbar->goBackButton()->alpha(), 0);

    // A page that loads meanwhile does not overwrite the typing.
    toolbar->addressTextField()->setText(QStringLiteral("typ"));
    toolbar->setURL(QUrl(QStringLiteral("http://pages.example/b")));
    EXPECT_EQ(toolbar->addressTextField()->text(), "typ");

    // A button ends the editing first and restores the address shown.
    toolbar->reloadButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    settle();
    EXPECT_FALSE(toolbar->isEditing());
    // The field shows `b` and not `a`: the address set during the edit was kept aside and appears
    // once the edit ends, shortened by its scheme.
    EXPECT_EQ(toolbar->addressTextField()->text(), "pages.example/b");
    // The first entry comes from the start of the edit and the next two from its end. "reload" is
    // last because the button closes the edit before it passes on its own request.
    EXPECT_EQ(requests.calls, QStringList({ "cancel button", "print button", "cancelled", "reload" }));
}

TEST_F(KRWebToolbarControllerTest, GoLoadsTheTypedAddressOrReportsItInvalid)
{
    auto toolbar = showToolbar<KRiPhoneWebToolbarController>();
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    toolbar->addressTextField()->setText(QStringLiteral("bücher.example"));
    toolbar->textFieldShouldReturn(toolbar->addressTextField());
    settle();
    EXPECT_EQ(requests.calls.last(), "load http://xn--bcher-kva.example");
    EXPECT_EQ(toolbar->addressTextField()->text(), "bücher.example");

    // Drops the calls of the first half, so the next comparison can demand the report of the
    // invalid address and nothing else, in particular no load.
    requests.calls.clear();
    toolbar->setURL(QUrl(QStringLiteral("about:blank")), true, true);
    EXPECT_EQ(requests.calls, QStringList({ "invalid about:blank NSUnknownErrorDomain 0" }));
}

TEST_F(KRWebToolbarControllerTest, SuggestionsShowWhileTypingOnlyWhenSomethingIsRemembered)
{
    auto toolbar = showToolbar<KRiPhoneWebToolbarController>();
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    // Announces a `p` typed at the start of the field, replacing nothing. With an empty history
    // the list must stay transparent.
    toolbar->textFieldShouldChangeCharacters(toolbar->addressTextField(), 0, 0, QStringLiteral("p"));
    settle();
    EXPECT_DOUBLE_EQ(toolbar->URLsTableController()->view()->alpha(), 0);
    // Ends this edit so that the next begin starts a fresh one, after the address has been
    // remembered.
    toolbar->cancelEditing(nullptr);
    settle();

    KRWebURLPrompter::defaultPrompter()->rememberURL(QUrl(QStringLiteral("http://pages.example/a")));
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    toolbar->textFieldShouldChangeCharacters(toolbar->addressTextField(), 0, 0, QStringLiteral("p"));
    settle();
    EXPECT_DOUBLE_EQ(toolbar->URLsTableController()->view()->alpha(), 1);
    EXPECT_EQ(toolbar->URLsTableController()->suggestedURLs(), QList<QUrl>({ QUrl("http://pages.example/a") }));

    // A chosen suggestion loads and ends the editing.
    requests.calls.clear();
    toolbar->suggestedURLsTableControllerDidSelectURL(toolbar->URLsTableController(), QUrl("http://pages.example/a"));
    settle();
    EXPECT_FALSE(toolbar->isEditing());
    // `first()` rather than `contains()`: the load is reported before anything that ending the
    // edit may add.
    EXPECT_EQ(requests.calls.first(), "load http://pages.example/a");
}

TEST_F(KRWebToolbarControllerTest, TheSuggestionsListTheClipboardAddressAboveTheHistory)
{
    testsupport::ScopedRecordingAnalytics analytics;
    // `mailto:` parses as a URL yet is not offered, so being parseable is not enough. The order
    // matters: the last row leaves `clip.example/page` on the clipboard, and the list made after
    // the loop depends on it.
    const struct
    {
        const char *clipboard;
        bool offered;
    } clipboards[] = {
        { "word", false },
        { "mailto:someone@example.test", false },
        { "https://clip.example/page", true },
    };
    for (const auto &c : clipboards) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        KRSuggestedURLsTableController list;
        // Asking for the view loads it, and the clipboard address is checked after that; the
        // result is not needed here.
        list.view();
        EXPECT_EQ(!list.pasteboardURL().isEmpty(), c.offered) << c.clipboard;
    }

    KRSuggestedURLsTableController list;
    list.view();
    list.setSuggestedURLs({ QUrl("http://a.example/"), QUrl("http://b.example/x") });
    // The same list is set twice on purpose: each call reports a screen, even when nothing
    // changed. The expected two lines also show that the lists loaded in the loop above reported
    // none.
    list.setSuggestedURLs({ QUrl("http://a.example/"), QUrl("http://b.example/x") });
    QCoreApplication::processEvents();
    EXPECT_EQ(
        analytics.lines(), QStringList({ "screen /web?history=2&clipboard=1", "screen /web?history=2&clipboard=1" }));
    platform::ui::TableView *table = list.tableView();
    // Section 0 is the clipboard and section 1 the history. The rows and cells below are addressed
    // by these numbers, so the test stops here if they do not exist.
    ASSERT_EQ(list.numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(list.numberOfRowsInSection(table, 0), 1);
    EXPECT_EQ(list.numberOfRowsInSection(table, 1), 2);
    EXPECT_FALSE(list.titleForHeaderInSection(table, 0).has_value());
    EXPECT_EQ(
        list.titleForHeaderInSection(table, 1), platform::localizedString(QStringLiteral("cHistoryNumber")).arg(2));
    // Cells show the short form of an address, without its scheme.
    EXPECT_EQ(list.cellForRowAtIndexPath(table, platform::ui::IndexPath::forRow(0, 0))->textLabel()->text(),
        "clip.example/page");
    EXPECT_EQ(
        list.cellForRowAtIndexPath(table, platform::ui::IndexPath::forRow(1, 1))->textLabel()->text(), "b.example/x");

    // Only the clipboard: the history section stays, empty.
    analytics->clear();
    list.setSuggestedURLs({});
    QCoreApplication::processEvents();
    // An empty history leaves its parameter out of the report; it is not sent as `history=0`.
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /web?clipboard=1" }));
    EXPECT_EQ(list.numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(list.numberOfRowsInSection(table, 1), 0);

    // Text that makes no address keeps the address found before.
    QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
    list.updatePasteboardURL();
    EXPECT_EQ(list.pasteboardURL(), QUrl("https://clip.example/page"));
}

TEST_F(KRWebToolbarControllerTest, TheTabletSearchFieldWidensWhileEdited)
{
    // The idiom and screen size must be set before the window is made, because the fixture's own
    // window was created for the earlier device. `reset()` destroys that one first; assigning
    // directly would have both windows alive for a moment.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
    window.reset();
    window = std::make_unique<platform::ui::Window>();
    window->makeKeyAndVisible();
    auto toolbar = showToolbar<KRiPadWebToolbarController>();
    EXPECT_EQ(toolbar->searchTextField()->frame().width(), KRiPadWebToolbarController::NarrowFieldWidth);
    // Measured before the edit, because the two fields trade widths: the search field is expected
    // to take exactly this width while the address field shrinks to the narrow one.
    const qreal wide = toolbar->addressTextField()->frame().width();
    EXPECT_GT(wide, KRiPadWebToolbarController::NarrowFieldWidth);

    toolbar->searchTextField()->becomeFirstResponder();
    settle();
    EXPECT_EQ(toolbar->addressTextField()->frame().width(), KRiPadWebToolbarController::NarrowFieldWidth);
    EXPECT_EQ(toolbar->searchTextField()->frame().width(), wide);
    EXPECT_FALSE(toolbar->printButton()->isEnabled());

    toolbar->searchTextField()->setText(QStringLiteral("a&b"));
    toolbar->textFieldShouldReturn(toolbar->searchTextField());
    settle();
    // The text arrives as typed; the `&` is not escaped on its way to the delegate.
    EXPECT_EQ(requests.calls.last(), "search a&b");
    EXPECT_EQ(toolbar->searchTextField()->frame().width(), KRiPadWebToolbarController::NarrowFieldWidth);
    // Printing was unavailable during the edit; with the edit over, allowing it takes effect on
    // the button.
    toolbar->setCanPrint(true);
    EXPECT_TRUE(toolbar->printButton()->isEnabled());
}

TEST_F(KRWebToolbarControllerTest, TheTabletSuggestionsPopoverWearsTheApplicationsChrome)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
    window.reset();
    window = std::make_unique<platform::ui::Window>();
    window->makeKeyAndVisible();
    auto toolbar = showToolbar<KRiPadWebToolbarController>();
    // Needed for the popover to appear at all, as nothing is suggested from an empty history.
    KRWebURLPrompter::defaultPrompter()->rememberURL(QUrl(QStringLiteral("http://pages.example/a")));
    toolbar->textFieldShouldBeginEditing(toolbar->addressTextField());
    toolbar->textFieldShouldChangeCharacters(toolbar->addressTextField(), 0, 0, QStringLiteral("p"));
    settle();
    ASSERT_TRUE(toolbar->suggestedURLsPopover());
    // The cast gives null if the popover was drawn by another background class, so the assertion
    // below is itself the check for the application's chrome.
    auto *chrome = qobject_cast<KRPopoverBackgroundViewImplementor *>(toolbar->suggestedURLsPopover()->popoverView());
    ASSERT_TRUE(chrome);
    // The arrow points up at the address field, in the chrome's own arrow size.
    EXPECT_EQ(chrome->backgroundView()->arrowDirection(), unsigned(platform::ui::PopoverArrowUp));
    EXPECT_EQ(chrome->backgroundView()->arrowView()->frame().size(), QSizeF(25, 12));
}
