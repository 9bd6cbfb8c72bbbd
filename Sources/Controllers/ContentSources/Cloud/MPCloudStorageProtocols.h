#pragma once

#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace platform::ui {
class ViewController;
}

class MPAccount;
class MPCloudStorage;
class MPCloudStorageItem;
class MPCloudStorageFolder;
class MPCloudStorageFile;

using MPCloudStorageItemPtr = std::shared_ptr<MPCloudStorageItem>;
using MPCloudStorageFolderPtr = std::shared_ptr<MPCloudStorageFolder>;
using MPCloudStorageFilePtr = std::shared_ptr<MPCloudStorageFile>;

// What a backend knows of one item of its service; each backend adapts its own records to it.
class KRCloudStorageItemMetadata
{
public:
    virtual ~KRCloudStorageItemMetadata() = default;
    virtual bool isDirectory() const = 0;
    // Unique within the storage.
    virtual QString itemID() const = 0;
    // The children when the record carries a folder listing; nothing otherwise.
    virtual std::optional<QList<std::shared_ptr<KRCloudStorageItemMetadata>>> childrenMetadata() const
    {
        return std::nullopt;
    }
    virtual QString parentID() const { return {}; }
    virtual QDateTime lastModificationTime() const { return {}; }
};

using KRCloudStorageItemMetadataPtr = std::shared_ptr<KRCloudStorageItemMetadata>;

// Listeners of one storage item; every call is optional.
class MPStorageItemDelegate
{
public:
    virtual ~MPStorageItemDelegate() = default;
    virtual void storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *) { }
    virtual void storageItemDidFailPreparingForPresentationWithError(MPCloudStorageItem *, const platform::ErrorPtr &) { }
    virtual void storageItemDidUpdate(MPCloudStorageItem *) { }
    virtual void storageItemDidUpdateThumbnail(MPCloudStorageItem *) { }
};

// Listeners of a storage; every call is optional.
class MPCloudStorageDelegate
{
public:
    virtual ~MPCloudStorageDelegate() = default;
    virtual void cloudStorageDidUpdateAccountInfo(MPCloudStorage *) { }
    virtual void cloudStorageDidDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &) { }
    virtual void cloudStorageDidFailDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &, const platform::ErrorPtr &)
    { }
    virtual void cloudStorageWantPresentViewController(MPCloudStorage *, platform::ui::ViewController *) { }
};

// The screen that starts a sign-in.
class MPModalOperationIssuer
{
public:
    virtual ~MPModalOperationIssuer() = default;
    virtual platform::ui::ViewController *rootViewControllerForModalOperationInterface() = 0;
    virtual void modalOperationDidFinish() { }
    virtual void modalOperationDidCancel() { }
};

// A service the user signs in to and out of through the account screens.
class MPAccountProvider
{
public:
    // Bits of providerType().
    enum ProviderTypeFlag : quint32 {
        ProviderTypeAlwaysSet = 1,
        // Offered for sign-in while not configured.
        ProviderTypeOfferedForSignIn = 2,
        // Tested by the tablet favourites picker.
        ProviderTypeTabletFavourite = 4,
    };

    virtual ~MPAccountProvider() = default;
    virtual QString providerName() const = 0;
    virtual quint32 providerType() const = 0;
    virtual qint32 providerGroup() const = 0;
    virtual std::shared_ptr<MPAccount> account() = 0;
    virtual void configureWithIssuer(MPModalOperationIssuer *issuer) = 0;
    virtual void invalidateConfiguration() = 0;
    virtual bool showsLoginView() const = 0;
    virtual bool isConfigured() const = 0;
    virtual QImage providerLogo() const = 0;
    virtual QUrl providerURL() const { return {}; }
};
