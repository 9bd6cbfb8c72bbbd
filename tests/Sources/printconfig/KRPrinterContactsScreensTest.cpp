/*
 * Drives adding a cloud printer's e-mail address to the contacts, through the e-mail section on
 * the phone and the tab bar item on the tablet. A tap goes to the address book manager, and the
 * label, the overlay message and the reported screens follow from its result. The access status
 * decides whether the contact is added at once, the user is asked first, or a screen with steps
 * for allowing access is presented. Phone reports start with /print-settings and tablet reports
 * with /preview. Tests clear the analytics before a step so that only that step's reports are
 * compared.
 */
#include "PrinterContactsFixture.h"
#include "TabletPrintConfigFixture.h"

#include "Sources/printconfig/KRCloudPrinterInfoEmailTableViewSection.h"
#include "Sources/printconfig/KRCloudPrinterInfoEmailView.h"
#include "Sources/printconfig/KRPrintConfigurationContactsController.h"
#include "Sources/printconfig/KRPrintConfigurationRootController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRSuggestionWithStepsViewController.h"
#include "platform/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ContactsAccessAlert.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

using namespace printconfigtest;
using platform::ContactsAuthorizationStatus;

namespace {

class KRPrinterContactsScreensTest : public PrinterContactsTest
{
protected:
    // The phone screen's e-mail section and its index; null when the screen has none.
    std::pair<KRCloudPrinterInfoEmailTableViewSection *, int> emailSection()
    {
        // The index is returned too because rows are tapped by section number. The raw pointer
        // does not keep the section alive, so it must not be used after the screen is gone.
        const auto sections = screen->sections();
        for (int i = 0; i < sections.size(); ++i)
            if (auto *email = qobject_cast<KRCloudPrinterInfoEmailTableViewSection *>(sections[i].get()))
                return { email, i };
        return { nullptr, -1 };
    }
    // The section has a single row, so row 0 carries the Add or Remove label.
    QString rowText(int section) { return cellAt(section, 0)->textLabel()->text(); }
    // What the tablet item's parent hears.
    struct ContactsItemParent : KRPrintConfigurationControllerDelegate
    {
        // Goes up once for each time the item says it has closed, which shows both a missing and a
        // doubled report.
        int disappeared = 0;
        void printConfigurationControllerDidDisapear(KRPrintConfigurationController *) override { ++disappeared; }
    };
    // The phone screen of a cloud printer that is the current printer.
    GBPrinter::Ptr showCloudPrinter()
    {
        const auto cloud = settingsPrinter("CLOUD-1", { "cloud" });
        // The printer is made current before the screen opens, so the screen is built with it
        // already in place.
        manager.setCurrentPrinter(cloud);
        show(printInfoFor("everyday", cloud), 10);
        return cloud;
    }
};

} // namespace

TEST_F(KRPrinterContactsScreensTest, OnlyACloudPrinterHasTheSectionAndTheItem)
{
    struct Case
    {
        const char *what;
        QStringList kinds;
        bool cloud;
    };
    // Two ways of not being a cloud printer: another kind, and no kind at all.
    const Case cases[] = {
        { "cloud", { "cloud" }, true },
        { "wifi", { "wifi" }, false },
        { "none", {}, false },
    };
    // Gives each case its own identifier, P-1 to P-3, so that no case meets a printer of an
    // earlier one.
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = printer(QStringLiteral("P-%1").arg(++serial), c.kinds);
        KRCloudPrinterInfoEmailTableViewSection section(made);
        // Row count, cell and header have to agree. Without a row the section must answer null for
        // cell 0 and for the header, not build them anyway.
        EXPECT_EQ(section.numberOfRows(), c.cloud ? 1u : 0u);
        EXPECT_EQ(section.cellForRowIndex(0, nullptr) != nullptr, c.cloud);
        EXPECT_EQ(section.headerView() != nullptr, c.cloud);

        const auto item = KRPrintConfigurationContactsController::create(printInfoFor("everyday", made));
        EXPECT_EQ(item->isAvailable(), c.cloud);
        // Holds for the cloud printer as well: the item acts and closes by itself, so there is
        // nothing to confirm.
        EXPECT_FALSE(item->shouldShowDoneButton());
    }
    // A missing printer gives no section at all, whereas a missing print info still gives an item,
    // only an unavailable one.
    EXPECT_FALSE(KRCloudPrinterInfoEmailTableViewSection::sectionWithCloudPrinter(nullptr));
    EXPECT_FALSE(KRPrintConfigurationContactsController::create(nullptr)->isAvailable());
}

