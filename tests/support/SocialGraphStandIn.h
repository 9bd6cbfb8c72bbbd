#pragma once

#include "LocalHttpServer.h"
#include "SignInPage.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

namespace testsupport {

// The social network's graph on a loopback port, below "/graph": "me", "me/albums" (a "data"
// list without "count"), "<album id>" (the album with its "count"), "<album id>/photos" in pages
// ("?offset=" of the first photo), and images below "/images/". A sign-in page (the test account's
// form) hands out tokens;
// a call without a known bearer token answers 400 with an "OAuthException". Handlers run on the
// server's thread, under the stand-in's lock.
class SocialGraphStandIn
{
public:
    static inline const QString AppID = QStringLiteral("777000111");
    static inline const QByteArray DialogPath = "/dialog/oauth";

    struct Failure
    {
        int status = 500;
        QByteArray body;
    };

    SocialGraphStandIn();

    LocalHttpServer &server() { return m_server; }
    QVariantMap defaults() const;
    QUrl graphURL() const { return m_server.url(QStringLiteral("/graph/")); }

    // The sign-in form at the dialog address: its account and password.
    const SignInPage &signInPage() const { return m_signInPage; }
    // What the browser comes back with once the test account has signed in on the page: the
    // return URL with a fresh token and the page's state; with deny set, "error=access_denied"
    // instead of the token. Nothing (the browser stays on the page) for another application's
    // identifier or another return address.
    QUrl browserReturnFor(const QUrl &page, bool deny = false);
    QString issueToken();
    void revokeTokens();

    void setMe(const QJsonObject &me);
    // An album of photos with the images of imagesForPhoto(); its "count" is declaredCount, the
    // number of photos when -2, none when -1.
    void addAlbum(const QString &id, const QString &name, int photoCount, int declaredCount = -2);
    void setPageSize(int size);
    // The bytes of an image of the size (the support library draws none itself).
    using ImageMaker = std::function<QByteArray(int width, int height, const QString &name)>;
    void setImageMaker(ImageMaker maker);
    // Three images of one photo, large to small, each served below "/images/".
    QJsonArray imagesForPhoto(const QString &photoId) const;
    QUrl imageURL(const QString &name) const { return m_server.url(QStringLiteral("/images/") + name); }
    // The next answers of the graph path (without "/graph", with its query), in order.
    void failNext(const QString &graphPath, const Failure &failure);

    // Graph calls "<path>[?query]" below "/graph", in order.
    QStringList graphLog() const;
    QStringList imageLog() const;
    QList<QUrlQuery> dialogRequests() const;

private:
    HttpResponse answer(const HttpRequest &request);
    // Why the dialog refuses the request; empty when it shows the form.
    static QString dialogProblem(const QUrl &page);
    HttpResponse answerGraph(const QString &path, const QUrlQuery &query);
    static HttpResponse json(int status, const QJsonObject &object);

    mutable QMutex m_mutex;
    SignInPage m_signInPage { QStringLiteral("the social network") };
    QSet<QString> m_tokens;
    QJsonObject m_me;
    QJsonArray m_albums;
    QHash<QString, QJsonObject> m_albumObjects;
    QHash<QString, QJsonArray> m_photos;
    int m_pageSize = 25;
    ImageMaker m_imageMaker;
    QHash<QString, QList<Failure>> m_failures;
    QStringList m_graphLog;
    QStringList m_imageLog;
    QList<QUrlQuery> m_dialogRequests;
    quint64 m_serial = 0;
    LocalHttpServer m_server;
};

} // namespace testsupport
