/*
 * Sends requests for one user through two HTTP clients, one for file content and one for
 * everything else, and reports the outcomes to the delegate. Each load method builds a URL and
 * gives start a callback that reads a successful reply; start tracks the request and routes errors
 * to fail. Only a request still in the pending list may report, so cancelling takes it off the
 * list first. The session is held by reference and asked for the token at each start, so it must
 * outlive the client.
 */
#include "DropboxRestClient.h"

#include "DropboxSession.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QUrlQuery>

namespace {

// Joins with exactly one added slash where the base lacks it: "/1" and "/1/" with "delta" both
// give "/1/delta". The path is read and set in decoded form, so names with spaces or "%" are
// passed unencoded.
QUrl dropboxResourceURL(const QUrl &base, const QString &relative)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + relative);
    return url;
}

bool dropboxIsCancellation(const platform::ErrorPtr &error)
{
    return error && error->domain() == platform::Error::URLDomain && error->code() == -999;
}

} // namespace

DropboxRestClient::DropboxRestClient(DropboxSession &session, QString userId)
    : m_session(session)
    , m_userId(std::move(userId))
    , m_api(session.apiBaseURL())
    , m_content(session.contentBaseURL())
{ }

DropboxRestClient::~DropboxRestClient()
{
    *m_alive = false;
    // The delegate is cleared and the list emptied before the first cancel, so a completion that
    // runs inside cancel() finds no pending entry and reports nothing. Completions arriving after
    // destruction are stopped by the expired weak pointer.
    m_delegate = nullptr;
    const QList<PendingRequest> running = std::exchange(m_requests, {});
    for (const PendingRequest &pending : running)
        pending.request->cancel();
}

QUrl DropboxRestClient::deltaURL() const
{
    return dropboxResourceURL(m_api.baseURL(), QStringLiteral("delta"));
}

QString DropboxRestClient::metadataURLPath(const QString &path) const
{
    // The service path brings its own leading slash: root "r" and path "/a" end in "metadata/r/a".
    // The result is decoded, as cancelMetadataLoad needs for its comparison.
    return dropboxResourceURL(m_api.baseURL(), QStringLiteral("metadata/") + m_session.root() + path).path();
}

platform::ErrorPtr DropboxRestClient::badReply(const QString &what, const QString &path)
{
    QVariantMap info;
    info.insert(
        platform::Error::LocalizedDescriptionKey, QStringLiteral("The service's %1 answer cannot be read.").arg(what));
    // Account and delta requests have no path and pass a null one, which leaves the key out.
    if (!path.isNull())
        info.insert(PathKey, path);
    return std::make_shared<platform::Error>(ErrorDomain, BadReplyError, info);
}

// Sends a request and handles the part of its ending that all kinds share. The done callback sees
// only replies without an error, for requests that were not cancelled.
void DropboxRestClient::start(Kind kind, const QString &path, const QByteArray &method, const QUrl &url,
    const QByteArray &body, std::function<void(const platform::RestResponse &)> done)
{
    platform::RestClient &client = kind == Kind::File ? m_content : m_api;
    // The token of the user as the session holds it now: a user unlinked meanwhile sends none.
    client.setAccessToken(m_session.accessTokenForUserId(m_userId));
    QList<QPair<QByteArray, QByteArray>> headers;
    // The GET calls pass a null body and so send no form content type.
    if (!body.isNull())
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    // The completion needs its own request to find its list entry, but that request exists only
    // once send returns; the shared holder bridges the gap. This relies on the completion running
    // after send has returned and the request has been listed.
    auto holder = std::make_shared<platform::RestRequestPtr>();
    std::weak_ptr<bool> alive = m_alive;
    *holder = client.send(method, url, headers, body, true,
        [this, alive, holder, kind, path, done](const platform::RestResponse &response) {
            // Must come before any use of a member, since the client may be gone by now.
            if (alive.expired())
                return;
            // Emptying the holder also drops the completion's own reference to the request.
            const platform::RestRequestPtr request = std::exchange(*holder, nullptr);
            const bool wasPending
                = m_requests.removeIf([&](const PendingRequest &pending) { return pending.request == request; }) > 0;
            // cancelWhere has already removed a cancelled request, so even a genuine reply that
            // arrives late is dropped here. The entry also leaves the list before any delegate
            // call, so requests() no longer shows it there.
            if (!wasPending || dropboxIsCancellation(response.error))
                return;
            // HTTP 304 means "not modified" and arrives as an error; for metadata it is an answer
            // of its own, not a failure.
            if (response.error && response.status == 304 && kind == Kind::Metadata) {
                if (m_delegate)
                    m_delegate->restClientMetadataUnchangedAtPath(this, path);
                return;
            }
            if (response.error) {
                platform::ErrorPtr error = response.error;
                if (!path.isNull()) {
                    QVariantMap info = error->userInfo();
                    info.insert(PathKey, path);
                    // Domain and code are carried over, so checks on them, including the 401 test
                    // below, work as on the first error.
                    error = std::make_shared<platform::Error>(error->domain(), error->code(), info);
                }
                if (error->domain() == platform::RestClient::ErrorDomain && error->code() == 401
                    && !m_userId.isEmpty()) {
                    // Reporting to the session may lead to the deletion of this client. The weak
                    // pointer is a local, so it can be tested afterwards without touching a
                    // member.
                    std::weak_ptr<bool> stillAlive = m_alive;
                    m_session.reportAuthorizationFailure(m_userId);
                    if (stillAlive.expired())
                        return;
                }
                fail(kind, error);
                return;
            }
            done(response);
        });
    m_requests.append(PendingRequest { kind, path, *holder });
}

