/*
 * Drives the cloud account screens from the outside: a test registers scripted storages, puts a
 * screen in the fixture's window, taps rows by index and then reads back what pickers, browsers
 * and storages report. Sign-outs, screen swaps and listings may be queued, so settle() or
 * advance() comes between the action and expectations about them. Tablet tests call useTablet()
 * before they build a screen, because the idiom decides which controllers come out. Where a
 * scenario repeats in a loop, the pass ends by taking the screen off the window, dropping the last
 * reference and unregistering the storages, so the next pass meets no leftovers.
 */
#include "CloudScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRAddAcountTableViewCell.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRiPadFavouriteAccountsPickerViewController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationBar.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRNavigationItem.h"
#include "Sources/ui/KRTableViewCellRegistry.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

using namespace cloudtest;
using scriptedcloud::FakeCloudMetadata;

namespace {

// Presents storage browsers by keeping them; counts what it was asked.
class BrowsingHolderDelegate : public KRFavouriteAccountsPickerViewControllerDelegate
{
public:
    // Answers with an engaged true, which tells the picker that the browser was taken. The stored
    // pointer keeps the browser alive after the call, so that a test can push it on a column
    // itself.
    std::optional<bool> favouriteAccountsPickerViewControllerWantToPresentStorageController(
        KRFavouriteAccountsPickerViewController *, const std::shared_ptr<platform::ui::ViewController> &c) override
    {
        presented.push_back(c);
        return true;
    }
    // In the order of the requests. The size doubles as the number of presentations, which is how
    // a test shows that a second tap presented nothing.
    std::vector<std::shared_ptr<platform::ui::ViewController>> presented;
};

// Adds two helpers to the shared fixture: one reads a picker's rows as plain text, the other puts
// a screen on a navigation stack inside the window.
class KRCloudAccountScreensTest : public CloudScreensTest
{
protected:
    // The rows' texts; the add row reads "+".
    static QStringList rowTexts(KRFavouriteAccountsPickerViewController *picker)
    {
        // The row count comes from the table, but the cells are requested from the picker
        // directly. They are therefore not looked up among the cells on screen, and the unique_ptr
        // destroys them after their text is read.
        QStringList texts;
        platform::ui::TableView *table = picker->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            std::unique_ptr<platform::ui::TableViewCell> cell(
                picker->cellForRowAtIndexPath(table, platform::ui::IndexPath { 0, row }));
            // The add row is known by its class and not by its text, so expectations do not depend
            // on the localized title.
            texts << (dynamic_cast<KRAddAcountTableViewCell *>(cell.get()) ? QStringLiteral("+")
                                                                           : cell->textLabel()->text());
        }
        return texts;
    }
    std::shared_ptr<KRNavigationController> showOnPhone(const std::shared_ptr<platform::ui::ViewController> &screen)
    {
        // Sets up the navigation stack but leaves the idiom alone, so a test that has called
        // useTablet() can use it too. The layout pass follows settle() so that rows brought by
        // queued work have their place before a tap is aimed at them.
        auto navigation = std::make_shared<KRNavigationController>(screen);
        window->setRootViewController(navigation);
        settle();
        window->layoutIfNeeded();
        return navigation;
    }
};

} // namespace

TEST_F(KRCloudAccountScreensTest, CloudIsOnTheHomeScreenWithWeightFour)
{
    // The source is found by the string it was registered under, so a changed key shows up here
    // and not at build time.
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().contains(QStringLiteral("KRCloudContentSource")));
    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->name(), QStringLiteral("Cloud"));
    EXPECT_EQ(source->weight(), 4);
    EXPECT_FALSE(source->homeScreenIcon().isNull());
    platform::ui::TableViewCell *cell = source->contentCell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), platform::localizedString(QStringLiteral("cCloud")));
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("kKRCloudContentSourceCellIdentifier"));
    // The source has to be among the reset consumers, since a data reset is expected to sign the
    // accounts out; a later test runs such a reset.
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("KRCloudContentSource")));
    // The caller owns a cell made by the registry, hence the unique_ptr, whereas the source's
    // content cell above is only looked at. The cast then proves that the name yields the concrete
    // class.
    std::unique_ptr<KRTableViewCell> addRow(
        KRTableViewCellRegistry::makeCell(QStringLiteral("KRAddAcountTableViewCell")));
    EXPECT_TRUE(dynamic_cast<KRAddAcountTableViewCell *>(addRow.get()));
}

