/*
 * Connects an Evernote account to the generic cloud-storage machinery: it signs in, lists,
 * downloads and follows changes by queueing operations and turning their results into the base
 * class's callbacks. Sign-in runs from configureWithIssuer through the session's authentication to
 * a user lookup, and the storage counts as configured only once session and user record are both
 * there. Listing, file and sync work share one pattern: build an operation, attach its handler
 * with reportOnMainThread, then queue it, in that order. List and file handlers take their item
 * from currentlyDownloadedItem and pass errors through processEvernoteError, which may sign the
 * storage out.
 */
#include "MPEvernoteCloudStorage.h"

#include "EvernoteMetadata.h"
#include "KREvernoteNotebookMetadata.h"
#include "KREvernoteRootMetadata.h"
#include "KREvernoteSyncOperation.h"
#include "MPEvernoteCloudStorageFile.h"
#include "MPEvernoteCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/MPProgressViewController.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/DateFormatter.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NamedImageCache.h"
#include "platform/NoteStoreProtocol.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

namespace {

// A namespace-scope object, so its constructor runs during static initialization and nothing has
// to call it.
const MPCloudStorageRegistrar<MPEvernoteCloudStorage> evernoteStorageRegistrar;

// The signed-in user as the user defaults keep it.
class EvernoteUserArchive : public platform::Coding
{
public:
    // The archive stores the class under this name and registerEvernoteUserArchive looks it up by
    // the same one; changing it makes users already saved unreadable.
    static inline const QString ClassName = QStringLiteral("MPEvernoteUser");

    explicit EvernoteUserArchive(platform::notes::User user) : user(std::move(user)) { }

    QString archiveClassName() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // The id is optional, so its key is left out when unset; decode tests for the key and can
        // tell a missing id from an id of 0.
        if (user.id)
            coder.encodeInteger(*user.id, QStringLiteral("id"));
        coder.encodeValue(user.username, QStringLiteral("username"));
        coder.encodeValue(user.name, QStringLiteral("name"));
    }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        platform::notes::User user;
        if (coder.containsValue(QStringLiteral("id")))
            user.id = qint32(coder.decodeInteger(QStringLiteral("id")));
        user.username = coder.decodeString(QStringLiteral("username"));
        user.name = coder.decodeString(QStringLiteral("name"));
        // A record without a username counts as no user at all; the constructor then starts signed
        // out.
        if (user.username.isEmpty())
            return nullptr;
        return std::make_shared<EvernoteUserArchive>(user);
    }

    platform::notes::User user;
};

// A rendered note's page: when its last owner lets go, the note's whole folder goes with it (the
// page and its images), and only when that folder still lies inside the storage's own folder.
class EvernoteRenderedNotePage : public KRFile
{
public:
    EvernoteRenderedNotePage(const QString &page, const QString &storageFolder)
        : KRFile(fileURLForPath(page))
        , m_storageFolder(storageFolder)
    { }
    ~EvernoteRenderedNotePage() override
    {
        // The path's parent, that is the note's folder. Both strings are copied into the block
        // because this object is gone by the time it runs.
        const QString folder = QFileInfo(path()).path();
        const QString storageFolder = m_storageFolder;
        platform::Dispatch::async([folder, storageFolder] {
            // Canonical paths resolve symbolic links and "..", and come back empty for something
            // that does not exist, so a missing root deletes nothing.
            const QString root = QFileInfo(storageFolder).canonicalFilePath();
            const QString target = QFileInfo(folder).canonicalFilePath();
            // The added slash demands a true descendant. With root /tmp/store, /tmp/store/n1 is
            // removed, while /tmp/store2/n1 and /tmp/store itself are left alone.
            if (!root.isEmpty() && target.startsWith(root + QLatin1Char('/')))
                platform::FileManager::removeItemAtPath(target);
        });
    }

private:
    const QString m_storageFolder;
};

