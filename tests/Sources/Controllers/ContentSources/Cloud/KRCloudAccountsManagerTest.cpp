/*
 * Checks the account bookkeeping beneath the screens and the cells that display accounts and
 * files. The manager tests set a scripted storage's signed-in flag, report the account to a
 * manager of their own and then read both the favourites, which come from the registered storages,
 * and the last configured account, which that manager remembers. The cell tests work without a
 * window, so they give the cells content and, where layout matters, a frame and explicit layout
 * passes.
 */
#include "CloudScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountTableViewCell.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsManager.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageTableViewCell.h"

#include "platform/ui/Label.h"

using namespace cloudtest;
using scriptedcloud::FakeCloudMetadata;

namespace {

// Records the manager's notifications: "configured <name>", "invalidated <name>".
class AccountsManagerRecorder : public KRCloudAccountsManagerDelegate
{
public:
    void cloudAccountsManagerDidConfigureAccount(KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &a) override
    {
        lines << QStringLiteral("configured ") + a->name();
    }
    void cloudAccountsManagerDidInvalidateAccount(
        KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &a) override
    {
        lines << QStringLiteral("invalidated ") + a->name();
    }
    // Both kinds of notification share one list, so a comparison checks their order as well as
    // their number.
    QStringList lines;
};

QStringList favouriteAccountNames(const QList<std::shared_ptr<MPAccount>> &accounts)
{
    QStringList names;
    for (const auto &account : accounts)
        names << account->name();
    return names;
}

using KRCloudAccountsManagerTest = CloudScreensTest;

} // namespace

TEST_F(KRCloudAccountsManagerTest, FavouritesFollowSignInStateInRegistryOrder)
{
    KRCloudAccountsManager manager;
    EXPECT_TRUE(KRCloudAccountsManager::favouriteAccounts().isEmpty());
    EXPECT_EQ(manager.lastConfiguredAccount(), nullptr);

    // Same group: names compared without regard to case ("Beta" would sort first by code point).
    SigningInCloudStorage &beta = addStorage(QStringLiteral("Beta"), false);
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), false);
    // These are two separate facts: the flag says that the storage is signed in, the manager call
    // records which account was configured last. Alpha comes second, so it is the last configured
    // one although it sorts first.
    beta.configured = true;
    manager.setConfiguredAccount(beta.account());
    alpha.configured = true;
    manager.setConfiguredAccount(alpha.account());

    // Beta was registered first and 'B' (66) precedes 'a' (97) by code point, so neither
    // registration order nor a plain comparison would give this result.
    EXPECT_EQ(favouriteAccountNames(KRCloudAccountsManager::favouriteAccounts()),
        QStringList({ QStringLiteral("alpha"), QStringLiteral("Beta") }));
    const auto last = manager.lastConfiguredAccount();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name(), QStringLiteral("alpha"));
    // A fresh account object of the same provider, not the stored one.
    EXPECT_NE(last, manager.lastConfiguredAccount());
    EXPECT_TRUE(screens().contains(QStringLiteral("/settings/cloud/add/alpha/success")));
}

TEST_F(KRCloudAccountsManagerTest, InvalidationClearsOnlyTheSameAccountAndResetSignsEveryoneOut)
{
    KRCloudAccountsManager manager;
    AccountsManagerRecorder recorder;
    manager.addDelegate(&recorder);
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    SigningInCloudStorage &beta = addStorage(QStringLiteral("beta"), true);
    manager.setConfiguredAccount(alpha.account());

    // Beta is signed in but is not the remembered account, so invalidating it must leave alpha
    // remembered.
    manager.setInvalidatedAccount(beta.account());
    ASSERT_TRUE(manager.lastConfiguredAccount());
    manager.setInvalidatedAccount(alpha.account());
    EXPECT_EQ(manager.lastConfiguredAccount(), nullptr);

    manager.setConfiguredAccount(beta.account());
    recorder.lines.clear();
    // Both accounts are reported, alpha included: the earlier setInvalidatedAccount() made the
    // manager forget alpha but left its storage signed in. The list was cleared just before, so it
    // holds this call's notifications alone.
    manager.invalidateAllAccounts();
    EXPECT_EQ(recorder.lines, QStringList({ QStringLiteral("invalidated alpha"), QStringLiteral("invalidated beta") }));
    EXPECT_FALSE(alpha.configured);
    EXPECT_FALSE(beta.configured);
    // Signed out, yet still the stored account until another is configured.
    ASSERT_TRUE(manager.lastConfiguredAccount());
    EXPECT_EQ(manager.lastConfiguredAccount()->name(), QStringLiteral("beta"));

    recorder.lines.clear();
    // Nobody is signed in any more, so a second run has nothing to invalidate and sends no
    // notification.
    manager.invalidateAllAccounts();
    EXPECT_TRUE(recorder.lines.isEmpty());
    // The recorder is declared after the manager and destroyed before it, so it must be taken off
    // the delegates first.
    manager.removeDelegate(&recorder);
}

