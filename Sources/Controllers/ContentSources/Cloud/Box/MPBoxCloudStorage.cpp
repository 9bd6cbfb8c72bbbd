/*
 * Runs a Box account for the app: sign-in, folder listings, file downloads and the change stream,
 * as requests on one BoxAPIClient. Listings, downloads and event requests are registered in
 * m_operations under the Box ID they work for, and a result counts only if removeOperation still
 * finds its request there. The cancel methods take the entry out first, so a late answer changes
 * nothing. Results go on to the base class through its on... methods. The blocks of these requests
 * hold m_alive weakly and test it before they touch the storage, which may be gone by then.
 */
#include "MPBoxCloudStorage.h"

#include "KRBoxEventsResourceManager.h"
#include "KRBoxFolderMetadata.h"
#include "MPBoxCloudStorageFile.h"
#include "MPBoxCloudStorageFolder.h"
#include "MPBoxLoginViewController.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/MPReachability.h"
#include "foundation/URLExtension.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/NamedImageCache.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <mutex>

namespace {

const MPCloudStorageRegistrar<MPBoxCloudStorage> boxStorageRegistrar;

// A reset of application data also forgets a refresh token no account stands for.
const bool boxResetRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("MPBoxCloudStorage"), &MPBoxCloudStorage::removeUnusedRefreshToken);
    return true;
}();

bool boxIsCancellation(const platform::ErrorPtr &error)
{
    // The code counts only together with its domain; the same number from elsewhere is an ordinary
    // failure. The error is dereferenced untested, so callers rule out null first.
    return error->domain() == platform::Error::URLDomain && error->code() == -999;
}

} // namespace

void MPBoxCloudStorage::load()
{
    // Both the constructor and removeUnusedRefreshToken come through here, so whichever runs first
    // has the item registered before the store is read. Registration also precedes the migration,
    // which writes under the same key.
    static std::once_flag once;
    std::call_once(once, [] {
        KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
            KRKeychainItemWrapper::createWithAccount(RefreshTokenKey));
        migrateCredentialsIfNeeded();
    });
}

void MPBoxCloudStorage::migrateCredentialsIfNeeded()
{
    if (KRCredentialsStoreManager::credentialsMigratedForKey(MigratedKey))
        return;
    const KRKeychainItemWrapperPtr earlier = KRKeychainItemWrapper::createWithIdentifier(RefreshTokenKey);
    const QByteArray value = earlier ? earlier->objectForKey(platform::kSecValueData).toByteArray() : QByteArray();
    if (!value.isEmpty()) {
        // Bytes that are not valid UTF-8 are not stored: decoding would put replacement characters
        // into the token, and Box would refuse it. The earlier item is reset in either case.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(value);
        if (!decoder.hasError())
            KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(text, RefreshTokenKey);
    }
    if (earlier)
        earlier->resetKeychainItem();
    // Marked last and whether or not a token was found. A run that stops halfway is repeated at
    // the next start, while a missing or unreadable item is not tried again.
    KRCredentialsStoreManager::setDidMigrateForKey(MigratedKey);
}

MPBoxCloudStorage *MPBoxCloudStorage::sharedStorage()
{
    // Not deleted here, so the shared storage's destructor does not run at exit, when other
    // statics it uses may already be gone.
    static MPBoxCloudStorage *storage = new MPBoxCloudStorage;
    return storage;
}

void MPBoxCloudStorage::removeUnusedRefreshToken()
{
    load();
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    const QString kept = store.stringForKey(RefreshTokenKey);
    // A sign-in that never got its user name, or a user name lost since: no account uses the token.
    if (!kept.isEmpty() && kept != SignedOutRefreshToken
        && platform::UserDefaults::standard().stringForKey(UserNameKey).isEmpty())
        store.setString(SignedOutRefreshToken, RefreshTokenKey);
}

