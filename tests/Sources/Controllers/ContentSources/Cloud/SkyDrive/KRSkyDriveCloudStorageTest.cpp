#include "../CloudStorageTestRecorders.h"

#include "MainQueue.h"
#include "OneDriveServiceStandIn.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/Controllers/ContentSources/Cloud/SkyDrive/KRSkyDriveCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/SkyDrive/KRSkyDriveCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/SkyDrive/KRSkyDriveCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxLoginViewController.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

namespace {

// The issuer of a sign-in, counting what it is told.
class SkyDriveRecordingIssuer : public MPModalOperationIssuer
{
public:
    // There is no controller to present from; the sign-in tests look at opened URLs and alerts
    // instead.
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return nullptr; }
    void modalOperationDidFinish() override { ++finished; }
    void modalOperationDidCancel() override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
};

// A browser's visit of a loopback address; the HTTP status it got.
int skyDriveVisit(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    testsupport::waitUntil([&] { return reply->isFinished(); });
    // A visit that gets no HTTP answer has no status attribute, which converts to 0. The sign-in
    // test relies on that to see that the address no longer answers.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

class SkyDriveStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        // A user name or token left by an earlier run would make a new storage look signed in, so
        // both are cleared here.
        defaults.removeObjectForKey(KRSkyDriveCloudStorage::UserNameKey);
        // The keychain item is registered before anything is stored under its key.
        KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
            KRKeychainItemWrapper::createWithAccount(OneDriveAPIClient::RefreshTokenKey));
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, OneDriveAPIClient::RefreshTokenKey);
    }
    void TearDown() override
    {
        // The storage goes first and its queued main-queue work is run next, while the settings it
        // was created with are still in place.
        storage.reset();
        testsupport::flushMainQueue();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(KRSkyDriveCloudStorage::UserNameKey);
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, OneDriveAPIClient::RefreshTokenKey);
    }
    // A storage whose client restores a session the stand-in knows.
    KRSkyDriveCloudStorage &signedInStorage()
    {
        // Token and user name must be stored before the constructor runs, because the new storage
        // is expected to be configured at once, without a sign-in. No access token exists yet, so
        // the first request has to wait for a refresh.
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(
            standIn.issueRefreshToken(), OneDriveAPIClient::RefreshTokenKey);
        platform::UserDefaults::standard().setObject(QStringLiteral("Jane Doe"), KRSkyDriveCloudStorage::UserNameKey);
        storage = std::make_unique<KRSkyDriveCloudStorage>();
        EXPECT_TRUE(storage->isConfigured());
        return *storage;
    }
    // Both conditions are needed: an operation can run without a current item, as the background
    // listing of subfolders does, and an item can be current while no operation is listed.
    bool waitIdle()
    {
        return testsupport::waitUntil(
            [&] { return !storage->currentlyDownloadedItem() && storage->oneDriveOperations().isEmpty(); });
    }
    // Lists the root and then waits for the background loader as well, so that a test which holds
    // responses afterwards counts only its own requests.
    MPCloudStorageFolderPtr listedRoot()
    {
        const MPCloudStorageFolderPtr root = storage->rootItem();
        root->downloadItem();
        EXPECT_TRUE(testsupport::waitUntil([&] { return root->isDownloaded(); }));
        EXPECT_TRUE(waitIdle());
        return root;
    }

    testsupport::OneDriveServiceStandIn standIn;
    std::unique_ptr<KRSkyDriveCloudStorage> storage;
};

} // namespace

