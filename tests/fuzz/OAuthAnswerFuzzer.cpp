// OAuth sign-ins take answers from outside: the browser's request to the loopback redirect
// listener and the token endpoint's answer (OAuth 2), and the temporary and account tokens of an
// OAuth 1 service. The input is these four, split at NUL bytes: the request head goes to the
// listener over a socket (each "STATE" in it stands for the sign-in's own state, so that requests
// reach past the state check); the second piece is what a local token endpoint answers when the
// flow exchanges a code; the third and fourth are what a local notes service answers for the
// temporary token and, once the browser came back with it, for the account token. The two OAuth 1
// answers are also read as the cloud print sign-in reads a token answer. A malformed request or
// answer must be refused, never a crash, a hang or tokens taken from an answer without them.
#include "FuzzLoopbackServer.h"
#include "FuzzSupport.h"

#include "MPOAuthToken.h"

#include "platform/Keychain.h"
#include "platform/NoteStoreSession.h"
#include "platform/OAuth2CodeFlow.h"
#include "platform/Reachability.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpSocket>

namespace {

// Every host reachable: the flow checks before it listens.
class OAuthFuzzReachability : public platform::ReachabilitySource
{
public:
    quint32 flagsForHost(const QString &) override { return platform::ReachabilityFlag::Reachable; }
    quint32 flagsForAddress(const QHostAddress &) override { return platform::ReachabilityFlag::Reachable; }
};

// A token endpoint that answers each request with the current answer and closes.
class OAuthFuzzTokenEndpoint
{
public:
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(m_peer.port())); }
    // A body that starts like a status line is sent as it stands; anything else as JSON.
    void setAnswer(const QByteArray &body) { m_peer.setAnswer(orviofuzz::httpAnswerFor(body, "application/json")); }

private:
    orviofuzz::AnsweringHTTPPeer m_peer;
};

// The notes service's sign-in against a local service that answers with the two pieces: the
// temporary token, then (after the browser's return with that token) the account token.
void oauthFuzzNotesSignIn(const QByteArray &temporaryAnswer, const QByteArray &accessAnswer)
{
    static orviofuzz::AnsweringHTTPPeer service;
    service.setAnswer(orviofuzz::httpAnswerFor(temporaryAnswer, "application/x-www-form-urlencoded"));
    platform::notes::NoteStoreSession session;
    const QUrl serviceURL(QStringLiteral("http://127.0.0.1:%1/").arg(service.port()));
    session.setupSharedSession({ serviceURL, QStringLiteral("orvio-fuzz"), QStringLiteral("consumer-secret") });
    bool finished = false;
    platform::ErrorPtr result;
    QUrl page;
    session.authenticate(
        [&](const QUrl &url) {
            page = url;
            return true;
        },
        [&](const platform::ErrorPtr &error) {
            finished = true;
            result = error;
        });
    orviofuzz::spinUntil([&] { return finished || page.isValid(); });
    if (!finished && page.isValid()) {
        // The browser comes back with the temporary token the page was opened with.
        service.setAnswer(orviofuzz::httpAnswerFor(accessAnswer, "application/x-www-form-urlencoded"));
        QUrl back;
        back.setScheme(session.callbackScheme());
        back.setHost(platform::notes::NoteStoreSession::CallbackHost);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("oauth_token"),
            QString::fromLatin1(QUrl::toPercentEncoding(
                QUrlQuery(page).queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded))));
        query.addQueryItem(QStringLiteral("oauth_verifier"), QStringLiteral("verifier"));
        back.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        if (session.handleOpenURL(back))
            orviofuzz::spinUntil([&] { return finished; });
    }
    // Signed in only with an account token and a note store on the service's terms.
    if (finished && !result) {
        const auto noteStore = session.noteStore();
        if (!noteStore || session.authenticationToken().isEmpty() || noteStore->url().host().isEmpty()
            || (noteStore->url().scheme() != QLatin1String("https")
                && noteStore->url().host() != serviceURL.host()))
            __builtin_trap();
    }
    session.logout();
}

} // namespace

// Each input makes a sign-in and a few loopback connections: fewer pseudo-random inputs in the
// ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 300;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    static OAuthFuzzReachability reachability;
    platform::ReachabilitySource::install(&reachability);
    // Credentials the notes service's sign-in stores stay in memory.
    static platform::MemoryKeychainBackend keychain;
    platform::KeychainBackend::install(&keychain);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static OAuthFuzzTokenEndpoint endpoint;
    const QByteArray input = orviofuzz::bytes(data, size);
    const QList<QByteArray> pieces = input.split('\0');
    const auto piece = [&pieces](qsizetype i) { return i < pieces.size() ? pieces.at(i) : QByteArray(); };
    QByteArray request = piece(0);
    endpoint.setAnswer(piece(1));

    // OAuth 1: the cloud print sign-in's reading of a token answer, and the notes service's.
    for (const QByteArray &answer : { piece(2), piece(3) }) {
        if (const MPOAuthTokenPtr token = MPOAuthToken::createWithData(answer)) {
            if (token->token().isEmpty() || token->secret().isEmpty())
                __builtin_trap();
        }
    }
    oauthFuzzNotesSignIn(piece(2), piece(3));

    platform::OAuth2CodeFlow::Settings settings;
    settings.authorizeURL = QUrl(QStringLiteral("http://127.0.0.1/authorize"));
    settings.tokenURL = endpoint.url();
    settings.clientId = QStringLiteral("orvio-fuzz");
    platform::OAuth2CodeFlow flow(settings);
    bool reported = false;
    flow.setAuthenticationHandler([&](const platform::ErrorPtr &error) {
        reported = true;
        if (!error && flow.accessToken().isEmpty())
            __builtin_trap();
    });
    const QUrl page = flow.startSignIn();
    if (page.isEmpty()) {
        orviofuzz::endInput();
        return 0;
    }
    const QString state = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
    request.replace("STATE", state.toLatin1());

    // The browser's request, as it would come to the listener.
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, quint16(flow.redirectURI().port()));
    orviofuzz::spinUntil([&] { return browser.state() == QAbstractSocket::ConnectedState; });
    // The listener answers once the head is complete, and then closes: the head always ends.
    browser.write(request + "\r\n\r\n");
    browser.flush();
    orviofuzz::spinUntil([&] { return browser.state() == QAbstractSocket::UnconnectedState; });
    if (!flow.isSignInStarted())
        orviofuzz::spinUntil([&] { return reported; });
    // The same request taken as a redirect URL handed over directly.
    (void)flow.handleRedirect(QUrl::fromEncoded(request));
    browser.abort();
    flow.cancelSignIn();
    orviofuzz::endInput();
    return 0;
}
