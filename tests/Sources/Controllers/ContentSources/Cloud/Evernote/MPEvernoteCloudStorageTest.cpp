#include "../CloudStorageTestRecorders.h"

#include "MainQueue.h"
#include "NoteStoreStandIn.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/DesktopSession.h"
#include "ui/RecordingInterface.h"

#include "Sources/Controllers/ContentSources/Cloud/Evernote/EvernoteMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteNotebookMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteSyncOperation.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/MPProgressView.h"
#include "Sources/ui/MPProgressViewController.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Keychain.h"
#include "platform/NoteStoreProtocol.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"

#include <QtCore/QThread>

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace platform::notes;

namespace {

// Counts how sign-ins end. The counters keep running for the whole test, so a second sign-in that
// ends in a cancel is awaited as cancelled == 2.
class EvernoteRecordingIssuer : public MPModalOperationIssuer
{
public:
    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return nullptr; }
    void modalOperationDidFinish() override { ++finished; }
    void modalOperationDidCancel() override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
};

// Exposes the change loading the framework drives.
class EvernoteTestStorage : public MPEvernoteCloudStorage
{
public:
    using MPEvernoteCloudStorage::MPEvernoteCloudStorage;
    using MPEvernoteCloudStorage::getNextStreamPosition;
    using MPEvernoteCloudStorage::loadChangesForItem;
};

Notebook evernoteNotebook(const QString &guid, const QString &name)
{
    Notebook notebook;
    notebook.guid = guid;
    notebook.name = name;
    return notebook;
}

// Builds the two ways a file name can be missing: std::nullopt gives attributes without a name,
// while withAttributes = false leaves the attributes out altogether and ignores fileName.
// Resources made here all share one body hash, so a test that matches an image to the note's text
// must set its own.
Resource evernoteResource(const QString &guid, const QString &noteGuid, const QString &mime, std::optional<QString> fileName,
    bool withAttributes = true)
{
    Resource resource;
    resource.guid = guid;
    resource.noteGuid = noteGuid;
    resource.mime = mime;
    resource.data.size = 11;
    resource.data.bodyHash = QByteArray(16, 'h');
    if (withAttributes)
        resource.attributes = ResourceAttributes { fileName, std::nullopt, std::nullopt };
    return resource;
}

// The update time is a fixed count of milliseconds since the epoch, which keeps notes equal
// between runs. The content stays unset; tests that render a note fill it in themselves.
Note evernoteNote(const QString &guid, const QString &title, const QString &notebookGuid, QList<Resource> resources = {})
{
    Note note;
    note.guid = guid;
    note.title = title;
    note.notebookGuid = notebookGuid;
    note.updated = 1700000000000;
    note.resources = std::move(resources);
    return note;
}

// Flattens events to text so that order, type and payload are compared at once. An event with
// metadata reads "4 b1"; one that carries nothing but the ID reads "2 n3 (id only)".
QStringList evernoteEventLines(const QList<KRCloudEventPtr> &events)
{
    QStringList lines;
    for (const KRCloudEventPtr &event : events)
        lines << QStringLiteral("%1 %2%3")
                     .arg(event->eventType())
                     .arg(event->itemID())
                     .arg(event->itemMetadata() ? QString() : QStringLiteral(" (id only)"));
    return lines;
}

// The calls that list or download, without the change stream's.
QStringList evernoteListingCalls(const QStringList &calls)
{
    // getSyncState and getSyncChunk share the prefix dropped here. The change stream can make
    // these calls on its own while a test lists or downloads, so an exact comparison of the raw
    // list would depend on timing.
    QStringList listing;
    for (const QString &call : calls)
        if (!call.startsWith(QLatin1String("getSync")))
            listing << call;
    return listing;
}