void registerEvernoteUserArchive()
{
    // A function-local static runs the lambda once, however many storages are constructed.
    static const bool registered = [] {
        platform::KeyedUnarchiver::registerClass<EvernoteUserArchive>(EvernoteUserArchive::ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

MPEvernoteCloudStorage::NoteSupport &evernoteNoteSupport()
{
    // Built on first use, so setNoteSupport works even when called during another file's static
    // initialization.
    static MPEvernoteCloudStorage::NoteSupport support;
    return support;
}

} // namespace

void MPEvernoteCloudStorage::setNoteSupport(NoteSupport support)
{
    evernoteNoteSupport() = std::move(support);
}

const MPEvernoteCloudStorage::NoteSupport &MPEvernoteCloudStorage::noteSupport()
{
    return evernoteNoteSupport();
}

MPEvernoteCloudStorage *MPEvernoteCloudStorage::sharedStorage()
{
    // Allocated once and not deleted here, so its destructor does not run at exit; callers must
    // not delete the pointer.
    static MPEvernoteCloudStorage *storage = new MPEvernoteCloudStorage;
    return storage;
}

// The session is borrowed: the destructor leaves it alone, so one passed in must outlive the
// storage and its queued operations.
MPEvernoteCloudStorage::MPEvernoteCloudStorage(platform::notes::NoteStoreSession *session)
    : m_session(session ? session : &platform::notes::NoteStoreSession::sharedSession())
{
    // The archive class has to be registered before the stored user is unarchived further down.
    registerEvernoteUserArchive();
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const auto setting = [&](const QString &key, const QString &fallback) {
        const QString value = defaults.stringForKey(key);
        // An empty setting counts as unset and gives way to the built-in default.
        return value.isEmpty() ? fallback : value;
    };
    m_session->setupSharedSession({ QUrl(setting(ServiceURLKey, DefaultServiceURL)),
        setting(ConsumerKeyKey, DefaultConsumerKey), setting(ConsumerSecretKey, DefaultConsumerSecret) });
    const QByteArray archived = defaults.dataForKey(SharedUserKey);
    if (!archived.isEmpty())
        if (auto stored = platform::KeyedUnarchiver::unarchiveObjectOfClass<EvernoteUserArchive>(archived))
            m_user = stored->user;
    // A session without a readable user record cannot count as configured, so whatever sign-in it
    // still holds is dropped and the two halves start out in step.
    if (!m_user)
        m_session->logout();
    m_operationQueue.setName(QStringLiteral("MPEvernoteCloudStorage"));
    // One at a time keeps the service calls in the order they were queued.
    m_operationQueue.setMaxConcurrentOperationCount(1);
}

MPEvernoteCloudStorage::~MPEvernoteCloudStorage()
{
    dismissProgressController();
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    *m_alive = false;
    // Cancelling comes before waiting so that operations not yet started need not do their work.
    // The wait matters because operations are built on a reference to the session, and a cancelled
    // one has its report dropped.
    m_operationQueue.cancelAllOperations();
    m_operationQueue.waitUntilAllOperationsAreFinished();
    if (m_rootItem)
        m_rootItem->invalidate();
}

void MPEvernoteCloudStorage::backgroundTaskDidBecomeActive()
{
    const std::weak_ptr<bool> alive = m_alive;
    // Deferred to a later main-loop pass; the weak pointer guards against the storage being
    // destroyed before then.
    platform::RunLoop::main()->perform([this, alive] {
        if (!alive.expired())
            m_session->applicationDidBecomeActive();
    });
}

QImage MPEvernoteCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("evernote_logo"));
}

QImage MPEvernoteCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("evernote"));
}

std::shared_ptr<MPAccount> MPEvernoteCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    // The username identifies the account; signed out, the identifier is a null string.
    made->setAccountIdentifier(m_user ? m_user->username : QString());
    made->setDisplayName(providerName());
    return made;
}

QString MPEvernoteCloudStorage::localizedModificationDateForNote(const platform::notes::Note &note)
{
    return platform::DateFormatter::shortTimeOrDate(note.updatedDate(),
        platform::Scheduler::current().now().toLocalTime().date());
}

// Sign-in ------------------------------------------------------------------------------------------

QString MPEvernoteCloudStorage::URLScheme() const
{
    return m_session->callbackScheme();
}

