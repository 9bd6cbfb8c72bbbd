#pragma once

#include "GoogleDriveService.h"
#include "GoogleDriveSignInViewController.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"
#include "Sources/ui/KRAlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

#include <QtCore/QPointer>

class KRNavigationController;

// The Google Drive storage: OAuth 2 sign-in (the authorisation in the keychain item, the user's
// e-mail address in the defaults), folder listings by files query, downloads (Google's document
// kinds exported) into the storage's temporary folder, and the change list for change events.
// Settings (user defaults): "GoogleDriveClientID", "GoogleDriveClientSecret",
// "GoogleDriveReadOnlyScope", "GoogleDriveFullScope", and those of the client. Main thread only.
class MPGoogleDocsCloudStorage : public MPCloudStorage,
                                 public GoogleDriveSignInDelegate,
                                 public platform::ui::AlertViewDelegate,
                                 public platform::ui::NavigationControllerDelegate
{
public:
    static inline const QString KeychainItemName = QStringLiteral("NQ Deskhand: Google Drive");
    static inline const QString EmailAddressKey = QStringLiteral("MPGoogleDocsEmailAddressKey");
    static inline const QString ClientIDKey = QStringLiteral("GoogleDriveClientID");
    static inline const QString ClientSecretKey = QStringLiteral("GoogleDriveClientSecret");
    static inline const QString ReadOnlyScopeKey = QStringLiteral("GoogleDriveReadOnlyScope");
    static inline const QString FullScopeKey = QStringLiteral("GoogleDriveFullScope");
    static inline const QString FilesSearchFormat = QStringLiteral("'%1' in parents and trashed = false");
    // Beyond any real change: the answer tells the largest change ID.
    static constexpr qint64 FirstChangeID = 2147483647;

    MPGoogleDocsCloudStorage();
    ~MPGoogleDocsCloudStorage() override;

    static MPGoogleDocsCloudStorage *sharedStorage();

    QString storageName() const override { return QStringLiteral("Google Drive"); }
    QImage logo() const override;
    QImage smallLogo() const override;
    bool supportsDownload() const override { return true; }
    qint32 providerGroup() const override { return 1; }
    bool shouldDownloadMetadataInBackground() const override { return true; }
    bool supportsChangesLoading() const override { return true; }
    std::shared_ptr<MPAccount> account() override;
    bool isReachable() override;

    void configureWithIssuer(MPModalOperationIssuer *issuer) override;
    bool isConfigured() const override;
    void invalidateConfiguration() override;

    MPCloudStorageFolderPtr rootItem() override;
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override;
    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override;
    void cancelChangesLoading() override;

    // Made on first use with the authorisation of the keychain item.
    GoogleDriveService &driveService();
    // The sign-in screen in its navigation controller, made on first use.
    KRNavigationController *loginController();
    GoogleDriveSignInViewController *authController() const { return m_authController.get(); }
    KRDismissableAlertView *errorAlertView() const { return m_errorAlertView.data(); }
    const GoogleDriveServiceTicketPtr &downloadMetadataTicket() const { return m_downloadMetadataTicket; }
    const GoogleDriveServiceTicketPtr &userMetadataTicket() const { return m_userMetadataTicket; }
    const GoogleDriveServiceTicketPtr &changesTicket() const { return m_changesTicket; }
    const GoogleDriveServiceTicketPtr &downloadFetcher() const { return m_downloadFetcher; }
    QString emailAddress() const;

    // The revoked-access error (and a sign-out) for 401, "invalid_grant" or a lost authorisation;
    // any other error as it is.
    platform::ErrorPtr processError(const platform::ErrorPtr &error);
    void onAuthenticationFailure(const platform::ErrorPtr &error);
    void loginViewControllerDidCancel();
    // The sign-in screen's stopped-loading notification.
    void signInStoppedLoading(const QVariantMap &userInfo);
    QList<KRCloudEventPtr> eventsFromChangeList(const QJsonObject &changeList) const;
    // The answer's largest change ID plus one; null when it names none.
    static QString streamPositionFromChangeList(const QJsonObject &changeList);

    void loginViewControllerFinishedWithAuthentication(GoogleDriveSignInViewController *controller,
        const GoogleDriveAuthorizationPtr &authorization, const platform::ErrorPtr &error) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int index) override;
    void navigationControllerWillShowViewController(platform::ui::NavigationController *navigation,
        platform::ui::ViewController *controller, bool animated) override;

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;
    void getNextStreamPosition() override;
    void loadChangesForItem(const MPCloudStorageFolderPtr &folder) override;

private:
    QString setting(const QString &key) const;
    // Tells the issuer, ends the sign-in in its screen, drops the screens and signs out.
    void configurationCancelled();
    void stopObservingSignIn();
    void forgetSignIn();
    void dismissLoginController(std::function<void()> then);
    // Cancels the service's requests and reports them failed with the revoked-access error.
    void endRequestsUnderWay();

    std::shared_ptr<GoogleDriveService> m_driveService;
    GoogleDriveServiceTicketPtr m_downloadMetadataTicket;
    GoogleDriveServiceTicketPtr m_userMetadataTicket;
    GoogleDriveServiceTicketPtr m_changesTicket;
    GoogleDriveServiceTicketPtr m_downloadFetcher;
    std::shared_ptr<KRNavigationController> m_loginController;
    std::shared_ptr<GoogleDriveSignInViewController> m_authController;
    QPointer<KRDismissableAlertView> m_errorAlertView;
    MPCloudStorageFolderPtr m_rootItem;
    bool m_observingSignIn = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
