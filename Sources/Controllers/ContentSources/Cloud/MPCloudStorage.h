#pragma once

#include "MPCloudStorageFile.h"
#include "MPCloudStorageFolder.h"

#include "MPAccountProvidersRegistry.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QList>

class KRCloudEvent;
class KRCloudEventsManager;
class KRCloudStorageBackgroundMetadataLoader;
class KRDismissableAlertView;
class MPCloudStorage;

using KRCloudEventPtr = std::shared_ptr<KRCloudEvent>;

namespace platform::ui {
class AlertViewDelegate;
}

// A backend class as the registry knows it: it answers the backend's one shared storage.
class MPCloudStorageClass
{
public:
    virtual ~MPCloudStorageClass() = default;
    virtual MPCloudStorage *sharedStorage() const = 0;
};

template <class Storage> class MPCloudStorageClassOf : public MPCloudStorageClass
{
public:
    MPCloudStorage *sharedStorage() const override { return Storage::sharedStorage(); }
    static const MPCloudStorageClass *instance()
    {
        static const MPCloudStorageClassOf object;
        return &object;
    }
};

// The base of every cloud storage backend: the item tree, one download at a time in request
// order into the storage's own temporary folder, change loading by stream position, and the
// listeners. Backends implement the service calls and report through the on...() hooks, on the
// main thread. Main thread only.
class MPCloudStorage : public MPAccountProvider
{
public:
    static inline const QString ErrorDomain = QStringLiteral("MPCloudStorageErrorDomain");
    static inline const QString UnretryableKey = QStringLiteral("KRCloudStorageErrorUnretryableKey");
    static inline const QString TempFolderFormat = QStringLiteral("%1_TempCloudStorage");

    MPCloudStorage();
    ~MPCloudStorage() override;
    MPCloudStorage(const MPCloudStorage &) = delete;
    MPCloudStorage &operator=(const MPCloudStorage &) = delete;

    // Registry of backend classes, in registration order; a class registered twice is listed twice.
    static QList<const MPCloudStorageClass *> registeredCloudStorageClasses();
    static void registerCloudStorageClass(const MPCloudStorageClass *storageClass);
    static void unregisterCloudStorageClass(const MPCloudStorageClass *storageClass);
    // The signed-in storages of the registered classes, in registration order.
    static QList<MPCloudStorage *> favouriteCloudStorages();
    static MPCloudStorage *cloudStorageWithName(const QString &name);
    // The abstract base has no shared storage.
    static MPCloudStorage *sharedStorage() { return nullptr; }

    const MPCloudStorageProxyPtr &proxy() const { return m_proxy; }
    QString rootPath();
    virtual QString storageName() const { return {}; }
    virtual QImage logo() const { return {}; }
    virtual QImage smallLogo() const { return {}; }

    // Account provider.
    QString providerName() const override { return storageName(); }
    quint32 providerType() const override;
    qint32 providerGroup() const override { return 2; }
    std::shared_ptr<MPAccount> account() override;
    void configureWithIssuer(MPModalOperationIssuer *) override { }
    void invalidateConfiguration() override { }
    bool showsLoginView() const override { return true; }
    QImage providerLogo() const override { return logo(); }

