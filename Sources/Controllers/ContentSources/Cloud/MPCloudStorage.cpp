/*
 * Runs the part of a cloud storage that does not depend on the service: the list of backend
 * classes, a queue with one running download, the paths of local copies, and change loading for
 * folders already downloaded. downloadItem() queues a request, downloadNextItemIfNeeded() hands
 * the oldest one to the backend, and the answer through onDownloadItem() or onFailDownloadItem()
 * tells the listeners, drops the item and starts the next. When the backend supports changes and
 * no stream position is set, downloadItem() asks for one first. Folder updates wait in a list of
 * their own, which a single answer settles.
 */
#include "MPCloudStorage.h"

#include "KRCloudEvent.h"
#include "KRCloudEventsManager.h"
#include "KRCloudStorageBackgroundMetadataLoader.h"
#include "MPAccount.h"

#include "Sources/ui/KRAlertController.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "foundation/KRError.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QList<const MPCloudStorageClass *> &cloudStorageClassesList()
{
    // Built on first use, because the backends' registrar objects run during static
    // initialisation, where the order between source files is not fixed.
    static QList<const MPCloudStorageClass *> classes;
    return classes;
}

// The longest start of the text that takes at most the given number of UTF-8 bytes, never
// splitting a surrogate pair.
QString storageNameLeftUtf8Bytes(const QString &text, qsizetype bytes)
{
    // A UTF-16 unit takes at least one UTF-8 byte, so no start that fits is longer than this. With
    // a limit of 4, "ééé" (6 bytes) is trimmed to "éé" (4 bytes).
    QString kept = text.left(bytes);
    while (!kept.isEmpty() && (kept.toUtf8().size() > bytes || kept.back().isHighSurrogate()))
        kept.chop(1);
    return kept;
}

// Names from a service become one plain path component each: no separators, no "." or "..",
// bounded in bytes as the file system counts them (the extension kept).
QString safeStoragePathComponent(const QString &name)
{
    QString component = name;
    component.replace(QLatin1Char('/'), QLatin1Char('_'));
    component.replace(QLatin1Char('\\'), QLatin1Char('_'));
    component.remove(QChar(0));
    // Tested after the replacements, since removing null characters can leave an empty name or
    // "..", which would lead out of the folder.
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return QStringLiteral("_");
    constexpr qsizetype MaximumBytes = 200;
    if (component.toUtf8().size() > MaximumBytes) {
        const QString suffix = QFileInfo(component).suffix();
        // Only a suffix of up to 16 characters is kept, so that a long tail after a dot does not
        // use up the stem's room. With "pdf" the stem gets 200 - 3 - 1 = 196 bytes, the 1 being
        // the dot.
        if (!suffix.isEmpty() && suffix.size() <= 16) {
            const QString stem = component.left(component.size() - suffix.size() - 1);
            component
                = storageNameLeftUtf8Bytes(stem, MaximumBytes - suffix.toUtf8().size() - 1) + QLatin1Char('.') + suffix;
        } else {
            component = storageNameLeftUtf8Bytes(component, MaximumBytes);
        }
    }
    return component;
}

// One folder per item, so that items of the same name never share a local copy.
QString storageItemFolderKey(const MPCloudStorageItem &item)
{
    // The prefixes keep an ID and a URL of the same text from giving the same key. Only a null ID
    // falls back to the URL; an empty one that is not null is used as it is.
    const QString identity = item.ID().isNull() ? QStringLiteral("url:") + item.URL().toString()
                                                : QStringLiteral("id:") + item.ID();
    // 24 hex digits keep 96 bits of the hash and are a valid folder name as they stand.
    return QString::fromLatin1(
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

platform::ErrorPtr storageFileError(qint64 code, const QString &path, const QString &description)
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey, description);
    info.insert(platform::Error::FilePathKey, path);
    return std::make_shared<platform::Error>(platform::Error::CocoaDomain, code, info);
}

} // namespace

MPCloudStorage::MPCloudStorage()
    : m_proxy(MPCloudStorageProxy::create(this))
{ }

MPCloudStorage::~MPCloudStorage()
{
    // This runs before the members are destroyed, so the proxy is invalidated while the queue and
    // the listeners still exist.
    m_proxy->invalidate();
}

QList<const MPCloudStorageClass *> MPCloudStorage::registeredCloudStorageClasses()
{
    return cloudStorageClassesList();
}