// Holds one signed-out environment per test. googletest builds a new fixture for each test, so the
// issuer's counters, the opened pages and the keychain start afresh, while the user defaults are
// shared by the process and have to be cleaned by hand.
class EvernoteStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings have to be written before a test creates its storage, because the consumer
        // key and the URL scheme are taken from these defaults.
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        // A storage picks up a user kept under this key when it starts, so one left behind could
        // carry over into this test.
        defaults.removeObjectForKey(MPEvernoteCloudStorage::SharedUserKey);
    }
    void TearDown() override
    {
        storage.reset();
        testsupport::flushMainQueue();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(MPEvernoteCloudStorage::SharedUserKey);
    }
    // Signs in as a new user would: the browser opens the service's page and comes back.
    EvernoteTestStorage &signedInStorage()
    {
        // Meant to be called once per test: the wait below needs finished to be exactly 1, and an
        // earlier storage would be replaced, leaving references to it dangling.
        storage = std::make_unique<EvernoteTestStorage>(&session);
        EXPECT_FALSE(storage->isConfigured());
        storage->configureWithIssuer(&issuer);
        // The page does not have to be open when configureWithIssuer() returns, so its address is
        // awaited before the redirect is built from it.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !interface.openedUrls.empty(); }));
        const QUrl back = standIn.browserRedirectFor(interface.openedUrls.back());
        EXPECT_TRUE(storage->handleOpenURL(back));
        EXPECT_TRUE(testsupport::waitUntil([&] { return issuer.finished == 1; }));
        EXPECT_TRUE(storage->isConfigured());
        // Drops the calls the sign-in itself made, so that tests can compare the recorded list
        // with exactly what they cause.
        standIn.clearCalls();
        return *storage;
    }
    // Idle needs both conditions: no item is being downloaded and no operation is left in the
    // queue. Checking only one could let a test go on while the other still has work to report.
    bool waitIdle()
    {
        return testsupport::waitUntil([&] {
            return !storage->currentlyDownloadedItem() && storage->operationQueue().operationCount() == 0;
        });
    }
    // Lists a folder and hands it back ready for childWithID(). The checks are EXPECT because
    // googletest's fatal ASSERT only works in functions returning void; hence the separate null
    // check, which returns nullptr for an item that is no folder.
    MPCloudStorageFolderPtr listed(const MPCloudStorageItemPtr &item)
    {
        const MPCloudStorageFolderPtr folder = std::dynamic_pointer_cast<MPCloudStorageFolder>(item);
        EXPECT_TRUE(folder);
        if (!folder)
            return nullptr;
        // Being downloaded is not yet the end: the wait for idleness afterwards lets the work that
        // follows a listing finish before the test makes its next move.
        folder->downloadItem();
        EXPECT_TRUE(testsupport::waitUntil([&] { return folder->isDownloaded(); }));
        EXPECT_TRUE(waitIdle());
        return folder;
    }
    // Runs a sync operation as the queue would, on a thread of its own.
    std::shared_ptr<KREvernoteSyncOperation> runSync(const QString &position)
    {
        // The lambda holds its own reference, so the operation lives as long as the thread may use
        // it. The thread is joined with wait() before the delete, since destroying a QThread that
        // is still running aborts the program.
        auto operation = std::make_shared<KREvernoteSyncOperation>(session, position);
        QThread *thread = QThread::create([operation] { operation->start(); });
        thread->start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return thread->isFinished(); }));
        thread->wait();
        delete thread;
        return operation;
    }

    // The order of these members matters, as they are destroyed from the last to the first. The
    // scoped backend points to keychain and the storage points to session, so each user goes
    // before what it points to.
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend scopedKeychain { &keychain };
    testsupport::RecordingInterface interface;
    testsupport::NoteStoreStandIn standIn;
    NoteStoreSession session;
    EvernoteRecordingIssuer issuer;
    std::unique_ptr<EvernoteTestStorage> storage;
};

} // namespace

TEST_F(EvernoteStorageTest, SettingsDefaultToTheBuiltInConsumerAndTheSchemeFollowsTheKey)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(MPEvernoteCloudStorage::ConsumerKeyKey);
    defaults.removeObjectForKey(MPEvernoteCloudStorage::ConsumerSecretKey);
    storage = std::make_unique<EvernoteTestStorage>(&session);
    EXPECT_EQ(session.settings().consumerKey, "qz-deskprint-4062");
    EXPECT_EQ(session.settings().consumerSecret, "b308b77d829633c8");
    EXPECT_EQ(storage->URLScheme(), "en-qz-deskprint-4062");

    // A second storage over the same session picks up the changed key. The scheme is "en-"
    // followed by the key, so "other-key" gives "en-other-key", and a callback for the former key
    // would no longer match.
    defaults.setObject(QStringLiteral("other-key"), MPEvernoteCloudStorage::ConsumerKeyKey);
    storage = std::make_unique<EvernoteTestStorage>(&session);
    EXPECT_EQ(storage->URLScheme(), "en-other-key");
    EXPECT_EQ(storage->storageName(), "Evernote");
    EXPECT_EQ(storage->providerGroup(), 1);
    EXPECT_FALSE(storage->logo().isNull());
    EXPECT_FALSE(storage->smallLogo().isNull());
}

TEST_F(EvernoteStorageTest, SignInKeepsTheUserInTheDefaultsAndTheTokenOnlyInTheKeychain)
{
    EvernoteTestStorage &notes = signedInStorage();
    EXPECT_EQ(notes.account()->accountIdentifier(), "jane");
    EXPECT_EQ(notes.account()->displayName(), "Evernote");
    EXPECT_FALSE(notes.isConfigurationStarted());
    // The callback was for the scheme of the stand-in's key and our temporary token only.
    EXPECT_FALSE(notes.handleOpenURL(QUrl(QStringLiteral("en-standin-key://response?oauth_token=temp-1&oauth_verifier=x"))));

    // Looks for the token's bytes in the raw archive of the user, then in the keychain's only
    // item, so the check does not depend on how either of them is decoded.
    const QByteArray archived = platform::UserDefaults::standard().dataForKey(MPEvernoteCloudStorage::SharedUserKey);
    EXPECT_FALSE(archived.isEmpty());
    EXPECT_FALSE(archived.contains(testsupport::NoteStoreStandIn::AccountToken.toUtf8()));
    // Fatal on purpose, because the next line indexes the first item.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_TRUE(keychain.items()[0].data.contains(testsupport::NoteStoreStandIn::AccountToken.toUtf8()));

    // A later start finds both again.
    storage = std::make_unique<EvernoteTestStorage>(&session);
    // Only the storage object was replaced. The defaults, the keychain and the session are as the
    // first storage left them, and the new one is configured without a page being opened.
    EXPECT_TRUE(storage->isConfigured());
    EXPECT_EQ(storage->user()->username, "jane");

    // Signing in again while signed in does nothing.
    storage->configureWithIssuer(&issuer);
    EXPECT_FALSE(storage->isConfigurationStarted());
    // The one page is still that of the first sign-in.
    EXPECT_EQ(interface.openedUrls.size(), 1u);
}