TEST_F(SkyDriveStorageTest, RootSubfolderAndFileUseTheirRESTPathsWithTheBearerToken)
{
    standIn.addFolder("folder.1", "Reports");
    standIn.addFile("file.1", "plan.pdf", "%PDF-1.4 plan");
    // Placed inside folder.1, so it must not appear among the root's children below.
    standIn.addFile("file.2", "memo.pdf", "%PDF-1.4 memo", "folder.1");
    KRSkyDriveCloudStorage &drive = signedInStorage();
    EXPECT_EQ(drive.oneDriveScopes(),
        QStringList({ "wl.signin", "wl.basic", "wl.skydrive", "wl.offline_access", "wl.emails" }));
    const MPCloudStorageFolderPtr root = listedRoot();
    EXPECT_EQ(root->name(), "SkyDrive");
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "folder.1", "file.1" }));
    const MPCloudStorageItemPtr file = root->childWithID("file.1");
    file->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return file->isDownloaded(); }));
    EXPECT_EQ(testsupport::readFile(file->document()->downloadedFile()->path()), QByteArray("%PDF-1.4 plan"));
    ASSERT_TRUE(waitIdle());

    // Each path as the service saw it (the background loader lists the subfolder too).
    const QStringList log = standIn.apiLog();
    // Paths are the item's ID plus a suffix: the root's ID "me/skydrive" gives
    // "me/skydrive/files", and "file.1" gives "file.1/content".
    EXPECT_TRUE(log.contains("GET me/skydrive/files"));
    EXPECT_TRUE(log.contains("GET folder.1/files"));
    EXPECT_TRUE(log.contains("GET file.1/content"));
    const QString bearer = "Bearer " + standIn.issuedAccessTokens().last();
    for (const testsupport::HttpRequest &request : standIn.server().requests()) {
        // Token requests reach the same server but carry no bearer token, so the check is limited
        // to the API's path prefix.
        if (request.path().startsWith("/v5.0/")) {
            EXPECT_EQ(request.header("Authorization"), bearer.toUtf8()) << request.target.constData();
        }
    }
    // The session's new refresh token went to the credentials store.
    EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(OneDriveAPIClient::RefreshTokenKey),
        drive.oneDriveClient().session().refreshToken());
}

TEST_F(SkyDriveStorageTest, AListingReplacesTheChildrenAndAnEmptyOneEmptiesTheFolder)
{
    // No session is needed, since the replies are handed to the folder directly.
    storage = std::make_unique<KRSkyDriveCloudStorage>();
    const MPCloudStorageFolderPtr root = storage->rootItem();
    // The file comes first in the reply, yet "b" is expected before "a": the album counts as a
    // folder, and folders are placed ahead of files.
    const QJsonObject two { { "data",
        QJsonArray { QJsonObject { { "id", "a" }, { "name", "a.pdf" }, { "type", "file" } },
            QJsonObject { { "id", "b" }, { "name", "B" }, { "type", "album" } } } } };
    struct Case
    {
        const char *what;
        QJsonObject reply;
        QStringList children;
    };
    // The cases run in order on the same folder. The second reply has no "data" and must leave the
    // children of the first in place; the third has an empty "data" and must remove them.
    const QList<Case> cases {
        { "a listing", two, { "b", "a" } },
        { "the folder's own record", QJsonObject { { "id", "me/skydrive" }, { "name", "SkyDrive" }, { "type", "folder" } },
            { "b", "a" } },
        { "an empty listing", QJsonObject { { "data", QJsonArray() } }, {} },
    };
    for (const Case &c : cases) {
        root->updateWithMetadata(KRSkyDriveMetadata::metadataWithRawObject(c.reply));
        EXPECT_EQ(cloudtest::idsOf(root->children()), c.children) << c.what;
        // The listing reply carries only "data": the folder keeps its own entries.
        EXPECT_EQ(root->ID(), "me/skydrive") << c.what;
        // The listing path is built from the ID, so a reply that wiped the ID would also break the
        // next listing.
        EXPECT_EQ(static_cast<KRSkyDriveCloudStorageFolder *>(root.get())->filesPath(), "me/skydrive/files");
    }
}

