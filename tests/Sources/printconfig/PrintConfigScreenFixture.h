/*
 * Drives the phone print-settings screen inside a navigation stack and records what it reports. A
 * test makes a printer, builds a print info for it and calls show(), which connects the screen to
 * the recorder and lets the push finish. The row helpers then read the sections or send taps
 * through the window, settling after each tap. SetUp replaces the global page-range screen factory
 * and saves the section providers; TearDown restores both, so a derived fixture must call the base
 * versions of both methods.
 */
#pragma once

#include "tests/Sources/printers/PrintersFixture.h"
#include "tests/Spoolcraft/PrintService/core/PrintSettingsFakes.h"

#include "Sources/printconfig/KRPrintConfigurationTableViewSectionsFactory.h"
#include "Sources/printconfig/KRPrintSettingPageRangeSectionElement.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/printconfig/MPChangeableSettingsTableViewController.h"
#include "Sources/ui/KRDisclosureTableViewSectionElement.h"
#include "Sources/ui/KRElementsTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"

#include <QtCore/QRegularExpression>

// The phone print-settings screen as the preview shows it: pushed on a navigation stack in a phone window, over
// printers the test makes, with its own printers manager; the test is the preview (delegate and data source).
namespace printconfigtest {

// What the screen tells the preview.
class PreviewRecorder : public KRPrintConfigurationViewControllerDelegate,
                        public KRPrintConfigurationViewControllerDataSource
{
public:
    void printConfigurationViewControllerDidUpdate(KRPrintConfigurationViewController *) override { ++updates; }
    void printConfigurationViewControllerRequiresAttributesUpdate(KRPrintConfigurationViewController *) override
    {
        ++attributesUpdates;
        // The hook is optional and runs after the count is raised, so a callback that reads
        // attributesUpdates finds its own update included.
        if (onAttributesUpdate)
            onAttributesUpdate();
    }
    int updates = 0;
    int attributesUpdates = 0;
    std::function<void()> onAttributesUpdate;
};

// A value screen standing in for the page-range screen: it announces itself when it appears, as value screens do.
class StandInPageRangeScreen : public MPChangeableSettingsTableViewController
{
public:
    using MPChangeableSettingsTableViewController::MPChangeableSettingsTableViewController;
    void viewDidAppear(bool animated) override
    {
        MPChangeableSettingsTableViewController::viewDidAppear(animated);
        ++appearances;
        // Sent at each appearance and after the base class has handled it, so returning to this
        // screen announces the setting again.
        notifyDelegateWillBeginSettingChange(QStringLiteral("selectedPageRange"));
    }
    int appearances = 0;
};

// The default for settingsPrinter(); a test that needs a setting to be fixed passes a shorter
// list.
inline const QStringList kEverySetting = { "numberOfCopies", "colorMode", "paper-option", "media", "quality",
    "selectedPageRange", "duplex-mode", "paperSource", "orientation", "numberOfImages" };

class PrintConfigScreenTest : public printerstest::PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        // The reset concerns the whole class and not one printer, so it is done both here and in
        // TearDown.
        GBPrinter::resetData();
        KRiPhonePrintConfigurationViewController::registerUIBuilders();
        // Copied after registerUIBuilders(), so that anything this call adds to the providers is
        // still there once TearDown has restored them.
        savedProviders = KRPrintConfigurationTableViewSectionsFactory::providers();
        savedPageRangeFactory = KRPrintSettingPageRangeSectionElement::pageRangeViewControllerFactory();
        // The lambda captures the fixture, so it must not stay installed after the test; TearDown
        // puts the saved factory back.
        KRPrintSettingPageRangeSectionElement::setPageRangeViewControllerFactory(
            [this](const std::shared_ptr<GBPrintInfo> &info) {
                auto screen = std::make_shared<StandInPageRangeScreen>(info);
                // Held weakly: the test can reach the screen while the navigation shows it,
                // without keeping it alive afterwards.
                pageRangeScreen = screen;
                return screen;
            });
    }
    void TearDown() override
    {
        // The stack is dropped and the clock settled while the replaced factory and the manager
        // are still in place, so closing screens find what they were opened with.
        navigation.reset();
        window->setRootViewController(nullptr);
        settle();
        // The assignment goes through the reference that providers() returns and so replaces the
        // global set itself.
        KRPrintConfigurationTableViewSectionsFactory::providers() = savedProviders;
        KRPrintSettingPageRangeSectionElement::setPageRangeViewControllerFactory(savedPageRangeFactory);
        GBPrinter::resetData();
        PrintersUITest::TearDown();
    }

    // A printer offering letter, A4 and the small photo papers, on which every setting may change.
    GBPrinter::Ptr settingsPrinter(
        const QString &serial, const QStringList &kindNames = { "wifi" }, const QStringList &changeable = kEverySetting)
    {
        // This must come first: printer() puts the service for the serial into the services map,
        // and the lines below change that same service.
        auto made = printer(serial, kindNames);
        auto service = services[serial];
        service->changeable = changeable;
        service->papers = QList<GBPaper> { genericPaper("na-letter"), genericPaper("iso-a4"),
            genericPaper("photo-4x6-10x15"), genericPaper("photo-l-35x5"), genericPaper("photo-5x7-13x18") };
        service->trays = QStringList { "main-tray", "photo-tray" };
        return made;
    }
    static std::shared_ptr<GBPrintInfo> printInfoFor(const QString &category, const GBPrinter::Ptr &printer)
    {
        auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(category);
        info->setPrinter(printer);
        return info;
    }

    // The row of a paper option in the paper list; -1 when not offered.
    static int paperRow(const std::shared_ptr<GBPrintInfo> &info, const QString &name)
    {
        // The position among the available options is taken as the row, so the answer holds only
        // until the printer or the options of the info change.
        const QList<GBPaperOption> options = info->availablePaperOptions();
        for (int i = 0; i < options.size(); ++i)
            if (options[i].name() == name)
                return i;
        return -1;
    }

    // The screen pushed as the preview pushes it, with the test as its delegate and data source.
    KRiPhonePrintConfigurationViewController *show(const std::shared_ptr<GBPrintInfo> &info, quint64 options)
    {
        auto made = std::make_shared<KRiPhonePrintConfigurationViewController>(info, &manager);
        // Options, delegate and data source are set before the push, so they are in place when the
        // screen first appears.
        made->setConfigurationOptions(options);
        made->setDelegate(&preview);
        made->setDataSource(&preview);
        screen = made;
        // An empty controller lies at the bottom of the stack, so the screen is truly pushed and
        // goBack() has something to return to.
        navigation
            = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
        window->setRootViewController(navigation);
        settle();
        navigation->pushViewController(made, false);
        settle();
        // The plain pointer is valid while the screen member holds the object; a second show()
        // replaces it.
        return made.get();
    }

    platform::ui::TableView *table() { return screen->tableView(); }
    // The row names of a section of elements (the disclosure row by its name).
    QStringList rowNames(int section)
    {
        QStringList names;
        // A section number past the end gives null and a section of another kind fails the cast;
        // both lead to an empty list.
        auto *elements = qobject_cast<KRElementsTableViewSection *>(screen->sections().value(section).get());
        if (elements)
            for (const auto &element : elements->elements())
                names << element->name();
        return names;
    }
    // Gives -1 when the section has no row of that name.
    int rowOf(int section, const QString &name) { return int(rowNames(section).indexOf(name)); }
    platform::ui::TableViewCell *cellAt(int section, int row)
    {
        return table()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(row, section));
    }
    // A finger on the row, then time for the pushed screen to slide in.
    void tapRow(int section, int row)
    {
        platform::ui::TableView *t = table();
        // The touch is sent to a point in the window, so the row must be in view. Scrolling
        // without animation makes its position final before it is read.
        t->scrollToRowAtIndexPath(
            platform::ui::IndexPath::forRow(row, section), platform::ui::TableView::ScrollPosition::Middle, false);
        // Converting to a null view gives window coordinates, which is what the tap expects.
        const QRectF rect
            = t->convertRectToView(t->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(row, section)), nullptr);
        testsupport::tap(*window, rect.center());
        settle();
    }
    // Like tapRow() for section 0 of a value screen, but without scrolling, so the row must
    // already be in view.
    void tapValueRow(platform::ui::TableViewController *valueScreen, int row)
    {
        platform::ui::TableView *t = valueScreen->tableView();
        const QRectF rect
            = t->convertRectToView(t->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0)), nullptr);
        testsupport::tap(*window, rect.center());
        settle();
    }
    void goBack()
    {
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // The lines stay whole, so expected values include the "screen " prefix.
    QStringList screensReported() const { return analytics.lines().filter(QRegularExpression("^screen ")); }

    // Declared before the screen and therefore destroyed after it: the screen is given plain
    // pointers to the manager and to the recorder below.
    GBPrintersManager manager;
    PreviewRecorder preview;
    testsupport::ScopedRecordingAnalytics analytics;
    std::shared_ptr<KRiPhonePrintConfigurationViewController> screen;
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::weak_ptr<StandInPageRangeScreen> pageRangeScreen;
    KRPrintConfigurationTableViewSectionsFactory::Providers savedProviders;
    KRPrintSettingPageRangeSectionElement::PageRangeScreenFactory savedPageRangeFactory;
};

} // namespace printconfigtest
