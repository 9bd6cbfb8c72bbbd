/*
 * Connects the app's cloud storage interface to a Dropbox session and its REST client. A sign-in
 * starts in configureWithIssuer, goes on in the browser and returns through
 * handleAuthenticationCallbackURL; the account counts as configured only once its info has loaded
 * and its id is in the user defaults. Listings and file downloads share one remembered request,
 * which an answer must match before an item is updated or failed. The change feed is gathered page
 * by page, and the stream position moves only after the last page. Losing access unlinks the user,
 * and invalidating the configuration also ends the work its cancelled requests leave behind.
 */
#include "MPDropboxCloudStorage.h"

#include "DropboxEvent.h"
#include "MPDropboxCloudStorageFile.h"
#include "MPDropboxCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/MPProgressView.h"
#include "Sources/ui/MPProgressViewController.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/MIMETypeStringExtension.h"
#include "foundation/MPReachability.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QFileInfo>

namespace {

const MPCloudStorageRegistrar<MPDropboxCloudStorage> dropboxStorageRegistrar;

const QString dropboxErrorScreen = QStringLiteral("/settings/cloud/add/error-dropbox");

} // namespace

MPDropboxCloudStorage *MPDropboxCloudStorage::sharedStorage()
{
    // Made on first use and not deleted here, so pointers to it stay valid until the process ends.
    static MPDropboxCloudStorage *storage = new MPDropboxCloudStorage;
    return storage;
}

MPDropboxCloudStorage::MPDropboxCloudStorage()
    : m_session(Root)
{
    m_session.setDelegate(this);
    DropboxSession::setSharedSession(&m_session);
    // Users the session kept from a sign-in that never finished.
    if (userId().isEmpty() && m_session.isLinked())
        m_session.unlinkAll();
}

MPDropboxCloudStorage::~MPDropboxCloudStorage()
{
    // The timer and both delegates are detached first, so that neither the session nor the client
    // calls back into a storage that is being torn down.
    cancelScheduledCheck();
    if (m_RESTClient)
        m_RESTClient->setDelegate(nullptr);
    m_session.setDelegate(nullptr);
    dismissProgress();
    if (m_rootItem)
        m_rootItem->invalidate();
}

QImage MPDropboxCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("dropbox_logo"));
}

QImage MPDropboxCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("dropbox"));
}

std::shared_ptr<MPAccount> MPDropboxCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    const DropboxAccountInfoPtr info = accountInfoForUserId(userId());
    // The name comes from the record saved at sign-in, with no request to the service; without a
    // record the identifier is empty.
    made->setAccountIdentifier(info ? info->displayName() : QString());
    made->setDisplayName(providerName());
    return made;
}

// Account records -----------------------------------------------------------------------------------

QVariantList MPDropboxCloudStorage::savedAccountInfos()
{
    return platform::UserDefaults::standard().arrayForKey(SavedAccountInfosKey);
}

QHash<QString, DropboxAccountInfoPtr> MPDropboxCloudStorage::accountInfos()
{
    QHash<QString, DropboxAccountInfoPtr> infos;
    for (const QVariant &saved : savedAccountInfos()) {
        // Records that cannot be read are left out, and since updateAccountInfo saves what it read
        // here, they vanish with the next update. Of two records for the same user the later one
        // wins.
        if (DropboxAccountInfoPtr info = DropboxAccountInfo::fromDictionary(saved.toMap()))
            infos.insert(info->userId(), info);
    }
    return infos;
}

void MPDropboxCloudStorage::saveAccountInfos(const QHash<QString, DropboxAccountInfoPtr> &infos)
{
    // A hash has no fixed order; sorting the ids keeps the saved list the same for the same
    // accounts.
    QStringList ids = infos.keys();
    ids.sort();
    QVariantList records;
    for (const QString &id : std::as_const(ids))
        records.append(infos.value(id)->dictionaryRepresentation());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(records.isEmpty() ? QVariant() : QVariant(records), SavedAccountInfosKey);
    defaults.synchronize();
}

