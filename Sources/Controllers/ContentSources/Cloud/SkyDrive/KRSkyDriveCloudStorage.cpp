/*
 * Connects the storage base class to the OneDrive client: it signs the user in, lists folders,
 * downloads files and turns the client's answers into base class callbacks. Each request carries a
 * tag, and the answer returns through operationSucceeded or operationFailed, where the tag selects
 * what is done with it. Two checks guard against late answers: the operation must still be in
 * m_oneDriveOperations, and its item must still be the one being downloaded. Sign-in runs apart
 * from this, from configureWithIssuer to authCompleted or authFailed, with m_configurationStarted
 * blocking a second start.
 */
#include "KRSkyDriveCloudStorage.h"

#include "KRSkyDriveCloudStorageFile.h"
#include "KRSkyDriveCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxLoginViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

// Nothing refers to this object by name; it is here for what its constructor does when the program
// starts, so it must not be dropped as unused.
const MPCloudStorageRegistrar<KRSkyDriveCloudStorage> skyDriveStorageRegistrar;

const QString skyDriveTagLogin = QStringLiteral("login");
// Serves as the tag and also as the path requested in authCompleted, so changing the text changes
// the request.
const QString skyDriveTagMe = QStringLiteral("me");
const QString skyDriveTagFolder = QStringLiteral("load-folder-content");
const QString skyDriveTagFile = QStringLiteral("load-file-content");

// Empty for a null error or an absent key, so callers can compare the result without checking the
// error first.
QString skyDriveErrorText(const platform::ErrorPtr &error, const QString &key)
{
    return error ? error->userInfo().value(key).toString() : QString();
}

} // namespace

KRSkyDriveCloudStorage *KRSkyDriveCloudStorage::sharedStorage()
{
    static KRSkyDriveCloudStorage *storage = new KRSkyDriveCloudStorage;
    return storage;
}

// The client is built from the scopes, and members are initialised in the order of their
// declaration, so the scopes have to be declared before the client. Callbacks tagged "init" are
// ignored by authCompleted and authFailed, which accept only the login tag.
KRSkyDriveCloudStorage::KRSkyDriveCloudStorage()
    : m_oneDriveScopes({ QStringLiteral("wl.signin"), QStringLiteral("wl.basic"), QStringLiteral("wl.skydrive"),
        QStringLiteral("wl.offline_access"), QStringLiteral("wl.emails") })
    , m_oneDriveClient(ClientID, m_oneDriveScopes, this, QStringLiteral("init"))
{ }

KRSkyDriveCloudStorage::~KRSkyDriveCloudStorage()
{
    dismissSignInController();
    // Emptying the set first makes each operation unknown, so a callback caused by cancel()
    // returns early instead of reporting to a storage that is being destroyed. It also keeps the
    // loop clear of changes to the set.
    const QSet<OneDriveOperationPtr> running = std::exchange(m_oneDriveOperations, {});
    for (const OneDriveOperationPtr &operation : running)
        operation->cancel();
    if (m_rootItem)
        m_rootItem->invalidate();
}

QImage KRSkyDriveCloudStorage::logo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("SkyDrive_logo"));
}

QImage KRSkyDriveCloudStorage::smallLogo() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("SkyDrive"));
}

// The identifier is the stored user name, which is missing until the "me" request that follows
// sign-in has been answered.
std::shared_ptr<MPAccount> KRSkyDriveCloudStorage::account()
{
    auto made = MPCloudStorage::account();
    made->setAccountIdentifier(userName());
    made->setDisplayName(providerName());
    return made;
}

QString KRSkyDriveCloudStorage::userName() const
{
    return platform::UserDefaults::standard().stringForKey(UserNameKey);
}

void KRSkyDriveCloudStorage::setUserName(const QString &name)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Null stands for "no user" and is what isConfigured tests for, so clearing the name must pass
    // a null string and not an empty one.
    defaults.setObject(name.isNull() ? QVariant() : QVariant(name), UserNameKey);
    defaults.synchronize();
}

bool KRSkyDriveCloudStorage::isConfigured() const
{
    // Either a session or a stored name is enough, which is why signing out has to clear both. The
    // cast lets this const method ask the client for its session.
    return const_cast<OneDriveAPIClient &>(m_oneDriveClient).hasSession() || !userName().isNull();
}

// Membership means an answer is still wanted. Add an operation as soon as it is created: the
// callbacks drop the answer of one that is not in the set.
void KRSkyDriveCloudStorage::addOneDriveOperation(const OneDriveOperationPtr &operation)
{
    if (operation)
        m_oneDriveOperations.insert(operation);
}

