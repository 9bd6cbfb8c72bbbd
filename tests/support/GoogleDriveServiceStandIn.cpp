/*
 * Answers Drive API calls from items and changes that a test keeps in memory. The add methods fill
 * m_items and m_order, addChange() and addRemoval() append to m_changes, and answerApi() turns
 * these into listings, change lists, downloads and exports, with page() cutting the two list kinds
 * into chained pages. Parent ids pass through resolved() both when stored and when queried, so
 * "root" and RootId name the same folder. The public setters and getters that touch this state
 * hold m_mutex.
 */
#include "GoogleDriveServiceStandIn.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>

namespace testsupport {

GoogleDriveServiceStandIn::GoogleDriveServiceStandIn()
    : OAuthServiceStandIn(QStringLiteral("Google Drive"), QStringLiteral("/drive/v2"), ClientId, ClientSecret)
{ }

void GoogleDriveServiceStandIn::addFolder(const QString &id, const QString &title, const QString &parentId)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(id,
        { QJsonObject { { "id", id }, { "title", title }, { "mimeType", FolderType },
              { "modifiedDate", "2026-12-01T10:00:00.000Z" } },
            resolved(parentId), {}, {} });
    // m_items is a hash without a stable order; m_order gives listings the order of adding. Add an
    // id once only: a second add would replace the item but list it twice.
    m_order << id;
}

void GoogleDriveServiceStandIn::addFile(const QString &id, const QString &title, const QString &mimeType,
    const QByteArray &body, const QString &parentId, qint64 quota)
{
    QMutexLocker lock(&m_mutex);
    QJsonObject record { { "id", id }, { "title", title }, { "mimeType", mimeType },
        { "modifiedDate", "2026-12-02T11:30:00.000Z" },
        { "downloadUrl", apiBaseURL().toString() + QStringLiteral("files/") + id + QStringLiteral("?alt=media") } };
    // The extension is what follows the last dot, so "a.tar.gz" gives "gz". A title such as
    // ".profile", with its only dot at position 0, gets none.
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        record.insert("fileExtension", title.mid(dot + 1));
    // With -1 the field is left out, and with -2 it is the body's size. The number is written as a
    // string: a body of 5 bytes gives "5".
    if (quota != -1)
        record.insert("quotaBytesUsed", QString::number(quota == -2 ? body.size() : quota));
    m_items.insert(id, { record, resolved(parentId), body, {} });
    m_order << id;
}

void GoogleDriveServiceStandIn::addGoogleDocument(const QString &id, const QString &title, const QString &mimeType,
    const QHash<QString, QByteArray> &exports, const QString &parentId)
{
    QMutexLocker lock(&m_mutex);
    // Each link carries its MIME type percent-encoded, "application/pdf" as "application%2Fpdf",
    // and answerApi() decodes it again to find the export. The record gets no downloadUrl, so a
    // plain content request for it ends in 404.
    QJsonObject links;
    for (auto it = exports.cbegin(); it != exports.cend(); ++it)
        links.insert(it.key(),
            apiBaseURL().toString() + QStringLiteral("files/") + id + QStringLiteral("/export?mimeType=")
                + QString::fromLatin1(QUrl::toPercentEncoding(it.key())));
    QJsonObject record { { "id", id }, { "title", title }, { "mimeType", mimeType },
        { "modifiedDate", "2026-12-03T09:15:00.000Z" }, { "exportLinks", links } };
    m_items.insert(id, { record, resolved(parentId), {}, exports });
    m_order << id;
}

void GoogleDriveServiceStandIn::setPageSize(int size)
{
    QMutexLocker lock(&m_mutex);
    // At least 1, because with 0 page() would answer no entries and the same next token over and
    // over.
    m_pageSize = std::max(1, size);
}

void GoogleDriveServiceStandIn::setEmailAddress(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_email = address;
}

