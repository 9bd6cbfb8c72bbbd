#pragma once

#include "OAuthServiceStandIn.h"

#include <QtCore/QJsonObject>
#include <QtCore/QVariantMap>

namespace testsupport {

// The OneDrive REST API on a loopback port, below "/v5.0": "me", "me/skydrive/files",
// "<folder id>/files" (a "data" list) and "<file id>/content" (redirected to a download address).
// A call without a valid token answers 401 with the error code "request_token_missing".
class OneDriveServiceStandIn : public OAuthServiceStandIn
{
public:
    static inline const QString ClientId = QStringLiteral("5B17E29A3F06D84C");

    OneDriveServiceStandIn();

    // Items below a folder ("me/skydrive" is the root).
    void addFolder(const QString &id, const QString &name, const QString &parentId = QStringLiteral("me/skydrive"));
    // size < 0: the record carries no size.
    void addFile(const QString &id, const QString &name, const QByteArray &body,
        const QString &parentId = QStringLiteral("me/skydrive"), qint64 size = -2);
    // The "me" record.
    void setMe(const QJsonObject &me);

    QVariantMap defaults() const;

protected:
    HttpResponse answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query) override;
    HttpResponse unauthorized() const override;

private:
    struct Item
    {
        QJsonObject record;
        QStringList children;
    };
    QHash<QString, Item> m_items;
    QJsonObject m_me;
};

} // namespace testsupport