    virtual bool isReachable() { return true; }
    virtual bool supportsDownload() const = 0;
    virtual MPCloudStorageFolderPtr rootItem() = 0;
    virtual void removeItemFromStorage(const MPCloudStorageItemPtr &) { }
    // Shows an alert with one "cOK" button; the alert is owned by the caller.
    KRDismissableAlertView *setupAlertWithTitle(
        const QString &title, const QString &message, platform::ui::AlertViewDelegate *delegate);
    virtual platform::ui::ViewController *storageViewController() { return nullptr; }
    // A new folder or file of the backend's classes for the metadata.
    virtual MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &) { return nullptr; }
    virtual bool shouldDownloadMetadataInBackground() const { return false; }
    KRCloudStorageBackgroundMetadataLoader *backgroundMetadataLoader();

    // Local copies.
    // "<name>_TempCloudStorage" in the printing environment's temporary folder; null when that
    // folder cannot be made.
    QString tempStorageRootPath();
    // Where the item's local copy goes: below tempStorageRootPath(), in a folder of the item's
    // own, whatever names the service gave.
    virtual QString pathForTempRepresentationOfCloudDocument(const MPCloudStorageItem &item);

    // Download queue: newest first, the item being downloaded last.
    const QList<MPCloudStorageItemPtr> &scheduledDownloadingItems() const { return m_scheduledLoadingItems; }
    void downloadItem(const MPCloudStorageItemPtr &item);
    virtual void cancelItemDownloading(const MPCloudStorageItemPtr &item);
    MPCloudStorageItemPtr currentlyDownloadedItem() const;
    bool isCurrentlyDownloadedItemInProgress() const { return m_currentlyDownloadedItemInProgress; }
    void popCurrentlyDownloadedItem();
    void downloadNextItemIfNeeded();

    virtual void cleanUp();
    void addDelegate(MPCloudStorageDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPCloudStorageDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    void notifyDidUpdateAccountInfo();
    void notifyDidDownloadItem(const MPCloudStorageItemPtr &item);
    void notifyDidFailDownloadItem(const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error);

    // The revoked-access error: the same domain and code, the "cNoAccessToCloudAccount"
    // description and the unretryable mark; null for null.
    platform::ErrorPtr revokedAccessErrorFromError(const platform::ErrorPtr &error) const;

    // Change loading.
    virtual bool supportsChangesLoading() const { return false; }
    const QString &nextStreamPosition() const { return m_nextStreamPosition; }
    void setNextStreamPosition(const QString &position) { m_nextStreamPosition = position; }
    const QList<MPCloudStorageFolderPtr> &itemsToUpdate() const { return m_itemsToUpdate; }
    bool isLoadingChanges() const { return m_loadingChanges; }
    void loadChangesForItemIfNeeded(const MPCloudStorageFolderPtr &folder);
    void cancelChangesLoadingForItem(const MPCloudStorageItemPtr &item);
    virtual void cancelChangesLoading();
    KRCloudEventsManager *eventsManager();

    // Hooks the backends call.
    void onConfigurationSuccess();
    void onConfigurationCancel();
    // An issuer going away: the storage keeps no pointer to it.
    void forgetConfigureIssuer(const MPModalOperationIssuer *issuer)
    {
        if (m_configureIssuer == issuer)
            m_configureIssuer = nullptr;
    }
    void onUpdateAccountInfo() { notifyDidUpdateAccountInfo(); }
    void onWantPresentViewController(platform::ui::ViewController *controller);
    void onDownloadItem(const MPCloudStorageItemPtr &item);
    void onFailDownloadItem(const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error);
    void onDidGetNextStreamPositionWithError(const platform::ErrorPtr &error);
    void onDidLoadChanges(const QList<KRCloudEventPtr> &events);
    void onFailLoadChangesWithError(const platform::ErrorPtr &error);

protected:
    // Service calls of the backends.
    // Lists the folder: on success updateWithMetadata() of the current item, then onDownloadItem().
    virtual void downloadMetadataForItem(const MPCloudStorageItemPtr &) { }
    // Writes the file at the path, sets its downloadedFile, then onDownloadItem().
    virtual void downloadFile(const MPCloudStorageFilePtr &, const QString &) { }
    // Stores the position with setNextStreamPosition(), then onDidGetNextStreamPositionWithError().
    virtual void getNextStreamPosition() { }
    // Loads the events after nextStreamPosition(), then onDidLoadChanges().
    virtual void loadChangesForItem(const MPCloudStorageFolderPtr &) { }

    void setConfigureIssuer(MPModalOperationIssuer *issuer) { m_configureIssuer = issuer; }
    MPModalOperationIssuer *configureIssuer() const { return m_configureIssuer; }

private:
    // Makes the folder of the local copy and answers where to write it: the path, or a free name
    // beside it when something is there already; null with the reason when the folder cannot be
    // made inside the storage's folder.
    QString prepareLocalPath(const QString &path, platform::ErrorPtr *error);

    MPCloudStorageProxyPtr m_proxy;
    QList<MPCloudStorageItemPtr> m_scheduledLoadingItems;
    bool m_currentlyDownloadedItemInProgress = false;
    bool m_loadingChanges = false;
    MPModalOperationIssuer *m_configureIssuer = nullptr;
    GBDelegateMultiplexer<MPCloudStorageDelegate> m_delegatesHolder;
    std::unique_ptr<KRCloudStorageBackgroundMetadataLoader> m_backgroundMetadataLoader;
    QList<MPCloudStorageFolderPtr> m_itemsToUpdate;
    QString m_nextStreamPosition;
    std::unique_ptr<KRCloudEventsManager> m_eventsManager;
};

// Registers a backend class while the library loads: one static object in the backend's file.
// Its shared storage joins the account providers on the first read of their list.
template <class Storage> struct MPCloudStorageRegistrar
{
    MPCloudStorageRegistrar();
};

template <class Storage> MPCloudStorageRegistrar<Storage>::MPCloudStorageRegistrar()
{
    MPCloudStorage::registerCloudStorageClass(MPCloudStorageClassOf<Storage>::instance());
    MPAccountProvidersRegistry::registerAccountProviderLater(
        [] { return static_cast<MPAccountProvider *>(Storage::sharedStorage()); });
}
