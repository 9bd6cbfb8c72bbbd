/*
 * Connects the cloud storage to Facebook's graph service: sign-in, the user's details, listings of
 * albums and photos, and image loading. A listing goes from downloadMetadataForItem() through
 * sendRequestForItem() to listingDidAnswer(), which asks for more or ends the item with success or
 * failure. Only one listing connection is kept at a time, and connections are given up through
 * retire(). Answers look up their item with currentlyDownloadedItem(), so an answer that finds no
 * item is dropped.
 */
#include "KRFacebookCloudStorage.h"

#include "KRFacebookCloudStoragePhotosFile.h"
#include "KRFacebookCloudStoragePhotosFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/KRAlertController.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "foundation/MPReachability.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace {

const MPCloudStorageRegistrar<KRFacebookCloudStorage> facebookStorageRegistrar;

// Codes of the storage's own errors.
constexpr qint64 facebookSignedOut = -1;
constexpr qint64 facebookAccessRevoked = -2;
constexpr qint64 facebookUnusableAnswer = -3;

constexpr int facebookLoginBehaviour = platform::SocialGraphSession::LoginBehaviourBrowser;

} // namespace

// Made on the first call and not deleted here, so callers may keep the plain pointer.
KRFacebookCloudStorage *KRFacebookCloudStorage::sharedStorage()
{
    static KRFacebookCloudStorage *storage = new KRFacebookCloudStorage;
    return storage;
}

// Encoding keeps the identifier one path segment: "a/b?c" becomes "/a%2Fb%3Fc". The encoded form
// is plain ASCII, so reading it as Latin-1 loses nothing.
QString KRFacebookCloudStorage::graphPathForID(const QString &ID)
{
    return QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(ID));
}

KRFacebookCloudStorage::KRFacebookCloudStorage()
{
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
    m_session = std::make_unique<platform::SocialGraphSession>(permissions());
    // A session with a loaded token is opened without the login step. A failure here raises no
    // alert; the storage simply stays signed out.
    if (m_session->state() == platform::SocialGraphSession::CreatedTokenLoaded) {
        m_session->open([this](platform::SocialGraphSession *, platform::SocialGraphSession::State, const platform::ErrorPtr &error) {
            if (error || !m_session->isOpen())
                return;
            // The stored details serve until the request below brings newer ones, and remain if it
            // fails.
            m_user = platform::UserDefaults::standard().dictionaryForKey(UserInfoKey);
            startRequestForUserInfo();
        });
    }
}

KRFacebookCloudStorage::~KRFacebookCloudStorage()
{
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    // The alert may outlive the storage and must not call back into it.
    if (m_errorAlertView)
        m_errorAlertView->setDelegate(nullptr);
    if (m_requestConnection)
        m_requestConnection->cancel();
    if (m_imageProvider)
        m_imageProvider->cancelForDelegate(this);
    // rootItem() hands out shared pointers, so others may still hold the root after the storage is
    // gone.
    if (m_rootItem)
        m_rootItem->invalidate();
}

QImage KRFacebookCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("facebook_logo"));
}

QImage KRFacebookCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("facebook"));
}

bool KRFacebookCloudStorage::isReachable()
{
    const std::shared_ptr<MPReachability> reachability
        = MPReachability::createWithHostName(platform::SocialGraph::dialogURL().host());
    // No reachability object counts as not reachable.
    return reachability && reachability->isReachable();
}

std::shared_ptr<MPAccount> KRFacebookCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    // Empty until user details are loaded, and again after invalidateConfiguration().
    made->setAccountIdentifier(m_user.value(QStringLiteral("name")).toString());
    made->setDisplayName(providerName());
    return made;
}

// Made on first use. Code that only cancels tests the member instead, so that cancelling never
// creates a provider.
KRImageProvider *KRFacebookCloudStorage::imageProvider()
{
    if (!m_imageProvider)
        m_imageProvider = std::make_unique<KRImageProvider>();
    return m_imageProvider.get();
}

// Takes over a connection that may be calling us right now, as in listingDidAnswer(). Destroying
// it there would destroy the handler that is still running, so it is cancelled and an empty block
// on the main run loop holds a reference until a later turn. Callers pass the member through
// std::exchange, so the member is already empty when cancel() runs. Null is accepted.
void KRFacebookCloudStorage::retire(std::shared_ptr<platform::SocialGraphRequestConnection> connection)
{
    if (!connection)
        return;
    connection->cancel();
    platform::RunLoop::main()->perform([connection] { });
}