bool MPEvernoteCloudStorage::handleOpenURL(const QUrl &url, const QString &)
{
    return m_session->handleOpenURL(url);
}

bool MPEvernoteCloudStorage::isConfigured() const
{
    // Both halves are needed: between the end of authentication and the answer to the user lookup,
    // the session can be authenticated while this still returns false.
    return m_session->isAuthenticated() && m_user.has_value();
}

void MPEvernoteCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    // A second call during a sign-in returns here, so the running attempt keeps its issuer and its
    // overlay.
    if (isConfigured() || m_configurationStarted)
        return;
    m_configurationStarted = true;
    setupProgressController();
    setConfigureIssuer(issuer);
    platform::ui::ViewController *root = issuer ? issuer->rootViewControllerForModalOperationInterface() : nullptr;
    // The navigation controller is preferred, so the overlay covers its bars as well as the top
    // page. Without an issuer or a root controller the sign-in still runs, just with no overlay on
    // screen.
    platform::ui::ViewController *host = root && root->navigationController() ? root->navigationController() : root;
    if (host)
        m_progressController->showInView(host->view());
    // The page waits in the browser: the person may give up on it here.
    m_progressController->setCancelHandler([this] { m_session->cancelAuthentication(); });
    const std::weak_ptr<bool> alive = m_alive;
    // The first block opens the sign-in page in the browser; the second receives the outcome,
    // possibly long afterwards, hence the check that the storage still exists.
    m_session->authenticate([](const QUrl &url) { return platform::ui::Application::shared().openURL(url); },
        [this, alive](const platform::ErrorPtr &error) {
            if (!alive.expired())
                completeAuthenticationWithError(error);
        });
}

// Ends the browser step in one of three ways: a cancelled sign-in closes quietly, any other error
// goes to the failure path with its alert, and success goes on to fetch the user.
void MPEvernoteCloudStorage::completeAuthenticationWithError(const platform::ErrorPtr &error)
{
    if (error && error->domain() == platform::notes::ErrorDomain && error->code() == platform::notes::SignInCancelled) {
        dismissProgressController();
        onConfigurationCancel();
        setConfigureIssuer(nullptr);
    } else if (error) {
        onAuthenticationFailure(error);
    } else {
        const std::weak_ptr<bool> alive = m_alive;
        // Success is not reported yet, because isConfigured() stays false until a user is stored.
        m_session->userStore().getUser(m_session->authenticationToken(),
            [this, alive](const platform::notes::User &user) {
                if (alive.expired())
                    return;
                // The user is stored before success is reported, so whoever hears of it finds
                // isConfigured() true. The issuer is released last, after the callback.
                setupUser(user);
                dismissProgressController();
                onConfigurationSuccess();
                setConfigureIssuer(nullptr);
            },
            [this, alive](const platform::ErrorPtr &) {
                if (!alive.expired())
                    onAuthenticationFailure(nullptr);
            });
    }
    m_configurationStarted = false;
}

void MPEvernoteCloudStorage::setupProgressController()
{
    // Any earlier overlay is closed first; replacing the pointer alone would drop it without
    // dismissing it.
    dismissProgressController();
    m_progressController = std::make_shared<MPProgressViewController>(1);
    // Black at 153 of 255, or 60 percent opacity, so the page underneath stays visible.
    m_progressController->view()->setBackgroundColor(QColor(0, 0, 0, 153));
}

void MPEvernoteCloudStorage::dismissProgressController()
{
    // The member is cleared before dismiss() runs, so code reached from there already sees no
    // overlay, and the local pointer keeps the controller alive until the call returns. With no
    // overlay this does nothing.
    if (const std::shared_ptr<MPProgressViewController> progress = std::exchange(m_progressController, nullptr))
        progress->dismiss();
}

void MPEvernoteCloudStorage::onAuthenticationFailure(const platform::ErrorPtr &error)
{
    m_configurationStarted = false;
    dismissProgressController();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(SharedUserKey);
    defaults.synchronize();
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/error-evernote"));
    // Only this code in the URL domain adds the advice to check the network; other errors, and a
    // null one, leave the message empty.
    const bool offline = error && error->domain() == platform::Error::URLDomain && error->code() == -1009;
    setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToEvernote")),
        offline ? platform::localizedString(QStringLiteral("cCheckNetworkSettings")) : QString(), nullptr);
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
}

