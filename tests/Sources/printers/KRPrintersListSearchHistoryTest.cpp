/*
 * Checks how the search history of the printers list is stored, ordered, counted and reset, and
 * which printers the add filter keeps. The history lives in the standard user defaults under one
 * key, so the fixture clears that key on both sides of a test. Controllers made by the fixture
 * share one scripted printers list: changing that list is how a test moves the counts shown in the
 * rows. A second controller made in the same test plays the part of a restarted app, since it has
 * nothing but the stored history to start from.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRPrintersListAddFilter.h"
#include "Sources/printers/KRPrintersListSearchHistoryViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"

using namespace printerstest;
using platform::ui::IndexPath;

namespace {

class KRPrintersListSearchHistoryTest : public PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        // Entries left under the key by an earlier run would break checks that expect an empty
        // history at the start.
        platform::UserDefaults::standard().removeObjectForKey(KRPrintersListSearchHistoryViewController::DefaultsKey);
    }
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(KRPrintersListSearchHistoryViewController::DefaultsKey);
        PrintersUITest::TearDown();
    }
    // Each call builds a new controller over the same list, so two controllers in one test differ
    // in nothing but the moment they were made.
    std::unique_ptr<KRPrintersListSearchHistoryViewController> history()
    {
        return std::make_unique<KRPrintersListSearchHistoryViewController>(list);
    }
    static QStringList rowTexts(KRPrintersListSearchHistoryViewController *controller)
    {
        QStringList texts;
        platform::ui::TableView *table = controller->tableView();
        // Reads the texts from the cells, not from the model. A row without a cell is skipped, so
        // the result can be shorter than the row count.
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto *cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)))
                texts << cell->textLabel()->text();
        return texts;
    }

    std::shared_ptr<ScriptedPrintersList> list = std::make_shared<ScriptedPrintersList>();
};

} // namespace

TEST_F(KRPrintersListSearchHistoryTest, EntriesAreNewestFirstBoundedAndSurviveARestart)
{
    auto first = history();
    EXPECT_FALSE(first->hasHistory());
    // Adding q1 to q21 makes 21 entries against a limit of 20: q1 falls off the end, which leaves
    // q21 first and q2 last.
    for (int i = 1; i <= 21; ++i)
        first->addSearchText(QStringLiteral("q%1").arg(i));
    ASSERT_EQ(first->searchHistory().size(), 20);
    EXPECT_EQ(first->searchHistory().first(), "q21");
    EXPECT_EQ(first->searchHistory().last(), "q2"); // the 21st entry dropped the oldest

    struct Case
    {
        QString added;
        QStringList top;
        qsizetype size;
    };
    // The cases build on each other. Moving q10 up keeps the size at 20; Q10 is then a new entry
    // and pushes out q2, and the office entry pushes out q3.
    const Case cases[] = {
        { QStringLiteral("q10"), { "q10", "q21", "q20" }, 20 }, // moves up, no duplicate
        { QStringLiteral("Q10"), { "Q10", "q10", "q21" }, 20 }, // case makes another entry
        { QStringLiteral(" office "), { " office ", "Q10", "q10" }, 20 }, // kept as typed
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.added.toStdString());
        first->addSearchText(check.added);
        EXPECT_EQ(first->searchHistory().mid(0, 3), check.top);
        EXPECT_EQ(first->searchHistory().size(), check.size);
    }

    // The first controller is still alive here, so its entries must be available to a new one
    // without waiting for its destruction.
    auto restarted = history();
    EXPECT_EQ(restarted->searchHistory(), first->searchHistory());
}

TEST_F(KRPrintersListSearchHistoryTest, StoredHistoryThatIsNotTextIsSkipped)
{
    // The list holds 33 values. The number and the map are passed over, leaving 31 texts, of which
    // the first 20 are kept: office, then e0 to e18.
    QVariantList stored { QStringLiteral("office"), 42, QVariantMap { { "a", 1 } } };
    for (int i = 0; i < 30; ++i)
        stored << QStringLiteral("e%1").arg(i);
    platform::UserDefaults::standard().setObject(stored, KRPrintersListSearchHistoryViewController::DefaultsKey);
    auto controller = history();
    EXPECT_EQ(controller->searchHistory().size(), 20);
    EXPECT_EQ(controller->searchHistory().first(), "office");
    EXPECT_EQ(controller->searchHistory().at(1), "e0");
}

TEST_F(KRPrintersListSearchHistoryTest, CountsFollowPrintersWhileShownAndTheVeilStandsForNoHistory)
{
    auto controller = history();
    controller->view()->setFrame(QRectF(0, 0, 375, 500));
    controller->viewWillAppear(false);
    controller->viewDidAppear(false);
    // With no entries the table is taken out of the view hierarchy and the veil shows in its
    // place.
    EXPECT_TRUE(controller->isTransluentViewShown());
    EXPECT_FALSE(controller->tableView()->superview());

    controller->addSearchText(QStringLiteral("A Office"));
    controller->addSearchText(QStringLiteral("nothing"));
    EXPECT_FALSE(controller->isTransluentViewShown());
    // A row is the entry followed by its number of matching printers in brackets, newest entry
    // first.
    EXPECT_EQ(rowTexts(controller.get()), (QStringList { "nothing (0)", "A Office (0)" }));

    list->insert(0, printer("A"));
    EXPECT_EQ(rowTexts(controller.get()), (QStringList { "nothing (0)", "A Office (1)" }));
    list->remove(0);
    EXPECT_EQ(rowTexts(controller.get()), (QStringList { "nothing (0)", "A Office (0)" }));

    // Not shown, the lists are not followed; shown again, the counts are those of now.
    controller->viewWillDisappear(false);
    controller->viewDidDisappear(false);
    list->insert(0, printer("A"));
    // The printer is already in the list, but the count stays at 0 until the next viewWillAppear.
    EXPECT_EQ(controller->numberOfResultsForSearchText("A Office"), 0u);
    controller->viewWillAppear(false);
    EXPECT_EQ(controller->numberOfResultsForSearchText("A Office"), 1u);
}

TEST_F(KRPrintersListSearchHistoryTest, ResetForgetsTheStoredHistoryAndEmptiesLiveScreens)
{
    auto controller = history();
    controller->view()->setFrame(QRectF(0, 0, 375, 500));
    controller->viewWillAppear(false);
    controller->addSearchText(QStringLiteral("office"));
    bool posted = false;
    // Its address serves as the observer's identity; the value is not read.
    const char observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&observer,
        KRPrintersListSearchHistoryViewController::DidResetUserDataNotification,
        [&posted](const platform::Notification &) { posted = true; });

    KRPrintersListSearchHistoryViewController::resetUserData();
    // The block refers to a local variable, so it must be unregistered before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(KRPrintersListSearchHistoryViewController::DefaultsKey).isValid());
    EXPECT_FALSE(controller->hasHistory());
    EXPECT_TRUE(controller->isTransluentViewShown());
    // A controller made after the reset must start empty too, not just the one that was alive
    // during it.
    EXPECT_EQ(history()->searchHistory(), QStringList());
}

TEST_F(KRPrintersListSearchHistoryTest, AddFilterKeepsOnlyAvailableCloudPrinters)
{
    struct Case
    {
        const char *serial;
        QStringList kinds;
        bool available;
        bool kept;
    };
    // Being available and having cloud among its kinds are both required. B1 shows that a further
    // kind does no harm.
    const Case cases[] = {
        { "C1", { "cloud" }, true, true },
        { "C2", { "cloud" }, false, false },
        { "W1", { "wifi" }, true, false },
        { "B1", { "wifi", "cloud" }, true, true },
    };
    KRPrintersListAddFilter filter;
    for (const Case &check : cases) {
        SCOPED_TRACE(check.serial);
        EXPECT_EQ(filter.filterStatusForObject(printer(check.serial, check.kinds, check.available)), check.kept);
    }
    EXPECT_FALSE(filter.filterStatusForObject(nullptr));
}

TEST_F(KRPrintersListSearchHistoryTest, ChoosingAnEntryTellsTheDelegateAndMovesItUp)
{
    struct Chosen : KRPrintersListSearchHistoryViewControllerDelegate
    {
        void printersListSearchHistoryViewControllerDidSelectSearchText(
            KRPrintersListSearchHistoryViewController *, const QString &text) override
        {
            texts << text;
        }
        QStringList texts;
    } chosen;
    auto controller = history();
    controller->setDelegate(&chosen);
    controller->view()->setFrame(QRectF(0, 0, 375, 500));
    controller->viewWillAppear(false);
    // Newest first, the rows are third, second, first, so row 2 below is the entry "first".
    for (const char *text : { "first", "second", "third" })
        controller->addSearchText(QString::fromLatin1(text));
    controller->didSelectRowAtIndexPath(controller->tableView(), IndexPath::forRow(2, 0));
    controller->didSelectRowAtIndexPath(controller->tableView(), IndexPath::forRow(7, 0)); // past the end
    EXPECT_EQ(chosen.texts, QStringList { "first" });
    EXPECT_EQ(controller->searchHistory(), (QStringList { "first", "third", "second" }));
    // Choosing an entry reorders the history without adding to it, so three rows remain.
    EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 3);
    controller->setDelegate(nullptr);
}