// Follows one user on a phone through the whole chain: provider picker, sign-in, browser, multiple
// selection and preview. The steps build on each other, so the conditions that later lines
// dereference are asserted and not merely expected.
TEST_F(KRCloudAccountScreensTest, NewUserSignsInBrowsesAndPrintsTwoFiles)
{
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
    storage.autoComplete = true;
    // The order of the children fixes the row numbers used below: the folder is row 0, a.pdf is
    // row 1 and b.pdf is row 2.
    storage.listings.insert(QStringLiteral("root"),
        FakeCloudMetadata::folder(QStringLiteral("root"), QString())
            ->withChildren({ FakeCloudMetadata::folder(QStringLiteral("f"), QStringLiteral("Folder")),
                FakeCloudMetadata::file(QStringLiteral("a"), QStringLiteral("a.pdf")),
                FakeCloudMetadata::file(QStringLiteral("b"), QStringLiteral("b.pdf")) }));
    // The folder entry inside the root carries no children, so the folder also gets a listing of
    // its own, which is loaded but empty.
    storage.listings.insert(QStringLiteral("f"),
        FakeCloudMetadata::folder(QStringLiteral("f"), QStringLiteral("Folder"))->withChildren({}));

    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    // On a phone the source hands out the holder itself, ready to be pushed; on a tablet it comes
    // wrapped in a navigation controller for modal use.
    EXPECT_FALSE(source->isContentViewControllerModal());
    auto holder = std::dynamic_pointer_cast<KRCloudAccountsHolderController>(source->contentViewController());
    ASSERT_TRUE(holder);
    const auto navigation = showOnPhone(holder);
    // The holder has one of its two pickers at a time. With no account signed in it is the
    // provider picker, and the sign-in below swaps them.
    ASSERT_TRUE(holder->accountProviderPicker());
    EXPECT_FALSE(holder->favoriteAccountPicker());

    tapRow(holder->accountProviderPicker()->tableView(), 0);
    EXPECT_EQ(storage.signInsStarted, 1);
    EXPECT_TRUE(screens().contains(QStringLiteral("/settings/cloud/add/alpha")));
    // The sign-in is finished by hand, so the state in between, one started sign-in and its screen
    // name, can be checked first.
    storage.finishSignIn();
    settle();

    ASSERT_TRUE(holder->favoriteAccountPicker());
    EXPECT_FALSE(holder->accountProviderPicker());
    // The browser is pushed on the stack that already holds the holder, so it is now the top
    // controller. The raw pointer is valid as long as the stack keeps the browser.
    auto *browser = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->cloudProviderName(), QStringLiteral("alpha"));
    // Opening the browser and filling it are separate steps, so queued work runs once more before
    // the three rows are counted.
    settle();
    window->layoutIfNeeded();
    ASSERT_EQ(browser->documentStorageTableViewItems().size(), 3);

    // The same bar position serves two purposes: the first trigger starts multiple selection, the
    // second opens the chosen files. The item is fetched again for the second use, as the browser
    // may have replaced it in between.
    browser->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_TRUE(browser->multipleSelectionMode());
    tapRow(browser->tableView(), 1);
    tapRow(browser->tableView(), 2);
    EXPECT_EQ(browser->numberOfSelectedDocuments(), 2u);
    browser->navigationItem()->rightBarButtonItem()->trigger();
    settle();

    auto *preview = dynamic_cast<CloudStandInPreview *>(navigation->topViewController());
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->documentInfos().size(), 2);
    for (const KRDocumentInfoPtr &document : preview->documentInfos())
        EXPECT_TRUE(std::dynamic_pointer_cast<KRStorageContentPreviewDocumentInfo>(document));
    EXPECT_EQ(preview->source(), QStringLiteral("alpha"));
    // The root item is b.pdf, here both the last file in the list and the last one tapped, and not
    // the root folder. The cast to void only makes the two pointer types comparable; the
    // comparison is by address.
    EXPECT_EQ(preview->rootItem(), std::static_pointer_cast<void>(storage.item(QStringLiteral("b"))));
    // The screens go first, and settle() then runs whatever their teardown queued while the
    // storage still exists.
    window.reset();
    settle();
}

