/*
 * Answers Box API requests from a tree of items held in memory. Tests fill m_items and the queue
 * of event pages through the setters, which take m_mutex; answerApi then picks an answer by the
 * path segments and builds its JSON with record. File bodies are not kept in the tree: they are
 * registered as downloads, and a content request is redirected to them.
 */
#include "BoxServiceStandIn.h"

#include <algorithm>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutexLocker>

namespace testsupport {

BoxServiceStandIn::BoxServiceStandIn()
    : OAuthServiceStandIn(QStringLiteral("Box"), QStringLiteral("/2.0"), ClientId, ClientSecret)
{
    // The root must exist before anything is added, as it is the default parent. Its empty parent
    // id is what makes record write a null "parent".
    m_items.insert(QStringLiteral("0"), { true, QStringLiteral("All Files"), QString(), -1, {} });
}

void BoxServiceStandIn::addFolder(const QString &id, const QString &name, const QString &parentId)
{
    // Parents go in before their children. For an unknown parent, operator[] would create a
    // default entry that is not a folder, and inserting the real parent later would replace it and
    // lose its child list.
    QMutexLocker lock(&m_mutex);
    m_items.insert(id, { true, name, parentId, -1, {} });
    m_items[parentId].children << id;
}

void BoxServiceStandIn::addFile(
    const QString &id, const QString &name, const QByteArray &body, const QString &parentId, qint64 size)
{
    {
        QMutexLocker lock(&m_mutex);
        // -2, the default, means the length of the body: 12 bytes give a size of 12. -1 leaves the
        // size out of the record, and a value from 0 up is reported as it is, whatever the body's
        // length.
        m_items.insert(id, { false, name, parentId, size == -2 ? body.size() : size, {} });
        m_items[parentId].children << id;
    }
    // The key must match the one the "content" answer builds, or the redirect would lead nowhere.
    // The lock is already released here.
    setDownload(QStringLiteral("box-") + id, body);
}

void BoxServiceStandIn::setUserName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_userName = name;
}

void BoxServiceStandIn::addEventsPage(const QJsonArray &entries, const QString &nextStreamPosition)
{
    QMutexLocker lock(&m_mutex);
    m_eventPages.append({ entries, nextStreamPosition });
}

QJsonObject BoxServiceStandIn::itemRecord(const QString &id) const
{
    // record takes no lock itself, so it is taken here around the lookup.
    QMutexLocker lock(&m_mutex);
    return record(id, {});
}

QVariantMap BoxServiceStandIn::defaults() const
{
    return {
        { QStringLiteral("BoxAPIBaseURL"), apiBaseURL().toString() },
        { QStringLiteral("BoxAuthorizeURL"), authorizeURL().toString() },
        { QStringLiteral("BoxTokenURL"), tokenURL().toString() },
        { QStringLiteral("BoxClientID"), ClientId },
        { QStringLiteral("BoxClientSecret"), ClientSecret },
    };
}

// Type and id are always present. An empty field list means the full record, parent included; a
// list of just "name" gives type, id and name. The parent appears in full records only, even if
// the list asks for it.
QJsonObject BoxServiceStandIn::record(const QString &id, const QStringList &fields) const
{
    const Item item = m_items.value(id);
    QJsonObject object;
    object.insert(QStringLiteral("type"), item.folder ? QStringLiteral("folder") : QStringLiteral("file"));
    object.insert(QStringLiteral("id"), id);
    if (fields.isEmpty() || fields.contains(QStringLiteral("name")))
        object.insert(QStringLiteral("name"), item.name);
    if (!item.folder && item.size >= 0 && (fields.isEmpty() || fields.contains(QStringLiteral("size"))))
        object.insert(QStringLiteral("size"), item.size);
    if (fields.isEmpty()) {
        if (item.parentId.isEmpty())
            object.insert(QStringLiteral("parent"), QJsonValue::Null);
        else
            object.insert(QStringLiteral("parent"),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("folder") }, { QStringLiteral("id"), item.parentId } });
    }
    return object;
}

HttpResponse BoxServiceStandIn::answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query)
{
    const auto notFound = [] { return json(404, R"({"type":"error","status":404,"code":"not_found"})"); };
    if (request.method != "GET")
        return json(405, R"({"type":"error","status":405})");
    if (segments.size() >= 2 && segments[0] == QLatin1String("folders")) {
        const QString id = segments[1];
        if (!m_items.contains(id) || !m_items.value(id).folder)
            return notFound();
        if (segments.size() == 2)
            return json(200, QJsonDocument(record(id, {})).toJson(QJsonDocument::Compact));
        if (segments.size() == 3 && segments[2] == QLatin1String("items")) {
            // Without a "fields" parameter the split leaves an empty list, which record takes as a
            // request for full records.
            const QStringList fields = query.queryItemValue(QStringLiteral("fields")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QStringList children = m_items.value(id).children;
            // As the service: 100 unless asked, never more than 1,000 a page.
            const int limit = std::min(query.hasQueryItem(QStringLiteral("limit"))
                    ? query.queryItemValue(QStringLiteral("limit")).toInt()
                    : 100,
                1000);
            // A missing offset reads as 0. With 250 children, limit 100 and offset 200, the loop
            // yields the last 50 while total_count stays 250; an offset at or past the end yields
            // an empty page.
            const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
            QJsonArray entries;
            for (int i = offset; i < children.size() && i < offset + limit; ++i)
                entries.append(record(children[i], fields));
            const QJsonObject page { { QStringLiteral("total_count"), children.size() },
                { QStringLiteral("entries"), entries }, { QStringLiteral("offset"), offset },
                { QStringLiteral("limit"), limit } };
            return json(200, QJsonDocument(page).toJson(QJsonDocument::Compact));
        }
        return notFound();
    }
    if (segments.size() == 3 && segments[0] == QLatin1String("files") && segments[2] == QLatin1String("content")) {
        if (!m_items.contains(segments[1]) || m_items.value(segments[1]).folder)
            return notFound();
        // The body is not sent here: the client has to follow the Location header to get the file.
        HttpResponse moved;
        moved.status = 302;
        moved.headers.append({ "Location", downloadURL(QStringLiteral("box-") + segments[1]).toEncoded() });
        return moved;
    }
    if (segments == QStringList { QStringLiteral("events") }) {
        QJsonArray entries;
        // Each request uses up one queued page, whatever position the client asks for. After a
        // page queued with "1005", the next request with the queue empty answers no entries and
        // 1005 again.
        if (!m_eventPages.isEmpty()) {
            const auto page = m_eventPages.takeFirst();
            entries = page.first;
            m_streamPosition = page.second;
        }
        // The position is kept as text but sent as a JSON number, so queued positions need to be
        // decimal digits; other text would become 0.
        const QJsonObject answer { { QStringLiteral("chunk_size"), entries.size() },
            { QStringLiteral("next_stream_position"), m_streamPosition.toLongLong() },
            { QStringLiteral("entries"), entries } };
        return json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    // Only the name can be changed, through setUserName; the id and login are fixed.
    if (segments == QStringList { QStringLiteral("users"), QStringLiteral("me") }) {
        const QJsonObject user { { QStringLiteral("type"), QStringLiteral("user") }, { QStringLiteral("id"), QStringLiteral("7") },
            { QStringLiteral("name"), m_userName }, { QStringLiteral("login"), QStringLiteral("jane@example.org") } };
        return json(200, QJsonDocument(user).toJson(QJsonDocument::Compact));
    }
    return notFound();
}

} // namespace testsupport