TEST_F(SkyDriveStorageTest, FileSizesAndTypesAndAModifiedFolderNeedsAnUpdate)
{
    storage = std::make_unique<KRSkyDriveCloudStorage>();
    struct Case
    {
        QJsonObject record;
        qint64 size;
        QString MIMEType;
    };
    // A size of 10 is kept, while 0 and a missing size both become -1. The records name no MIME
    // type, so it follows from the file name: "b.png" gives image/png even though the record's
    // type is "photo".
    const QList<Case> cases {
        { { { "id", "1" }, { "name", "a.pdf" }, { "type", "file" }, { "size", 10 } }, 10, "application/pdf" },
        { { { "id", "2" }, { "name", "empty.pdf" }, { "type", "file" }, { "size", 0 } }, -1, "application/pdf" },
        { { { "id", "3" }, { "name", "b.png" }, { "type", "photo" } }, -1, "image/png" },
    };
    for (const Case &c : cases) {
        const MPCloudStorageItemPtr item = storage->cloudStorageItemForMetadata(KRSkyDriveMetadata::metadataWithRawObject(c.record));
        auto *file = dynamic_cast<KRSkyDriveCloudStorageFile *>(item.get());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), c.size) << file->name().toStdString();
        EXPECT_EQ(file->MIMEType(), c.MIMEType);
        EXPECT_EQ(file->downloadPath(), c.record.value("id").toString() + "/content");
    }

    const MPCloudStorageItemPtr folder = storage->cloudStorageItemForMetadata(KRSkyDriveMetadata::metadataWithRawObject(
        { { "id", "f" }, { "name", "F" }, { "type", "folder" }, { "updated_time", "2026-12-01T10:00:00+0000" } }));
    ASSERT_TRUE(folder && folder->container());
    // Marked as downloaded by hand, so that the updates below decide whether the folder needs
    // listing again.
    folder->setDownloaded(true);
    // The same modification time as before, so the listing is still current.
    folder->updateWithMetadata(KRSkyDriveMetadata::metadataWithRawObject(
        { { "id", "f" }, { "name", "F" }, { "type", "folder" }, { "updated_time", "2026-12-01T10:00:00+0000" } }));
    EXPECT_FALSE(folder->needsUpdate());
    // One day later than the time already known, which makes the downloaded listing out of date.
    folder->updateWithMetadata(KRSkyDriveMetadata::metadataWithRawObject(
        { { "id", "f" }, { "name", "F" }, { "type", "folder" }, { "updated_time", "2026-12-02T10:00:00+0000" } }));
    EXPECT_TRUE(folder->needsUpdate());
}

TEST(KRSkyDriveUserNameTest, TheNameElseTheFirstUsableAddress)
{
    struct Case
    {
        QJsonObject me;
        QString name;
    };
    // A usable name wins over the addresses. An empty name, a number as name and a null address
    // are passed over: the third case therefore ends at "account". "preferred" goes before
    // "account", and "personal" before "business". When "emails" is an array and not an object,
    // nothing is found.
    const QList<Case> cases {
        { { { "name", "Jane" }, { "emails", QJsonObject { { "preferred", "p@example.org" } } } }, "Jane" },
        { { { "emails", QJsonObject { { "preferred", "p@example.org" }, { "account", "a@example.org" } } } }, "p@example.org" },
        { { { "name", "" }, { "emails", QJsonObject { { "preferred", QJsonValue::Null }, { "account", "a@example.org" } } } },
            "a@example.org" },
        { { { "name", 7 }, { "emails", QJsonObject { { "personal", "x@example.org" }, { "business", "b@example.org" } } } },
            "x@example.org" },
        { { { "emails", QJsonObject { { "business", "b@example.org" } } } }, "b@example.org" },
        { { { "emails", QJsonArray { "p@example.org" } } }, "" },
        { {}, "" },
    };
    for (const Case &c : cases) {
        const QString found = KRSkyDriveCloudStorage::accountUserNameFromUserInfo(c.me);
        EXPECT_EQ(found, c.name);
        // Checked separately because Qt treats a null string and an empty one as equal, so the
        // comparison above would not notice a null result.
        EXPECT_FALSE(found.isNull());
    }
}