qint64 GoogleDriveServiceStandIn::addChange(const QString &id, bool trashed)
{
    QMutexLocker lock(&m_mutex);
    // The item stays in m_items, so its record and content can still be fetched;
    // "explicitlyTrashed" is what takes it out of the files query.
    if (trashed && m_items.contains(id)) {
        m_items[id].record.insert("explicitlyTrashed", true);
        m_items[id].record.insert("labels", QJsonObject { { "trashed", true } });
    }
    // Counting goes on from m_largestChangeId: from its initial 4999 the first change is 5000, and
    // after setLargestChangeId(100) the next is 101.
    const qint64 change = ++m_largestChangeId;
    // The record is stored as it is now, after the trash marks above; later edits to the item
    // don't alter this entry. An unknown id gets an empty "file" object.
    m_changes.append(QJsonObject { { "kind", "drive#change" }, { "id", QString::number(change) }, { "fileId", id },
        { "deleted", false }, { "file", recordLocked(id) } });
    return change;
}

qint64 GoogleDriveServiceStandIn::addRemoval(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    // The item goes from both containers, since the files query looks up each id of m_order in
    // m_items. Items inside a removed folder stay, still naming it as their parent.
    m_items.remove(id);
    m_order.removeAll(id);
    const qint64 change = ++m_largestChangeId;
    m_changes.append(QJsonObject {
        { "kind", "drive#change" }, { "id", QString::number(change) }, { "fileId", id }, { "deleted", true } });
    return change;
}

void GoogleDriveServiceStandIn::setLargestChangeId(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    m_largestChangeId = id;
}

QJsonObject GoogleDriveServiceStandIn::record(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    return recordLocked(id);
}

// Takes no lock, so that code already holding m_mutex, such as addChange(), can call it; record()
// is the form that locks. An unknown id gives an empty object.
QJsonObject GoogleDriveServiceStandIn::recordLocked(const QString &id) const
{
    const auto item = m_items.constFind(id);
    if (item == m_items.cend())
        return {};
    // "parents" is added to a copy on each call, from the item's parentId, so the stored record
    // never holds it.
    QJsonObject record = item->record;
    record.insert(
        "parents", QJsonArray { QJsonObject { { "id", item->parentId }, { "isRoot", item->parentId == RootId } } });
    return record;
}

QStringList GoogleDriveServiceStandIn::searchTexts() const
{
    QMutexLocker lock(&m_mutex);
    return m_searchTexts;
}

QVariantMap GoogleDriveServiceStandIn::defaults() const
{
    // The scopes are addresses on this server too: resolving an absolute path keeps scheme, host
    // and port of authorizeURL() and replaces its path.
    return {
        { QStringLiteral("GoogleDriveAPIBaseURL"), apiBaseURL().toString() },
        { QStringLiteral("GoogleDriveAuthorizeURL"), authorizeURL().toString() },
        { QStringLiteral("GoogleDriveTokenURL"), tokenURL().toString() },
        { QStringLiteral("GoogleDriveClientID"), ClientId },
        { QStringLiteral("GoogleDriveClientSecret"), ClientSecret },
        { QStringLiteral("GoogleDriveReadOnlyScope"),
            authorizeURL().resolved(QUrl(QStringLiteral("/auth/drive.readonly"))).toString() },
        { QStringLiteral("GoogleDriveFullScope"),
            authorizeURL().resolved(QUrl(QStringLiteral("/auth/drive"))).toString() },
    };
}

