#include "../CloudStorageTestRecorders.h"

#include "MainQueue.h"
#include "SocialGraphStandIn.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "platform/Device.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray facebookTestPng(int width, int height, const QString &)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts how a sign-in ended. It offers no root controller, so the storage has to manage without
// one. In these tests finished goes up after a completed sign-in, and cancelled when the alert of
// a failed one is dismissed.
class FacebookRecordingIssuer : public MPModalOperationIssuer
{
public:
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return nullptr; }
    void modalOperationDidFinish() override { ++finished; }
    void modalOperationDidCancel() override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
};

// Asks the keychain directly and not the session, so a test sees what was really stored. A missing
// item comes back as an empty string.
QString facebookStoredToken()
{
    QVariant result;
    const QVariantMap query { { platform::kSecClass, platform::kSecClassGenericPassword },
        { platform::kSecAttrService, platform::SocialGraph::KeychainService },
        { platform::kSecAttrAccount, platform::SocialGraph::KeychainAccount }, { platform::kSecReturnData, true } };
    return platform::SecItemCopyMatching(query, &result) == platform::errSecSuccess ? QString::fromUtf8(result.toByteArray())
                                                                                    : QString();
}

class FacebookStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        defaults.removeObjectForKey(KRFacebookCloudStorage::UserInfoKey);
        // The token has to be gone before the storage is created further down, or the storage
        // would find it and start signed in.
        platform::SocialGraphSession(KRFacebookCloudStorage::permissions()).closeAndClearTokenInformation();
        standIn.setImageMaker(facebookTestPng);
        platform::Device::current().setMainScreen(QSizeF(320, 480), 2.0);
        storage = std::make_unique<KRFacebookCloudStorage>();
        // Nothing is really opened: the address is kept for the test to answer, and true reports
        // success to the storage.
        storage->setURLOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        storage->addDelegate(&events);
    }
    void TearDown() override
    {
        // This needs a storage to exist, so a test that releases its storage must put another in
        // its place. The flush then runs work queued before the reset, while the fixture's
        // recorders are still there.
        storage->removeDelegate(&events);
        storage.reset();
        testsupport::flushMainQueue();
        platform::SocialGraphSession(KRFacebookCloudStorage::permissions()).closeAndClearTokenInformation();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(KRFacebookCloudStorage::UserInfoKey);
    }
    // An ASSERT returns from this helper alone and does not stop the test that called it.
    // isConfigured is true as soon as the return is handled, while the user record arrives later
    // from the server, hence the wait.
    void signIn()
    {
        storage->configureWithIssuer(&issuer);
        ASSERT_FALSE(opened.isEmpty());
        ASSERT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(opened.last()), QString()));
        ASSERT_TRUE(storage->isConfigured());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !storage->user().isEmpty(); }));
    }
    // The id and type are given by hand, so the root need not be listed first. The cast gives null
    // for an item that is no folder.
    MPCloudStorageFolderPtr album(const QString &id)
    {
        const auto metadata = std::make_shared<KRFacebookAlbumsMetadata>(QJsonObject { { "id", id }, { "type", "normal" } });
        return std::dynamic_pointer_cast<MPCloudStorageFolder>(storage->cloudStorageItemForMetadata(metadata));
    }
    // True means that the download has ended, not that it succeeded: the failure test relies on
    // this and looks at events.errors. The flush delivers what the end of the download left on the
    // main queue.
    bool listed(const MPCloudStorageItemPtr &item)
    {
        item->downloadItem();
        return testsupport::waitUntil([&] { return !storage->currentlyDownloadedItem(); }) && testsupport::flushMainQueue();
    }

    testsupport::SocialGraphStandIn standIn;
    std::unique_ptr<KRFacebookCloudStorage> storage;
    // Being declared after storage, issuer and events are destroyed before it, so TearDown has to
    // release the storage first.
    FacebookRecordingIssuer issuer;
    cloudtest::StorageEventsRecorder events;
    QList<QUrl> opened;
};

} // namespace