TEST_F(SkyDriveStorageTest, SignInThroughTheBrowserStoresTheSessionAndTheUserName)
{
    testsupport::RecordingInterface interface;
    // The record has no name, so the user name must come from the preferred address.
    standIn.setMe(QJsonObject { { "id", "1" }, { "emails", QJsonObject { { "preferred", "jane@example.org" } } } });
    storage = std::make_unique<KRSkyDriveCloudStorage>();
    EXPECT_FALSE(storage->isConfigured());
    SkyDriveRecordingIssuer issuer;
    storage->configureWithIssuer(&issuer);
    EXPECT_TRUE(storage->isConfigurationStarted());
    // The sign-in opens its page through the interface, which records the URL and lets the test
    // play the browser.
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    const QUrlQuery asked(interface.openedUrls[0]);
    // The scopes are separated by spaces, which are encoded inside a URL; full decoding restores
    // them for the comparison.
    EXPECT_EQ(asked.queryItemValue("scope", QUrl::FullyDecoded), "wl.signin wl.basic wl.skydrive wl.offline_access wl.emails");
    EXPECT_EQ(asked.queryItemValue("client_id"), KRSkyDriveCloudStorage::ClientID);

    const QUrl back = standIn.browserRedirectFor(interface.openedUrls[0]);
    ASSERT_FALSE(back.isEmpty()) << standIn.lastRefusal().toStdString();
    EXPECT_EQ(skyDriveVisit(back), 200);
    // The name comes from the user record, which is fetched with the new session, so it arrives
    // later than the answer to the browser. Once it is there, the checks below need no further
    // waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storage->userName() == "jane@example.org"; }));
    EXPECT_EQ(issuer.finished, 1);
    EXPECT_FALSE(storage->isConfigurationStarted());
    EXPECT_TRUE(storage->isConfigured());
    EXPECT_EQ(storage->account()->accountIdentifier(), "jane@example.org");
    EXPECT_EQ(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(OneDriveAPIClient::RefreshTokenKey),
        storage->oneDriveClient().session().refreshToken());
    // The same answer again is not taken.
    EXPECT_EQ(skyDriveVisit(back), 0);
}

TEST_F(SkyDriveStorageTest, ACancelledSignInShowsNoAlertAndARefusedOneDoes)
{
    testsupport::RecordingInterface interface;
    testsupport::ScopedRecordingAnalytics analytics;
    storage = std::make_unique<KRSkyDriveCloudStorage>();
    SkyDriveRecordingIssuer issuer;
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(storage->signInController());
    // Takes effect at once, so the issuer and the alerts are checked without waiting.
    storage->signInController()->cancel();
    EXPECT_EQ(issuer.cancelled, 1);
    EXPECT_FALSE(storage->isConfigurationStarted());
    EXPECT_TRUE(interface.alerts.empty());

    // A new sign-in starts; the user refuses the service's page this time.
    storage->configureWithIssuer(&issuer);
    // The first URL belongs to the cancelled attempt; the refusal below has to answer the second
    // one.
    ASSERT_EQ(interface.openedUrls.size(), 2u);
    const QUrl back = standIn.browserRedirectFor(interface.openedUrls[1], true);
    // The browser still gets a normal page after a refusal; the failure shows in the storage, not
    // in this status.
    EXPECT_EQ(skyDriveVisit(back), 200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !storage->isConfigurationStarted(); }));
    // The issuer is told of a cancellation in both cases, so the alert and the analytics line are
    // what set a refusal apart.
    EXPECT_EQ(issuer.cancelled, 2);
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToOneDrive"));
    EXPECT_TRUE(analytics.lines().contains("screen /settings/cloud/add/error-skydrive"));
    EXPECT_FALSE(storage->isConfigured());
}

