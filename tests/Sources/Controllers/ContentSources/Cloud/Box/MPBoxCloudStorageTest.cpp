#include "BoxStorageTestSupport.h"

#include "../CloudStorageTestRecorders.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/KRBoxEventsResourceManager.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxLoginViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QJsonArray>

using boxtest::BoxStorageTest;

namespace {

// Records what the sign-in screen asks of its builder.
class BoxLoginRecordingBuilder : public KRUIBuilder
{
public:
    // Keeps the bar's address without styling it, so the test can compare it with the navigation
    // controller's own bar.
    void setupNavigationBar(platform::ui::NavigationBar *bar) override { bars.push_back(bar); }
    using KRUIBuilder::setupNavigationBarButtonItem;
    // Hands the item back unchanged, so the screen installs a real button that the test can
    // trigger later. A null item is recorded with an empty title instead of being dereferenced.
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position) override
    {
        buttons.push_back({ item ? item->title() : QString(), position });
        return item;
    }
    // Plain pointers the recorder does not own; they are good for comparing identity while the
    // navigation controller lives.
    std::vector<platform::ui::NavigationBar *> bars;
    std::vector<std::pair<QString, int>> buttons;
};

// Takes what follows the first question mark: "GET events?limit=10000" gives the query
// "limit=10000". A line without a question mark gives an empty query, so looking up a key in it
// yields an empty string.
QUrlQuery boxQueryOf(const QString &logLine)
{
    return QUrlQuery(logLine.section(QLatin1Char('?'), 1));
}

} // namespace

// Checks the first load of the root by its order of calls, their queries and their authorisation
// header, then the items built from the answers.
TEST_F(BoxStorageTest, RootListingAsksFolderZeroThenItsItemsWithTheBearerToken)
{
    standIn.addFolder("11", "Reports");
    standIn.addFile("21", "plan.pdf", "%PDF-1.4 plan");
    MPBoxCloudStorage &box = signedInStorage();
    // Signing in has already called the API, so the count is taken after it and those calls stay
    // out of the comparison.
    const qsizetype before = standIn.apiLog().size();
    const MPCloudStorageFolderPtr root = box.rootItem();
    // The root has no name until its record is read; after the load it is "All Files".
    EXPECT_EQ(root->name(), QString());
    root->downloadItem();
    // The item can count as downloaded before the storage has cleared its current item and
    // operations, so both waits are needed before the storage is inspected.
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));

    const QStringList log = standIn.apiLog().mid(before);
    // Both lists start at the same count, so an index means the same call in each: paths[2] is the
    // items call and log[2] is that call with its query.
    const QStringList paths = apiPathsSince(before);
    // The first load learns the stream position, then the root is listed.
    ASSERT_GE(paths.size(), 3);
    // Compares the first three calls and no more, because the folders found in a listing are read
    // in the background and may add calls after them.
    EXPECT_EQ(paths.mid(0, 3), QStringList({ "GET events", "GET folders/0", "GET folders/0/items" }));
    const QUrlQuery events = boxQueryOf(log[0]);
    EXPECT_EQ(events.queryItemValue("stream_position"), "now");
    EXPECT_EQ(events.queryItemValue("stream_type"), "changes");
    EXPECT_EQ(events.queryItemValue("limit"), "10000");
    const QUrlQuery items = boxQueryOf(log[2]);
    // Decoded fully, so the comma compares equal whether or not it was sent percent-encoded.
    EXPECT_EQ(items.queryItemValue("fields", QUrl::FullyDecoded), "size,name");
    EXPECT_EQ(items.queryItemValue("limit"), "1000");
    // The position comes from the answer to the "now" request and is where the next reading of
    // events starts.
    EXPECT_EQ(box.nextStreamPosition(), "1000");

    // Every call carries the token the stand-in issued last.
    const QString bearer = "Bearer " + standIn.issuedAccessTokens().last();
    // The server also saw the token request, which lies outside /2.0/ and is skipped. Comparing
    // with the last token works because no token is renewed after sign-in here.
    for (const testsupport::HttpRequest &request : standIn.server().requests()) {
        if (request.path().startsWith("/2.0/")) {
            EXPECT_EQ(request.header("Authorization"), bearer.toUtf8()) << request.target.constData();
        }
    }
    EXPECT_EQ(root->name(), "All Files");
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "11", "21" }));
    EXPECT_TRUE(root->children().at(0)->container());
    EXPECT_TRUE(box.operations().isEmpty());
}