void MPCloudStorage::registerCloudStorageClass(const MPCloudStorageClass *storageClass)
{
    if (storageClass)
        cloudStorageClassesList().append(storageClass);
}

void MPCloudStorage::unregisterCloudStorageClass(const MPCloudStorageClass *storageClass)
{
    // A class registered twice loses both entries here.
    if (storageClass)
        cloudStorageClassesList().removeAll(storageClass);
}

QList<MPCloudStorage *> MPCloudStorage::favouriteCloudStorages()
{
    QList<MPCloudStorage *> storages;
    for (const MPCloudStorageClass *storageClass : cloudStorageClassesList()) {
        MPCloudStorage *storage = storageClass->sharedStorage();
        if (storage && storage->isConfigured())
            storages.append(storage);
    }
    return storages;
}

MPCloudStorage *MPCloudStorage::cloudStorageWithName(const QString &name)
{
    for (const MPCloudStorageClass *storageClass : cloudStorageClassesList()) {
        MPCloudStorage *storage = storageClass->sharedStorage();
        if (storage && storage->storageName() == name)
            return storage;
    }
    return nullptr;
}

QString MPCloudStorage::rootPath()
{
    const MPCloudStorageFolderPtr root = rootItem();
    return root ? root->URL().path() : QString();
}

quint32 MPCloudStorage::providerType() const
{
    // Without download support the storage is not offered for sign-in; the other two flags are set
    // either way.
    return supportsDownload() ? ProviderTypeAlwaysSet | ProviderTypeOfferedForSignIn | ProviderTypeTabletFavourite
                              : ProviderTypeAlwaysSet | ProviderTypeTabletFavourite;
}

std::shared_ptr<MPAccount> MPCloudStorage::account()
{
    // Each call makes a new object. No account identifier is set, so the UUID is the storage name
    // and a slash, and accounts from two calls compare equal.
    auto made = std::make_shared<MPAccount>(this);
    made->setName(storageName());
    made->setLogo(logo());
    made->setSmallLogo(smallLogo());
    return made;
}

KRDismissableAlertView *MPCloudStorage::setupAlertWithTitle(
    const QString &title, const QString &message, platform::ui::AlertViewDelegate *delegate)
{
    auto *alert = new KRDismissableAlertView(title, message, delegate, platform::localizedString(QStringLiteral("cOK")));
    alert->show();
    return alert;
}

KRCloudStorageBackgroundMetadataLoader *MPCloudStorage::backgroundMetadataLoader()
{
    // Null as long as the backend does not want background loading; once made, the loader is kept
    // and answered whatever the backend says later.
    if (!m_backgroundMetadataLoader && shouldDownloadMetadataInBackground())
        m_backgroundMetadataLoader = std::make_unique<KRCloudStorageBackgroundMetadataLoader>();
    return m_backgroundMetadataLoader.get();
}

QString MPCloudStorage::tempStorageRootPath()
{
    // Asked each time, not kept: once removed, the folder is made again under another name, and
    // a path kept into the removed one would be made again as a folder no run holds.
    const QString temporaryFolder = GBPrintingEnvironment::environment().temporaryFolderPath();
    // The null is passed on by pathForTempRepresentationOfCloudDocument(), and prepareLocalPath()
    // turns it into a failed download.
    if (temporaryFolder.isNull())
        return {};
    return temporaryFolder + QLatin1Char('/') + safeStoragePathComponent(TempFolderFormat.arg(storageName()));
}

QString MPCloudStorage::pathForTempRepresentationOfCloudDocument(const MPCloudStorageItem &item)
{
    const QString root = tempStorageRootPath();
    if (root.isNull())
        return {};
    // For "/Docs/a.pdf" the result is "<root>/Docs/<key>/a.pdf". The last component is taken off
    // because the item's own name replaces it; it is used only when that name is empty.
    QStringList components = item.URLPartRalativeToStorageRoot().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString lastComponent = components.isEmpty() ? QString() : components.takeLast();
    QString path = root;
    for (const QString &component : std::as_const(components))
        path += QLatin1Char('/') + safeStoragePathComponent(component);
    const QString name = item.name();
    path += QLatin1Char('/') + storageItemFolderKey(item) + QLatin1Char('/')
        + safeStoragePathComponent(name.isEmpty() ? lastComponent : name);
    return path;
}