TEST_F(SkyDriveStorageTest, WithoutANetworkTheSignInEndsWithTheAlertAndNoBrowser)
{
    testsupport::RecordingInterface interface;
    testsupport::ScopedRecordingAnalytics analytics;
    // Must be in place before the sign-in starts, and stays in force until the end of the test.
    platform::ScopedReachabilitySource noNetwork(0);
    storage = std::make_unique<KRSkyDriveCloudStorage>();
    SkyDriveRecordingIssuer issuer;
    // The whole outcome is there when this call returns: no page opened, the issuer told, and no
    // controller left over.
    storage->configureWithIssuer(&issuer);
    EXPECT_TRUE(interface.openedUrls.empty());
    EXPECT_EQ(issuer.cancelled, 1);
    EXPECT_FALSE(storage->isConfigurationStarted());
    EXPECT_FALSE(storage->signInController());
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToOneDrive"));
    // Two missing translations would satisfy the comparison above, so the title is also required
    // to hold text.
    EXPECT_FALSE(interface.alerts[0].title.isEmpty());
    EXPECT_TRUE(analytics.lines().contains("screen /settings/cloud/add/error-skydrive"));
    EXPECT_FALSE(storage->isConfigured());
}

TEST_F(SkyDriveStorageTest, AnInvalidGrantSignsOutAfterTheFailureIsReported)
{
    KRSkyDriveCloudStorage &drive = signedInStorage();
    // Set while the restored session still has no access token, so the root's listing is what
    // triggers the refused refresh.
    standIn.setRefreshRefused(true);
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    const MPCloudStorageFolderPtr root = drive.rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
    // The error keeps the service's own code, and it is marked as not worth retrying because the
    // stored token is no longer accepted.
    EXPECT_EQ(recorder.errors.first()->userInfo().value("error").toString(), "invalid_grant");
    EXPECT_TRUE(recorder.errors.first()->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
    EXPECT_FALSE(drive.isConfigured());
    EXPECT_TRUE(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(OneDriveAPIClient::RefreshTokenKey).isEmpty());
    // The recorder is local to this test while the storage lives until TearDown, so it has to be
    // taken off the delegates here.
    drive.removeDelegate(&recorder);
}

// Signing out while the session is being renewed: the renewal's answer is dropped, so the account
// does not come back and no token returns to the keychain; the listing that waited for it ends.
TEST_F(SkyDriveStorageTest, SigningOutDuringATokenRefreshDropsTheRefreshedToken)
{
    KRSkyDriveCloudStorage &drive = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    // Taken as a baseline, so that the wait below recognises a new token request by the count
    // going up.
    const qsizetype tokenRequestsBefore = standIn.tokenRequests().size();
    standIn.server().setHoldResponses(true);
    // The restored session has no access token yet: the listing waits for the refresh.
    drive.rootItem()->downloadItem();
    // Both conditions together show that the refresh has reached the service and that its answer
    // is held back, so the sign-out falls in the middle of it.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return standIn.tokenRequests().size() > tokenRequestsBefore && standIn.server().heldCount() == 1; }));
    ASSERT_TRUE(drive.oneDriveClient().session().isRefreshing());
    drive.invalidateConfiguration();
    // Holding is switched off before the release, so that a request sent in reaction to the
    // released answers is not held in turn.
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.errors.isEmpty(); }));
    ASSERT_TRUE(waitIdle());
    testsupport::flushMainQueue();

    // The waiting listing fails once; the flush above would have delivered a second report.
    EXPECT_EQ(recorder.errors.size(), 1);
    EXPECT_FALSE(drive.isConfigured());
    EXPECT_TRUE(drive.oneDriveClient().session().accessToken().isEmpty());
    EXPECT_TRUE(drive.oneDriveClient().session().refreshToken().isEmpty());
    EXPECT_TRUE(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(OneDriveAPIClient::RefreshTokenKey).isEmpty());
    // No request went out with a token after the sign-out.
    EXPECT_FALSE(standIn.apiLog().join(' ').contains("files")) << standIn.apiLog().join(", ").toStdString();
    drive.removeDelegate(&recorder);
}