TEST_F(KRCloudAccountScreensTest, TabletWithoutAccountsShowsTheAddScreenInAFormSheet)
{
    useTablet();
    addStorage(QStringLiteral("alpha"), false);
    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    EXPECT_TRUE(source->isContentViewControllerModal());
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(source->contentViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    // The source acts as the sheet's navigation delegate. The cast crosses from the content source
    // pointer to that interface, so that the two addresses can be compared.
    EXPECT_EQ(sheet->delegate(), dynamic_cast<platform::ui::NavigationControllerDelegate *>(source.get()));
    EXPECT_TRUE(dynamic_cast<KRCloudAccountsHolderController *>(sheet->topViewController()));
}

TEST_F(KRCloudAccountScreensTest, CancelledSignInLeavesThePickerAndReenablesItsButton)
{
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
    auto picker
        = std::make_shared<KRAccountProviderPickerViewController>(KRCloudContentSource::defaultCloudAccountsManager());
    // Shown as the root of its stack, the picker has no back button of its own, so the test
    // supplies one to watch it being disabled while a sign-in runs.
    picker->navigationItem()->setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        QStringLiteral("back"), platform::ui::BarButtonItem::Style::Bordered));
    showOnPhone(picker);
    tapRow(picker->tableView(), 0);
    EXPECT_TRUE(picker->isConfiguring());
    EXPECT_FALSE(picker->navigationItem()->leftBarButtonItem()->isEnabled());
    // No settle() follows: the picker must leave its configuring state and enable the button
    // within the cancel call itself.
    storage.cancelSignIn();
    EXPECT_FALSE(picker->isConfiguring());
    EXPECT_TRUE(picker->navigationItem()->leftBarButtonItem()->isEnabled());
    // The provider is still free after the cancel, so its row stays and can be tapped again.
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(storage.configured);
}

TEST_F(KRCloudAccountScreensTest, APickerThatGoesAwayLeavesNoSignInIssuerBehind)
{
    // Gone while its sign-in runs, and gone after the sign-in was cancelled.
    for (const bool cancelledFirst : { false, true }) {
        SCOPED_TRACE(cancelledFirst);
        // Each pass clears the storages first, so that row 0 is the alpha added on the next line.
        removeStorages();
        SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
        auto picker = std::make_shared<KRAccountProviderPickerViewController>(
            KRCloudContentSource::defaultCloudAccountsManager());
        showOnPhone(picker);
        tapRow(picker->tableView(), 0);
        // On the tap the picker hands itself to the storage as the issuer of the modal operation.
        // The static_cast gives the address of that base part, which can differ from the address
        // of the whole picker.
        ASSERT_EQ(storage.issuer(), static_cast<MPModalOperationIssuer *>(picker.get()));
        if (cancelledFirst)
            storage.cancelSignIn();
        // The window's root and the local variable both lead to the picker, so both must let go
        // before it can be destroyed. After that the storage must hold a null issuer, or the calls
        // below would reach a dead object.
        window->setRootViewController(nullptr);
        picker.reset();
        settle();
        EXPECT_EQ(storage.issuer(), nullptr);
        storage.finishSignIn(); // reports to nobody
        storage.cancelSignIn();
        MPAccountProvidersRegistry::unregisterAccountProvider(&storage);
    }
}

