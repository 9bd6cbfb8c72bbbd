/*
 * Answers a Dropbox client's sign-in page, account, metadata, file and delta requests from items
 * held in memory. Files and folders live in one flat map keyed by lower-cased path, each item
 * keeping its own spelling, and a folder's contents are found by comparing parent paths. Tests
 * fill the map and queue delta pages; answerApi then serves them, one page for each delta request.
 * Sign-in goes through linkProblem before linkCallbackFor issues a token, on top of the server and
 * token handling of OAuthServiceStandIn.
 */
#include "DropboxServiceStandIn.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMutexLocker>

namespace testsupport {

DropboxServiceStandIn::DropboxServiceStandIn()
    : OAuthServiceStandIn(QStringLiteral("Dropbox"), QStringLiteral("/1"), AppKey, AppSecret)
{
    // The root has to be an item like the others, or a listing of "/" would answer 404 before any
    // folder is added.
    m_items.insert(QStringLiteral("/"), { QStringLiteral("/"), true, {}, {} });
    // A browser at the sign-in page: the form, and once the account has signed in, on to the callback.
    server().route(LinkPath, [this](const HttpRequest &request) {
        const QUrl page = server().url(QString::fromUtf8(request.target));
        // The callback is passed as a function because making it issues a token, which must not
        // happen for merely showing the form. It holds the page by reference, so it can't be kept
        // beyond this call.
        return signInPage().answer(request, linkProblem(page), [&] { return linkCallbackFor(page); });
    });
}

// "/a/b" gives "/a" and "/a" gives "/". The root is its own parent, which is why the listing in
// answerApi has to leave it out.
QString DropboxServiceStandIn::parentOf(const QString &lowerPath)
{
    const qsizetype slash = lowerPath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : lowerPath.left(slash);
}

// Missing parent folders are not created; a parent has to be added itself before it can be listed.
// Adding a path again, in whatever case, replaces the item.
void DropboxServiceStandIn::addFolder(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(path.toLower(), { path, true, {}, {} });
}

void DropboxServiceStandIn::addFile(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(path.toLower(),
        { path, false, body, contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType });
}

// Changes the path in the metadata answer for that item itself. Its entry in the parent's listing
// and its delta records keep the item's own spelling.
void DropboxServiceStandIn::spellListedFolder(const QString &path, const QString &spelling)
{
    QMutexLocker lock(&m_mutex);
    m_listingSpellings.insert(path.toLower(), spelling);
}

// The uid should be decimal digits: the sign-in callback carries it as text, but the account
// answer turns it into a number, and other text would become 0.
void DropboxServiceStandIn::setAccount(const QString &uid, const QString &displayName)
{
    QMutexLocker lock(&m_mutex);
    m_uid = uid;
    m_displayName = displayName;
}

QString DropboxServiceStandIn::linkProblem(const QUrl &authorizeURL)
{
    const QUrlQuery query(authorizeURL);
    const auto value
        = [&query](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    // The redirect has to use the scheme "db-" followed by the app key, and a state must be
    // present because the callback hands it back.
    if (authorizeURL.path() != QString::fromLatin1(LinkPath) || value("response_type") != QLatin1String("token")
        || value("client_id") != AppKey || QUrl(value("redirect_uri")).scheme() != QStringLiteral("db-") + AppKey
        || value("state").isEmpty())
        return QStringLiteral("The application's sign-in request is not valid.");
    return QString();
}

// Returns an empty URL for a request linkProblem rejects. With deny set, the callback carries an
// error and the state, and no token is issued.
QUrl DropboxServiceStandIn::linkCallbackFor(const QUrl &authorizeURL, bool deny)
{
    if (!linkProblem(authorizeURL).isEmpty())
        return {};
    const QUrlQuery query(authorizeURL);
    const auto value
        = [&query](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    const QUrl back(value("redirect_uri"));
    QUrlQuery answer;
    if (deny) {
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    } else {
        // The token is issued before the lock is taken; the lock is there for reading m_uid.
        const QString token = issueAccessToken();
        QMutexLocker lock(&m_mutex);
        answer.addQueryItem(QStringLiteral("access_token"), token);
        answer.addQueryItem(QStringLiteral("token_type"), QStringLiteral("bearer"));
        answer.addQueryItem(QStringLiteral("uid"), m_uid);
    }
    // The state was decoded when read, so it is encoded again: "a&b=c" travels as "a%26b%3Dc" and
    // can't be taken for further parameters.
    answer.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(value("state"))));
    QUrl callback = back;
    // The answer goes into the fragment, where the token flow expects it, not into the query. It
    // is already percent-encoded, hence the strict mode.
    callback.setFragment(answer.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return callback;
}

// Pages are queued and leave in this order. The cursor becomes the current one when its page is
// served, not when it is added.
void DropboxServiceStandIn::addDeltaPage(const QJsonArray &entries, const QString &cursor, bool hasMore)
{
    QMutexLocker lock(&m_mutex);
    m_deltaPages.append(QJsonObject { { QStringLiteral("entries"), entries }, { QStringLiteral("reset"), false },
        { QStringLiteral("cursor"), cursor }, { QStringLiteral("has_more"), hasMore } });
}

// Moves the item with everything beneath it and queues the matching delta page. Moving "/Docs" to
// "/Papers" turns "/Docs/a.txt" into "/Papers/a.txt", stored under "/papers/a.txt". If nothing is
// at the old path, the page holds just the removal.
void DropboxServiceStandIn::moveItem(const QString &from, const QString &to, const QString &cursor)
{
    QMutexLocker lock(&m_mutex);
    const QString oldKey = from.toLower();
    // One removal of the old path stands for the whole tree; the items beneath get no removal of
    // their own.
    QJsonArray entries { QJsonArray { oldKey, QJsonValue::Null } };
    QList<Item> moved;
    // Moved items are collected first and inserted afterwards. Inserting during the walk could
    // bring them round again when the new path lies beneath the old one, as in "/a" to "/a/b".
    for (auto it = m_items.begin(); it != m_items.end();) {
        // The added slash keeps "/docs2" from counting as part of "/docs".
        if (it.key() == oldKey || it.key().startsWith(oldKey + QLatin1Char('/'))) {
            Item item = it.value();
            item.path = to + item.path.mid(from.size());
            moved.append(item);
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    for (const Item &item : std::as_const(moved)) {
        m_items.insert(item.path.toLower(), item);
        entries.append(QJsonArray { item.path.toLower(), record(item) });
    }
    m_deltaPages.append(QJsonObject { { QStringLiteral("entries"), entries }, { QStringLiteral("reset"), false },
        { QStringLiteral("cursor"), cursor }, { QStringLiteral("has_more"), false } });
}

// Builds an entry for addDeltaPage. The item has to be added first, since an unknown path would
// give the record of a default Item.
QJsonArray DropboxServiceStandIn::deltaEntry(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return { path.toLower(), record(m_items.value(path.toLower())) };
}

// A null in place of the record marks the path as deleted. The item itself stays in the map and
// can still be read.
QJsonArray DropboxServiceStandIn::deletedEntry(const QString &path)
{
    return { path.toLower(), QJsonValue::Null };
}

// One entry for each delta request, in order; a request that sent no cursor shows as an empty
// string.
QStringList DropboxServiceStandIn::deltaCursors() const
{
    QMutexLocker lock(&m_mutex);
    return m_deltaCursors;
}

QVariantMap DropboxServiceStandIn::defaults() const
{
    return {
        { QStringLiteral("DropboxAPIBaseURL"), apiBaseURL().toString() },
        { QStringLiteral("DropboxContentBaseURL"), apiBaseURL().toString() },
        { QStringLiteral("DropboxAuthorizeURL"),
            apiBaseURL().resolved(QUrl(QStringLiteral("oauth2/authorize"))).toString() },
        { QStringLiteral("DropboxAppKey"), AppKey },
        { QStringLiteral("DropboxAppSecret"), AppSecret },
    };
}

// Takes no lock; moveItem and deltaEntry call it while holding m_mutex. The revision is the same
// for every item, so a changed body shows in the size at most.
QJsonObject DropboxServiceStandIn::record(const Item &item) const
{
    QJsonObject object { { QStringLiteral("path"), item.path }, { QStringLiteral("is_dir"), item.folder },
        { QStringLiteral("root"), QStringLiteral("dropbox") }, { QStringLiteral("rev"), QStringLiteral("1") },
        { QStringLiteral("bytes"), item.folder ? 0 : item.body.size() } };
    if (!item.folder)
        object.insert(QStringLiteral("mime_type"), QString::fromLatin1(item.contentType));
    return object;
}

HttpResponse DropboxServiceStandIn::answerApi(
    const HttpRequest &request, const QStringList &segments, const QUrlQuery &)
{
    const auto notFound = [](const QString &path) {
        return json(404,
            QJsonDocument(QJsonObject { { QStringLiteral("error"), QStringLiteral("Path '%1' not found").arg(path) } })
                .toJson(QJsonDocument::Compact));
    };
    // Drops the first two segments: "files", "dropbox", "Docs", "a.txt" gives "/Docs/a.txt", and
    // with nothing after them the path is "/".
    const auto pathOf = [&segments] { return QLatin1Char('/') + segments.mid(2).join(QLatin1Char('/')); };
    if (request.method == "GET" && segments == QStringList { QStringLiteral("account"), QStringLiteral("info") }) {
        const QJsonObject info { { QStringLiteral("uid"), m_uid.toLongLong() },
            { QStringLiteral("display_name"), m_displayName }, { QStringLiteral("country"), QStringLiteral("DE") },
            { QStringLiteral("referral_link"), QStringLiteral("https://dropbox.example/referrals/x") },
            { QStringLiteral("quota_info"),
                QJsonObject { { QStringLiteral("normal"), 1024 }, { QStringLiteral("shared"), 0 },
                    { QStringLiteral("quota"), 2048 } } } };
        return json(200, QJsonDocument(info).toJson(QJsonDocument::Compact));
    }
    if (request.method == "GET" && segments.size() >= 2 && segments[0] == QLatin1String("metadata")
        && segments[1] == QLatin1String("dropbox")) {
        const QString path = pathOf();
        // A trailing slash is dropped, so "/Docs/" finds "/docs"; the root, being nothing but a
        // slash, keeps it.
        const QString key
            = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1).toLower() : path.toLower();
        if (!m_items.contains(key))
            return notFound(path);
        const Item item = m_items.value(key);
        QJsonObject answer = record(item);
        if (m_listingSpellings.contains(key))
            answer.insert(QStringLiteral("path"), m_listingSpellings.value(key));
        if (item.folder) {
            QJsonArray contents;
            for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
                // Direct children only: for "/docs", "/docs/a" is listed and "/docs/a/b" is not.
                if (it.key() != QLatin1String("/") && parentOf(it.key()) == key)
                    contents.append(record(it.value()));
            }
            answer.insert(QStringLiteral("contents"), contents);
        }
        return json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    if (request.method == "GET" && segments.size() >= 3 && segments[0] == QLatin1String("files")
        && segments[1] == QLatin1String("dropbox")) {
        const QString path = pathOf();
        const auto item = m_items.constFind(path.toLower());
        // A folder has no bytes to serve and answers 404 like a missing path.
        if (item == m_items.cend() || item->folder)
            return notFound(path);
        return LocalHttpServer::text(200, item->body, item->contentType);
    }
    if (request.method == "POST" && segments == QStringList { QStringLiteral("delta") }) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        m_deltaCursors << form.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
        // The answer when no page is queued: no entries, nothing more to fetch, and the cursor of
        // the last page served.
        QJsonObject page { { QStringLiteral("entries"), QJsonArray() }, { QStringLiteral("reset"), false },
            { QStringLiteral("cursor"), m_cursor }, { QStringLiteral("has_more"), false } };
        if (!m_deltaPages.isEmpty()) {
            // The next page leaves whatever cursor the client sent; that cursor is just recorded
            // for deltaCursors.
            page = m_deltaPages.takeFirst();
            m_cursor = page.value(QStringLiteral("cursor")).toString();
        }
        return json(200, QJsonDocument(page).toJson(QJsonDocument::Compact));
    }
    return notFound(QLatin1Char('/') + segments.join(QLatin1Char('/')));
}

} // namespace testsupport