TEST_F(KRCloudAccountsManagerTest, AccountCellAddressTurnsLightWithTheSelectedRow)
{
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    std::unique_ptr<KRCloudAccountTableViewCell> cell(KRCloudAccountTableViewCell::tableViewCell());
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->updateWithAccount(*alpha.account());
    cell->layoutIfNeeded();
    // Selected comes first, so that the second pass shows the label turning back and not merely
    // its initial state.
    for (const bool selected : { true, false }) {
        cell->setSelected(selected);
        EXPECT_EQ(cell->addressLabel()->isHighlighted(), selected);
        EXPECT_EQ(cell->addressLabel()->isHighlighted(), cell->textLabel()->isHighlighted());
    }
    // Highlighting must reach the address label on its own, as the cell is no longer selected at
    // this point.
    cell->setHighlighted(true);
    EXPECT_TRUE(cell->addressLabel()->isHighlighted());
    cell->setHighlighted(false);
    EXPECT_FALSE(cell->addressLabel()->isHighlighted());
}

TEST_F(KRCloudAccountsManagerTest, AccountCellHidesTheAddressWhileEditing)
{
    SigningInCloudStorage &alpha = addStorage(QStringLiteral("alpha"), true);
    std::unique_ptr<KRCloudAccountTableViewCell> cell(KRCloudAccountTableViewCell::tableViewCell());
    cell->setFrame(QRectF(0, 0, 320, 44));
    cell->updateWithAccount(*alpha.account());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("alpha"));
    EXPECT_EQ(cell->addressLabel()->text(), QStringLiteral("alpha@example.org"));
    EXPECT_EQ(cell->addressLabel()->superview(), cell->contentView());
    EXPECT_NE(cell->selectionStyle(), platform::ui::TableViewCell::SelectionStyle::None);

    platform::ui::TableView table(QRectF(0, 0, 320, 200));
    // A data source with one editable row that hands out the same cell each time, so the test can
    // watch that very cell while the table enters and leaves editing.
    class DeletableRows : public platform::ui::TableViewDataSource
    {
    public:
        explicit DeletableRows(platform::ui::TableViewCell *shown)
            : cell(shown)
        { }
        int numberOfRowsInSection(platform::ui::TableView *, int) override { return 1; }
        platform::ui::TableViewCell *cellForRowAtIndexPath(
            platform::ui::TableView *, const platform::ui::IndexPath &) override
        {
            return cell;
        }
        std::optional<bool> canEditRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override
        {
            return true;
        }
        platform::ui::TableViewCell *cell;
    } rows(cell.get());
    // The unique_ptr owns the cell, so the table must not treat it as its own to reuse or destroy.
    cell->setKeptByOwner(true);
    table.setDataSource(&rows);
    table.reloadData();
    table.layoutIfNeeded();
    table.setEditing(true);
    table.layoutIfNeeded();
    cell->layoutIfNeeded();
    // The label is taken out of the view tree and not just made invisible; the object itself
    // survives and returns to the content view once editing ends.
    EXPECT_EQ(cell->addressLabel()->superview(), nullptr);
    EXPECT_EQ(cell->selectionStyle(), platform::ui::TableViewCell::SelectionStyle::None);
    table.setEditing(false);
    table.layoutIfNeeded();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->addressLabel()->superview(), cell->contentView());
    // The table is cut off from the local data source and the cell is taken out of it before any
    // of them is destroyed, which leaves the cell to its unique_ptr.
    table.setDataSource(nullptr);
    cell->removeFromSuperview();
}

