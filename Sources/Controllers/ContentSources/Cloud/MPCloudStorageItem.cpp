/*
 * Carries the state folders and files share: URL, metadata, download flag, thumbnail file and
 * listeners. A download goes out through the storage's proxy, and the answer comes back through
 * the cloudStorageDid methods, which clear the flag and then tell the delegates. New metadata is
 * announced later from a timer, and a thumbnail load answers through a single pending handler.
 * Both callbacks capture the raw item with a weak m_alive and do nothing once that has expired.
 */
#include "MPCloudStorageItem.h"

#include "KRStorageItemEnumerator.h"
#include "MPAccount.h"
#include "MPCloudStorage.h"
#include "MPStorageThumbnailManager.h"

#include "foundation/KRAutoremovableFile.h"
#include "platform/ImageLimit.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

MPCloudStorageItem::MPCloudStorageItem(const QUrl &URL, const MPCloudStorageProxyPtr &storage, bool isRootItem)
    : m_URL(URL)
    , m_storageRootItem(isRootItem)
    , m_storage(storage)
{ }

MPCloudStorageItem::MPCloudStorageItem(const MPCloudStorageProxyPtr &storage)
    : m_storage(storage)
{ }

MPCloudStorageItem::~MPCloudStorageItem()
{
    cancelUpdateNotification();
    // The manager knows this item by its raw pointer, so pending loads are withdrawn before the
    // pointer goes stale.
    MPStorageThumbnailManager::defaultManager().cancelThumbnailLoadingForSender(this);
    m_thumbnailCompletionHandler = nullptr;
}

std::unique_ptr<KRStorageItemEnumerator> MPCloudStorageItem::enumerator()
{
    // Needs an item owned by a shared_ptr; shared_from_this throws otherwise.
    return KRStorageItemEnumerator::create(shared_from_this());
}

QString MPCloudStorageItem::storageName() const
{
    MPCloudStorage *owner = storage();
    if (!owner)
        return {};
    const std::shared_ptr<MPAccount> account = owner->account();
    return account ? account->name() : QString();
}

QString MPCloudStorageItem::name() const
{
    const QString path = URL().path();
    if (path.isEmpty())
        return {};
    // "/docs/a.txt" gives "a.txt".
    return QFileInfo(path).fileName();
}

QUrl MPCloudStorageItem::URL() const
{
    if (!m_URL.isEmpty())
        return m_URL;
    if (!m_parent)
        return {};
    const QUrl parentURL = m_parent->URL();
    // An item without a stored URL needs a name() that does not ask for the URL, unlike the base
    // one, or the two would call each other without end.
    const QString ownName = name();
    if (parentURL.isEmpty() || ownName.isEmpty())
        return {};
    // Starting from a copy keeps the parent's scheme and host. "/docs" and "/docs/" both lead to
    // "/docs/a.txt", with no doubled slash.
    QUrl derived = parentURL;
    QString path = parentURL.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    derived.setPath(path + ownName);
    return derived;
}

QString MPCloudStorageItem::humanReadableName() const
{
    const QString ownName = name();
    // Only a null name falls back to the storage's name, as for a root whose URL has no path; an
    // empty name that is not null is returned as it is.
    if (!ownName.isNull())
        return ownName;
    MPCloudStorage *owner = storage();
    return owner ? owner->storageName() : QString();
}

QString MPCloudStorageItem::ID() const
{
    return m_metadata ? m_metadata->itemID() : QString();
}

QDateTime MPCloudStorageItem::lastModificationTime() const
{
    return m_metadata ? m_metadata->lastModificationTime() : QDateTime();
}

QString MPCloudStorageItem::URLPartRalativeToStorageRoot() const
{
    const QString path = URL().path();
    MPCloudStorage *owner = storage();
    const MPCloudStorageFolderPtr root = owner ? owner->rootItem() : nullptr;
    if (!root)
        return path;
    QString prefix = root->URL().path();
    // The closing slash stops root "/dav" from matching "/davx/a". "/dav/a/b" gives "a/b", while
    // "/dav" itself lacks the slash and comes back whole.
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QString MPCloudStorageItem::URLPartRalativeToParent() const
{
    return QFileInfo(URL().path()).fileName();
}

void MPCloudStorageItem::cleanUp()
{
    cancelPreparingForPresentation();
    m_needsUpdate = false;
    // Cleaning up the root also cleans up the storage; other items leave the storage's own state
    // alone.
    if (m_storageRootItem) {
        if (MPCloudStorage *owner = storage())
            owner->cleanUp();
    }
}

bool MPCloudStorageItem::isVisible() const
{
    const QString ownName = name();
    return !ownName.isEmpty() && !ownName.startsWith(QLatin1Char('.'));
}

void MPCloudStorageItem::downloadItem()
{
    // Set before the call, so that an answer arriving during the call can clear it and is not
    // overwritten afterwards.
    m_downloading = true;
    if (m_storage)
        m_storage->call(&MPCloudStorage::downloadItem, shared_from_this());
}

void MPCloudStorageItem::cancelItemDownloading()
{
    if (m_storage)
        m_storage->call(&MPCloudStorage::cancelItemDownloading, shared_from_this());
    MPStorageThumbnailManager::defaultManager().cancelThumbnailLoadingForSender(this);
}

bool MPCloudStorageItem::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    bool accepted = false;
    if (metadata) {
        // An item without an ID takes on the first one it is given: after accepting "a" it refuses
        // "b".
        const QString ownID = ID();
        const QString newID = metadata->itemID();
        accepted = ownID.isNull() || newID.isNull() || ownID == newID;
    }
    if (!accepted) {
        // A refusal leaves the old metadata in place and announces nothing.
        platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return false;
    }
    m_metadata = metadata;
    scheduleUpdateNotification();
    return true;
}