// Cancels while the root's information is held at the server, and checks that the operation goes
// at once and that a later release brings nothing back.
TEST_F(BoxStorageTest, CancelOfTheFirstRootListingCancelsThatRequest)
{
    MPBoxCloudStorage &box = signedInStorage();
    const MPCloudStorageFolderPtr root = box.rootItem();
    // Holding starts before the download, otherwise the first answer could slip through.
    standIn.server().setHoldResponses(true);
    root->downloadItem();
    // The stream position first, then the root's information.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    // Lets one answer go while holding stays on, so the request that follows it is held in turn.
    standIn.server().releaseOne();
    // The held count is 1 for either request and cannot tell them apart; the operation with model
    // ID "0" shows that the root's information is the one waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return standIn.server().heldCount() == 1 && box.operations().size() == 1
            && box.operations().first()->boxModelID() == "0";
    }));
    cloudtest::StorageEventsRecorder recorder;
    box.addDelegate(&recorder);

    // The list of operations is checked straight after the call, with no wait between: the cancel
    // has to clear it synchronously.
    root->cancelItemDownloading();
    EXPECT_TRUE(box.operations().isEmpty());
    // The connection itself has to be given up as well, which the server notices a little later,
    // hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return standIn.server().abandonedCount() == 1; }));
    // Holding is switched off before the release, so a request arriving in between is not held
    // again.
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    testsupport::flushMainQueue();
    EXPECT_FALSE(root->isDownloaded());
    // The recorder was added just before the cancel, so an empty list means the cancel was
    // reported neither as a success nor as a failure.
    EXPECT_TRUE(recorder.lines.isEmpty());
    // The storage lives until TearDown and was given the address of a local, which must not stay
    // registered past this scope.
    box.removeDelegate(&recorder);
}

// Builds files straight from JSON records, without a storage, and compares the size and the type
// derived from the name.
TEST(MPBoxCloudStorageFileTest, SizeAndMIMETypeComeFromTheRecord)
{
    struct Case
    {
        QJsonObject record;
        // -1 stands for a size that is not known.
        qint64 size;
        QString MIMEType;
    };
    // A size counts when it is a JSON number: 0 stays 0, while a missing size and the string "12"
    // both give -1. The type follows the extension whatever its case, and a name without an
    // extension gives an empty type.
    const QList<Case> cases {
        { { { "type", "file" }, { "id", "1" }, { "name", "plan.pdf" }, { "size", 2048 } }, 2048, "application/pdf" },
        { { { "type", "file" }, { "id", "2" }, { "name", "photo.JPG" } }, -1, "image/jpg" },
        { { { "type", "file" }, { "id", "3" }, { "name", "empty.txt" }, { "size", 0 } }, 0, "text/plain" },
        { { { "type", "file" }, { "id", "4" }, { "name", "odd.pdf" }, { "size", "12" } }, -1, "application/pdf" },
        { { { "type", "file" }, { "id", 5 }, { "name", "README" } }, -1, QString() },
    };
    for (const Case &c : cases) {
        auto file = MPCloudStorageItem::itemWithMetadata<MPBoxCloudStorageFile>(std::make_shared<BoxItem>(c.record), nullptr);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), c.size) << file->name().toStdString();
        EXPECT_EQ(file->MIMEType(), c.MIMEType) << file->name().toStdString();
        EXPECT_EQ(file->name(), c.record.value("name").toString());
    }
    // A numeric ID is turned into text, so 5 becomes "5"; the record needs neither a type nor a
    // name for that.
    EXPECT_EQ(MPCloudStorageItem::itemWithMetadata<MPBoxCloudStorageFile>(
                  std::make_shared<BoxItem>(QJsonObject { { "id", 5 } }), nullptr)
                  ->ID(),
        "5");
}