void DropboxRestClient::fail(Kind kind, const platform::ErrorPtr &error)
{
    // Every failure of a load ends here, those from start as well as replies that cannot be read
    // or written, so each kind has one failure call.
    if (!m_delegate)
        return;
    switch (kind) {
    case Kind::AccountInfo:
        m_delegate->restClientLoadAccountInfoFailedWithError(this, error);
        break;
    case Kind::Metadata:
        m_delegate->restClientLoadMetadataFailedWithError(this, error);
        break;
    case Kind::File:
        m_delegate->restClientLoadFileFailedWithError(this, error);
        break;
    case Kind::Delta:
        m_delegate->restClientLoadDeltaFailedWithError(this, error);
        break;
    }
}

void DropboxRestClient::loadAccountInfo()
{
    start(Kind::AccountInfo, QString(), "GET", dropboxResourceURL(m_api.baseURL(), QStringLiteral("account/info")), {},
        [this](const platform::RestResponse &response) {
            const DropboxAccountInfoPtr info = response.json.isObject()
                ? DropboxAccountInfo::fromDictionary(response.json.object().toVariantMap())
                : nullptr;
            // A JSON object without a usable "uid" counts as unreadable too, because
            // fromDictionary gives null for it.
            if (!info) {
                fail(Kind::AccountInfo, badReply(QStringLiteral("account"), QString()));
                return;
            }
            if (m_delegate)
                m_delegate->restClientLoadedAccountInfo(this, info);
        });
}

void DropboxRestClient::loadMetadata(const QString &path)
{
    QUrl url = dropboxResourceURL(m_api.baseURL(), QStringLiteral("metadata/") + m_session.root() + path);
    url.setQuery(QStringLiteral("list=true"));
    start(Kind::Metadata, path, "GET", url, {}, [this, path](const platform::RestResponse &response) {
        const DropboxMetadataPtr metadata
            = response.json.isObject() ? DropboxMetadata::fromJson(response.json.object()) : nullptr;
        // Also covers a record whose path does not begin with a slash, which fromJson refuses.
        if (!metadata) {
            fail(Kind::Metadata, badReply(QStringLiteral("metadata"), path));
            return;
        }
        if (m_delegate)
            m_delegate->restClientLoadedMetadata(this, metadata);
    });
}

void DropboxRestClient::loadFile(const QString &path, const QString &destinationPath)
{
    const QUrl url = dropboxResourceURL(m_content.baseURL(), QStringLiteral("files/") + m_session.root() + path);
    start(Kind::File, path, "GET", url, {}, [this, path, destinationPath](const platform::RestResponse &response) {
        // QSaveFile writes to a temporary file and replaces the destination only on commit, so a
        // failed step leaves an existing file as it was.
        QSaveFile out(destinationPath);
        // The order matters: the folder must exist before the file can be opened, and a short
        // write must stop the chain before commit.
        if (destinationPath.isEmpty() || !QDir().mkpath(QFileInfo(destinationPath).absolutePath())
            || !out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() || !out.commit()) {
            QVariantMap info;
            info.insert(platform::Error::LocalizedDescriptionKey, QStringLiteral("The download cannot be written."));
            info.insert(platform::Error::FilePathKey, destinationPath);
            info.insert(PathKey, path);
            // A local write failure is reported as a failed download, with both the destination
            // and the service path in its info.
            fail(Kind::File, std::make_shared<platform::Error>(platform::Error::CocoaDomain, 512, info));
            return;
        }
        if (m_delegate)
            m_delegate->restClientLoadedFile(this, destinationPath, QString::fromLatin1(response.contentType));
    });
}