TEST_F(KRCloudAccountScreensTest, AddRowIsPresentExactlyWhileAProviderIsFree)
{
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    addStorage(QStringLiteral("beta"), true);
    auto picker = KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
        KRCloudContentSource::defaultCloudAccountsManager());
    showOnPhone(picker);
    // Both providers are signed in, so none is left to add and the "+" row is absent.
    EXPECT_EQ(rowTexts(picker.get()), QStringList({ QStringLiteral("alpha"), QStringLiteral("beta") }));

    std::vector<platform::ui::TableView::RowChange> changes;
    std::vector<platform::ui::TableView::RowAnimation> deletions;
    // Changes of each kind are noted, but the animation is kept for deletions alone, because that
    // is what the expectation further down compares.
    QObject::connect(picker->tableView(), &platform::ui::TableView::rowsChangeRequested,
        [&](platform::ui::TableView::RowChange change, const auto &, platform::ui::TableView::RowAnimation animation) {
            changes.push_back(change);
            if (change == platform::ui::TableView::RowChange::Delete)
                deletions.push_back(animation);
        });
    picker->edit();
    ASSERT_TRUE(picker->tableView()->isEditing());
    // Calls the picker the way the table does once a deletion is confirmed. Row 0 is alpha here.
    picker->commitEditingStyle(
        picker->tableView(), platform::ui::TableViewCell::EditingStyle::Delete, platform::ui::IndexPath { 0, 0 });
    EXPECT_TRUE(alpha.configured) << "the sign-out waits for the next turn";
    // Runs the queued sign-out. Alpha then counts as a free provider, so the rows go from alpha,
    // beta to beta, "+".
    advance(1);
    EXPECT_FALSE(alpha.configured);
    EXPECT_EQ(rowTexts(picker.get()), QStringList({ QStringLiteral("beta"), QStringLiteral("+") }));
    EXPECT_NE(std::find(changes.begin(), changes.end(), platform::ui::TableView::RowChange::Insert), changes.end());
    // One provider free: the row goes without animation while the add row fades in.
    EXPECT_EQ(
        deletions, std::vector<platform::ui::TableView::RowAnimation>({ platform::ui::TableView::RowAnimation::None }));
    // The last account gone, editing ends by itself.
    picker->commitEditingStyle(
        picker->tableView(), platform::ui::TableViewCell::EditingStyle::Delete, platform::ui::IndexPath { 0, 0 });
    // Row 0 was beta this time, since alpha's row had already gone. With two providers free there
    // is still a single add row.
    advance(1);
    EXPECT_EQ(rowTexts(picker.get()), QStringList({ QStringLiteral("+") }));
    EXPECT_FALSE(picker->tableView()->isEditing());
}

namespace {

// What the source asks the home screen to show.
class HomeScreenRecorder : public KRContentSourceDelegate
{
public:
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        // The test never puts this controller in a window, so the recorder's reference is what
        // keeps it alive for the checks.
        shown.push_back(controller);
    }
    std::vector<std::shared_ptr<platform::ui::ViewController>> shown;
};

} // namespace