void MPCloudStorageItem::setProperty(const QVariant &value, const QString &key)
{
    if (key.isEmpty())
        return;
    if (value.isValid())
        m_properties.insert(key, value);
    else
        m_properties.remove(key);
}

QVariant MPCloudStorageItem::propertyForKey(const QString &key) const
{
    return key.isEmpty() ? QVariant() : m_properties.value(key);
}

QImage MPCloudStorageItem::thumbnail()
{
    return thumbnailFromFile();
}

QImage MPCloudStorageItem::thumbnailFromFile() const
{
    const QString path = m_thumbnailFile ? m_thumbnailFile->path() : QString();
    if (path.isEmpty())
        return {};
    // A downloaded thumbnail is outside input: held to the pixel limit before it is decoded.
    QImageReader reader(path);
    return platform::readImageWithinLimit(reader);
}

void MPCloudStorageItem::loadThumbnailWithCompletionHandler(ThumbnailCompletionHandler handler)
{
    // One load runs at a time: a request made while a handler is pending is dropped, and its
    // handler is not called.
    if (!handler || m_thumbnailCompletionHandler)
        return;
    const QString source = pathToThumbnailSource();
    if (source.isNull()) {
        // With no source the handler runs within this very call, with a null image and no error.
        handler(this, QImage(), nullptr);
        return;
    }
    // Stored before the load starts, so an immediate answer finds it.
    m_thumbnailCompletionHandler = std::move(handler);
    const std::weak_ptr<bool> alive = m_alive;
    MPCloudStorageItem *self = this;
    MPStorageThumbnailManager::defaultManager().loadThumbnailWithURL(
        QUrl(source), this, [self, alive](const QString &path, const platform::ErrorPtr &error) {
            if (alive.lock())
                self->thumbnailDidLoad(path, error);
        });
}

void MPCloudStorageItem::thumbnailDidLoad(const QString &path, const platform::ErrorPtr &error)
{
    // The file is kept even when the handler was unbound meanwhile, so a later thumbnail() can
    // read it.
    m_thumbnailFile = KRAutoremovableFile::fileWithPath(path);
    if (!m_thumbnailCompletionHandler)
        return;
    // Taken out before it is called, so the handler may itself start another load without being
    // turned away.
    const ThumbnailCompletionHandler handler = std::exchange(m_thumbnailCompletionHandler, nullptr);
    handler(this, thumbnail(), error);
}

void MPCloudStorageItem::scheduleUpdateNotification()
{
    if (!m_announcesUpdates)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    MPCloudStorageItem *self = this;
    // The callback needs its own timer's ID, which is known only once schedule returns; the shared
    // box is captured first and filled afterwards.
    auto id = std::make_shared<platform::Scheduler::TimerId>(0);
    *id = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [self, alive, id] {
        if (!alive.lock())
            return;
        // A timer that has run leaves the list before listeners are called, so a later cancel does
        // not name it.
        self->m_updateNotifications.removeAll(*id);
        self->notifyDelegateDidUpdate();
    });
    // Updates are not merged: two in a row schedule two announcements.
    m_updateNotifications.append(*id);
}

void MPCloudStorageItem::cancelUpdateNotification()
{
    // The list is emptied as it is taken, so a second call has nothing left to cancel.
    for (platform::Scheduler::TimerId id : std::exchange(m_updateNotifications, {}))
        platform::Scheduler::current().cancel(id);
}

void MPCloudStorageItem::notifyDelegateDidUpdate()
{
    m_delegatesHolder.makeDelegatesPerform(&MPStorageItemDelegate::storageItemDidUpdate, this);
}

void MPCloudStorageItem::notifyDelegateDidFinishPreparingForPresentation()
{
    m_delegatesHolder.makeDelegatesPerform(&MPStorageItemDelegate::storageItemDidFinishPreparingForPresentation, this);
}

void MPCloudStorageItem::notifyDelegateDidFailPreparingForPresentationWithError(const platform::ErrorPtr &error)
{
    m_delegatesHolder.makeDelegatesPerform(
        &MPStorageItemDelegate::storageItemDidFailPreparingForPresentationWithError, this, error);
}

void MPCloudStorageItem::notifyDelegateDidUpdateThumbnail()
{
    m_delegatesHolder.makeDelegatesPerform(&MPStorageItemDelegate::storageItemDidUpdateThumbnail, this);
}

void MPCloudStorageItem::completeDownload()
{
    // Cleared first, so listeners see the download as over and may start another.
    m_downloading = false;
    notifyDelegateDidFinishPreparingForPresentation();
}

void MPCloudStorageItem::failDownload(const platform::ErrorPtr &error)
{
    m_downloading = false;
    notifyDelegateDidFailPreparingForPresentationWithError(error);
}

void MPCloudStorageItem::cloudStorageDidDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &)
{
    // Folders override this to wait for flagged children before they complete.
    completeDownload();
}

void MPCloudStorageItem::cloudStorageDidFailDownloadItem(
    MPCloudStorage *, const MPCloudStorageItemPtr &, const platform::ErrorPtr &error)
{
    // Folders share this path, so a failed listing of their own ends at once, without waiting for
    // children.
    failDownload(error);
}