TEST_F(EvernoteStorageTest, DeclinedAndFailedSignIns)
{
    testsupport::ScopedRecordingAnalytics analytics;
    storage = std::make_unique<EvernoteTestStorage>(&session);
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !interface.openedUrls.empty(); }));
    // A second request while one is under way does nothing.
    storage->configureWithIssuer(&issuer);
    EXPECT_EQ(interface.openedUrls.size(), 1u);
    // The true makes this the redirect of a person who declined. The URL is still accepted,
    // because it belongs to the sign-in under way; the refusal shows in the cancelled counter and
    // not in the return value.
    EXPECT_TRUE(storage->handleOpenURL(standIn.browserRedirectFor(interface.openedUrls.back(), true)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return issuer.cancelled == 1; }));
    EXPECT_TRUE(interface.alerts.empty());
    EXPECT_FALSE(storage->isConfigured());

    // The user store refuses: the sign-in fails with the alert.
    standIn.failNextWithUserError(QStringLiteral("getUser"), 3);
    // The failure was queued before this attempt, so it hits the getUser call of this sign-in,
    // after the browser has already answered with consent.
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return interface.openedUrls.size() == 2u; }));
    EXPECT_TRUE(storage->handleOpenURL(standIn.browserRedirectFor(interface.openedUrls.back())));
    // A failed sign-in reaches the issuer through the same cancel callback as a declined one. What
    // tells them apart is the alert: none for the decline above, one here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return issuer.cancelled == 2; }));
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts[0].title, platform::localizedString("cCouldNotLoginToEvernote"));
    EXPECT_TRUE(interface.alerts[0].message.isEmpty());
    EXPECT_TRUE(analytics.lines().contains("screen /settings/cloud/add/error-evernote"));
    EXPECT_FALSE(storage->isConfigured());
    // A sign-in that breaks off at the user request must leave no half-made user behind, or a
    // later start would find one.
    EXPECT_TRUE(platform::UserDefaults::standard().dataForKey(MPEvernoteCloudStorage::SharedUserKey).isEmpty());
}

TEST_F(EvernoteStorageTest, SignInFailuresAlertWithTheNetworkHintOnlyWhenOffline)
{
    struct Case
    {
        const char *name;
        platform::ErrorPtr error;
        bool alert;
        QString message;
    };
    const QString title = platform::localizedString("cCouldNotLoginToEvernote");
    // Domain and code decide together. Code -1009 in the URL domain adds the network hint, the
    // same number in the note service's domain gives the alert without it, and the sign-in cancel
    // code gives no alert at all.
    const QList<Case> cases {
        { "no connection", std::make_shared<platform::Error>(platform::Error::URLDomain, -1009), true,
            platform::localizedString("cCheckNetworkSettings") },
        { "host refused", std::make_shared<platform::Error>(platform::Error::URLDomain, -1004), true, QString() },
        { "same code, other domain", std::make_shared<platform::Error>(ErrorDomain, -1009), true, QString() },
        { "the user's cancel", std::make_shared<platform::Error>(ErrorDomain, SignInCancelled), false, QString() },
    };
    storage = std::make_unique<EvernoteTestStorage>(&session);
    for (const Case &c : cases) {
        interface.alerts.clear();
        // The counter runs on across the cases, so each one is measured against its value just
        // before.
        const int cancelled = issuer.cancelled;
        storage->configureWithIssuer(&issuer);
        // Hands the error in directly instead of waiting for a page or a redirect, so the outcome
        // can be checked right after the call.
        storage->completeAuthenticationWithError(c.error);
        EXPECT_EQ(issuer.cancelled, cancelled + 1) << c.name;
        ASSERT_EQ(interface.alerts.size(), c.alert ? 1u : 0u) << c.name;
        if (c.alert) {
            EXPECT_EQ(interface.alerts[0].title, title) << c.name;
            EXPECT_EQ(interface.alerts[0].message, c.message) << c.name;
        }
        // Lets each case begin from a session that is signed out, with nothing of the previous
        // attempt left in it.
        session.logout();
    }
}

