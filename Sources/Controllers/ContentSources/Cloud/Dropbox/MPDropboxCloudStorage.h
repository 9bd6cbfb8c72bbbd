#pragma once

#include "DropboxRestClient.h"
#include "DropboxSession.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"
#include "platform/Scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

class MPProgressViewController;

// The Dropbox storage: linking through the service's sign-in page in the browser (the callback
// URL comes back through handleAuthenticationCallbackURL()), the signed-in user and the users'
// account records in the user defaults (the tokens stay with the session, in the credentials
// store), folder listings by path, downloads into the storage's temporary folder, and the delta
// feed for change events. Main thread only.
class MPDropboxCloudStorage : public MPCloudStorage, public DropboxSessionDelegate, public DropboxRestClientDelegate
{
public:
    static inline const QString SharedAccountUserIdKey = QStringLiteral("kMPDropboxSharedAccountUserId");
    static inline const QString SavedAccountInfosKey = QStringLiteral("kMPDropboxSavedAccountInfos");
    static inline const QString Root = QStringLiteral("dropbox");

    MPDropboxCloudStorage();
    ~MPDropboxCloudStorage() override;

    static MPDropboxCloudStorage *sharedStorage();

    QString storageName() const override { return QStringLiteral("Dropbox"); }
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

    // Account records by user id, kept in the user defaults.
    static QHash<QString, DropboxAccountInfoPtr> accountInfos();
    // Sets the user's record, or removes it for null; an empty user id is ignored.
    static void updateAccountInfo(const DropboxAccountInfoPtr &info, const QString &userId);
    static DropboxAccountInfoPtr accountInfoForUserId(const QString &userId);
    static QVariantList savedAccountInfos();
    static void saveAccountInfos(const QHash<QString, DropboxAccountInfoPtr> &infos);

    // The signed-in user's id; empty when none.
    QString userId() const;
    DropboxSession &session() { return m_session; }
    // The REST client, made for the signed-in user when there is none; null without a user.
    DropboxRestClient *RESTClient();
    void setRESTClient(std::unique_ptr<DropboxRestClient> client);
    const QString &RESTClientUserId() const { return m_RESTClientUserId; }
    bool isConfigurationStarted() const { return m_configurationStarted; }
    bool isConfigurationInBackgroundMode() const { return m_configurationInBackgroundMode; }
    // The sign-in overlay, while on screen.
    MPProgressViewController *progressController() const;

    // The callback URL of a sign-in ("db-<app key>://…"), from the incoming-URL router.
    bool handleAuthenticationCallbackURL(const QUrl &url);
    // The sign-in ends: no longer under way, then the issuer is told.
    void onConfigurationSuccess();
    void onConfigurationCancel();
    void onAuthenticationFailure();
    void cancelAuthentication();
    // A sign-in in the browser ends with its callback, the person's cancel on the overlay or the
    // browser sign-in time-out, which runs this check.
    void checkForAuthenticationCancel();
    platform::ErrorPtr processRestClientError(const platform::ErrorPtr &error);
    void loadDeltaWithCursor(const QString &cursor);
    static QList<KRCloudEventPtr> eventsFromDeltaEntries(const QList<DropboxDeltaEntry> &entries);

    // The session's news.
    void sessionDidHandOverLinking(DropboxSession *session) override;
    void sessionDidCancelLinking(DropboxSession *session) override;
    void sessionDidReceiveAuthorizationFailure(DropboxSession *session, const QString &userId) override;
    // The REST client's answers.
    void restClientLoadedAccountInfo(DropboxRestClient *client, const DropboxAccountInfoPtr &info) override;
    void restClientLoadAccountInfoFailedWithError(DropboxRestClient *client, const platform::ErrorPtr &error) override;
    void restClientLoadedMetadata(DropboxRestClient *client, const DropboxMetadataPtr &metadata) override;
    void restClientMetadataUnchangedAtPath(DropboxRestClient *client, const QString &path) override;
    void restClientLoadMetadataFailedWithError(DropboxRestClient *client, const platform::ErrorPtr &error) override;
    void restClientLoadedFile(DropboxRestClient *client, const QString &path, const QString &contentType) override;
    void restClientLoadFileFailedWithError(DropboxRestClient *client, const platform::ErrorPtr &error) override;
    void restClientLoadedDeltaEntries(DropboxRestClient *client, const QList<DropboxDeltaEntry> &entries, bool reset,
        const QString &cursor, bool hasMore) override;
    void restClientLoadDeltaFailedWithError(DropboxRestClient *client, const platform::ErrorPtr &error) override;

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;
    void getNextStreamPosition() override;
    void loadChangesForItem(const MPCloudStorageFolderPtr &folder) override;

private:
    void showProgressOver(platform::ui::ViewController *controller);
    void dismissProgress();
    void authorizationFailure();
    void cancelScheduledCheck();
    enum class Request { Listing, File };
    // The current download when it is the one whose request of that kind answered; the request is
    // then done.
    MPCloudStorageItemPtr takeRequestedItem(Request kind);
    // A listing answered with something else than the folder asked for.
    static platform::ErrorPtr unlistedFolderError(const QString &path);
    // Ends the current download with the error when its request was cancelled unanswered.
    void failRequestedItem(const platform::ErrorPtr &error);

    DropboxSession m_session;
    std::unique_ptr<DropboxRestClient> m_RESTClient;
    QString m_RESTClientUserId;
    MPCloudStorageFolderPtr m_rootItem;
    std::shared_ptr<MPProgressViewController> m_progressController;
    bool m_configurationStarted = false;
    bool m_configurationInBackgroundMode = false;
    std::optional<QList<KRCloudEventPtr>> m_mutableEvents;
    platform::Scheduler::TimerId m_checkForCancel = 0;
    // The item whose listing or file is asked for, and the path asked at the service. A change
    // event may touch the item before the answer: an item keeps its identity (its path in lower
    // case), and a move at the service is a removal and an addition, so the answer, or the
    // service's error for a path gone, is still this download's.
    std::weak_ptr<MPCloudStorageItem> m_requestedItem;
    QString m_requestedPath;
    // The context of the scheduled check.
    QObject m_context;
};