TEST_F(FacebookStorageTest, SignInReturnIsTakenOnlyForItsOwnStartedSignIn)
{
    const QUrl scheme(QStringLiteral("fb%1://authorize#access_token=stolen&state=x").arg(testsupport::SocialGraphStandIn::AppID));
    EXPECT_FALSE(storage->handleOpenURL(scheme, QString())) << "no sign-in started";

    storage->configureWithIssuer(&issuer);
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery page(opened.first());
    EXPECT_EQ(page.queryItemValue("client_id"), testsupport::SocialGraphStandIn::AppID);
    EXPECT_EQ(page.queryItemValue("scope"), "user_photos");
    // The redirect's scheme is fb followed by the application's id. FullyDecoded undoes the
    // percent-encoding, so it compares as plain text.
    EXPECT_EQ(page.queryItemValue("redirect_uri", QUrl::FullyDecoded), "fb777000111://authorize");
    const QUrl good = standIn.browserReturnFor(opened.first());

    struct Case
    {
        const char *what;
        QUrl url;
    };
    QUrl wrongState = good;
    wrongState.setFragment(QStringLiteral("access_token=stolen&state=0123"));
    QUrl noState = good;
    noState.setFragment(QStringLiteral("access_token=stolen"));
    QUrl otherScheme = good;
    otherScheme.setScheme(QStringLiteral("fb123"));
    QUrl otherHost = good;
    otherHost.setHost(QStringLiteral("elsewhere"));
    // The refused returns come before the good one because a sign-in accepts a single return. They
    // must also leave it pending: the good address is taken right after them without a new
    // configureWithIssuer.
    for (const Case &refused : { Case { "another state", wrongState }, Case { "no state", noState },
             Case { "another application's scheme", otherScheme }, Case { "another host", otherHost } }) {
        SCOPED_TRACE(refused.what);
        EXPECT_FALSE(storage->handleOpenURL(refused.url, QString()));
        EXPECT_FALSE(storage->isConfigured());
    }

    EXPECT_TRUE(storage->handleOpenURL(good, QString()));
    EXPECT_TRUE(storage->isConfigured());
    EXPECT_EQ(issuer.finished, 1);
    EXPECT_FALSE(storage->handleOpenURL(good, QString())) << "a return is taken once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !storage->user().isEmpty(); }));
    EXPECT_EQ(storage->account()->accountIdentifier(), "Jane Doe");
    // The token lives in the keychain only; the defaults keep the user record.
    const QString token = QUrlQuery(good.fragment()).queryItemValue("access_token");
    EXPECT_EQ(facebookStoredToken(), token);
    EXPECT_EQ(platform::UserDefaults::standard().dictionaryForKey(KRFacebookCloudStorage::UserInfoKey).value("name").toString(), "Jane Doe");
    for (const QString &key : platform::UserDefaults::standard().dictionaryRepresentation().keys())
        EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(key).toString().contains(token)) << key.toStdString();

    // A new start finds the stored token and opens without any page.
    storage.reset();
    storage = std::make_unique<KRFacebookCloudStorage>();
    EXPECT_TRUE(storage->isConfigured());
    EXPECT_EQ(storage->user().value("name").toString(), "Jane Doe");

    // Signing out has to clear both places, the token in the keychain and the user record in the
    // defaults, or the next storage would find them again.
    storage->invalidateConfiguration();
    EXPECT_FALSE(storage->isConfigured());
    EXPECT_TRUE(facebookStoredToken().isEmpty());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(KRFacebookCloudStorage::UserInfoKey).isValid());
}

TEST_F(FacebookStorageTest, ASecondFailedSignInShowsNoSecondAlert)
{
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(opened.last(), true), QString()));
    EXPECT_FALSE(storage->isConfigured());
    QPointer<KRDismissableAlertView> first = storage->errorAlertView();
    ASSERT_TRUE(first);

    storage->configureWithIssuer(&issuer);
    ASSERT_EQ(opened.size(), 2);
    ASSERT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(opened.last(), true), QString()));
    // The alert of the first failure is still up and is kept, so two failures share one alert. The
    // issuer hears nothing until it is dismissed, and is then told once, not twice.
    EXPECT_EQ(storage->errorAlertView(), first.data());
    EXPECT_EQ(issuer.cancelled, 0);

    first->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(issuer.cancelled, 1);
    EXPECT_FALSE(storage->errorAlertView());
}