MPBoxCloudStorage::MPBoxCloudStorage()
{
    load();
    removeUnusedRefreshToken();
    // Read after the clean-up above, which may just have replaced a token without a user name by
    // the signed-out marker. The session gets a token only when the user name is there as well,
    // since an account needs both.
    const QString refreshToken = KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(RefreshTokenKey);
    if (!refreshToken.isEmpty() && !userName().isEmpty())
        m_client.session().setRefreshToken(refreshToken);
    // Success first starts the request for the user name, then the token is stored without waiting
    // for the answer. If the app stops in between, the token stands alone and
    // removeUnusedRefreshToken drops it at the next start.
    m_client.onAuthenticated = [this] {
        boxAPIAuthenticationDidSucceed();
        boxAPITokensDidRefresh();
    };
    m_client.onAuthenticationFailed = [this](const platform::ErrorPtr &error) { boxAPIAuthenticationDidFail(error); };
    m_client.onTokensRefreshed = [this] { boxAPITokensDidRefresh(); };
    // Wakes the session (its tokens) early; the answer is not used.
    if (isConfigured())
        m_client.folderInfo(RootFolderID, {}, {});
}

MPBoxCloudStorage::~MPBoxCloudStorage()
{
    *m_alive = false;
    // Unhooked before the requests are cancelled, so that a session event set off by the
    // cancelling does not call into a storage that is being destroyed.
    m_client.onAuthenticated = nullptr;
    m_client.onAuthenticationFailed = nullptr;
    m_client.onTokensRefreshed = nullptr;
    if (m_loginController)
        m_loginController->setCancelHandler(nullptr);
    for (const MPBoxOperationHolderPtr &holder : std::as_const(m_operations))
        holder->operation()->cancel();
    if (m_rootItem)
        m_rootItem->invalidate();
}

QImage MPBoxCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("box_logo"));
}

QImage MPBoxCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("box"));
}

std::shared_ptr<MPAccount> MPBoxCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    made->setAccountIdentifier(userName());
    made->setDisplayName(providerName());
    return made;
}

QString MPBoxCloudStorage::userName() const
{
    return platform::UserDefaults::standard().stringForKey(UserNameKey);
}

void MPBoxCloudStorage::setUserNameInDefaults(const QString &name)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(name.isNull() ? QString(QLatin1String("")) : name, UserNameKey);
    defaults.synchronize();
}

void MPBoxCloudStorage::setRefreshTokenInKeychain(const QString &token)
{
    KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(token, RefreshTokenKey);
}

bool MPBoxCloudStorage::isConfigured() const
{
    // The marker has to count as signed out just like an empty token: it is what
    // invalidateConfiguration leaves in the store, and the constructor passes on what it reads
    // there without comparing it.
    const QString token = m_client.session().refreshToken();
    return !token.isEmpty() && token != SignedOutRefreshToken;
}

bool MPBoxCloudStorage::isReachable()
{
    // The network state the system reports for the host: no name lookup, which could hold up the
    // main thread on a slow network.
    const std::shared_ptr<MPReachability> reachability = MPReachability::createWithHostName(m_client.apiBaseURL().host());
    return reachability && reachability->isReachable();
}

// Sign-in ------------------------------------------------------------------------------------------

void MPBoxCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    // With an account set up or a sign-in under way, the base class deals with the call, so no
    // second login screen or session sign-in is started.
    if (isConfigured() || m_configurationStarted) {
        MPCloudStorage::configureWithIssuer(issuer);
        return;
    }
    m_configurationStarted = true;
    setConfigureIssuer(issuer);
    // The settings may point elsewhere since the client was made.
    m_client.reloadSettings();
    platform::ErrorPtr error;
    const QUrl page = m_client.session().startSignIn(&error);

    m_loginController = std::make_shared<MPBoxLoginViewController>();
    m_loginController->setCancelHandler([this] { loginViewControllerDidCancel(true); });
    m_loginNavigation = std::make_shared<KRNavigationController>(m_loginController);
    m_loginNavigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    platform::ui::ViewController *from = issuer ? issuer->rootViewControllerForModalOperationInterface() : nullptr;
    if (from) {
        from->presentViewController(m_loginNavigation, true);
        if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(from, m_loginNavigation.get())) {
            using Style = platform::ui::ViewController::ModalPresentationStyle;
            // The style was set to FormSheet above, so unless presenting has changed it, the
            // switch gives PageSheet.
            m_loginNavigation->setModalPresentationStyle(
                m_loginNavigation->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
        }
    }
    // An empty page means that the sign-in could not start. This is tested only after the screen
    // is up, so the failure takes the same way as a later one: cancelAuthentication shows the
    // alert, closes the screen and tells the issuer.
    if (page.isEmpty()) {
        cancelAuthentication();
        return;
    }
    m_loginController->showProgress();
    // From here the sign-in waits for the client, which answers through onAuthenticated or
    // onAuthenticationFailed; until then the user can end it with the screen's cancel handler.
    platform::ui::Application::shared().openURL(page);
}