void MPDropboxCloudStorage::updateAccountInfo(const DropboxAccountInfoPtr &info, const QString &userId)
{
    if (userId.isEmpty())
        return;
    QHash<QString, DropboxAccountInfoPtr> infos = accountInfos();
    // A null info means that the user's record is to be removed, as invalidateConfiguration asks.
    if (info)
        infos.insert(userId, info);
    else
        infos.remove(userId);
    saveAccountInfos(infos);
}

DropboxAccountInfoPtr MPDropboxCloudStorage::accountInfoForUserId(const QString &userId)
{
    return userId.isEmpty() ? nullptr : accountInfos().value(userId);
}

// State -------------------------------------------------------------------------------------------

QString MPDropboxCloudStorage::userId() const
{
    // Written only when the account info has arrived, so during a sign-in it is still empty
    // although the session already holds the new user's token.
    return platform::UserDefaults::standard().stringForKey(SharedAccountUserIdKey);
}

bool MPDropboxCloudStorage::isConfigured() const
{
    // Both halves are needed: the session may have a linked user whose sign-in has not finished,
    // and the stored id alone gives no token.
    return m_session.isLinked() && !userId().isEmpty();
}

DropboxRestClient *MPDropboxCloudStorage::RESTClient()
{
    // Made on first need for the stored user. During a sign-in the client of the new user is
    // already in place, set before that user's id is stored. Null means that there is no client
    // and nobody is signed in, which callers report as revoked access.
    if (!m_RESTClient) {
        const QString stored = userId();
        if (stored.isEmpty())
            return nullptr;
        m_RESTClient = std::make_unique<DropboxRestClient>(m_session, stored);
        m_RESTClient->setDelegate(this);
        m_RESTClientUserId = stored;
    }
    return m_RESTClient.get();
}

void MPDropboxCloudStorage::setRESTClient(std::unique_ptr<DropboxRestClient> client)
{
    // The old client is detached before it is destroyed by the assignment. The caller keeps
    // m_RESTClientUserId in step, since the user is not read from the client here.
    if (m_RESTClient)
        m_RESTClient->setDelegate(nullptr);
    m_RESTClient = std::move(client);
    if (m_RESTClient)
        m_RESTClient->setDelegate(this);
}

bool MPDropboxCloudStorage::isReachable()
{
    // The network state the system reports for the host: no name lookup, which could hold up the
    // main thread on a slow network.
    const std::shared_ptr<MPReachability> reachability
        = MPReachability::createWithHostName(m_session.apiBaseURL().host());
    return reachability && reachability->isReachable();
}

// Sign-in ------------------------------------------------------------------------------------------

MPProgressViewController *MPDropboxCloudStorage::progressController() const
{
    // Having a controller is not enough: it may have been made without a parent to show it in.
    // Only one whose view is on screen is returned.
    if (!m_progressController || !m_progressController->isViewLoaded() || !m_progressController->view()->superview())
        return nullptr;
    return m_progressController.get();
}

void MPDropboxCloudStorage::showProgressOver(platform::ui::ViewController *controller)
{
    dismissProgress();
    m_progressController = std::make_shared<MPProgressViewController>(1);
    // Black at 153 of 255, that is 60 % opacity, so the screen beneath stays visible.
    m_progressController->view()->setBackgroundColor(QColor(0, 0, 0, 153));
    // Without a controller the progress is made but not shown. It still exists, which
    // configureWithIssuer relies on when it sets the cancel handler without a null check.
    if (controller)
        m_progressController->showInView(controller->view());
}

void MPDropboxCloudStorage::dismissProgress()
{
    if (m_progressController)
        m_progressController->dismiss();
    m_progressController.reset();
}

void MPDropboxCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    // A second call while a sign-in is under way, or with an account in place, goes to the base
    // class only and opens no further page.
    if (isConfigured() || m_configurationStarted) {
        MPCloudStorage::configureWithIssuer(issuer);
        return;
    }
    m_configurationStarted = true;
    setConfigureIssuer(issuer);
    platform::ui::ViewController *from = issuer ? issuer->rootViewControllerForModalOperationInterface() : nullptr;
    showProgressOver(from);
    // The page waits in the browser: the person may give up on it here, without an alert.
    m_progressController->setCancelHandler([this] {
        cancelScheduledCheck();
        // Must come before cancelAuthentication: onAuthenticationFailure shows its alert only
        // while this flag is set.
        m_configurationInBackgroundMode = false;
        cancelAuthentication();
    });
    // Calls sessionDidHandOverLinking before it returns, whereas a failure to open the page is
    // reported later from the main run loop, after the flags below have been set.
    m_session.linkFromController(from);
    // Nothing presented: the sign-in went on in the browser.
    m_configurationInBackgroundMode = !(from && from->presentedViewController());
    if (m_configurationStarted && m_configurationInBackgroundMode) {
        // A check left from an earlier sign-in could otherwise end this one before its time.
        cancelScheduledCheck();
        m_checkForCancel = platform::Scheduler::current().schedule(
            platform::Application::BrowserSignInTimeout, &m_context, [this] {
                // Zero means that no check is scheduled. The id is dropped as the timer fires, so
                // cancelScheduledCheck does not later cancel one that has already run.
                m_checkForCancel = 0;
                checkForAuthenticationCancel();
            });
    }
}

void MPDropboxCloudStorage::sessionDidHandOverLinking(DropboxSession *)
{
    m_configurationInBackgroundMode = true;
}

void MPDropboxCloudStorage::sessionDidCancelLinking(DropboxSession *)
{
    cancelAuthentication();
}

void MPDropboxCloudStorage::cancelScheduledCheck()
{
    if (m_checkForCancel)
        platform::Scheduler::current().cancel(std::exchange(m_checkForCancel, 0));
}

void MPDropboxCloudStorage::checkForAuthenticationCancel()
{
    // The timer may fire after the sign-in has ended or succeeded, and then there is nothing to
    // cancel.
    if (!m_configurationStarted || isConfigured() || !m_configurationInBackgroundMode)
        return;
    // Here the flag is still set during the call, so the person gets the alert, unlike in the
    // cancel handler; it is cleared only afterwards.
    cancelAuthentication();
    m_configurationInBackgroundMode = false;
}

bool MPDropboxCloudStorage::handleAuthenticationCallbackURL(const QUrl &url)
{
    cancelScheduledCheck();
    // handleOpenURL does not say who was linked, so the ids are compared before and after. With
    // "11" before and "11", "42" after, "42" remains as the new user. A user who only got a new
    // token leaves nothing.
    const QStringList before = m_session.userIds();
    const bool handled = m_session.handleOpenURL(url);
    QStringList linked = m_session.userIds();
    linked.removeIf([&before](const QString &id) { return before.contains(id); });
    if (handled && !linked.isEmpty()) {
        const QString newUser = linked.last();
        if (progressController() || m_configurationStarted) {
            // With the flag cleared, a failure to load the account info ends the sign-in without
            // the alert of onAuthenticationFailure.
            m_configurationInBackgroundMode = false;
            // The account is on its way: the sign-in is no longer the person's to cancel.
            if (m_progressController)
                m_progressController->setCancelHandler(nullptr);
        } else {
            // No sign-in is marked as started here and no progress is on screen, so both are set
            // up now. The background flag makes a later failure show the alert, as no issuer is
            // waiting for the result.
            m_configurationStarted = true;
            m_configurationInBackgroundMode = true;
            showProgressOver(ApplicationAdditions::topViewController());
        }
        // The client is made for the new user explicitly, because RESTClient() goes by the stored
        // id, which is written only when the account info arrives.
        setRESTClient(std::make_unique<DropboxRestClient>(m_session, newUser));
        // Remembered so that onAuthenticationFailure can unlink this user if the account info does
        // not load.
        m_RESTClientUserId = newUser;
        m_RESTClient->loadAccountInfo();
    } else if (m_configurationStarted) {
        checkForAuthenticationCancel();
    } else {
        KRGATracker::trackScreen(dropboxErrorScreen);
        setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToDropbox")), QString(), nullptr);
    }
    return true;
}

