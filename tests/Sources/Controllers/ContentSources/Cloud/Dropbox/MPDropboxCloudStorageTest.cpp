/*
 * Drives the Dropbox storage, its records, change events and REST client against a local service,
 * and checks what reaches the screens, the settings and the credentials store. A typical test
 * fills the service with files, signs in by passing the browser's callback to the storage, lists
 * the root, and then starts downloads or change loads. Time and answers are under the test's
 * control: the manual clock decides when the sign-in times out, and held responses freeze a
 * request so that something else can happen first. Since downloads run one at a time and folders
 * are also listed in the background, tests that record events first wait until nothing is
 * downloading. Recorders are local objects, so they are removed as delegates before they go out of
 * scope.
 */
#include "DropboxStorageTestSupport.h"
#include "ui/DesktopSession.h"

#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxEvent.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/MPProgressView.h"
#include "Sources/ui/MPProgressViewController.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QtCore/QJsonArray>

#include <functional>

using dropboxtest::DropboxStorageTest;

namespace {

// Builds a record as the service would send it. A negative size leaves the "bytes" key out, while
// 0 is written, so an empty file and a file of unknown size stay distinct.
QJsonObject dropboxRecord(const QString &path, bool folder, qint64 bytes = -1)
{
    QJsonObject record { { "path", path }, { "is_dir", folder } };
    if (bytes >= 0)
        record.insert("bytes", bytes);
    return record;
}

} // namespace

// Pins the identity rule the rest of the storage leans on: IDs and parent IDs are lower case,
// while the file name and the URL keep the spelling of the record.
TEST(DropboxMetadataTest, RecordsAreIdentifiedByTheirLowerCasePathAndCarryChildrenOnlyFromAListing)
{
    struct Case
    {
        QJsonObject record;
        QString itemID;
        QString parentID;
        bool directory;
        // True when the record has a "contents" list. A folder without one has unknown children,
        // which is not the same as having none.
        bool hasChildren;
        QString filename;
    };
    QJsonObject listed = dropboxRecord("/Reports", true);
    // Two good children and one without a path, to show that a bad child is dropped without
    // spoiling the listing.
    listed.insert("contents",
        QJsonArray { dropboxRecord("/Reports/Q1.PDF", false, 10), dropboxRecord("/Reports/Old", true),
            QJsonObject { { "is_dir", false } } });
    // The root is the edge case: its ID is "/", its parent is a null string and its file name is
    // empty. For "/Trips/Rome/Map.png" the parent is everything before the last slash in lower
    // case, "/trips/rome".
    const QList<Case> cases {
        { dropboxRecord("/", true), "/", QString(), true, false, "" },
        { dropboxRecord("/Plan.PDF", false, 5), "/plan.pdf", "/", false, false, "Plan.PDF" },
        { dropboxRecord("/Trips/Rome/Map.png", false), "/trips/rome/map.png", "/trips/rome", false, false, "Map.png" },
        { listed, "/reports", "/", true, true, "Reports" },
    };
    for (const Case &c : cases) {
        const DropboxMetadataPtr metadata = DropboxMetadata::fromJson(c.record);
        // Stops here on a refused record, because the lines below dereference the pointer.
        ASSERT_TRUE(metadata) << c.itemID.toStdString();
        EXPECT_EQ(metadata->itemID(), c.itemID);
        EXPECT_EQ(metadata->parentID(), c.parentID) << c.itemID.toStdString();
        EXPECT_EQ(metadata->isDirectory(), c.directory) << c.itemID.toStdString();
        EXPECT_EQ(metadata->childrenMetadata().has_value(), c.hasChildren) << c.itemID.toStdString();
        EXPECT_EQ(metadata->filename(), c.filename);
        EXPECT_EQ(metadata->URL(), QUrl::fromLocalFile(c.record.value("path").toString()));
    }
    // The child without a path is left out.
    const auto children = *DropboxMetadata::fromJson(listed)->childrenMetadata();
    // Three contents went in and two come out. The size must hold before the children are read by
    // index.
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0]->itemID(), "/reports/q1.pdf");
    EXPECT_TRUE(children[1]->isDirectory());
    // A record needs a path, and the path must start at the root; otherwise there is no ID to file
    // it under and no metadata is made.
    EXPECT_FALSE(DropboxMetadata::fromJson(QJsonObject { { "is_dir", true } }));
    EXPECT_FALSE(DropboxMetadata::fromJson(dropboxRecord("relative/path", false)));
}

// Uses the storage fixture because the folder part needs a storage's proxy; the files are built
// without one.
TEST_F(DropboxStorageTest, FilesTakeSizeAndTypeFromTheRecordAndFoldersKeepChildrenWhenListedAlone)
{
    struct Case
    {
        QJsonObject record;
        qint64 size;
        QString MIMEType;
    };
    // Covers a known size, a size of 0 that must not be read as missing, and a missing size that
    // becomes -1. The type comes from the extension whatever its case, so "Beach.JPG" gives
    // "image/jpg" and "README" gives none.
    const QList<Case> cases {
        { dropboxRecord("/Plan.pdf", false, 2048), 2048, "application/pdf" },
        { dropboxRecord("/Photos/Beach.JPG", false, 0), 0, "image/jpg" },
        { dropboxRecord("/README", false), -1, QString() },
    };
    for (const Case &c : cases) {
        // No storage is passed, so name, size, type and URL have to come from the record alone.
        auto file = MPCloudStorageItem::itemWithMetadata<MPDropboxCloudStorageFile>(
            DropboxMetadata::fromJson(c.record), nullptr);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), c.size) << file->name().toStdString();
        EXPECT_EQ(file->MIMEType(), c.MIMEType) << file->name().toStdString();
        // The expected name is the last part of the path, so "/Photos/Beach.JPG" gives "Beach.JPG"
        // with its case kept.
        EXPECT_EQ(file->name(), c.record.value("path").toString().section('/', -1));
        EXPECT_EQ(file->URL().path(), c.record.value("path").toString());
    }
    QJsonObject listed = dropboxRecord("/Reports", true);
    listed.insert("contents",
        QJsonArray { dropboxRecord("/Reports/a.pdf", false, 1), dropboxRecord("/Reports/b.pdf", false, 1) });
    // Signed out: nothing goes to the service.
    auto folder = MPCloudStorageItem::itemWithMetadata<MPDropboxCloudStorageFolder>(
        DropboxMetadata::fromJson(listed), makeStorage().proxy());
    ASSERT_TRUE(folder);
    // The children in the record are enough to fill the folder; no download is started for them.
    EXPECT_EQ(folder->children().size(), 2);
    // A change record of the folder has no contents: the children stay.
    folder->updateWithMetadata(DropboxMetadata::fromJson(dropboxRecord("/reports", true)));
    // If the missing contents were read as an empty list, every change record of a folder would
    // empty it on screen. The name does follow the new record, from "Reports" to "reports".
    EXPECT_EQ(folder->children().size(), 2);
    EXPECT_EQ(folder->name(), "reports");
}