void MPEvernoteCloudStorage::invalidateConfiguration()
{
    // Clearing the user first makes isConfigured() false before the account-info notification goes
    // out, so its receivers already see a signed-out storage.
    setupUser(std::nullopt);
    m_session->logout();
    m_configurationStarted = false;
}

void MPEvernoteCloudStorage::setupUser(const std::optional<platform::notes::User> &user)
{
    if (!user && !m_user)
        return;
    // The same username and id mean the same user: nothing is written and nobody is notified. The
    // check above does the same for signing out twice.
    if (user && m_user && user->username == m_user->username && user->id == m_user->id)
        return;
    // The member changes before the notification at the end, so receivers that call account() get
    // the new identifier.
    m_user = user;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (user)
        defaults.setObject(platform::KeyedArchiver::archivedData(EvernoteUserArchive(*user)), SharedUserKey);
    else
        defaults.removeObjectForKey(SharedUserKey);
    defaults.synchronize();
    notifyDidUpdateAccountInfo();
}

// Operations ---------------------------------------------------------------------------------------

void MPEvernoteCloudStorage::addOperationToQueue(const MPEvernoteOperationPtr &operation)
{
    // The queue runs one operation at a time, in the order added.
    m_operationQueue.addOperation(operation);
}

template <class Op>
void MPEvernoteCloudStorage::reportOnMainThread(
    const std::shared_ptr<Op> &operation, void (MPEvernoteCloudStorage::*handler)(const std::shared_ptr<Op> &))
{
    // Expires when the storage's members are destroyed. It is tested on the main thread, where the
    // storage also lives, so it cannot expire between the test and the handler call.
    const std::weak_ptr<bool> alive = m_alive;
    const std::weak_ptr<Op> weak = operation;
    // The block holds the operation weakly (the operation holds the block); the report holds it
    // until the main thread has run the handler.
    operation->setCompletionBlock([this, alive, weak, handler] {
        const std::shared_ptr<Op> finished = weak.lock();
        if (!finished)
            return;
        // Cancellation is tested here and not when the operation ends, so a cancel that arrives
        // after the work finished but before the report still suppresses the handler.
        platform::performOnMainThread([this, alive, finished, handler] {
            if (alive.expired() || finished->isCancelled())
                return;
            (this->*handler)(finished);
        });
    });
}

platform::ErrorPtr MPEvernoteCloudStorage::processEvernoteError(const platform::ErrorPtr &error)
{
    // Revoked access signs the storage out at once, and the caller gets the replacement error to
    // report. Other errors, and null, pass through unchanged.
    if (error && error->code() == platform::notes::AuthExpired) {
        const platform::ErrorPtr revoked = revokedAccessErrorFromError(error);
        invalidateConfiguration();
        return revoked;
    }
    return error;
}

// Listing ------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr MPEvernoteCloudStorage::rootItem()
{
    // Created on first request and then kept, so callers share one root until the destructor
    // invalidates it.
    if (!m_rootItem)
        m_rootItem = MPEvernoteCloudStorageFolder::rootFolderWithStorage(proxy());
    return m_rootItem;
}

void MPEvernoteCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    const auto folder = std::dynamic_pointer_cast<MPEvernoteCloudStorageFolder>(item);
    if (!folder)
        return;
    // Completes at once without a service call; the null operation tells the handler that there is
    // no new metadata to apply.
    if (folder->note()) {
        // A note's attachments come with its record.
        handleListOperationCompletion(nullptr);
        return;
    }
    // No notebook asks for the list of notebooks; a notebook asks for the notes in it.
    const auto operation = std::make_shared<MPEvernoteListOperation>(*m_session, folder->isRoot() ? std::nullopt : folder->notebook());
    // The handler is attached before queueing, since a queued operation may finish before the next
    // line runs.
    reportOnMainThread(operation, &MPEvernoteCloudStorage::handleListOperationCompletion);
    addOperationToQueue(operation);
}