void MPDropboxCloudStorage::restClientLoadedAccountInfo(DropboxRestClient *, const DropboxAccountInfoPtr &info)
{
    dismissProgress();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The id and the account record are saved before success is announced, so whoever is told
    // finds isConfigured() and account() up to date. The issuer is let go last.
    defaults.setObject(info->userId(), SharedAccountUserIdKey);
    defaults.synchronize();
    updateAccountInfo(info, info->userId());
    onConfigurationSuccess();
    setConfigureIssuer(nullptr);
}

void MPDropboxCloudStorage::restClientLoadAccountInfoFailedWithError(DropboxRestClient *, const platform::ErrorPtr &)
{
    onAuthenticationFailure();
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
}

void MPDropboxCloudStorage::onConfigurationSuccess()
{
    m_configurationStarted = false;
    MPCloudStorage::onConfigurationSuccess();
}

void MPDropboxCloudStorage::onConfigurationCancel()
{
    // Cleared before the base class is told, so that a sign-in started from within that call is
    // not taken for one already running.
    m_configurationStarted = false;
    MPCloudStorage::onConfigurationCancel();
}

void MPDropboxCloudStorage::onAuthenticationFailure()
{
    dismissProgress();
    // A user linked by this sign-in but never signed in would make the next sign-in of the same
    // account link no new user.
    if (!m_RESTClientUserId.isEmpty() && m_RESTClientUserId != userId())
        m_session.unlinkUserId(m_RESTClientUserId);
    // Also unlinks the stored user, so after a failed sign-in no account is configured.
    authorizationFailure();
    if (m_configurationInBackgroundMode) {
        KRGATracker::trackScreen(dropboxErrorScreen);
        setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToDropbox")), QString(), nullptr);
    }
}

void MPDropboxCloudStorage::cancelAuthentication()
{
    // The unlinking and the alert come first, then the cancellation is announced, and the issuer
    // is released once nothing here needs it any more.
    onAuthenticationFailure();
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
}

void MPDropboxCloudStorage::sessionDidReceiveAuthorizationFailure(DropboxSession *, const QString &)
{
    authorizationFailure();
}

void MPDropboxCloudStorage::authorizationFailure()
{
    // Signs the stored user out but keeps the account record, and neither cancels requests nor
    // touches m_RESTClientUserId. invalidateConfiguration can thus still find the user and finish
    // the cleaning up.
    const QString stored = userId();
    if (!stored.isEmpty())
        m_session.unlinkUserId(stored);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(SharedAccountUserIdKey);
    defaults.synchronize();
}

void MPDropboxCloudStorage::invalidateConfiguration()
{
    m_configurationStarted = false;
    bool deltaCancelled = false;
    if (m_RESTClient) {
        // Noted before the cancelling: a cancelled change load reports nothing, so this is how the
        // code below knows that one has to be ended by hand.
        for (const DropboxRestClient::PendingRequest &pending : m_RESTClient->requests())
            deltaCancelled = deltaCancelled || pending.kind == DropboxRestClient::Kind::Delta;
        m_RESTClient->cancelAllRequests();
    }
    const QString stored = userId();
    // authorizationFailure may have erased the stored id already. The id of the client's user then
    // stands in, so that the account record is still found and removed.
    const QString user = stored.isEmpty() ? m_RESTClientUserId : stored;
    if (!user.isEmpty()) {
        m_session.unlinkUserId(user);
        updateAccountInfo(nullptr, user);
    }
    m_RESTClientUserId.clear();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(SharedAccountUserIdKey);
    defaults.synchronize();
    // Cancelled requests report nothing: the download and the change load they served end here,
    // or the storage would wait for them until the next start.
    const bool downloadCancelled = m_requestedItem.lock() && m_requestedItem.lock() == currentlyDownloadedItem();
    if (downloadCancelled)
        failRequestedItem(revokedAccessErrorFromError(platform::makeError(ErrorDomain, -1, QString())));
    // Takes the path of a real failure, which drops the events gathered so far and tells whoever
    // waits for the changes or for the first position.
    if (deltaCancelled)
        restClientLoadDeltaFailedWithError(
            nullptr, revokedAccessErrorFromError(platform::makeError(ErrorDomain, -1, QString())));
}

