#pragma once

#include "OAuthServiceStandIn.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QVariantMap>

namespace testsupport {

// The Drive API on a loopback port, below "/drive/v2": the files query ("files" with the search
// text "'<folder>' in parents and trashed = false", "root" naming the root, in pages of
// setPageSize() entries chained by "nextPageToken"), file content ("files/<id>?alt=media"),
// exports ("files/<id>/export?mimeType=..."), the change list ("changes" from "startChangeId",
// paged the same way, with "largestChangeId") and "about" with the user's address. Every call
// checks the bearer token, downloads and exports included.
class GoogleDriveServiceStandIn : public OAuthServiceStandIn
{
public:
    static inline const QString ClientId = QStringLiteral("google-standin.apps.googleusercontent.com");
    static inline const QString ClientSecret = QStringLiteral("google-standin-secret");
    // The root's identifier in the service; the API also answers it as "root".
    static inline const QString RootId = QStringLiteral("0AROOTFOLDER");
    static inline const QString FolderType = QStringLiteral("application/vnd.google-apps.folder");

    GoogleDriveServiceStandIn();

    void addFolder(const QString &id, const QString &title, const QString &parentId = QStringLiteral("root"));
    // quota < 0: the record carries no quota bytes; -2 (the default): the body's size.
    void addFile(const QString &id, const QString &title, const QString &mimeType, const QByteArray &body,
        const QString &parentId = QStringLiteral("root"), qint64 quota = -2);
    // One of Google's own kinds: no content, an export link per given MIME type.
    void addGoogleDocument(const QString &id, const QString &title, const QString &mimeType,
        const QHash<QString, QByteArray> &exports, const QString &parentId = QStringLiteral("root"));
    // Entries per page of a listing or change list.
    void setPageSize(int size);
    void setEmailAddress(const QString &address);
    // A change of a known item with the next change ID; trashing marks its record explicitly
    // trashed. Answers the change ID.
    qint64 addChange(const QString &id, bool trashed = false);
    // A change of a removed file: no record.
    qint64 addRemoval(const QString &id);
    void setLargestChangeId(qint64 id);
    QJsonObject record(const QString &id) const;
    // The search texts the files queries asked, in order.
    QStringList searchTexts() const;

    // The user-defaults entries that point the application at this stand-in.
    QVariantMap defaults() const;

protected:
    HttpResponse answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query) override;

private:
    struct Item
    {
        QJsonObject record;
        QString parentId;
        QByteArray body;
        QHash<QString, QByteArray> exports;
    };
    QJsonObject recordLocked(const QString &id) const;
    QString resolved(const QString &id) const { return id == QLatin1String("root") ? RootId : id; }
    HttpResponse page(const QJsonArray &entries, const QUrlQuery &query, QJsonObject answer) const;

    QHash<QString, Item> m_items;
    QStringList m_order;
    int m_pageSize = 100;
    QString m_email = QStringLiteral("sam.reader@example.org");
    QJsonArray m_changes;
    qint64 m_largestChangeId = 4999;
    QStringList m_searchTexts;
};

} // namespace testsupport
