/*
 * Drives a cloud folder browser on a test window against a scripted storage and checks what comes
 * of it: rows, button titles, alerts, presented controllers and reported screens. A test puts
 * listings or failures into the storage, opens the browser, which leaves its load pending, and
 * then answers that load with completeAll. What the browser presents goes to a recorder instead of
 * onto the screen, so taps and printing are judged by the recorded lines. The storage, its log and
 * the alert list are shared with the browser, so the tests clear them between steps to tell old
 * entries from new ones.
 */
#include "CloudScreensTestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/ui/KRNavigationController.h"

#include "platform/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

using namespace cloudtest;
using scriptedcloud::FakeCloudMetadata;

namespace {

// Keeps what a browser asks to show: "push <title>" or "preview <n documents>".
class RecordingStoragePresentation : public KRStorageViewControllerPresentation
{
public:
    // Nothing is really shown here, so holding the pointer in `shown` is what keeps the presented
    // controller alive after the call.
    void presentController(
        const std::shared_ptr<platform::ui::ViewController> &c, platform::ui::ViewController *) override
    {
        lines << QStringLiteral("push ") + c->title();
        shown.push_back(c);
    }
    void presentPreviewController(
        const std::shared_ptr<platform::ui::ViewController> &c, platform::ui::ViewController *) override
    {
        // The cast gives null for any other kind of controller. The line then reads "preview -1",
        // so a wrong controller fails the comparison instead of crashing the test.
        auto *preview = dynamic_cast<KRContentPreviewController *>(c.get());
        lines << QStringLiteral("preview %1").arg(preview ? preview->documentInfos().size() : -1);
        shown.push_back(c);
    }
    QStringList lines;
    std::vector<std::shared_ptr<platform::ui::ViewController>> shown;
};

class KRDocumentStorageControllerTest : public CloudScreensTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the next line already uses the analytics that come from it.
        CloudScreensTest::SetUp();
        analytics->enabled = true;
    }
    // Opens a browser of the item on the window; the listing stays pending.
    std::shared_ptr<KRDocumentStorageController> open(const MPCloudStorageItemPtr &item)
    {
        auto browser = KRDocumentStorageController::controllerForCloudStorageItem(item);
        browser->setCloudProviderName(QStringLiteral("alpha"));
        // Set before the browser goes on the window, so that nothing it presents can miss the
        // recorder.
        browser->setPresentation(&presentation);
        // The new navigation controller replaces the window's former root. A test that calls open
        // twice goes on with the second browser on the window.
        window->setRootViewController(std::make_shared<KRNavigationController>(browser));
        settle();
        window->layoutIfNeeded();
        return browser;
    }
    SigningInCloudStorage &storageWithRoot(const QList<KRCloudStorageItemMetadataPtr> &children)
    {
        SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), true);
        // Listings are keyed by item ID. Inserting under "root" again replaces this one, which is
        // how the tests change the folder's content between two loads.
        storage.listings.insert(QStringLiteral("root"),
            FakeCloudMetadata::folder(QStringLiteral("root"), QString())->withChildren(children));
        return storage;
    }
    // Needs a right bar button to be set already; there is no check for null.
    static QString rightTitle(KRDocumentStorageController *browser)
    {
        return browser->navigationItem()->rightBarButtonItem()->title();
    }

    // One recorder serves each browser a test opens, so its lines run on from one to the next
    // until they are cleared.
    RecordingStoragePresentation presentation;
};

// The folder takes row 0, "a" row 1 and "b" row 2; the tests below tap by these numbers.
const QList<KRCloudStorageItemMetadataPtr> kTwoFilesAndAFolder = {
    FakeCloudMetadata::folder(QStringLiteral("f"), QStringLiteral("Folder")),
    FakeCloudMetadata::file(QStringLiteral("a"), QStringLiteral("a.pdf")),
    FakeCloudMetadata::file(QStringLiteral("b"), QStringLiteral("b.pdf")),
};

} // namespace