TEST_F(FacebookStorageTest, AStorageGoneBeforeItsSignInAlertIsDismissedLeavesTheAlertHarmless)
{
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(storage->handleOpenURL(standIn.browserReturnFor(opened.last(), true), QString()));
    QPointer<KRDismissableAlertView> alert = storage->errorAlertView();
    ASSERT_TRUE(alert);
    storage->removeDelegate(&events);
    // The alert outlives the storage here. Dismissing it must not reach the issuer through the
    // released storage, so cancelled stays 0.
    storage.reset();
    alert->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(issuer.cancelled, 0);
    // TearDown calls removeDelegate on the storage, so there has to be one again.
    storage = std::make_unique<KRFacebookCloudStorage>();
    storage->addDelegate(&events);
}

TEST_F(FacebookStorageTest, AlbumsAreReadPageByPage)
{
    struct Case
    {
        const char *what;
        int photos;
        // What the album claims to hold, apart from the photos it really has. With -1 it gives no
        // count, and then one page is read and no more.
        int declaredCount;
        QStringList requests;
        int children;
    };
    // At 25 a page, 60 photos take the offsets 0, 25 and 50 and give 25 + 25 + 10. An album that
    // claims 60 but has 25 answers offset 25 with nothing, which ends the reading; otherwise the
    // same offset would be asked for again and again. An empty album is still asked for its photos
    // once.
    const Case cases[] = {
        { "60 photos, 25 a page", 60, -2, { "/a1", "/a1/photos", "/a1/photos?offset=25", "/a1/photos?offset=50" }, 60 },
        { "a page that adds nothing", 25, 60, { "/a1", "/a1/photos", "/a1/photos?offset=25" }, 25 },
        { "no count", 60, -1, { "/a1", "/a1/photos" }, 25 },
        { "an empty album", 0, -2, { "/a1", "/a1/photos" }, 0 },
    };
    signIn();
    for (const Case &paging : cases) {
        SCOPED_TRACE(paging.what);
        // A server for each case means a fresh log, so the requests of one case do not show up in
        // the next.
        testsupport::SocialGraphStandIn pages;
        pages.issueToken();
        pages.addAlbum("a1", "Trip", paging.photos, paging.declaredCount);
        const QVariantMap values = pages.defaults();
        // Points the storage at this case's server, which has to happen before the new sign-in
        // below.
        platform::UserDefaults::standard().setObject(values.value("FacebookGraphURL"), "FacebookGraphURL");
        // The stand-in's token is the one the session holds.
        storage->invalidateConfiguration();
        opened.clear();
        storage->configureWithIssuer(&issuer);
        ASSERT_TRUE(storage->handleOpenURL(pages.browserReturnFor(opened.last()), QString()));

        const MPCloudStorageFolderPtr folder = album("a1");
        ASSERT_TRUE(listed(folder));
        QStringList log = pages.graphLog();
        // The sign-in above does not wait for the user record, so its /me request can land at any
        // place in the log. It is taken out before the order is compared.
        log.removeAll("/me");
        EXPECT_EQ(log, paging.requests);
        EXPECT_EQ(folder->children().size(), paging.children);
        EXPECT_TRUE(folder->isDownloaded());
        EXPECT_EQ(events.errors.size(), 0);
    }
}

TEST_F(FacebookStorageTest, AnAnswerReplacedByANewerRequestIsIgnored)
{
    signIn();
    standIn.addAlbum("a1", "Trip", 3);
    standIn.addAlbum("a2", "Home", 2);
    // Held answers keep the first listing in flight while the second request is made. Waiting for
    // the count to reach 2 and then 3 makes sure one request has arrived before the next step is
    // taken.
    standIn.server().setHoldResponses(true);
    const MPCloudStorageFolderPtr root = storage->rootItem();
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().requestCount() == 2; }));
    // A newer request for the same listing replaces the one in flight.
    storage->sendRequestForItem(root, "/me/albums");
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().requestCount() == 3; }));
    // Both answers are let go together. If the older one were used as well, the root could get its
    // albums twice or report its end twice; two children and one downloaded event rule that out.
    standIn.server().releaseAll();
    standIn.server().setHoldResponses(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !storage->currentlyDownloadedItem(); }));
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_EQ(cloudtest::idsOf(root->children()).size(), 2);
    EXPECT_EQ(events.lines.count("downloaded "), 1);
    EXPECT_TRUE(events.errors.isEmpty());
}

