#pragma once

#include "DropboxAccountInfo.h"
#include "DropboxMetadata.h"

#include "platform/RestClient.h"

class DropboxRestClient;
class DropboxSession;

// The REST client's answers; every call is optional. A cancelled request reports nothing.
class DropboxRestClientDelegate
{
public:
    virtual ~DropboxRestClientDelegate() = default;
    virtual void restClientLoadedAccountInfo(DropboxRestClient *, const DropboxAccountInfoPtr &) { }
    virtual void restClientLoadAccountInfoFailedWithError(DropboxRestClient *, const platform::ErrorPtr &) { }
    virtual void restClientLoadedMetadata(DropboxRestClient *, const DropboxMetadataPtr &) { }
    virtual void restClientMetadataUnchangedAtPath(DropboxRestClient *, const QString &) { }
    virtual void restClientLoadMetadataFailedWithError(DropboxRestClient *, const platform::ErrorPtr &) { }
    virtual void restClientLoadedFile(DropboxRestClient *, const QString &, const QString &) { }
    virtual void restClientLoadFileFailedWithError(DropboxRestClient *, const platform::ErrorPtr &) { }
    virtual void restClientLoadedDeltaEntries(
        DropboxRestClient *, const QList<DropboxDeltaEntry> &, bool, const QString &, bool)
    { }
    virtual void restClientLoadDeltaFailedWithError(DropboxRestClient *, const platform::ErrorPtr &) { }
};

// The Dropbox client's REST client, bound to one linked user of a session: account information,
// metadata by path (a folder with its contents), file content into a path with the answer's
// content type, and the delta feed. Requests run until they report or are cancelled; the pending
// ones are listed. A request of the user refused with 401 is told to the session first. Main
// thread only.
class DropboxRestClient
{
public:
    static inline const QString ErrorDomain = QStringLiteral("DropboxErrorDomain");
    // A reply that is not what the call answers.
    static constexpr int BadReplyError = 1;
    // User-info key of the path a failed request was for.
    static inline const QString PathKey = QStringLiteral("path");

    enum class Kind { AccountInfo, Metadata, File, Delta };
    struct PendingRequest
    {
        Kind kind;
        QString path; // the service path asked, for metadata and files
        platform::RestRequestPtr request;
    };

    DropboxRestClient(DropboxSession &session, QString userId);
    ~DropboxRestClient();
    DropboxRestClient(const DropboxRestClient &) = delete;
    DropboxRestClient &operator=(const DropboxRestClient &) = delete;

    const QString &userId() const { return m_userId; }
    void setDelegate(DropboxRestClientDelegate *delegate) { m_delegate = delegate; }
    DropboxRestClientDelegate *delegate() const { return m_delegate; }

    void loadAccountInfo();
    // The folder's record comes with its children.
    void loadMetadata(const QString &path);
    // Writes the file's content at the destination (replacing what is there).
    void loadFile(const QString &path, const QString &destinationPath);
    // From the cursor, or from the start without one.
    void loadDelta(const QString &cursor);

    const QList<PendingRequest> &requests() const { return m_requests; }
    void cancelAllRequests();
    void cancelFileLoad(const QString &path);
    // Cancels the pending listings of the path.
    void cancelMetadataLoad(const QString &path);
    // Cancels the first pending delta request.
    void cancelDeltaLoading();

    // "<API base>delta" and "<API base>metadata/<root><path>" as the requests' URLs show them.
    QUrl deltaURL() const;
    QString metadataURLPath(const QString &path) const;

private:
    void start(Kind kind, const QString &path, const QByteArray &method, const QUrl &url, const QByteArray &body,
        std::function<void(const platform::RestResponse &)> done);
    void cancelWhere(const std::function<bool(const PendingRequest &)> &match, bool firstOnly);
    static platform::ErrorPtr badReply(const QString &what, const QString &path);
    void fail(Kind kind, const platform::ErrorPtr &error);

    DropboxSession &m_session;
    QString m_userId;
    DropboxRestClientDelegate *m_delegate = nullptr;
    platform::RestClient m_api;
    platform::RestClient m_content;
    QList<PendingRequest> m_requests;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