TEST_F(KRPrinterContactsScreensTest, ThePhoneRowAddsAndRemovesWithMessagesAndScreens)
{
    const auto cloud = showCloudPrinter();
    auto [section, index] = emailSection();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->emailInfoView()->emailLabel()->text(), "cloud-1@print.example");
    EXPECT_EQ(rowText(index), "Add to Contacts");

    analytics->clear();
    tapRow(index, 0);
    // Access is already granted here, so the contact exists as soon as the tap returns and no
    // waiting is needed.
    EXPECT_TRUE(section->printersAddressBookManager().printerAddedToAddressBook(cloud));
    EXPECT_EQ(rowText(index), "Remove from Contacts");
    ASSERT_TRUE(section->activityViewController());
    EXPECT_EQ(section->activityViewController()->message(), "E-mail address added to Contacts");
    // The phone reports the access request even when nobody has to be asked, and then the outcome.
    EXPECT_EQ(screensReported(),
        (QStringList { "screen /print-settings/contacts-access-request", "screen /print-settings/email/added" }));
    // Success shows only the activity overlay. Nothing is presented that the user would have to
    // close.
    EXPECT_FALSE(navigation->presentedViewController());

    analytics->clear();
    // The same row now removes, because what a tap does depends on whether the printer is in the
    // map.
    tapRow(index, 0);
    EXPECT_FALSE(section->printersAddressBookManager().printerAddedToAddressBook(cloud));
    EXPECT_EQ(rowText(index), "Add to Contacts");
    EXPECT_EQ(section->activityViewController()->message(), "E-mail address removed from Contacts");
    EXPECT_EQ(screensReported(),
        (QStringList { "screen /print-settings/contacts-access-request", "screen /print-settings/email/removed" }));
}

TEST_F(KRPrinterContactsScreensTest, WithAccessDeniedThePhoneRowShowsTheAccessSuggestion)
{
    setAccess(ContactsAuthorizationStatus::Denied);
    const auto cloud = showCloudPrinter();
    auto [section, index] = emailSection();
    ASSERT_TRUE(section);
    analytics->clear();
    tapRow(index, 0);
    EXPECT_FALSE(section->printersAddressBookManager().printerAddedToAddressBook(cloud));
    // The refusal leaves nothing in the stored map either, so a later launch does not take the
    // printer for added.
    EXPECT_TRUE(storedMap().isEmpty());
    EXPECT_EQ(rowText(index), "Add to Contacts");
    // Three reports in this order: the request, the missing access, and the add that failed
    // because of it.
    EXPECT_EQ(screensReported(),
        (QStringList { "screen /print-settings/contacts-access-request", "screen /print-settings/contacts-no-access",
            "screen /print-settings/error-adding-email" }));
    // Presentations hang off the outermost container.
    auto *navigation = dynamic_cast<platform::ui::NavigationController *>(this->navigation->presentedViewController());
    // The local variable hides the fixture's member of the same name, so the member has to be
    // reached through this-> above.
    ASSERT_TRUE(navigation);
    auto *suggestion = dynamic_cast<KRSuggestionWithStepsViewController *>(navigation->topViewController());
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->stepsSetType(), int(KRStepsSetContacts));
    EXPECT_EQ(suggestion->header(), platform::localizedString("cNoAccessToContacts"));
    EXPECT_EQ(suggestion->text(), platform::localizedString("cEnableAccess"));
}

// The overlay asks; the row goes on once the user allows access.
TEST_F(KRPrinterContactsScreensTest, AnUndecidedAccessIsAskedInAnOverlayAndTheRowGoesOn)
{
    // Installed before the tap, so that the question raised by the undecided status appears as an
    // alert the test can answer.
    platform::ui::ContactsAccessAlert::install();
    setAccess(ContactsAuthorizationStatus::NotDetermined);
    const auto cloud = showCloudPrinter();
    auto [section, index] = emailSection();
    ASSERT_TRUE(section);
    tapRow(index, 0);
    const auto alerts = platform::ui::AlertView::visibleAlerts();
    // Must be exactly one: front() below relies on it, and a second alert would mean the user is
    // asked twice.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(section->printersAddressBookManager().printerAddedToAddressBook(cloud));
    // Button 1 is the one that allows access, as the Authorized status at the end confirms.
    alerts.front()->tapButton(1);
    // The answer may carry on through work queued on the main thread. The queue is flushed and the
    // screen settled before the checks, or they could still see the old label.
    testsupport::flushMainQueue();
    settle();
    EXPECT_TRUE(section->printersAddressBookManager().printerAddedToAddressBook(cloud));
    EXPECT_EQ(rowText(index), "Remove from Contacts");
    EXPECT_EQ(platform::ContactsStore::authorizationStatus(), ContactsAuthorizationStatus::Authorized);
}

