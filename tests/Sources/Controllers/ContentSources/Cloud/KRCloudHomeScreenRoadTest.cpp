/*
 * Walks from the application's home screens to a cloud account by tapping in a real window, on
 * phone and tablet, with no provider and with a first sign-in. On the phone the account screens
 * are pushed on the home screen's own navigation stack. On the tablet the tile presents a sheet
 * for adding an account, and after sign-in the account opens in the home screen's column. Taps are
 * aimed by geometry, so the helpers lay the window out before aiming and settle afterwards, before
 * a test looks for the next screen.
 */
#include "CloudScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

using namespace cloudtest;
using scriptedcloud::FakeCloudMetadata;

namespace {

// The home screens of the application as a new user meets them: the window's root holds the home
// screen as its first child, and "Cloud" is tapped there.
class KRCloudHomeScreenRoadTest : public CloudScreensTest
{
protected:
    void TearDown() override
    {
        // The window refers to the controllers, so it goes first and its remaining work is settled
        // while root still exists. The base class tears down last. In the phone tests root was
        // never set, and resetting it does nothing.
        window.reset();
        settle();
        root.reset();
        CloudScreensTest::TearDown();
    }
    // The phone's home screen is a navigation controller at the window's root.
    void showPhoneHome(const std::shared_ptr<KRNavigationController> &home)
    {
        window->setRootViewController(home);
        settle();
        // Rows need their final frames before tapCloudRow() can work out where to tap.
        window->layoutIfNeeded();
    }
    // The tablet's is the first child of the window's root.
    void showHome(const std::shared_ptr<platform::ui::ViewController> &home)
    {
        // Kept in the fixture because the tablet tests ask this controller, not the home screen,
        // for the sheet being presented.
        root = std::make_shared<platform::ui::ViewController>();
        window->setRootViewController(root);
        root->addChildViewController(home);
        // The home view takes root's bounds before it is added, so it fills the window and its
        // tiles lie where a tap can reach them.
        home->view()->setFrame(root->view()->bounds());
        root->view()->addSubview(home->view());
        home->didMoveToParentViewController(root.get());
        settle();
        window->layoutIfNeeded();
    }
    void tapView(platform::ui::View *view)
    {
        window->layoutIfNeeded();
        // The centre of the view is converted from its own coordinates to the window's, where the
        // tap is delivered. Without the layout above, the point could come from an outdated frame.
        testsupport::tap(*window, view->convertPointToView(view->bounds().center(), nullptr));
        settle();
        window->layoutIfNeeded();
    }
    // The phone's "Cloud" row, tapped.
    void tapCloudRow(KRiPhoneHomeScreenController *home)
    {
        // Searches for the row by its localized text instead of a fixed index, so adding or
        // reordering rows on the home screen does not break the tests.
        platform::ui::TableView *table = home->tableView();
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                platform::ui::TableViewCell *cell
                    = table->cellForRowAtIndexPath(platform::ui::IndexPath { section, row });
                // A row may have no cell at the moment, so the pointer is checked before its label
                // is read.
                if (cell && cell->textLabel()->text() == platform::localizedString(QStringLiteral("cCloud"))) {
                    const QRectF rect = table->convertRectToView(
                        table->rectForRowAtIndexPath(platform::ui::IndexPath { section, row }), nullptr);
                    testsupport::tap(*window, rect.center());
                    settle();
                    window->layoutIfNeeded();
                    return;
                }
            }
        }
        // This records a failure but does not end the test. The caller's ASSERT on the next screen
        // is what stops it.
        ADD_FAILURE() << "no Cloud row on the home screen";
    }
    // Returns a pointer that does not own the gadget, so the home screen has to stay alive while
    // it is used. Gadgets of other kinds and those without a source are passed over, and null
    // means that no cloud tile exists.
    static KRContentSourceGadget *cloudGadget(const std::shared_ptr<KRMainGadgetsHolder> &page)
    {
        for (const auto &gadget : page->homeScreenHolder()->contentSourcesHolder()->gadgets()) {
            auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get());
            if (source && source->contentSource()
                && source->contentSource()->name() == KRCloudContentSource::SourceName)
                return source;
        }
        return nullptr;
    }

    std::shared_ptr<platform::ui::ViewController> root;
};

} // namespace

