#include "KRIPWorksEmailClientProvider.h"
#include "KREmailAccountBase.h"
#include "KREmailMessageRepresentationBase.h"
#include "KRErrorEmailClientError.h"
#include "KRIPWorksEmailMessage.h"
#include "KRIPWorksSSLIMAPSClient.h"
#include "KRIPWorksSSLPOPSClient.h"

#include "../../../../platform/mail/TestMailServer.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/Scheduler.h"

#include <QtCore/QDir>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace testsupport;

namespace {

// What the engine reported, in order.
class IPWorksProviderRecorder : public KREmailClientProviderDelegate
{
public:
    // Comparing this with a list of one name also proves that nothing else was reported, for
    // instance a failure followed by a second one.
    QStringList calls;
    KRErrorPtr error;
    QList<KREmailBoxBasePtr> boxes;
    QList<KREmailMessageBasePtr> messages;
    // This is the range the engine says it delivered, which can be shorter than the one asked for.
    KREmailMessagesRange range;
    // Progress is kept out of calls, so calls.last() still names the outcome of a download.
    QList<double> progress;

    void emailClientProviderDidVerifyAccount(KREmailClientProvider *) override { calls << "didVerify"; }
    void emailClientProviderDidFetchEmailBoxes(KREmailClientProvider *, const QList<KREmailBoxBasePtr> &b) override
    {
        calls << "didFetchEmailBoxes";
        boxes = b;
    }
    void emailClientProviderDidFetchMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &m,
        const KREmailMessagesRange &r, const KREmailBoxBasePtr &) override
    {
        calls << "didFetchMessages";
        messages = m;
        range = r;
    }
    void emailClientProviderDidFindMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &m, quint32,
        const QString &, const KREmailBoxBasePtr &) override
    {
        calls << "didFindMessages";
        messages = m;
    }
    void emailClientProviderFetchingEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &, double fraction, qint64) override
    {
        progress << fraction;
    }
    void emailClientProviderDidFetchEmailMessageBody(KREmailClientProvider *, const KREmailMessageBasePtr &) override
    {
        calls << "didFetchEmailMessageBody";
    }
    void emailClientProviderDidFailWithError(KREmailClientProvider *, const KRErrorPtr &e) override
    {
        calls << "didFail";
        error = e;
    }
    void emailClientProviderDidInterruptWithError(KREmailClientProvider *, const KRErrorPtr &) override
    {
        // The error is not stored here, so a test that expects an interruption checks the name of
        // the call.
        calls << "didInterrupt";
    }
};

// The protocol is set once, on creation.
KREmailAccountBasePtr ipworksPOP3Account(const QString &address, const QString &password, bool ssl, quint16 port,
    const QString &protocol = KREmailAccountBase::POP3Protocol)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setProtocol(protocol);
    account->setAddress(address);
    account->setPassword(password);
    account->setHostname(QStringLiteral("127.0.0.1"));
    account->setUsingSSL(ssl);
    account->setPort(port);
    account->setDefaultDomain(QStringLiteral("example.org"));
    return account;
}

// A POP3 peer that plays a log-in refused with a given text; counts its connections. It never
// answers a command that starts with silentOn.
class ScriptedPOP3LineServer : public QObject
{
public:
    explicit ScriptedPOP3LineServer(QByteArray passAnswer)
        : m_passAnswer(std::move(passAnswer))
    {
        // Port 0 lets the system choose a free port, which port() then reports to the test. The
        // server lives on the test's thread, so its handlers run while the engine waits for an
        // answer.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->write("+OK ready\r\n");
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // One readyRead can bring several lines or part of one. The loop takes the
                    // complete lines and leaves a partial one for the next signal.
                    while (socket->canReadLine()) {
                        const QByteArray line = socket->readLine().trimmed();
                        // The empty check is needed because every line starts with an empty
                        // prefix, which would silence the whole session. A skipped line leaves the
                        // connection open, so the client sees a wait rather than a disconnect.
                        if (!silentOn.isEmpty() && line.startsWith(silentOn))
                            continue;
                        // The capability list names USER alone. With no STLS offered, the session
                        // stays in plain text and the scripted PASS answer is reached. The lone
                        // dot ends the multi-line answer.
                        if (line == "CAPA")
                            socket->write("+OK\r\nUSER\r\n.\r\n");
                        else if (line.startsWith("PASS ")) {
                            socket->write(m_passAnswer + "\r\n");
                            // A refused log-in ends the session here: the client's closing QUIT
                            // cannot be answered while it holds this thread.
                            if (m_passAnswer.startsWith("-ERR"))
                                socket->disconnectFromHost();
                        }
                        else if (line == "QUIT")
                            socket->write("+OK bye\r\n"), socket->disconnectFromHost();
                        else
                            socket->write("+OK\r\n");
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;
    QByteArray silentOn;

private:
    QTcpServer m_server;
    QByteArray m_passAnswer;
};

} // namespace

TEST(KRIPWorksEmailClientProvider, VerifiesOverTlsAndPlainTryingFormsInTurn)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    for (const bool tls : { true, false }) {
        SCOPED_TRACE(tls);
        // "form" is refused, "form@example.org" logs in.
        auto account = ipworksPOP3Account(
            QStringLiteral("form"), QStringLiteral("secret-form"), tls, tls ? server->pop3sPort : server->pop3Port);
        // No default form is stored, so verification has both forms to try, the short one first.
        ASSERT_EQ(account->accountForms(),
            QStringList({ KREmailAccountBase::ShortAccountForm, KREmailAccountBase::LongAccountForm }));
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.verifyAccount();
        // The refusal of the short form must not show: one call in the list means the engine moved
        // on to the long form without reporting a failure.
        EXPECT_EQ(recorder.calls, QStringList { "didVerify" })
            << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
        // Verification writes the form that worked back into the account, which is where later
        // operations take it from. It also closes its connection, as the next check shows.
        EXPECT_EQ(account->defaultAccountForm(), KREmailAccountBase::LongAccountForm);
        EXPECT_FALSE(provider.isConnected());
    }
}