platform::ErrorPtr KRFacebookCloudStorage::storageError(qint64 code, const QString &description) const
{
    return platform::makeError(StorageErrorDomain, code, description);
}

// Sign-in ------------------------------------------------------------------------------------------

void KRFacebookCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    // An already configured storage returns without telling the issuer anything.
    if (isConfigured())
        return;
    setConfigureIssuer(issuer);
    m_wasConfigured = false;
    // Login starts only from a session in the Created state; one that has moved on is replaced.
    // Late callbacks of the old session are dropped by the pointer check in openSession().
    if (m_session->state() != platform::SocialGraphSession::Created)
        m_session = std::make_unique<platform::SocialGraphSession>(permissions());
    openSession();
}

void KRFacebookCloudStorage::openSession()
{
    // A set opener takes the place of the application's own way to open the login page.
    const auto opener = m_opener ? m_opener : [](const QUrl &url) { return platform::ui::Application::shared().openURL(url); };
    m_session->openWithLoginBehaviour(facebookLoginBehaviour, opener,
        [this](platform::SocialGraphSession *session, platform::SocialGraphSession::State state, const platform::ErrorPtr &error) {
            if (session != m_session.get())
                return;
            // The callback can run more than once. Without an error and not yet open, it just
            // waits. After a success, m_wasConfigured keeps a later closing or error in this
            // branch, so it does not raise the login alert.
            if ((!error && state != platform::SocialGraphSession::ClosedLoginFailed) || m_wasConfigured) {
                if (!session->isOpen())
                    return;
                m_wasConfigured = true;
                startRequestForUserInfo();
                onConfigurationSuccess();
                // The issuer is let go only after the success has been passed on.
                setConfigureIssuer(nullptr);
                return;
            }
            onAuthenticationFailure(error);
        });
}

void KRFacebookCloudStorage::onAuthenticationFailure(const platform::ErrorPtr &error)
{
    // One alert at a time: further failures are ignored while it is up.
    if (m_errorAlertView)
        return;
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/error-facebook"));
    // Only this URL error adds the hint about network settings; other failures show the title
    // alone.
    const bool offline = error && error->domain() == platform::Error::URLDomain && error->code() == -1009;
    m_errorAlertView = setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToFacebook")),
        offline ? platform::localizedString(QStringLiteral("cCheckNetworkSettings")) : QString(), this);
}

// A failed sign-in is reported as cancelled only when the user dismisses the alert, so the issuer
// stays set until then. Clearing the pointer at the end lets the next failure show an alert again.
void KRFacebookCloudStorage::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int)
{
    if (alert != m_errorAlertView)
        return;
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
    m_errorAlertView.clear();
}

bool KRFacebookCloudStorage::handleOpenURL(const QUrl &url, const QString &sourceApplication)
{
    return m_session && m_session->handleOpenURL(url, sourceApplication);
}

void KRFacebookCloudStorage::startRequestForUserInfo()
{
    // startForMe() is given no session, so the active one must be set before it.
    platform::SocialGraphSession::setActiveSession(m_session.get());
    // A request still under way is given up, so its older answer cannot overwrite the newer one.
    retire(std::exchange(m_userConnection, nullptr));
    m_userConnection = platform::SocialGraphRequestConnection::startForMe(
        [this](platform::SocialGraphRequestConnection *, const QJsonValue &result, const platform::ErrorPtr &error) {
            if (error || !result.isObject())
                return;
            m_user = result.toObject().toVariantMap();
            platform::UserDefaults &defaults = platform::UserDefaults::standard();
            defaults.setObject(m_user, UserInfoKey);
            defaults.synchronize();
            onUpdateAccountInfo();
        });
}

// Signs out: the token goes only if the session is open, the stored user details in any case. The
// pending user request is retired before the details are cleared; its late answer would otherwise
// write the old user back.
void KRFacebookCloudStorage::invalidateConfiguration()
{
    if (m_session->isOpen())
        m_session->closeAndClearTokenInformation();
    retire(std::exchange(m_userConnection, nullptr));
    m_user.clear();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(UserInfoKey);
    defaults.synchronize();
}

void KRFacebookCloudStorage::backgroundTaskDidEnterBackground()
{
    m_session->applicationDidEnterBackground();
}