TEST_F(FacebookStorageTest, FailedListingsEndWithAnError)
{
    struct Case
    {
        const char *what;
        bool signedIn;
        // With 0 no failure is planted, and the request takes its normal course.
        int status;
        QByteArray body;
        QString domain;
        qint64 code;
        int unretryable; // -1: not asked
        bool staysSignedIn;
    };
    const QString storageDomain = KRFacebookCloudStorage::StorageErrorDomain;
    // Of the two 400 answers, the OAuthException ends the sign-in and cannot be retried, while the
    // GraphMethodException leaves it in place. Of the two 200 answers, an array instead of an
    // object is error 1 of the graph, and an object without data is the storage's own -3.
    const Case cases[] = {
        // The framework refuses a signed-out storage's listing before asking the storage.
        { "signed out", false, 0, {}, MPCloudStorage::ErrorDomain, -1, -1, false },
        { "an OAuth refusal", true, 400, R"({"error":{"type":"OAuthException","message":"Gone."}})", storageDomain, -2, 1, false },
        { "another refusal", true, 400, R"({"error":{"type":"GraphMethodException"}})", platform::SocialGraph::ErrorDomain, 5, 0, true },
        { "a server failure", true, 500, "{}", platform::SocialGraph::ErrorDomain, 5, 0, true },
        { "an answer that is no object", true, 200, "[1,2]", platform::SocialGraph::ErrorDomain, 1, 0, true },
        { "an answer that lists nothing", true, 200, R"({"id":"x"})", storageDomain, -3, 0, true },
    };
    for (const Case &failing : cases) {
        SCOPED_TRACE(failing.what);
        events.errors.clear();
        // The sign-in carries over from row to row. The first row is signed out, so the OAuth row
        // signs in; that row ends signed out, so the next one signs in again and the rest reuse
        // its session.
        if (failing.signedIn && !storage->isConfigured()) {
            opened.clear();
            signIn();
        }
        if (!failing.signedIn)
            storage->invalidateConfiguration();
        // Planted after signIn and for this path, so the sign-in's own /me request is not hit by
        // it.
        if (failing.status)
            standIn.failNext("/me/albums", { failing.status, failing.body });
        const MPCloudStorageFolderPtr root = storage->rootItem();
        ASSERT_TRUE(listed(root));
        // Exactly one error: a failure must neither pass in silence nor be reported twice.
        ASSERT_EQ(events.errors.size(), 1);
        const platform::ErrorPtr error = events.errors.first();
        EXPECT_EQ(error->domain(), failing.domain);
        EXPECT_EQ(error->code(), failing.code);
        if (failing.unretryable >= 0) {
            EXPECT_EQ(error->userInfo().value(MPCloudStorage::UnretryableKey).toBool(), bool(failing.unretryable));
        }
        EXPECT_EQ(storage->isConfigured(), failing.staysSignedIn);
        EXPECT_FALSE(storage->currentlyDownloadedItem()) << "the queue moves on";
    }
}