TEST(KRIPWorksEmailClientProvider, AccountsWithoutSSLLogInOverTheUpgradeTheServerOffers)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    for (const QString &protocol : { KREmailAccountBase::POP3Protocol, KREmailAccountBase::IMAPProtocol }) {
        SCOPED_TRACE(protocol.toStdString());
        const bool pop3 = protocol == KREmailAccountBase::POP3Protocol;
        // SSL is off and the port is the plain one, so encryption can come about here solely
        // through the upgrade command during the session.
        auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("secret-kit"), false,
            pop3 ? server->pop3Port : server->imapPort, protocol);
        account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.fetchEmailBoxes();
        ASSERT_EQ(recorder.calls, QStringList { "didFetchEmailBoxes" })
            << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
        ASSERT_TRUE(provider.isConnected());
        EXPECT_EQ(provider.emailClient()->SSLStartMode(), 2);
        // The connection itself is asked whether it is encrypted, beside the start mode. The cast
        // that fits the protocol must succeed; the other pointer is null and is not looked at.
        const auto *pop3Client = dynamic_cast<const platform::POP3Client *>(provider.emailClient().get());
        const auto *imapClient = dynamic_cast<const platform::IMAPClient *>(provider.emailClient().get());
        EXPECT_TRUE(pop3 ? pop3Client && pop3Client->isEncrypted() : imapClient && imapClient->isEncrypted());
    }
}

TEST(KRIPWorksEmailClientProvider, AnOfferedUpgradeTheServerDoesNotStartIsToldApartFromOtherFailures)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    for (const QString &protocol : { KREmailAccountBase::POP3Protocol, KREmailAccountBase::IMAPProtocol }) {
        SCOPED_TRACE(protocol.toStdString());
        const bool pop3 = protocol == KREmailAccountBase::POP3Protocol;
        // The relay answers the upgrade command itself, as a server that lists it but cannot start it.
        RecordingMailRelay relay(pop3 ? server->pop3Port : server->imapPort);
        // An empty result means the relay has no answer of its own and the line goes on to the
        // real server. The upgrade is therefore still listed among the capabilities, and it fails
        // when the client asks for it.
        relay.answerInstead = [pop3](int, const QByteArray &line) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (pop3)
                return words.constFirst().toUpper() == "STLS" ? QByteArray("-ERR TLS is not available now\r\n")
                                                              : QByteArray();
            // An IMAP command starts with a tag that the answer has to repeat. "a2 STARTTLS" has
            // two words and gets "a2 NO ...", which the client can match to its command.
            return words.size() == 2 && words.at(1).toUpper() == "STARTTLS"
                ? words.at(0) + " NO [UNAVAILABLE] TLS is not available now\r\n"
                : QByteArray();
        };
        auto account
            = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("secret-kit"), false, relay.port(), protocol);
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.verifyAccount();
        ASSERT_EQ(recorder.calls, QStringList { "didFail" });
        EXPECT_EQ(recorder.error->domain(), EmailClientError::EmailClientErrorDomain);
        EXPECT_EQ(recorder.error->code(), EmailClientError::SecureConnectionNotStartedError);
        // After the refused upgrade the engine must stop and not log in over the plain connection.
        // The relay's record of what the client sent shows whether the password went out.
        EXPECT_FALSE(relay.sentByClient().contains("secret-kit")) << relay.sentByClient().toStdString();
    }
}

TEST(KRIPWorksEmailClientProvider, VerificationFailuresHaveTheirCodes)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    SelfSignedTlsServer selfSigned;
    ASSERT_TRUE(selfSigned.isRunning());
    // This server listens but nothing should reach it. Its port goes to the case with the
    // unresolvable host, and the check at the end shows that no connection was made to it.
    QTcpServer untouched;
    ASSERT_TRUE(untouched.listen(QHostAddress::LocalHost, 0));

    struct Case
    {
        const char *name;
        QString host;
        QString password;
        quint16 port;
        qint32 code;
        // Text the description has to contain. A case that leaves it out checks the code alone.
        QString inDescription;
    };
    // Names under .invalid are reserved and do not resolve, so that case fails before a connection
    // exists. The self-signed case fails in the TLS handshake, before the password could matter.
    const QList<Case> cases {
        { "wrong password", "127.0.0.1", "wrong", server->pop3sPort, EmailClientError::WrongUserNameOrPasswordError,
            {} },
        { "unresolvable host", "no-such-host.invalid", "secret-kit", untouched.serverPort(),
            EmailClientError::HostUnreachableError, "Email host is unreachable" },
        // Told apart from a wrong password and from any other failure.
        { "self-signed certificate", "127.0.0.1", "secret-kit", selfSigned.port(),
            EmailClientError::ServerCertificateNotTrustedError, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto account = ipworksPOP3Account(QStringLiteral("kit"), c.password, true, c.port);
        account->setHostname(c.host);
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.verifyAccount();
        // One failure is reported for the whole verification, not one for each account form that
        // was tried.
        ASSERT_EQ(recorder.calls, QStringList { "didFail" });
        EXPECT_EQ(recorder.error->domain(), EmailClientError::EmailClientErrorDomain);
        EXPECT_EQ(recorder.error->code(), c.code);
        EXPECT_TRUE(recorder.error->localizedDescription().contains(c.inDescription))
            << recorder.error->localizedDescription().toStdString();
        // A failed verification must leave no form behind, because later operations would take a
        // stored one as proven.
        EXPECT_TRUE(account->defaultAccountForm().isEmpty());
    }
    EXPECT_FALSE(untouched.hasPendingConnections());
}

TEST(KRIPWorksEmailClientProvider, ServerTextsMapToCodes)
{
    struct Case
    {
        QByteArray answer;
        qint32 code;
    };
    // The code is read from the wording of the server's refusal, including a response code in
    // brackets. Wording that matches nothing becomes UnknownError, and then the server's own text
    // must survive in the description so that the user has something to go by.
    const QList<Case> cases {
        { "-ERR Application-specific password required", EmailClientError::ApplicationSpecificPasswordRequiredError },
        { "-ERR exceeded the LOGIN limit", EmailClientError::LoginLimitExceededError },
        { "-ERR Authentication failed.", EmailClientError::WrongUserNameOrPasswordError },
        { "-ERR Invalid credentials (Failure)", EmailClientError::WrongUserNameOrPasswordError },
        { "-ERR [AUTH] Authentication failed.", EmailClientError::WrongUserNameOrPasswordError },
        { "-ERR The moon is in the wrong phase", EmailClientError::UnknownError },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ScriptedPOP3LineServer peer(c.answer);
        auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("pw"), false, peer.port());
        account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.verifyAccount();
        ASSERT_EQ(recorder.calls, QStringList { "didFail" });
        EXPECT_EQ(recorder.error->code(), c.code);
        if (c.code == EmailClientError::UnknownError) {
            EXPECT_TRUE(recorder.error->localizedDescription().contains(QStringLiteral("wrong phase")))
                << recorder.error->localizedDescription().toStdString();
        }
    }
    // The IMAP response code of a refused log-in.
    EXPECT_EQ(KRIPWorksEmailClientProvider::emailClientErrorWithCode(0, "a1 NO [AUTHENTICATIONFAILED] Failed")->code(),
        EmailClientError::WrongUserNameOrPasswordError);
    // Text that is not recognised gives null, not a general error. The unknown wording in the
    // cases above shows what an operation then reports: UnknownError with the server's text.
    EXPECT_FALSE(KRIPWorksEmailClientProvider::emailClientErrorWithCode(0, "a1 NO [UNAVAILABLE] later"));
}