void KRFacebookCloudStorage::backgroundTaskDidBecomeActive()
{
    m_session->handleDidBecomeActive();
}

void KRFacebookCloudStorage::backgroundTaskWillTerminate()
{
    // Closes without clearing the token, since quitting is not signing out.
    m_session->close();
}

// Items --------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr KRFacebookCloudStorage::rootItem()
{
    // One root is kept for the life of the storage, so repeated calls answer the same object.
    if (!m_rootItem)
        m_rootItem = std::make_shared<KRFacebookCloudStoragePhotosFolder>(QUrl::fromLocalFile(QStringLiteral("/me/albums")), proxy(), true);
    return m_rootItem;
}

MPCloudStorageItemPtr KRFacebookCloudStorage::cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    if (!metadata)
        return nullptr;
    if (metadata->isDirectory()) {
        // An album with the identifier 123 gets the path "/123/photos". listingDidAnswer() tests
        // this URL to decide whether photos are still to be asked for.
        const QUrl photosURL = QUrl::fromLocalFile(QStringLiteral("/%1/photos").arg(metadata->itemID()));
        return std::make_shared<KRFacebookCloudStoragePhotosFolder>(metadata, photosURL, proxy());
    }
    return MPCloudStorageItem::itemWithMetadata<KRFacebookCloudStoragePhotosFile>(metadata, proxy());
}

// Listing ------------------------------------------------------------------------------------------

void KRFacebookCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    if (!m_session->isOpen()) {
        // Reported as revoked access, like a token the service refuses, and without sending a
        // request.
        onFailDownloadItem(item, revokedAccessErrorFromError(storageError(facebookSignedOut, QStringLiteral("Signed out."))));
        return;
    }
    sendRequestForItem(item);
}

void KRFacebookCloudStorage::sendRequestForItem(const MPCloudStorageItemPtr &item)
{
    // The lookup accepts a null item; that and anything other than a photos folder fails at once.
    auto *folder = item ? dynamic_cast<KRFacebookCloudStoragePhotosFolder *>(item->container()) : nullptr;
    if (!folder) {
        onFailDownloadItem(item, storageError(facebookUnusableAnswer, QStringLiteral("Only albums are listed.")));
        return;
    }
    // Must come before the request: listingDidAnswer() compares with the entries the folder
    // already holds, and those of an earlier listing would upset the count.
    folder->resetMetadata();
    const KRFacebookAlbumsMetadataPtr record = folder->albumsMetadata();
    // A record with the identifier 123 is asked for at "/123"; a folder without one lists the
    // user's albums.
    const QString path = record && !record->itemID().isEmpty() ? graphPathForID(record->itemID()) : QStringLiteral("/me/albums");
    sendRequestForItem(item, path);
}

void KRFacebookCloudStorage::sendRequestForItem(const MPCloudStorageItemPtr &, const QString &path)
{
    // A new request, including the one for the next page, replaces the connection before it.
    retire(std::exchange(m_requestConnection, nullptr));
    m_requestConnection = std::make_shared<platform::SocialGraphRequestConnection>();
    m_requestConnection->addRequest(m_session.get(), path,
        [this](platform::SocialGraphRequestConnection *connection, const QJsonValue &result, const platform::ErrorPtr &error) {
            listingDidAnswer(connection, result, error);
        });
    m_requestConnection->start();
}

