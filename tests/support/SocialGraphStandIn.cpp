/*
 * Plays a social network over HTTP: a sign-in dialog, a JSON graph and images, with requests
 * passing through answer(). A sign-in adds a token to m_tokens, and graph calls must carry one of
 * those; images need none. Tests prepare albums, failures and page size and read the logs back
 * while the server's thread answers, so m_mutex guards that state. The mutex is not recursive: a
 * method that locks it must not be called while it is held.
 */
#include "SocialGraphStandIn.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMutexLocker>
#include <QtCore/QUrlQuery>

namespace testsupport {

SocialGraphStandIn::SocialGraphStandIn()
{
    m_me = QJsonObject { { "id", "1001" }, { "name", "Jane Doe" } };
    // Set after m_me, which can be written without the lock because no handler reads it yet.
    // m_server is declared last and so is destroyed first, ahead of the state the handler uses.
    m_server.setFallback([this](const HttpRequest &request) { return answer(request); });
}

QVariantMap SocialGraphStandIn::defaults() const
{
    return {
        { QStringLiteral("FacebookAppID"), AppID },
        { QStringLiteral("FacebookGraphURL"), graphURL().toString() },
        { QStringLiteral("FacebookDialogURL"), m_server.url(QString::fromLatin1(DialogPath)).toString() },
    };
}

QString SocialGraphStandIn::issueToken()
{
    QMutexLocker lock(&m_mutex);
    // The serial goes on counting after revokeTokens(), so a revoked token is not handed out
    // again: after graph-token-1 comes graph-token-2.
    const QString token = QStringLiteral("graph-token-%1").arg(++m_serial);
    m_tokens.insert(token);
    return token;
}

void SocialGraphStandIn::revokeTokens()
{
    QMutexLocker lock(&m_mutex);
    m_tokens.clear();
}

QString SocialGraphStandIn::dialogProblem(const QUrl &page)
{
    // The dialog knows the application by its identifier and returns only to the application's
    // own scheme, "fb" followed by that identifier: anything else is refused on the page itself.
    const QUrlQuery query(page);
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    if (page.path() != QString::fromLatin1(DialogPath) || query.queryItemValue(QStringLiteral("client_id")) != AppID
        || !redirect.isValid() || redirect.scheme() != QStringLiteral("fb") + AppID)
        return QStringLiteral("The application's sign-in request is not valid.");
    return QString();
}

QUrl SocialGraphStandIn::browserReturnFor(const QUrl &page, bool deny)
{
    const QUrlQuery query(page);
    {
        // The braces end the lock before issueToken() takes it again. A request is recorded even
        // if it is refused below; over HTTP, though, this is reached only after a correct sign-in.
        QMutexLocker lock(&m_mutex);
        m_dialogRequests.append(query);
    }
    if (!dialogProblem(page).isEmpty())
        return {};
    QUrlQuery answer;
    if (deny)
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    else
        answer.addQueryItem(QStringLiteral("access_token"), issueToken());
    answer.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state")));
    QUrl back(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // The answer travels in the fragment, not in the query: the address ends in
    // #access_token=graph-token-1&state=xyz.
    back.setFragment(answer.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return back;
}

void SocialGraphStandIn::setMe(const QJsonObject &me)
{
    QMutexLocker lock(&m_mutex);
    m_me = me;
}

QJsonArray SocialGraphStandIn::imagesForPhoto(const QString &photoId) const
{
    QJsonArray images;
    for (const auto &[width, height] : { std::pair { 960, 720 }, std::pair { 320, 240 }, std::pair { 130, 98 } }) {
        // The width in the name, as in a1-p01-960.png, is what answer() later reads the image's
        // size from.
        images.append(QJsonObject { { "width", width }, { "height", height },
            { "source", imageURL(QStringLiteral("%1-%2.png").arg(photoId).arg(width)).toString() } });
    }
    return images;
}

void SocialGraphStandIn::addAlbum(const QString &id, const QString &name, int photoCount, int declaredCount)
{
    QJsonArray photos;
    for (int i = 0; i < photoCount; ++i) {
        const QString photoId = QStringLiteral("%1-p%2").arg(id).arg(i + 1, 2, 10, QLatin1Char('0'));
        photos.append(QJsonObject { { "id", photoId }, { "name", QStringLiteral("Photo %1").arg(i + 1) },
            { "updated_time", "2026-11-02T10:00:00+0000" }, { "images", imagesForPhoto(photoId) } });
    }
    QJsonObject album { { "id", id }, { "name", name }, { "type", "normal" },
        { "updated_time", "2026-11-02T10:00:00+0000" } };
    // A declared count may differ from the photos served: photoCount 3 with declaredCount 5
    // reports 5 but lists 3.
    if (declaredCount != -1)
        album.insert("count", declaredCount == -2 ? photoCount : declaredCount);
    QMutexLocker lock(&m_mutex);
    m_albums.append(album);
    m_albumObjects.insert(id, album);
    m_photos.insert(id, photos);
}

void SocialGraphStandIn::setImageMaker(ImageMaker maker)
{
    QMutexLocker lock(&m_mutex);
    // The maker is called with the lock held, so it must not call methods that take it, such as
    // issueToken().
    m_imageMaker = std::move(maker);
}

void SocialGraphStandIn::setPageSize(int size)
{
    QMutexLocker lock(&m_mutex);
    m_pageSize = size;
}

void SocialGraphStandIn::failNext(const QString &graphPath, const Failure &failure)
{
    QMutexLocker lock(&m_mutex);
    // The key must equal the logged form exactly, leading slash and query included: a failure for
    // /me/albums leaves /me/albums?limit=5 alone.
    m_failures[graphPath].append(failure);
}

QStringList SocialGraphStandIn::graphLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_graphLog;
}

QStringList SocialGraphStandIn::imageLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_imageLog;
}

QList<QUrlQuery> SocialGraphStandIn::dialogRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_dialogRequests;
}