TEST(KRIPWorksEmailClientProvider, HangingConnectIsAbortedAtTheTimeoutAndTheNextFormTried)
{
    // Time on this clock moves when the test advances it, so the full connection time-out passes
    // without a real wait.
    platform::ScopedManualScheduler manualClock;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Without a stored default form there are two forms to try, so two connections are expected.
    // The second one can come only after the first attempt has been given up.
    int accepted = 0;
    QList<QTcpSocket *> kept;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            ++accepted;
            // The socket gets no greeting, so the client stays in its connect call while this
            // handler moves the clock.
            kept.append(socket);
            // Just short of the time-out nothing happens; at it, the attempt is aborted.
            manualClock.advance(KRIPWorksEmailClientProvider::ConnectionTimeout - std::chrono::milliseconds(1));
            manualClock.advance(std::chrono::milliseconds(1));
        }
    });
    auto account = ipworksPOP3Account(QStringLiteral("form"), QStringLiteral("pw"), false, silent.serverPort());
    KRIPWorksEmailClientProvider provider(account);
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.verifyAccount();
    EXPECT_EQ(accepted, 2);
    ASSERT_EQ(recorder.calls, QStringList { "didFail" });
    // A time-out is a plain failure. The abort must not be taken for a user's interruption, which
    // would have reported didInterrupt and is also ruled out by the isInterrupted check below.
    EXPECT_EQ(recorder.error->code(), EmailClientError::UnknownError);
    // Neither attempt may leave its time-out scheduled, since it could fire later during another
    // operation.
    EXPECT_EQ(manualClock.pendingCount(), 0);
    EXPECT_FALSE(provider.isInterrupted());
}

TEST(KRIPWorksEmailClientProvider, AServerThatGoesSilentFailsTheOperationWithATimeoutText)
{
    // PASS is accepted, so the log-in succeeds and the silence begins at STAT, in the middle of an
    // operation.
    ScriptedPOP3LineServer peer("+OK logged in");
    peer.silentOn = "STAT";
    auto account = ipworksPOP3Account(QStringLiteral("form"), QStringLiteral("pw"), false, peer.port());
    account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
    KRIPWorksEmailClientProvider provider(account);
    // The provider has its client before it connects, so the idle time-out can be shortened ahead
    // of the first command.
    auto client = std::dynamic_pointer_cast<KRIPWorksSSLPOPSClient>(provider.emailClient());
    ASSERT_TRUE(client);
    // Short for the test; the call returns once it is reached.
    client->setIdleTimeout(std::chrono::milliseconds(200));
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.fetchEmailBoxes();
    ASSERT_EQ(recorder.calls, QStringList { "didFail" });
    // The text is built from the time-out in force: 200 milliseconds read as 0.2 seconds.
    EXPECT_EQ(recorder.error->localizedDescription(), QStringLiteral("The mail server did not answer for 0.2 seconds"));
    // The connection is closed after the silence. A late answer to STAT therefore cannot be read
    // as the answer to a later command.
    EXPECT_FALSE(provider.isConnected());
    EXPECT_FALSE(provider.isInterrupted());
}

TEST(KRIPWorksEmailClientProvider, POP3HasOneMailboxAndPagesNewestFirst)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto account = ipworksPOP3Account(QStringLiteral("bulk"), QStringLiteral("secret-bulk"), true, server->pop3sPort);
    account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm); // as verification stores it
    KRIPWorksEmailClientProvider provider(account);
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.fetchEmailBoxes();
    ASSERT_EQ(recorder.calls, QStringList { "didFetchEmailBoxes" });
    ASSERT_EQ(recorder.boxes.size(), 1);
    const KREmailBoxBasePtr inbox = recorder.boxes.constFirst();
    EXPECT_EQ(inbox->name(), platform::localizedString(QStringLiteral("cInbox")));
    EXPECT_TRUE(inbox->isCanBeSelected());
    EXPECT_EQ(inbox->numberOfMessages(), 120u);

    // Positions count from the newest message, while POP3 numbers count from the oldest. With 120
    // messages, position 100 is number 120 - 100 = 20. Of the 50 asked for, 20 remain, so the
    // delivered range is { 100, 20 } with the numbers 20 down to 1.
    provider.fetchMessagesFromRange({ 100, 50 }, inbox);
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFetchMessages"));
    EXPECT_EQ(recorder.range, (KREmailMessagesRange { 100, 20 }));
    ASSERT_EQ(recorder.messages.size(), 20);
    EXPECT_EQ(recorder.messages.first()->index(), 20u);
    EXPECT_EQ(recorder.messages.last()->index(), 1u);
    EXPECT_EQ(recorder.messages.first()->subject(), QStringLiteral("Message 20"));

    // Search asks nothing of the server.
    auto offline = ipworksPOP3Account(QStringLiteral("bulk"), QStringLiteral("x"), true, freeMailLoopbackPort());
    KRIPWorksEmailClientProvider offlineProvider(offline);
    offlineProvider.setDelegate(&recorder);
    offlineProvider.searchForMessagesWithCriteria(3, QStringLiteral("Message"), inbox);
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didFindMessages"));
    // The recorder still held the 20 messages of the fetch above. An empty list proves that the
    // search delivered its own result.
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_FALSE(offlineProvider.isServerSearchSupported());
}