TEST_F(KRCloudAccountsManagerTest, StorageCellTextsByItemKindAndIdiom)
{
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), true);
    storage.autoComplete = true;
    storage.listings.insert(QStringLiteral("full"),
        FakeCloudMetadata::folder(QStringLiteral("full"), QStringLiteral("Reports"))
            ->withChildren({ FakeCloudMetadata::file(QStringLiteral("r1"), QStringLiteral("1.pdf")),
                FakeCloudMetadata::file(QStringLiteral("r2"), QStringLiteral("2.pdf")),
                FakeCloudMetadata::file(QStringLiteral("r3"), QStringLiteral("3.pdf")) }));
    storage.listings.insert(QStringLiteral("empty"),
        FakeCloudMetadata::folder(QStringLiteral("empty"), QStringLiteral("Empty"))->withChildren({}));
    listRoot(storage,
        { FakeCloudMetadata::folder(QStringLiteral("full"), QStringLiteral("Reports")),
            FakeCloudMetadata::folder(QStringLiteral("empty"), QStringLiteral("Empty")),
            FakeCloudMetadata::file(
                QStringLiteral("unknown"), QStringLiteral("a.pdf"), {}, QStringLiteral("application/pdf"), -1),
            FakeCloudMetadata::file(
                QStringLiteral("sized"), QStringLiteral("b.pdf"), {}, QStringLiteral("application/pdf"), 2048) });
    // The folders are loaded up front, because the number in the title comes from their children:
    // three files give "Reports (3)", while an empty folder shows its bare name without "(0)".
    for (const char *folder : { "full", "empty" })
        storage.item(QString::fromLatin1(folder))->downloadItem();

    struct Case
    {
        const char *id;
        bool tablet;
        QString text;
        // Among the files, the size decides: -1 gives no detail text, 2048 gives one. The folders
        // have none.
        bool hasDetail;
    };
    const Case cases[] = {
        { "full", false, QStringLiteral("Reports (3)"), false },
        { "empty", false, QStringLiteral("Empty"), false },
        { "unknown", false, QStringLiteral("a.pdf"), false },
        { "sized", false, QStringLiteral("b.pdf"), true },
        { "full", true, QStringLiteral("Reports (3)"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The idiom is set in each pass before the cell is made, so the cases do not depend on
        // their order.
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        KRStorageTableViewCell cell;
        KRDocumentStorageTableViewItem item(storage.item(QString::fromLatin1(c.id)));
        cell.updateWithTableViewItem(item);
        EXPECT_EQ(cell.textLabel()->text(), c.text);
        EXPECT_EQ(!cell.detailTextLabel()->text().isEmpty(), c.hasDetail);
    }
}

TEST_F(KRCloudAccountsManagerTest, BadgeComesAndGoesWithTheCount)
{
    KRStorageTableViewCell cell;
    EXPECT_EQ(cell.numberOfAttachmentsView(), nullptr);
    cell.setNumberOfAttachments(2);
    // A QPointer turns null when its object is deleted, so the last check proves that a count of 0
    // destroys the badge and does not just detach it.
    QPointer<KRNumberOfAttachmentsView> badge = cell.numberOfAttachmentsView();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->superview(), cell.contentView());
    EXPECT_EQ(badge->numberOfAttachments(), 2u);
    // Setting the same count again must keep the existing badge and not build a new one.
    cell.setNumberOfAttachments(2);
    EXPECT_EQ(cell.numberOfAttachmentsView(), badge.data());
    cell.setNumberOfAttachments(0);
    EXPECT_EQ(cell.numberOfAttachmentsView(), nullptr);
    EXPECT_TRUE(badge.isNull());
}