// A contact deleted in the contacts shows "Add" again on a screen opened after the next check.
TEST_F(KRPrinterContactsScreensTest, AScreenOpenedAfterAnOutsideDeletionOffersAddAgain)
{
    const auto cloud = settingsPrinter("CLOUD-1", { "cloud" });
    {
        // This address book manager hides the fixture's member of the same name until the block
        // ends. The card file is deleted directly, so the manager is not told and its link stays
        // in the map.
        KRPrintersAddressBookManager manager;
        manager.addPrinterToAddressBook(cloud, nullptr);
        ASSERT_TRUE(QFile::remove(cardPath(manager.printersAddressBookMap().value(cloud->identifier()).toInt())));
    }
    // Without this the map already in memory would be used again and the row would still offer
    // Remove.
    KRPrintersAddressBookManager::forgetLoadedMap(); // the next launch
    manager.setCurrentPrinter(cloud);
    show(printInfoFor("everyday", cloud), 10);
    auto [section, index] = emailSection();
    ASSERT_TRUE(section);
    EXPECT_EQ(rowText(index), "Add to Contacts");
}

TEST_F(KRPrinterContactsScreensTest, TheHeaderKeepsTheRowNearTheBottomButShowsTheWholeAddress)
{
    const auto cloud = showCloudPrinter();
    auto [section, index] = emailSection();
    ASSERT_TRUE(section);
    platform::ui::TableView *tableView = table();
    const qreal required = section->emailInfoView()->requiredHeight();
    // Guards the next check: a header height of nearly nothing would make the comparison pass
    // without saying much.
    EXPECT_GT(required, 24.0);

    const QRectF frame = tableView->frame();
    // In a table only 60 high nothing is left over, so the header falls back to the height the
    // address needs, even though the row is pushed out of view.
    tableView->setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), 60)));
    EXPECT_EQ(section->heightForHeaderInTableView(tableView, index), required);

    tableView->setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), 3000)));
    // The section before this one must exist, as its bottom edge is where the header starts.
    const qreal previousBottom = tableView->rectForSection(index - 1).bottom();
    const qreal rowHeight = tableView->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(0, index)).height();
    // In a tall table the header fills the spare room, leaving its own row and a margin of 20
    // below. With a previous bottom of 500 and a row of 44 that would be 3000 - 500 - 44 - 20 =
    // 2436.
    EXPECT_DOUBLE_EQ(section->heightForHeaderInTableView(tableView, index), 3000 - previousBottom - rowHeight - 20);
    tableView->setFrame(frame);
}

TEST_F(KRPrinterContactsScreensTest, TheTabletItemTogglesAndNeverStaysSelected)
{
    setTablet();
    const auto cloud = printer("CLOUD-1", { "cloud" });
    // The item is made by the same registered maker that the root controller holds for contacts,
    // so a missing registration fails here too.
    const auto &maker = KRPrintConfigurationRootController::childMakers().contacts;
    ASSERT_TRUE(maker);
    const auto item
        = std::dynamic_pointer_cast<KRPrintConfigurationContactsController>(maker(printInfoFor("everyday", cloud)));
    ASSERT_TRUE(item);
    ContactsItemParent parent;
    item->setDelegate(&parent);
    auto *tab = dynamic_cast<KRPrintSettingTabBarItemBase *>(item->tabBarItem());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->titleLabel()->numberOfLines(), 2);
    EXPECT_EQ(tab->titleLabel()->textAlignment(), platform::ui::TextAlignment::Center);
    // The label is filled in by update(), so it is called before the title is read.
    item->update();
    EXPECT_EQ(tab->titleLabel()->text(), "Add to Contacts");

    analytics->clear();
    // Appearing is the action itself. The item adds or removes the contact, shows the message and
    // then closes without waiting for the user.
    item->appearAnimated(true);
    EXPECT_TRUE(item->printersAddressBookManager().printerAddedToAddressBook(cloud));
    EXPECT_EQ(tab->titleLabel()->text(), "Remove from Contacts");
    EXPECT_EQ(item->activityViewController()->message(), "E-mail address added to Contacts");
    // With access already granted the tablet reports only the outcome, unlike the phone row, which
    // reports the request first.
    EXPECT_EQ(screensReported(), QStringList { "screen /preview/email/added" });
    advance(499);
    // The item closes after 500 ms of the test clock: still open at 499, closed one millisecond
    // later.
    EXPECT_EQ(parent.disappeared, 0);
    advance(1);
    EXPECT_EQ(parent.disappeared, 1);

    analytics->clear();
    // The printer is now in the map, so appearing a second time takes the removing path, and the
    // count of closings goes on to 2.
    item->appearAnimated(true);
    EXPECT_EQ(tab->titleLabel()->text(), "Add to Contacts");
    EXPECT_EQ(screensReported(), QStringList { "screen /preview/email/removed" });
    advance(500);
    EXPECT_EQ(parent.disappeared, 2);
}