TEST(KRIPWorksEmailClientProvider, DownloadsWholeMessagesFoundByTheirUniqueIDs)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    // The user's account over POP3S, its inbox and every message in it listed to the recorder.
    const auto listInbox = [server](const QString &user, IPWorksProviderRecorder &recorder) {
        auto account = ipworksPOP3Account(user, QStringLiteral("secret-") + user, true, server->pop3sPort);
        account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
        // The provider is returned to the caller with its session still open; the later steps
        // depend on that connection having seen the original messages.
        auto provider = std::make_unique<KRIPWorksEmailClientProvider>(account);
        provider->setDelegate(&recorder);
        provider->fetchEmailBoxes();
        // value(0) gives a null box when the fetch failed. The helper then skips the messages, and
        // the caller's own assertion reports the problem.
        if (const KREmailBoxBasePtr inbox = recorder.boxes.value(0))
            provider->fetchMessagesFromRange({ 0, KREmailBox::NotFound }, inbox);
        return provider;
    };
    {
        // A whole message with an attachment, decoded into its parts, with progress.
        IPWorksProviderRecorder recorder;
        const auto provider = listInbox(QStringLiteral("kit"), recorder);
        const KREmailBoxBasePtr inbox = recorder.boxes.value(0);
        ASSERT_TRUE(inbox);
        ASSERT_EQ(recorder.messages.size(), 3);
        // This ties the messages to the box. The download asks a message for its box, and one
        // whose box is gone fails, as a later test shows.
        inbox->setEmailMessages(recorder.messages);
        // The list runs newest first, so of three messages the entry at position 1 is number 2.
        const KREmailMessageBasePtr mixed = recorder.messages.at(1);
        ASSERT_EQ(mixed->index(), 2u);
        provider->fetchEmailMessageBody(mixed);
        ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFetchEmailMessageBody"))
            << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
        ASSERT_TRUE(mixed->body());
        EXPECT_TRUE(mixed->didLoadBody());
        EXPECT_FALSE(mixed->attachments().isEmpty());
        ASSERT_FALSE(recorder.progress.isEmpty());
        // Progress must start at exactly 0. The last value is held only to more than a half, so
        // the test does not depend on how the data is divided into steps.
        EXPECT_DOUBLE_EQ(recorder.progress.first(), 0.0);
        EXPECT_GT(recorder.progress.last(), 0.5);
    }
    for (const bool deleteTheListedOne : { false, true }) {
        SCOPED_TRACE(deleteTheListedOne);
        // Each pass removes a file from the mailbox on disk, so the two passes use different users
        // and do not disturb each other.
        const QString user = deleteTheListedOne ? QStringLiteral("missing") : QStringLiteral("deleter");
        IPWorksProviderRecorder recorder;
        const auto provider = listInbox(user, recorder);
        const KREmailBoxBasePtr inbox = recorder.boxes.value(0);
        ASSERT_TRUE(inbox);
        ASSERT_EQ(recorder.messages.size(), 4);
        inbox->setEmailMessages(recorder.messages);
        // Another session removes the oldest message, or the one we want (number 3).
        QDir cur(server->maildir(user) + QStringLiteral("/cur"));
        // Sorted by name, the files stand in message order, so the file at position 2 is message
        // number 3 and the file at position 0 is the oldest.
        const QStringList files = cur.entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 4);
        ASSERT_TRUE(cur.remove(files.at(deleteTheListedOne ? 2 : 0)));
        // The session still connected saw four: a count reconnects first and sees three.
        ASSERT_TRUE(provider->isConnected());
        provider->fetchNumberOfMessagesInEmailBox(inbox);
        EXPECT_EQ(inbox->numberOfMessages(), 3u);
        // The list still holds the four messages seen at first, newest first, so position 1 is
        // number 3. After the removal of the oldest, the server knows that message as number 2,
        // and its number 3 is the former number 4. The stored number would fetch the wrong
        // message; the unique ID still finds the right one.
        const KREmailMessageBasePtr third = recorder.messages.at(1);
        ASSERT_EQ(third->index(), 3u);
        provider->fetchEmailMessageBody(third);
        if (deleteTheListedOne) {
            // With number 3 itself gone, the server again has a message under that number, the
            // former number 4. The engine must report that the message is missing and not deliver
            // its neighbour.
            ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFail"));
            EXPECT_EQ(recorder.error->code(), EmailClientError::UnknownError);
            EXPECT_EQ(recorder.error->localizedDescription(), QStringLiteral("Message not found"));
        } else {
            ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFetchEmailMessageBody"))
                << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
            // The subject proves which message was delivered: a download by the old number would
            // have brought the next one.
            EXPECT_EQ(third->subject(), QStringLiteral("Message 3"));
        }
    }
}

// Every printed message of user "printed" over one protocol, its body downloaded: subject to the
// printable text and the attachment names.
struct PrintedForm
{
    QString MIMEType;
    QString text;
    QStringList attachments;
    QString senderName;
    QString senderAddress;
    QDateTime date;
};

// Runs the whole path once: mailboxes, message list, then one body after another. The result is
// keyed by subject, so two messages with the same subject would leave one entry. A message whose
// body fails to load is left out, and a failed mailbox fetch gives an empty map; callers therefore
// check that a subject is present before they look at it.
QMap<QString, PrintedForm> printedForms(const QString &protocol, quint16 port,
    const QString &address = QStringLiteral("printed"), const QString &password = QStringLiteral("secret-printed"),
    const QString &form = KREmailAccountBase::ShortAccountForm, bool ssl = true)
{
    auto account = ipworksPOP3Account(address, password, ssl, port, protocol);
    account->setDefaultAccountForm(form);
    KRIPWorksEmailClientProvider provider(account);
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.fetchEmailBoxes();
    QMap<QString, PrintedForm> forms;
    if (recorder.boxes.isEmpty())
        return forms;
    const KREmailBoxBasePtr inbox = recorder.boxes.first();
    provider.fetchMessagesFromRange({ 0, KREmailBox::NotFound }, inbox);
    const QList<KREmailMessageBasePtr> messages = recorder.messages;
    // Done before the first body is asked for, because the download needs the message's box.
    inbox->setEmailMessages(messages);
    for (const KREmailMessageBasePtr &message : messages) {
        provider.fetchEmailMessageBody(message);
        if (recorder.calls.last() != QStringLiteral("didFetchEmailMessageBody"))
            continue;
        PrintedForm form;
        form.MIMEType = message->representationMIMEType();
        const auto text = std::dynamic_pointer_cast<KREmailMessageRepresentationBase>(
            message->representationWithMIMEType(QStringLiteral("text/plain")));
        // The text stays empty when the message has no plain text representation or that one has
        // no file.
        if (text && text->file())
            form.text = QString::fromUtf8(readFile(text->file()->path()));
        for (const KREmailMessageBodyPartBasePtr &attachment : message->attachments())
            form.attachments << attachment->encodedFileName();
        form.senderName = message->senderName();
        form.senderAddress = message->senderAddress();
        form.date = message->date();
        forms.insert(message->subject(), form);
    }
    return forms;
}