// An entry pairs a path with a record or with null, and the null is what marks a deletion.
TEST(DropboxEventTest, ARecordIsAChangeAndNoRecordRemovesTheLowerCasePath)
{
    struct Case
    {
        DropboxDeltaEntry entry;
        int type; // -1: no event
        QString itemID;
    };
    // The deletion comes in mixed case and has to be lowered to match the item's ID. The last
    // entry has no path, so there is nothing it could refer to and no event is made.
    const QList<Case> cases {
        { { "/reports/q1.pdf", DropboxMetadata::fromJson(dropboxRecord("/Reports/Q1.pdf", false, 3)) },
            KRCloudEvent::KRCloudEventTypeChanged, "/reports/q1.pdf" },
        { { "/reports", DropboxMetadata::fromJson(dropboxRecord("/Reports", true)) },
            KRCloudEvent::KRCloudEventTypeChanged, "/reports" },
        { { "/Old/Scan.PDF", nullptr }, KRCloudEvent::KRCloudEventTypeDeleted, "/old/scan.pdf" },
        { { QString(), nullptr }, -1, QString() },
    };
    for (const Case &c : cases) {
        const KRCloudEventPtr event = DropboxEvent::initWithDeltaEntry(c.entry);
        if (c.type < 0) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event) << c.itemID.toStdString();
        EXPECT_EQ(int(event->eventType()), c.type) << c.itemID.toStdString();
        EXPECT_EQ(event->itemID(), c.itemID);
        // A change hands its record on to the tree; a deletion has none to hand on.
        EXPECT_EQ(event->itemMetadata() != nullptr, c.entry.metadata != nullptr);
    }
    // The entry without a path sits between two good ones: three entries go in, two events come
    // out, and the entry after the bad one is still converted.
    EXPECT_EQ(
        MPDropboxCloudStorage::eventsFromDeltaEntries({ cases[0].entry, cases[3].entry, cases[2].entry }).size(), 2);
}

// Follows an account record from the service's dictionary to the settings and back, including
// values that cannot be represented.
TEST_F(DropboxStorageTest, AccountRecordsAreKeptInTheWireFormAndLoadBack)
{
    // The service sends the user ID as a number, but the storage handles it as text, so both
    // directions of the conversion are checked.
    const QVariantMap wire { { "uid", 4711 }, { "display_name", "Sam Reader" }, { "country", "DE" },
        { "referral_link", "https://dropbox.example/r" },
        { "quota_info", QVariantMap { { "normal", 10 }, { "shared", 2 }, { "quota", 100 } } } };
    const DropboxAccountInfoPtr info = DropboxAccountInfo::fromDictionary(wire);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userId(), "4711");
    const QVariantMap written = info->dictionaryRepresentation();
    EXPECT_EQ(written, wire);
    // The comparison above treats an int and a long long of equal value as the same, so the stored
    // type needs a check of its own.
    EXPECT_EQ(written.value("uid").typeId(), QMetaType::LongLong);
    // A property with no value is left out.
    EXPECT_EQ(DropboxAccountInfo::fromDictionary({ { "uid", "12" } })->dictionaryRepresentation(),
        QVariantMap({ { "uid", 12 } }));
    // Without a user ID there is no key to save or find the account by, so no record is made.
    EXPECT_FALSE(DropboxAccountInfo::fromDictionary({ { "display_name", "Nobody" } }));
    // Numbers past a 64-bit integer are no numbers of the account (the service's text is not
    // trusted to stay in range).
    const DropboxAccountInfoPtr huge = DropboxAccountInfo::fromDictionary({ { "uid", 6.6e41 },
        { "quota_info", QVariantMap { { "normal", 1024 }, { "quota", 6.6e41 }, { "shared", -1e19 } } } });
    // A signed 64-bit integer ends near 9.2e18. The ID 6.6e41 lies past that and counts as
    // missing, which refuses the whole record.
    EXPECT_FALSE(huge);
    const DropboxAccountInfoPtr bounded = DropboxAccountInfo::fromDictionary(
        { { "uid", 7 }, { "quota_info", QVariantMap { { "normal", 1024 }, { "quota", 6.6e41 }, { "shared", -1e19 } } } });
    // With a good ID the same quota is accepted in part: 1024 is kept, while 6.6e41 and -1e19 lie
    // outside the range on either side and are left without a value.
    ASSERT_TRUE(bounded && bounded->quota());
    EXPECT_EQ(bounded->quota()->normalConsumedBytes, 1024);
    EXPECT_FALSE(bounded->quota()->totalBytes);
    EXPECT_FALSE(bounded->quota()->sharedConsumedBytes);

    MPDropboxCloudStorage::updateAccountInfo(info, "4711");
    // An empty user ID saves nothing, which is why the list below holds one account and not two.
    MPDropboxCloudStorage::updateAccountInfo(DropboxAccountInfo::fromDictionary({ { "uid", 99 } }), "");
    const QVariantList saved
        = platform::UserDefaults::standard().arrayForKey(MPDropboxCloudStorage::SavedAccountInfosKey);
    // The first entry is read next, so the size has to hold before going on.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().toMap(), wire);
    ASSERT_TRUE(MPDropboxCloudStorage::accountInfoForUserId("4711"));
    EXPECT_EQ(MPDropboxCloudStorage::accountInfoForUserId("4711")->displayName(), "Sam Reader");
    // Passing null for a user removes that user's saved record.
    MPDropboxCloudStorage::updateAccountInfo(nullptr, "4711");
    EXPECT_FALSE(MPDropboxCloudStorage::accountInfoForUserId("4711"));
}

