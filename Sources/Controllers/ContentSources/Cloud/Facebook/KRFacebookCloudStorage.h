/*
 * Ties a graph session, its requests and an image provider together as one cloud storage. The
 * session decides whether the storage counts as configured. Listing requests answer with JSON in
 * listingDidAnswer, while a photo's bytes come back through the imageProvider callbacks, one for a
 * finished path and one for an error. The listing and the user's own record each have a connection
 * member, so neither takes the other's place. All of this state belongs to the instance, not to
 * the class.
 */
#pragma once

#include "KRImageProvider.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"

#include "foundation/MPBackgroundTask.h"
#include "platform/SocialGraphClient.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include "Sources/ui/KRAlertController.h"

// The user's photo albums at the social network as a storage: the root lists the albums, an
// album its photos page by page, and a photo's bytes come through the image provider. One
// metadata request at a time. Main thread only.
class KRFacebookCloudStorage : public MPCloudStorage,
                               public MPBackgroundTask,
                               public KRImageProviderDelegate,
                               public platform::ui::AlertViewDelegate
{
public:
    static inline const QString UserInfoKey = QStringLiteral("KRFacebookUserInfo");
    static inline const QString StorageErrorDomain = QStringLiteral("KRFacebookStorageErrorDomain");

    // The constructor is public, so other instances can exist beside the shared one, each with its
    // own session, root item and connections.
    KRFacebookCloudStorage();
    ~KRFacebookCloudStorage() override;

    static KRFacebookCloudStorage *sharedStorage();
    static QStringList permissions() { return { QStringLiteral("user_photos") }; }
    // The graph path of an item's identifier, which never leaves its one path segment.
    static QString graphPathForID(const QString &ID);

    QString storageName() const override { return QStringLiteral("Facebook"); }
    QImage logo() const override;
    QImage smallLogo() const override;
    bool showsLoginView() const override { return false; }
    bool supportsDownload() const override { return true; }
    qint32 providerGroup() const override { return 1; }
    bool shouldDownloadMetadataInBackground() const override { return true; }
    // Worked out on each call: a missing session and a closed one both give false. wasConfigured()
    // reads a separate flag, so the two can differ.
    bool isConfigured() const override { return m_session && m_session->isOpen(); }
    bool isReachable() override;
    std::shared_ptr<MPAccount> account() override;

    void configureWithIssuer(MPModalOperationIssuer *issuer) override;
    void invalidateConfiguration() override;
    MPCloudStorageFolderPtr rootItem() override;
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override;
    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override;

    // The browser's return from the sign-in; true when it was this storage's.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication);

    // The storage keeps ownership. The pointer may be null and must not be kept past a change of
    // session.
    platform::SocialGraphSession *session() const { return m_session.get(); }
    bool wasConfigured() const { return m_wasConfigured; }
    const QVariantMap &user() const { return m_user; }
    KRImageProvider *imageProvider();
    // Null once the alert has been destroyed, because the member is a QPointer and does not keep
    // it alive.
    KRDismissableAlertView *errorAlertView() const { return m_errorAlertView; }
    platform::SocialGraphRequestConnection *requestConnection() const { return m_requestConnection.get(); }
    // The system browser by default.
    void setURLOpener(platform::SocialGraphSession::Opener opener) { m_opener = std::move(opener); }

    void onAuthenticationFailure(const platform::ErrorPtr &error);
    void sendRequestForItem(const MPCloudStorageItemPtr &item);
    void sendRequestForItem(const MPCloudStorageItemPtr &item, const QString &path);
    void startRequestForUserInfo();

    // Background task.
    void backgroundTaskDidEnterBackground() override;
    void backgroundTaskDidBecomeActive() override;
    void backgroundTaskWillTerminate() override;

    // Image provider.
    using KRImageProviderDelegate::imageProvider;
    // The accessor and these callbacks share one name, and declaring them here would hide the
    // base's overloads without the using-declaration above.
    void imageProvider(KRImageProvider *, const QUrl &URL, const QString &path) override;
    void imageProvider(KRImageProvider *, const QUrl &URL, const platform::ErrorPtr &error) override;

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;

private:
    void openSession();
    void listingDidAnswer(platform::SocialGraphRequestConnection *connection, const QJsonValue &result,
        const platform::ErrorPtr &error);
    // Lets a connection go after its completion has returned.
    static void retire(std::shared_ptr<platform::SocialGraphRequestConnection> connection);
    platform::ErrorPtr storageError(qint64 code, const QString &description) const;

    // Members are destroyed in reverse order, so the references to both connections are dropped
    // before the session goes. Keep it declared ahead of them.
    std::unique_ptr<platform::SocialGraphSession> m_session;
    bool m_wasConfigured = false;
    MPCloudStorageFolderPtr m_rootItem;
    // Shared rather than unique so that retire() can hold a connection while its completion is
    // still running, even after this member has been cleared.
    std::shared_ptr<platform::SocialGraphRequestConnection> m_requestConnection;
    // Not visible through requestConnection(), which reports the listing's connection alone.
    std::shared_ptr<platform::SocialGraphRequestConnection> m_userConnection;
    QVariantMap m_user;
    std::unique_ptr<KRImageProvider> m_imageProvider;
    QPointer<KRDismissableAlertView> m_errorAlertView;
    platform::SocialGraphSession::Opener m_opener;
};