// A box of the screens whose owner lets it go while another thread still reads it: the hook runs
// while the box is being destroyed, before it has cleared its messages' reference to it.
class GoingEmailBox : public KREmailBoxBase
{
public:
    using KREmailBoxBase::KREmailBoxBase;
    ~GoingEmailBox() override
    {
        // A derived destructor runs before that of its base class, so here the messages still
        // point to the box although its last owner has let go.
        if (whileGoing)
            whileGoing();
    }
    std::function<void()> whileGoing;
};

TEST(KRIPWorksEmailClientProvider, AMessageWhoseBoxGoesDuringTheDownloadFailsAndNothingEscapes)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("secret-kit"), true, server->pop3sPort);
    account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
    KRIPWorksEmailClientProvider provider(account);
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    provider.fetchEmailBoxes();
    ASSERT_FALSE(recorder.boxes.isEmpty());
    provider.fetchMessagesFromRange({ 0, KREmailBox::NotFound }, recorder.boxes.first());
    ASSERT_EQ(recorder.messages.size(), 3);
    const KREmailMessageBasePtr message = recorder.messages.first();

    // The messages listed for the fetched inbox are moved to this box, which then becomes the one
    // they refer to. The check below confirms the change, since the rest of the test depends on
    // it.
    auto box = std::make_shared<GoingEmailBox>(recorder.boxes.first()->name(), QString());
    box->setEmailMessages(recorder.messages);
    ASSERT_EQ(message->emailBoxBase(), box.get());
    // The worker asks for the message's box while the main thread is destroying it.
    box->whileGoing = [&] {
        // Joining inside the hook holds the destructor until the download has ended, so the
        // overlap happens on each run and not by chance. The shared count is already zero, so no
        // new shared pointer to the box can be made although the message still has its address. An
        // exception that left the thread's function would end the process.
        std::thread worker([&] { provider.fetchEmailMessageBody(message); });
        worker.join();
    };
    // Dropping the last reference runs the destructor, the hook and the worker before this line is
    // done, so the recorder can be read right after it.
    box.reset();
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFail"));
    EXPECT_EQ(recorder.error->code(), EmailClientError::UnknownError);
    EXPECT_FALSE(message->didLoadBody());
    // The base class destructor has cleared the reference by now, so the message holds no pointer
    // to the destroyed box.
    EXPECT_EQ(message->emailBoxBase(), nullptr);
}

TEST(KRIPWorksEmailClientProvider, POP3PrintsEachMessageAsIMAPDoes)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    const QMap<QString, PrintedForm> pop3 = printedForms(KREmailAccountBase::POP3Protocol, server->pop3sPort);
    const QMap<QString, PrintedForm> imap = printedForms(KREmailAccountBase::IMAPProtocol, server->imapsPort);
    // The expected text has its accented letters decoded and its lines ended by CR LF, whatever
    // encoding the message was sent in.
    const QString expected = QStringLiteral("Se\u00f1or M\u00fcller wrote:\r\nthe second line.");
    for (const PrintedMailMessage &message : printedMailMessages()) {
        SCOPED_TRACE(message.subject.toStdString());
        ASSERT_TRUE(pop3.contains(message.subject));
        ASSERT_TRUE(imap.contains(message.subject));
        const PrintedForm &got = pop3[message.subject];
        // The text alone, decoded: no header line above it.
        EXPECT_TRUE(got.text.startsWith(expected)) << got.text.toStdString();
        // Trimming forgives blank lines at the end. The check before it, on the untrimmed text,
        // makes sure that nothing stands above the first line.
        EXPECT_EQ(got.text.trimmed(), expected);
        EXPECT_EQ(got.text, imap[message.subject].text);
        EXPECT_EQ(got.MIMEType, QStringLiteral("text/plain"));
        EXPECT_EQ(got.MIMEType, imap[message.subject].MIMEType);
        EXPECT_EQ(got.attachments, imap[message.subject].attachments);
        // The two sides must agree: the message with the subject "attachment" has attachments and
        // the others have none.
        EXPECT_EQ(got.attachments.isEmpty(), message.subject != QStringLiteral("attachment"));
    }
    // Without a header block the whole message is its text. (Over IMAP the server itself reads
    // such a message as all header block and gives no text.)
    ASSERT_TRUE(pop3.contains(QString())) << QStringList(pop3.keys()).join(QLatin1Char('|')).toStdString();
    // With no header block there is no subject, so this message is filed under a null key.
    EXPECT_EQ(pop3[QString()].text.trimmed(), QString::fromLatin1(headerlessMailMessage()).trimmed());
    EXPECT_EQ(pop3[QString()].MIMEType, QStringLiteral("text/plain"));
}