// The whole sign-in on the good path: page opened, callback taken, account loaded, issuer told,
// and the result found again by a later storage.
TEST_F(DropboxStorageTest, ACallbackLinkingANewUserCompletesTheSignInAndLoadsTheAccount)
{
    MPDropboxCloudStorage &dropbox = makeStorage();
    EXPECT_FALSE(dropbox.isConfigured());
    dropbox.configureWithIssuer(&issuer);
    EXPECT_TRUE(dropbox.isConfigurationStarted());
    EXPECT_TRUE(dropbox.isConfigurationInBackgroundMode());
    ASSERT_TRUE(dropbox.progressController());
    // The waiting view is placed in the screen that started the sign-in, on top of its content.
    EXPECT_EQ(dropbox.progressController()->view()->superview(), issuer.root->view());
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    const QUrlQuery page(interface.openedUrls[0]);
    EXPECT_EQ(page.queryItemValue("client_id"), testsupport::DropboxServiceStandIn::AppKey);
    // Full decoding is needed because the default form may leave encoded delimiters such as %3A
    // and %2F as they are, and the comparison with the plain address would fail.
    EXPECT_EQ(page.queryItemValue("redirect_uri", QUrl::FullyDecoded),
        "db-" + testsupport::DropboxServiceStandIn::AppKey + "://1/connect");

    // Plays the browser's part: the service is given the address of the last page opened and
    // returns the callback it would redirect to. An empty result means it refused the page, and
    // its reason is printed.
    const QUrl callback = browserCallback();
    ASSERT_FALSE(callback.isEmpty()) << standIn.lastRefusal().toStdString();
    EXPECT_TRUE(dropbox.handleAuthenticationCallbackURL(callback));
    // The callback only brings the token. The sign-in stays under way until the account request
    // has been answered.
    ASSERT_TRUE(waitForSignIn());

    EXPECT_EQ(issuer.lines, QStringList({ "finish" }));
    EXPECT_TRUE(dropbox.isConfigured());
    EXPECT_EQ(dropbox.userId(), "4711");
    EXPECT_EQ(dropbox.RESTClientUserId(), "4711");
    // One request is the entire cost of a sign-in; files and changes are not loaded until a folder
    // is asked for.
    EXPECT_EQ(apiPaths(), QStringList({ "GET account/info" }));
    EXPECT_FALSE(dropbox.progressController());
    // The identifier is the account's own name from the service, while the display name is that of
    // the provider.
    EXPECT_EQ(dropbox.account()->accountIdentifier(), "Sam Reader");
    EXPECT_EQ(dropbox.account()->displayName(), "Dropbox");
    EXPECT_TRUE(interface.alerts.empty());
    // The token is the session's, in the credentials store only.
    const QString token = dropbox.session().accessTokenForUserId("4711");
    EXPECT_EQ(token, standIn.issuedAccessTokens().last());
    // Writes the settings to disk first, so that the file read on the next line is up to date and
    // the token's absence from it means something.
    platform::UserDefaults::standard().synchronize();
    EXPECT_FALSE(testsupport::readFile(platform::UserDefaults::standard().filePath()).contains(token.toUtf8()));
    EXPECT_TRUE(KRCredentialsStoreManager::sharedCredentialsStoreManager()
                    .objectForKeyedSubscript(DropboxSession::CredentialsKey)
                    .contains(token.toUtf8()));

    // A storage made later finds the user signed in.
    storage.reset();
    // The new object shares no state with the old one, so it can only know the user from the
    // settings and the credentials store.
    EXPECT_TRUE(makeStorage().isConfigured());
}

// The person minimizes the application, or moves the focus to the browser and back, while the
// sign-in page is open: the sign-in waits for its callback. Without one it is cancelled, with the
// alert, after the browser sign-in time-out; another can then start.
TEST_F(DropboxStorageTest, ASignInInTheBrowserOutlastsFocusAndTheBackgroundAndEndsAfterTheTimeOut)
{
    // The clock is advanced in whole milliseconds, so the time-out is converted once here.
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(platform::Application::BrowserSignInTimeout);
    struct Case
    {
        const char *what;
        bool callback;
    };
    const QList<Case> cases { { "no callback", false }, { "the callback after the trips", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test and not once per pass, so each pass clears the accounts and
        // recorded events itself.
        clearAccounts();
        interface.alerts.clear();
        interface.openedUrls.clear();
        issuer.lines.clear();
        DesktopSession desktop;
        MPDropboxCloudStorage &dropbox = makeStorage();
        dropbox.configureWithIssuer(&issuer);
        // Fetched in both passes, but handed to the storage in one. In the other it stands for a
        // browser page that was never finished.
        const QUrl callback = browserCallback();
        // The session's steps have to succeed before their effect on the sign-in can be judged.
        // Minimizing must come before restoring.
        ASSERT_TRUE(desktop.moveFocusAwayAndBack());
        ASSERT_TRUE(desktop.minimize());
        ASSERT_TRUE(desktop.restore());
        // Stops one millisecond short of the time-out, the last moment at which the sign-in must
        // still be waiting.
        advance(int(timeout.count()) - 1);
        EXPECT_TRUE(dropbox.isConfigurationStarted());
        EXPECT_TRUE(dropbox.progressController());
        EXPECT_TRUE(issuer.lines.isEmpty());
        EXPECT_TRUE(interface.alerts.empty());
        if (c.callback) {
            // The callback arrives one millisecond before the limit and the clock then passes the
            // limit. The time-out must not cancel a sign-in that already has its callback.
            dropbox.handleAuthenticationCallbackURL(callback);
            advance(1);
            ASSERT_TRUE(waitForSignIn());
            EXPECT_EQ(issuer.lines, QStringList({ "finish" }));
            EXPECT_TRUE(dropbox.isConfigured());
            EXPECT_TRUE(interface.alerts.empty());
        } else {
            // The single remaining millisecond reaches the limit, which ends the sign-in at once;
            // nothing has to be waited for.
            advance(1);
            EXPECT_FALSE(dropbox.isConfigurationStarted());
            EXPECT_FALSE(dropbox.progressController());
            EXPECT_EQ(issuer.lines, QStringList({ "cancel" }));
            ASSERT_EQ(interface.alerts.size(), 1u);
            EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToDropbox"));
            EXPECT_TRUE(screens().contains("/settings/cloud/add/error-dropbox"));
            // A second tap on the provider starts a new sign-in in the browser.
            issuer.lines.clear();
            dropbox.configureWithIssuer(&issuer);
            EXPECT_TRUE(dropbox.isConfigurationStarted());
            // Counts the page of the first attempt too, which was not cleared. The callback below
            // is taken from the last page, so it carries the second attempt's state.
            ASSERT_EQ(interface.openedUrls.size(), 2u);
            dropbox.handleAuthenticationCallbackURL(browserCallback());
            ASSERT_TRUE(waitForSignIn());
            EXPECT_TRUE(dropbox.isConfigured());
            EXPECT_EQ(issuer.lines, QStringList({ "finish" }));
        }
        // Destroys the storage while this pass's desktop session still exists. The reference above
        // is dead from here on.
        storage.reset();
    }
}

// The waiting screen's cancel ends the sign-in as the person's cancel: no alert, and another can start.
TEST_F(DropboxStorageTest, TheCancelOnTheWaitingScreenEndsTheSignInWithoutAnAlert)
{
    MPDropboxCloudStorage &dropbox = makeStorage();
    dropbox.configureWithIssuer(&issuer);
    ASSERT_TRUE(dropbox.progressController());
    // The button is owned by the progress view, so the pointer is of no use once the sign-in has
    // ended and the view is gone.
    platform::ui::Button *cancel = dropbox.progressController()->progressView()->cancelButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->currentTitle(), platform::localizedString("cCancel"));
    // The button's place has to be settled before its centre is worked out, or the tap could land
    // elsewhere.
    window->layoutIfNeeded();
    testsupport::tap(*window, cancel->convertRectToView(cancel->bounds(), nullptr).center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dropbox.isConfigurationStarted(); }));
    EXPECT_FALSE(dropbox.progressController());
    EXPECT_EQ(issuer.lines, QStringList({ "cancel" }));
    EXPECT_TRUE(interface.alerts.empty());
    // The time-out of the cancelled sign-in changes nothing.
    issuer.lines.clear();
    // The clock has not moved since the start, so the full time-out reaches the moment at which
    // the cancelled sign-in would have expired. A timer left running would add a second "cancel"
    // and an alert.
    advance(int(std::chrono::duration_cast<std::chrono::milliseconds>(platform::Application::BrowserSignInTimeout).count()));
    EXPECT_TRUE(issuer.lines.isEmpty());
    EXPECT_TRUE(interface.alerts.empty());
    dropbox.configureWithIssuer(&issuer);
    EXPECT_TRUE(dropbox.isConfigurationStarted());
    // One page for the cancelled attempt and one for the new one.
    EXPECT_EQ(interface.openedUrls.size(), 2u);
}

