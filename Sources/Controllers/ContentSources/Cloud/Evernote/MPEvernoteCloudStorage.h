#pragma once

#include "MPEvernoteOperation.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"
#include "foundation/MPBackgroundTask.h"
#include "platform/NoteStoreSession.h"
#include "platform/OperationQueue.h"

class KREvernoteSyncOperation;

// The notes service as a storage: notebooks at the root, a notebook's notes below it, a note's
// attachments in its hidden folder. Service calls run one at a time, in order, on the storage's
// queue and report on the main thread; change events follow the account's update numbers.
// Main thread only.
class MPProgressViewController;

class MPEvernoteCloudStorage : public MPCloudStorage, public MPBackgroundTask
{
public:
    static inline const QString SharedUserKey = QStringLiteral("MPEvernoteSharedUserKey");
    // Settings: the service's address, the consumer key and secret.
    static inline const QString ServiceURLKey = QStringLiteral("EvernoteServiceURL");
    static inline const QString ConsumerKeyKey = QStringLiteral("EvernoteConsumerKey");
    static inline const QString ConsumerSecretKey = QStringLiteral("EvernoteConsumerSecret");
    static inline const QString DefaultConsumerKey = QStringLiteral("qz-deskprint-4062");
    static inline const QString DefaultConsumerSecret = QStringLiteral("b3a71f9c26e4d850");
    static inline const QString DefaultServiceURL = QStringLiteral("https://notes.example");

    // What the note documents add: the item of a note record, and the operation that renders a
    // note into a path. Until they are set a note is listed as its folder of attachments and
    // cannot be downloaded.
    struct NoteSupport
    {
        std::function<MPCloudStorageItemPtr(const platform::notes::Note &, const MPCloudStorageProxyPtr &)> itemForNote;
        std::function<MPEvernoteOperationPtr(
            platform::notes::NoteStoreSession &, const MPCloudStorageFilePtr &note, const QString &path)>
            renderOperation;
    };
    static void setNoteSupport(NoteSupport support);
    static const NoteSupport &noteSupport();

    // The session defaults to the shared one.
    explicit MPEvernoteCloudStorage(platform::notes::NoteStoreSession *session = nullptr);
    ~MPEvernoteCloudStorage() override;

    static MPEvernoteCloudStorage *sharedStorage();

    // Back from the browser: a sign-in page left unanswered ends the sign-in (queued, so that a
    // callback delivered in the same pass is taken first).
    void backgroundTaskDidBecomeActive() override;
    // The note's modification time as the note headers show it; empty without one.
    static QString localizedModificationDateForNote(const platform::notes::Note &note);

    QString storageName() const override { return QStringLiteral("Evernote"); }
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
    bool isConfigurationStarted() const { return m_configurationStarted; }

    MPCloudStorageFolderPtr rootItem() override;
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override;
    QString pathForTempRepresentationOfCloudDocument(const MPCloudStorageItem &item) override;
    void cancelItemDownloading(const MPCloudStorageItemPtr &item) override;
    void cancelChangesLoading() override;

    // The sign-in callback: its scheme, and the entry point of the incoming-URL router.
    QString URLScheme() const;
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication = {});

    platform::notes::NoteStoreSession &session() { return *m_session; }
    const std::optional<platform::notes::User> &user() const { return m_user; }
    platform::OperationQueue &operationQueue() { return m_operationQueue; }

    void setupUser(const std::optional<platform::notes::User> &user);
    void addOperationToQueue(const MPEvernoteOperationPtr &operation);
    // Code 9 is revoked access: the revoked-access error, and the storage signs out.
    platform::ErrorPtr processEvernoteError(const platform::ErrorPtr &error);
    void completeAuthenticationWithError(const platform::ErrorPtr &error);
    void onAuthenticationFailure(const platform::ErrorPtr &error);
    // The activity overlay shown while a sign-in is under way; null when none is shown.
    MPProgressViewController *progressController() const { return m_progressController.get(); }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override;
    void downloadFile(const MPCloudStorageFilePtr &file, const QString &path) override;
    void getNextStreamPosition() override;
    void loadChangesForItem(const MPCloudStorageFolderPtr &folder) override;

private:
    void handleListOperationCompletion(const std::shared_ptr<MPEvernoteListOperation> &operation);
    void handleFileOperationCompletion(const MPEvernoteOperationPtr &operation);
    void handleSyncOperationCompletion(const std::shared_ptr<KREvernoteSyncOperation> &operation);
    // Runs the handler on the main thread once the operation finished, unless it was cancelled or
    // the storage is gone by then.
    template <class Op>
    void reportOnMainThread(const std::shared_ptr<Op> &operation, void (MPEvernoteCloudStorage::*handler)(const std::shared_ptr<Op> &));

    platform::notes::NoteStoreSession *m_session;
    platform::OperationQueue m_operationQueue;
    MPCloudStorageFolderPtr m_rootItem;
    void setupProgressController();
    void dismissProgressController();

    bool m_configurationStarted = false;
    std::shared_ptr<MPProgressViewController> m_progressController;
    std::optional<platform::notes::User> m_user;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