platform::ErrorPtr MPDropboxCloudStorage::processRestClientError(const platform::ErrorPtr &error)
{
    // A 401 counts as revoked access only when the stored id is already gone, which is the state
    // authorizationFailure leaves after the session has reported the refusal. Other errors, and a
    // 401 while an id is stored, pass through unchanged.
    if (!error || error->domain() != platform::RestClient::ErrorDomain || error->code() != 401 || !userId().isEmpty())
        return error;
    const platform::ErrorPtr revoked = revokedAccessErrorFromError(error);
    invalidateConfiguration();
    return revoked;
}

// Items --------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr MPDropboxCloudStorage::rootItem()
{
    // One root is kept for the storage's lifetime, so callers share the same object until the
    // destructor invalidates it.
    if (!m_rootItem)
        m_rootItem
            = std::make_shared<MPDropboxCloudStorageFolder>(QUrl::fromLocalFile(QStringLiteral("/")), proxy(), true);
    return m_rootItem;
}

MPCloudStorageItemPtr MPDropboxCloudStorage::cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    if (!metadata)
        return nullptr;
    if (metadata->isDirectory())
        return MPCloudStorageItem::itemWithMetadata<MPDropboxCloudStorageFolder>(metadata, proxy());
    return MPCloudStorageItem::itemWithMetadata<MPDropboxCloudStorageFile>(metadata, proxy());
}

// Requests -----------------------------------------------------------------------------------------

void MPDropboxCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    DropboxRestClient *client = RESTClient();
    if (!item)
        return;
    if (!client) {
        onFailDownloadItem(item, revokedAccessErrorFromError(platform::makeError(ErrorDomain, -1, QString())));
        return;
    }
    m_requestedItem = item;
    // The path is kept beside the item because a change event may alter the item's URL while the
    // request runs; the answer is checked, and a cancel made, by this one.
    m_requestedPath = item->URL().path();
    client->loadMetadata(m_requestedPath);
}

platform::ErrorPtr MPDropboxCloudStorage::unlistedFolderError(const QString &path)
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey,
        QStringLiteral("The service did not answer the listing of %1 with that folder.").arg(path));
    info.insert(DropboxRestClient::PathKey, path);
    return std::make_shared<platform::Error>(DropboxRestClient::ErrorDomain, DropboxRestClient::BadReplyError, info);
}

// Hands over the item an answer belongs to and forgets the request, so a second answer finds
// nothing. The item must be the current download, the one last asked for, and of the right kind: a
// listing needs a container, a file must not have one. A file answer arriving while a folder is
// being listed thus gives null and leaves the request in place.
MPCloudStorageItemPtr MPDropboxCloudStorage::takeRequestedItem(Request kind)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    // Cancelled requests report nothing, so an answer of the kind asked is the current download's.
    if (!item || item != m_requestedItem.lock() || (kind == Request::Listing) != (item->container() != nullptr))
        return nullptr;
    m_requestedItem.reset();
    return item;
}

void MPDropboxCloudStorage::failRequestedItem(const platform::ErrorPtr &error)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (item && item == m_requestedItem.lock()) {
        // Forgotten before the failure is announced, so that a request made from within that call
        // is not wiped afterwards.
        m_requestedItem.reset();
        onFailDownloadItem(item, error);
    }
}