// Each case spoils one thing about the callback. All must end the same way: no user linked, no
// request sent, one alert shown.
TEST_F(DropboxStorageTest, OnlyTheCallbackOfASignInStartedHereWithItsStateIsTaken)
{
    struct Case
    {
        const char *what;
        bool signInStarted;
        std::function<QUrl(const QUrl &)> change; // of the right callback
    };
    // The first case ignores its argument, because without a sign-in there is no right callback to
    // change. The others start from the right one, so that the single change is the cause of the
    // refusal.
    const QList<Case> cases {
        { "no sign-in started", false,
            [](const QUrl &) {
                return QUrl("db-" + testsupport::DropboxServiceStandIn::AppKey
                    + "://1/connect#access_token=forged&token_type=bearer&uid=666&state=abc");
            } },
        { "another state", true,
            [](const QUrl &url) {
                QUrl changed = url;
                // Puts an "x" before the value, so a state of "abc" would arrive as "xabc" while
                // the token and user stay right.
                changed.setFragment(url.fragment().replace("state=", "state=x"));
                return changed;
            } },
        { "another application's scheme", true,
            [](const QUrl &url) {
                QUrl changed = url;
                changed.setScheme("db-otherkey");
                return changed;
            } },
        { "the user refused", true, [this](const QUrl &) { return browserCallback(true); } },
        { "no user", true,
            [](const QUrl &url) {
                QUrl changed = url;
                // Renames the key, so the token and state are right but the callback names no
                // user.
                changed.setFragment(url.fragment().replace("uid=", "user="));
                return changed;
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearAccounts();
        interface.alerts.clear();
        issuer.lines.clear();
        // The list of recorded screens grows from pass to pass, so each pass compares its count
        // with the one before instead of looking for mere presence.
        const qsizetype screensBefore = screens().count("/settings/cloud/add/error-dropbox");
        MPDropboxCloudStorage &dropbox = makeStorage();
        QUrl right;
        if (c.signInStarted) {
            dropbox.configureWithIssuer(&issuer);
            right = browserCallback();
        }
        // A refused callback still counts as handled; the refusal shows in the alert and not in
        // the return value.
        EXPECT_TRUE(dropbox.handleAuthenticationCallbackURL(c.change(right)));
        // Runs whatever was posted, so that the checks for nothing having happened do not simply
        // come too early.
        testsupport::flushMainQueue();

        EXPECT_TRUE(dropbox.session().userIds().isEmpty());
        EXPECT_FALSE(dropbox.isConfigured());
        EXPECT_FALSE(dropbox.isConfigurationStarted());
        EXPECT_TRUE(apiPaths().isEmpty());
        ASSERT_EQ(interface.alerts.size(), 1u);
        EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToDropbox"));
        EXPECT_EQ(screens().count("/settings/cloud/add/error-dropbox"), screensBefore + 1);
        // An issuer exists only when a sign-in was started here, so in the first case there is
        // nobody to tell.
        EXPECT_EQ(issuer.lines, c.signInStarted ? QStringList({ "cancel" }) : QStringList());
        storage.reset();
    }
}

// The time-out ends the waiting but not the link: the session still knows the state it sent out,
// so a slow person's callback works.
TEST_F(DropboxStorageTest, ALateCallbackOfThisApplicationsSignInSignsInOverTheTopScreen)
{
    MPDropboxCloudStorage &dropbox = makeStorage();
    dropbox.configureWithIssuer(&issuer);
    const QUrl callback = browserCallback();
    // Lets the sign-in expire after the callback was issued but before it is delivered.
    advance(int(std::chrono::duration_cast<std::chrono::milliseconds>(platform::Application::BrowserSignInTimeout).count()));
    ASSERT_EQ(issuer.lines, QStringList({ "cancel" }));
    interface.alerts.clear();

    // Starts the sign-in anew from the callback alone, without a call to configure.
    dropbox.handleAuthenticationCallbackURL(callback);
    EXPECT_TRUE(dropbox.isConfigurationStarted());
    ASSERT_TRUE(dropbox.progressController());
    EXPECT_EQ(dropbox.progressController()->view()->superview(), window->rootViewController()->view());
    ASSERT_TRUE(waitForSignIn());
    EXPECT_TRUE(dropbox.isConfigured());
    EXPECT_FALSE(dropbox.progressController());
    // The "cancel" is from the time-out. The issuer was dismissed with it and is not told "finish"
    // for the late success.
    EXPECT_EQ(issuer.lines, QStringList({ "cancel" }));
    EXPECT_TRUE(interface.alerts.empty());
    // The callback was taken once.
    EXPECT_FALSE(dropbox.session().isLinkStarted());
}

TEST_F(DropboxStorageTest, AFailedAccountLoadLeavesNoUserLinkedSoTheSameAccountSignsInAgain)
{
    // Applies to the next account request alone, so the second attempt below is answered normally.
    standIn.failNext("account/info", { 500, R"({"error":"busy"})" });
    MPDropboxCloudStorage &dropbox = makeStorage();
    dropbox.configureWithIssuer(&issuer);
    dropbox.handleAuthenticationCallbackURL(browserCallback());
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(issuer.lines, QStringList({ "cancel" }));
    EXPECT_FALSE(dropbox.isConfigured());
    // The callback had already linked the user. Leaving that link in place after the failed load
    // would give a linked user with no account behind it, so it is taken back.
    EXPECT_TRUE(dropbox.session().userIds().isEmpty());

    issuer.lines.clear();
    dropbox.configureWithIssuer(&issuer);
    dropbox.handleAuthenticationCallbackURL(browserCallback());
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(issuer.lines, QStringList({ "finish" }));
    EXPECT_TRUE(dropbox.isConfigured());
}

TEST_F(DropboxStorageTest, AStartWithUsersLinkedButNoneSignedInUnlinksThem)
{
    MPDropboxCloudStorage &dropbox = makeStorage();
    dropbox.configureWithIssuer(&issuer);
    // Goes to the session directly and past the storage, which links the user without completing
    // the sign-in. This is the state left when the application ends between the two steps.
    ASSERT_TRUE(dropbox.session().handleOpenURL(browserCallback()));
    ASSERT_EQ(dropbox.session().userIds(), QStringList({ "4711" }));
    storage.reset();
    // The new storage finds a linked user but no signed-in account in the settings, and clears the
    // link while it is being made.
    EXPECT_TRUE(makeStorage().session().userIds().isEmpty());
}

// Also checks the requests behind the listing: their order, their query and the token they carry.
TEST_F(DropboxStorageTest, TheRootListsByPathWithLowerCasePathsAsIDs)
{
    standIn.addFolder("/Reports");
    standIn.addFile("/Plan.PDF", "%PDF-1.4 plan", "application/pdf");
    standIn.addFile("/Reports/Q1.pdf", "%PDF-1.4 q1", "application/pdf");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    ASSERT_TRUE(root->isDownloaded());

    // The first load learns the cursor, then the root is listed (and its folder in the background).
    EXPECT_EQ(apiPaths().mid(1, 2), QStringList({ "POST delta", "GET metadata/dropbox/" }));
    EXPECT_EQ(QUrlQuery(standIn.apiLog().at(2).section('?', 1)).queryItemValue("list"), "true");
    EXPECT_EQ(dropbox.nextStreamPosition(), testsupport::DropboxServiceStandIn::FirstCursor);
    // The folder comes first although "/plan.pdf" sorts before "/reports" by letter.
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "/reports", "/plan.pdf" }));
    EXPECT_EQ(root->name(), QString());
    const auto *plan = dynamic_cast<MPDropboxCloudStorageFile *>(root->childWithID("/plan.pdf")->document());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->name(), "Plan.PDF");
    // The size is that of the content: nine characters of "%PDF-1.4 " and four of "plan" make 13.
    EXPECT_EQ(plan->size(), 13);
    EXPECT_EQ(plan->MIMEType(), "application/pdf");
    ASSERT_TRUE(root->childWithID("/reports")->container());
    // The ID is lower case for matching, but the URL keeps the service's spelling.
    EXPECT_EQ(root->childWithID("/reports")->URL().path(), "/Reports");
    const QString bearer = "Bearer " + dropbox.session().accessTokenForUserId("4711");
    for (const testsupport::HttpRequest &request : standIn.server().requests()) {
        // The sign-in page is requested before there is a token, so it is left out of the check.
        if (request.path().startsWith("/1/")
            && !request.path().startsWith(testsupport::DropboxServiceStandIn::LinkPath)) {
            EXPECT_EQ(request.header("Authorization"), bearer.toUtf8()) << request.target.constData();
        }
    }
}

