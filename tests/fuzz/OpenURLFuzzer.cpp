// Other programs hand URLs to the running application over its local socket. The input is what
// such a program sends: the channel reads it line by line, answers each line, and hands every
// valid URL on; here they go, as the application routes its sign-in returns, to a social network
// sign-in under way (each "STATE" in the input stands for that sign-in's own state, so that URLs
// reach past the state check). A malformed request must be answered "0" or cut off, never a
// crash, a hang, more answers than lines or URLs, or a sign-in opened without a token.
#include "FuzzSupport.h"

#include "platform/OpenURLChannel.h"
#include "platform/SocialGraphClient.h"
#include "platform/UserDefaults.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QLocalSocket>

namespace {

// No time limit: the channel answers or hangs up, and one that does neither is a hang for the
// fuzzer's time-out (a deadline here would cut slow answers short on a busy machine).
void openURLFuzzSpin(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// Each input is a local connection and a sign-in: fewer pseudo-random inputs in the ordinary
// test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 500;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Tokens go to the file keychain of the private home, not to a desktop's secret service.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    orviofuzz::startQt(false);
    platform::UserDefaults::standard().setObject(QStringLiteral("1234567890"), platform::SocialGraph::AppIDKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString socketPath = orviofuzz::homeFolder() + QStringLiteral("/open-url");
    QByteArray request = orviofuzz::bytes(data, size);

    // One session for the run: a sign-in is started again only when an input has ended the last.
    static platform::SocialGraphSession session({ QStringLiteral("user_photos") });
    static QUrl page;
    if (session.state() != platform::SocialGraphSession::Opening) {
        session.closeAndClearTokenInformation();
        session.openWithLoginBehaviour(
            platform::SocialGraphSession::LoginBehaviourBrowser,
            [](const QUrl &url) {
                page = url;
                return true;
            },
            [](platform::SocialGraphSession *, platform::SocialGraphSession::State, const platform::ErrorPtr &) {});
    }
    request.replace("STATE", QUrlQuery(page).queryItemValue(QStringLiteral("state")).toLatin1());

    int handed = 0;
    platform::OpenURLChannel channel([&](const QUrl &url) {
        ++handed;
        if (!url.isValid() || url.isRelative())
            __builtin_trap();
        return session.handleOpenURL(url, QString());
    });
    if (!channel.listen(socketPath))
        return 0;
    QLocalSocket peer;
    peer.connectToServer(socketPath);
    openURLFuzzSpin([&] { return peer.state() != QLocalSocket::ConnectingState; });
    peer.write(request);
    peer.flush();
    // The channel answers each whole line up to the first empty one, at most its limit.
    qsizetype expected = 0;
    for (qsizetype at = 0, end; expected < platform::OpenURLChannel::MaxURLsPerConnection
         && (end = request.indexOf('\n', at)) > at;
         at = end + 1)
        ++expected;
    QByteArray answers;
    openURLFuzzSpin([&] {
        answers += peer.readAll();
        return peer.state() == QLocalSocket::UnconnectedState || answers.count('\n') >= expected;
    });
    peer.abort();
    orviofuzz::endInput();
    answers += peer.readAll();

    const qsizetype lines = answers.count('\n');
    if (lines > request.count('\n') || lines > platform::OpenURLChannel::MaxURLsPerConnection || lines < handed)
        __builtin_trap();
    for (const QByteArray &answer : answers.split('\n').mid(0, lines)) {
        if (answer != "0" && answer != "1")
            __builtin_trap();
    }
    if (session.isOpen() && session.accessToken().isEmpty())
        __builtin_trap();
    return 0;
}
