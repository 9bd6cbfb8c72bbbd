#pragma once

#include "OAuthServiceStandIn.h"

#include <QtCore/QJsonArray>
#include <QtCore/QVariantMap>

namespace testsupport {

// The Box service on a loopback port, below "/2.0": folder information ("folders/<id>"), folder
// items ("folders/<id>/items", honouring "fields", "limit" and "offset"), file content
// ("files/<id>/content", redirected to a download address), the event stream ("events") and the
// user record ("users/me"). Folder "0" is the root, made empty.
class BoxServiceStandIn : public OAuthServiceStandIn
{
public:
    static inline const QString ClientId = QStringLiteral("box-standin-client");
    static inline const QString ClientSecret = QStringLiteral("box-standin-secret");

    BoxServiceStandIn();

    void addFolder(const QString &id, const QString &name, const QString &parentId = QStringLiteral("0"));
    // size < 0: the entry carries no size.
    void addFile(const QString &id, const QString &name, const QByteArray &body,
        const QString &parentId = QStringLiteral("0"), qint64 size = -2);
    void setUserName(const QString &name);
    // The next event pages, in order; once they are used up the stream answers empty pages at
    // its last position.
    void addEventsPage(const QJsonArray &entries, const QString &nextStreamPosition);
    // A "source" record of an event for a known item.
    QJsonObject itemRecord(const QString &id) const;

    // The user-defaults entries that point the application at this stand-in.
    QVariantMap defaults() const;

protected:
    HttpResponse answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query) override;

private:
    struct Item
    {
        bool folder = false;
        QString name;
        QString parentId;
        qint64 size = -1;
        QStringList children;
    };
    QJsonObject record(const QString &id, const QStringList &fields) const;

    QHash<QString, Item> m_items;
    QString m_userName = QStringLiteral("Jane Doe");
    QList<QPair<QJsonArray, QString>> m_eventPages;
    QString m_streamPosition = QStringLiteral("1000");
};

} // namespace testsupport