TEST_F(DropboxStorageTest, AListingReplySpelledInAnotherCaseIsTakenAndTheQueueGoesOn)
{
    standIn.addFolder("/Reports");
    standIn.addFile("/Reports/Q1.pdf", "x");
    standIn.addFolder("/Trips");
    standIn.addFile("/Trips/Rome.pdf", "x");
    // Deliberate: a reply is matched to its listing ignoring letter case, as the service's paths
    // are, so a reply spelled otherwise is taken instead of leaving the queue waiting for ever.
    // The folder's own listing spells it otherwise than its parent's listing does.
    standIn.spellListedFolder("/Reports", "/REPORTS");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    // After this the root's children exist, but their own listings may still be running in the
    // background.
    ASSERT_TRUE(download(root));
    const MPCloudStorageItemPtr reports = root->childWithID("/reports");
    const MPCloudStorageItemPtr trips = root->childWithID("/trips");
    ASSERT_TRUE(reports && trips);
    reports->downloadItem();
    trips->downloadItem();
    // One at a time: the second listing runs only once the first has been taken.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports->isDownloaded() && trips->isDownloaded(); }))
        << standIn.apiLog().join(", ").toStdString();
    EXPECT_TRUE(reports->container()->childWithID("/reports/q1.pdf"));
    EXPECT_TRUE(trips->container()->childWithID("/trips/rome.pdf"));
    // The item takes over the spelling of the latest reply, while it is still found under the ID
    // "/reports".
    EXPECT_EQ(reports->URL().path(), "/REPORTS");
}

// A listing answered with another item, or as unchanged though nothing was asked conditionally,
// fails that folder's download; the next one runs.
TEST_F(DropboxStorageTest, AListingAnsweredWithAnotherItemFailsAndTheQueueGoesOn)
{
    // Deliberate: a reply for another item fails that download instead of leaving it waiting for ever.
    standIn.addFolder("/Lost");
    standIn.addFolder("/Same");
    standIn.addFolder("/Trips");
    standIn.addFile("/Trips/Rome.pdf", "x");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    // The root's folders are listed in the background. Their events must be over before the
    // recorder is added, or they would mix with the three expected below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dropbox.currentlyDownloadedItem(); }));
    cloudtest::StorageEventsRecorder recorder;
    dropbox.addDelegate(&recorder);
    // Listed again as new folders of the same paths (the tree's are listed already).
    const auto unlisted = [&](const QString &path) {
        // Makes an item from a bare record with no contents, which therefore still has to be
        // listed.
        return dropbox.cloudStorageItemForMetadata(DropboxMetadata::fromJson({ { "path", path }, { "is_dir", true } }));
    };
    const MPCloudStorageItemPtr lost = unlisted("/Lost");
    const MPCloudStorageItemPtr same = unlisted("/Same");
    const MPCloudStorageItemPtr trips = unlisted("/Trips");
    // Asking for "/Lost" is now answered with the record of "/Found". Unlike a change of case,
    // this is a different item.
    standIn.spellListedFolder("/Lost", "/Found");
    // The service may say "unchanged" only to a conditional request. Nothing was held from before,
    // so there are no contents to fall back on.
    standIn.failNext("metadata/dropbox/Same", { 304, "" });
    // The three are queued in this order, with the good one last, so its success shows that both
    // failures let the queue go on.
    lost->downloadItem();
    same->downloadItem();
    trips->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.lines.size() == 3; }))
        << recorder.lines.join(", ").toStdString();
    // Both kinds of wrong answer end with the same code, 1, and the events keep the order of the
    // queue.
    EXPECT_EQ(recorder.lines, QStringList({ "failed /lost 1", "failed /same 1", "downloaded /trips" }));
    EXPECT_FALSE(lost->isDownloaded());
    // The wrong reply must leave no trace on the item, not even its path.
    EXPECT_EQ(lost->URL().path(), "/Lost");
    EXPECT_TRUE(trips->container()->childWithID("/trips/rome.pdf"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !dropbox.currentlyDownloadedItem(); }));
    dropbox.removeDelegate(&recorder);
}

TEST_F(DropboxStorageTest, ADownloadedFileTakesTheAnsweredTypeOnlyWhenItsNameGivesNone)
{
    struct Case
    {
        QString path;
        QByteArray contentType;
        QString MIMEType;
    };
    // In turn: no extension, so the answered type counts; the same with a parameter, which is cut
    // off at the semicolon; an extension that wins over the answer; and the generic binary type,
    // which says nothing and leaves the type empty.
    const QList<Case> cases {
        { "/Scan", "application/pdf", "application/pdf" },
        { "/Letter", "application/pdf; charset=binary", "application/pdf" },
        { "/Photo.jpg", "application/pdf", "image/jpg" },
        { "/Notes", "application/octet-stream", QString() },
    };
    for (const Case &c : cases)
        standIn.addFile(c.path, "%PDF-1.4 " + c.path.toUtf8(), c.contentType);
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Children are found by ID, so the path is lowered first: "/Scan" is looked up as "/scan".
        const MPCloudStorageItemPtr item = root->childWithID(c.path.toLower());
        ASSERT_TRUE(item && item->document());
        ASSERT_TRUE(download(item));
        ASSERT_TRUE(item->isDownloaded());
        EXPECT_EQ(item->document()->MIMEType(), c.MIMEType);
        const QString local = item->document()->downloadedFile()->path();
        EXPECT_EQ(testsupport::readFile(local), "%PDF-1.4 " + c.path.toUtf8());
        // The slash is part of the check, so a sibling folder whose name merely begins the same
        // would not pass.
        EXPECT_TRUE(local.startsWith(dropbox.tempStorageRootPath() + "/")) << local.toStdString();
    }
    EXPECT_TRUE(dropbox.tempStorageRootPath().endsWith("/Dropbox_TempCloudStorage"));
    EXPECT_TRUE(apiPaths().contains("GET files/dropbox/Scan"));
}