void MPBoxCloudStorage::dismissLoginController(bool animated, std::function<void()> then)
{
    // Both members are emptied before the dismissal begins, so a second call meanwhile finds no
    // screen and just runs its own step. With a presented screen "then" runs after the dismissal,
    // otherwise before this method returns; callers must cope with both.
    const std::shared_ptr<KRNavigationController> navigation = std::exchange(m_loginNavigation, nullptr);
    if (m_loginController) {
        m_loginController->dismissProgress();
        m_loginController->setCancelHandler(nullptr);
    }
    m_loginController.reset();
    if (navigation && navigation->presentingViewController()) {
        // The callers' steps capture the storage, which may be destroyed while the dismissal is
        // still running.
        std::weak_ptr<bool> alive = m_alive;
        navigation->presentingViewController()->dismissViewControllerAnimated(animated, [alive, then] {
            if (!alive.expired() && then)
                then();
        });
        return;
    }
    if (then)
        then();
}

void MPBoxCloudStorage::boxAPIAuthenticationDidSucceed()
{
    // Without a sign-in under way, for example after the user has cancelled it, a success must not
    // fetch a user name or report a configuration.
    if (!m_configurationStarted)
        return;
    if (m_loginController)
        m_loginController->showProgress();
    std::weak_ptr<bool> alive = m_alive;
    // A token alone does not make an account. The sign-in is reported as done only when the user's
    // name has been stored, and a failure to get it undoes the whole sign-in.
    m_client.userMe(
        [this, alive](const QJsonObject &user) {
            if (alive.expired())
                return;
            if (m_loginController)
                m_loginController->dismissProgress();
            setUserNameInDefaults(user.value(QStringLiteral("name")).toString());
            m_configurationStarted = false;
            dismissLoginController(true, [this] {
                onConfigurationSuccess();
                setConfigureIssuer(nullptr);
            });
        },
        [this, alive](const platform::ErrorPtr &error) {
            // ExpiredTokenRequeued means that the request is sent again and its copy will answer.
            // Giving up here would break off a sign-in that is still going on.
            if (alive.expired() || error->code() == BoxAPIClient::ExpiredTokenRequeued)
                return;
            if (m_loginController)
                m_loginController->dismissProgress();
            cancelAuthentication();
        });
}

void MPBoxCloudStorage::boxAPITokensDidRefresh()
{
    // An empty token must not overwrite what is stored, be it a usable token or the signed-out
    // marker.
    const QString token = m_client.session().refreshToken();
    if (!token.isEmpty())
        setRefreshTokenInKeychain(token);
}

void MPBoxCloudStorage::boxAPIAuthenticationDidFail(const platform::ErrorPtr &)
{
    // The error goes unused: whatever the cause, the user sees the one alert of
    // onAuthenticationFailure.
    cancelAuthentication();
}

void MPBoxCloudStorage::loginViewControllerDidCancel(bool animated)
{
    // The user's own cancel shows no alert and does not go through invalidateConfiguration, so the
    // stored token and user name are not rewritten here.
    m_client.session().cancelSignIn();
    m_configurationStarted = false;
    // The issuer is let go only after the notice, so that the base class can still reach it while
    // the notice runs.
    dismissLoginController(animated, [this] {
        onConfigurationCancel();
        setConfigureIssuer(nullptr);
    });
}