void KRSkyDriveCloudStorage::removeOneDriveOperation(const OneDriveOperationPtr &operation)
{
    m_oneDriveOperations.remove(operation);
}

// Sign-in ------------------------------------------------------------------------------------------

void KRSkyDriveCloudStorage::configureWithIssuer(MPModalOperationIssuer *issuer)
{
    if (isConfigured() || m_configurationStarted)
        return;
    // Set before the dialog and the login start, so a second call made meanwhile returns at the
    // check above. Each way a sign-in can end has to reset it, or no further sign-in could begin.
    m_configurationStarted = true;
    setConfigureIssuer(issuer);
    setUserName(QString());
    // The client's dialog: a waiting screen with a cancel button while the browser shows the page.
    m_signInController = std::make_shared<MPBoxLoginViewController>();
    m_signInController->setTitle(storageName());
    m_signInController->setCancelHandler([this] { m_oneDriveClient.cancelLogin(); });
    m_signInNavigation = std::make_shared<KRNavigationController>(m_signInController);
    m_signInNavigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    // Without an issuer, or a controller from it, no dialog is presented, yet the login below
    // still goes ahead in the browser.
    if (platform::ui::ViewController *from = issuer ? issuer->rootViewControllerForModalOperationInterface() : nullptr)
        from->presentViewController(m_signInNavigation, true);
    m_signInController->showProgress();
    // The outcome arrives in authCompleted or authFailed, recognised there by the login tag.
    m_oneDriveClient.login([](const QUrl &url) { return platform::ui::Application::shared().openURL(url); },
        m_oneDriveScopes, this, skyDriveTagLogin);
}

void KRSkyDriveCloudStorage::dismissSignInController()
{
    // Both members are emptied, so a repeated call does nothing, as when the destructor runs after
    // a finished sign-in. The local pointer keeps the navigation controller alive until it has
    // been dismissed.
    const std::shared_ptr<KRNavigationController> navigation = std::exchange(m_signInNavigation, nullptr);
    if (m_signInController) {
        m_signInController->dismissProgress();
        // The handler captures this storage; clearing it stops a late press of the button from
        // cancelling a login that is already over.
        m_signInController->setCancelHandler(nullptr);
    }
    m_signInController.reset();
    if (navigation && navigation->presentingViewController())
        navigation->presentingViewController()->dismissViewControllerAnimated(true);
}

void KRSkyDriveCloudStorage::authCompleted(const QString &userState)
{
    if (userState != skyDriveTagLogin)
        return;
    dismissSignInController();
    m_configurationStarted = false;
    // The issuer is cleared only after this callback, so it is still set while the callback runs.
    // The other endings of a sign-in keep the same order.
    onConfigurationSuccess();
    setConfigureIssuer(nullptr);
    // Login brings no account name, so it is requested separately. Until the answer is stored,
    // isConfigured depends on the session alone.
    OneDriveOperationPtr me = m_oneDriveClient.getWithPath(skyDriveTagMe, this, skyDriveTagMe);
    addOneDriveOperation(me);
}

void KRSkyDriveCloudStorage::authFailed(const platform::ErrorPtr &error, const QString &userState)
{
    if (userState != skyDriveTagLogin)
        return;
    dismissSignInController();
    // Cancelling by the user ends quietly; other failures go on to cancelAuthentication, which
    // signs out and shows an alert.
    if (skyDriveErrorText(error, platform::RestClient::ErrorKey) == platform::RestClient::CanceledText) {
        m_configurationStarted = false;
        onConfigurationCancel();
        setConfigureIssuer(nullptr);
        return;
    }
    cancelAuthentication();
}

// Ends a sign-in that failed for a reason other than the user's cancel. It reports a cancel to the
// base class too, but only after clearing the session and telling the user.
void KRSkyDriveCloudStorage::cancelAuthentication()
{
    invalidateConfiguration();
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/error-skydrive"));
    setupAlertWithTitle(platform::localizedString(QStringLiteral("cCouldNotLoginToOneDrive")), QString(), nullptr);
    onConfigurationCancel();
    setConfigureIssuer(nullptr);
    m_configurationStarted = false;
}

// Clears both things isConfigured looks at. Besides a failed sign-in, operationFailed comes here
// when the service rejects the account's access.
void KRSkyDriveCloudStorage::invalidateConfiguration()
{
    m_oneDriveClient.logout(this, QStringLiteral("logout"));
    setUserName(QString());
    m_configurationStarted = false;
}

