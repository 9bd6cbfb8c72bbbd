/*
 * Runs the printers list screens in a real window and checks what their table, alerts and bar
 * buttons show. A test hands a controller to the fixture, which makes it the window's root, lets
 * it settle and then activates it. From there the test changes a scripted list, or sends the
 * manager's announcements by hand, and reads the result back through the controller. The manager
 * belongs to the fixture and outlives the test bodies, and so can a controller held by the window.
 * Local delegates, owners and replaced shared hooks are therefore detached or restored before a
 * test ends.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"
#include "Sources/printers/KRPrintersListTableViewSection.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProvider.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"

using namespace printerstest;
using platform::ui::IndexPath;

namespace {

// A list screen over a scripted list, with an empty screen of its own when asked.
class ScriptedPrintersListController : public KRPrintersListViewController
{
public:
    using KRPrintersListViewController::KRPrintersListViewController;
    // Returns the same object on repeated calls, so what a test inserts through the list field
    // reaches the controller that was given it.
    std::shared_ptr<PrintersList> printersList() override { return list; }
    // Ownership stays with the noPrinters field. The result is null unless a test has filled that
    // field.
    platform::ui::ViewController *noPrintersViewController() override { return noPrinters.get(); }
    // The answer decides whether a requested refresh begins. No work is started here, so a test
    // has to end the refresh itself with refreshDidFinish().
    bool startRefreshing() override { return acceptRefresh; }

    // Exists from construction, so a test can insert printers before the screen is shown.
    std::shared_ptr<ScriptedPrintersList> list = std::make_shared<ScriptedPrintersList>();
    std::unique_ptr<platform::ui::ViewController> noPrinters;
    bool acceptRefresh = true;
};

// Records the current-printer changes with their reasons.
class CurrentPrinterLog : public GBPrintersManagerDelegate
{
public:
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &now, const GBPrinter::Ptr &, qint32 reason) override
    {
        // The previous printer is dropped. Tests compare the new one and the numeric reason.
        changes << qMakePair(now, reason);
    }
    QList<QPair<GBPrinter::Ptr, qint32>> changes;
};

class KRPrintersListViewControllerTest : public PrintersUITest
{
protected:
    // The list screen in the key window, active, as its owner shows it.
    template <class Controller>
    Controller *show(std::unique_ptr<Controller> made)
    {
        // Taken before the move, because the smart pointer is empty afterwards. The raw pointer
        // stays good while the window keeps the controller as its root.
        auto *controller = made.get();
        window->setRootViewController(std::shared_ptr<platform::ui::ViewController>(std::move(made)));
        settle();
        // Activation makes the controller read its list and follow it, so printers inserted before
        // or after this call both reach the table.
        controller->setActive(true);
        return controller;
    }
    // Reads section 0 through the table's cells, not from the list, so a change the table missed
    // shows up as a difference. A row whose cell is not a printer cell gives null in its place,
    // which keeps the positions aligned.
    QList<GBPrinter::Ptr> rowPrinters(KRPrintersListViewController *controller)
    {
        QList<GBPrinter::Ptr> shown;
        platform::ui::TableView *table = controller->printersTableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto *cell = qobject_cast<KRPrinterCell *>(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
            shown << (cell ? cell->printer() : nullptr);
        }
        return shown;
    }
    void tapRow(KRPrintersListViewController *controller, int row)
    {
        platform::ui::TableView *table = controller->printersTableView();
        // The row's rectangle is in the table's coordinates, while the tap is given in the
        // window's, so it is converted first.
        const QRectF rect = table->convertRectToView(table->rectForRowAtIndexPath(IndexPath::forRow(row, 0)), nullptr);
        testsupport::tap(*window, rect.center());
        settle();
    }

    GBPrintersManager manager;
};

} // namespace

TEST_F(KRPrintersListViewControllerTest, TableFollowsInsertsRemovalsUpdatesAndMoves)
{
    auto *controller = show(std::make_unique<ScriptedPrintersListController>(&manager));
    auto &list = *static_cast<ScriptedPrintersListController *>(controller)->list;
    const auto a = printer("A"), b = printer("B"), c = printer("C");
    platform::ui::TableView *table = controller->printersTableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfSections(), 2); // printers, refresh row last
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);

    // The third insert goes in at the front and pushes the others down: A, then A B, then C A B.
    list.insert(0, a);
    list.insert(1, b);
    list.insert(0, c);
    EXPECT_EQ(rowPrinters(controller), (QList<GBPrinter::Ptr> { c, a, b }));
    // The target index counts after the row has been taken out: C leaves index 0, A and B close
    // up, and C lands at index 2.
    list.move(0, 2);
    EXPECT_EQ(rowPrinters(controller), (QList<GBPrinter::Ptr> { a, b, c }));
    list.remove(1);
    EXPECT_EQ(rowPrinters(controller), (QList<GBPrinter::Ptr> { a, c }));

    // An update reloads the row.
    list.notifyDelegateDidUpdateObjects({ a }, { 0 });
    // The update names A at index 0. Reloading must change neither the order nor the number of
    // rows.
    EXPECT_EQ(rowPrinters(controller), (QList<GBPrinter::Ptr> { a, c }));

    // Inactive, the list is no longer followed.
    controller->setActive(false);
    // Emptied directly, without a removal notice, so the general change notice that follows is all
    // the controller could react to. The table must keep its two old rows.
    list.printers.clear();
    list.notifyDelegateDidChange();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // Activation reads the list afresh, so the two stale rows go without another notice.
    controller->setActive(true);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(KRPrintersListViewControllerTest, TapMakesThePrinterCurrentByTheUserAlsoWhenAlreadyCurrent)
{
    auto *controller = show(std::make_unique<ScriptedPrintersListController>(&manager));
    auto &list = *static_cast<ScriptedPrintersListController *>(controller)->list;
    const auto a = printer("A");
    const auto b = printer("B");
    list.insert(0, a);
    list.insert(1, b);
    // The current printer is the same printer as the second row, as another object.
    const auto currentB = GBPrinter::printerWithPrintService(services.value("B"));
    // Set with reason 1 and before the log is attached, so the log holds nothing but the changes
    // made by the taps.
    manager.setCurrentPrinter(currentB, 1);
    CurrentPrinterLog log;
    manager.addDelegate(&log);

    // Row 1 is already the current printer, yet the tap must count: the row's own object takes
    // over and the reason goes from 1 to 2.
    tapRow(controller, 1);
    EXPECT_EQ(manager.currentPrinter(), b);
    EXPECT_EQ(manager.currentPrinterReason(), 2);
    tapRow(controller, 0);
    EXPECT_EQ(manager.currentPrinter(), a);
    EXPECT_EQ(manager.currentPrinterReason(), 2);
    // One change per tap, including the tap on the printer that was already current.
    ASSERT_EQ(log.changes.size(), 2);
    EXPECT_EQ(log.changes[1].first, a);
    EXPECT_EQ(log.changes[1].second, 2);
    // A tap chooses a printer but leaves no row selected in the table.
    EXPECT_EQ(controller->printersTableView()->indexPathForSelectedRow(), std::nullopt);
    // The log is a local and the manager outlives this body, so it has to be taken off before it
    // goes out of scope.
    manager.removeDelegate(&log);
}

TEST_F(KRPrintersListViewControllerTest, EmptyListShowsTheNoPrintersScreenOnlyWhenNotRefreshing)
{
    struct Case
    {
        bool keepSearchBar;
        // Where the empty screen must start within the holder view.
        qreal top;
    };
    // With the search bar kept, the empty screen starts at 37 and is 37 shorter than the holder.
    // Without it, the screen starts at 0 and fills the holder.
    for (const Case &check : { Case { false, 0 }, Case { true, 37 } }) {
        SCOPED_TRACE(check.keepSearchBar);
        auto made = std::make_unique<ScriptedPrintersListController>(&manager);
        // The empty screen and the flag are set before showing, because the list is empty from the
        // start and the screen comes up on activation.
        made->noPrinters = std::make_unique<platform::ui::ViewController>();
        made->setShowingSearchBarWhenNoPrintersAvailable(check.keepSearchBar);
        auto *controller = show(std::move(made));
        auto *scripted = static_cast<ScriptedPrintersListController *>(controller);
        platform::ui::View *empty = scripted->noPrinters->view();
        EXPECT_TRUE(controller->isNoPrintersViewControllerVisible());
        EXPECT_EQ(empty->frame().top(), check.top);
        EXPECT_EQ(empty->frame().height(), controller->holderView()->bounds().height() - check.top);
        // The order of subviews is the stacking order, with earlier views further back, so
        // comparing the two positions tells which view covers the other.
        const auto &subviews = controller->holderView()->subviews();
        const auto emptyAt = std::find(subviews.begin(), subviews.end(), empty);
        const auto barAt = std::find(subviews.begin(), subviews.end(), controller->searchBar());
        EXPECT_EQ(emptyAt < barAt, check.keepSearchBar); // below the bar only when the bar stays usable
        // The table stays in place behind the empty screen, so its scrolling is turned off until
        // it is needed again.
        EXPECT_FALSE(controller->printersTableView()->isScrollEnabled());

        // Refreshing shows the table with its refresh row; the end of it with an empty list
        // brings the screen back.
        controller->refreshSection()->refresh();
        // The request went from the section to the controller, which asked startRefreshing() and
        // was told true.
        EXPECT_TRUE(controller->isRefreshing());
        EXPECT_FALSE(controller->isNoPrintersViewControllerVisible());
        EXPECT_TRUE(controller->printersTableView()->isScrollEnabled());
        // The scripted refresh has no work that could finish by itself, so its end is announced by
        // hand.
        controller->refreshDidFinish();
        EXPECT_TRUE(controller->isNoPrintersViewControllerVisible());

        // The first printer removes the empty screen and the removal of the last one brings it
        // back, with no refresh involved.
        scripted->list->insert(0, printer("A"));
        EXPECT_FALSE(controller->isNoPrintersViewControllerVisible());
        scripted->list->remove(0);
        EXPECT_TRUE(controller->isNoPrintersViewControllerVisible());
        // Deactivating takes the empty screen down even though the list is still empty.
        controller->setActive(false);
        EXPECT_FALSE(controller->isNoPrintersViewControllerVisible());

        // A refresh the screen does not accept does not start.
        scripted->acceptRefresh = false;
        controller->refreshSection()->refresh();
        EXPECT_FALSE(controller->isRefreshing());
    }
}

// A finger on the refresh row's link starts a refresh, phone and tablet.
TEST_F(KRPrintersListViewControllerTest, ATapOnTheRefreshLinkRefreshes)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // The device kind is set before the controller is made, because the refresh section
        // chooses its phone or tablet class on creation.
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        auto made = std::make_unique<ScriptedPrintersListController>(&manager);
        made->list->insert(0, printer("A"));
        auto *controller = show(std::move(made));
        ASSERT_FALSE(controller->isRefreshing());
        // The link is a part of the refresh cell, and the tap has to land on the link itself, not
        // just somewhere on the row.
        KRLinkLabel *link = controller->refreshSection()->refreshCell()->linkLabel();
        ASSERT_TRUE(link->window());
        // The centre of the link is converted to window coordinates, so the tap takes the same
        // route as a finger.
        testsupport::tap(*window, link->convertPointToView(link->bounds().center(), window.get()));
        EXPECT_TRUE(controller->isRefreshing());
        // The controller is deactivated and removed from the window before the next pass changes
        // the device kind.
        controller->setActive(false);
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(KRPrintersListViewControllerTest, RenameTrimsClearsOnSpacesAndCancelChangesNothing)
{
    // Records analytics lines while it is in scope, so it is created before the screen is shown.
    testsupport::ScopedRecordingAnalytics analytics;
    auto *controller = show(std::make_unique<ScriptedPrintersListController>(&manager));
    // Names are remembered per printer beyond the printer object: start from none.
    const auto a = printer("RN");
    a->setHumanReadableName(QString());
    static_cast<ScriptedPrintersListController *>(controller)->list->insert(0, a);
    auto *cell = qobject_cast<KRPrinterCell *>(controller->printersTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    // Read after the custom name was cleared, so this is the name the printer shows without one.
    // The last case expects it back.
    const QString ownName = a->humanReadableName();

    struct Case
    {
        QString typed;
        bool confirm;
        QString shown;
    };
    // The cases build on each other. The first is trimmed to "Front desk", the second is cancelled
    // and must leave that name, and the third trims to nothing, which removes the custom name.
    // Changing their order changes the expected results.
    const Case cases[] = {
        { QStringLiteral("  Front desk \t"), true, QStringLiteral("Front desk") },
        { QStringLiteral("Other"), false, QStringLiteral("Front desk") },
        { QStringLiteral("   "), true, ownName },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.typed.toStdString());
        // The cell passes the request to the controller, which remembers the printer while the
        // alert is open.
        cell->addName();
        EXPECT_EQ(controller->printerToAddName(), a);
        ASSERT_FALSE(platform::ui::AlertView::visibleAlerts().empty());
        // The last visible alert is the newest, the one this pass has just opened.
        platform::ui::AlertView *alert = platform::ui::AlertView::visibleAlerts().back();
        EXPECT_EQ(alert->alertViewStyle(), platform::ui::AlertView::Style::PlainTextInput);
        alert->textFieldAtIndex(0)->setText(check.typed);
        alert->tapButton(check.confirm ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex());
        settle();
        EXPECT_EQ(a->humanReadableName(), check.shown);
        // The remembered printer is dropped on confirming and on cancelling alike, so a later
        // alert cannot rename the wrong one.
        EXPECT_EQ(controller->printerToAddName(), nullptr);
    }
    // The screen is reported when the alert opens, whatever the answer: three cases give three
    // lines, the cancelled one included.
    EXPECT_EQ(analytics.lines().count(QStringLiteral("screen /printers/add-name")), 3);
}

TEST_F(KRPrintersListViewControllerTest, AllPrintersListRefreshesWhileTheManagerSearches)
{
    auto *controller = show(std::make_unique<KRAllPrintersListViewController>(&manager));
    EXPECT_FALSE(controller->isRefreshing());
    // Announcements are sent straight to the manager's delegates, so the controller hears of
    // searches that never run.
    auto &delegates = manager.delegatesHolder();
    // Either kind of search turns refreshing on: resolving local services here, the whitelisted
    // search further down.
    delegates.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerDidStartResolvingLocalServices, &manager);
    EXPECT_TRUE(controller->isRefreshing());
    // Nothing is searching in a manager that never started: the end of one search ends it.
    delegates.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerDidStopSearchingForWhitelistedOrvioers, &manager);
    EXPECT_FALSE(controller->isRefreshing());
    delegates.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerDidStartSearchingForWhitelistedOrvioers, &manager);
    EXPECT_TRUE(controller->isRefreshing());
    // The end of the search is announced while the controller is inactive, so it keeps its old
    // state. On activation it takes the state from the manager instead of waiting for another
    // announcement.
    controller->setActive(false);
    delegates.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerDidFinishResolvingForLocalServices, &manager);
    EXPECT_TRUE(controller->isRefreshing()); // no longer listening
    controller->setActive(true);
    EXPECT_FALSE(controller->isRefreshing()); // the manager is idle
}

namespace {

// A selection screen standing in for the owner: its navigation item and the add requests.
class PrintersListTestOwner : public KRPrintersListViewControllerOwner
{
public:
    // Points into this object, so the owner must outlive the controller's use of it.
    platform::ui::NavigationItem *activeNavigationItem() override { return &item; }
    void showAddPrinterController() override { ++addRequests; }
    platform::ui::NavigationItem item;
    int addRequests = 0;
};

} // namespace

TEST_F(KRPrintersListViewControllerTest, BarButtonAsksTheOwnerToAddAndDoneButtonFollowsCellEditing)
{
    PrintersListTestOwner owner;
    const auto back = std::make_shared<platform::ui::BarButtonItem>(
        QStringLiteral("Back"), platform::ui::BarButtonItem::Style::Plain);
    // Gives the controller an item to replace while editing. The later checks compare pointers, so
    // exactly this object has to come back.
    owner.item.setLeftBarButtonItem(back);
    auto made = std::make_unique<KRAllPrintersListViewController>(&manager);
    // The owner is set before showing, so its navigation item is there when the controller adds
    // the right button.
    made->setOwner(&owner);
    auto *controller = show(std::move(made));
    ASSERT_TRUE(owner.item.rightBarButtonItem());
    // Calls the button's action with the button itself as the sender, as a tap would.
    owner.item.rightBarButtonItem()->action()(owner.item.rightBarButtonItem().get());
    EXPECT_EQ(owner.addRequests, 1);

    platform::ui::TableView *table = controller->printersTableView();
    // The editing callbacks are called directly. The manager has no printers, so no real row is
    // swiped and the index path is merely passed along.
    controller->willBeginEditingRowAtIndexPath(table, IndexPath::forRow(0, 0));
    EXPECT_TRUE(controller->isDoneButtonVisible());
    ASSERT_TRUE(owner.item.leftBarButtonItem());
    // The Done button takes the place of the left item for as long as the cell is being edited.
    EXPECT_NE(owner.item.leftBarButtonItem(), back);
    controller->didEndEditingRowAtIndexPath(table, IndexPath::forRow(0, 0));
    EXPECT_FALSE(controller->isDoneButtonVisible());
    EXPECT_EQ(owner.item.leftBarButtonItem(), back);

    // Dragging the table, or the Done button itself, ends editing.
    controller->willBeginEditingRowAtIndexPath(table, IndexPath::forRow(0, 0));
    controller->scrollViewWillBeginDragging(table);
    EXPECT_FALSE(controller->isDoneButtonVisible());
    EXPECT_EQ(owner.item.leftBarButtonItem(), back);
    controller->willBeginEditingRowAtIndexPath(table, IndexPath::forRow(0, 0));
    // The left item is now the Done button, so this runs its action. Afterwards the left item is
    // the original one again.
    owner.item.leftBarButtonItem()->action()(owner.item.leftBarButtonItem().get());
    EXPECT_FALSE(controller->isDoneButtonVisible());
    EXPECT_EQ(owner.item.leftBarButtonItem(), back);
    controller->setActive(false);
    // The owner is a local, while the window still holds the controller, so the link between them
    // is cut before the owner goes.
    controller->setOwner(nullptr);
}

namespace {

// Asks for the cloud printer ID and never hears back: the provider stays started.
struct SilentCloudIDLoader : GBLocalPrinterInfoLoaderBinding
{
    // The counter is borrowed from the test and must outlive the loader. Loaders made in one test
    // share it, so it adds up their requests.
    explicit SilentCloudIDLoader(int *requests)
        : requests(requests)
    { }
    // The delegate is not kept, so no answer can be delivered and the provider goes on waiting.
    void setDelegate(GBLocalPrinterInfoLoaderBindingDelegate *) override { }
    void obtainOrvioerID() override { ++*requests; }
    void cancelObtainingValues() override { }
    int *requests;
};

} // namespace

TEST_F(KRPrintersListViewControllerTest, SecondAddAsCloudWhileOneRunsIsIgnoredAndDeleteForgetsThePrinter)
{
    auto &bindings = KRPrinterCPServiceProviderBindings::shared();
    // The bindings are shared beyond this test, so the old hook is kept and put back below.
    const auto savedLoader = bindings.statusProviderForPrinter;
    int requests = 0;
    // The hook refers to a local counter and must not stay installed after the test returns.
    bindings.statusProviderForPrinter = [&requests](const GBPrinter::Ptr &) {
        return std::make_shared<SilentCloudIDLoader>(&requests);
    };
    auto *controller = show(std::make_unique<ScriptedPrintersListController>(&manager));
    auto &list = *static_cast<ScriptedPrintersListController *>(controller)->list;
    list.insert(0, printer("CA"));
    list.insert(1, printer("CB"));
    // Looks the cell up again on each call instead of holding a pointer that a table reload could
    // make stale.
    auto cellAt = [controller](int row) {
        return qobject_cast<KRPrinterCell *>(controller->printersTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    };
    ASSERT_TRUE(cellAt(0) && cellAt(1));

    cellAt(0)->addAsOrvioer();
    KRPrinterCPServiceProvider *running = controller->CPServiceProvider();
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->isStarted());
    // The first request is still unanswered, so this one must change nothing: same provider and
    // still one request.
    cellAt(1)->addAsOrvioer();
    EXPECT_EQ(controller->CPServiceProvider(), running);
    EXPECT_EQ(requests, 1);
    // Leaving the screen stops and drops it; a new request then starts a new one.
    controller->viewWillDisappear(false);
    EXPECT_EQ(controller->CPServiceProvider(), nullptr);
    cellAt(1)->addAsOrvioer();
    EXPECT_TRUE(controller->CPServiceProvider());
    EXPECT_EQ(requests, 2);
    // Drops the waiting provider before the hook is restored and the counter it reports to goes
    // out of scope.
    controller->viewWillDisappear(false);
    bindings.statusProviderForPrinter = savedLoader;

    // Delete: the custom name goes, the printer shows its own name again.
    const auto b = list.printers.at(1);
    // Gives the delete a custom name to remove. Without it the name check would hold even if the
    // delete did nothing.
    b->setHumanReadableName(QStringLiteral("Back room"));
    cellAt(1)->deletePrinter();
    EXPECT_EQ(b->humanReadableName(), "CB Office");
}

TEST_F(KRPrintersListViewControllerTest, AllPrintersListShowsTheGuidanceWhenEmptyAndNotRefreshing)
{
    auto &factories = KRPrintersListScreenFactories::shared();
    const auto saved = factories.makeNoPrintersGuidance;
    int made = 0;
    factories.makeNoPrintersGuidance = [&made] {
        ++made;
        return std::make_unique<platform::ui::ViewController>();
    };
    auto *controller = show(std::make_unique<KRAllPrintersListViewController>(&manager));
    // Restored right after showing, since the guidance has been made by then and the hook refers
    // to a local counter.
    factories.makeNoPrintersGuidance = saved;
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(controller->isNoPrintersViewControllerVisible());
    // Covering the search bar too.
    EXPECT_EQ(controller->noPrintersViewController()->view()->frame(), controller->holderView()->bounds());

    auto &delegates = manager.delegatesHolder();
    delegates.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerDidStartSearchingForWhitelistedOrvioers, &manager);
    // The list is still empty, but a running search means printers may yet turn up, so the
    // guidance gives way to the refreshing table.
    EXPECT_FALSE(controller->isNoPrintersViewControllerVisible());
    delegates.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerDidStopSearchingForWhitelistedOrvioers, &manager);
    EXPECT_TRUE(controller->isNoPrintersViewControllerVisible());

    // A printer arriving takes it away.
    kinds.wifi << printer("W1")->identifier();
    // The service goes in through the manager, so the new row shows that this list follows the
    // manager's own printers.
    manager.registerPrintService(services.value("W1"));
    EXPECT_FALSE(controller->isNoPrintersViewControllerVisible());
    EXPECT_EQ(controller->printersTableView()->numberOfRowsInSection(0), 1);
    controller->setActive(false);
}
