#pragma once

#include "LocalHttpServer.h"
#include "SignInPage.h"

#include "platform/NoteStoreTypes.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace testsupport {

// The notes service on a loopback port: the OAuth 1 endpoint ("/oauth": temporary token, then
// the account's token for it and its verifier, both signed with the consumer secret), the sign-in
// page ("/OAuth.action", the test account's form, for a temporary token it issued), the user store ("/edam/user") and the account's note store
// ("/shard/s1/notestore") on the binary protocol. Notebooks, notes, resource bodies, the update
// count and sync chunks are scripted; calls with another token answer the invalid-token user
// exception. Handlers run on the server's thread, under the stand-in's lock.
class NoteStoreStandIn
{
public:
    static inline const QString ConsumerKey = QStringLiteral("standin-key");
    static inline const QString ConsumerSecret = QStringLiteral("standin-secret");
    static inline const QString AccountToken = QStringLiteral("S=s1:U=7:E=token");
    static inline const QString NoteStorePath = QStringLiteral("/shard/s1/notestore");

    NoteStoreStandIn();
    ~NoteStoreStandIn();
    NoteStoreStandIn(const NoteStoreStandIn &) = delete;
    NoteStoreStandIn &operator=(const NoteStoreStandIn &) = delete;

    LocalHttpServer &server() { return m_server; }
    QUrl serviceURL() const { return m_server.url(QString()); }
    QUrl noteStoreURL() const { return m_server.url(NoteStorePath); }
    // The user-defaults entries that point the application at this stand-in.
    QVariantMap defaults() const;

    // The sign-in form at the authorisation page: its account and password.
    const SignInPage &signInPage() const { return m_signInPage; }
    // Where the browser is sent once the test account has signed in on the page; with deny set,
    // the user declined (no verifier). Null when the page's temporary token is unknown.
    QUrl browserRedirectFor(const QUrl &authorizePage, bool deny = false);

    void addNotebook(const platform::notes::Notebook &notebook);
    void addNote(const platform::notes::Note &note);
    void setResourceBody(const QString &resourceGuid, const QByteArray &body);
    void setUser(const platform::notes::User &user);
    void setUpdateCount(qint32 count);
    // The chunk answered to getSyncChunk after the number; any other number gets an empty chunk
    // (no highest number) with the update count.
    void setSyncChunk(qint32 afterUSN, const platform::notes::SyncChunk &chunk);
    // The next call of that name answers the service's user exception with the code.
    void failNextWithUserError(const QString &call, qint32 errorCode);
    // The next call of that name answers HTTP 500.
    void failNextWithServerError(const QString &call);

    // Note store and user store calls in order: "<name>" plus the arguments that matter
    // ("findNotes notebook=<guid> offset=<n> max=<n>", "getSyncChunk after=<n> max=<n> full=<0|1>",
    // "getResourceData <guid>").
    QStringList calls() const;
    void clearCalls();

private:
    HttpResponse answerOAuth(const HttpRequest &request);
    HttpResponse answerSignInPage(const HttpRequest &request);
    QUrl redirectLocked(const QUrl &authorizePage, bool deny);
    HttpResponse answerNoteStore(const HttpRequest &request, bool userStore);

    mutable QMutex m_mutex;
    SignInPage m_signInPage { QStringLiteral("the notes service") };
    QList<platform::notes::Notebook> m_notebooks;
    QList<platform::notes::Note> m_notes;
    QHash<QString, QByteArray> m_resourceBodies;
    platform::notes::User m_user;
    qint32 m_updateCount = 0;
    QHash<qint32, platform::notes::SyncChunk> m_chunks;
    QHash<QString, QList<qint32>> m_userErrors;
    QHash<QString, int> m_serverErrors;
    QHash<QString, QString> m_temporarySecrets; // temporary token -> secret
    QHash<QString, QString> m_verifiers; // temporary token -> verifier issued by the page
    QStringList m_calls;
    quint64 m_serial = 0;
    LocalHttpServer m_server;
};

} // namespace testsupport