// The folder holding the item is renamed at the service while the item's download waits; the
// change feed tells it as the old path deleted and the new one added. The download ends with the
// service's answer to what was asked: the copy or listing it had already served, or its error once
// the path is gone. Then the queue goes on and the renamed folder shows.
TEST_F(DropboxStorageTest, ADownloadWhoseFolderIsRenamedWhileItWaitsEndsWithAReport)
{
    standIn.addFile("/Other.pdf", "%PDF-1.4 other", "application/pdf");
    // One folder for each case, because the rename uses it up. All hold a file of the same name
    // and content.
    for (const char *folder : { "/ReportsA", "/ReportsB", "/ReportsC" }) {
        standIn.addFolder(folder);
        standIn.addFile(folder + QStringLiteral("/Q1.pdf"), "%PDF-1.4 q1", "application/pdf");
    }
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    // The background listings have to end first, since each case counts on exactly one held
    // request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dropbox.currentlyDownloadedItem(); }));
    cloudtest::StorageEventsRecorder recorder;
    dropbox.addDelegate(&recorder);
    // The second argument makes the search go below the root's own children, which is needed for
    // IDs such as "/reportsa/q1.pdf".
    const auto child = [&](const QString &id) { return root->childWithID(id, true); };
    // Refreshes the listed root through the change feed and waits until the events are applied.
    const auto refreshRoot = [&] {
        // A root that is listed already is not listed again: downloading it asks the change feed.
        root->downloadItem();
        return testsupport::waitUntil([&] { return !dropbox.isLoadingChanges() && !root->isDownloading(); });
    };

    struct Case
    {
        const char *what;
        QString folder;
        // Starts the download (or downloads) and answers the one whose item is watched.
        std::function<MPCloudStorageItemPtr()> start;
        QStringList reports;
    };
    const QList<Case> cases {
        { "a file whose answer is outstanding", "/ReportsA",
            [&] {
                const MPCloudStorageItemPtr q1 = child("/reportsa/q1.pdf");
                q1->downloadItem();
                return q1;
            },
            { "downloaded /reportsa/q1.pdf" } },
        { "a file queued behind another download", "/ReportsB",
            [&] {
                // The other file goes first and takes the one running place. This file's request
                // is sent after the rename, asks for the old path and gets 404.
                const MPCloudStorageItemPtr q1 = child("/reportsb/q1.pdf");
                child("/other.pdf")->downloadItem();
                q1->downloadItem();
                return q1;
            },
            { "downloaded /other.pdf", "failed /reportsb/q1.pdf 404" } },
        { "a folder whose listing is outstanding", "/ReportsC",
            [&] {
                // A folder the feed adds is listed at once.
                standIn.addFolder("/ReportsC/Later");
                // The feed announces the folder, and the storage then lists it by itself. That
                // listing is the download this case watches.
                standIn.addDeltaPage(QJsonArray { QJsonValue(standIn.deltaEntry("/ReportsC/Later")) }, "cursor-l", false);
                root->downloadItem();
                EXPECT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
                // Lets the held change answer through while holding stays on, so the listing it
                // sets off is caught in its turn.
                standIn.server().releaseOne();
                EXPECT_TRUE(testsupport::waitUntil([&] { return child("/reportsc/later") != nullptr; }));
                return child("/reportsc/later");
            },
            { "downloaded /reportsc/later" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.lines.clear();
        standIn.server().setHoldResponses(true);
        const MPCloudStorageItemPtr item = c.start();
        ASSERT_TRUE(item);
        // Exactly one answer is held here: the file's, the other file's or the new folder's
        // listing, depending on the case.
        ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
        // The rename reaches the tree while the answer is held.
        standIn.server().setHoldResponses(false);
        // For "/ReportsA" this gives "/ArchiveA" and the cursor "cursor-ArchiveA"; each case needs
        // a cursor of its own.
        const QString renamed = QString(c.folder).replace("Reports", "Archive");
        standIn.moveItem(c.folder, renamed, "cursor-" + renamed.mid(1));
        ASSERT_TRUE(refreshRoot());
        EXPECT_FALSE(child(c.folder.toLower()));
        ASSERT_TRUE(child(renamed.toLower()));
        // Dropping the old folder from the tree must not end the download early; its report has to
        // come from the service's answer.
        EXPECT_TRUE(recorder.lines.isEmpty());
        standIn.server().releaseAll();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !dropbox.currentlyDownloadedItem() && child(renamed.toLower())->isDownloaded();
        })) << standIn.apiLog().join(", ").toStdString();
        QStringList reports = recorder.lines;
        // The renamed folder is new to the tree and is listed too. Its events are taken out so
        // that what remains is about the old items.
        reports.removeIf([&](const QString &line) { return line.contains(renamed.toLower()); });
        EXPECT_EQ(reports, c.reports);
        EXPECT_FALSE(item->isDownloading());
        EXPECT_TRUE(child(renamed.toLower() + "/q1.pdf"));
        // Holds for the first case alone: the second ends with an error and the third watches a
        // folder.
        if (item->document() && item->isDownloaded()) {
            EXPECT_EQ(testsupport::readFile(item->document()->downloadedFile()->path()), "%PDF-1.4 q1");
        }
    }
    // Later downloads run, at the new place too.
    recorder.lines.clear();
    // A new item made from the feed, not the one watched above, which keeps its old ID.
    const MPCloudStorageItemPtr moved = child("/archivea/q1.pdf");
    ASSERT_TRUE(moved);
    ASSERT_TRUE(download(moved));
    EXPECT_EQ(recorder.lines, QStringList({ "downloaded /archivea/q1.pdf" }));
    dropbox.removeDelegate(&recorder);
}

