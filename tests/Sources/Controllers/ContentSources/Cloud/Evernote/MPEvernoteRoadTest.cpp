#include "../CloudScreensTestSupport.h"

#include "NoteStoreStandIn.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteMessageViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPProgressViewController.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

using namespace cloudtest;

namespace {

// The notes storage as a new user meets it: Cloud, the provider list, the service's sign-in page
// in the browser, the notebooks, a notebook's notes. The browser's return is handed to the storage
// directly, as the incoming-URL handler will.
class EvernoteRoadTest : public CloudScreensTest
{
protected:
    void SetUp() override
    {
        CloudScreensTest::SetUp();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        // Written before the test creates the storage. The session already exists by now, because
        // it is a member built together with the fixture.
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.setObject(it.value(), it.key());
        // Makes the test begin signed out even if an earlier run left a user behind.
        defaults.removeObjectForKey(MPEvernoteCloudStorage::SharedUserKey);
    }
    void TearDown() override
    {
        // Screens go first, then the work they left queued, then the storage. The storage is null
        // when a test stops before creating it.
        window.reset();
        settle();
        if (storage)
            MPAccountProvidersRegistry::unregisterAccountProvider(storage.get());
        storage.reset();
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const QString &key : standIn.defaults().keys())
            defaults.removeObjectForKey(key);
        defaults.removeObjectForKey(MPEvernoteCloudStorage::SharedUserKey);
        CloudScreensTest::TearDown();
    }
    // Gives false when waitUntil gives up. The condition is tried after a settle and a layout, so
    // it sees screens that were just pushed. The window must still exist.
    bool settleUntil(const std::function<bool()> &done)
    {
        return testsupport::waitUntil([&] {
            settle();
            window->layoutIfNeeded();
            return done();
        });
    }
    static QStringList browserNames(KRDocumentStorageController *browser)
    {
        QStringList names;
        for (const KRDocumentStorageTableViewItemPtr &item : browser->documentStorageTableViewItems())
            names << item->storageItem()->name();
        return names;
    }

    // scopedKeychain keeps the address of keychain, so keychain has to be declared first.
    // Destruction runs the other way round and ends the scope before the backend goes.
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend scopedKeychain { &keychain };
    testsupport::NoteStoreStandIn standIn;
    platform::notes::NoteStoreSession session;
    std::unique_ptr<MPEvernoteCloudStorage> storage;
};

} // namespace

TEST_F(EvernoteRoadTest, PhoneSignInThenNotebooksThenANotebooksNotes)
{
    platform::notes::Notebook work;
    work.guid = QStringLiteral("b1");
    work.name = QStringLiteral("Work");
    platform::notes::Notebook home = work;
    home.guid = QStringLiteral("b2");
    home.name = QStringLiteral("Home");
    standIn.addNotebook(work);
    standIn.addNotebook(home);
    for (const char *title : { "Minutes", "Budget" }) {
        platform::notes::Note note;
        note.guid = QLatin1String(title);
        note.title = QLatin1String(title);
        note.notebookGuid = QStringLiteral("b1");
        note.content = QStringLiteral("<en-note><p>%1</p></en-note>").arg(note.title);
        standIn.addNote(note);
    }
    storage = std::make_unique<MPEvernoteCloudStorage>(&session);
    MPAccountProvidersRegistry::registerAccountProvider(storage.get());

    const auto source = KRContentSourcesRegistry::newContentSource(QStringLiteral("KRCloudContentSource"));
    auto holder = std::dynamic_pointer_cast<KRCloudAccountsHolderController>(source->contentViewController());
    ASSERT_TRUE(holder);
    auto navigation = std::make_shared<KRNavigationController>(holder);
    window->setRootViewController(navigation);
    settle();
    window->layoutIfNeeded();
    ASSERT_TRUE(holder->accountProviderPicker());
    tapRow(holder->accountProviderPicker()->tableView(), 0);
    ASSERT_TRUE(settleUntil([&] { return !interface.openedUrls.empty(); }));
    EXPECT_EQ(interface.openedUrls.back().path(), "/OAuth.action");
    // While the browser has the sign-in, the screens wait under the activity overlay.
    ASSERT_TRUE(storage->progressController());
    EXPECT_EQ(storage->progressController()->view()->superview(), navigation->view());

    // The redirect is derived from the address the storage itself opened, so it answers this very
    // sign-in.
    EXPECT_TRUE(storage->handleOpenURL(standIn.browserRedirectFor(interface.openedUrls.back())));
    ASSERT_TRUE(settleUntil([&] { return holder->favoriteAccountPicker() != nullptr; }));
    EXPECT_FALSE(storage->progressController());
    KRDocumentStorageController *notebooks = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        notebooks = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return notebooks && notebooks->documentStorageTableViewItems().size() == 2;
    }));
    // They were added as Work, then Home, so the browser sorts by name and does not keep the order
    // of arrival. The notes below show the same.
    EXPECT_EQ(browserNames(notebooks), QStringList({ "Home", "Work" }));

    // Row 1 is Work with the guid b1, the notebook both notes belong to, and the findNotes call
    // has to name that guid.
    tapRow(notebooks->tableView(), 1);
    KRDocumentStorageController *notes = nullptr;
    // The notebooks browser passes the same cast and also has two items. Without notes !=
    // notebooks the wait could end on the old screen before the new one is pushed.
    ASSERT_TRUE(settleUntil([&] {
        notes = dynamic_cast<KRDocumentStorageController *>(navigation->topViewController());
        return notes && notes != notebooks && notes->documentStorageTableViewItems().size() == 2;
    }));
    EXPECT_EQ(browserNames(notes), QStringList({ "Budget", "Minutes" }));
    EXPECT_TRUE(standIn.calls().contains("findNotes notebook=b1 offset=0 max=32767"));

    // A notebook is shown by the notes browser, and a tapped note opens the note screen, whose
    // body the storage renders from the service's markup.
    EXPECT_TRUE(dynamic_cast<KREvernoteDocumentStorageController *>(notes));
    tapRow(notes->tableView(), 0);
    KREvernoteMessageViewController *screen = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        screen = dynamic_cast<KREvernoteMessageViewController *>(navigation->topViewController());
        return screen && screen->isBodyLoaded();
    }));
    EXPECT_EQ(screen->evernote()->GUID(), "Budget");
    EXPECT_TRUE(standIn.calls().contains("getNote Budget"));
    const QByteArray page = testsupport::readFile(screen->evernote()->downloadedFile()->path());
    // The note was stored with en-note as its root and no XML declaration, so a page beginning
    // with <html> shows that the root was renamed. The paragraph inside passes through unchanged.
    EXPECT_TRUE(page.startsWith("<html>")) << page.constData();
    EXPECT_TRUE(page.contains("<p>Budget</p>")) << page.constData();
    // Releases the window and runs queued work while navigation, holder and source are still
    // alive. TearDown would do so only after these shared pointers are gone.
    window.reset();
    settle();
}