TEST_F(KRDocumentStorageControllerTest, ReportsRootCountsAndSubfoldersByName)
{
    SigningInCloudStorage &storage = storageWithRoot({});
    auto browser = open(storage.rootItem());
    storage.completeAll();
    EXPECT_EQ(browser->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screens().contains(QStringLiteral("/cloud/alpha?files=0&folders=0")));

    storage.listings.insert(QStringLiteral("root"),
        FakeCloudMetadata::folder(QStringLiteral("root"), QString())->withChildren(kTwoFilesAndAFolder));
    storage.listings.insert(QStringLiteral("f"),
        FakeCloudMetadata::folder(QStringLiteral("f"), QStringLiteral("Folder"))
            ->withChildren({ FakeCloudMetadata::file(QStringLiteral("c"), QStringLiteral("c.pdf")) }));
    // The same browser loads its root a second time and must report the new counts: "a" and "b"
    // make files=2, "f" makes folders=1.
    browser->startLoadingRootItemAnimated(false, true);
    storage.completeAll();
    EXPECT_TRUE(screens().contains(QStringLiteral("/cloud/alpha?files=2&folders=1")));

    // Without this, screens reported for the root would still be in the list when the subfolder's
    // are looked up.
    analytics->clear();
    auto sub = open(storage.item(QStringLiteral("f")));
    storage.completeAll();
    // A subfolder is reported without counts, although one file was listed in it.
    EXPECT_TRUE(screens().contains(QStringLiteral("/cloud/alpha")));
    // The folder holds just "c", so row 1 is past the end and must give null, not an invalid
    // access.
    EXPECT_EQ(sub->tableViewItemForRow(1), nullptr);
    ASSERT_TRUE(sub->tableViewItemForRow(0));
}

TEST_F(KRDocumentStorageControllerTest, LoadErrorsOfferRetryOnlyWhenRetryable)
{
    // One failed load. The first fields build the error, `message` is the text the alert must
    // show, and `retry` says both whether a retry button is offered and whether the error screen
    // is reported.
    struct Case
    {
        const char *name;
        QString description;
        qint64 code;
        bool unretryable;
        QString message;
        bool retry;
    };
    const QString network = platform::localizedString(QStringLiteral("cCheckNetworkSettings"));
    // The error's own description wins if it has one, and the network hint stands in if not.
    // "offline" is the exception: code -1009 gives the hint even though the description "Offline"
    // is there. "revoked" shows that the unretryable mark removes the button but keeps the
    // description.
    const Case cases[] = {
        { "described", QStringLiteral("Gone"), 5, false, QStringLiteral("Gone"), true },
        { "no description", QString(), 5, false, network, true },
        { "offline", QStringLiteral("Offline"), -1009, false, network, true },
        { "revoked", QStringLiteral("Revoked"), 401, true, QStringLiteral("Revoked"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeStorages();
        SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), true);
        QVariantMap info;
        // A null description leaves the key out altogether, which is the "no description" case.
        if (!c.description.isNull())
            info.insert(platform::Error::LocalizedDescriptionKey, c.description);
        if (c.unretryable)
            info.insert(MPCloudStorage::UnretryableKey, true);
        storage.failures.insert(
            QStringLiteral("root"), std::make_shared<platform::Error>(QStringLiteral("T"), c.code, info));
        // Must come before the browser opens, as the check below expects exactly one alert from
        // this case.
        interface.alerts.clear();
        auto browser = open(storage.rootItem());
        storage.completeAll();
        ASSERT_EQ(interface.alerts.size(), 1u);
        EXPECT_EQ(interface.alerts.back().message, c.message);
        EXPECT_EQ(
            interface.alerts.back().buttons.contains(platform::localizedString(QStringLiteral("cRetry"))), c.retry);
        EXPECT_EQ(screens().contains(QStringLiteral("/cloud/error-cannot-load-contents")), c.retry);
        if (c.retry) {
            // Retry loads again even though nothing was prepared.
            storage.log.clear();
            // With retry offered, button 0 is the cancel and button 1 the retry.
            interface.tapAlertButton(1);
            EXPECT_EQ(storage.log, QStringList({ QStringLiteral("list root") }));
            storage.completeAll();
        } else {
            interface.tapAlertButton(0);
        }
        // The "revoked" case expects no error screen. The one reported by "offline" just before it
        // would still be found if the list were not emptied here.
        analytics->clear();
        // Takes the browser off the window before its storage is unregistered. Each case adds a
        // storage under the same name "alpha", so none may stay behind.
        window->setRootViewController(nullptr);
        settle();
        MPAccountProvidersRegistry::unregisterAccountProvider(&storage);
    }
}

