#pragma once

#include "OAuthServiceStandIn.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QVariantMap>

namespace testsupport {

// The Dropbox service on a loopback port, below "/1": the sign-in page (the test account's form),
// which sends the browser to the application's callback "db-<app key>://1/connect" with the token, the user id and the
// state in the fragment; "account/info"; "metadata/dropbox/<path>" (a folder with its contents);
// "files/dropbox/<path>" (the content with the file's content type); and "delta" (a POST with the
// cursor), answering scripted pages. Paths are matched without regard to letter case, as the
// service does. The root "/" is made empty.
class DropboxServiceStandIn : public OAuthServiceStandIn
{
public:
    static inline const QString AppKey = QStringLiteral("standinkey0001");
    static inline const QString AppSecret = QStringLiteral("standinsecret01");
    static inline const QByteArray LinkPath = "/1/oauth2/authorize";
    // The cursor of the feed before any scripted page.
    static inline const QString FirstCursor = QStringLiteral("cursor-0");

    DropboxServiceStandIn();

    void addFolder(const QString &path);
    // An empty content type: "application/octet-stream".
    void addFile(const QString &path, const QByteArray &body, const QByteArray &contentType = {});
    // The folder's path as its own listing spells it (another letter case); elsewhere the path
    // keeps the spelling it was added with.
    void spellListedFolder(const QString &path, const QString &spelling);
    void setAccount(const QString &uid, const QString &displayName);

    // Where a browser is sent once the test account has signed in on the page (null when the page
    // refused the request). With deny set, the user refused: "error=access_denied".
    QUrl linkCallbackFor(const QUrl &authorizeURL, bool deny = false);

    // The next delta pages, in order; once they are used up the feed answers empty pages at the
    // last cursor.
    void addDeltaPage(const QJsonArray &entries, const QString &cursor, bool hasMore);
    // Moves or renames an item with everything under it, and adds the delta page the service
    // publishes for it: the old path deleted, then the new path and each item under it.
    void moveItem(const QString &from, const QString &to, const QString &cursor);
    // A delta entry of a known item, and of a deleted path.
    QJsonArray deltaEntry(const QString &path) const;
    static QJsonArray deletedEntry(const QString &path);
    // The cursors the delta requests carried ("" for none), in order.
    QStringList deltaCursors() const;

    // The user-defaults entries that point the application at this stand-in.
    QVariantMap defaults() const;

protected:
    HttpResponse answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query) override;

private:
    // Why the page refuses the sign-in request; empty when it shows the form.
    static QString linkProblem(const QUrl &authorizeURL);

    struct Item
    {
        QString path;
        bool folder = false;
        QByteArray body;
        QByteArray contentType;
    };
    QJsonObject record(const Item &item) const;
    static QString parentOf(const QString &lowerPath);

    QMap<QString, Item> m_items; // by lower-case path
    QHash<QString, QString> m_listingSpellings; // by lower-case path
    QString m_uid = QStringLiteral("4711");
    QString m_displayName = QStringLiteral("Sam Reader");
    QList<QJsonObject> m_deltaPages;
    QString m_cursor = FirstCursor;
    QStringList m_deltaCursors;
};

} // namespace testsupport
