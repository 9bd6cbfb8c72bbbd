#pragma once

#include "MPCloudStorageProtocols.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/KRFile.h"
#include "foundation/KRObjectProxy.h"
#include "platform/Scheduler.h"

#include <QtCore/QVariantMap>

#include <functional>

class KRStorageItemEnumerator;

using MPCloudStorageProxy = KRObjectProxy<MPCloudStorage>;
using MPCloudStorageProxyPtr = std::shared_ptr<MPCloudStorageProxy>;

// One item of a storage's tree, made from its backend's metadata. Items reach their storage only
// through the storage's proxy, which answers nothing once the storage is gone. Main thread only.
class MPCloudStorageItem : public MPCloudStorageDelegate, public std::enable_shared_from_this<MPCloudStorageItem>
{
public:
    using ThumbnailCompletionHandler
        = std::function<void(MPCloudStorageItem *, const QImage &, const platform::ErrorPtr &)>;

    MPCloudStorageItem(const QUrl &URL, const MPCloudStorageProxyPtr &storage, bool isRootItem = false);
    explicit MPCloudStorageItem(const MPCloudStorageProxyPtr &storage);
    ~MPCloudStorageItem() override;
    MPCloudStorageItem(const MPCloudStorageItem &) = delete;
    MPCloudStorageItem &operator=(const MPCloudStorageItem &) = delete;

    // A new item of class T from the metadata; null when the item refuses it. A new item does not
    // announce its first metadata.
    template <class T>
    static std::shared_ptr<T> itemWithMetadata(const KRCloudStorageItemMetadataPtr &metadata,
        const MPCloudStorageProxyPtr &storage)
    {
        auto item = std::make_shared<T>(storage);
        MPCloudStorageItem &base = *item;
        // Nothing is scheduled that would be cancelled at once.
        base.m_announcesUpdates = false;
        const bool accepted = item->updateWithMetadata(metadata);
        base.m_announcesUpdates = true;
        if (!accepted)
            return nullptr;
        item->cancelUpdateNotification();
        return item;
    }

    void invalidate() { m_storage.reset(); }
    MPCloudStorage *storage() const { return m_storage ? m_storage->target() : nullptr; }
    const MPCloudStorageProxyPtr &cloudStorageProxy() const { return m_storage; }

    // Kind: a folder answers itself as container, a file itself as document.
    virtual MPCloudStorageFolder *container() { return nullptr; }
    virtual MPCloudStorageFile *document() { return nullptr; }
    std::unique_ptr<KRStorageItemEnumerator> enumerator();

    QString storageName() const;
    // The last component of the URL's path; backends read it from their metadata.
    virtual QString name() const;
    // The stored URL, else the parent's URL with the name appended.
    virtual QUrl URL() const;
    void setURL(const QUrl &URL) { m_URL = URL; }
    QString humanReadableName() const;
    QString ID() const;
    QDateTime lastModificationTime() const;
    QString URLPartRalativeToStorageRoot() const;
    QString URLPartRalativeToParent() const;

    void prepareForPresentation() { downloadItem(); }
    void cancelPreparingForPresentation() { cancelItemDownloading(); }
    bool isPreparingForPresentation() const { return isDownloading(); }
    bool isPreparedForPresentation() const { return isDownloaded(); }
    virtual void cleanUp();
    bool isVisible() const;
    bool isEditable() const { return false; }
    void removeItem() { }
    float percentDownloaded() const { return 0.0f; }

    virtual void downloadItem();
    virtual void cancelItemDownloading();
    bool isDownloading() const { return m_downloading; }
    void setDownloading(bool downloading) { m_downloading = downloading; }
    virtual bool isDownloaded() const { return false; }
    virtual void setDownloaded(bool) { }
    bool isStorageRootItem() const { return m_storageRootItem; }
    bool needsUpdate() const { return m_needsUpdate; }
    void setNeedsUpdate(bool needsUpdate) { m_needsUpdate = needsUpdate; }
    bool shouldCacheThumbnail() const { return m_shouldCacheThumbnail; }
    void setShouldCacheThumbnail(bool cache) { m_shouldCacheThumbnail = cache; }

    MPCloudStorageFolder *parent() const { return m_parent; }
    void setParent(MPCloudStorageFolder *parent) { m_parent = parent; }

    const KRCloudStorageItemMetadataPtr &metadata() const { return m_metadata; }
    // Accepts metadata of the item's own ID (or any when either side has none); refuses a null
    // one or another item's, with an error of domain "NSUnknownDomain", code 0.
    virtual bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr);
    void resetMetadata() { m_metadata.reset(); }

    const QVariantMap &properties() const { return m_properties; }
    // An empty key does nothing; an invalid value removes the key.
    void setProperty(const QVariant &value, const QString &key);
    QVariant propertyForKey(const QString &key) const;

    // Thumbnails.
    virtual QImage thumbnail();
    virtual QImage largeThumbnail() { return {}; }
    virtual QString pathToThumbnailSource() const { return {}; }
    void loadThumbnailWithCompletionHandler(ThumbnailCompletionHandler handler);
    void unbindThumbnailLoadingCompletionHandler() { m_thumbnailCompletionHandler = nullptr; }
    void clearThumbnail() { m_thumbnailFile.reset(); }
    const KRFilePtr &thumbnailFile() const { return m_thumbnailFile; }

    void addDelegate(MPStorageItemDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPStorageItemDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    QList<MPStorageItemDelegate *> delegates() const { return m_delegatesHolder.delegates(); }

    void cancelUpdateNotification();
    void notifyDelegateDidUpdate();
    void notifyDelegateDidFinishPreparingForPresentation();
    void notifyDelegateDidFailPreparingForPresentationWithError(const platform::ErrorPtr &error);
    void notifyDelegateDidUpdateThumbnail();

    // The storage's answer to this item's download.
    void cloudStorageDidDownloadItem(MPCloudStorage *storage, const MPCloudStorageItemPtr &item) override;
    void cloudStorageDidFailDownloadItem(
        MPCloudStorage *storage, const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error) override;

protected:
    // Completion of the item itself: no longer downloading, listeners told.
    void completeDownload();
    void failDownload(const platform::ErrorPtr &error);
    // The image of the downloaded thumbnail file; null when there is none.
    QImage thumbnailFromFile() const;

private:
    void scheduleUpdateNotification();
    void thumbnailDidLoad(const QString &path, const platform::ErrorPtr &error);

    QUrl m_URL;
    bool m_downloading = false;
    bool m_shouldCacheThumbnail = false;
    bool m_storageRootItem = false;
    bool m_needsUpdate = false;
    bool m_announcesUpdates = true;
    MPCloudStorageProxyPtr m_storage;
    MPCloudStorageFolder *m_parent = nullptr;
    KRCloudStorageItemMetadataPtr m_metadata;
    GBDelegateMultiplexer<MPStorageItemDelegate> m_delegatesHolder;
    QVariantMap m_properties;
    KRFilePtr m_thumbnailFile;
    ThumbnailCompletionHandler m_thumbnailCompletionHandler;
    QList<platform::Scheduler::TimerId> m_updateNotifications;
    // Scheduled work checks it, so nothing runs after the item is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