void MPBoxCloudStorage::cancelAuthentication()
{
    // Comes before the dismissal because it signs out and, through invalidateConfiguration, takes
    // the cancel handler off the screen. Closing the screen then does not count as a second cancel
    // by the user.
    onAuthenticationFailure();
    dismissLoginController(true, [this] {
        onConfigurationCancel();
        setConfigureIssuer(nullptr);
    });
    m_configurationStarted = false;
}

void MPBoxCloudStorage::onAuthenticationFailure()
{
    if (m_loginController)
        m_loginController->dismissProgress();
    invalidateConfiguration();
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/error-box"));
    setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToBox")), QString(), nullptr);
}

void MPBoxCloudStorage::invalidateConfiguration()
{
    if (m_loginController)
        m_loginController->setCancelHandler(nullptr);
    // A refresh in flight is dropped with the sign-in: its token would sign the account back in.
    m_client.session().signOut();
    // An access token works by itself until it expires, even without its refresh token, so it has
    // to leave the REST client too.
    m_client.rest().setAccessToken(QString());
    setRefreshTokenInKeychain(SignedOutRefreshToken);
    setUserNameInDefaults(QString());
    m_configurationStarted = false;
}

// Items --------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr MPBoxCloudStorage::rootItem()
{
    if (!m_rootItem)
        m_rootItem = std::make_shared<MPBoxCloudStorageFolder>(QUrl(QStringLiteral("/")), proxy(), true);
    return m_rootItem;
}

MPCloudStorageItemPtr MPBoxCloudStorage::cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    if (!metadata)
        return nullptr;
    if (metadata->isDirectory())
        return MPCloudStorageItem::itemWithMetadata<MPBoxCloudStorageFolder>(metadata, proxy());
    return MPCloudStorageItem::itemWithMetadata<MPBoxCloudStorageFile>(metadata, proxy());
}

// Requests -----------------------------------------------------------------------------------------

void MPBoxCloudStorage::register_(const BoxAPIRequestPtr &operation, const QString &boxModelID)
{
    // The request's blocks must run after this: an answer that came earlier would find no entry
    // and be dropped. The entry is looked up by request when an answer comes and by Box ID when
    // something is cancelled.
    m_operations.append(MPBoxOperationHolder::boxOperationHolderWithOperation(operation, boxModelID));
}

bool MPBoxCloudStorage::removeOperation(const BoxAPIRequestPtr &operation)
{
    // Compares pointers, so it takes the very request that was registered; for a listing that is
    // the first request, not the one for a page. True comes once per entry, which makes this the
    // test of whether a result still counts.
    for (qsizetype i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i]->operation() == operation) {
            m_operations.removeAt(i);
            return true;
        }
    }
    return false;
}

void MPBoxCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    auto *folder = item ? dynamic_cast<MPBoxCloudStorageFolder *>(item->container()) : nullptr;
    if (!folder)
        return;
    const BoxItemPtr boxFolder = folder->boxFolder();
    // A folder without a Box item, or with one that has no identifier, is listed as the root, "0".
    const QString folderID = boxFolder && !boxFolder->itemID().isEmpty() ? boxFolder->itemID() : RootFolderID;
    // The first request stands for the whole listing: its holder is found for both answers.
    auto first = std::make_shared<BoxAPIRequestPtr>();
    std::weak_ptr<bool> alive = m_alive;
    // The folder request and the page requests share this block, so a failed page ends the listing
    // under the first request's entry. The removal is needed for cancellations, which
    // handleFailForOperation leaves registered; after other final failures it finds nothing. On
    // false the entry stays for the copy that answers later.
    const auto fail = [this, alive, first](const platform::ErrorPtr &error) {
        if (!alive.expired() && handleFailForOperation(*first, error))
            removeOperation(*first);
    };
    *first = m_client.folderInfo(
        folderID,
        [this, alive, first, folderID, fail, listed = std::weak_ptr<MPCloudStorageItem>(item)](
            const QJsonObject &information) {
            if (alive.expired())
                return;
            // The folder's entries come a page at a time; the listing ends with the last page.
            // Each page's answer holds the step that asks for the next one.
            auto pages = std::make_shared<QList<QJsonObject>>();
            auto children = std::make_shared<QList<KRCloudStorageItemMetadataPtr>>();
            // The step must know itself to be passed on, but holds itself only weakly: a strong
            // reference inside its own function would be a cycle that is never freed. The block of
            // the page now awaited has the strong one.
            auto requestPage = std::make_shared<std::function<void(qint64)>>();
            *requestPage = [this, alive, first, folderID, information, fail, pages, children, listed,
                               weakStep = std::weak_ptr(requestPage)](qint64 offset) {
                QUrlQuery query;
                query.addQueryItem(QStringLiteral("fields"), QStringLiteral("size,name"));
                query.addQueryItem(QStringLiteral("limit"), QString::number(FolderPageLimit));
                query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
                const BoxAPIRequestPtr page = m_client.folderItems(
                    folderID, query,
                    [this, alive, first, information, pages, children, listed, offset, step = weakStep.lock()](
                        const QJsonObject &collection) {
                        if (alive.expired())
                            return;
                        pages->append(collection);
                        // Each page's entries become items as the page comes, not all at the end.
                        const QList<KRCloudStorageItemMetadataPtr> pageChildren
                            = KRBoxFolderMetadata::childrenOfCollection(collection);
                        children->append(pageChildren);
                        // The listing holds its item weakly, so it does not keep an item alive
                        // that nobody else uses. Children are prepared only while that item exists
                        // and the listing has not been cancelled.
                        if (const MPCloudStorageItemPtr held = listed.lock(); held && *first && !(*first)->isCancelled())
                            if (MPCloudStorageFolder *folder = held->container())
                                folder->prepareChildren(pageChildren);
                        // Counts the raw entries, not the children made from them: an entry
                        // skipped for its missing identifier still takes a place in Box's offsets,
                        // and leaving it out would ask for some entries twice.
                        const qint64 entries = collection.value(QStringLiteral("entries")).toArray().size();
                        // A missing total reads as -1, which no offset is below, so the listing
                        // ends with this page. With 2500 entries and full pages of 1000, the
                        // offsets are 0, 1000 and 2000; the third page brings 500, and 2000 + 500
                        // < 2500 fails.
                        const qint64 total = collection.value(QStringLiteral("total_count")).toInteger(-1);
                        // A page without entries ends the listing whatever the total says.
                        if (entries > 0 && offset + entries < total && step && *first && !(*first)->isCancelled()) {
                            (*step)(offset + entries);
                            return;
                        }
                        // A listing cancelled through cancelItemDownloading can get here as well,
                        // but its entry is gone and the partial result is dropped. The children
                        // are handed over ready-made, so the pages are not parsed a second time.
                        handleSuccessForOperation(*first,
                            std::make_shared<KRBoxFolderMetadata>(
                                std::make_shared<BoxItem>(information), *pages, *children));
                    },
                    fail);
                // Cancelling the listing cancels the request that now runs for it.
                if (*first)
                    (*first)->follow(page);
            };
            (*requestPage)(0);
        },
        fail);
    register_(*first, folderID);
}

void MPBoxCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    const auto boxFile = std::dynamic_pointer_cast<MPBoxCloudStorageFile>(file);
    const BoxItemPtr item = boxFile ? boxFile->boxFile() : nullptr;
    if (!item)
        return;
    // The blocks must name the request they belong to, which does not exist yet when they are
    // made; they share this slot, filled when the client returns.
    auto request = std::make_shared<BoxAPIRequestPtr>();
    std::weak_ptr<bool> alive = m_alive;
    *request = m_client.downloadFile(
        item->itemID(), path,
        [this, alive, request, path] {
            if (!alive.expired())
                handleSuccessForOperation(*request, path);
        },
        [this, alive, request](const platform::ErrorPtr &error) {
            if (!alive.expired() && handleFailForOperation(*request, error))
                removeOperation(*request);
        });
    register_(*request, item->itemID());
}