TEST_F(KRCloudAccountScreensTest, TabletFirstSignInClosesTheSheetAndShowsTheAccountsColumn)
{
    useTablet();
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), false);
    storage.autoComplete = true;
    storage.listings.insert(
        QStringLiteral("root"), FakeCloudMetadata::folder(QStringLiteral("root"), QString())->withChildren({}));
    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    HomeScreenRecorder home;
    source->addDelegate(&home);
    // Plays the home screen. The sheet has to be presented on some controller, so that its closing
    // can be seen as presentedViewController() turning null.
    auto base = std::make_shared<platform::ui::ViewController>();
    window->setRootViewController(base);
    auto sheet = source->contentViewController();
    base->presentViewController(sheet, false);
    settle();
    window->layoutIfNeeded();
    auto *holder = dynamic_cast<KRCloudAccountsHolderController *>(
        std::dynamic_pointer_cast<KRNavigationController>(sheet)->topViewController());
    ASSERT_TRUE(holder && holder->accountProviderPicker());

    tapRow(holder->accountProviderPicker()->tableView(), 0);
    storage.finishSignIn();
    settle();
    EXPECT_EQ(base->presentedViewController(), nullptr);
    // Closing the sheet is half of the result; the source must also ask its delegate, exactly
    // once, to show the accounts. The casts below unwrap that controller layer by layer: column,
    // column holder, accounts holder.
    ASSERT_EQ(home.shown.size(), 1u);
    auto column = std::dynamic_pointer_cast<KRColumnViewController>(home.shown.front());
    ASSERT_TRUE(column);
    auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController());
    ASSERT_TRUE(columnHolder);
    auto *accounts = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    ASSERT_TRUE(accounts);
    // This column is in no window, so its view is asked for by hand. The picker and its selection
    // are checked only after the view has loaded and the queued work has run.
    column->view();
    settle();
    ASSERT_TRUE(accounts->favoriteAccountPicker());
    ASSERT_TRUE(accounts->favoriteAccountPicker()->selectedAccount());
    EXPECT_EQ(accounts->favoriteAccountPicker()->selectedAccount()->name(), QStringLiteral("alpha"));
    // The source keeps a plain pointer to the recorder, which is declared later and therefore
    // destroyed first, so it has to be removed before the test ends.
    source->removeDelegate(&home);
    window.reset();
    settle();
}

TEST_F(KRCloudAccountScreensTest, TabletOpenAccountIgnoresTapsAndClosesWhenRemoved)
{
    useTablet();
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    addStorage(QStringLiteral("beta"), true);
    BrowsingHolderDelegate presenter;
    auto picker = std::make_shared<KRiPadFavouriteAccountsPickerViewController>(
        KRCloudContentSource::defaultCloudAccountsManager());
    picker->setAllowBrowsing(true);
    picker->setDelegate(&presenter);
    auto column = std::make_shared<KRColumnViewController>(picker);
    window->setRootViewController(column);
    settle();
    window->layoutIfNeeded();

    tapRow(picker->tableView(), 0);
    ASSERT_EQ(presenter.presented.size(), 1u);
    ASSERT_TRUE(picker->selectedAccount());
    // The delegate only stores the browser, so the test pushes it, as a presenting holder would.
    // Without this step there would be nothing on the column for the removal to close.
    column->pushViewController(presenter.presented.front(), false);
    settle();
    // Alpha is already open, so a second tap on its row must not ask for another browser; the
    // count stays at 1.
    tapRow(picker->tableView(), 0);
    EXPECT_EQ(presenter.presented.size(), 1u);

    picker->commitEditingStyle(
        picker->tableView(), platform::ui::TableViewCell::EditingStyle::Delete, platform::ui::IndexPath { 0, 0 });
    advance(1);
    settle();
    EXPECT_FALSE(alpha.configured);
    EXPECT_EQ(picker->selectedAccount(), nullptr);
    // Removing the open account clears the selection and also pops its browser, which leaves the
    // picker on top of the column.
    EXPECT_EQ(column->topViewController(), picker.get());
}

TEST_F(KRCloudAccountScreensTest, PresentationCallbackMissingLeavesSelectionAlone)
{
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    // The delegate base class is used as it is, so nobody takes the browser. An account may become
    // the selected one only when its browser was really presented, hence the null below.
    KRFavouriteAccountsPickerViewControllerDelegate silent;
    auto picker = KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
        KRCloudContentSource::defaultCloudAccountsManager());
    picker->setDelegate(&silent);
    picker->showDocumentStorageForAccount(alpha.account(), false);
    EXPECT_EQ(picker->selectedAccount(), nullptr);
}