TEST_F(KRCloudHomeScreenRoadTest, PhoneWithoutProvidersShowsAnEmptyPickerWithAWayBack)
{
    auto navigation
        = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
    ASSERT_TRUE(navigation);
    showPhoneHome(navigation);
    tapCloudRow(KRiPhoneHomeScreenController::fromNavigationController(navigation.get()));

    auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(navigation->topViewController());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->accountProviderPicker());
    EXPECT_FALSE(holder->favoriteAccountPicker());
    // The picker is shown even with nothing to pick, so an empty table is the expected result
    // here, not an error.
    EXPECT_EQ(holder->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(holder->title(), platform::localizedString(QStringLiteral("cAddAccountEllipsis")));
    // The home screen and the holder make two. The home screen beneath is what gives the user a
    // way back.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(KRCloudHomeScreenRoadTest, PhoneFirstSignInFromTheHomeScreenOpensTheBrowserOnItsStack)
{
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
    // The listing is scripted before any tap and answered without help, so the browser can fill
    // itself as soon as it opens.
    storage.autoComplete = true;
    storage.listings.insert(QStringLiteral("root"),
        FakeCloudMetadata::folder(QStringLiteral("root"), QString())
            ->withChildren({ FakeCloudMetadata::file(QStringLiteral("a"), QStringLiteral("a.pdf")) }));
    auto navigation
        = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
    ASSERT_TRUE(navigation);
    showPhoneHome(navigation);
    tapCloudRow(KRiPhoneHomeScreenController::fromNavigationController(navigation.get()));
    auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(navigation->topViewController());
    ASSERT_TRUE(holder && holder->accountProviderPicker());

    tapRow(holder->accountProviderPicker()->tableView(), 0);
    // Sign-in stays open until the test ends it, which separates what the tap causes from what a
    // successful sign-in causes.
    storage.finishSignIn();
    settle();
    window->layoutIfNeeded();
    // The holder found before the sign-in now has the account list, so the screen changed its
    // content in place and was not replaced on the stack.
    EXPECT_TRUE(holder->favoriteAccountPicker());
    auto *browser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
    ASSERT_TRUE(browser);
    // One browser: the list's own appearance and the source both ask to open the new account.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    settle();
    window->layoutIfNeeded();
    // The single item is a.pdf, the only child in the scripted root listing.
    EXPECT_EQ(browser->documentStorageTableViewItems().size(), 1);

    // Back on the list, the account opens again when tapped.
    navigation->popViewControllerAnimated(false);
    settle();
    // The same holder is on top again. The browser pointer is not used after the pop, since the
    // stack may have held the last reference to it.
    ASSERT_EQ(navigation->topViewController(), holder);
    window->layoutIfNeeded();
    tapRow(holder->favoriteAccountPicker()->tableView(), 0);
    settle();
    EXPECT_TRUE(dynamic_cast<KRDocumentStorageController *>(navigation->topViewController()));
    // Home screen, holder and a browser again: reopening adds one screen, just as the first
    // opening did.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(KRCloudHomeScreenRoadTest, TabletWithoutProvidersShowsAnEmptySheetThatCloses)
{
    // Called before the home controller is made, so that the controller is already created as on a
    // tablet.
    useTablet();
    auto home = std::make_shared<KRiPadHomeScreenController>();
    showHome(home);
    KRContentSourceGadget *tile = cloudGadget(home->homeScreenGadgetsHolder());
    ASSERT_TRUE(tile);
    tapView(tile->view());

    // Turns the plain pointer into an owning one, after a null check. The sheet and its Done
    // button thus stay alive while the button dismisses them.
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(
        root->presentedViewController() ? root->presentedViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(sheet);
    auto *adding = dynamic_cast<KRCloudAccountsHolderController *>(sheet->topViewController());
    ASSERT_TRUE(adding && adding->accountProviderPicker());
    EXPECT_EQ(adding->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 0);
    const auto done = adding->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), platform::localizedString(QStringLiteral("cDone")));
    done->trigger();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(KRCloudHomeScreenRoadTest, TabletFirstSignInOpensTheAccountInTheHomeScreensColumn)
{
    useTablet();
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
    storage.autoComplete = true;
    storage.listings.insert(QStringLiteral("root"),
        FakeCloudMetadata::folder(QStringLiteral("root"), QString())
            ->withChildren({ FakeCloudMetadata::file(QStringLiteral("a"), QStringLiteral("a.pdf")) }));
    auto home = std::make_shared<KRiPadHomeScreenController>();
    showHome(home);
    KRContentSourceGadget *tile = cloudGadget(home->homeScreenGadgetsHolder());
    ASSERT_TRUE(tile);
    tapView(tile->view());

    // No account: the add screen in a form sheet, with a button to leave it.
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(
        root->presentedViewController() ? root->presentedViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    auto *adding = dynamic_cast<KRCloudAccountsHolderController *>(sheet->topViewController());
    ASSERT_TRUE(adding && adding->accountProviderPicker());
    EXPECT_TRUE(adding->navigationItem()->rightBarButtonItem());

    tapRow(adding->accountProviderPicker()->tableView(), 0);
    // Exactly one sign-in must be under way before it is finished. A tap that missed the row fails
    // here and not further down.
    ASSERT_EQ(storage.signInsStarted, 1);
    storage.finishSignIn();
    settle();
    window->layoutIfNeeded();
    // The layout can start new work, such as the browser's, so it is settled once more before the
    // column is examined.
    settle();

    EXPECT_EQ(root->presentedViewController(), nullptr);
    KRColumnViewController *column = home->columnViewController();
    ASSERT_TRUE(column);
    // The column wraps its root in a holder controller, so the accounts screen is found one level
    // further down.
    auto *columnRoot = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController());
    ASSERT_TRUE(columnRoot);
    auto *accounts = dynamic_cast<KRCloudAccountsHolderController *>(columnRoot->viewController());
    ASSERT_TRUE(accounts && accounts->favoriteAccountPicker());
    ASSERT_TRUE(accounts->favoriteAccountPicker()->selectedAccount());
    EXPECT_EQ(accounts->favoriteAccountPicker()->selectedAccount()->name(), QStringLiteral("alpha"));
    // The account list stays at the column's root with alpha selected, and the browser lies on top
    // of it.
    EXPECT_TRUE(dynamic_cast<KRDocumentStorageController *>(column->topViewController()));
}