TEST_F(KRDocumentStorageControllerTest, ErrorAlertOpenAtBackgroundingStartsNoNewLoad)
{
    SigningInCloudStorage &storage = addStorage(QStringLiteral("alpha"), true);
    storage.failures.insert(QStringLiteral("root"),
        std::make_shared<platform::Error>(QStringLiteral("T"), 5,
            QVariantMap { { platform::Error::LocalizedDescriptionKey, QStringLiteral("Gone") } }));
    auto browser = open(storage.rootItem());
    storage.completeAll();
    ASSERT_EQ(interface.alerts.size(), 1u);
    // Drops the entry of the first listing, so that anything in the log afterwards is a load
    // started by the backgrounding.
    storage.log.clear();
    emit platform::Application::shared()->didEnterBackground();
    settle();
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    // The alert stays in the list after it closes, with the index of the button it closed with.
    // Index 0 means cancel; closing it as a retry would have put "list root" into the log.
    EXPECT_EQ(interface.alerts.back().dismissedWith, 0) << "dismissed as a cancel";
    EXPECT_TRUE(storage.log.isEmpty()) << storage.log.join(QLatin1Char(' ')).toStdString();
}

TEST_F(KRDocumentStorageControllerTest, SameFileTappedTwiceOpensOnePreview)
{
    SigningInCloudStorage &storage = storageWithRoot(kTwoFilesAndAFolder);
    auto browser = open(storage.rootItem());
    storage.completeAll();
    tapRow(browser->tableView(), 1);
    // Both taps come before settle(), so the second arrives while the first preview is still on
    // its way. The one document in "preview 1" must be presented once.
    tapRow(browser->tableView(), 1);
    settle();
    EXPECT_EQ(presentation.lines, QStringList({ QStringLiteral("preview 1") }));

    // A second row tapped before the first shows replaces it.
    presentation.lines.clear();
    // No completeAll is needed this time: the root item was listed through the first browser, and
    // its rows are there at once.
    auto other = open(storage.rootItem());
    // Row 0 is the folder, whose opening would be recorded as a "push" line. Only the preview for
    // row 2 may appear.
    tapRow(other->tableView(), 0);
    tapRow(other->tableView(), 2);
    settle();
    EXPECT_EQ(presentation.lines, QStringList({ QStringLiteral("preview 1") }));
}

TEST_F(KRDocumentStorageControllerTest, PrintTitleCountsChosenFilesOnly)
{
    SigningInCloudStorage &storage = storageWithRoot(kTwoFilesAndAFolder);
    auto browser = open(storage.rootItem());
    storage.completeAll();
    browser->selectDocuments();
    const QString print = platform::localizedString(QStringLiteral("cPrint"));
    const QString printNumber = platform::localizedString(QStringLiteral("cPrintNumber"));
    struct Step
    {
        int row;
        QString title;
        bool enabled;
    };
    // The steps build on each other. The folder stays chosen from the first step on but is not
    // counted; then "a" makes 1, "b" makes 2, and tapping "a" again takes it off, back to 1.
    const Step steps[] = {
        { 0, print, false }, // the folder alone
        { 1, printNumber.arg(1), true },
        { 2, printNumber.arg(2), true },
        { 1, printNumber.arg(1), true },
    };
    EXPECT_EQ(rightTitle(browser.get()), print);
    EXPECT_FALSE(browser->navigationItem()->rightBarButtonItem()->isEnabled());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.row);
        tapRow(browser->tableView(), step.row);
        EXPECT_EQ(rightTitle(browser.get()), step.title);
        EXPECT_EQ(browser->navigationItem()->rightBarButtonItem()->isEnabled(), step.enabled);
    }
    // The folder and "b" are chosen at this point. The preview gets one document, so print()
    // leaves the folder out just as the title does.
    browser->print();
    EXPECT_EQ(presentation.lines, QStringList({ QStringLiteral("preview 1") }));
}