// Feeds hand-made records to the metadata class and then to a folder item, to separate a listing
// with pages from a folder record on its own.
TEST_F(BoxStorageTest, ListingEntriesBecomeFoldersAndFilesAndAFolderAloneKeepsChildren)
{
    // Signed out: nothing goes to the service.
    storage = std::make_unique<MPBoxCloudStorage>();
    // The parent's ID is read from the nested record, here "0".
    const QJsonObject folder { { "type", "folder" }, { "id", "9" }, { "name", "Docs" },
        { "parent", QJsonObject { { "type", "folder" }, { "id", "0" } } } };
    const QJsonObject page1 { { "entries",
        QJsonArray { QJsonObject { { "type", "folder" }, { "id", "10" }, { "name", "Sub" } },
            QJsonObject { { "type", "file" }, { "id", "11" }, { "name", "a.pdf" } }, QJsonObject { { "type", "file" } } } } };
    const QJsonObject page2 { { "entries", QJsonArray { QJsonObject { { "type", "file" }, { "id", "12" }, { "name", "b.pdf" } } } } };
    // The pages are joined in order: two usable entries from the first and one from the second
    // give three children, with "12" at index 2.
    const KRBoxFolderMetadata listed(std::make_shared<BoxItem>(folder), QList<QJsonObject> { page1, page2 });
    EXPECT_EQ(listed.itemID(), "9");
    EXPECT_EQ(listed.parentID(), "0");
    EXPECT_TRUE(listed.isDirectory());
    ASSERT_TRUE(listed.childrenMetadata());
    const QList<KRCloudStorageItemMetadataPtr> children = *listed.childrenMetadata();
    ASSERT_EQ(children.size(), 3); // the entry without an ID is left out
    EXPECT_TRUE(children[0]->isDirectory());
    EXPECT_FALSE(children[1]->isDirectory());
    EXPECT_EQ(children[2]->itemID(), "12");

    // The root's parent is a JSON null, which has to be read as an empty parent ID.
    const QJsonObject root { { "type", "folder" }, { "id", "0" }, { "parent", QJsonValue::Null } };
    // Without pages there is no children list at all, which differs from a list that is empty: it
    // says the children were not read, not that there are none.
    const KRBoxFolderMetadata alone(std::make_shared<BoxItem>(root), std::nullopt);
    EXPECT_FALSE(alone.childrenMetadata());
    EXPECT_EQ(alone.parentID(), QString());

    // A listed folder keeps its children when its record alone is applied again.
    auto item = MPCloudStorageItem::itemWithMetadata<MPBoxCloudStorageFolder>(
        std::make_shared<KRBoxFolderMetadata>(std::make_shared<BoxItem>(folder), QList<QJsonObject> { page1 }),
        storage->proxy());
    ASSERT_TRUE(item);
    // The first page has three entries, one of them without an ID, hence two children.
    EXPECT_EQ(item->children().size(), 2);
    item->updateWithMetadata(std::make_shared<KRBoxFolderMetadata>(std::make_shared<BoxItem>(folder), std::nullopt));
    EXPECT_EQ(item->children().size(), 2);
    EXPECT_EQ(item->name(), "Docs");
}

// A folder of more entries than one page holds is read page after page: every entry shows.
TEST_F(BoxStorageTest, AFolderOfMoreThanAThousandEntriesListsThemAll)
{
    standIn.addFolder("7", "Scans");
    for (int i = 0; i < 2345; ++i)
        standIn.addFile(QString::number(1000 + i), QStringLiteral("scan-%1.pdf").arg(i), "x", "7");
    MPBoxCloudStorage &box = signedInStorage();
    // With a position already known the listing starts at once, without first asking the service
    // for the current one.
    box.setNextStreamPosition("1000");
    // The folders of a listing are read in the background too: the log is taken from here.
    const qsizetype before = standIn.apiLog().size();
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));
    // The children are read through the folder type; the cast gives null if the entry came back as
    // something else, and the next check stops the test there.
    const auto scans = std::dynamic_pointer_cast<MPCloudStorageFolder>(root->childWithID("7"));
    ASSERT_TRUE(scans);
    scans->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return scans->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(scans));
    EXPECT_EQ(scans->children().size(), 2345);
    // The IDs run from 1000 + 0 to 1000 + 2344 = 3344, so these two are the first and the last
    // entry.
    EXPECT_TRUE(scans->childWithID("1000"));
    EXPECT_TRUE(scans->childWithID("3344"));
    QStringList offsets;
    for (const QString &line : standIn.apiLog().mid(before))
        if (line.startsWith("GET folders/7/items"))
            offsets << boxQueryOf(line).queryItemValue("offset");
    // 2345 entries at 1000 a page need offsets 0, 1000 and 2000, the last page holding 345. The
    // exact match also shows that the pages are asked for once, though the background reading and
    // the explicit download both want this folder.
    EXPECT_EQ(offsets, QStringList({ "0", "1000", "2000" }));
}