HttpResponse SocialGraphStandIn::json(int status, const QJsonObject &object)
{
    return LocalHttpServer::text(status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

HttpResponse SocialGraphStandIn::answer(const HttpRequest &request)
{
    const QUrl url(QString::fromLatin1(request.target));
    const QString path = url.path(QUrl::FullyDecoded);
    // Handled before the lock is taken, as browserReturnFor() and issueToken() lock for
    // themselves.
    if (request.path() == DialogPath) {
        const QUrl page = m_server.url(QString::fromUtf8(request.target));
        return m_signInPage.answer(request, dialogProblem(page), [&] { return browserReturnFor(page); });
    }
    QMutexLocker lock(&m_mutex);
    if (path.startsWith(QLatin1String("/images/")) && request.method == "GET") {
        const QString name = path.mid(8);
        m_imageLog.append(name);
        const QStringList parts = QString(name).remove(QLatin1String(".png")).split(QLatin1Char('-'));
        // The part after the last dash is the width: a1-p01-320.png gives 320 by 240. A name
        // without a dash gives 10; a last part that is no number counts as 0 and is raised to 1.
        const int width = parts.size() > 1 ? qBound(1, parts.last().toInt(), 2000) : 10;
        const QByteArray body = m_imageMaker ? m_imageMaker(width, qMax(1, width * 3 / 4), name) : QByteArray();
        return LocalHttpServer::text(200, body, "image/png");
    }
    if (!path.startsWith(QLatin1String("/graph/")))
        return LocalHttpServer::text(404, "Not found.");
    const QString graphPath = path.mid(6);
    const QString logged = graphPath + (url.hasQuery() ? QStringLiteral("?") + url.query() : QString());
    // Logged ahead of the failure and token checks, so refused calls appear too.
    m_graphLog.append(logged);
    // Prepared failures come before the token check and are used up one per call; after the last,
    // normal answers resume.
    if (m_failures.contains(logged) && !m_failures[logged].isEmpty()) {
        const Failure failure = m_failures[logged].takeFirst();
        return LocalHttpServer::text(failure.status, failure.body, "application/json");
    }
    const QByteArray bearer = request.header("Authorization");
    if (!bearer.startsWith("Bearer ") || !m_tokens.contains(QString::fromLatin1(bearer.mid(7))))
        return json(400, QJsonObject { { "error", QJsonObject { { "message", "Invalid OAuth access token." },
                                                   { "type", "OAuthException" }, { "code", 190 } } } });
    return answerGraph(graphPath, QUrlQuery(url));
}

HttpResponse SocialGraphStandIn::answerGraph(const QString &path, const QUrlQuery &query)
{
    // Empty parts are skipped, so /me/ equals /me. The caller already holds the lock.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto notFound = [] {
        return json(404, QJsonObject { { "error", QJsonObject { { "message", "Unknown path." }, { "type", "GraphMethodException" } } } });
    };
    if (segments == QStringList { "me" })
        return json(200, m_me);
    if (segments == QStringList { "me", "albums" })
        return json(200, QJsonObject { { "data", m_albums } });
    if (segments.size() == 1 && m_albumObjects.contains(segments[0]))
        return json(200, m_albumObjects.value(segments[0]));
    if (segments.size() == 2 && segments[1] == QLatin1String("photos") && m_photos.contains(segments[0])) {
        const QJsonArray photos = m_photos.value(segments[0]);
        // A missing, unreadable or negative offset counts as 0. With 30 photos and pages of 25,
        // offset 25 yields five photos and offset 30 an empty list, still with status 200.
        const int offset = qMax(0, query.queryItemValue(QStringLiteral("offset")).toInt());
        QJsonArray page;
        for (int i = offset; i < photos.size() && i < offset + m_pageSize; ++i)
            page.append(photos.at(i));
        return json(200, QJsonObject { { "data", page } });
    }
    return notFound();
}

} // namespace testsupport
