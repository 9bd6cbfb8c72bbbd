/*
 * Checks when the current printer's row shows a running search, and what the row displays and
 * opens. The fixture installs a suggestion that always counts as started, so the indicator changes
 * only with printers arriving, a printer being chosen and the manager callbacks that the tests
 * call by hand. Factories are set through static functions and are therefore set back to null
 * afterwards.
 */
#include "ShellFakes.h"

#include "Sources/shell/KRCurrentPrinterTableViewSection.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "MainQueue.h"

#include <gtest/gtest.h>

namespace {

// A suggestion that is always under way.
class AlwaysRunningSuggestion : public KRPrintersSuggestionManagerBase
{
public:
    // The delegate is dropped, so this fake never reports a result of its own.
    void setDelegate(KRPrintersSuggestionManagerDelegate *) override { }
    void invalidate() override { }
    bool isStarted() const override { return true; }
};

class KRCurrentPrinterTableViewSectionTest : public ::testing::Test
{
protected:
    KRCurrentPrinterTableViewSectionTest()
    {
        // Installed before auto selection is switched on, so that the suggestion in use from then
        // on is the fake.
        GBPrintersManager::setSuggestionManagerFactory(
            [](GBPrintersManager *) { return std::make_shared<AlwaysRunningSuggestion>(); });
        printers.setPrinterAutoSelectionEnabled(true);
        // Requests the row before any test calls searching(), which dereferences printerCell()
        // without a check.
        section.cellForRowIndex(0, nullptr);
    }
    ~KRCurrentPrinterTableViewSectionTest() override
    {
        // The members are still alive while this body runs, so the manager can be switched off
        // before the factory goes.
        printers.setPrinterAutoSelectionEnabled(false);
        GBPrintersManager::setSuggestionManagerFactory(nullptr);
    }
    bool searching() const { return section.printerCell()->isShowingPrintersSearchActivity(); }
    GBPrinter::Ptr arrive(const QString &serial)
    {
        const auto printer = printers.registerPrintService(rasterService(serial));
        // Runs the work queued by the registration, so the section has heard of the printer before
        // the caller looks at the cell.
        testsupport::flushMainQueue();
        return printer;
    }

    // Must stay above the section, which receives its address: members are built in this order and
    // destroyed in reverse.
    GBPrintersManager printers;
    KRCurrentPrinterTableViewSection section { &printers };
};

} // namespace

TEST_F(KRCurrentPrinterTableViewSectionTest, SearchingShowsUntilAPrinterIsChosenAndAgainAfterBrowsingRestarts)
{
    ASSERT_NE(section.printerCell(), nullptr);
    EXPECT_TRUE(printers.isPrinterSuggestionStarted());
    // A started suggestion alone is not enough; the indicator waits for a printer to arrive.
    EXPECT_FALSE(searching());

    // No printer yet while one is being suggested: a printer that turns up shows the search.
    const auto first = arrive("P1");
    EXPECT_TRUE(searching());

    printers.setCurrentPrinter(first);
    EXPECT_FALSE(searching());
    EXPECT_TRUE(section.printerWasSelected());

    // Without a current printer again, a chosen one keeps the indicator away until browsing starts.
    printers.setCurrentPrinter(nullptr);
    arrive("P2");
    EXPECT_FALSE(searching());
    // Resets the selected flag but leaves the indicator alone; the next arrival, P3, brings it
    // back.
    section.printersManagerDidStart(&printers);
    EXPECT_FALSE(section.printerWasSelected());
    arrive("P3");
    EXPECT_TRUE(searching());

    // Browsing stops, or no printer is found: the indicator goes.
    section.printersManagerDidStop(&printers);
    EXPECT_FALSE(searching());
    arrive("P4");
    EXPECT_TRUE(searching());
    section.printersManagerDidFailToFindSuggestedPrinter(&printers);
    EXPECT_FALSE(searching());
}

TEST_F(KRCurrentPrinterTableViewSectionTest, TheRowShowsTheCurrentPrinterAndOpensNothingWithoutThePrintersScreen)
{
    auto *cell = section.cellForRowIndex(0, nullptr);
    EXPECT_EQ(cell, section.printerCell()->tableViewCell());
    EXPECT_EQ(cell->textLabel()->text(), platform::localizedString(QStringLiteral("cNoPrinterFound")));
    const auto printer = arrive("P1");
    // Named before it becomes current, so the row has the name when it is next requested.
    printer->setHumanReadableName(QStringLiteral("Office Laser"));
    printers.setCurrentPrinter(printer);
    EXPECT_EQ(section.cellForRowIndex(0, nullptr), cell); // one cell, updated
    EXPECT_EQ(cell->textLabel()->text(), "Office Laser");
    // No factory for the printers screen is set yet, so the row offers neither an accessory nor a
    // screen.
    EXPECT_EQ(cell->accessoryType(), platform::ui::TableViewCell::AccessoryType::None);
    EXPECT_EQ(section.numberOfRows(), 1u);
    EXPECT_EQ(section.contentViewControllerForRowAtIndex(0), nullptr);

    KRPrintersUIBinding::setPrintersViewControllerFactory(
        [] { return std::make_shared<shelltest::NamedScreen>(QStringLiteral("Printers")); });
    const auto screen = section.contentViewControllerForRowAtIndex(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Printers");
    EXPECT_FALSE(section.contentViewControllerForRowAtIndexIsModal(0));
    KRPrintersUIBinding::setPrintersViewControllerFactory(nullptr);
}