QString MPCloudStorage::prepareLocalPath(const QString &path, platform::ErrorPtr *error)
{
    const QString root = tempStorageRootPath();
    if (path.isEmpty() || root.isEmpty()) {
        platform::setError(error, storageFileError(4, path, QStringLiteral("No temporary folder for downloads.")));
        return {};
    }
    const QFileInfo wanted(path);
    const QString folder = wanted.absolutePath();
    // mkpath() also succeeds when the folder exists. It has to come before the check below, since
    // canonicalFilePath() is empty for a path that does not exist.
    if (!QDir().mkpath(folder)) {
        platform::setError(error, storageFileError(512, folder, QStringLiteral("The download folder cannot be made.")));
        return {};
    }
    // Whatever the names were, the copy must land inside the storage's own folder.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The added slash makes this compare whole folder names: with the root "/t/A", the folder
    // "/t/AB" is refused, and so is the root itself. Canonical paths have their links resolved, so
    // a linked folder that leads elsewhere is refused too.
    if (canonicalRoot.isEmpty() || !canonicalFolder.startsWith(canonicalRoot + QLatin1Char('/'))) {
        platform::setError(error, storageFileError(513, path, QStringLiteral("The download path leaves the storage folder.")));
        return {};
    }
    // An earlier copy may still be in use, and it is removed when its last holder lets go of it:
    // the new copy gets a name of its own instead of overwriting it.
    QString target = path;
    const QString suffix = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    // "report.pdf" splits into "report" and ".pdf", so when it is taken the next names tried are
    // "report_1.pdf" and "report_2.pdf".
    const QString stem = wanted.fileName().chopped(suffix.size());
    // exists() follows links and is false when the target is missing, so links are tested
    // separately; a write to such a name would go through the link.
    for (int counter = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++counter)
        target = folder + QLatin1Char('/') + stem + QLatin1Char('_') + QString::number(counter) + suffix;
    return target;
}

void MPCloudStorage::downloadItem(const MPCloudStorageItemPtr &item)
{
    if (!supportsDownload() || !item)
        return;
    // Fails at once without entering the queue, so there is nothing to remove and a later request
    // starts afresh.
    if (!isReachable()) {
        QVariantMap info;
        info.insert(platform::Error::LocalizedDescriptionKey,
            platform::localizedString(QStringLiteral("cNoInternetConnection")));
        notifyDidFailDownloadItem(item, std::make_shared<KRError>(ErrorDomain, -1, info));
        return;
    }
    const QString ID = item->ID();
    // A request for an ID already in the queue is dropped, and the waiting one serves both. Items
    // with a null ID cannot be matched this way and are queued each time.
    if (!ID.isNull()) {
        for (const MPCloudStorageItemPtr &queued : std::as_const(m_scheduledLoadingItems)) {
            if (queued->ID() == ID)
                return;
        }
    }
    // A folder that has been listed before is brought up to date from the change events instead of
    // being listed again.
    if (item->isDownloaded() && supportsChangesLoading() && item->container()) {
        loadChangesForItemIfNeeded(std::static_pointer_cast<MPCloudStorageFolder>(item));
        return;
    }
    // New items go in front and the work is done at the back: with A running, requests for B and
    // then C give [C, B, A], and B follows A.
    m_scheduledLoadingItems.prepend(item);
    // Without a position the queue waits; onDidGetNextStreamPositionWithError() starts it or fails
    // the waiting items.
    if (!supportsChangesLoading() || !m_nextStreamPosition.isNull())
        downloadNextItemIfNeeded();
    else
        getNextStreamPosition();
}

void MPCloudStorage::cancelItemDownloading(const MPCloudStorageItemPtr &item)
{
    if (!item)
        return;
    item->setDownloading(false);
    // Items are compared by pointer, so the caller has to pass the queued object itself, not
    // another one with the same ID.
    if (currentlyDownloadedItem() == item)
        popCurrentlyDownloadedItem();
    else
        m_scheduledLoadingItems.removeAll(item);
    // Does nothing if another download is still running, as after the removal of a waiting item.
    downloadNextItemIfNeeded();
    cancelChangesLoadingForItem(item);
}

MPCloudStorageItemPtr MPCloudStorage::currentlyDownloadedItem() const
{
    return m_scheduledLoadingItems.isEmpty() ? nullptr : m_scheduledLoadingItems.last();
}

void MPCloudStorage::popCurrentlyDownloadedItem()
{
    if (!m_scheduledLoadingItems.isEmpty())
        m_scheduledLoadingItems.removeLast();
    // downloadNextItemIfNeeded() does nothing while this is set, so it has to be cleared for the
    // queue to move on.
    m_currentlyDownloadedItemInProgress = false;
}