bool KRSkyDriveCloudStorage::isValidUserName(const QVariant &value)
{
    // The type is tested before the text because a JSON number would also convert to a string and
    // pass as a name.
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

// Prefers the name, then the first usable address in the order listed below. With no name, a null
// "preferred" and a filled "account", the result is the "account" address.
QString KRSkyDriveCloudStorage::accountUserNameFromUserInfo(const QJsonObject &userInfo)
{
    const QVariant name = userInfo.value(QStringLiteral("name")).toVariant();
    if (isValidUserName(name))
        return name.toString();
    const QJsonValue emails = userInfo.value(QStringLiteral("emails"));
    if (emails.isObject()) {
        for (const char *key : { "preferred", "account", "personal", "business" }) {
            const QVariant address = emails.toObject().value(QLatin1String(key)).toVariant();
            if (isValidUserName(address))
                return address.toString();
        }
    }
    return QString(QLatin1String(""));
}

// Items --------------------------------------------------------------------------------------------

MPCloudStorageFolderPtr KRSkyDriveCloudStorage::rootItem()
{
    if (!m_rootItem) {
        m_rootItem = std::make_shared<KRSkyDriveCloudStorageFolder>(QUrl(QStringLiteral("/")), proxy(), true);
        // The root's record is built locally, so obtaining the root needs no request; its children
        // come later through downloadMetadataForItem.
        m_rootItem->updateWithMetadata(KRSkyDriveMetadata::rootFolderMetadata());
        m_rootItem->cancelUpdateNotification();
    }
    return m_rootItem;
}

MPCloudStorageItemPtr KRSkyDriveCloudStorage::cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata)
{
    if (!metadata)
        return nullptr;
    if (metadata->isDirectory())
        return MPCloudStorageItem::itemWithMetadata<KRSkyDriveCloudStorageFolder>(metadata, proxy());
    return MPCloudStorageItem::itemWithMetadata<KRSkyDriveCloudStorageFile>(metadata, proxy());
}

// Requests -----------------------------------------------------------------------------------------

void KRSkyDriveCloudStorage::downloadMetadataForItem(const MPCloudStorageItemPtr &item)
{
    auto *folder = item ? dynamic_cast<KRSkyDriveCloudStorageFolder *>(item->container()) : nullptr;
    if (!folder)
        return;
    const QString path = folder->filesPath();
    // With no path there is nothing to request, so the failure is reported at once and the
    // download does not stay open.
    if (path.isEmpty()) {
        onFailDownloadItem(item, platform::makeError(MPCloudStorage::ErrorDomain, -1, QStringLiteral("No folder ID.")));
        return;
    }
    OneDriveOperationPtr operation = m_oneDriveClient.getWithPath(path, this, skyDriveTagFolder);
    // The operation refers to its item weakly: a running request does not keep the item alive, and
    // currentItemOf copes with one that has gone.
    operation->item = item;
    addOneDriveOperation(operation);
}

void KRSkyDriveCloudStorage::downloadFile(const MPCloudStorageFilePtr &file, const QString &path)
{
    const auto skyDriveFile = std::dynamic_pointer_cast<KRSkyDriveCloudStorageFile>(file);
    if (!skyDriveFile)
        return;
    OneDriveOperationPtr operation = m_oneDriveClient.downloadFromPath(skyDriveFile->downloadPath(), this, skyDriveTagFile);
    operation->item = file;
    // The base class's path: inside the storage's folder, never over a copy still in use.
    operation->localPath = path;
    addOneDriveOperation(operation);
}

// Gives the item only if it still exists, is the current download and is in progress. If the user
// leaves folder A for folder B while A is loading, A's late answer finds B current and gets null,
// so it cannot finish B's download.
MPCloudStorageItemPtr KRSkyDriveCloudStorage::currentItemOf(const OneDriveOperationPtr &operation) const
{
    const MPCloudStorageItemPtr item = operation->item.lock();
    if (!item || item != currentlyDownloadedItem() || !isCurrentlyDownloadedItemInProgress())
        return nullptr;
    return item;
}

