// OAuth sign-ins take two answers from outside: the browser's request to the loopback redirect
// listener, and the token endpoint's answer. The input is both, split at its first NUL byte: the
// request head goes to the listener over a socket (each "STATE" in it stands for the sign-in's
// own state, so that requests reach past the state check), and the rest is what a local token
// endpoint answers when the flow exchanges a code. A malformed request or answer must be refused,
// never a crash, a hang or tokens taken from an answer without them.
#include "FuzzLoopbackServer.h"
#include "FuzzSupport.h"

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

} // namespace

// Each input makes a sign-in and a few loopback connections: fewer pseudo-random inputs in the
// ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 300;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    static OAuthFuzzReachability reachability;
    platform::ReachabilitySource::install(&reachability);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static OAuthFuzzTokenEndpoint endpoint;
    const QByteArray input = orviofuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    QByteArray request = split < 0 ? input : input.left(split);
    endpoint.setAnswer(split < 0 ? QByteArray() : input.mid(split + 1));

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
    if (page.isEmpty())
        return 0;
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