void MPDropboxCloudStorage::restClientLoadedMetadata(DropboxRestClient *, const DropboxMetadataPtr &metadata)
{
    const QString asked = m_requestedPath;
    const MPCloudStorageItemPtr item = takeRequestedItem(Request::Listing);
    if (!item)
        return;
    // Paths are case-insensitive at the service: a reply may spell the folder otherwise. A reply
    // for another folder is not this listing, and the download ends instead of waiting for ever.
    if (metadata->path().compare(asked, Qt::CaseInsensitive) != 0 || !metadata->isDirectory()) {
        onFailDownloadItem(item, unlistedFolderError(asked));
        return;
    }
    // The folder gets its new contents before the download is reported as done, so listeners see
    // the fresh listing. With "/Photos" asked, a reply for "/photos" gets this far.
    item->updateWithMetadata(metadata);
    onDownloadItem(item);
}

void MPDropboxCloudStorage::restClientMetadataUnchangedAtPath(DropboxRestClient *, const QString &path)
{
    // Listings are asked without a hash, so "unchanged" answers nothing that was asked.
    if (const MPCloudStorageItemPtr item = takeRequestedItem(Request::Listing))
        onFailDownloadItem(item, unlistedFolderError(path));
}

void MPDropboxCloudStorage::restClientLoadMetadataFailedWithError(DropboxRestClient *, const platform::ErrorPtr &error)
{
    // Taken before the error is processed: that may call invalidateConfiguration, which fails the
    // item still on request, and the same item would be failed twice.
    const MPCloudStorageItemPtr item = takeRequestedItem(Request::Listing);
    const platform::ErrorPtr processed = processRestClientError(error);
    if (item)
        onFailDownloadItem(item, processed);
}

void MPDropboxCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    DropboxRestClient *client = RESTClient();
    if (!file)
        return;
    if (!client) {
        onFailDownloadItem(file, revokedAccessErrorFromError(platform::makeError(ErrorDomain, -1, QString())));
        return;
    }
    m_requestedItem = file;
    // Two paths are in play: this one is the file's place at the service, while the path argument
    // is passed on as the place for the copy.
    m_requestedPath = file->URL().path();
    client->loadFile(m_requestedPath, path);
}

void MPDropboxCloudStorage::restClientLoadedFile(DropboxRestClient *, const QString &path, const QString &contentType)
{
    // The copy of what was asked for this item, also when a change event has moved it since.
    const MPCloudStorageItemPtr item = takeRequestedItem(Request::File);
    // document() gives null for an item that is not a file, and the answer is then ignored.
    MPCloudStorageFile *file = item ? item->document() : nullptr;
    if (!file)
        return;
    file->setDownloadedFile(KRAutoremovableFile::fileWithPath(path));
    using namespace MPMIMETypeStringExtension;
    const QString answered = MIMETypeFromContentType(contentType);
    // The answered type only fills a gap: it is taken when it maps to a known document type and
    // the file's own does not. A type that is already recognised is kept.
    if (documentTypeFromMIMEType(answered) != MPDocumentTypeUnknown
        && documentTypeFromMIMEType(file->MIMEType()) == MPDocumentTypeUnknown)
        file->setMIMEType(answered);
    onDownloadItem(item);
}

void MPDropboxCloudStorage::restClientLoadFileFailedWithError(DropboxRestClient *, const platform::ErrorPtr &error)
{
    // As with listings, the item is taken first, so that processing a 401 cannot fail it a second
    // time.
    const MPCloudStorageItemPtr item = takeRequestedItem(Request::File);
    const platform::ErrorPtr processed = processRestClientError(error);
    if (item)
        onFailDownloadItem(item, processed);
}

void MPDropboxCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    if (item && item == currentlyDownloadedItem() && m_RESTClient) {
        // By the path asked: an event may have spelled the item otherwise since.
        const QString path = item == m_requestedItem.lock() ? m_requestedPath : item->URL().path();
        // Both kinds are cancelled for the path, so it need not be known whether the item was
        // being listed or downloaded.
        m_RESTClient->cancelMetadataLoad(path);
        m_RESTClient->cancelFileLoad(path);
        m_requestedItem.reset();
    }
    // Reached for other items too, and last, when the client no longer works on this one.
    MPCloudStorage::cancelItemDownloading(item);
}