// Signing out cancels the requests under way; the download and the change load they served end
// with the revoked-access error instead of holding the storage until the next start.
TEST_F(DropboxStorageTest, SigningOutEndsTheDownloadAndTheChangeLoadUnderWay)
{
    // Deliberate: what the sign-out cut off ends with the revoked-access error, so nothing waits for ever.
    standIn.addFolder("/Reports");
    standIn.addFile("/Plan.pdf", "%PDF-1.4 plan", "application/pdf");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dropbox.currentlyDownloadedItem(); }));
    const MPCloudStorageItemPtr plan = root->childWithID("/plan.pdf");
    ASSERT_TRUE(plan);
    cloudtest::StorageEventsRecorder recorder;
    dropbox.addDelegate(&recorder);
    cloudtest::ItemEventsRecorder rootEvents;
    root->addDelegate(&rootEvents);
    standIn.server().setHoldResponses(true);
    plan->downloadItem();
    root->downloadItem();
    // The file download and the change load do not share the queue, so both requests are
    // outstanding at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 2; }));
    dropbox.invalidateConfiguration();
    // Checked without waiting: the download has ended by the time the sign-out returns.
    EXPECT_EQ(recorder.lines, QStringList({ "failed /plan.pdf -1" }));
    // An index past the end gives a null pointer here, so an empty list fails the check instead of
    // crashing. The flag marks the error as one that trying again cannot cure.
    EXPECT_TRUE(recorder.errors.value(0) && recorder.errors.value(0)->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
    EXPECT_FALSE(dropbox.currentlyDownloadedItem());
    EXPECT_FALSE(dropbox.isLoadingChanges());
    EXPECT_FALSE(root->isDownloading());
    // Filtered because the recorder may also hold events that are not failures, such as the start
    // of the load.
    EXPECT_EQ(rootEvents.lines.filter("fail"), QStringList({ "fail / -1" }));
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    root->removeDelegate(&rootEvents);

    // Signed in again, the account's downloads run.
    dropbox.configureWithIssuer(&issuer);
    dropbox.handleAuthenticationCallbackURL(browserCallback());
    ASSERT_TRUE(waitForSignIn());
    recorder.lines.clear();
    // The same item object is used as before the sign-out, so its failed download must not have
    // left it stuck.
    ASSERT_TRUE(download(plan));
    EXPECT_EQ(recorder.lines, QStringList({ "downloaded /plan.pdf" }));
    dropbox.removeDelegate(&recorder);
}

// Changes are collected over all pages and applied together, and the cursor is stored last. A load
// broken off halfway thus starts again from the old cursor and misses nothing.
TEST_F(DropboxStorageTest, ADeltaOfThreePagesIsDeliveredOnceWithTheThirdCursorStored)
{
    standIn.addFile("/Old.PDF", "x");
    standIn.addFile("/Kept.pdf", "x");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    ASSERT_TRUE(download(root));
    ASSERT_EQ(cloudtest::idsOf(root->children()), QStringList({ "/kept.pdf", "/old.pdf" }));

    standIn.addFile("/New.pdf", "x");
    standIn.addFile("/Later.pdf", "x");
    // Each page holds one entry (a list of its own).
    standIn.addDeltaPage(QJsonArray { QJsonValue(standIn.deltaEntry("/New.pdf")) }, "cursor-1", true);
    standIn.addDeltaPage(
        QJsonArray { QJsonValue(testsupport::DropboxServiceStandIn::deletedEntry("/OLD.pdf")) }, "cursor-2", true);
    standIn.addDeltaPage(QJsonArray { QJsonValue(standIn.deltaEntry("/Later.pdf")) }, "cursor-3", false);
    standIn.server().setHoldResponses(true);
    root->downloadItem();
    // Nothing changes before the last page has come.
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
        standIn.server().releaseOne();
        // Two cursors were sent before the loop: the empty one of the first load and "cursor-0" of
        // this one. Releasing page 0 brings a third request and page 1 a fourth, hence 3 + page.
        ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.deltaCursors().size() == 3 + page; }));
        EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "/kept.pdf", "/old.pdf" }));
        // Still the old position: storing a page's cursor now would skip its changes if the load
        // ended here.
        EXPECT_EQ(dropbox.nextStreamPosition(), testsupport::DropboxServiceStandIn::FirstCursor);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dropbox.isLoadingChanges(); }));

    // Each request carries the cursor of the page before it. The last one, "cursor-3", is stored
    // but not yet sent.
    EXPECT_EQ(standIn.deltaCursors(), QStringList({ "", "cursor-0", "cursor-1", "cursor-2" }));
    EXPECT_EQ(dropbox.nextStreamPosition(), "cursor-3");
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "/kept.pdf", "/later.pdf", "/new.pdf" }));
}