// Real-world shapes over both protocols of two real servers: each message's text is what a reader
// sees and prints, and its sender, date and subject are read as the header says.
TEST(KRIPWorksEmailClientProvider, RealWorldShapesShowTheirTextOnEveryServer)
{
    DovecotServer *dovecot = testMailServer();
    ASSERT_TRUE(dovecot);
    const std::unique_ptr<MailutilsServer> mailutils = MailutilsServer::start({ shapesMailUser() });
    ASSERT_TRUE(mailutils);
    const QString shapes = QStringLiteral("shapes");
    const QString mailutilsUser = MailutilsServer::loginName(shapes);
    // The rows are filled while the array is being built, so all six mailboxes are downloaded
    // before the first check runs. The rows differ in server, protocol and kind of encryption, and
    // the same expectations apply to each.
    const struct
    {
        const char *name;
        QMap<QString, PrintedForm> forms;
    } servers[] = {
        { "dovecot POP3", printedForms(KREmailAccountBase::POP3Protocol, dovecot->pop3sPort, shapes, "secret-shapes") },
        { "dovecot IMAP", printedForms(KREmailAccountBase::IMAPProtocol, dovecot->imapsPort, shapes, "secret-shapes") },
        { "mailutils POP3", printedForms(KREmailAccountBase::POP3Protocol, mailutils->pop3sPort, mailutilsUser,
                                "secret-shapes", KREmailAccountBase::LongAccountForm) },
        { "mailutils IMAP", printedForms(KREmailAccountBase::IMAPProtocol, mailutils->imapsPort, mailutilsUser,
                                "secret-shapes", KREmailAccountBase::LongAccountForm) },
        // POP3 upgraded with STLS on the plain port.
        { "dovecot POP3 STLS",
            printedForms(KREmailAccountBase::POP3Protocol, dovecot->pop3Port, shapes, "secret-shapes",
                KREmailAccountBase::ShortAccountForm, false) },
        { "mailutils POP3 STLS",
            printedForms(KREmailAccountBase::POP3Protocol, mailutils->pop3Port, mailutilsUser, "secret-shapes",
                KREmailAccountBase::LongAccountForm, false) },
    };
    for (const auto &server : servers) {
        SCOPED_TRACE(server.name);
        for (const ShapedMailMessage &message : shapedMailMessages()) {
            SCOPED_TRACE(message.fixture.toStdString());
            // On failure the subjects that did arrive are printed, which tells a missing message
            // from one whose subject was decoded differently.
            ASSERT_TRUE(server.forms.contains(message.subject))
                << QStringList(server.forms.keys()).join(QLatin1Char('|')).toStdString();
            const PrintedForm &got = server.forms[message.subject];
            EXPECT_TRUE(got.text.contains(message.text)) << got.text.toStdString();
            EXPECT_TRUE(got.date.isValid());
        }
        EXPECT_EQ(server.forms[QStringLiteral("no MIME headers")].MIMEType, QStringLiteral("text/plain"));
        const PrintedForm &commented = server.forms[QStringLiteral("no MIME headers")];
        EXPECT_EQ(commented.senderName, QStringLiteral("John X. Doe"));
        EXPECT_EQ(commented.senderAddress, QStringLiteral("bbb@ddd.com"));
        // QDateTime compares moments in time, so a date read with another offset passes as long as
        // it means 17:23:06 UTC.
        EXPECT_EQ(commented.date, QDateTime(QDate(2001, 4, 6), QTime(17, 23, 6), Qt::UTC));
        // A forwarded message shows after the outer text: its sender, subject and date, then its
        // own text; a multipart one shows its text part and offers its attachment.
        const PrintedForm &forwarded = server.forms[QStringLiteral("Fwd: the report")];
        // The forwarded message is introduced by four lines in a fixed order, From, Subject, Date
        // and To, with its text directly below. The order holds whatever order the message's own
        // header has.
        const QString single = QStringLiteral("See the message below.\r\nFrom: Bob Roe <bob@example.org>\r\n"
                                              "Subject: the report\r\nDate: Sun, 6 Dec 2026 09:00:00 +0000\r\n"
                                              "To: ann@example.org\r\nThe forwarded text.");
        EXPECT_EQ(forwarded.text.trimmed(), single) << forwarded.text.toStdString();
        // A forwarded message that is shown in the text is not offered a second time as an
        // attachment.
        EXPECT_TRUE(forwarded.attachments.isEmpty());
        const PrintedForm &notes = server.forms[QStringLiteral("Fwd: the notes")];
        EXPECT_TRUE(notes.text.contains(QStringLiteral("The notes are below.")));
        EXPECT_TRUE(notes.text.contains(QStringLiteral("The forwarded part's text, caf\u00e9.")))
            << notes.text.toStdString();
        // The attachment's content must stay out of the text, while its name appears in the list
        // of attachments checked next.
        EXPECT_FALSE(notes.text.contains(QStringLiteral("one note")));
        EXPECT_EQ(notes.attachments, QStringList { QStringLiteral("notes.txt") });
        // A part without a header block is the message's text; the attachment after it stays one.
        const PrintedForm &headerless = server.forms[QStringLiteral("text without part headers")];
        EXPECT_EQ(headerless.text.trimmed(), QStringLiteral("Some text with no header line above it."))
            << headerless.text.toStdString();
        EXPECT_EQ(headerless.MIMEType, QStringLiteral("text/plain"));
        EXPECT_EQ(headerless.attachments, QStringList { QStringLiteral("list.txt") });
        // A bounce: the transcript without a header block, then the returned message as a
        // forwarded one shows.
        const PrintedForm &bounce = server.forms[QStringLiteral("Returned mail: see transcript for details")];
        // The blank lines inside the transcript are part of its text and must survive. The
        // returned message follows with the same four introducing lines as the forwarded one
        // above.
        const QString transcript
            = QStringLiteral("The original message was received at Thu, 10 Dec 2026 11:00:00 +0000\r\n"
                             "from localhost [127.0.0.1]\r\n\r\n"
                             "   ----- The following addresses had permanent fatal errors -----\r\n"
                             "<nobody@example.net>\r\n\r\n"
                             "From: Ann Lee <ann@example.org>\r\nSubject: the minutes\r\n"
                             "Date: Thu, 10 Dec 2026 10:59:00 +0000\r\nTo: nobody@example.net\r\n"
                             "The minutes of the meeting.");
        EXPECT_EQ(bounce.text.trimmed(), transcript) << bounce.text.toStdString();
        EXPECT_TRUE(bounce.attachments.isEmpty());
    }
}

namespace {

// An IMAP peer whose message-info answer announces a literal and then sends nothing more, in plain
// text, over implicit TLS or upgraded with STARTTLS (the test authority's certificate); counts its
// connections and keeps each one open.
class AnnouncedLiteralIMAPServer : public QTcpServer
{
public:
    enum class Transport { Plain, ImplicitTLS, StartTLS };