// Downloads one file to the end, then cancels a second one and hands the storage a success for it
// by hand.
TEST_F(BoxStorageTest, ADownloadFollowsTheRedirectAndALateResultAfterACancelChangesNothing)
{
    standIn.addFile("21", "plan.pdf", "%PDF-1.4 plan");
    standIn.addFile("22", "late.pdf", "%PDF-1.4 late");
    MPBoxCloudStorage &box = signedInStorage();
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));

    const MPCloudStorageItemPtr plan = root->childWithID("21");
    ASSERT_TRUE(plan);
    plan->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->isDownloaded(); }));
    const QString path = plan->document()->downloadedFile()->path();
    EXPECT_EQ(testsupport::readFile(path), QByteArray("%PDF-1.4 plan"));
    // The slash is part of the prefix, so a neighbouring folder whose name merely begins the same
    // way does not match.
    EXPECT_TRUE(path.startsWith(box.tempStorageRootPath() + "/")) << path.toStdString();
    EXPECT_TRUE(box.tempStorageRootPath().endsWith("/Box_TempCloudStorage"));

    // The second file's request is held, then cancelled; its result may still come.
    const MPCloudStorageItemPtr late = root->childWithID("22");
    standIn.server().setHoldResponses(true);
    late->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return box.operations().size() == 1; }));
    // The shared pointer is copied before the cancel, because the cancel empties the list and the
    // operation is needed afterwards to report its late result.
    const BoxAPIRequestPtr operation = box.operations().first()->operation();
    EXPECT_EQ(box.operations().first()->boxModelID(), "22");
    late->cancelItemDownloading();
    EXPECT_TRUE(box.operations().isEmpty());
    const QString wanted = box.pathForTempRepresentationOfCloudDocument(*late);
    // Puts a real file where the result would be, so the late success is not turned down merely
    // because its file is absent.
    testsupport::writeFile(wanted, "stale");
    // Plays a completion that was already on its way when the cancel came. The storage no longer
    // lists this operation, so the item must stay as it is.
    box.handleSuccessForOperation(operation, wanted);
    EXPECT_FALSE(late->isDownloaded());
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    // Runs what is queued on the main queue before looking again, so a delayed effect of the late
    // result would show.
    testsupport::flushMainQueue();
    EXPECT_FALSE(late->isDownloaded());
    EXPECT_FALSE(box.currentlyDownloadedItem());
}

// A change event renames the file's folder while the file is on its way: the download still ends
// with the copy it asked for, and the storage is free for the next one.
TEST_F(BoxStorageTest, ADownloadWhoseFolderWasRenamedMeanwhileStillEnds)
{
    standIn.addFolder("7", "Scans");
    standIn.addFile("21", "plan.pdf", "%PDF-1.4 plan", "7");
    MPBoxCloudStorage &box = signedInStorage();
    // A known position lets the listing run without asking for the current one first.
    box.setNextStreamPosition("1000");
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));
    const MPCloudStorageItemPtr scans = root->childWithID("7");
    ASSERT_TRUE(scans);
    scans->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return scans->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(scans));
    // File 21 was added inside folder 7, so it is looked up through that folder and not among the
    // root's children.
    const MPCloudStorageItemPtr plan = scans->container()->childWithID("21");
    ASSERT_TRUE(plan);
    // The path is taken before the rename, to be compared with the one computed after it.
    const QString wanted = box.pathForTempRepresentationOfCloudDocument(*plan);

    standIn.server().setHoldResponses(true);
    plan->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    // The record keeps the same ID and parent, so the name is all that changes.
    const QJsonObject renamed { { "type", "folder" }, { "id", "7" }, { "name", "Receipts" },
        { "parent", QJsonObject { { "type", "folder" }, { "id", "0" } } } };
    // Applied without pages, so the folder keeps its children and the file being downloaded stays
    // in place.
    scans->updateWithMetadata(std::make_shared<KRBoxFolderMetadata>(std::make_shared<BoxItem>(renamed), std::nullopt));
    ASSERT_EQ(scans->name(), "Receipts");
    // The temporary path depends on the folder's name. This check makes sure the rename really
    // moves the expected path while the download is under way; otherwise the rest would test an
    // ordinary download.
    ASSERT_NE(box.pathForTempRepresentationOfCloudDocument(*plan), wanted);
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->isDownloaded(); }));
    EXPECT_EQ(testsupport::readFile(plan->document()->downloadedFile()->path()), "%PDF-1.4 plan");
    ASSERT_TRUE(waitForDownload(plan));
    EXPECT_FALSE(box.currentlyDownloadedItem());
}

// A refresh token without the user name that marks a signed-in account is forgotten at start and
// by a reset of the application data; a signed-in account keeps its own.
TEST_F(BoxStorageTest, ARefreshTokenWithoutAUserNameIsForgottenAtStartAndByAReset)
{
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    store.setString(standIn.issueRefreshToken(), MPBoxCloudStorage::RefreshTokenKey);
    // SetUp removed the user name, so the constructor finds a token alone and has to replace it
    // with the signed-out value.
    storage = std::make_unique<MPBoxCloudStorage>();
    EXPECT_EQ(store.stringForKey(MPBoxCloudStorage::RefreshTokenKey), MPBoxCloudStorage::SignedOutRefreshToken);
    EXPECT_FALSE(storage->isConfigured());

    // The token is put back directly in the store, so this time the reset and not a constructor
    // has to clear it.
    store.setString(QStringLiteral("left-behind"), MPBoxCloudStorage::RefreshTokenKey);
    KRResetAppDataHandler::resetAppData();
    EXPECT_EQ(store.stringForKey(MPBoxCloudStorage::RefreshTokenKey), MPBoxCloudStorage::SignedOutRefreshToken);

    // The fixture would build the new storage before dropping the old one; releasing it here keeps
    // two storages from sharing the same token key.
    storage.reset();
    MPBoxCloudStorage &box = signedInStorage();
    EXPECT_TRUE(box.isConfigured());
    EXPECT_NE(store.stringForKey(MPBoxCloudStorage::RefreshTokenKey), MPBoxCloudStorage::SignedOutRefreshToken);
}