TEST_F(KRDocumentStorageControllerTest, RefreshKeepsTheSelectionOfItemsStillThere)
{
    SigningInCloudStorage &storage = storageWithRoot(kTwoFilesAndAFolder);
    auto browser = open(storage.rootItem());
    storage.completeAll();
    browser->selectDocuments();
    tapRow(browser->tableView(), 1);
    tapRow(browser->tableView(), 2);
    ASSERT_EQ(browser->numberOfSelectedDocuments(), 2u);

    // "a" goes, "d" comes.
    storage.listings.insert(QStringLiteral("root"),
        FakeCloudMetadata::folder(QStringLiteral("root"), QString())
            ->withChildren({ kTwoFilesAndAFolder.at(0), kTwoFilesAndAFolder.at(2),
                FakeCloudMetadata::file(QStringLiteral("d"), QStringLiteral("d.pdf")) }));
    browser->pullToRefreshAction();
    storage.completeAll();
    QStringList chosen;
    for (const auto &item : browser->documentStorageTableViewItems()) {
        if (item->isSelected())
            chosen << item->storageItem()->ID();
    }
    EXPECT_EQ(chosen, QStringList({ QStringLiteral("b") }));
    // The title has to follow the refresh as well: two files were chosen before, one is left.
    EXPECT_EQ(rightTitle(browser.get()), platform::localizedString(QStringLiteral("cPrintNumber")).arg(1));
}

TEST_F(KRDocumentStorageControllerTest, ChangeDeepDownReloadsTheContainingFolderRow)
{
    SigningInCloudStorage &storage
        = storageWithRoot({ FakeCloudMetadata::folder(QStringLiteral("l1"), QStringLiteral("One")),
            FakeCloudMetadata::file(QStringLiteral("a"), QStringLiteral("a.pdf")) });
    const QList<QPair<QString, QString>> chain
        = { { QStringLiteral("l1"), QStringLiteral("l2") }, { QStringLiteral("l2"), QStringLiteral("l3") } };
    // Builds a chain in which "l1" holds "l2" and "l2" holds "l3"; the next listing puts the file
    // "deep" into "l3".
    for (const auto &[folder, child] : chain)
        storage.listings.insert(folder,
            FakeCloudMetadata::folder(folder, folder)->withChildren({ FakeCloudMetadata::folder(child, child) }));
    storage.listings.insert(QStringLiteral("l3"),
        FakeCloudMetadata::folder(QStringLiteral("l3"), QStringLiteral("l3"))
            ->withChildren({ FakeCloudMetadata::file(QStringLiteral("deep"), QStringLiteral("deep.pdf")) }));
    auto browser = open(storage.rootItem());
    storage.completeAll();
    // The order matters: "l2" becomes known to the storage through the answer for "l1", and "l3"
    // through the answer for "l2", so each load is completed before the next folder is looked up.
    for (const QString &folder : { QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3") }) {
        storage.item(folder)->downloadItem();
        storage.completeAll();
    }
    ASSERT_TRUE(storage.item(QStringLiteral("deep")));

    std::vector<std::pair<platform::ui::TableView::RowChange, std::vector<platform::ui::IndexPath>>> changes;
    QObject::connect(browser->tableView(), &platform::ui::TableView::rowsChangeRequested,
        [&changes](platform::ui::TableView::RowChange change, const std::vector<platform::ui::IndexPath> &paths, auto) {
            changes.emplace_back(change, paths);
        });
    // "deep" lies three folders below the one shown and has no row of its own. The change must be
    // traced up to "l1", the ancestor that has a row, which is row 0.
    browser->storageItemDidUpdate(storage.item(QStringLiteral("deep")).get());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().first, platform::ui::TableView::RowChange::Reload);
    EXPECT_EQ(changes.front().second, std::vector<platform::ui::IndexPath>({ platform::ui::IndexPath { 0, 0 } }));

    // A new child of the shown folder is inserted at its place.
    changes.clear();
    // "0.pdf" sorts after the folder and before "a.pdf". The table had two rows and must end with
    // three.
    std::static_pointer_cast<MPCloudStorageFolder>(storage.rootItem())
        ->addChildWithMetadata(FakeCloudMetadata::file(QStringLiteral("0"), QStringLiteral("0.pdf")));
    browser->storageItemDidUpdate(storage.rootItem().get());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front().first, platform::ui::TableView::RowChange::Insert);
    EXPECT_EQ(browser->tableView()->numberOfRowsInSection(0), 3);
}