    explicit AnnouncedLiteralIMAPServer(Transport transport)
        : m_transport(transport)
    {
        // The system picks the port, and the test reads it back with serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    ~AnnouncedLiteralIMAPServer() override
    {
        // The sockets have no parent, so they are freed here. Aborting first drops the connections
        // at once, without waiting for the client.
        for (QSslSocket *socket : m_sockets)
            socket->abort();
        qDeleteAll(m_sockets);
    }
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        // Taking over the descriptor is what allows a QSslSocket here, since the base class would
        // create a plain QTcpSocket. Connections handled this way do not enter the queue of
        // pending connections, so the server has to count and keep them itself.
        auto *socket = new QSslSocket;
        m_sockets.append(socket);
        socket->setSocketDescriptor(descriptor);
        const MailCertificateFiles *ca = MailCertificateFiles::shared();
        // Certificate and key have to be in place before encryption starts, whether that is a few
        // lines below or later on STARTTLS.
        socket->setLocalCertificate(ca->serverCertificatePath);
        socket->setPrivateKey(ca->serverKeyPath, QSsl::Ec);
        if (m_transport == Transport::ImplicitTLS)
            socket->startServerEncryption();
        // With implicit TLS the handshake is still under way at this point. The socket holds the
        // greeting back and sends it encrypted once the handshake is done.
        socket->write("* OK ready\r\n");
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                const QList<QByteArray> words = socket->readLine().trimmed().split(' ');
                const QByteArray tag = words.value(0);
                // The verb is the second word, after the tag. A "UID FETCH" command therefore has
                // the verb UID and gets the broken answer, while a plain FETCH is answered in
                // full.
                const QByteArray verb = words.value(1).toUpper();
                if (verb == "CAPABILITY") {
                    socket->write(m_transport == Transport::StartTLS ? "* CAPABILITY IMAP4rev1 STARTTLS\r\n"
                                                                     : "* CAPABILITY IMAP4rev1\r\n");
                } else if (verb == "STARTTLS") {
                    // The OK still goes out in plain text, since the client starts its handshake
                    // after reading it. Encryption begins right behind it.
                    socket->write(tag + " OK begin TLS\r\n");
                    socket->startServerEncryption();
                    // The tagged answer has been sent already; falling through would send a second
                    // OK for the same command.
                    continue;
                } else if (verb == "LIST") {
                    socket->write("* LIST () \".\" INBOX\r\n");
                } else if (verb == "SELECT") {
                    socket->write("* 1 EXISTS\r\n");
                } else if (verb == "FETCH") {
                    socket->write("* 1 FETCH (UID 7)\r\n");
                } else if (verb == "UID") {
                    // {8} promises eight octets. Returning here also withholds the tagged OK, so
                    // the client is left waiting inside the literal with the connection open.
                    socket->write("* 1 FETCH (UID 7 FLAGS () ENVELOPE (NIL {8}\r\n");
                    return; // the literal's octets never come
                }
                socket->write(tag + " OK done\r\n");
            }
        });
    }

private:
    Transport m_transport;
    QList<QSslSocket *> m_sockets;
};

} // namespace

// A literal announced and never sent ends the call at the idle time-out with the text that says so,
// on every transport; the next request opens a new connection.
TEST(KRIPWorksEmailClientProvider, AnAnnouncedLiteralThatNeverComesEndsAtTheIdleTimeout)
{
    ASSERT_TRUE(testMailServer()); // the test authority is trusted
    using Transport = AnnouncedLiteralIMAPServer::Transport;
    const struct
    {
        const char *name;
        Transport transport;
    } transports[] = { { "plain", Transport::Plain }, { "implicit TLS", Transport::ImplicitTLS },
        { "STARTTLS", Transport::StartTLS } };
    for (const auto &t : transports) {
        SCOPED_TRACE(t.name);
        AnnouncedLiteralIMAPServer peer(t.transport);
        // SSL is switched on for implicit TLS alone. The STARTTLS case uses an account without SSL
        // and relies on the upgrade the peer lists.
        auto account = ipworksPOP3Account(QStringLiteral("user"), QStringLiteral("pw"),
            t.transport == Transport::ImplicitTLS, peer.serverPort(), KREmailAccountBase::IMAPProtocol);
        account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
        KRIPWorksEmailClientProvider provider(account);
        auto client = std::dynamic_pointer_cast<KRIPWorksSSLIMAPSClient>(provider.emailClient());
        ASSERT_TRUE(client);
        // A generous limit for the first connection, so that a slow handshake does not end the
        // mailbox fetch before the real subject of the test is reached.
        client->setIdleTimeout(std::chrono::seconds(10));
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.fetchEmailBoxes();
        ASSERT_EQ(recorder.calls, QStringList { "didFetchEmailBoxes" })
            << (recorder.error ? recorder.error->localizedDescription().toStdString() : std::string());
        const KREmailBoxBasePtr inbox = recorder.boxes.constFirst();
        // Short for the test, yet long beside a loopback handshake of the new connection; the call
        // returns once it is reached.
        client->setIdleTimeout(std::chrono::milliseconds(1500));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            provider.fetchMessagesFromRange({ 0, 20 }, inbox);
            ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFail"));
            EXPECT_EQ(recorder.error->localizedDescription(),
                QStringLiteral("The mail server did not answer for 1.5 seconds"));
            EXPECT_FALSE(provider.isConnected());
            // The first attempt uses the connection left open by the mailbox fetch, so the count
            // is still 1. Its time-out closes that connection, and the second attempt has to open
            // another, which makes 2.
            EXPECT_EQ(peer.connections, attempt);
        }
    }
}

TEST(KRIPWorksEmailClientProvider, InterruptDuringAWaitIsReportedAsAnInterruption)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("pw"), false, silent.serverPort());
    account->setDefaultAccountForm(KREmailAccountBase::ShortAccountForm);
    KRIPWorksEmailClientProvider provider(account);
    IPWorksProviderRecorder recorder;
    provider.setDelegate(&recorder);
    QList<QTcpSocket *> kept;
    // This handler runs while fetchEmailBoxes waits on the same thread, so the interruption
    // arrives in the middle of the call. The socket is kept open without a greeting, which leaves
    // the interruption as the only thing that can end the wait.
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            kept.append(socket);
        provider.interrupt();
    });
    provider.fetchEmailBoxes();
    // The interruption takes the place of a failure; the two must not both be reported.
    EXPECT_EQ(recorder.calls, QStringList { "didInterrupt" });
    EXPECT_EQ(kept.size(), 1);
    // The flag is cleared when the operation ends, so that an old interruption does not stop the
    // next one.
    EXPECT_FALSE(provider.isInterrupted());
    EXPECT_FALSE(provider.isConnected());
}