TEST_F(KRCloudAccountScreensTest, ResetSignsOutEveryAccountAndBringsBackTheProviderPicker)
{
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    SigningInCloudStorage &beta = addStorage(QStringLiteral("beta"), true);
    auto holder
        = std::make_shared<KRCloudAccountsHolderController>(KRCloudContentSource::defaultCloudAccountsManager());
    showOnPhone(holder);
    ASSERT_TRUE(holder->favoriteAccountPicker());
    // The test tells the holder nothing; it has to notice by itself that the accounts are gone and
    // swap its pickers.
    KRResetAppDataHandler::resetAppData();
    settle();
    EXPECT_FALSE(alpha.configured);
    EXPECT_FALSE(beta.configured);
    EXPECT_FALSE(holder->favoriteAccountPicker());
    ASSERT_TRUE(holder->accountProviderPicker());
    // One row for each free provider: alpha and beta can both be added again.
    EXPECT_EQ(holder->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(KRCloudAccountScreensTest, NewAccountInformationReloadsOnlyItsOwnRow)
{
    addStorage(QStringLiteral("alpha"), true);
    SigningInCloudStorage &beta = addStorage(QStringLiteral("beta"), true);
    auto picker = KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
        KRCloudContentSource::defaultCloudAccountsManager());
    showOnPhone(picker);
    std::vector<std::pair<platform::ui::TableView::RowChange, std::vector<platform::ui::IndexPath>>> changes;
    // Connected after the picker is on screen, so the rows of the first load are not recorded and
    // the single change counted below must come from the renamed account.
    QObject::connect(picker->tableView(), &platform::ui::TableView::rowsChangeRequested,
        [&changes](platform::ui::TableView::RowChange change, const std::vector<platform::ui::IndexPath> &paths, auto) {
            changes.emplace_back(change, paths);
        });
    beta.displayName = QStringLiteral("Beta Renamed");
    // Alpha holds row 0 and beta row 1, so the one reload has to name { 0, 1 }. It is requested
    // within this call, without settle().
    beta.onUpdateAccountInfo();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().first, platform::ui::TableView::RowChange::Reload);
    EXPECT_EQ(changes.front().second, std::vector<platform::ui::IndexPath>({ platform::ui::IndexPath { 0, 1 } }));
    EXPECT_EQ(rowTexts(picker.get()), QStringList({ QStringLiteral("alpha"), QStringLiteral("Beta Renamed") }));
}

TEST_F(KRCloudAccountScreensTest, TabletEditingDropsTheOpenHighlightUntilItEnds)
{
    useTablet();
    addStorage(QStringLiteral("alpha"), true);
    BrowsingHolderDelegate presenter;
    auto picker = std::make_shared<KRiPadFavouriteAccountsPickerViewController>(
        KRCloudContentSource::defaultCloudAccountsManager());
    picker->setAllowBrowsing(true);
    picker->setDelegate(&presenter);
    window->setRootViewController(std::make_shared<KRColumnViewController>(picker));
    settle();
    window->layoutIfNeeded();
    tapRow(picker->tableView(), 0);
    const auto highlighted = [&picker] {
        // The cell is looked up on every call, because a change of editing mode may put another
        // one in the row. A row without a cell counts as not highlighted.
        auto *cell = dynamic_cast<KRTableViewCell *>(
            picker->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath { 0, 0 }));
        return cell && cell->isForceSelected();
    };
    window->layoutIfNeeded();
    EXPECT_TRUE(highlighted());
    picker->edit();
    // The flag covers just the switch into editing: it is set as soon as edit() returns and is
    // cleared once the queued work has run.
    EXPECT_TRUE(picker->isCommitingEditing());
    settle();
    window->layoutIfNeeded();
    EXPECT_FALSE(picker->isCommitingEditing());
    EXPECT_FALSE(highlighted());
    // edit() is a toggle, so this call ends editing. The account stayed open throughout, which is
    // why its highlight returns.
    picker->edit();
    settle();
    window->layoutIfNeeded();
    EXPECT_TRUE(highlighted());
}