TEST_F(KRPrinterContactsScreensTest, WithAccessDeniedTheTabletItemPresentsTheSuggestion)
{
    setTablet();
    setAccess(ContactsAuthorizationStatus::Denied);
    auto root = std::make_shared<platform::ui::ViewController>();
    // The item belongs to no screen in this test, so the window needs a root controller on which
    // the suggestion can be presented.
    window->setRootViewController(root);
    settle();
    const auto cloud = printer("CLOUD-1", { "cloud" });
    const auto item = KRPrintConfigurationContactsController::create(printInfoFor("everyday", cloud));
    ContactsItemParent parent;
    item->setDelegate(&parent);
    analytics->clear();
    item->appearAnimated(true);
    settle();
    // Only the request is reported here, where the phone row adds a no-access and an error report.
    EXPECT_EQ(screensReported(), QStringList { "screen /preview/contacts-access-request" });
    auto *navigation = dynamic_cast<platform::ui::NavigationController *>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    EXPECT_TRUE(dynamic_cast<KRSuggestionWithStepsViewController *>(navigation->topViewController()));
    EXPECT_FALSE(item->printersAddressBookManager().printerAddedToAddressBook(cloud));
    // The item also closes when the add fails, so its tab is not left selected behind the
    // suggestion.
    EXPECT_EQ(parent.disappeared, 1);
    // The suggestion is dismissed and the root taken out of the window before the test's own
    // objects go out of scope.
    root->dismissViewControllerAnimated(false);
    window->setRootViewController(nullptr);
    settle();
}

TEST_F(KRPrinterContactsScreensTest, TheTabletScreenOffersTheItemOfACloudPrinterAndItClosesItself)
{
    setTablet();
    // The screen size is set first and the window made anew afterwards, so that the window is
    // created for the tablet's size.
    platform::Device::current().setMainScreen(QSizeF(1024, 768), 2);
    window = std::make_unique<platform::ui::Window>();
    window->makeKeyAndVisible();
    struct Case
    {
        const char *what;
        QStringList kinds;
        bool offered;
    };
    const Case cases[] = {
        { "cloud", { "cloud" }, true },
        { "wi-fi", { "wifi" }, false },
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = settingsPrinter(QStringLiteral("TAB-%1").arg(++serial), c.kinds);
        manager.setCurrentPrinter(made);
        TabletPreview preview;
        auto tablet
            = std::make_shared<KRiPadPrintConfigurationViewController>(printInfoFor("everyday", made), &manager);
        tablet->setConfigurationOptions(1);
        tablet->setDelegate(&preview);
        tablet->setDataSource(&preview);
        window->setRootViewController(tablet);
        settle();
        KRPrintSettingTabBarItemBase *contactsItem = nullptr;
        // The item is recognised by its label, which also shows that the screen sees the printer
        // as not yet added. If no label matches, the pointer stays null, as expected for the Wi-Fi
        // printer.
        for (KRTabBarItem *item : tablet->tabBar()->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                if (setting->titleLabel()->text() == "Add to Contacts")
                    contactsItem = setting;
        EXPECT_EQ(contactsItem != nullptr, c.offered);
        if (contactsItem) {
            // Converting to a null view gives window coordinates, which is what the tap expects.
            testsupport::tap(*window, contactsItem->convertRectToView(contactsItem->bounds(), nullptr).center());
            EXPECT_EQ(preview.starts, 1);
            // A manager made on the spot sees the new entry because managers share one map.
            EXPECT_TRUE(KRPrintersAddressBookManager().printerAddedToAddressBook(made));
            EXPECT_EQ(contactsItem->titleLabel()->text(), "Remove from Contacts");
            // Half a second later the item is closed again, not applied, and no Done button came up.
            settle();
            EXPECT_FALSE(tablet->rootController()->currentController());
            // Exactly one finish, and with false: the contact is added, but no print setting was
            // applied.
            EXPECT_EQ(preview.finishes, QList<bool> { false });
            EXPECT_FALSE(tablet->rootController()->isShouldShowDoneButton());
        }
        // The preview lives only for this round of the loop, so the screen must let go of it
        // before the round ends.
        tablet->setDelegate(nullptr);
        window->setRootViewController(nullptr);
        settle();
    }
}
