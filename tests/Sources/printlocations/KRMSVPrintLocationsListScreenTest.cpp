/*
 * Builds the phone printers list over a window and manager of its own and checks two states:
 * locations grouped into directory rows, and the suggestion screen when there are none.
 * PrintLocationsListScreen registers printers through add() and creates the list in show(), so the
 * list is null until show() has run. The device idiom is shared by the whole process, so the test
 * saves it and puts it back once both screens are gone.
 */
#include "GBPrintersManagerMSRSearch.h"
#include "KRMSRPrintersListSuggestionViewController.h"
#include "KRMSVDirectoriesTableViewSection.h"
#include "KRMSVDirectoryPrinterCell.h"
#include "PrintLocationListsSupport.h"

#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "platform/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace printlocationlists;

namespace {

// The print-locations list as the printers screen shows it, over a manager of its own whose near
// search has already run.
class PrintLocationsListScreen
{
public:
    PrintLocationsListScreen() { GBPrintersManagerMSRAdditions::setMSVNearSearchHasSucceed(manager, true); }
    ~PrintLocationsListScreen()
    {
        // show() may not have run. If it has, the list is deactivated and its view taken out while
        // window and manager still exist.
        if (list) {
            list->setActive(false);
            list->view()->removeFromSuperview();
        }
    }
    void add(const GBPrinter::Ptr &printer, int nearIndex)
    {
        const auto service = std::dynamic_pointer_cast<KRMSVPrintService>(
            printer->printServiceWithType(GBPrintService::MSRPrintServiceType));
        // The near entry is written before registration, so the manager receives a service that
        // already carries its sort index.
        service->searchInfo().insert(
            QStringLiteral("SearchInfoTypeNear"), QVariantMap { { QStringLiteral("SortIndex"), nearIndex } });
        manager.registerPrintService(service);
    }
    void show()
    {
        list = std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager);
        list->view()->setFrame(window.bounds());
        window.addSubview(list->view());
        list->setActive(true);
    }

    // Members are destroyed in reverse order, so the list goes before the manager it points to and
    // the window that showed it.
    platform::ui::Window window;
    GBPrintersManager manager;
    std::unique_ptr<KRMSRPrintersListViewController> list;
};

} // namespace

TEST(KRMSVPrintLocationsListScreen, ShowsOneDirectoryRowPerDirectoryAndTheSuggestionWhenEmpty)
{
    const auto saved = platform::Device::current().userInterfaceIdiom();
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    {
        PrintLocationsListScreen screen;
        screen.add(locationOf(QStringLiteral("a1"), QStringLiteral("A"), 300), 0);
        screen.add(locationOf(QStringLiteral("b1"), QStringLiteral("B"), 500), 1);
        screen.add(locationOf(QStringLiteral("a2"), QStringLiteral("A"), 900), 2);
        screen.show();
        auto *section = dynamic_cast<KRMSVDirectoriesTableViewSection *>(screen.list->printersSection());
        ASSERT_TRUE(section);
        EXPECT_EQ(section->numberOfRows(), 2u);
        std::unique_ptr<platform::ui::TableViewCell> cell(section->cellForRowIndex(0, nullptr));
        auto *row = qobject_cast<KRMSVDirectoryPrinterCell *>(cell.get());
        ASSERT_TRUE(row);
        // Three locations in two directories give two rows. Row 0 is directory A with a1 (index 0)
        // and a2 (index 2), although b1 (index 1) lies between them.
        EXPECT_EQ(idsOf(row->directory()->objects()), QStringList({ "a1", "a2" }));
        EXPECT_FALSE(row->detailsLabelHolder()->isHidden());
        EXPECT_FALSE(screen.list->isNoPrintersViewControllerVisible());
    }
    {
        PrintLocationsListScreen screen;
        screen.show();
        EXPECT_TRUE(qobject_cast<KRMSRPrintersListSuggestionViewController *>(screen.list->noPrintersViewController()));
        EXPECT_TRUE(screen.list->isNoPrintersViewControllerVisible());
    }
    platform::Device::current().setUserInterfaceIdiom(saved);
}