// The person minimizes the application, or leaves it for the browser and comes back, while the
// service's page is open: the sign-in waits for its answer. Without one it fails after the
// browser sign-in time-out, and can then be started again.
TEST_F(EvernoteStorageTest, ASignInInTheBrowserOutlastsTheBackgroundAndFocusAndEndsAfterTheTimeOut)
{
    // Makes sure that the manager exists before the lambdas below use it without a check.
    ASSERT_TRUE(MPBackgroundTaskManager::sharedManager());
    // Put in place before the sign-in starts, so that its time-out runs on this clock and passes
    // only when the test advances it.
    platform::ScopedManualScheduler clock;
    DesktopSession desktop;
    platform::Application *application = &desktop.application();
    // As the application delegate does.
    const QObject forwarding;
    // The object named forwarding is the context of these connections. It is declared after the
    // desktop and so destroyed before it, which disconnects the lambdas before the application
    // they refer to goes away.
    QObject::connect(application, &platform::Application::didEnterBackground, &forwarding,
        [&] { MPBackgroundTaskManager::sharedManager()->applicationDidEnterBackground(application); });
    QObject::connect(application, &platform::Application::willEnterForeground, &forwarding,
        [&] { MPBackgroundTaskManager::sharedManager()->applicationWillEnterForeground(application); });
    QObject::connect(application, &platform::Application::didBecomeActive, &forwarding,
        [&] { MPBackgroundTaskManager::sharedManager()->applicationDidBecomeActive(application); });

    storage = std::make_unique<EvernoteTestStorage>(&session);
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !interface.openedUrls.empty(); }));
    ASSERT_TRUE(desktop.moveFocusAwayAndBack());
    ASSERT_TRUE(desktop.minimize());
    ASSERT_TRUE(desktop.restore());
    testsupport::flushMainQueue();
    // Stops one millisecond short of the limit to show that neither the focus change nor the
    // minimizing ended or shortened the wait. The single millisecond added below is what ends it.
    clock.advance(platform::Application::BrowserSignInTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(issuer.cancelled, 0);
    EXPECT_TRUE(storage->progressController());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return issuer.cancelled == 1; }));
    // Running out of time counts as a failure and alerts, unlike the person's own cancel.
    EXPECT_EQ(interface.alerts.size(), 1u);
    EXPECT_FALSE(storage->isConfigured());
    EXPECT_FALSE(storage->progressController());

    // Tapping the service again opens the page again; the answer comes after a trip to the
    // background, and the sign-in goes through.
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return interface.openedUrls.size() == 2u; }));
    ASSERT_TRUE(desktop.minimize());
    // The answer is delivered while the window is still minimized, so the sign-in has to accept it
    // in the background and complete after the return.
    EXPECT_TRUE(storage->handleOpenURL(standIn.browserRedirectFor(interface.openedUrls.back())));
    ASSERT_TRUE(desktop.restore());
    ASSERT_TRUE(testsupport::waitUntil([&] { return issuer.finished == 1; }));
    // Still the one cancel from the time-out; the second attempt added none.
    EXPECT_EQ(issuer.cancelled, 1);
    EXPECT_TRUE(storage->isConfigured());
}

// The waiting screen's cancel ends the sign-in as the person's cancel: no alert, the page's
// answer is refused afterwards, and another sign-in can start.
TEST_F(EvernoteStorageTest, TheCancelOnTheWaitingScreenEndsTheSignIn)
{
    storage = std::make_unique<EvernoteTestStorage>(&session);
    storage->configureWithIssuer(&issuer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !interface.openedUrls.empty(); }));
    ASSERT_TRUE(storage->progressController());
    // Fetched before the tap, because the storage drops its progress controller once the sign-in
    // has ended.
    platform::ui::Button *cancel = storage->progressController()->progressView()->cancelButton();
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isHidden());
    cancel->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    ASSERT_TRUE(testsupport::waitUntil([&] { return issuer.cancelled == 1; }));
    EXPECT_TRUE(interface.alerts.empty());
    EXPECT_FALSE(storage->progressController());
    EXPECT_FALSE(storage->handleOpenURL(standIn.browserRedirectFor(interface.openedUrls.back())));
    storage->configureWithIssuer(&issuer);
    // The second page shows that the cancelled attempt no longer counts as under way; if it did,
    // this request would be ignored and the count would stay at 1.
    ASSERT_TRUE(testsupport::waitUntil([&] { return interface.openedUrls.size() == 2u; }));
}