HttpResponse GoogleDriveServiceStandIn::page(
    const QJsonArray &entries, const QUrlQuery &query, QJsonObject answer) const
{
    // A token is "page-" and the offset of the first entry to send. With 5 entries and pages of 2,
    // the first answer names "page-2", the next "page-4", and the last holds one entry and no
    // token.
    const QString token = query.queryItemValue(QStringLiteral("pageToken"), QUrl::FullyDecoded);
    qsizetype offset = 0;
    if (!token.isEmpty()) {
        bool ok = false;
        offset = token.mid(5).toLongLong(&ok);
        // An offset equal to the number of entries is still accepted and gives an empty page; a
        // larger one is refused.
        if (!token.startsWith(QLatin1String("page-")) || !ok || offset < 0 || offset > entries.size())
            return json(400, R"({"error":{"code":400,"message":"Invalid page token."}})");
    }
    QJsonArray items;
    for (qsizetype i = offset; i < entries.size() && i < offset + m_pageSize; ++i)
        items.append(entries.at(i));
    answer.insert("items", items);
    if (offset + m_pageSize < entries.size())
        answer.insert("nextPageToken", QStringLiteral("page-%1").arg(offset + m_pageSize));
    return json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

HttpResponse GoogleDriveServiceStandIn::answerApi(
    const HttpRequest &request, const QStringList &segments, const QUrlQuery &query)
{
    const auto notFound = [] { return json(404, R"({"error":{"code":404,"message":"File not found."}})"); };
    if (request.method != "GET" || segments.isEmpty())
        return notFound();
    if (segments == QStringList { "about" })
        return json(200,
            QJsonDocument(QJsonObject { { "user", QJsonObject { { "emailAddress", m_email } } } })
                .toJson(QJsonDocument::Compact));
    if (segments == QStringList { "files" }) {
        const QString search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        // Recorded before the check below, so searchTexts() also shows queries that were refused
        // with 400.
        m_searchTexts << search;
        // Just this one form of query is understood. The folder id may hold neither a quote nor a
        // backslash, so escaped ids don't match.
        static const QRegularExpression inParents(QStringLiteral("^'([^'\\\\]*)' in parents and trashed = false$"));
        const QRegularExpressionMatch match = inParents.match(search);
        if (!match.hasMatch())
            return json(400, R"({"error":{"code":400,"message":"Invalid query."}})");
        const QString parent = resolved(match.captured(1));
        QJsonArray entries;
        for (const QString &id : std::as_const(m_order)) {
            const Item &item = m_items[id];
            if (item.parentId == parent && !item.record.value("explicitlyTrashed").toBool())
                entries.append(recordLocked(id));
        }
        return page(entries, query, { { "kind", "drive#fileList" } });
    }
    if (segments == QStringList { "changes" }) {
        bool ok = false;
        // A missing or non-numeric startChangeId fails to convert and is answered with 400.
        const qint64 start = query.queryItemValue(QStringLiteral("startChangeId")).toLongLong(&ok);
        if (!ok)
            return json(400, R"({"error":{"code":400,"message":"Invalid start change ID."}})");
        QJsonArray entries;
        // The start is inclusive: asking from 5000 returns change 5000 itself. A client that is up
        // to date asks from the largest id plus one and gets an empty list, still with
        // largestChangeId.
        for (const QJsonValue &change : std::as_const(m_changes)) {
            if (change.toObject().value("id").toString().toLongLong() >= start)
                entries.append(change);
        }
        return page(entries, query,
            { { "kind", "drive#changeList" }, { "largestChangeId", QString::number(m_largestChangeId) } });
    }
    // The contains() test comes first because operator[] on the hash would otherwise create an
    // empty item for an unknown id.
    if (segments.size() >= 2 && segments[0] == QLatin1String("files") && m_items.contains(segments[1])) {
        const Item &item = m_items[segments[1]];
        // Only records made by addFile() have a downloadUrl, so folders and Google documents fall
        // through to 404 here.
        if (segments.size() == 2 && query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media")
            && item.record.contains("downloadUrl"))
            return LocalHttpServer::text(200, item.body, item.record.value("mimeType").toString().toLatin1());
        const QString type = query.queryItemValue(QStringLiteral("mimeType"), QUrl::FullyDecoded);
        // The type must be one of those given to addGoogleDocument(); another one falls through to
        // the 404 below.
        if (segments.size() == 3 && segments[2] == QLatin1String("export") && item.exports.contains(type))
            return LocalHttpServer::text(200, item.exports.value(type), type.toLatin1());
    }
    return notFound();
}

} // namespace testsupport