void KRFacebookCloudStorage::listingDidAnswer(
    platform::SocialGraphRequestConnection *connection, const QJsonValue &result, const platform::ErrorPtr &answerError)
{
    // Drops the answer of a connection that another has since replaced.
    if (m_requestConnection && connection != m_requestConnection.get())
        return;
    // This is the connection whose handler is running; retire() keeps it alive until the handler
    // has returned.
    retire(std::exchange(m_requestConnection, nullptr));
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    if (!item)
        return;
    platform::ErrorPtr error = answerError;
    if (error) {
        // Every error ends the listing; the one-at-a-time queue would wait for good otherwise.
        if (error->domain() == platform::SocialGraph::ErrorDomain
            && error->userInfo().value(platform::SocialGraph::HTTPStatusCodeKey).toInt() == 400) {
            const QVariantMap body = error->userInfo().value(platform::SocialGraph::ParsedJSONResponseKey).toMap();
            // Status 400 together with this error type is treated as withdrawn access. Other
            // errors reach the item unchanged and leave the sign-in alone.
            if (body.value(QStringLiteral("error")).toMap().value(QStringLiteral("type")).toString() == QLatin1String("OAuthException")) {
                error = revokedAccessErrorFromError(storageError(facebookAccessRevoked, QStringLiteral("Access revoked.")));
                // Cleared before the item fails, so code reacting to the failure already finds the
                // storage signed out.
                invalidateConfiguration();
            }
        }
        onFailDownloadItem(item, error);
        return;
    }
    auto *folder = dynamic_cast<KRFacebookCloudStoragePhotosFolder *>(item->container());
    const auto metadata = std::make_shared<KRFacebookAlbumsMetadata>(result.toObject());
    const QString dataKey = QStringLiteral("data");
    if (folder && metadata->hasChildrenInfo()) {
        // Pages are counted by the entries the service sent, which is also the next offset.
        const KRFacebookAlbumsMetadataPtr old = folder->albumsMetadata();
        // Read before updateWithMetadata(), which changes the folder's record; the count after it
        // is read from the new metadata once the update is done.
        const qsizetype before = old ? old->graphObject().value(dataKey).toArray().size() : 0;
        folder->updateWithMetadata(metadata);
        const qsizetype after = metadata->graphObject().value(dataKey).toArray().size();
        // The listing ends when all entries are there, when a page added none, or when the folder
        // has no photos URL. The second test stops the requests if the service announces more than
        // it sends. With a count of 60, going from 25 to 50 entries asks for offset 50, and
        // reaching 60 ends the listing.
        if (after >= metadata->count() || after == before || folder->photosURL().isEmpty()) {
            onDownloadItem(item);
            return;
        }
        sendRequestForItem(item, QStringLiteral("%1/photos?offset=%2").arg(graphPathForID(metadata->itemID())).arg(after));
        return;
    }
    // The answer described the album but held no children: it is stored first, because the next
    // path is built from the identifier in the folder's record.
    if (folder && !folder->photosURL().isEmpty()) {
        folder->updateWithMetadata(metadata);
        const KRFacebookAlbumsMetadataPtr record = folder->albumsMetadata();
        sendRequestForItem(item, graphPathForID(record ? record->itemID() : QString()) + QStringLiteral("/photos"));
        return;
    }
    onFailDownloadItem(item, storageError(facebookUnusableAnswer, QStringLiteral("The answer lists nothing.")));
}

// Photos -------------------------------------------------------------------------------------------

void KRFacebookCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    const auto photo = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(file);
    if (!photo)
        return;
    // The image provider serves one load for this storage at a time, so the previous one is given
    // up first.
    imageProvider()->cancelForDelegate(this);
    if (photo->URL().isEmpty()) {
        onFailDownloadItem(file, storageError(facebookUnusableAnswer, QStringLiteral("The photo has no image.")));
        return;
    }
    // The outcome arrives in one of the two imageProvider() overloads below, which recognise it by
    // the URL.
    imageProvider()->loadIconWithURL(photo->URL(), path, this);
}

void KRFacebookCloudStorage::imageProvider(KRImageProvider *, const QUrl &URL, const QString &path)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    MPCloudStorageFile *file = item ? item->document() : nullptr;
    // The current item may have changed since the load began; an image for another URL is ignored.
    if (!file || file->URL() != URL)
        return;
    // Set before the completion is announced, so whoever hears of it finds the file in place.
    file->setDownloadedFile(KRAutoremovableFile::fileWithPath(path));
    onDownloadItem(item);
}

void KRFacebookCloudStorage::imageProvider(KRImageProvider *, const QUrl &URL, const platform::ErrorPtr &error)
{
    const MPCloudStorageItemPtr item = currentlyDownloadedItem();
    MPCloudStorageFile *file = item ? item->document() : nullptr;
    // The failure of a load that is no longer wanted must not fail the item now being downloaded.
    if (!file || file->URL() != URL)
        return;
    onFailDownloadItem(item, error);
}

void KRFacebookCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    // The running request and image load belong to the current item. Cancelling any other item
    // leaves them alone and goes only to the base class.
    if (item && item == currentlyDownloadedItem()) {
        retire(std::exchange(m_requestConnection, nullptr));
        if (m_imageProvider)
            m_imageProvider->cancelForDelegate(this);
    }
    MPCloudStorage::cancelItemDownloading(item);
}