TEST_F(EvernoteStorageTest, NotebooksThenNotesThenAttachmentsWithoutACall)
{
    standIn.addNotebook(evernoteNotebook("b1", "Work"));
    standIn.addNotebook(evernoteNotebook("b2", "Home"));
    // Five resources, of which one qualifies as an attachment: r2 is an image, r3 has attributes
    // without a name, r4 has no attributes, and r5 has an empty name. That leaves r1.
    standIn.addNote(evernoteNote("n1", "Trip", "b1",
        { evernoteResource("r1", "n1", "application/pdf", QStringLiteral("plan.pdf")),
            evernoteResource("r2", "n1", "image/png", QStringLiteral("photo.png")),
            evernoteResource("r3", "n1", "application/pdf", std::nullopt),
            evernoteResource("r4", "n1", "application/pdf", std::nullopt, false),
            evernoteResource("r5", "n1", "text/plain", QString()) }));
    standIn.addNote(evernoteNote("n2", "Shopping", "b2"));
    standIn.setResourceBody("r1", "%PDF-1.4 plan");
    EvernoteTestStorage &notes = signedInStorage();

    const MPCloudStorageFolderPtr root = listed(notes.rootItem());
    // "Home" sorts before "Work", so b2 comes first although b1 was added first.
    EXPECT_EQ(cloudtest::idsOf(root->children()), QStringList({ "b2", "b1" })); // sorted by name
    EXPECT_EQ(root->childWithID("b1")->name(), "Work");

    const MPCloudStorageFolderPtr work = listed(root->childWithID("b1"));
    EXPECT_EQ(cloudtest::idsOf(work->children()), QStringList({ "n1" }));
    EXPECT_EQ(work->children()[0]->name(), "Trip");
    // (The background loader lists the other notebook and the change stream starts as well.)
    EXPECT_EQ(standIn.calls().filter("listNotebooks"), QStringList({ "listNotebooks" }));
    // Checked with contains() because the background loader may list the other notebook before or
    // after this one.
    EXPECT_TRUE(standIn.calls().contains("findNotes notebook=b1 offset=0 max=32767"));

    // The note's folder of attachments lists at once from its record: only resources with a
    // file name that are no images.
    standIn.clearCalls();
    // A note is a printable document; its attachments sit in its own folder.
    const auto trip = std::dynamic_pointer_cast<MPEvernote>(work->childWithID("n1"));
    ASSERT_TRUE(trip);
    const MPCloudStorageFolderPtr attachments = listed(trip->attachmentsContainer());
    ASSERT_TRUE(attachments);
    EXPECT_EQ(cloudtest::idsOf(attachments->children()), QStringList({ "r1" }));
    EXPECT_TRUE(evernoteListingCalls(standIn.calls()).isEmpty()) << standIn.calls().join(", ").toStdString();

    const auto file = std::dynamic_pointer_cast<MPEvernoteCloudStorageFile>(attachments->childWithID("r1"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), "plan.pdf");
    EXPECT_EQ(file->MIMEType(), "application/pdf");
    // The size comes from the resource's record, not from the body: the record says 11, while the
    // body set above has 13 bytes.
    EXPECT_EQ(file->size(), 11);
    file->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return file->isDownloaded(); }));
    EXPECT_EQ(testsupport::readFile(file->downloadedFile()->path()), QByteArray("%PDF-1.4 plan"));
    // The body is fetched when the file is downloaded and not before; up to here the attachment
    // was known from the note's record alone.
    EXPECT_EQ(evernoteListingCalls(standIn.calls()), QStringList({ "getResourceData r1" }));
}

TEST_F(EvernoteStorageTest, AttachmentFilesComeOnlyFromNamedResources)
{
    EvernoteTestStorage &notes = signedInStorage();
    struct Case
    {
        const char *name;
        Resource resource;
        bool file;
    };
    const QList<Case> cases {
        { "named", evernoteResource("r1", "n1", "application/pdf", QStringLiteral("a.pdf")), true },
        { "no attributes", evernoteResource("r2", "n1", "application/pdf", QStringLiteral("a.pdf"), false), false },
        { "attributes without a name", evernoteResource("r3", "n1", "application/pdf", std::nullopt), false },
        { "an empty name", evernoteResource("r4", "n1", "application/pdf", QString()), false },
    };
    // A resource that does not qualify gives a null item, so callers have to expect nullptr here.
    // A missing name and an empty one are treated alike.
    for (const Case &c : cases) {
        const MPCloudStorageItemPtr item
            = notes.cloudStorageItemForMetadata(std::make_shared<EvernoteResourceMetadata>(c.resource));
        EXPECT_EQ(item != nullptr, c.file) << c.name;
    }
    // Images are part of the note's body, never its attachments.
    const EvernoteNoteMetadata note(evernoteNote("n1", "T", "b1",
        { evernoteResource("i1", "n1", "image/jpeg", QStringLiteral("x.jpg")),
            evernoteResource("p1", "n1", "application/pdf", QStringLiteral("x.pdf")) }));
    QStringList children;
    // The children are optional. An absent list becomes an empty one, so the comparison below
    // fails with a readable message instead of reading an empty optional.
    const QList<KRCloudStorageItemMetadataPtr> childMetadata = note.childrenMetadata().value_or(QList<KRCloudStorageItemMetadataPtr>());
    for (const KRCloudStorageItemMetadataPtr &child : childMetadata)
        children << child->itemID();
    EXPECT_EQ(children, QStringList({ "p1" }));
    EXPECT_EQ(note.parentID(), "b1");
}

