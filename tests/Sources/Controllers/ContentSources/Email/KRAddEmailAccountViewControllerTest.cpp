/*
 * Checks the list of e-mail provider presets: its rows, the settings screen that a chosen row
 * opens, its use inside an owning controller and its tablet layout. The fixture shows the list
 * either as a screen of its own or embedded in an owner, picks rows through the table's selection
 * handler and reads the outcome from the top of the navigation stack. Reported screen names pile
 * up in the shared analytics object, so a test that shows the list more than once has to clear it
 * in between.
 */
#include "EmailAccountScreenFixture.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailAccountPresetTableViewCell.h"
#include "KREmailAccountViewController.h"
#include "KRMSExchangeAccountViewController.h"
#include "KRiPadAddEmailAccountBuilder.h"

#include "Sources/ui/KRAddEmailAccountBuilder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace {

class AddEmailAccountTest : public EmailAccountScreenTest
{
protected:
    // Lets go of this class's shared references, which would otherwise keep both controllers alive
    // after the fixture has taken the screens away.
    void releaseScreens() override
    {
        list.reset();
        owner.reset();
    }
    void showList(bool withOwner = false)
    {
        list = KRAddEmailAccountViewController::create(manager.get());
        if (withOwner) {
            owner = std::make_shared<KRViewController>();
            // Gives the owner a button for the list to remove; WithAnOwnerItsNavigationIsUsed
            // expects it to be gone afterwards.
            owner->navigationItem()->setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
                QStringLiteral("Edit"), platform::ui::BarButtonItem::Style::Plain));
            // The list gets a plain pointer, while the fixture's member keeps the owner alive.
            list->setOwner(owner.get());
            show(owner);
            // The owner shows the list inside itself.
            owner->addChildViewController(list);
            owner->view()->addSubview(list->view());
            // The owner is already shown when the list joins it, so the list's appearance is
            // announced by hand.
            list->viewDidAppear(false);
        } else {
            show(list);
        }
    }
    void choose(int row)
    {
        // Calls the handler directly instead of sending a touch; settle() then runs before a
        // caller looks at the stack.
        list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath::forRow(row, 0));
        settle();
    }
    std::shared_ptr<KREmailAccountViewController> pushed() const
    {
        const auto stack = navigation->viewControllers();
        // Null both for an empty stack and for a top controller of another kind, so a non-null
        // result proves that a settings screen is on top.
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<KREmailAccountViewController>(stack.back());
    }

    std::shared_ptr<KRAddEmailAccountViewController> list;
    std::shared_ptr<KRViewController> owner;
};

} // namespace

TEST_F(AddEmailAccountTest, ListsThePresetsWithTheirPictures)
{
    showList();
    EXPECT_EQ(list->title(), QStringLiteral("Add Account"));
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
    platform::ui::TableView *table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    struct Row
    {
        bool picture;
        QString text;
    };
    // Rows with a picture hide their label, so the text is compared only for the last row and the
    // others leave it empty.
    const QList<Row> rows { { true, "" }, { true, "" }, { true, "" }, { true, "" }, { false, "Other…" } };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        auto *cell = qobject_cast<KREmailAccountPresetTableViewCell *>(
            list->cellForRowAtIndexPath(table, platform::ui::IndexPath::forRow(i, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("AddEmailAccountTableViewCell"));
        EXPECT_EQ(!cell->imageView()->isHidden(), rows[i].picture);
        EXPECT_EQ(cell->textLabel()->isHidden(), rows[i].picture);
        if (!rows[i].picture) {
            EXPECT_EQ(cell->textLabel()->text(), rows[i].text);
        }
        EXPECT_EQ(list->heightForRowAtIndexPath(table, platform::ui::IndexPath::forRow(i, 0)), 65);
    }
    EXPECT_EQ(list->titleForHeaderInSection(table, 0), QStringLiteral("Choose your e-mail provider"));
    EXPECT_EQ(screens(), QStringList { "/settings/email/add" });
}

TEST_F(AddEmailAccountTest, ChoosingAPresetOpensItsSettingsScreen)
{
    struct Case
    {
        int row;
        QString screen;
        bool exchange;
        // Whether section 1 of the settings screen starts without rows; otherwise it has 3.
        bool folded;
    };
    const QList<Case> cases {
        { 1, "/settings/email/add/gmail", false, true },
        { 3, "/settings/email/add/exchange", true, false },
        { 4, "/settings/email/add/Other", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The whole list of reported screens is compared below, so names from the previous case
        // must go first.
        analytics->clear();
        showList();
        // Set before the choice, because the settings screen is expected to take the value over
        // from the list.
        list->setShouldCloseOnFinish(true);
        choose(c.row);
        const auto settings = pushed();
        ASSERT_TRUE(settings);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<KRMSExchangeAccountViewController>(settings)), c.exchange);
        EXPECT_TRUE(settings->shouldCloseOnFinish());
        EXPECT_TRUE(settings->isAddingAccount());
        EXPECT_EQ(settings->tableView()->numberOfRowsInSection(1), c.folded ? 0 : 3);
        EXPECT_EQ(screens(), QStringList({ "/settings/email/add", c.screen }));
        // Going back leaves no trace.
        navigation->popViewControllerAnimated(false);
        settle();
        EXPECT_TRUE(manager->emailAccounts().isEmpty());
    }
    // Without tracking no screen is reported for the choice; the list's own screen is reported anyway.
    analytics->enabled = false;
    // Drops the names gathered by the loop, so the single remaining name can only come from the
    // list shown next.
    analytics->clear();
    showList();
    choose(1);
    EXPECT_TRUE(pushed());
    EXPECT_EQ(screens(), QStringList { "/settings/email/add" });
}

TEST_F(AddEmailAccountTest, WithAnOwnerItsNavigationIsUsed)
{
    showList(true);
    EXPECT_FALSE(owner->navigationItem()->rightBarButtonItem());
    choose(0);
    const auto settings = pushed();
    ASSERT_TRUE(settings);
    // Just the owner and the settings screen: the embedded list is a child of the owner and has no
    // stack entry.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(AddEmailAccountTest, TabletRowsAreTallerAndCentred)
{
    // The idiom has to be the tablet's before the builder is looked up at the end.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    KRiPadAddEmailAccountBuilder builder;
    // The phone list uses 65 for the same row.
    EXPECT_EQ(builder.heightForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0), nullptr), 70);
    KREmailAccountPresetTableViewCell cell;
    cell.updateWithEmailAccountPreset(*KREmailAccountPreset::otherServerPreset());
    builder.setupCell(&cell, nullptr, platform::ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(cell.textLabel()->textAlignment(), platform::ui::TextAlignment::Center);
    // The phone builder's tablet twin is found by its name.
    KRAddEmailAccountViewController::create(manager.get());
    EXPECT_TRUE(qobject_cast<KRiPadAddEmailAccountBuilder *>(
        KRUIBuilder::initForDeviceIdiom<KRAddEmailAccountBuilder>(1).get()));
}
