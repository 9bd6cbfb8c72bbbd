/*
 * Declares a storage that owns its OneDriveAPIClient and also implements the client's delegate
 * interface, so outcomes come back through the four callback overrides near the end of the public
 * part. Calls travel as shared OneDriveOperation objects, which the storage can hold in a set, and
 * currentItemOf() links a reply to the item being downloaded. Sign-in has separate state: a
 * started flag, a controller and its navigation.
 */
#pragma once

#include "OneDriveAPIClient.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"

#include <QtCore/QSet>

class KRNavigationController;
class MPBoxLoginViewController;

// The OneDrive storage: sign-in through the client, the user's name in the defaults, folder
// listings by REST path and downloads into the storage's temporary folder. No change events.
// Each reply is matched to the item its request serves. Main thread only.
class KRSkyDriveCloudStorage : public MPCloudStorage, public OneDriveAPIClientDelegate
{
public:
    static inline const QString UserNameKey = QStringLiteral("SkyDriveUserName");
    static inline const QString ClientID = QStringLiteral("5B17E29A3F06D84C");

    KRSkyDriveCloudStorage();
    ~KRSkyDriveCloudStorage() override;

    static KRSkyDriveCloudStorage *sharedStorage();

    QString storageName() const override { return QStringLiteral("OneDrive"); }
    QImage logo() const override;
    QImage smallLogo() const override;
    bool supportsDownload() const override { return true; }
    qint32 providerGroup() const override { return 1; }
    bool shouldDownloadMetadataInBackground() const override { return true; }
    std::shared_ptr<MPAccount> account() override;

    void configureWithIssuer(MPModalOperationIssuer *issuer) override;
    bool isConfigured() const override;
    void invalidateConfiguration() override;

    MPCloudStorageFolderPtr rootItem() override;
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override;
    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override;

    const QStringList &oneDriveScopes() const { return m_oneDriveScopes; }
    OneDriveAPIClient &oneDriveClient() { return m_oneDriveClient; }
    // Hands out the live set, not a copy. Adding or removing an operation during a walk over it
    // invalidates the iterators, so copy the set before such a loop.
    const QSet<OneDriveOperationPtr> &oneDriveOperations() const { return m_oneDriveOperations; }
    bool isConfigurationStarted() const { return m_configurationStarted; }
    MPBoxLoginViewController *signInController() const { return m_signInController.get(); }

    QString userName() const;
    void setUserName(const QString &name);
    void addOneDriveOperation(const OneDriveOperationPtr &operation);
    void removeOneDriveOperation(const OneDriveOperationPtr &operation);
    static bool isAuthenticationError(const platform::ErrorPtr &error);
    platform::ErrorPtr errorWithSkyDriveError(const platform::ErrorPtr &error) const;
    void cancelAuthentication();
    static bool isValidUserName(const QVariant &value);
    static QString accountUserNameFromUserInfo(const QJsonObject &userInfo);

    // The client's callbacks.
    void authCompleted(const QString &userState) override;
    // As the login delegate, this is also called for a user cancel, and from inside login() itself
    // when the sign-in page cannot be opened.
    void authFailed(const platform::ErrorPtr &error, const QString &userState) override;
    // A download leaves its bytes in data() and its result() empty; a GET does the reverse. A GET
    // reply that is not a JSON object arrives as an empty result().
    void operationSucceeded(const OneDriveOperationPtr &operation) override;
    // An operation cancelled while its token refresh was running also ends here, with the cancel
    // text as its error.
    void operationFailed(const platform::ErrorPtr &error, const OneDriveOperationPtr &operation) override;

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;

private:
    void dismissSignInController();
    // The item the operation serves when it is the download in progress; null otherwise.
    MPCloudStorageItemPtr currentItemOf(const OneDriveOperationPtr &operation) const;

    QStringList m_oneDriveScopes;
    // Held by value, so the client ends with the storage, and replies that arrive later are
    // dropped rather than delivered to it.
    OneDriveAPIClient m_oneDriveClient;
    QSet<OneDriveOperationPtr> m_oneDriveOperations;
    bool m_configurationStarted = false;
    MPCloudStorageFolderPtr m_rootItem;
    std::shared_ptr<MPBoxLoginViewController> m_signInController;
    std::shared_ptr<KRNavigationController> m_signInNavigation;
};