TEST_F(EvernoteStorageTest, RevokedAccessSignsOutAndForgetsTheUser)
{
    standIn.addNotebook(evernoteNotebook("b1", "Work"));
    EvernoteTestStorage &notes = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    notes.addDelegate(&recorder);
    // Queued before the root is listed, so the next listNotebooks call is the one refused. This
    // error means that access is gone, and the storage answers it by signing out.
    standIn.failNextWithUserError(QStringLiteral("listNotebooks"), platform::notes::AuthExpired);
    const MPCloudStorageFolderPtr root = notes.rootItem();
    root->downloadItem();
    ASSERT_TRUE(waitIdle());
    // Each line holds the event, the item's ID and the error code. The two spaces stand around the
    // empty ID.
    EXPECT_EQ(recorder.lines, QStringList({ "failed  9" })  /* the root has no ID before its first listing */);
    EXPECT_FALSE(notes.isConfigured());
    EXPECT_FALSE(notes.user().has_value());
    EXPECT_TRUE(platform::UserDefaults::standard().dataForKey(MPEvernoteCloudStorage::SharedUserKey).isEmpty());
    EXPECT_TRUE(keychain.items().isEmpty());
    // The recorder lives on this function's stack while the storage lasts until TearDown(), so it
    // has to be taken off before the test returns.
    notes.removeDelegate(&recorder);
}

TEST_F(EvernoteStorageTest, OtherFailuresKeepTheSessionAndReportCode1002)
{
    EvernoteTestStorage &notes = signedInStorage();
    cloudtest::StorageEventsRecorder recorder;
    notes.addDelegate(&recorder);
    // A server error on the same call as in the test above. The difference is in the outcome: it
    // is reported as 1002 and the sign-in stays.
    standIn.failNextWithServerError(QStringLiteral("listNotebooks"));
    notes.rootItem()->downloadItem();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(recorder.lines, QStringList({ "failed  1002" }));
    EXPECT_TRUE(notes.isConfigured());
    notes.removeDelegate(&recorder);
}

TEST_F(EvernoteStorageTest, FirstChangeLoadOnlyTakesThePosition)
{
    standIn.setUpdateCount(120);
    EvernoteTestStorage &notes = signedInStorage();
    // With no position stored, loading changes only asks for the state and keeps its update count,
    // 120, as the place to start from next time. No chunk is requested, as the call list shows.
    notes.getNextStreamPosition();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notes.nextStreamPosition().isEmpty(); }));
    EXPECT_EQ(notes.nextStreamPosition(), "120");
    EXPECT_EQ(standIn.calls(), QStringList({ "getSyncState" }));

    // Nothing new since: one chunk without a highest number ends the load, no replay from 0.
    standIn.clearCalls();
    notes.loadChangesForItem(nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(standIn.calls(), QStringList({ "getSyncChunk after=120 max=1000 full=0" }));
    EXPECT_EQ(notes.nextStreamPosition(), "120");
}

// A refresh whose change load fails says so, keeps the position it started from, and the next
// refresh loads again from there.
TEST_F(EvernoteStorageTest, AFailedChangeLoadIsReportedAndTheNextRefreshLoadsAgain)
{
    standIn.setUpdateCount(120);
    standIn.addNotebook(evernoteNotebook("b1", "Work"));
    EvernoteTestStorage &notes = signedInStorage();
    const MPCloudStorageFolderPtr root = listed(notes.rootItem());
    ASSERT_TRUE(root);
    // The position has to be known before the failure is queued. Without it the refresh would ask
    // for the state instead of a chunk, and the queued getSyncChunk error would not be used up.
    ASSERT_TRUE(testsupport::waitUntil([&] { return notes.nextStreamPosition() == "120"; }));
    cloudtest::ItemEventsRecorder recorder;
    root->addDelegate(&recorder);

    standIn.failNextWithServerError(QStringLiteral("getSyncChunk"));
    // The root is already listed, so downloading it again is a refresh through the change stream;
    // the calls recorded for the next refresh hold no listNotebooks.
    root->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.lines.isEmpty(); }));
    EXPECT_EQ(recorder.lines, QStringList({ "fail root 1002" }));
    EXPECT_EQ(notes.nextStreamPosition(), "120");

    recorder.lines.clear();
    standIn.clearCalls();
    root->downloadItem();
    // The call is recorded before its answer has been handled, so the count alone would be too
    // early; the root must also have stopped downloading.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.calls().size() == 1 && !root->isDownloading(); }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(standIn.calls(), QStringList({ "getSyncChunk after=120 max=1000 full=0" }));
    EXPECT_FALSE(recorder.lines.join(' ').contains("fail")) << recorder.lines.join(' ').toStdString();
    EXPECT_EQ(notes.nextStreamPosition(), "120");
    root->removeDelegate(&recorder);
}