// Expires the token behind the client's back and checks that refusal, renewal and repeat show up
// outside as one plain success.
TEST_F(BoxStorageTest, AnExpiredTokenIsRefreshedAndTheRequeuedCopyEndsAsOneSuccess)
{
    standIn.addFile("21", "plan.pdf", "x");
    MPBoxCloudStorage &box = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    box.addDelegate(&recorder);
    standIn.expireAccessTokens();
    // Signing in has already used a token request, so the renewal is counted from here.
    const qsizetype tokenRequestsBefore = standIn.tokenRequests().size();
    const qsizetype before = standIn.apiLog().size();
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));

    // One line in total: the refused first attempt must not be reported as a failure, nor the
    // repeat as a second download.
    EXPECT_EQ(recorder.lines, QStringList({ "downloaded 0" }));
    // The events call met the expired token: refused, refreshed, sent again.
    EXPECT_EQ(apiPathsSince(before).mid(0, 2), QStringList({ "GET events", "GET events" }));
    // Exactly one renewal is expected, although the load makes several calls.
    ASSERT_EQ(standIn.tokenRequests().size(), tokenRequestsBefore + 1);
    EXPECT_EQ(standIn.tokenRequests().last().queryItemValue("grant_type"), "refresh_token");
    // The new refresh token is kept in the credentials store, and only there.
    const QString kept = KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(MPBoxCloudStorage::RefreshTokenKey);
    // The stored token has to match the one in the session; if the store kept the earlier one, the
    // next start would try to sign in with it.
    EXPECT_EQ(kept, box.client().session().refreshToken());
    EXPECT_FALSE(testsupport::readFile(platform::UserDefaults::standard().filePath()).contains(kept.toUtf8()));
    EXPECT_TRUE(box.isConfigured());
    box.removeDelegate(&recorder);
}

// Signing out while the session is being renewed: the renewal's answer is dropped, so the account
// does not come back and no token is written back; the listing that waited for it ends, failed.
TEST_F(BoxStorageTest, SigningOutDuringATokenRefreshDropsTheRefreshedToken)
{
    MPBoxCloudStorage &box = signedInStorage();
    box.setNextStreamPosition("1000");
    cloudtest::StorageEventsRecorder recorder;
    box.addDelegate(&recorder);
    standIn.expireAccessTokens();
    const qsizetype tokenRequestsBefore = standIn.tokenRequests().size();
    // Holding from here on stops the listing's refusal first and the token request after it.
    standIn.server().setHoldResponses(true);
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    // The listing meets the expired token, then the refresh is asked for and held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    // Lets the refusal through, which sets off the renewal, while holding stays on to catch that
    // request.
    standIn.server().releaseOne();
    // The held count was already 1 for the listing, so the grown number of token requests is what
    // shows that the renewal is now the one being held.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return standIn.tokenRequests().size() > tokenRequestsBefore && standIn.server().heldCount() == 1; }));
    ASSERT_TRUE(box.client().session().isRefreshing());
    const int abandonedBefore = standIn.server().abandonedCount();
    box.invalidateConfiguration();
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
    testsupport::flushMainQueue();
    // The count may stay as it was: the connection need not be dropped, as long as the answer has
    // no effect.
    EXPECT_GE(standIn.server().abandonedCount(), abandonedBefore);

    EXPECT_FALSE(box.isConfigured());
    EXPECT_TRUE(box.client().session().refreshToken().isEmpty());
    EXPECT_TRUE(box.client().session().accessToken().isEmpty());
    EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(MPBoxCloudStorage::RefreshTokenKey),
        MPBoxCloudStorage::SignedOutRefreshToken);
    // The waiting listing is told of its failure once, not once for the refusal and again for the
    // sign-out.
    EXPECT_EQ(recorder.errors.size(), 1);
    box.removeDelegate(&recorder);
}