void MPBoxCloudStorage::handleSuccessForOperation(
    const BoxAPIRequestPtr &operation, const KRCloudStorageItemMetadataPtr &metadata)
{
    // The entry goes before the item is updated, so the list is already in order if the update or
    // onDownloadItem starts another request.
    if (!removeOperation(operation))
        return;
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (!item)
        return;
    item->updateWithMetadata(metadata);
    onDownloadItem(item);
}

void MPBoxCloudStorage::handleSuccessForOperation(const BoxAPIRequestPtr &operation, const QString &filePath)
{
    if (!removeOperation(operation))
        return;
    // The operation was this download's: its copy is the item's, also when a change event has
    // moved the item (and so its wanted path) since it was asked for.
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (!item)
        return;
    auto *file = item->document();
    if (!file) {
        // The current item is no document, so the copy cannot be given to it. Reporting a failure
        // ends the download instead of leaving it open.
        onFailDownloadItem(item, platform::makeError(ErrorDomain, -2, QStringLiteral("The answer is not a file's.")));
        return;
    }
    file->setDownloadedFile(KRAutoremovableFile::fileWithPath(filePath));
    onDownloadItem(item);
}

bool MPBoxCloudStorage::handleFailForOperation(const BoxAPIRequestPtr &operation, const platform::ErrorPtr &error)
{
    if (!error || error->code() == BoxAPIClient::ExpiredTokenRequeued)
        return false;
    // A cancellation is no failure of the item, so nothing is reported. True tells the caller to
    // remove the entry, if it is still there.
    if (boxIsCancellation(error))
        return true;
    // Already cancelled or answered. The result is still true, because no copy of this request
    // will report later.
    if (!removeOperation(operation))
        return true;
    if (const MPCloudStorageItemPtr item = currentlyDownloadedItem())
        onFailDownloadItem(item, processBoxError(error));
    return true;
}

platform::ErrorPtr MPBoxCloudStorage::processBoxError(const platform::ErrorPtr &error)
{
    if (!isAuthenticationError(error))
        return error;
    // Built before invalidateConfiguration, while the user name is still stored. Turning an
    // authentication error into this one signs the account out as a side effect, so this is not a
    // mere conversion to call freely.
    const platform::ErrorPtr revoked = revokedAccessErrorFromError(error);
    invalidateConfiguration();
    return revoked;
}

bool MPBoxCloudStorage::isAuthenticationError(const platform::ErrorPtr &error)
{
    if (!error)
        return false;
    // A code counts only with its domain: 401 and 403 are HTTP statuses from the REST client, the
    // other two are the API client's own. A 404, or a 401 from another domain, leaves the account
    // signed in.
    const qint64 code = error->code();
    if (error->domain() == platform::RestClient::ErrorDomain)
        return code == 401 || code == 403;
    return error->domain() == BoxAPIClient::ErrorDomain
        && (code == BoxAPIClient::RefreshFailed || code == BoxAPIClient::ExpiredAgain);
}

void MPBoxCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    // An item other than the current download goes straight to the base class, and no request is
    // touched for it.
    if (item && item == currentlyDownloadedItem()) {
        QString boxID;
        if (auto *file = dynamic_cast<MPBoxCloudStorageFile *>(item->document()))
            boxID = file->boxFile() ? file->boxFile()->itemID() : QString();
        else if (auto *folder = dynamic_cast<MPBoxCloudStorageFolder *>(item->container()))
            boxID = folder->boxFolder() ? folder->boxFolder()->itemID() : RootFolderID;
        for (qsizetype i = 0; i < m_operations.size(); ++i) {
            if (m_operations[i]->boxModelID() == boxID) {
                // Taken out before the cancel, so a failure block called at once finds no entry
                // and does not change the list during the loop. Only the first request with this
                // ID is cancelled; the loop stops there, as the later indices have moved.
                const MPBoxOperationHolderPtr holder = m_operations.takeAt(i);
                holder->operation()->cancel();
                break;
            }
        }
    }
    MPCloudStorage::cancelItemDownloading(item);
}

// Events -------------------------------------------------------------------------------------------