TEST_F(EvernoteStorageTest, SyncGathersEveryChunkNotebooksBeforeNotes)
{
    // Only the signed-in session is needed here, as the operations below run on it directly and
    // not through the storage.
    signedInStorage();
    standIn.setUpdateCount(300);
    // A note in the trash still arrives as a full record with a deletion time, so its event is a
    // removal with metadata, "2 n2". An expunged note is known by its ID alone and gives "2 n3 (id
    // only)".
    Note trashed = evernoteNote("n2", "Old", "b1");
    trashed.deleted = 1700000000000;
    SyncChunk first;
    first.chunkHighUSN = 150;
    first.updateCount = 300;
    first.notes = { evernoteNote("n1", "New", "b1") };
    first.notebooks = { evernoteNotebook("b1", "Work") };
    SyncChunk second;
    second.chunkHighUSN = 220;
    second.updateCount = 300;
    second.notes = { trashed };
    second.expungedNotes = { QStringLiteral("n3") };
    second.expungedNotebooks = { QStringLiteral("b9") };
    SyncChunk third;
    third.chunkHighUSN = 300;
    third.updateCount = 300;
    third.notebooks = { evernoteNotebook("b2", "Home") };
    // Each chunk is filed under the number it is asked after. From 100 the first answer reaches
    // 150, the next request after 150 reaches 220, and the one after 220 reaches 300, which equals
    // the update count and ends the load.
    standIn.setSyncChunk(100, first);
    standIn.setSyncChunk(150, second);
    standIn.setSyncChunk(220, third);

    struct Case
    {
        const char *name;
        QString position;
        QStringList events;
        QString next;
        QStringList calls;
    };
    // Notebooks come before notes within a chunk, so that a new note finds its notebook, even
    // though the first chunk was filled the other way round. Chunks are not merged: b2 is a
    // notebook but comes last, because it arrived in the third.
    const QList<Case> cases {
        { "three chunks", QStringLiteral("100"),
            { "4 b1", "4 n1", "2 b9 (id only)", "2 n2", "2 n3 (id only)", "4 b2" }, QStringLiteral("300"),
            { "getSyncChunk after=100 max=1000 full=0", "getSyncChunk after=150 max=1000 full=0",
                "getSyncChunk after=220 max=1000 full=0" } },
        { "the last chunk", QStringLiteral("220"), { "4 b2" }, QStringLiteral("300"),
            { "getSyncChunk after=220 max=1000 full=0" } },
        { "nothing new", QStringLiteral("300"), {}, QStringLiteral("300"), { "getSyncChunk after=300 max=1000 full=0" } },
        { "no position yet", QString(), {}, QStringLiteral("300"), { "getSyncState" } },
    };
    for (const Case &c : cases) {
        standIn.clearCalls();
        const auto operation = runSync(c.position);
        EXPECT_FALSE(operation->error()) << c.name;
        EXPECT_EQ(evernoteEventLines(operation->events()), c.events) << c.name;
        EXPECT_EQ(operation->nextStreamPosition(), c.next) << c.name;
        EXPECT_EQ(standIn.calls(), c.calls) << c.name;
    }
}

TEST_F(EvernoteStorageTest, ANotesDownloadRendersItsPageWithItsImagesBeside)
{
    Note trip = evernoteNote("n1", "Trip", "b1",
        { evernoteResource("r1", "n1", "image/png", QStringLiteral("photo.png")),
            evernoteResource("r2", "n1", "application/pdf", QStringLiteral("plan.pdf")) });
    // The body names this image by its hash in upper case, "0A0B0C", so the match must not depend
    // on case. The PDF keeps the default hash and is not mentioned in the body.
    trip.resources[0].data.bodyHash = QByteArray::fromHex("0a0b0c");
    trip.content = QStringLiteral("<en-note><p>Tent</p><en-media type=\"image/png\" hash=\"0A0B0C\"/></en-note>");
    standIn.addNotebook(evernoteNotebook("b1", "Work"));
    standIn.addNote(trip);
    standIn.setResourceBody("r1", "png bytes");
    EvernoteTestStorage &notes = signedInStorage();
    const MPCloudStorageFolderPtr root = listed(notes.rootItem());
    const MPCloudStorageFolderPtr work = listed(root->childWithID("b1"));
    const auto note = std::dynamic_pointer_cast<MPEvernote>(work->childWithID("n1"));
    ASSERT_TRUE(note);
    standIn.clearCalls();
    note->downloadItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return note->isDownloaded(); }));
    // The note without resource bodies, then its one image; the attachment is not fetched.
    EXPECT_EQ(evernoteListingCalls(standIn.calls()), QStringList({ "getNote n1", "getResourceData r1" }));
    const QString page = note->downloadedFile()->path();
    EXPECT_TRUE(page.endsWith(QStringLiteral(".html/index.html"))) << page.toStdString();
    // The slash makes sure the page lies inside the storage's temporary folder and not in a
    // neighbour whose name merely starts the same.
    EXPECT_TRUE(page.startsWith(notes.tempStorageRootPath() + QLatin1Char('/')));
    const QByteArray text = testsupport::readFile(page);
    EXPECT_TRUE(text.startsWith("<html>")) << text.constData();
    EXPECT_TRUE(text.contains("src=\"resources/r1.png\"")) << text.constData();
    // The image is saved under its resource ID, r1, and not as photo.png. The page refers to it by
    // a relative path, so page and resources folder have to stay together.
    EXPECT_EQ(testsupport::readFile(QFileInfo(page).path() + QStringLiteral("/resources/r1.png")), "png bytes");
}