// Runs three ways an authorisation can fail and expects the same end in each: one error marked as
// not worth retrying, and a signed-out account.
TEST_F(BoxStorageTest, AnAuthorisationFailureOfAListingSignsOut)
{
    struct Case
    {
        const char *what;
        QList<int> statuses; // answers of the root's information, in order
        bool refreshRefused;
    };
    const QList<Case> cases {
        { "forbidden", { 403 }, false },
        { "unauthorised, and again after the refresh", { 401, 401 }, false },
        { "unauthorised, and the refresh refused", { 401 }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous pass ended signed out, so each pass signs in anew with a fresh refresh
        // token.
        MPBoxCloudStorage &box = signedInStorage();
        const MPCloudStorageFolderPtr root = box.rootItem();
        // The stream position is known, so the listing runs at once.
        box.setNextStreamPosition("1000");
        // The answers are used up in order: with 401 and 401 the first sets off a renewal and the
        // second meets the repeated call.
        for (int status : c.statuses)
            standIn.failNext("folders/0", { status, R"({"type":"error"})" });
        // Set after signing in, because signing in needs a token refresh of its own to succeed.
        standIn.setRefreshRefused(c.refreshRefused);
        cloudtest::StorageEventsRecorder recorder;
        box.addDelegate(&recorder);
        root->downloadItem();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
        testsupport::flushMainQueue();

        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_TRUE(recorder.errors.first()->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
        EXPECT_FALSE(box.isConfigured());
        EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(MPBoxCloudStorage::RefreshTokenKey),
            MPBoxCloudStorage::SignedOutRefreshToken);
        // The user name has to go along with the token, as it is what marks an account as signed
        // in at the next start.
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(MPBoxCloudStorage::UserNameKey), QString(""));
        EXPECT_TRUE(box.operations().isEmpty());
        box.removeDelegate(&recorder);
        // Without this the sign-in of the next pass would be refused.
        standIn.setRefreshRefused(false);
        // The reference to the storage is invalid from here on; it is not used again in this pass.
        storage.reset();
    }
}

// Maps kinds of events to event types through a table, then checks a folder as the source and an
// event that has no source.
TEST(BoxCloudEventTest, EventKindsBecomeEventTypesAndOthersAreSkipped)
{
    struct Case
    {
        const char *kind;
        // Compared with the enumeration's integer value, so reordering its members breaks this
        // table.
        int type; // -1: no event
    };
    const QList<Case> cases { { "ITEM_UPLOAD", 0 }, { "ITEM_CREATE", 0 }, { "ITEM_UNDELETE_VIA_TRASH", 0 },
        { "ITEM_COPY", 0 }, { "ITEM_RENAME", 1 }, { "ITEM_TRASH", 2 }, { "ITEM_MOVE", 3 }, { "ITEM_PREVIEW", -1 },
        { "COLLAB_INVITE_COLLABORATOR", -1 }, { "", -1 } };
    const QJsonObject file { { "type", "file" }, { "id", "21" }, { "name", "plan.pdf" } };
    for (const Case &c : cases) {
        const KRCloudEventPtr event = BoxCloudEvent::initWithItemBoxModel(
            QJsonObject { { "event_type", QString::fromLatin1(c.kind) }, { "source", file } });
        if (c.type < 0) {
            // A kind that is not handled gives a null event, not one with some default type.
            EXPECT_FALSE(event) << c.kind;
            continue;
        }
        ASSERT_TRUE(event) << c.kind;
        EXPECT_EQ(int(event->eventType()), c.type) << c.kind;
        EXPECT_EQ(event->itemID(), "21");
        EXPECT_FALSE(event->itemMetadata()->isDirectory());
    }
    const KRCloudEventPtr folder = BoxCloudEvent::initWithItemBoxModel(QJsonObject { { "event_type", "ITEM_CREATE" },
        { "source", QJsonObject { { "type", "folder" }, { "id", "9" }, { "name", "New" } } } });
    ASSERT_TRUE(folder);
    // The metadata's class follows the source's type, so a folder event carries folder metadata.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRBoxFolderMetadata>(folder->itemMetadata()));
    // A known kind is not enough: without a source there is no item to report, and the result is
    // null.
    EXPECT_FALSE(BoxCloudEvent::initWithItemBoxModel(QJsonObject { { "event_type", "ITEM_CREATE" } }));
}