// Delta feed ---------------------------------------------------------------------------------------

void MPDropboxCloudStorage::getNextStreamPosition()
{
    // With an empty cursor the feed is read only to learn its latest position; the entries on the
    // way are dropped at the end, since no position was known before.
    loadDeltaWithCursor(QString());
}

void MPDropboxCloudStorage::loadChangesForItem(const MPCloudStorageFolderPtr &)
{
    // The folder is ignored: the feed is followed by one position for the whole storage, not per
    // folder.
    loadDeltaWithCursor(nextStreamPosition());
}

void MPDropboxCloudStorage::loadDeltaWithCursor(const QString &cursor)
{
    if (DropboxRestClient *client = RESTClient()) {
        client->loadDelta(cursor);
        return;
    }
    // Without a client the failure handler is called directly, so the caller gets an answer on
    // this path as well.
    restClientLoadDeltaFailedWithError(
        nullptr, revokedAccessErrorFromError(platform::makeError(ErrorDomain, -1, QString())));
}

QList<KRCloudEventPtr> MPDropboxCloudStorage::eventsFromDeltaEntries(const QList<DropboxDeltaEntry> &entries)
{
    QList<KRCloudEventPtr> events;
    for (const DropboxDeltaEntry &entry : entries) {
        // Entries that make no event are skipped; the others keep the order of the feed.
        if (KRCloudEventPtr event = DropboxEvent::initWithDeltaEntry(entry))
            events.append(event);
    }
    return events;
}

void MPDropboxCloudStorage::restClientLoadedDeltaEntries(
    DropboxRestClient *, const QList<DropboxDeltaEntry> &entries, bool, const QString &cursor, bool hasMore)
{
    // Null until the first page of a load arrives, then filled across its pages. Three entries
    // with more to come and then two more give one delivery of five, not two deliveries.
    if (!m_mutableEvents)
        m_mutableEvents = QList<KRCloudEventPtr>();
    m_mutableEvents->append(eventsFromDeltaEntries(entries));
    if (hasMore) {
        // Goes on from the cursor of this page, but does not store it. If a later page fails, the
        // old position still stands and the next load reads these entries again.
        loadDeltaWithCursor(cursor);
        return;
    }
    // Must be read before the new position is set, or a first load would look like a later one and
    // deliver the feed's past as changes.
    const bool positionKnown = !nextStreamPosition().isNull();
    setNextStreamPosition(cursor);
    // Emptied before anyone is told, so that a load started from the callbacks below begins with
    // no old events.
    const QList<KRCloudEventPtr> gathered
        = std::exchange(m_mutableEvents, std::nullopt).value_or(QList<KRCloudEventPtr>());
    if (positionKnown)
        onDidLoadChanges(gathered);
    else
        onDidGetNextStreamPositionWithError(nullptr);
}

void MPDropboxCloudStorage::restClientLoadDeltaFailedWithError(DropboxRestClient *, const platform::ErrorPtr &error)
{
    // Events of an unfinished load are dropped. The position has not moved, so they come again
    // with the next load.
    m_mutableEvents.reset();
    const platform::ErrorPtr processed = processRestClientError(error);
    // A null position means that the load was asked for by getNextStreamPosition, so the error
    // goes to that caller and not to one waiting for changes.
    if (!nextStreamPosition().isNull())
        onFailLoadChangesWithError(processed);
    else
        onDidGetNextStreamPositionWithError(processed);
}

void MPDropboxCloudStorage::cancelChangesLoading()
{
    if (m_RESTClient)
        m_RESTClient->cancelDeltaLoading();
    // A cancelled request reports nothing, so the pages gathered so far are dropped here, or they
    // would be added to the next load.
    m_mutableEvents.reset();
    MPCloudStorage::cancelChangesLoading();
}