TEST(KRIPWorksEmailClientProvider, IsTheEngineOfEveryAccountForACopy)
{
    // No connection is made in this test, so the port need not have a server behind it.
    auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("pw"), true, 995);
    // Other tests put scripted engines in its place.
    KRIPWorksEmailClientProvider::install();
    const KREmailClientProviderPtr provider = KREmailClientProvider::emailClientProviderWithEmailAccount(account);
    auto *engine = dynamic_cast<KRIPWorksEmailClientProvider *>(provider.get());
    ASSERT_TRUE(engine);
    // The engine holds another object with the same connection settings, so changes to the
    // caller's account do not reach into its work.
    EXPECT_NE(engine->emailAccount(), account);
    EXPECT_TRUE(engine->emailAccount()->isEqualToEmailAccountConnectionSettings(*account));
    EXPECT_TRUE(engine->emailClient());
    EXPECT_FALSE(engine->isServerSearchSupported());
}

namespace {

// A kit client with a fixed mailbox list, for the engine's own rules.
class ListingOnlyKitClient : public KRIPWorksSSLEmailClient
{
public:
    QList<std::pair<QString, QString>> list; // name, flags
    QString selected;
    bool isOpen = false;

    QString password() const override { return {}; }
    void setPassword(const QString &) override { }
    QString user() const override { return {}; }
    void setUser(const QString &) override { }
    QString mailServer() const override { return {}; }
    void setMailServer(const QString &) override { }
    qint32 mailPort() const override { return 0; }
    void setMailPort(qint32) override { }
    void doEvents() override { }
    bool connected() const override { return isOpen; }
    void connect() override { isOpen = true; }
    void disconnect() override { isOpen = false; }
    void interrupt() override { }
    // Not a real count but the length of the selected name: 0 until a box is selected, then 7 for
    // "Archive".
    qint32 messageCount() override { return selected.size(); }
    bool idle() const override { return true; }
    QString lastError() const override { return {}; }
    qint32 lastErrorCode() const override { return 0; }
    qint32 SSLStartMode() const override { return 0; }
    void setSSLStartMode(qint32) override { }
    // The list is set by the test beforehand, so there is nothing to fetch.
    void listMailboxes() override { }
    QString mailbox() const override { return m_mailbox; }
    void setMailbox(const QString &mailbox) override { m_mailbox = mailbox; }
    // Naming a mailbox and selecting it are separate steps. Recording the name here shows which
    // box was really selected, not merely which was named last.
    void selectMailbox() override { selected = m_mailbox; }
    qint32 mailboxListCount() const override { return qint32(list.size()); }
    QString mailboxListFlags(qint32 index) const override { return list.at(index).second; }
    QString mailboxListName(qint32 index) const override { return list.at(index).first; }
    QString mailboxListSeparator(qint32) const override { return QStringLiteral("/"); }
    QList<KREmailMessageBasePtr> fetchEmailMessagesFromRange(
        const KREmailMessagesRange &, const KREmailBoxBasePtr &) override
    {
        return {};
    }
    KREmailMessageBodyPartBasePtr fetchEmailMessageBody(
        const KREmailMessageBasePtr &, const KRIPWorksProgressBlock &) override
    {
        return nullptr;
    }
    void fetchEmailMessage(
        const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, const KRIPWorksProgressBlock &) override
    { }
    QList<KREmailMessageBasePtr> searchForMessagesWithCriteria(
        quint32, const QString &, const KREmailBoxBasePtr &) override
    {
        return {};
    }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }

private:
    QString m_mailbox;
};

} // namespace

TEST(KRIPWorksEmailClientProvider, SelectsTheInboxOrElseTheFirstListedBox)
{
    struct Case
    {
        QList<std::pair<QString, QString>> list;
        QString selected;
    };
    // The inbox is found whatever its case and position, as the first row shows. Without one the
    // first entry is taken. In the last row the first entry cannot be selected and the inbox
    // behind it is chosen.
    const QList<Case> cases {
        { { { "Archive", "" }, { "inbox", "" }, { "Sent", "" } }, "inbox" },
        { { { "Archive", "" }, { "Sent", "" } }, "Archive" },
        { { { "Work", "\\Noselect" }, { "INBOX", "" } }, "INBOX" },
    };
    for (const Case &c : cases) {
        auto kit = std::make_shared<ListingOnlyKitClient>();
        kit->list = c.list;
        // The factory returns the same object each time, so the test can look into the client the
        // provider used. The registration goes by protocol name and outlasts the provider, which
        // is why the real client is put back at the end.
        KRIPWorksEmailClientProvider::registerEmailClientClass(QStringLiteral("IMAP"), [kit] { return kit; });
        auto account = ipworksPOP3Account(QStringLiteral("kit"), QStringLiteral("pw"), true, 993);
        // The helper has already set POP3, and the protocol is fixed after that unless the account
        // is told to allow a change.
        account->setSupportsProtocolChange(true);
        account->setProtocol(KREmailAccountBase::IMAPProtocol);
        KRIPWorksEmailClientProvider provider(account);
        IPWorksProviderRecorder recorder;
        provider.setDelegate(&recorder);
        provider.fetchEmailBoxes();
        ASSERT_EQ(recorder.calls, QStringList { "didFetchEmailBoxes" });
        EXPECT_EQ(kit->selected, c.selected);
        int selectable = 0;
        // The boxes come as trees, so each root is walked together with what lies below it.
        for (const KREmailBoxBasePtr &root : recorder.boxes) {
            for (const KREmailBoxPtr &box : root->successors()) // the root and those below it
                selectable += box->isCanBeSelected() ? 1 : 0;
        }
        // Only a "\\Noselect" entry cannot be selected.
        const bool hasNoselect = c.list.constFirst().second.contains(QStringLiteral("Noselect"));
        // For the three rows this gives 3, 2 and 2 - 1 = 1. Looking at the first entry is enough,
        // because that is where the flag stands in the one row that has it.
        EXPECT_EQ(selectable, c.list.size() - (hasNoselect ? 1 : 0));
    }
    // The real IMAP client again for the tests that follow.
    KRIPWorksEmailClientProvider::registerEmailClientClass(
        QStringLiteral("IMAP"), [] { return std::make_shared<KRIPWorksSSLIMAPSClient>(); });
}