// Queues two pages of events, loads the root again and checks both the positions asked for and the
// changes made to the root's children.
TEST_F(BoxStorageTest, EventPagesAreFollowedUntilAnEmptyOneThenDeliveredTogether)
{
    standIn.addFile("21", "plan.pdf", "x");
    standIn.addFile("22", "old.pdf", "x");
    MPBoxCloudStorage &box = signedInStorage();
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));
    ASSERT_EQ(box.nextStreamPosition(), "1000");

    // An upload and a skipped kind on the first page, a trash on the second, then an empty page.
    QJsonObject added { { "type", "file" }, { "id", "23" }, { "name", "new.pdf" },
        { "parent", QJsonObject { { "type", "folder" }, { "id", "0" } } } };
    standIn.addEventsPage(QJsonArray { QJsonObject { { "event_type", "ITEM_UPLOAD" }, { "source", added } },
                              QJsonObject { { "event_type", "ITEM_PREVIEW" }, { "source", standIn.itemRecord("21") } } },
        "1001");
    standIn.addEventsPage(
        QJsonArray { QJsonObject { { "event_type", "ITEM_TRASH" }, { "source", standIn.itemRecord("22") } } }, "1002");
    const qsizetype before = standIn.apiLog().size();
    // The root is listed already, so this second download is what makes the storage catch up on
    // events from position "1000".
    root->downloadItem();
    // The position alone is not enough: the request from "1002", which brings the empty page, has
    // to be over as well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return box.nextStreamPosition() == "1002" && !box.isLoadingChanges(); }));
    testsupport::flushMainQueue();

    QStringList positions;
    const QStringList log = standIn.apiLog().mid(before);
    for (const QString &line : log) {
        if (line.startsWith("GET events?"))
            positions << boxQueryOf(line).queryItemValue("stream_position");
    }
    // The request from "1000" leads to "1001", that one to "1002", and the empty page there ends
    // the chain.
    EXPECT_EQ(positions, QStringList({ "1000", "1001", "1002" }));
    EXPECT_TRUE(root->childWithID("23"));
    EXPECT_FALSE(root->childWithID("22"));
    // File 21 had nothing but the skipped preview event and must stay.
    EXPECT_TRUE(root->childWithID("21"));
    EXPECT_TRUE(box.operations().isEmpty());
}

// Replaces the network state with fixed flags, first to compare reachability and then to start a
// listing with no network.
TEST_F(BoxStorageTest, TheAPIHostsReachabilityComesFromTheNetworkStateAndNoNetworkStopsAListing)
{
    MPBoxCloudStorage &box = signedInStorage();
    const QString host = box.client().apiBaseURL().host();
    struct Case
    {
        const char *what;
        quint32 everyHost;
        // Set for the API host alone and takes precedence over the general flags, as the last case
        // shows: the network is up but the host is not reachable.
        quint32 apiHost;
        bool reachable;
    };
    const QList<Case> cases {
        { "no network", 0, 0, false },
        { "the network up", platform::ReachabilityFlag::Reachable, platform::ReachabilityFlag::Reachable, true },
        { "only the API host down", platform::ReachabilityFlag::Reachable, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The replacement lasts for one pass, so a case does not inherit the flags of the one
        // before.
        platform::ScopedReachabilitySource network(c.everyHost);
        network.setFlagsForTarget(host, c.apiHost);
        EXPECT_EQ(box.isReachable(), c.reachable);
    }

    // Without a network the listing fails before any call, with the readable reason.
    platform::ScopedReachabilitySource noNetwork(0);
    box.setNextStreamPosition("1000");
    const qsizetype before = standIn.apiLog().size();
    cloudtest::StorageEventsRecorder recorder;
    box.addDelegate(&recorder);
    box.rootItem()->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
    box.removeDelegate(&recorder);
    EXPECT_EQ(recorder.errors.first()->localizedDescription(), platform::localizedString("cNoInternetConnection"));
    EXPECT_EQ(standIn.apiLog().size(), before);
    // A missing network leaves the account signed in, unlike a refused authorisation.
    EXPECT_TRUE(box.isConfigured());
}

// Loads the sign-in screen inside a navigation controller without showing it, then looks at what
// the recording builder was asked for and triggers the button.
TEST(MPBoxLoginViewControllerTest, TheBarAndItsCancelButtonAreStyledByTheBuilder)
{
    auto builder = std::make_shared<BoxLoginRecordingBuilder>();
    // The manager is shared by the whole process, so the builder is set before the screen is built
    // and taken out again at the end.
    MPUIManager::sharedManager().setDefaultUIBuilder(builder);
    auto login = std::make_shared<MPBoxLoginViewController>();
    int cancels = 0;
    login->setCancelHandler([&cancels] { ++cancels; });
    auto navigation = std::make_shared<KRNavigationController>(login);
    // Nothing is shown on a display, so loading and appearing are called by hand. Together they
    // must style the bar once and create one button.
    login->view();
    login->viewWillAppear(false);

    EXPECT_EQ(login->title(), "Box");
    ASSERT_EQ(builder->bars.size(), 1u);
    EXPECT_EQ(builder->bars[0], navigation->navigationBar());
    ASSERT_EQ(builder->buttons.size(), 1u);
    EXPECT_EQ(builder->buttons[0].first, platform::localizedString("cCancel"));
    EXPECT_EQ(builder->buttons[0].second, MPUIBuilder::PositionLeft);
    ASSERT_TRUE(login->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(login->navigationItem()->rightBarButtonItem());
    // Triggering the installed item runs the cancel handler, which shows that the button placed on
    // the bar is wired to it.
    login->navigationItem()->leftBarButtonItem()->trigger();
    EXPECT_EQ(cancels, 1);
    // Takes the recording builder out of the shared manager, so later tests do not get it.
    MPUIManager::sharedManager().reset();
}

// Reads the property list shipped in the bundle rather than the user's settings, so values written
// by other tests do not matter.
TEST(BoxBundleSettingsTest, TheApplicationsClientsAreSettingsWithTheirOwnDefaultsAndTheServicesUseTLS)
{
    const auto bundled = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults"));
    ASSERT_TRUE(bundled);
    const QVariantMap defaults = bundled->toMap();
    const QList<std::pair<QString, QString>> clients {
        { BoxAPIClient::ClientIDKey, "t4w9qa2vzk7nh3pd8rxe6ub5ys1cfm0l" },
        { BoxAPIClient::ClientSecretKey, "Rz5TmQ9wLc2HxV7bNp4KsD1gYe6JuA3t" },
        { "SkyDriveClientID", "5B17E29A3F06D84C" },
    };
    // A missing key reads as an empty string and fails here too.
    for (const auto &[key, value] : clients)
        EXPECT_EQ(defaults.value(key).toString(), value) << key.toStdString();
    // An absent setting gives an empty URL without a scheme, so this catches missing addresses as
    // well as plain http ones.
    for (const QString &key : { BoxAPIClient::APIBaseURLKey, BoxAPIClient::AuthorizeURLKey, BoxAPIClient::TokenURLKey,
             QStringLiteral("SkyDriveAPIBaseURL"), QStringLiteral("SkyDriveAuthorizeURL"), QStringLiteral("SkyDriveTokenURL") })
        EXPECT_EQ(QUrl(defaults.value(key).toString()).scheme(), "https") << key.toStdString();
    // The services' tokens live in the credentials store only.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (it.key().startsWith("Box") || it.key().startsWith("SkyDrive")) {
            // A key that mentions a token is accepted only when it ends in "URL":
            // "SkyDriveTokenURL" passes, while a key such as "SkyDriveRefreshToken" would fail.
            EXPECT_FALSE(it.key().contains("token", Qt::CaseInsensitive) && !it.key().endsWith("URL")) << it.key().toStdString();
        }
    }
}

