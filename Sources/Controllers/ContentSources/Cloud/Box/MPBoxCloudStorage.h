#pragma once

#include "BoxAPIClient.h"
#include "MPBoxOperationHolder.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"

#include <optional>

class KRNavigationController;
class MPBoxLoginViewController;

// The Box storage: OAuth 2 sign-in (refresh token in the credentials store, user name in the
// defaults), folder listings, downloads into the storage's temporary folder, and the event stream
// that keeps listed folders current. Main thread only.
class MPBoxCloudStorage : public MPCloudStorage
{
public:
    static inline const QString RefreshTokenKey = QStringLiteral("box_api_refresh_token");
    static inline const QString SignedOutRefreshToken = QStringLiteral("NKDCZGZ_AIJUPME_ZSEUQ");
    static inline const QString MigratedKey = QStringLiteral("KRBoxCredentialsMigratedKey");
    static inline const QString UserNameKey = QStringLiteral("BoxUserName");
    static inline const QString RootFolderID = QStringLiteral("0");
    // The most entries one page of a folder listing asks for.
    static constexpr int FolderPageLimit = 1000;

    MPBoxCloudStorage();
    ~MPBoxCloudStorage() override;

    // Registers the keychain item and moves an older one over, once.
    static void load();
    static MPBoxCloudStorage *sharedStorage();
    static void migrateCredentialsIfNeeded();
    // Forgets a stored refresh token that has no user name beside it (at start, and when the
    // application data is reset).
    static void removeUnusedRefreshToken();

    QString storageName() const override { return QStringLiteral("Box"); }
    QImage logo() const override;
    QImage smallLogo() const override;
    bool supportsDownload() const override { return true; }
    qint32 providerGroup() const override { return 1; }
    bool shouldDownloadMetadataInBackground() const override { return true; }
    bool supportsChangesLoading() const override { return true; }
    std::shared_ptr<MPAccount> account() override;

    void configureWithIssuer(MPModalOperationIssuer *issuer) override;
    bool isConfigured() const override;
    void invalidateConfiguration() override;
    bool isReachable() override;

    MPCloudStorageFolderPtr rootItem() override;
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override;
    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override;
    void cancelChangesLoading() override;

    QString userName() const;
    void setUserNameInDefaults(const QString &name);
    void setRefreshTokenInKeychain(const QString &token);
    bool isConfigurationStarted() const { return m_configurationStarted; }
    const QList<MPBoxOperationHolderPtr> &operations() const { return m_operations; }
    BoxAPIClient &client() { return m_client; }
    MPBoxLoginViewController *loginController() const { return m_loginController.get(); }

    // Results of the three kinds of request; a result whose request is no longer registered (it
    // was cancelled or already handled) changes nothing.
    void handleSuccessForOperation(const BoxAPIRequestPtr &operation, const KRCloudStorageItemMetadataPtr &metadata);
    void handleSuccessForOperation(const BoxAPIRequestPtr &operation, const QString &filePath);
    void handleSuccessForOperation(const BoxAPIRequestPtr &operation, const QList<KRCloudEventPtr> &events,
        const QString &nextStreamPosition, bool finished);
    // True when the failure ends the request; false when a copy will report later (20000).
    bool handleFailForOperation(const BoxAPIRequestPtr &operation, const platform::ErrorPtr &error);
    bool handleFailForEventsOperation(const BoxAPIRequestPtr &operation, const platform::ErrorPtr &error);
    bool removeOperation(const BoxAPIRequestPtr &operation);

    platform::ErrorPtr processBoxError(const platform::ErrorPtr &error);
    static bool isAuthenticationError(const platform::ErrorPtr &error);
    void onAuthenticationFailure();
    void cancelAuthentication();

    // The session's events.
    void boxAPIAuthenticationDidSucceed();
    void boxAPIAuthenticationDidFail(const platform::ErrorPtr &error);
    void boxAPITokensDidRefresh();
    // The sign-in screen's cancel.
    void loginViewControllerDidCancel(bool animated);

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;
    void getNextStreamPosition() override;
    void loadChangesForItem(const MPCloudStorageFolderPtr &folder) override;

private:
    void loadChangesWithStreamPosition(const QString &position);
    void dismissLoginController(bool animated, std::function<void()> then);
    void register_(const BoxAPIRequestPtr &operation, const QString &boxModelID);

    BoxAPIClient m_client;
    MPCloudStorageFolderPtr m_rootItem;
    bool m_configurationStarted = false;
    QList<MPBoxOperationHolderPtr> m_operations;
    std::shared_ptr<MPBoxLoginViewController> m_loginController;
    std::shared_ptr<KRNavigationController> m_loginNavigation;
    std::optional<QList<KRCloudEventPtr>> m_mutableEvents;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