TEST_F(EvernoteStorageTest, ARenderedNotesFolderGoesWithItsPageAndARerenderTakesItsPlace)
{
    Note trip
        = evernoteNote("n1", "Trip", "b1", { evernoteResource("r1", "n1", "image/png", QStringLiteral("photo.png")) });
    trip.resources[0].data.bodyHash = QByteArray::fromHex("0a0b0c");
    trip.content = QStringLiteral("<en-note><en-media type=\"image/png\" hash=\"0a0b0c\"/></en-note>");
    standIn.addNotebook(evernoteNotebook("b1", "Work"));
    standIn.addNote(trip);
    standIn.setResourceBody("r1", "png bytes");
    EvernoteTestStorage &notes = signedInStorage();
    const MPCloudStorageFolderPtr work = listed(listed(notes.rootItem())->childWithID("b1"));
    const auto note = std::dynamic_pointer_cast<MPEvernote>(work->childWithID("n1"));
    ASSERT_TRUE(note);
    // Returns a shared pointer to the page. Whoever holds it keeps the rendering on disk, so the
    // test decides below when a folder may go by letting go of its copy.
    const auto render = [&] {
        note->downloadItem();
        EXPECT_TRUE(testsupport::waitUntil([&] { return note->isDownloaded(); }));
        EXPECT_TRUE(waitIdle());
        return note->downloadedFile();
    };

    KRFilePtr first = render();
    ASSERT_TRUE(first);
    const QString firstFolder = QFileInfo(first->path()).path();
    ASSERT_TRUE(QFileInfo::exists(firstFolder + QStringLiteral("/resources/r1.png")));

    // Changed on the service: the note lets go of its page. A copy still held elsewhere stays,
    // and the new rendering gets a folder of its own beside it.
    ASSERT_TRUE(note->updateWithMetadata(std::make_shared<EvernoteNoteMetadata>(trip)));
    EXPECT_FALSE(note->downloadedFile());
    KRFilePtr second = render();
    ASSERT_TRUE(second);
    const QString secondFolder = QFileInfo(second->path()).path();
    EXPECT_NE(secondFolder, firstFolder);
    // Removal runs on the global queue. Waiting for it first gives the check below its meaning,
    // since a folder wrongly scheduled for deletion would otherwise still be there by chance.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_TRUE(QFileInfo::exists(first->path()));

    // Once nobody holds the first page, its whole folder goes, images included; the second stays.
    first.reset();
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(secondFolder + QStringLiteral("/resources/r1.png")));

    // Dropping the note's rendering leaves nothing behind, and the next one takes the first name.
    note->cleanUp();
    // Two holders had to let go: cleanUp() releases the note's reference and this the test's. The
    // folder is removed only after both.
    second.reset();
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFileInfo::exists(secondFolder));
    const KRFilePtr third = render();
    ASSERT_TRUE(third);
    // With both earlier folders gone the first name is free again, so the path equals the first
    // one; a leftover folder would have forced a different name.
    EXPECT_EQ(QFileInfo(third->path()).path(), firstFolder);
}

TEST(EvernoteModificationText, TimeForTodayDateOtherwiseNothingWithoutATime)
{
    // This clock moves only when advanced, so the day cannot change between working out the
    // expected texts and asking for the real ones.
    platform::ScopedManualScheduler clock;
    const QDateTime now = clock.now().toLocalTime();
    // A default-constructed QLocale is a copy of the current default, kept here to be restored at
    // the end, because the default belongs to the whole process. The second one is created after
    // the switch and so formats as the C locale, the same on every machine.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    const QLocale locale;
    struct Case
    {
        const char *name;
        std::optional<QDateTime> updated;
        QString expected;
    };
    // The time is shown only for the same calendar day. A note dated tomorrow by another machine's
    // clock gets its date, just like one from two days ago, and a note without a time gets an
    // empty text.
    const QList<Case> cases {
        { "modified today", now, now.time().toString(QStringLiteral("HH:mm")) },
        { "modified two days ago", now.addDays(-2), locale.toString(now.addDays(-2).date(), QLocale::ShortFormat) },
        { "modified tomorrow by another clock", now.addDays(1),
            locale.toString(now.addDays(1).date(), QLocale::ShortFormat) },
        { "no modification time", std::nullopt, QString() },
    };
    for (const Case &c : cases) {
        Note note = evernoteNote("n1", "Trip", "b1");
        note.updated = c.updated ? std::optional<qint64>(c.updated->toMSecsSinceEpoch()) : std::nullopt;
        EXPECT_EQ(MPEvernoteCloudStorage::localizedModificationDateForNote(note), c.expected) << c.name;
    }
    // Reached even when a case fails, because the loop uses EXPECT and does not return early.
    QLocale::setDefault(saved);
}