// Signing out while a file is being answered: the client stays, so the answer still ends the
// download, and the storage is free for the next one (which fails, signed out).
TEST_F(BoxStorageTest, SigningOutWhileAnAnswerIsUnderWayStillEndsTheDownload)
{
    standIn.addFile("21", "plan.pdf", "%PDF-1.4 plan");
    standIn.addFile("22", "other.pdf", "%PDF-1.4 other");
    MPBoxCloudStorage &box = signedInStorage();
    const MPCloudStorageFolderPtr root = box.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
    ASSERT_TRUE(waitForDownload(root));
    const MPCloudStorageItemPtr plan = root->childWithID("21");
    const MPCloudStorageItemPtr other = root->childWithID("22");
    ASSERT_TRUE(plan && other);
    cloudtest::StorageEventsRecorder recorder;
    box.addDelegate(&recorder);
    // Holding begins after the listing is done, so the file's request is the one that gets caught.
    standIn.server().setHoldResponses(true);
    plan->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    // Signs out while the file's answer is still held at the server.
    box.invalidateConfiguration();
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(waitForDownload(plan));
    testsupport::flushMainQueue();
    // One event is expected for the file, and either outcome will do: what matters is that the
    // download ends, and ends once.
    EXPECT_EQ(recorder.lines.size(), 1) << recorder.lines.join(", ").toStdString();
    // value(0) gives an empty string when nothing was recorded, so an empty list fails the check
    // instead of reading out of range.
    EXPECT_TRUE(recorder.lines.value(0).endsWith("21")) << recorder.lines.join(", ").toStdString();

    recorder.lines.clear();
    // The storage is signed out by now. The download has to end with a reported failure and not
    // wait for an answer, which also shows that the first one left nothing behind that blocks it.
    other->downloadItem();
    ASSERT_TRUE(waitForDownload(other));
    EXPECT_EQ(recorder.lines, QStringList({ "failed 22 -1" }));
    box.removeDelegate(&recorder);
}