TEST_F(SkyDriveStorageTest, EachReplyGoesToItsOwnItemAndAFailedMeFailsNoDownload)
{
    standIn.addFile("file.1", "plan.pdf", "%PDF-1.4 plan");
    standIn.addFile("file.2", "other.pdf", "%PDF-1.4 other");
    KRSkyDriveCloudStorage &drive = signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();
    const MPCloudStorageItemPtr plan = root->childWithID("file.1");
    const MPCloudStorageItemPtr other = root->childWithID("file.2");
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);

    // "me" fails while a download runs, and a reply for another file arrives meanwhile.
    standIn.failNext("me", { 500, R"({"error":{"code":"server_error"}})" });
    // From here on answers pile up, which puts all three requests below under way at the same time
    // whatever their speed.
    standIn.server().setHoldResponses(true);
    const OneDriveOperationPtr me = drive.oneDriveClient().getWithPath("me", &drive, "me");
    // Operations created directly on the client are added to the storage by hand, so that waiting
    // for an empty operation list covers them too.
    drive.addOneDriveOperation(me);
    plan->downloadItem();
    const OneDriveOperationPtr stray = drive.oneDriveClient().downloadFromPath("file.2/content", &drive, "load-file-content");
    // The operation names its own item while file.1 is the current download. A storage that
    // credited replies to the current item would give the wrong file its content.
    stray->item = other;
    drive.addOneDriveOperation(stray);
    // The three are the "me" request, the content of file.1 and the stray content of file.2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 3; }));
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->isDownloaded() && drive.oneDriveOperations().isEmpty(); }));

    // A single line means that neither the failed "me" nor the stray reply was reported to the
    // delegates as a download or a failure.
    EXPECT_EQ(recorder.lines, QStringList({ "downloaded file.1" }));
    EXPECT_FALSE(other->isDownloaded());
    EXPECT_TRUE(drive.isConfigured());
    drive.removeDelegate(&recorder);
}

// Signing out while a listing or a file is being answered: the client stays, so the answer still
// ends the download, and the storage is free for the next one (which fails, signed out).
TEST_F(SkyDriveStorageTest, SigningOutWhileAnAnswerIsUnderWayStillEndsTheDownload)
{
    standIn.addFile("file.1", "plan.pdf", "%PDF-1.4 plan");
    standIn.addFile("file.2", "other.pdf", "%PDF-1.4 other");
    KRSkyDriveCloudStorage &drive = signedInStorage();
    const MPCloudStorageFolderPtr root = listedRoot();
    const MPCloudStorageItemPtr plan = root->childWithID("file.1");
    const MPCloudStorageItemPtr other = root->childWithID("file.2");
    ASSERT_TRUE(plan && other);
    cloudtest::StorageEventsRecorder recorder;
    drive.addDelegate(&recorder);
    standIn.server().setHoldResponses(true);
    plan->downloadItem();
    // A count of one is exact because listedRoot() waited for the background loader before
    // responses were held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    drive.invalidateConfiguration();
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(waitIdle());
    testsupport::flushMainQueue();
    // The download must end once and only once: no line would mean a storage stuck on its item,
    // and two a double report.
    EXPECT_EQ(recorder.lines.size(), 1) << recorder.lines.join(", ").toStdString();
    // A failure line ends with its code, as "failed file.2 -1" below does, so ending in "file.1"
    // rules that form out. value(0) gives an empty string when the list is empty, which fails the
    // check without a crash.
    EXPECT_TRUE(recorder.lines.value(0).endsWith("file.1")) << recorder.lines.join(", ").toStdString();

    recorder.lines.clear();
    // Shows that the first item no longer occupies the storage: this download is taken up and
    // fails with code -1, as there is no session any more.
    other->downloadItem();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(recorder.lines, QStringList({ "failed file.2 -1" }));
    drive.removeDelegate(&recorder);
}
