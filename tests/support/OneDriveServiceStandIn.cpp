/*
 * Answers a small file-storage REST API from a flat table of items, each holding its JSON record
 * and the ids of its children. Tests fill the table with folders and files; the base class handles
 * sign-in and tokens and passes checked calls to answerApi(), which lists a folder or redirects to
 * a body in the base's download table.
 */
#include "OneDriveServiceStandIn.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutexLocker>

namespace testsupport {

OneDriveServiceStandIn::OneDriveServiceStandIn()
    : OAuthServiceStandIn(QStringLiteral("OneDrive"), QStringLiteral("/v5.0"), ClientId, QString())
{
    m_items.insert(QStringLiteral("me/skydrive"),
        { QJsonObject { { "id", "me/skydrive" }, { "name", "SkyDrive" }, { "type", "folder" } }, {} });
    m_me = QJsonObject { { "id", "4242" }, { "name", "Jane Doe" },
        { "emails", QJsonObject { { "preferred", "jane@example.org" } } } };
}

void OneDriveServiceStandIn::addFolder(const QString &id, const QString &name, const QString &parentId)
{
    QMutexLocker lock(&m_mutex);
    m_items.insert(id, { QJsonObject { { "id", id }, { "name", name }, { "type", "folder" },
                           { "updated_time", "2026-12-01T10:00:00+0000" } },
                           {} });
    // An unknown parent would be created here without a record, and adding it afterwards would
    // replace it and lose the child, so parents go in first.
    m_items[parentId].children << id;
}

void OneDriveServiceStandIn::addFile(
    const QString &id, const QString &name, const QByteArray &body, const QString &parentId, qint64 size)
{
    {
        // The block ends the lock before setDownload() takes the same non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        QJsonObject record { { "id", id }, { "name", name }, { "type", "file" } };
        // -2, the default, records the body's real size and -1 leaves the field out; other values
        // go in as given, so a record can disagree with its body.
        if (size != -1)
            record.insert("size", size == -2 ? body.size() : size);
        m_items.insert(id, { record, {} });
        m_items[parentId].children << id;
    }
    setDownload(QStringLiteral("onedrive-") + id, body);
}

void OneDriveServiceStandIn::setMe(const QJsonObject &me)
{
    QMutexLocker lock(&m_mutex);
    m_me = me;
}

QVariantMap OneDriveServiceStandIn::defaults() const
{
    return {
        { QStringLiteral("SkyDriveAPIBaseURL"), apiBaseURL().toString() },
        { QStringLiteral("SkyDriveAuthorizeURL"), authorizeURL().toString() },
        { QStringLiteral("SkyDriveTokenURL"), tokenURL().toString() },
        { QStringLiteral("SkyDriveClientID"), ClientId },
    };
}

HttpResponse OneDriveServiceStandIn::unauthorized() const
{
    return json(401, R"({"error":{"code":"request_token_missing","message":"No valid token."}})");
}

// Runs with the base's lock held; downloadURL() takes none, so it can be called here.
HttpResponse OneDriveServiceStandIn::answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &)
{
    const auto notFound = [] { return json(404, R"({"error":{"code":"resource_not_found","message":"Not found."}})"); };
    if (request.method != "GET" || segments.isEmpty())
        return notFound();
    if (segments == QStringList { "me" })
        return json(200, QJsonDocument(m_me).toJson(QJsonDocument::Compact));
    const QString last = segments.last();
    // The last segment is the action and the rest the item's id, which may hold slashes:
    // "me/skydrive/files" gives the id "me/skydrive".
    const QString id = segments.mid(0, segments.size() - 1).join(QLatin1Char('/'));
    if (last == QLatin1String("files") && m_items.contains(id)) {
        QJsonArray data;
        for (const QString &child : m_items.value(id).children)
            data.append(m_items.value(child).record);
        return json(200, QJsonDocument(QJsonObject { { "data", data } }).toJson(QJsonDocument::Compact));
    }
    if (last == QLatin1String("content") && m_items.contains(id)) {
        HttpResponse moved;
        moved.status = 302;
        moved.headers.append({ "Location", downloadURL(QStringLiteral("onedrive-") + id).toEncoded() });
        return moved;
    }
    return notFound();
}

} // namespace testsupport