TEST_F(KRCloudAccountScreensTest, TabletColumnBarCarriesTheEditButton)
{
    useTablet();
    addStorage(QStringLiteral("alpha"), true);
    auto holder
        = std::make_shared<KRCloudAccountsHolderController>(KRCloudContentSource::defaultCloudAccountsManager());
    holder->setAllowBrowsing(true);
    auto columnRoot = std::make_shared<KRColumnHolderViewController>(holder);
    window->setRootViewController(std::make_shared<KRColumnViewController>(columnRoot));
    settle();
    window->layoutIfNeeded();
    ASSERT_TRUE(holder->favoriteAccountPicker());
    ASSERT_TRUE(columnRoot->bar());
    // The bar belongs to the column holder, so the button can appear here only if the holder's
    // navigation item reaches that bar.
    const auto shown = columnRoot->bar()->topItem();
    ASSERT_TRUE(shown);
    const auto editButton = shown->rightBarButtonItem();
    ASSERT_TRUE(editButton) << "the column's bar offers no way to edit the accounts";
    EXPECT_TRUE(editButton->isEnabled());
    editButton->trigger();
    settle();
    EXPECT_TRUE(holder->favoriteAccountPicker()->tableView()->isEditing());
    // The button is read again from the item, because the change to editing may replace it; the
    // pointer taken earlier need not be the one on show.
    ASSERT_TRUE(shown->rightBarButtonItem());
    EXPECT_EQ(shown->rightBarButtonItem()->title(), platform::localizedString(QStringLiteral("cDone")));
}

TEST_F(KRCloudAccountScreensTest, LastAccountRemovedBringsBackTheProviderPickerUnlessATabletBrowses)
{
    struct Case
    {
        const char *name;
        bool tablet;
        bool browsing;
        // True if the provider picker should return once the last account has gone. Of the three
        // cases only a tablet that browses keeps its accounts picker.
        bool providerPickerBack;
    };
    const Case cases[] = {
        { "phone", false, true, true },
        { "tablet settings", true, false, true },
        { "tablet content screen", true, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeStorages();
        // The phone case has to stay first in the table, as this loop switches to the tablet but
        // has no step that switches back.
        if (c.tablet)
            useTablet();
        SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
        alpha.autoComplete = true;
        alpha.listings.insert(
            QStringLiteral("root"), FakeCloudMetadata::folder(QStringLiteral("root"), QString())->withChildren({}));
        // No delegate: the holder swaps its pickers all the same.
        auto holder
            = std::make_shared<KRCloudAccountsHolderController>(KRCloudContentSource::defaultCloudAccountsManager());
        holder->setAllowBrowsing(c.browsing);
        showOnPhone(holder);
        ASSERT_TRUE(holder->favoriteAccountPicker());

        // The order matters: the storage loses its configuration first, so that when the manager
        // announces the account, the holder finds no signed-in account left.
        alpha.invalidateConfiguration();
        KRCloudContentSource::defaultCloudAccountsManager()->setInvalidatedAccount(alpha.account());
        settle();
        EXPECT_EQ(bool(holder->accountProviderPicker()), c.providerPickerBack);
        EXPECT_EQ(bool(holder->favoriteAccountPicker()), !c.providerPickerBack);

        if (c.providerPickerBack) {
            // Signing in again proves that the swap also works in the other direction on the same
            // holder.
            tapRow(holder->accountProviderPicker()->tableView(), 0);
            alpha.finishSignIn();
            settle();
            EXPECT_TRUE(holder->favoriteAccountPicker());
            EXPECT_FALSE(holder->accountProviderPicker());
        }
        window->setRootViewController(nullptr);
        holder.reset();
        settle();
        MPAccountProvidersRegistry::unregisterAccountProvider(&alpha);
    }
}

TEST_F(KRCloudAccountScreensTest, ScreensTheSourceHandedOutGoWhenTheUserLeavesThem)
{
    addStorage(QStringLiteral("alpha"), false);
    const auto &manager = KRCloudContentSource::defaultCloudAccountsManager();
    // The default manager outlives a single screen and may already have listeners, so the count is
    // compared with this starting value and not with zero.
    const qsizetype listenersBefore = manager->delegatesHolder().delegates().size();
    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    std::weak_ptr<platform::ui::ViewController> previous;
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        auto screen = source->contentViewController();
        showOnPhone(screen);
        // The window, the source and the local variable can each keep the screen alive. They let
        // go one after the other, and the weak pointer then shows that nobody else holds it.
        window->setRootViewController(nullptr);
        source->contentSourceDidDismiss();
        previous = screen;
        screen.reset();
        settle();
        EXPECT_TRUE(previous.expired());
    }
    // Three visits must leave no listener behind, even though the source that made the screens is
    // still alive.
    EXPECT_EQ(manager->delegatesHolder().delegates().size(), listenersBefore);
}