TEST_F(FacebookStorageTest, PhotosComeThroughTheImageProviderFromTheirLargestImage)
{
    signIn();
    standIn.addAlbum("a1", "Trip", 2);
    const MPCloudStorageFolderPtr folder = album("a1");
    ASSERT_TRUE(listed(folder));
    ASSERT_EQ(folder->children().size(), 2);
    const auto photo = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(folder->childWithID("a1-p01"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageSize(), QSizeF(960, 720));
    EXPECT_EQ(photo->MIMEType(), "image/png");
    ASSERT_TRUE(listed(photo));
    ASSERT_TRUE(photo->downloadedFile());
    EXPECT_EQ(testsupport::readFile(photo->downloadedFile()->path()), facebookTestPng(960, 720, {}));
    // A single entry means that neither the listing nor the download fetched a smaller size or the
    // other photo.
    EXPECT_EQ(standIn.imageLog(), QStringList({ "a1-p01-960.png" }));
}

TEST(FacebookMetadata, ImageChoiceTakesTheLargestThatFitsSearchingFromTheSmallest)
{
    // The size is written into the source, so the chosen address tells which entry was picked.
    const auto images = [](std::initializer_list<std::pair<int, int>> sizes) {
        QJsonArray list;
        for (const auto &[width, height] : sizes)
            list.append(QJsonObject { { "width", width }, { "height", height }, { "source", QStringLiteral("http://img/%1x%2").arg(width).arg(height) } });
        return list;
    };
    struct Case
    {
        const char *what;
        QJsonArray images;
        QString chosen;
    };
    // The preferred size is 160 by 160. Of 960x720, 320x240 and 130x98 just the last fits and is
    // taken, and 160x160 shows that the limit itself counts as fitting. When neither 1000x800 nor
    // 500x400 fits, the smaller one, last in the list, is the answer. An empty list gives an empty
    // string.
    const Case cases[] = {
        { "large to small", images({ { 960, 720 }, { 320, 240 }, { 130, 98 } }), "http://img/130x98" },
        { "height fits, then only the width", images({ { 200, 150 }, { 150, 200 }, { 100, 75 } }), "http://img/200x150" },
        { "all too large: the smallest", images({ { 1000, 800 }, { 500, 400 } }), "http://img/500x400" },
        { "an exact fit", images({ { 400, 300 }, { 160, 160 } }), "http://img/160x160" },
        { "no images", QJsonArray(), QString() },
    };
    for (const Case &choice : cases) {
        SCOPED_TRACE(choice.what);
        const KRFacebookMetadata photo(QJsonObject { { "id", "p" }, { "images", choice.images } });
        EXPECT_EQ(photo.pathToImageWithPreferredSize(QSizeF(160, 160)), choice.chosen);
        // An album answers for its last photo.
        const KRFacebookAlbumsMetadata album(QJsonObject { { "id", "a" },
            { "data", QJsonArray { QJsonObject { { "id", "q" } }, QJsonObject { { "id", "p" }, { "images", choice.images } } } } });
        // The first element, q, has no images, so an album that asked its first photo would come
        // back empty.
        EXPECT_EQ(album.pathToImageWithPreferredSize(QSizeF(160, 160)), choice.chosen);
    }
}

TEST(FacebookMetadata, ItemIDFromAStringOrAWholeNumberThatFitsSixtyFourBits)
{
    // The string id has 17 digits and lies above 2^53, where a double can no longer hold every
    // whole number, so it must pass through as text. -1e19 is below the 64-bit minimum of about
    // -9.2e18 and gives no id instead of an overflowed one.
    const struct
    {
        const char *what;
        QJsonValue id;
        QString itemID;
    } cases[] = {
        { "a string", QStringLiteral("10150146071791729"), QStringLiteral("10150146071791729") },
        { "a number", 1234567, QStringLiteral("1234567") },
        { "a negative number", -42, QStringLiteral("-42") },
        { "a number past 64 bits", 1e300, QString() },
        { "a negative number past 64 bits", -1e19, QString() },
        { "none", QJsonValue(), QString() },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(KRFacebookMetadata(QJsonObject { { "id", row.id } }).itemID(), row.itemID);
    }
}

TEST_F(FacebookStorageTest, DataElementsBecomeAlbumsOrPhotosAndAPhotoWithoutImagesHasNothing)
{
    // No signIn here: making items from metadata works on a signed-out storage. The element with a
    // type becomes an album, the one with just an id a photo.
    const KRFacebookAlbumsMetadata listing(QJsonObject { { "data",
        QJsonArray { QJsonObject { { "id", "a1" }, { "type", "normal" }, { "name", "Trip" } }, QJsonObject { { "id", "p1" } } } } });
    const auto children = listing.childrenMetadata();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 2);
    const auto albumItem = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFolder>(storage->cloudStorageItemForMetadata(children->at(0)));
    ASSERT_TRUE(albumItem);
    // An album has two addresses, its own and the one its photos are listed under. The paging test
    // sees them requested as /a1, then /a1/photos.
    EXPECT_EQ(albumItem->photosURL().path(), "/a1/photos");
    EXPECT_EQ(albumItem->URL().path(), "/a1");
    EXPECT_EQ(albumItem->name(), "Trip");
    const auto photo = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(storage->cloudStorageItemForMetadata(children->at(1)));
    ASSERT_TRUE(photo);
    // Without images there is no source to take an address, a size or a thumbnail from, so the
    // getters answer with empty values. A default QSizeF is the invalid size, not 0 by 0. The name
    // falls back to image.
    EXPECT_TRUE(photo->URL().isEmpty());
    EXPECT_EQ(photo->imageSize(), QSizeF());
    EXPECT_TRUE(photo->pathToThumbnailSource().isNull());
    EXPECT_TRUE(photo->thumbnail().isNull());
    EXPECT_EQ(photo->name(), "image");
    // Without metadata there is no item: the answer is null, so callers have to check it.
    EXPECT_FALSE(storage->cloudStorageItemForMetadata(nullptr));
}