void MPBoxCloudStorage::getNextStreamPosition()
{
    // No position is sent as "now", so the answer gives the point from which later changes are
    // read.
    loadChangesWithStreamPosition(QString());
}

void MPBoxCloudStorage::loadChangesForItem(const MPCloudStorageFolderPtr &)
{
    // The folder goes unused, since the stream position belongs to the account and not to one
    // folder.
    loadChangesWithStreamPosition(nextStreamPosition());
}

void MPBoxCloudStorage::loadChangesWithStreamPosition(const QString &position)
{
    // The manager may end with this method: its blocks capture the given blocks and the request,
    // not the manager itself.
    KRBoxEventsResourceManager manager(m_client);
    auto request = std::make_shared<BoxAPIRequestPtr>();
    std::weak_ptr<bool> alive = m_alive;
    *request = manager.eventsWithStreamPosition(
        position,
        [this, alive, request](const QList<KRCloudEventPtr> &events, const QString &next, bool finished) {
            if (!alive.expired())
                handleSuccessForOperation(*request, events, next, finished);
        },
        [this, alive, request](const BoxAPIRequestPtr &, const platform::ErrorPtr &error) {
            if (!alive.expired() && handleFailForEventsOperation(*request, error))
                removeOperation(*request);
        });
    // Event requests share one fixed ID, by which cancelChangesLoading finds them; each further
    // page is registered anew.
    register_(*request, MPBoxOperationHolder::EventsOperationID);
}

void MPBoxCloudStorage::handleSuccessForOperation(
    const BoxAPIRequestPtr &operation, const QList<KRCloudEventPtr> &events, const QString &next, bool finished)
{
    if (!removeOperation(operation))
        return;
    if (!m_mutableEvents)
        m_mutableEvents = QList<KRCloudEventPtr>();
    m_mutableEvents->append(events);
    // The stored position stays put until the last page. If page 3 fails, the next load starts
    // from the old position and gets the events of pages 1 and 2 again, so none is lost.
    if (!finished) {
        loadChangesWithStreamPosition(next);
        return;
    }
    // Has to be read before the new position is stored, as it tells the two uses apart: a null
    // position means that this load was for the starting point, and the gathered events are then
    // not reported.
    const bool positionKnown = !nextStreamPosition().isNull();
    setNextStreamPosition(next);
    // Emptied before the notices below, so a load started from one of them begins with a list of
    // its own.
    const QList<KRCloudEventPtr> gathered = std::exchange(m_mutableEvents, std::nullopt).value_or(QList<KRCloudEventPtr>());
    if (positionKnown)
        onDidLoadChanges(gathered);
    else
        onDidGetNextStreamPositionWithError(nullptr);
}

bool MPBoxCloudStorage::handleFailForEventsOperation(const BoxAPIRequestPtr &operation, const platform::ErrorPtr &error)
{
    if (!error || error->code() == BoxAPIClient::ExpiredTokenRequeued)
        return false;
    if (boxIsCancellation(error))
        return true;
    if (!removeOperation(operation))
        return true;
    const platform::ErrorPtr processed = processBoxError(error);
    // The pages gathered so far go too. The stored position has not moved, so a retry reads them
    // again, and keeping them would report their events twice.
    m_mutableEvents.reset();
    // The same test as on success: with a stored position the loading of changes has failed,
    // without one the request for the starting point.
    if (!nextStreamPosition().isNull())
        onFailLoadChangesWithError(processed);
    else
        onDidGetNextStreamPositionWithError(processed);
    return true;
}

void MPBoxCloudStorage::cancelChangesLoading()
{
    for (qsizetype i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i]->boxModelID() == MPBoxOperationHolder::EventsOperationID) {
            // Within one load a page is asked for only after the one before it has answered, so
            // the first match is the page now running. It leaves the list before the cancel, which
            // keeps its late answer from continuing the load.
            const MPBoxOperationHolderPtr holder = m_operations.takeAt(i);
            holder->operation()->cancel();
            break;
        }
    }
    // Otherwise the pages of the cancelled load would stand before those of the next one.
    m_mutableEvents.reset();
    MPCloudStorage::cancelChangesLoading();
}