void MPCloudStorage::downloadNextItemIfNeeded()
{
    if (m_currentlyDownloadedItemInProgress || m_scheduledLoadingItems.isEmpty())
        return;
    // Set before the failures below: onFailDownloadItem() drops the item only while this is set,
    // and would otherwise try the same item again without end.
    m_currentlyDownloadedItemInProgress = true;
    const MPCloudStorageItemPtr item = m_scheduledLoadingItems.last();
    // Each failure starts the next item, so the whole queue fails one by one while the storage is
    // not configured.
    if (!isConfigured()) {
        onFailDownloadItem(item, revokedAccessErrorFromError(std::make_shared<KRError>(ErrorDomain, -1)));
        return;
    }
    if (item->container()) {
        downloadMetadataForItem(item);
        return;
    }
    // The cast gives null for an item of another class; the path then stays null with no error
    // set, which is the "Not a file." case below.
    const MPCloudStorageFilePtr file = std::dynamic_pointer_cast<MPCloudStorageFile>(item);
    const QString wantedPath = pathForTempRepresentationOfCloudDocument(*item);
    platform::ErrorPtr error;
    const QString path = file ? prepareLocalPath(wantedPath, &error) : QString();
    if (path.isNull()) {
        onFailDownloadItem(item, error ? error : storageFileError(4, wantedPath, QStringLiteral("Not a file.")));
        return;
    }
    downloadFile(file, path);
}

void MPCloudStorage::cleanUp()
{
    // A null position, not just an empty one, makes the next downloadItem() ask for a new one.
    m_nextStreamPosition = QString();
    eventsManager()->cleanUp();
}

void MPCloudStorage::notifyDidUpdateAccountInfo()
{
    m_delegatesHolder.makeDelegatesPerform(&MPCloudStorageDelegate::cloudStorageDidUpdateAccountInfo, this);
}

void MPCloudStorage::notifyDidDownloadItem(const MPCloudStorageItemPtr &item)
{
    // The item hears of it first, then the background loader, then the delegates, so delegates see
    // the item after it has handled the answer.
    item->cloudStorageDidDownloadItem(this, item);
    if (KRCloudStorageBackgroundMetadataLoader *loader = backgroundMetadataLoader())
        loader->cloudStorageDidDownloadItem(this, item);
    m_delegatesHolder.makeDelegatesPerform(&MPCloudStorageDelegate::cloudStorageDidDownloadItem, this, item);
}

void MPCloudStorage::notifyDidFailDownloadItem(const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error)
{
    item->cloudStorageDidFailDownloadItem(this, item, error);
    if (KRCloudStorageBackgroundMetadataLoader *loader = backgroundMetadataLoader())
        loader->cloudStorageDidFailDownloadItem(this, item, error);
    m_delegatesHolder.makeDelegatesPerform(&MPCloudStorageDelegate::cloudStorageDidFailDownloadItem, this, item, error);
}

platform::ErrorPtr MPCloudStorage::revokedAccessErrorFromError(const platform::ErrorPtr &error) const
{
    if (!error)
        return nullptr;
    KRGATracker::trackScreen(QStringLiteral("/cloud/error-access-revoked"));
    const QString name = storageName();
    auto revoked = std::make_shared<KRError>(error->domain(), error->code(), error->userInfo());
    // Passing all the texts in one arg() call keeps a "%1" inside a name from being taken for a
    // placeholder.
    revoked->setLocalizedDescription(platform::localizedString(QStringLiteral("cNoAccessToCloudAccount"))
                                         .arg(GBInfoDictionaryExtension::gb_name(), name, name));
    revoked->setUserInfoProperty(true, UnretryableKey);
    return revoked;
}

void MPCloudStorage::loadChangesForItemIfNeeded(const MPCloudStorageFolderPtr &folder)
{
    // Changes are counted from a stream position, so without one the request is dropped.
    if (!folder || m_itemsToUpdate.contains(folder) || m_nextStreamPosition.isNull())
        return;
    m_itemsToUpdate.append(folder);
    // While a load is running the folder only joins the list; the answer to that load settles it
    // along with the others.
    if (!m_loadingChanges) {
        m_loadingChanges = true;
        loadChangesForItem(folder);
    }
}