void MPEvernoteCloudStorage::handleListOperationCompletion(const std::shared_ptr<MPEvernoteListOperation> &operation)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (operation && operation->error()) {
        // Runs before the failure is reported, so on revoked access the storage is already signed
        // out when the base class hears of it.
        const platform::ErrorPtr error = processEvernoteError(operation->error());
        onFailDownloadItem(item, error);
        return;
    }
    const auto folder = std::dynamic_pointer_cast<MPEvernoteCloudStorageFolder>(item);
    if (!folder)
        return;
    // The result must fit the folder: a notebook list is applied only to the root, a note list
    // only together with its notebook. With a null operation both tests fail and the folder is
    // reported as it stands.
    if (operation && operation->notebooks() && folder->isRoot())
        folder->updateWithMetadata(std::make_shared<KREvernoteRootMetadata>(*operation->notebooks()));
    else if (operation && operation->noteList() && operation->notebook())
        folder->updateWithMetadata(std::make_shared<KREvernoteNotebookMetadata>(*operation->notebook(), *operation->noteList()));
    onDownloadItem(item);
}

MPCloudStorageItemPtr MPEvernoteCloudStorage::cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    // Stays null for metadata of an unknown kind or for none, so callers must check the result.
    MPCloudStorageItemPtr item;
    if (const auto root = std::dynamic_pointer_cast<KREvernoteRootMetadata>(metadata)) {
        // A new folder, separate from the one rootItem() keeps.
        auto folder = MPEvernoteCloudStorageFolder::rootFolderWithStorage(proxy());
        folder->updateWithMetadata(root);
        // Filling in a freshly built item is not a change to announce; the notebook and note
        // folders do the same in their constructors.
        folder->cancelUpdateNotification();
        item = folder;
    } else if (const auto notebook = std::dynamic_pointer_cast<KREvernoteNotebookMetadata>(metadata)) {
        item = MPEvernoteCloudStorageFolder::folderForNotebook(notebook->notebook(), proxy());
    } else if (const auto note = std::dynamic_pointer_cast<EvernoteNoteMetadata>(metadata)) {
        item = noteSupport().itemForNote ? noteSupport().itemForNote(note->note(), proxy())
                                         : MPEvernoteCloudStorageFolder::folderForNote(note->note(), proxy());
    } else if (const auto resource = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata)) {
        // Null when the resource has no file name.
        item = MPEvernoteCloudStorageFile::fileForResource(resource->resource(), proxy());
    }
    return item;
}

// Downloading --------------------------------------------------------------------------------------

QString MPEvernoteCloudStorage::pathForTempRepresentationOfCloudDocument(const MPCloudStorageItem &item)
{
    const QString path = MPCloudStorage::pathForTempRepresentationOfCloudDocument(item);
    const bool isNote = std::dynamic_pointer_cast<EvernoteNoteMetadata>(item.metadata()) != nullptr
        && const_cast<MPCloudStorageItem &>(item).document() != nullptr;
    // Only a note that has a document gets the suffix: "/tmp/n1/page" becomes "/tmp/n1/page.html".
    // An empty path stays empty, so callers can still recognize it.
    return isNote && !path.isEmpty() ? path + QStringLiteral(".html") : path;
}

void MPEvernoteCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    if (const auto attachment = std::dynamic_pointer_cast<MPEvernoteCloudStorageFile>(file)) {
        const std::optional<platform::notes::Resource> resource = attachment->resource();
        if (!resource)
            return;
        const auto operation = std::make_shared<MPEvernoteDownloadOperation>(*m_session, *resource, path);
        // The template argument is spelled out because the download operation and the handler's
        // base type would otherwise deduce two different types.
        reportOnMainThread<MPEvernoteOperation>(operation, &MPEvernoteCloudStorage::handleFileOperationCompletion);
        addOperationToQueue(operation);
        return;
    }
    if (std::dynamic_pointer_cast<EvernoteNoteMetadata>(file ? file->metadata() : nullptr)) {
        const MPEvernoteOperationPtr operation
            = noteSupport().renderOperation ? noteSupport().renderOperation(*m_session, file, path) : nullptr;
        if (!operation) {
            // Nothing can render it: fail rather than leave the download waiting for ever.
            onFailDownloadItem(file, std::make_shared<platform::Error>(MPEvernoteOperation::ErrorDomain,
                                         MPEvernoteOperation::OtherErrorCode));
            return;
        }
        reportOnMainThread(operation, &MPEvernoteCloudStorage::handleFileOperationCompletion);
        addOperationToQueue(operation);
    }
}