void DropboxRestClient::loadDelta(const QString &cursor)
{
    QUrlQuery form;
    // Encoded by hand because QUrlQuery leaves "+" as it is, and a form reader takes that for a
    // space: "a+b" goes out as "a%2Bb".
    if (!cursor.isEmpty())
        form.addQueryItem(QStringLiteral("cursor"), QString::fromLatin1(QUrl::toPercentEncoding(cursor)));
    start(Kind::Delta, QString(), "POST", deltaURL(), form.toString(QUrl::FullyEncoded).toUtf8(),
        [this](const platform::RestResponse &response) {
            const QJsonObject page = response.json.object();
            const QJsonValue entries = page.value(QStringLiteral("entries"));
            const QString next = page.value(QStringLiteral("cursor")).toString();
            // An empty cursor makes the whole page unreadable, since loadDelta would take it as a
            // request to begin from the start.
            if (!response.json.isObject() || !entries.isArray() || next.isEmpty()) {
                fail(Kind::Delta, badReply(QStringLiteral("delta"), QString()));
                return;
            }
            QList<DropboxDeltaEntry> read;
            for (const QJsonValue &entry : entries.toArray()) {
                const QJsonArray pair = entry.toArray();
                const QString path = pair.at(0).toString();
                // A malformed pair is skipped and the rest of the page kept. An entry that is not
                // an array reads as an empty one and fails the size test.
                if (pair.size() != 2 || !path.startsWith(QLatin1Char('/')))
                    continue;
                // The pair ["/A", null] becomes path "/a" without metadata, which
                // initWithDeltaEntry turns into a removal.
                read.append({ path.toLower(),
                    pair.at(1).isObject() ? DropboxMetadata::fromJson(pair.at(1).toObject()) : nullptr });
            }
            // One call loads one page; asking again from the new cursor while more remains is left
            // to the delegate.
            if (m_delegate)
                m_delegate->restClientLoadedDeltaEntries(this, read, page.value(QStringLiteral("reset")).toBool(), next,
                    page.value(QStringLiteral("has_more")).toBool());
        });
}

// Works in two passes: matches leave the list first and are cancelled afterwards, so completions
// run by cancel() find them no longer pending and cannot disturb the loop over the list.
void DropboxRestClient::cancelWhere(const std::function<bool(const PendingRequest &)> &match, bool firstOnly)
{
    QList<PendingRequest> cancelled;
    for (qsizetype i = 0; i < m_requests.size();) {
        if (match(m_requests[i])) {
            // The index stays put here, because takeAt moves the next entry into this position.
            cancelled.append(m_requests.takeAt(i));
            if (firstOnly)
                break;
        } else {
            ++i;
        }
    }
    for (const PendingRequest &pending : cancelled)
        pending.request->cancel();
}

void DropboxRestClient::cancelAllRequests()
{
    cancelWhere([](const PendingRequest &) { return true; }, false);
}

void DropboxRestClient::cancelFileLoad(const QString &path)
{
    // The path must equal the one given to loadFile, letter case included.
    cancelWhere(
        [&](const PendingRequest &pending) { return pending.kind == Kind::File && pending.path == path; }, false);
}

void DropboxRestClient::cancelMetadataLoad(const QString &path)
{
    // The listing's own address, not every address that starts alike ("/a" is not "/ab").
    const QString wanted = metadataURLPath(path);
    // Only the decoded paths are compared, so the listing's query plays no part.
    cancelWhere([&](const PendingRequest &pending) { return pending.request->url().path() == wanted; }, false);
}

void DropboxRestClient::cancelDeltaLoading()
{
    const QString wanted = deltaURL().toString(QUrl::RemoveQuery);
    // Requests are appended as they start, so the first match is the oldest pending one; later
    // ones keep running.
    cancelWhere(
        [&](const PendingRequest &pending) { return pending.request->url().toString().contains(wanted); }, true);
}