void KRSkyDriveCloudStorage::operationSucceeded(const OneDriveOperationPtr &operation)
{
    // Checked before the removal, which would make the answer false each time. Removing the
    // operation before any callback also means that a new download started from one finds the set
    // up to date.
    const bool known = m_oneDriveOperations.contains(operation);
    removeOneDriveOperation(operation);
    if (!known)
        return;
    const QString &tag = operation->userState();
    if (tag == skyDriveTagMe) {
        // Stored before listeners are told, so they read the new name.
        setUserName(accountUserNameFromUserInfo(operation->result()));
        onUpdateAccountInfo();
        return;
    }
    if (tag == skyDriveTagFolder) {
        const MPCloudStorageItemPtr item = currentItemOf(operation);
        if (!item)
            return;
        item->updateWithMetadata(KRSkyDriveMetadata::metadataWithRawObject(operation->result()));
        onDownloadItem(item);
        return;
    }
    if (tag == skyDriveTagFile) {
        const MPCloudStorageItemPtr item = currentItemOf(operation);
        auto *file = item ? dynamic_cast<KRSkyDriveCloudStorageFile *>(item->document()) : nullptr;
        // The address is compared again because the file's record may have changed during the
        // download; content fetched from the former address is then dropped.
        if (!file || operation->path() != file->downloadPath())
            return;
        const QString path = operation->localPath;
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
        // leaves no partial file at the path. The conditions run in order: the folder is created
        // before the file is opened, and a short write counts as a failure.
        QSaveFile out(path);
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly)
            || out.write(operation->data()) != operation->data().size() || !out.commit()) {
            QVariantMap info;
            info.insert(platform::Error::LocalizedDescriptionKey, QStringLiteral("The download cannot be written."));
            info.insert(platform::Error::FilePathKey, path);
            onFailDownloadItem(item, std::make_shared<platform::Error>(platform::Error::CocoaDomain, 512, info));
            return;
        }
        file->setDownloadedFile(KRAutoremovableFile::fileWithPath(path));
        onDownloadItem(item);
    }
}

void KRSkyDriveCloudStorage::operationFailed(const platform::ErrorPtr &error, const OneDriveOperationPtr &operation)
{
    const bool known = m_oneDriveOperations.contains(operation);
    removeOneDriveOperation(operation);
    // A cancelled request is not an error to the user, and an unknown one is no longer wanted;
    // neither is reported.
    if (!known || skyDriveErrorText(error, platform::RestClient::ErrorKey) == platform::RestClient::CanceledText)
        return;
    // Only the item the request served fails; a failed "me" fails no download.
    if (const MPCloudStorageItemPtr item = currentItemOf(operation))
        onFailDownloadItem(item, errorWithSkyDriveError(error));
    // Stands outside the item check, so a rejected "me" request signs the user out as well. It
    // follows the failure report, which therefore goes out before the account is cleared.
    if (isAuthenticationError(error))
        invalidateConfiguration();
}

// The service's refusal can show in either of two fields of the error, so both are read. A null
// error gives false.
bool KRSkyDriveCloudStorage::isAuthenticationError(const platform::ErrorPtr &error)
{
    const QString text = skyDriveErrorText(error, platform::RestClient::ErrorKey);
    return text == QLatin1String("access_denied") || text == QLatin1String("invalid_grant")
        || skyDriveErrorText(error, platform::RestClient::CodeKey) == QLatin1String("request_token_missing");
}

platform::ErrorPtr KRSkyDriveCloudStorage::errorWithSkyDriveError(const platform::ErrorPtr &error) const
{
    // Only refused access is replaced, by the base class's revoked-access error; other errors pass
    // through unchanged.
    return isAuthenticationError(error) ? revokedAccessErrorFromError(error) : error;
}

void KRSkyDriveCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    if (item) {
        QString path;
        if (auto *folder = dynamic_cast<KRSkyDriveCloudStorageFolder *>(item->container()))
            path = folder->filesPath();
        else if (auto *file = dynamic_cast<KRSkyDriveCloudStorageFile *>(item->document()))
            path = file->downloadPath();
        for (const OneDriveOperationPtr &operation : std::as_const(m_oneDriveOperations)) {
            // Path and item must both match, so another item's request for an equal path is left
            // running.
            if (operation->path() != path || operation->item.lock() != item)
                continue;
            // The current item's request is really cancelled and leaves the set when its callback
            // arrives. For another item the operation is only forgotten: it may run on, but its
            // answer is ignored as unknown.
            if (item == currentlyDownloadedItem())
                operation->cancel();
            else
                removeOneDriveOperation(operation);
            // Stops at the first match; the set may just have been changed, so the loop must not
            // go on over it.
            break;
        }
    }
    // Comes last because the loop above compares with the current download, which the base class
    // may reset.
    MPCloudStorage::cancelItemDownloading(item);
}