void MPEvernoteCloudStorage::handleFileOperationCompletion(const MPEvernoteOperationPtr &operation)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (operation->error()) {
        onFailDownloadItem(item, processEvernoteError(operation->error()));
        return;
    }
    // The file object takes charge of the output. A note's page takes its whole folder along when
    // released, images included; an attachment is handed over as a single auto-removed file.
    if (MPCloudStorageFile *file = item ? item->document() : nullptr) {
        const QString output = operation->outputFilePath();
        const bool isNote = std::dynamic_pointer_cast<EvernoteNoteMetadata>(item->metadata()) != nullptr;
        if (isNote && !output.isEmpty())
            file->setDownloadedFile(std::make_shared<EvernoteRenderedNotePage>(output, tempStorageRootPath()));
        else
            file->setDownloadedFile(KRAutoremovableFile::fileWithPath(output));
    }
    onDownloadItem(item);
}

void MPEvernoteCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    // Checked before the base class is called, since that call may change which item is current.
    // An item that is not current has no operation to stop here.
    if (item && item == currentlyDownloadedItem()) {
        for (const std::shared_ptr<platform::Operation> &queued : m_operationQueue.operations()) {
            const auto operation = std::dynamic_pointer_cast<MPEvernoteOperation>(queued);
            // The queue also carries listings and syncs, so only operations that serve this very
            // item are cancelled.
            if (operation && !operation->isCancelled() && operation->servesItem(*item))
                operation->cancel();
        }
    }
    // A cancelled operation does not reach its handler, so settling the item's state is left to
    // the base class.
    MPCloudStorage::cancelItemDownloading(item);
}

// Change events ------------------------------------------------------------------------------------

void MPEvernoteCloudStorage::getNextStreamPosition()
{
    // The same sync operation serves both purposes: an empty position marks the request for a
    // first one.
    loadChangesForItem(nullptr);
}

// The folder is ignored, as the operation takes only the session and a position.
void MPEvernoteCloudStorage::loadChangesForItem(const MPCloudStorageFolderPtr &)
{
    const auto operation = std::make_shared<KREvernoteSyncOperation>(*m_session, nextStreamPosition());
    reportOnMainThread(operation, &MPEvernoteCloudStorage::handleSyncOperationCompletion);
    addOperationToQueue(operation);
}

void MPEvernoteCloudStorage::handleSyncOperationCompletion(const std::shared_ptr<KREvernoteSyncOperation> &operation)
{
    // Read before the position is replaced below. On a first run it is empty: the result is
    // stored, the base class is told a position exists, and no events are delivered. The next run
    // starts from that position and delivers its events.
    const bool hadPosition = !nextStreamPosition().isEmpty();
    // A failed load keeps the position it started from: the next load asks again from there
    // (an empty position would make every later refresh wait for a first position forever).
    if (!operation->error())
        setNextStreamPosition(operation->nextStreamPosition());
    if (const platform::ErrorPtr error = operation->error()) {
        if (hadPosition)
            onFailLoadChangesWithError(error);
        else
            onDidGetNextStreamPositionWithError(error);
    } else if (hadPosition) {
        onDidLoadChanges(operation->events());
    } else {
        onDidGetNextStreamPositionWithError(nullptr);
    }
}

void MPEvernoteCloudStorage::cancelChangesLoading()
{
    // Only syncs are cancelled; listings and downloads in the same queue carry on.
    for (const std::shared_ptr<platform::Operation> &queued : m_operationQueue.operations())
        if (const auto sync = std::dynamic_pointer_cast<KREvernoteSyncOperation>(queued))
            sync->cancel();
    MPCloudStorage::cancelChangesLoading();
}