void MPCloudStorage::cancelChangesLoadingForItem(const MPCloudStorageItemPtr &item)
{
    const auto waiting = std::find_if(m_itemsToUpdate.cbegin(), m_itemsToUpdate.cend(),
        [&](const MPCloudStorageFolderPtr &folder) { return folder == item; });
    if (waiting == m_itemsToUpdate.cend())
        return;
    m_itemsToUpdate.erase(waiting);
    item->setDownloading(false);
    // The load serves all waiting folders, so it is cancelled only when the last of them has gone.
    if (m_itemsToUpdate.isEmpty())
        cancelChangesLoading();
}

void MPCloudStorage::cancelChangesLoading()
{
    m_loadingChanges = false;
    m_itemsToUpdate.clear();
}

KRCloudEventsManager *MPCloudStorage::eventsManager()
{
    // Made on first use, because rootItem() is pure virtual here and cannot be called from the
    // constructor.
    if (!m_eventsManager)
        m_eventsManager = std::make_unique<KRCloudEventsManager>(rootItem());
    return m_eventsManager.get();
}

void MPCloudStorage::onConfigurationSuccess()
{
    // The issuer may be null, for instance after forgetConfigureIssuer().
    if (m_configureIssuer)
        m_configureIssuer->modalOperationDidFinish();
}

void MPCloudStorage::onConfigurationCancel()
{
    if (m_configureIssuer)
        m_configureIssuer->modalOperationDidCancel();
}

void MPCloudStorage::onWantPresentViewController(platform::ui::ViewController *controller)
{
    m_delegatesHolder.makeDelegatesPerform(&MPCloudStorageDelegate::cloudStorageWantPresentViewController, this, controller);
}

void MPCloudStorage::onDownloadItem(const MPCloudStorageItemPtr &item)
{
    if (!item)
        return;
    // The item is still in the queue while the listeners run, so a request they make for the same
    // ID is dropped as a repeat, and any other only waits.
    notifyDidDownloadItem(item);
    // A late answer for an item that was cancelled meanwhile does not end the next one's download.
    if (currentlyDownloadedItem() == item && m_currentlyDownloadedItemInProgress)
        popCurrentlyDownloadedItem();
    downloadNextItemIfNeeded();
}

void MPCloudStorage::onFailDownloadItem(const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error)
{
    if (!item)
        return;
    notifyDidFailDownloadItem(item, error);
    if (currentlyDownloadedItem() == item && m_currentlyDownloadedItemInProgress)
        popCurrentlyDownloadedItem();
    downloadNextItemIfNeeded();
}

void MPCloudStorage::onDidGetNextStreamPositionWithError(const platform::ErrorPtr &error)
{
    if (!error) {
        downloadNextItemIfNeeded();
        return;
    }
    // The waiting requests fail and leave the queue, so that asking again is not dropped as a
    // repeat; a download already running stays.
    QList<MPCloudStorageItemPtr> failed = m_scheduledLoadingItems;
    // The running download is the last one: [C, B, A] with A running fails C and B.
    if (m_currentlyDownloadedItemInProgress && !failed.isEmpty())
        failed.removeLast();
    // All of them leave the queue before the first listener is told, since a listener may ask for
    // any of them again.
    for (const MPCloudStorageItemPtr &item : std::as_const(failed))
        m_scheduledLoadingItems.removeOne(item);
    for (const MPCloudStorageItemPtr &item : std::as_const(failed))
        notifyDidFailDownloadItem(item, error);
}

void MPCloudStorage::onDidLoadChanges(const QList<KRCloudEventPtr> &events)
{
    // The flag and the list are reset before anything is called, so that a folder asking again
    // from a callback starts a new load instead of joining the finished one.
    m_loadingChanges = false;
    const QList<MPCloudStorageFolderPtr> waiting = std::exchange(m_itemsToUpdate, {});
    eventsManager()->processCloudEvents(events, waiting);
    // Only the folders themselves are told; the delegates and the background loader are not called
    // for changes.
    for (const MPCloudStorageFolderPtr &folder : waiting)
        folder->cloudStorageDidDownloadItem(this, folder);
}

void MPCloudStorage::onFailLoadChangesWithError(const platform::ErrorPtr &error)
{
    // The stream position is left as it is, so a later request can ask for the same changes again.
    m_loadingChanges = false;
    const QList<MPCloudStorageFolderPtr> waiting = std::exchange(m_itemsToUpdate, {});
    for (const MPCloudStorageFolderPtr &folder : waiting)
        folder->cloudStorageDidFailDownloadItem(this, folder, error);
}