TEST_F(KRCloudAccountScreensTest, ASwipeOnAnAccountDeletesItOnPhoneAndTablet)
{
    struct Case
    {
        const char *name;
        bool tablet;
    };
    const Case cases[] = { { "phone", false }, { "tablet", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeStorages();
        if (c.tablet)
            useTablet();
        SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
        addStorage(QStringLiteral("beta"), true);
        auto picker = KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
            KRCloudContentSource::defaultCloudAccountsManager());
        if (c.tablet) {
            window->setRootViewController(std::make_shared<KRColumnViewController>(picker));
            settle();
            window->layoutIfNeeded();
        } else {
            showOnPhone(picker);
        }
        platform::ui::TableView *table = picker->tableView();
        platform::ui::TableViewCell *cell = table->cellForRowAtIndexPath(platform::ui::IndexPath { 0, 0 });
        ASSERT_TRUE(cell);
        // A null target view means window coordinates, which is what the touch helpers work in.
        const QPointF from = cell->convertPointToView(cell->bounds().center(), nullptr);
        testsupport::drag(*window, from, from + QPointF(-120, 0));
        settle();
        ASSERT_TRUE(cell->showingDeleteConfirmation());
        EXPECT_TRUE(picker->didEnterEditModeBySwipe());
        cell->layoutIfNeeded();
        // The tap lands 10 points inside the right edge, on the delete confirmation; in a cell 320
        // wide that is x = 310. The layout pass before it puts the confirmation in place. The cell
        // pointer must not be used afterwards, since its row goes away.
        testsupport::tap(
            *window, cell->convertPointToView(QPointF(cell->bounds().width() - 10, cell->bounds().center().y()), nullptr));
        settle();
        EXPECT_FALSE(alpha.configured);
        EXPECT_EQ(rowTexts(picker.get()), QStringList({ QStringLiteral("beta"), QStringLiteral("+") }));
        EXPECT_FALSE(table->isEditing());
        // The swipe's editing is over: the bar offers Edit again.
        EXPECT_FALSE(picker->didEnterEditModeBySwipe());
        if (!c.tablet) {
            ASSERT_TRUE(picker->ownerNavigationItem()->rightBarButtonItem());
            EXPECT_EQ(picker->ownerNavigationItem()->rightBarButtonItem()->title(),
                platform::localizedString(QStringLiteral("cEdit")));
        }
        window->setRootViewController(nullptr);
        picker.reset();
        settle();
        for (auto &storage : storages)
            MPAccountProvidersRegistry::unregisterAccountProvider(&storage);
    }
}