TEST_F(DropboxStorageTest, A401SignsOutUnlinksTheUserAndRemovesBothEntries)
{
    struct Case
    {
        const char *what;
        QString failingPath;
        bool file;
    };
    // The service can revoke access in the middle of either kind of request, and both must lead to
    // the same sign-out.
    const QList<Case> cases {
        { "a listing", "metadata/dropbox/", false },
        { "a file", "files/dropbox/Plan.pdf", true },
    };
    standIn.addFile("/Plan.pdf", "x", "application/pdf");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearAccounts();
        MPDropboxCloudStorage &dropbox = signedInStorage();
        ASSERT_TRUE(MPDropboxCloudStorage::accountInfoForUserId("4711"));
        MPCloudStorageItemPtr target = dropbox.rootItem();
        if (c.file) {
            // The root has to be listed first to have the file's item at all; the failure is set
            // up only after that.
            ASSERT_TRUE(download(target));
            target = dropbox.rootItem()->childWithID("/plan.pdf");
            ASSERT_TRUE(target);
        } else {
            // With a position already stored, the root is listed straight away and no change
            // request comes before the failing one.
            dropbox.setNextStreamPosition("cursor-0");
        }
        standIn.failNext(
            c.failingPath, { 401, R"({"error":"The given OAuth 2 access token doesn't exist or has expired."})" });
        cloudtest::StorageEventsRecorder recorder;
        dropbox.addDelegate(&recorder);
        // True means that the download has ended, not that it succeeded; the recorder tells which.
        ASSERT_TRUE(download(target));
        dropbox.removeDelegate(&recorder);

        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_EQ(recorder.errors.first()->code(), 401);
        // A new attempt with the same token would fail again, so the error is marked as not worth
        // retrying.
        EXPECT_TRUE(recorder.errors.first()->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
        EXPECT_FALSE(dropbox.isConfigured());
        EXPECT_TRUE(dropbox.session().userIds().isEmpty());
        EXPECT_TRUE(dropbox.RESTClientUserId().isEmpty());
        const platform::UserDefaults &defaults = platform::UserDefaults::standard();
        // The entry itself has to be gone; an empty value left behind would still be valid.
        EXPECT_FALSE(defaults.objectForKey(MPDropboxCloudStorage::SharedAccountUserIdKey).isValid());
        EXPECT_FALSE(defaults.objectForKey(MPDropboxCloudStorage::SavedAccountInfosKey).isValid());
        EXPECT_TRUE(KRCredentialsStoreManager::sharedCredentialsStoreManager()
                        .objectForKeyedSubscript(DropboxSession::CredentialsKey)
                        .isEmpty());
        storage.reset();
    }
}

TEST_F(DropboxStorageTest, CancellingTheCurrentListingCancelsItsRequestAndALateReplyChangesNothing)
{
    MPDropboxCloudStorage &dropbox = signedInStorage();
    // Skips the request that would first fetch a cursor, so the one held request below is the
    // listing.
    dropbox.setNextStreamPosition("cursor-0");
    const MPCloudStorageFolderPtr root = dropbox.rootItem();
    cloudtest::StorageEventsRecorder recorder;
    dropbox.addDelegate(&recorder);
    standIn.server().setHoldResponses(true);
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    ASSERT_EQ(dropbox.RESTClient()->requests().size(), 1);
    root->cancelItemDownloading();
    // The request leaves the client's list within the cancel call, before the service notices.
    EXPECT_TRUE(dropbox.RESTClient()->requests().isEmpty());
    // The service sees the connection dropped, so the transfer was really stopped and not merely
    // ignored.
    EXPECT_TRUE(testsupport::waitUntil([&] { return standIn.server().abandonedCount() == 1; }));
    standIn.server().setHoldResponses(false);
    // Sends the late answer, and the flush below gives it the chance to arrive and do harm.
    standIn.server().releaseAll();
    testsupport::flushMainQueue();
    dropbox.removeDelegate(&recorder);
    EXPECT_FALSE(root->isDownloaded());
    // A cancel is neither a success nor a failure, so no event is recorded for it.
    EXPECT_TRUE(recorder.lines.isEmpty());
    EXPECT_FALSE(dropbox.currentlyDownloadedItem());
}

TEST_F(DropboxStorageTest, TheAppKeyAndSecretAreSettingsAndTheCallbackSchemeFollowsTheKey)
{
    const auto bundled = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults"));
    ASSERT_TRUE(bundled);
    const QVariantMap defaults = bundled->toMap();
    EXPECT_EQ(defaults.value(DropboxSession::AppKeyKey).toString(), "k2hr7tnb9cplx5a");
    EXPECT_EQ(defaults.value(DropboxSession::AppSecretKey).toString(), "q9ve4ogt1jrn6ux");
    for (const QString &key :
        { DropboxSession::APIBaseURLKey, DropboxSession::ContentBaseURLKey, DropboxSession::AuthorizeURLKey })
        EXPECT_EQ(QUrl(defaults.value(key).toString()).scheme(), "https") << key.toStdString();

    // Set before the storage is made, so that its session starts out with the other key.
    platform::UserDefaults::standard().setObject(QStringLiteral("otherkey42"), DropboxSession::AppKeyKey);
    MPDropboxCloudStorage &dropbox = makeStorage();
    EXPECT_EQ(dropbox.session().callbackScheme(), "db-otherkey42");
    dropbox.configureWithIssuer(&issuer);
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    const QUrlQuery page(interface.openedUrls[0]);
    EXPECT_EQ(page.queryItemValue("client_id"), "otherkey42");
    EXPECT_EQ(page.queryItemValue("redirect_uri", QUrl::FullyDecoded), "db-otherkey42://1/connect");
    // A callback to the former key's scheme is not this sign-in's.
    QUrl former("db-" + testsupport::DropboxServiceStandIn::AppKey + "://1/connect");
    // Uses the state of the page really opened, so the scheme is the one thing wrong with this
    // callback.
    former.setFragment("access_token=t&uid=1&state=" + page.queryItemValue("state"));
    // The session itself answers false to a foreign callback and keeps its link open, which is why
    // the right one is still accepted below.
    EXPECT_FALSE(dropbox.session().handleOpenURL(former));
    QUrl own = former;
    own.setScheme("db-otherkey42");
    EXPECT_TRUE(dropbox.session().handleOpenURL(own));
}

namespace {

// Records the REST client's answers: "<kind> <detail>".
class DropboxRestRecorder : public DropboxRestClientDelegate
{
public:
    void restClientLoadedMetadata(DropboxRestClient *, const DropboxMetadataPtr &metadata) override
    {
        lines << "metadata " + metadata->path();
    }
    void restClientLoadMetadataFailedWithError(DropboxRestClient *, const platform::ErrorPtr &error) override
    {
        // A failure has no metadata to name the item, so the path is read from the error's user
        // info.
        lines << "metadata failed " + error->userInfo().value(DropboxRestClient::PathKey).toString();
    }
    void restClientLoadedDeltaEntries(
        DropboxRestClient *, const QList<DropboxDeltaEntry> &, bool, const QString &cursor, bool) override
    {
        lines << "delta " + cursor;
    }
    void restClientLoadDeltaFailedWithError(DropboxRestClient *, const platform::ErrorPtr &) override
    {
        lines << "delta failed";
    }
    QStringList lines;
};

} // namespace

TEST_F(DropboxStorageTest, TheCancelsFindTheirOwnRequestsAndACancelledRequestReportsNothing)
{
    standIn.addFolder("/A");
    standIn.addFolder("/AB");
    MPDropboxCloudStorage &dropbox = signedInStorage();
    // A client of its own on the storage's session, so its request list and delegate see nothing
    // of the storage's traffic.
    DropboxRestClient client(dropbox.session(), dropbox.userId());
    DropboxRestRecorder recorder;
    client.setDelegate(&recorder);
    standIn.server().setHoldResponses(true);
    client.loadMetadata("/A");
    client.loadMetadata("/AB");
    client.loadDelta(QString());
    // The client does not queue: all three requests are out together. One at a time is the
    // storage's rule.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 3; }));
    // A change request has no path, so it is listed as "delta". The order is that in which the
    // requests were made.
    const auto kindsLeft = [&client] {
        QStringList kinds;
        for (const DropboxRestClient::PendingRequest &pending : client.requests())
            kinds << (pending.kind == DropboxRestClient::Kind::Delta ? QStringLiteral("delta") : pending.path);
        return kinds;
    };
    // A listing's cancel takes its own path only, not one that merely starts alike.
    client.cancelMetadataLoad("/A");
    EXPECT_EQ(kindsLeft(), QStringList({ "/AB", "delta" }));
    client.cancelDeltaLoading();
    EXPECT_EQ(kindsLeft(), QStringList({ "/AB" }));
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.requests().isEmpty(); }));
    testsupport::flushMainQueue();
    // Of three requests, the two cancelled ones add no line, not even a failure.
    EXPECT_EQ(recorder.lines, QStringList({ "metadata /AB" }));

    standIn.server().setHoldResponses(true);
    client.loadMetadata("/A");
    client.loadDelta("cursor-0");
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 2; }));
    client.cancelAllRequests();
    EXPECT_TRUE(client.requests().isEmpty());
    standIn.server().setHoldResponses(false);
    standIn.server().releaseAll();
    testsupport::flushMainQueue();
    // The line is the one from the first part: after cancelling everything, no answer is added.
    EXPECT_EQ(recorder.lines, QStringList({ "metadata /AB" }));
}

TEST_F(DropboxStorageTest, WithoutANetworkTheSignInEndsWithTheAlertAndNothingOpens)
{
    // Reports no connection for as long as this object lives, which is to the end of the test.
    platform::ScopedReachabilitySource noNetwork(0);
    MPDropboxCloudStorage &dropbox = makeStorage();
    dropbox.configureWithIssuer(&issuer);
    testsupport::flushMainQueue();
    EXPECT_TRUE(interface.openedUrls.empty());
    EXPECT_FALSE(dropbox.isConfigurationStarted());
    EXPECT_FALSE(dropbox.progressController());
    // The issuer hears "cancel" as with a time-out, so a screen needs no separate handling for a
    // missing network.
    EXPECT_EQ(issuer.lines, QStringList({ "cancel" }));
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToDropbox"));
    // No link may stay open, because no page was opened that could ever send a callback.
    EXPECT_FALSE(dropbox.session().isLinkStarted());
}
