/*
 * Drives the search of the printers list from opening to choosing, along with the search screen
 * for adding printers, its cell and the tablet's list of all printers. The main fixture puts a
 * list screen in a window over a scripted list that its search controller shares, so a printer
 * inserted there reaches both. Input goes in mostly as real taps and key presses, and results are
 * read back from the table's cells, the printers manager and small recording delegates. The search
 * history persists in the user defaults, so it is cleared around each test.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRAllPrintersListSearchViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRPrinterSearchCell.h"
#include "Sources/printers/KRPrinterSearchViewController.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/KRCoachMarkHintTextBubble.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRTextField.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationBar.h"

#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace printerstest;
using platform::ui::IndexPath;

namespace {

// A list screen over a scripted list whose search is the all-printers search.
class SearchedPrintersListController : public KRPrintersListViewController
{
public:
    using KRPrintersListViewController::KRPrintersListViewController;
    std::shared_ptr<PrintersList> printersList() override { return list; }
    // The search works on the very list the screen shows, so inserting or removing a printer in a
    // test changes the search results as well.
    std::unique_ptr<KRPrintersListSearchViewController> newSearchController() override
    {
        return std::make_unique<KRAllPrintersListSearchViewController>(list, printersManager());
    }
    std::shared_ptr<ScriptedPrintersList> list = std::make_shared<ScriptedPrintersList>();
};

// The selection screen: whether it hides its navigation bar.
class SearchTestOwner : public KRPrintersListViewControllerOwner
{
public:
    // Keeps the calls in order, so a test can tell a bar hidden and then restored from one never
    // touched. The animation flag is not recorded.
    void setNavigationBarHidden(bool hidden, bool) override { barHidden << hidden; }
    platform::ui::NavigationBar *navigationBar() override { return &bar; }
    QList<bool> barHidden;
    platform::ui::NavigationBar bar;
};

class KRPrintersListSearchTest : public PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        // A text remembered by an earlier test would show as an entry where an empty history and
        // its veil are expected.
        platform::UserDefaults::standard().removeObjectForKey(KRPrintersListSearchHistoryViewController::DefaultsKey);
    }
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(KRPrintersListSearchHistoryViewController::DefaultsKey);
        PrintersUITest::TearDown();
    }

    // The list in the key window, active, with Alpha, Beta and Gamma.
    SearchedPrintersListController *showList()
    {
        auto made = std::make_unique<SearchedPrintersListController>(&manager);
        made->setSearchingSupported(true);
        made->setOwner(&owner);
        // Ownership moves to the window on the next line and leaves the unique pointer empty, so
        // the plain pointer has to be taken first. It stays valid as long as the window keeps its
        // root controller.
        auto *controller = made.get();
        window->setRootViewController(std::shared_ptr<platform::ui::ViewController>(std::move(made)));
        settle();
        controller->setActive(true);
        // Each printer goes in at the current end of the list, so Alpha, Beta and Gamma have the
        // indexes 0, 1 and 2 that later checks rely on. They arrive after activation, as changes
        // to a list already on screen.
        for (const char *name : { "Alpha", "Beta", "Gamma" })
            controller->list->insert(controller->list->printers.size(), printer(QString::fromLatin1(name)));
        return controller;
    }
    void tapAt(platform::ui::View *view, const QRectF &rect)
    {
        // The rectangle is in the view's own coordinates. It is converted to the window's before
        // its centre is tapped, so the touch takes the normal route and lands on whatever lies on
        // top there.
        testsupport::tap(*window, view->convertRectToView(rect, nullptr).center());
        settle();
    }
    // Replaces the search text by typing it.
    static void type(KRSearchViewController *search, const QString &text)
    {
        // Key clicks add to what the field holds, so it is cleared first. With an empty text no
        // key follows, and the call just empties the field.
        search->searchBar()->searchTextField()->clearButtonTapped();
        // The keys arrive one at a time, so the search also passes through each shorter text on
        // the way to the full one.
        QTest::keyClicks(search->searchBar()->searchTextField()->lineEdit(), text);
    }
    // Each row of the search table: the printer's service name, or the extra row's text and state.
    static QStringList rows(KRPrintersListSearchViewController *search)
    {
        QStringList shown;
        platform::ui::TableView *table = search->tableView();
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                // Asking for the cell checks what a user would see, including that the cell has
                // been given the right printer.
                platform::ui::TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, section));
                // A cell of neither kind adds nothing to the result. The prefix of an extra row
                // tells its enabled state, so one string comparison covers both text and state.
                if (auto *printerCell = qobject_cast<KRPrinterCell *>(cell))
                    shown << printerCell->printer()->name();
                else if (auto *refresh = qobject_cast<KRRefreshCell *>(cell))
                    shown << (refresh->isEnabled() ? QStringLiteral("row ") : QStringLiteral("disabled row "))
                            + (refresh->isEnabled() ? refresh->stringForInactiveState()
                                                    : refresh->stringForDisabledState());
            }
        }
        return shown;
    }

    GBPrintersManager manager;
    SearchTestOwner owner;
};

} // namespace

TEST_F(KRPrintersListSearchTest, AllPrintersSearchKeepsPrintersMatchingEveryKeywordOrSaysNothingMatched)
{
    auto *controller = showList();
    tapAt(controller->searchBar(), controller->searchBar()->bounds());
    KRPrintersListSearchViewController *search = controller->searchViewController();
    ASSERT_TRUE(controller->isSearchViewControllerVisible());
    // Built in the form that rows() gives a disabled extra row.
    const QString noResult = QStringLiteral("disabled row ") + platform::localizedString(QStringLiteral("cNoResult"));

    struct Case
    {
        QString typed;
        QStringList rows;
    };
    // Commas separate keywords, and a printer must match each of them regardless of case. For "a,
    // b" Alpha fails on the b, while Beta has both. A text of nothing but commas and spaces leaves
    // no keyword to fail, so the three printers stay in list order.
    const Case cases[] = {
        { QStringLiteral("a, b"), { "Model Beta" } }, // both letters, in one printer
        { QStringLiteral("gamma,office"), { "Model Gamma" } }, // in different groups
        { QStringLiteral(" , ,"), { "Model Alpha", "Model Beta", "Model Gamma" } },
        { QStringLiteral("zzz"), { noResult } }, // no server row
        { QStringLiteral("ALPHA"), { "Model Alpha" } },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.typed.toStdString());
        type(search, check.typed);
        EXPECT_EQ(rows(search), check.rows);
        // A field holding just commas and spaces counts as filled too: it brings up the results,
        // not the history.
        EXPECT_FALSE(search->isSearchHistoryShown());
    }

    // As soon as a printer matches, the no-result row goes.
    type(search, QStringLiteral("delta"));
    EXPECT_EQ(rows(search), QStringList { noResult });
    // The search text is left alone here: the results must follow a change in the list without any
    // new typing.
    controller->list->insert(0, printer("Delta"));
    EXPECT_EQ(rows(search), QStringList { "Model Delta" });
    controller->list->remove(0);
    EXPECT_EQ(rows(search), QStringList { noResult });
}

TEST_F(KRPrintersListSearchTest, ListOpensItsSearchTakesAChosenPrinterOnceAndRemembersTheText)
{
    auto *controller = showList();
    // Focus handed on by the keyboard (or to the first field of a window becoming active) does
    // not open the search; only a touch does.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Taking the activation away and giving it back makes Qt hand out focus again, which is the
    // case that must not open the search.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window.get());
    EXPECT_FALSE(controller->isSearchViewControllerVisible());
    tapAt(controller->searchBar(), controller->searchBar()->bounds());
    KRPrintersListSearchViewController *search = controller->searchViewController();
    ASSERT_TRUE(controller->isSearchViewControllerVisible());
    EXPECT_EQ(owner.barHidden, QList<bool> { true }); // a phone hides the owner's bar
    EXPECT_FALSE(controller->searchBar()->isFirstResponder()); // the list's own bar never edits
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    // Empty field, no history yet: a veil over the results; typing uncovers them.
    EXPECT_TRUE(search->isSearchHistoryShown());
    EXPECT_TRUE(search->searchHistoryViewController()->isTransluentViewShown());

    // The trailing space plays no part in matching but must survive in the history, which stores
    // the text as typed.
    type(search, QStringLiteral("Beta "));
    ASSERT_EQ(rows(search), QStringList { "Model Beta" });
    platform::ui::TableView *table = search->tableView();
    tapAt(table, table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)));
    // Row 0 of the filtered table is index 1 of the full list, so the row has to be looked up
    // among the results and not in the list itself.
    EXPECT_EQ(manager.currentPrinter(), controller->list->printers.at(1));
    // A choice made in the search leaves 2 as the reason. The test later sets 1 by hand, which
    // makes a second write by the search visible.
    EXPECT_EQ(manager.currentPrinterReason(), 2);
    EXPECT_EQ(search->searchHistoryViewController()->searchHistory(), QStringList { "Beta " }); // as typed

    // The current printer again, or a row with an empty field: nothing changes, nothing is added.
    manager.setCurrentPrinter(GBPrinter::printerWithPrintService(services.value("Beta")), 1);
    tapAt(table, table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)));
    // Had the tap selected Beta again, the reason would be back at 2.
    EXPECT_EQ(manager.currentPrinterReason(), 1);
    type(search, QString());
    EXPECT_TRUE(search->isSearchHistoryShown());
    // With an empty field the results are the whole list, so row 2 is Gamma. The history now lies
    // over the rows and would catch a tap, hence the direct call.
    search->didSelectRowAtIndexPath(table, IndexPath::forRow(2, 0));
    EXPECT_EQ(manager.currentPrinter()->name(), "Model Gamma");
    // Choosing with an empty field does change the printer, but there is no text to remember.
    EXPECT_EQ(search->searchHistoryViewController()->searchHistory(), QStringList { "Beta " });
    search->didSelectRowAtIndexPath(table, IndexPath::forRow(9, 0)); // past the list: nothing
    EXPECT_EQ(manager.currentPrinter()->name(), "Model Gamma");

    // A history entry fills the field and filters the list.
    KRPrintersListSearchHistoryViewController *history = search->searchHistoryViewController();
    history->didSelectRowAtIndexPath(history->tableView(), IndexPath::forRow(0, 0));
    EXPECT_FALSE(search->isSearchHistoryShown());
    // The entry comes back with its trailing space and filters just as it did when typed.
    EXPECT_EQ(search->searchString(), "Beta ");
    EXPECT_EQ(rows(search), QStringList { "Model Beta" });
    // Picking an entry ends the editing, so the keyboard does not stay over the results.
    EXPECT_FALSE(search->searchBar()->isFirstResponder());

    // Cancel closes the search and gives the owner its bar back.
    search->searchBar()->cancelButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    settle();
    EXPECT_FALSE(controller->isSearchViewControllerVisible());
    // One hide and one show: opening and closing must each reach the owner exactly once.
    EXPECT_EQ(owner.barHidden, (QList<bool> { true, false }));
    controller->setActive(false);
    // The window still holds the controller, so its pointer to the fixture's owner is cleared
    // before that owner is destroyed.
    controller->setOwner(nullptr);
}

TEST_F(KRPrintersListSearchTest, TabletKeepsTheOwnersBarAndDeactivationClosesTheSearch)
{
    // The device is switched before the list screen is built, so the screen is a tablet's from the
    // start.
    setTablet();
    auto *controller = showList();
    // Asks the controller directly, as the bar does when a touch is about to start editing.
    controller->searchBarShouldBeginEditing(controller->searchBar());
    EXPECT_TRUE(controller->isSearchViewControllerVisible());
    // An empty record means the owner was not called at all, not even to show a bar that was
    // already visible.
    EXPECT_TRUE(owner.barHidden.isEmpty());
    controller->setActive(false);
    // Deactivating the list is enough to close its search; no cancel is needed.
    EXPECT_FALSE(controller->isSearchViewControllerVisible());
    controller->setOwner(nullptr);
}

// The typed text and the placeholder sit on the field's middle, as the lens does, on both devices
// and in both bars.
TEST_F(KRPrintersListSearchTest, SearchFieldTextSitsOnTheFieldsMiddle)
{
    for (const bool tablet : { false, true }) {
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        // The two bars differ in height, 46 against 37, so a text offset tuned to one of them
        // would show up as off-centre in the other.
        const std::unique_ptr<KRSearchBar> bars[] = { std::make_unique<KRSearchBar>(QRectF(0, 0, 400, 46)),
            std::make_unique<KRPrintersListSearchBar>(QRectF(0, 0, 400, 37)) };
        for (const auto &bar : bars) {
            SCOPED_TRACE(std::string(tablet ? "tablet " : "phone ") + bar->metaObject()->className());
            bar->setText(QStringLiteral("laser"));
            KRTextField *field = bar->searchTextField();
            // The inner line edit gets its geometry during layout, so without this call the test
            // would measure an outdated position.
            field->layoutIfNeeded();
            const QRect edit = field->lineEdit()->geometry();
            // The line edit sits on whole pixels while the field's middle may not. An edit 20 high
            // in a field 37 high would ideally start at 8.5 and can only start at 8 or 9, so a
            // difference of up to 1 is accepted.
            EXPECT_LE(std::abs(QRectF(edit).center().y() - field->bounds().height() / 2), 1.0)
                << edit.y() << "+" << edit.height() << " in " << field->bounds().height();
            const QRectF placeholder = field->placeholderRectForBounds(field->bounds());
            EXPECT_LE(std::abs(placeholder.center().y() - field->bounds().center().y()), 1.0);
            // The text starts past the lens.
            EXPECT_GE(edit.left(), field->leftViewRectForBounds(field->bounds()).right());
        }
    }
}

TEST_F(KRPrintersListSearchTest, ExtraRowSearchesAndShowsTheOutcome)
{
    struct Searches : KRPrintersListSearchViewControllerDelegate
    {
        // Both callbacks write to one log, so their order can be checked as well as their number.
        void searchViewControllerDidSearch(KRSearchViewController *) override { log << "search"; }
        void searchViewControllerDidRefresh(KRSearchViewController *) override { log << "refresh"; }
        QStringList log;
    } searches;
    auto list = std::make_shared<ScriptedPrintersList>();
    KRPrintersListSearchViewController search(list, &manager);
    search.setSearchingSupported(true);
    search.setDelegate(&searches);
    search.presentInView(window.get(), false);
    KRRefreshCell *row = search.refreshSection()->refreshCell();
    EXPECT_EQ(row->stringForInactiveState(), platform::localizedString(QStringLiteral("cContinueSearchOnServer")));

    // A finger on the row's link, once a text hides the history over the rows.
    type(&search, QStringLiteral("laser"));
    KRLinkLabel *link = row->linkLabel();
    ASSERT_TRUE(link->window());
    // The link's centre is converted to window coordinates and tapped for real, which fails if the
    // history or another view still covers the row.
    testsupport::tap(*window, link->convertPointToView(link->bounds().center(), window.get()));
    // A single tap reports twice, first the refresh and then the search.
    EXPECT_EQ(searches.log, (QStringList { "refresh", "search" }));
    struct Case
    {
        std::function<void()> act;
        bool searching, enabled;
    };
    // The steps form one sequence, each starting from the state the last one left. A failed search
    // disables the row, and ending a search that has already ended must not enable it again;
    // typing does. Ending a running search through setSearching(false) counts as success and
    // leaves the row enabled.
    const Case cases[] = {
        { [&] { search.setSearching(true); }, true, true },
        { [&] { search.searchDidFinishSuccessfully(false); }, false, false },
        { [&] { search.setSearching(false); }, false, false }, // no change: nothing happens
        { [&] { type(&search, QStringLiteral("x")); }, false, true }, // typing enables it again
        { [&] { search.setSearching(true); }, true, true },
        { [&] { search.setSearching(false); }, false, true }, // ends successfully
    };
    int step = 0;
    for (const Case &check : cases) {
        SCOPED_TRACE(step++);
        check.act();
        EXPECT_EQ(search.isSearching(), check.searching);
        EXPECT_EQ(row->isEnabled(), check.enabled);
    }
    // Without searching supported the table has no extra row.
    search.setSearchingSupported(false);
    // The section with the extra row goes away as a whole, leaving the one with the printers.
    EXPECT_EQ(search.tableView()->numberOfSections(), 1);
    search.dismissAnimated(false);
    search.setDelegate(nullptr);
}

TEST_F(KRPrintersListSearchTest, PrinterSearchOffersAvailableCloudPrintersByNameOrThePrintersFound)
{
    // Records the printers chosen and counts the change reports, so the test can also see that a
    // choice was not made.
    struct Picks : KRPrinterSearchViewControllerDelegate
    {
        void printerSearchViewControllerDidSelectPrinter(
            KRPrinterSearchViewController *, const GBPrinter::Ptr &p) override
        {
            picked << p;
        }
        void printerSearchViewControllerDidChange(KRPrinterSearchViewController *) override { ++changes; }
        QList<GBPrinter::Ptr> picked;
        int changes = 0;
    } picks;
    KRPrinterSearchViewController search(&manager);
    search.setDelegate(&picks);
    search.view()->setFrame(QRectF(0, 0, 375, 300));
    struct Known
    {
        const char *serial, *kind;
        bool available;
    };
    // One printer passes both conditions, one fails on availability and one on its kind, so a
    // single result shows that both are applied.
    for (const Known &known :
        { Known { "Desk", "cloud", true }, Known { "Hall", "cloud", false }, Known { "Lab", "wifi", true } }) {
        // Called for its side effect: it enters a service under the serial, which the next line
        // fetches and registers with the manager. The returned printer is not needed.
        printer(QString::fromLatin1(known.serial), { QString::fromLatin1(known.kind) }, known.available);
        manager.registerPrintService(services.value(QString::fromLatin1(known.serial)));
    }
    // Registering services after the search exists must reach the delegate as changes.
    EXPECT_GT(picks.changes, 0);

    search.setSearchString(QStringLiteral("office"));
    // The results are read after an explicit update, here and again once the found printers are
    // set.
    search.update();
    ASSERT_EQ(search.numberOfSearchResults(), 1); // only the available cloud printer
    auto *cell
        = qobject_cast<KRPrinterSearchCell *>(search.tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    // The row shows the human readable name, which is what the search text matches, while the
    // chosen printer's name() is "Model Desk".
    EXPECT_EQ(cell->searchTextLabel()->text(), "Desk Office");
    search.didSelectRowAtIndexPath(search.tableView(), IndexPath::forRow(0, 0));
    ASSERT_EQ(picks.picked.size(), 1);
    EXPECT_EQ(picks.picked[0]->name(), "Model Desk");

    // Printers found elsewhere stand in for the matches, by their names.
    const auto found = printer("Far");
    // The search text is still "office" here, yet the rows now come from this list and not from
    // the manager's printers.
    search.setFoundPrinters({ found });
    search.update();
    cell = qobject_cast<KRPrinterSearchCell *>(search.tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->searchTextLabel()->text(), found->humanReadableName());
    // There is one row, so row 3 is out of range and must be ignored; the count of picks stays at
    // 1.
    search.didSelectRowAtIndexPath(search.tableView(), IndexPath::forRow(3, 0));
    EXPECT_EQ(picks.picked.size(), 1);
    search.setDelegate(nullptr);
}

TEST_F(KRPrintersListSearchTest, SearchCellMarksOnlyTheFirstOccurrenceOfTheKeyword)
{
    KRPrinterSearchCell cell;
    cell.setFrame(QRectF(0, 0, 375, 44));
    struct Case
    {
        QString text, keyword;
        // Start of the black run within the text; no value means that nothing may be marked.
        std::optional<int> blackAt;
    };
    // Matching ignores case, so OFF marks position 0 and leaves the second Office, at 7, alone. In
    // "Lab office" the match starts at 4, after three letters and a space. An empty keyword marks
    // nothing.
    const Case cases[] = {
        { QStringLiteral("Office Office"), QStringLiteral("OFF"), 0 },
        { QStringLiteral("Lab office"), QStringLiteral("office"), 4 },
        { QStringLiteral("Lab"), QStringLiteral("x"), std::nullopt },
        { QStringLiteral("Lab"), QString(), std::nullopt },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.text.toStdString() + " / " + check.keyword.toStdString());
        cell.updateWithText(check.text, check.keyword);
        ASSERT_TRUE(cell.searchTextLabel()->attributedString());
        const auto &runs = cell.searchTextLabel()->attributedString()->runs;
        // Collects the start of each black run, so a second marked occurrence would make the list
        // too long and fail the comparison.
        QList<int> black;
        for (const auto &run : runs)
            if (run.foregroundColor == QColor(Qt::black))
                black << run.location;
        EXPECT_EQ(black, check.blackAt ? QList<int> { *check.blackAt } : QList<int>());
        // The first run has the label's own colour even when the match starts at 0, so the base
        // colour comes first in the list and the black run follows it.
        EXPECT_EQ(runs.first().foregroundColor, cell.searchTextLabel()->textColor());
        // The label has to draw the colours of the runs; otherwise the mark would be present in
        // the string but not on screen.
        EXPECT_TRUE(cell.searchTextLabel()->isApplyingAttributedStringColor());
    }
    cell.layoutSubviews();
    const QRectF label = cell.searchTextLabel()->frame();
    EXPECT_EQ(label.left(), 20);
    // A margin of 20 on either side takes 40 off the content width.
    EXPECT_EQ(label.width(), cell.contentView()->bounds().width() - 40);
    EXPECT_NEAR(label.center().y(), cell.contentView()->bounds().center().y(), 0.5);
    cell.updateWithText(QString(), QStringLiteral("x"));
    // An empty text drops the attributed string altogether, so a reused cell does not keep the
    // previous row's marks.
    EXPECT_FALSE(cell.searchTextLabel()->attributedString());
    EXPECT_EQ(cell.searchTextLabel()->text(), QString());
}

TEST_F(KRPrintersListSearchTest, AllPrintersListCoachMarksAndTheTabletsAddAndSearchReports)
{
    // Must be in place before the screens do anything worth reporting, because the lines are
    // compared at the end of the test.
    testsupport::ScopedRecordingAnalytics analytics;
    auto made = std::make_unique<KRiPadAllPrintersListViewController>(&manager);
    // The first hint points at the owner's navigation bar, so the owner has to be set before the
    // hints are asked for.
    made->setOwner(&owner);
    auto *controller = made.get();
    EXPECT_EQ(controller->title(), platform::localizedString(QStringLiteral("cAll")));
    EXPECT_TRUE(controller->isSearchingSupportd());
    window->setRootViewController(std::shared_ptr<platform::ui::ViewController>(std::move(made)));
    settle();

    EXPECT_EQ(controller->coachMarkID(), "KRPrinterSelectionCoachMarkID");
    const auto hints = controller->coachMarkHints();
    ASSERT_EQ(hints.size(), 2);
    const auto *add = dynamic_cast<KRCoachMarkHintTextBubble *>(hints[0].get());
    const auto *swipe = dynamic_cast<KRCoachMarkHintTextBubble *>(hints[1].get());
    // Both hints must be text bubbles; a failed cast gives null, and the checks below would
    // dereference it.
    ASSERT_TRUE(add && swipe);
    EXPECT_EQ(add->hintStrings(), QStringList { platform::localizedString(QStringLiteral("cAddPrinters")) });
    // Adding is explained at the owner's bar, while the swipe hint further down is tied to the
    // list's own table.
    EXPECT_EQ(add->relatedView(), &owner.bar);
    EXPECT_EQ(add->textOffset(), QPointF(-40, 0));
    EXPECT_EQ(add->textAnchorPoint(), QPointF(1, 0));
    EXPECT_EQ(add->relatedViewAnchorPoint(), QPointF(0.9, 0.5));
    EXPECT_EQ(add->tailOffset(), 7);
    EXPECT_EQ(swipe->hintStrings(), QStringList { platform::localizedString(QStringLiteral("cSwipeLeftToRemove")) });
    EXPECT_EQ(swipe->relatedView(), controller->printersTableView());
    EXPECT_EQ(swipe->textOffset(), QPointF(0, -24));
    EXPECT_EQ(swipe->relatedViewAnchorPoint(), QPointF(0.5, 0.72));
    // Triggers the coach mark line that is looked up in the analytics below.
    controller->willShowCoachMark();

    // The tablet presents the add-printer screen itself, in a form sheet.
    auto &factories = KRPrintersListScreenFactories::shared();
    // The factories are shared by the whole process, so the original is kept and put back right
    // after the call that uses the replacement.
    const auto saved = factories.makeAddPrinterController;
    // A weak pointer identifies the screen without keeping it alive, so the comparison below also
    // needs the presenting side to hold it.
    std::weak_ptr<platform::ui::ViewController> addScreen;
    factories.makeAddPrinterController = [&addScreen] {
        auto screen = std::make_shared<platform::ui::ViewController>();
        addScreen = screen;
        return screen;
    };
    controller->addPrinter();
    factories.makeAddPrinterController = saved;
    settle();
    auto *presented = qobject_cast<KRNavigationController *>(controller->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), addScreen.lock().get());
    EXPECT_EQ(presented->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    // The sheet is closed before the search opens, so the search does not start underneath a
    // presented screen.
    controller->dismissViewControllerAnimated(false);
    settle();

    controller->setActive(true);
    controller->showSearchViewController();
    type(controller->searchViewController(), QStringLiteral("lab"));
    // Stands for the search key on the keyboard; the text typed before it appears as q=lab in the
    // reported line.
    controller->searchViewController()->searchBarSearchButtonClicked(controller->searchViewController()->searchBar());
    const QStringList expected { "screen /printers/coachmark", "screen /printers/add",
        "screen /printers/search?q=lab&cat=printers" };
    // Looks for each line anywhere in the record, so other reports in between do not matter and
    // the order is not checked.
    for (const QString &line : expected)
        EXPECT_TRUE(analytics.lines().contains(line)) << line.toStdString();
    controller->setActive(false);
    controller->setOwner(nullptr);
}
