/*
 * Starts real mail daemons, an openssl TLS endpoint and an in-process relay on loopback, so that
 * tests talk to genuine peers. The daemon paths follow one order: shared certificates, a folder,
 * free ports, users and mail on disk, a config built from those values, then the process and a
 * wait until its ports answer. A chosen port is only probably free, so both mail servers try up to
 * three times. Missing programs and failed starts come back as null, or as port 0 for the TLS
 * endpoint, so a caller has to check. The relay has no process of its own and moves bytes only
 * while its thread turns events.
 */
#include "MailTestPeers.h"

#include "ListeningSockets.h"
#include "TestProgramEnd.h"
#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include "platform/StandardPaths.h"
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <mutex>
#include <vector>

namespace testsupport {

// Binding to port 0 makes the kernel pick a free port. The probe closes on return, so the number
// is a hint and not a reservation: another process may bind it first. 0 means that no port could
// be bound.
quint16 freeMailLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// It is all or nothing: one failed probe gives an empty list, not a shorter one, so callers
// compare the size with the count they asked for. The ports are released together on return and
// can be taken from then on.
QList<quint16> distinctFreeMailLoopbackPorts(int count)
{
    // Every probe stays bound until all are taken, so no two ports are the same.
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto probe = std::make_unique<QTcpServer>();
        if (!probe->listen(QHostAddress::LocalHost, 0))
            return {};
        ports.append(probe->serverPort());
        probes.push_back(std::move(probe));
    }
    return ports;
}

namespace {

// Failures are logged here with openssl's own error text, so callers can chain calls with && and
// need only the final bool.
bool mailPeersOpenssl(const QStringList &arguments)
{
    const ProcessResult result = runProcess(QStringLiteral("openssl"), arguments);
    if (!result.ok)
        qWarning("openssl %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))), result.err.constData());
    return result.ok;
}

// Elliptic-curve keys: made in milliseconds, where each RSA key took a second of the test's time.
std::unique_ptr<MailCertificateFiles> makeMailTestAuthority()
{
    // The paths are filled in before any file exists, because the commands below take their output
    // names from them. The object reaches a caller only if every command succeeded.
    auto ca = std::make_unique<MailCertificateFiles>();
    ca->folder = freshFolder(QStringLiteral("mail-ca"));
    const QString d = ca->folder + QLatin1Char('/');
    ca->authorityCertificatePath = d + QStringLiteral("ca.crt");
    ca->serverCertificatePath = d + QStringLiteral("server.crt");
    ca->serverKeyPath = d + QStringLiteral("server.key");
    ca->selfSignedCertificatePath = d + QStringLiteral("self.crt");
    ca->selfSignedKeyPath = d + QStringLiteral("self.key");
    ca->otherNameCertificatePath = d + QStringLiteral("other.crt");
    // The subject names come from these extension files at signing time: "x509 -req" does not by
    // default copy extensions out of the request. Both files must exist before the signing
    // commands run.
    writeFile(d + QStringLiteral("other.ext"), "basicConstraints=CA:FALSE\nsubjectAltName=DNS:mail.example.org\n");
    writeFile(d + QStringLiteral("san.ext"),
        "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n"
        "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The order matters: the authority's key and certificate come first, then the server's
    // request, then the two signatures over it. As server.csr is signed twice, server.crt and
    // other.crt belong to the same server.key and differ in their names. With -nodes the keys are
    // stored unencrypted, so no daemon waits for a passphrase.
    const bool ok = mailPeersOpenssl({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "30", "-keyout", d + "ca.key", "-out", ca->authorityCertificatePath, "-subj",
                        "/CN=Orvio Test Mail Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign" })
        && mailPeersOpenssl({ "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            ca->serverKeyPath, "-out", d + "server.csr", "-subj", "/CN=localhost" })
        && mailPeersOpenssl(
            { "x509", "-req", "-in", d + "server.csr", "-CA", ca->authorityCertificatePath, "-CAkey", d + "ca.key",
                "-CAcreateserial", "-days", "30", "-out", ca->serverCertificatePath, "-extfile", d + "san.ext" })
        && mailPeersOpenssl(
            { "x509", "-req", "-in", d + "server.csr", "-CA", ca->authorityCertificatePath, "-CAkey", d + "ca.key",
                "-CAcreateserial", "-days", "30", "-out", ca->otherNameCertificatePath, "-extfile", d + "other.ext" })
        && mailPeersOpenssl({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-days", "30", "-keyout", ca->selfSignedKeyPath, "-out", ca->selfSignedCertificatePath, "-subj",
            "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost" });
    if (!ok)
        return nullptr;
    return ca;
}

// Reads the folder and the ports from the server object, so both must be set before the call. The
// options only choose between TLS and plain and replace the certificate or the key.
QByteArray dovecotConfig(const DovecotServer &server, const MailCertificateFiles &ca, const DovecotOptions &options)
{
    const QString d = server.folder;
    QString c;
    c += QStringLiteral("base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n").arg(d);
    c += QStringLiteral("protocols = pop3 imap\nlisten = 127.0.0.1\n");
    if (options.tls) {
        // The "<" tells dovecot to read the value from the file. Certificate and key fall back
        // separately: a test can set only otherNameCertificatePath and keep the default key, since
        // that certificate was issued for the same server.key.
        c += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n")
                 .arg(options.certificatePath.isEmpty() ? ca.serverCertificatePath : options.certificatePath,
                     options.keyPath.isEmpty() ? ca.serverKeyPath : options.keyPath);
    } else {
        c += QStringLiteral("ssl = no\n");
    }
    c += QStringLiteral("disable_plaintext_auth = no\nauth_mechanisms = plain login\n");
    // "/" as well: a user qualified by a Windows-style domain logs in as "domain/name".
    c += QStringLiteral("auth_username_chars = "
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890.-_@/\n");
    // Refusals answer at once: no failure delay, no penalty for repeated failures.
    c += QStringLiteral("auth_failure_delay = 0\n"
                        "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n");
    c += QStringLiteral("default_internal_user = root\ndefault_internal_group = root\ndefault_login_user = dovenull\n");
    c += QStringLiteral("first_valid_uid = 0\nfirst_valid_gid = 0\n");
    // Mail processes refuse uid 0: they run as dovenull, chrooted (as root) into the mail folder.
    c += QStringLiteral("mail_location = maildir:~\nvalid_chroot_dirs = %1/mail\n").arg(d);
    // Added without arg(): the digits after dovecot's own percent signs could be taken for Qt
    // place markers.
    c += QStringLiteral("pop3_uidl_format = %08Xu%08Xv\n");
    c += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n")
             .arg(d);
    // The "/./" marks where dovecot puts the chroot. For user "ann" the home is
    // <folder>/mail/./ann, so the process is locked into <folder>/mail and sees its home as /ann.
    // The path must lie under valid_chroot_dirs and match what maildir() returns. "%u" survives
    // arg() because no digit follows the percent sign.
    c += QStringLiteral("userdb {\n  driver = static\n  args = uid=dovenull gid=dovenull home=%1/mail/./%u\n}\n")
             .arg(d);
    // Without TLS this is empty and the two TLS ports are 0, which dovecot reads as a listener
    // that is switched off. The pop3s and imaps blocks can therefore stay in the config in both
    // cases.
    const QString tlsListener = options.tls ? QStringLiteral("    ssl = yes\n") : QString();
    c += QStringLiteral("service pop3-login {\n  inet_listener pop3 {\n    port = %1\n  }\n"
                        "  inet_listener pop3s {\n    port = %2\n%3  }\n}\n")
             .arg(server.pop3Port)
             .arg(server.pop3sPort)
             .arg(tlsListener);
    c += QStringLiteral("service imap-login {\n  inet_listener imap {\n    port = %1\n  }\n"
                        "  inet_listener imaps {\n    port = %2\n%3  }\n}\n")
             .arg(server.imapPort)
             .arg(server.imapsPort)
             .arg(tlsListener);
    // Login processes refuse root: they run as dovenull, chrooted (as root) into base_dir, so the
    // private 0700 folders above stay closed to them.
    return c.toUtf8();
}

// A completed TCP connect within 200 ms is enough; no greeting is read. It tells that somebody
// listens on the port, not who, so startOnce() looks at dovecot's log first.
bool dovecotListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

QByteArray MailCertificateFiles::authorityCertificate() const
{
    return readFile(authorityCertificatePath);
}

// The outcome of the first call is kept for the whole process, a failure included: once null, it
// stays null. The static owns the object, so callers must not delete it. call_once makes threads
// that arrive together wait for the one set of files.
const MailCertificateFiles *MailCertificateFiles::shared()
{
    static std::once_flag once;
    static std::unique_ptr<MailCertificateFiles> authority;
    std::call_once(once, [] {
        if (haveProgram(QStringLiteral("openssl")))
            authority = makeMailTestAuthority();
    });
    return authority.get();
}

DovecotServer::~DovecotServer()
{
    // Its master can wait five seconds for a process still starting (a log-in the test's last
    // connection woke) before it ends. Nothing reads the server after this, and its other processes
    // end with their master.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A polite stop gets one second, then a kill. The second wait lets the killed process be
    // collected before the QProcess member is destroyed.
    if (!m_process.waitForFinished(1000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// The path as the test sees it, from outside the chroot. It must agree with the home in
// dovecotConfig(), as startOnce() writes the messages here and dovecot looks for them there.
QString DovecotServer::maildir(const QString &user) const
{
    return folder + QStringLiteral("/mail/") + user;
}

QString DovecotServer::log() const
{
    return QString::fromUtf8(readFile(folder + QStringLiteral("/dovecot.log")));
}

// Certificates are required even when the options turn TLS off. Any failed attempt is repeated,
// not only one caused by a port, and each attempt gets a new folder and new ports.
std::unique_ptr<DovecotServer> DovecotServer::start(const QList<DovecotUser> &users, const DovecotOptions &options)
{
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    const QString program = QStringLiteral("/usr/sbin/dovecot");
    if (!ca || !QFile::exists(program))
        return nullptr;
    // A port chosen free can be taken by another test before dovecot binds it: try again with new ones.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto server = startOnce(users, options, program, *ca))
            return server;
    }
    return nullptr;
}

// The steps depend on each other: ports before the config that names them, mail before the change
// of owner, the users file and the config before the process. On an early return the unique_ptr
// destroys the server, which also stops a process already started.
std::unique_ptr<DovecotServer> DovecotServer::startOnce(const QList<DovecotUser> &users, const DovecotOptions &options,
    const QString &program, const MailCertificateFiles &ca)
{
    auto server = std::unique_ptr<DovecotServer>(new DovecotServer);
    // Short: dovecot's sockets live below it and socket paths are limited to 108 bytes.
    server->folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/dv")
        + QUuid::createUuid().toString(QUuid::Id128).left(6);
    QDir().mkpath(server->folder);
    const QList<quint16> ports = distinctFreeMailLoopbackPorts(4);
    if (ports.size() != 4)
        return nullptr;
    server->pop3Port = ports.at(0);
    server->imapPort = ports.at(1);
    // Four ports are taken in either case; without TLS the last two are dropped and 0 is stored,
    // which dovecotConfig() passes on.
    server->pop3sPort = options.tls ? ports.at(2) : 0;
    server->imapsPort = options.tls ? ports.at(3) : 0;
    QByteArray passwd;
    for (const DovecotUser &user : users) {
        // User "ann" with password "pw" becomes "ann:{PLAIN}pw::::::". The colon separates the
        // fields, so names and passwords here must not contain one.
        passwd += user.name.toUtf8() + ":{PLAIN}" + user.password.toUtf8() + "::::::\n";
        const QString home = server->maildir(user.name);
        QMap<QString, QList<QByteArray>> folders = user.folders;
        // The inbox joins the other folders under the empty key, so one loop writes them all. An
        // entry the test itself gave under the empty key is replaced by user.messages. The empty
        // key maps to the home itself, ".INBOX.Work" to a folder of that name inside it.
        folders.insert(QString(), user.messages);
        for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
            const QString box = folder.key().isEmpty() ? home : home + QLatin1Char('/') + folder.key();
            QDir().mkpath(box + QStringLiteral("/tmp"));
            QDir().mkpath(box + QStringLiteral("/new"));
            QDir().mkpath(box + QStringLiteral("/cur"));
            // Names sort in message order; dovecot numbers them by that order.
            for (int i = 0; i < folder.value().size(); ++i) {
                QByteArray text = folder.value().at(i);
                // Stored with bare line feeds, as is usual in a Maildir; dovecot sends CRLF on the
                // wire. A test that compares the file with its own text has to allow for that.
                text.replace("\r\n", "\n");
                // Message 3 becomes "1000003.M3P1.orvio:2,". Starting at 1000000 keeps the number
                // at seven digits, so sorting by text matches the order of the list. Nothing after
                // ":2," means no flags, so the message counts as unread.
                writeFile(QStringLiteral("%1/cur/%2.M%3P1.orvio:2,").arg(box).arg(1000000 + i).arg(i), text);
            }
        }
    }
    writeFile(server->folder + QStringLiteral("/users"), passwd);
    // Comes after all mail is written, because those files belong to the test's user at first and
    // the mail processes work as dovenull.
    runProcess(QStringLiteral("chown"),
        { QStringLiteral("-R"), QStringLiteral("dovenull:dovenull"), server->folder + QStringLiteral("/mail") });
    const QString config = server->folder + QStringLiteral("/dovecot.conf");
    writeFile(config, dovecotConfig(*server, ca, options));
    server->m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(server->m_process);
    // With -F dovecot stays in the foreground, so the QProcess is the master itself: its state
    // shows whether the server lives, and terminate() reaches it.
    server->m_process.start(program, { QStringLiteral("-F"), QStringLiteral("-c"), config });
    if (!server->m_process.waitForStarted(5000))
        return nullptr;
    // Dovecot logs "starting up" only once all its listeners are bound; a port answering before that may
    // belong to another test's server while dovecot is about to fail on it.
    const bool up = waitUntil(
        [&] {
            // True here means "settled", not "up": a process that has ended stops the wait at once
            // instead of using up the 15 seconds. The state is therefore looked at again below.
            // The log test stands before the connects, so no port is tried too early.
            return server->m_process.state() == QProcess::NotRunning
                || (server->log().contains(QStringLiteral(" starting up for ")) && dovecotListening(server->pop3Port) && dovecotListening(server->imapPort)
                    && (!options.tls || (dovecotListening(server->pop3sPort) && dovecotListening(server->imapsPort))));
        },
        15000);
    if (!up || server->m_process.state() == QProcess::NotRunning) {
        qWarning("dovecot did not start: %s %s", server->m_process.readAll().constData(), qPrintable(server->log()));
        return nullptr;
    }
    return server;
}

// Only the users of the first call count; later calls get the same server whatever list they pass.
// A failed start is kept as null and not tried again. The server runs with the default options, so
// with TLS.
DovecotServer *DovecotServer::shared(const QList<DovecotUser> &users)
{
    static std::once_flag once;
    static std::unique_ptr<DovecotServer> server;
    std::call_once(once, [&] {
        server = start(users);
        // Stopped before the program's home goes: without its folders dovecot takes 5 s and a kill to end.
        if (server)
            atTestProgramEnd([] { server.reset(); });
    });
    return server.get();
}

namespace {

bool mailutilsListening(quint16 port)
{
    return dovecotListening(port);
}

// Both daemons get this text and differ only in the two ports, so one function serves pop3d and
// imap4d.
QByteArray mailutilsConfig(const MailutilsServer &server, const MailCertificateFiles &ca, quint16 plainPort,
    quint16 tlsPort)
{
    const QString d = server.folder;
    QString c;
    c += QStringLiteral("logging { syslog false; };\n");
    c += QStringLiteral("virtdomain { passwd-dir \"%1/virt\"; };\n").arg(d);
    c += QStringLiteral("auth { authentication generic; authorization virtdomain; };\n");
    c += QStringLiteral("tls-file-checks { key-file none; cert-file none; ca-file none; };\n");
    // In the foreground each daemon remains the child that QProcess started, so its state and its
    // output can be followed.
    c += QStringLiteral("mode daemon;\nforeground true;\n");
    const QString tls = QStringLiteral("tls { ssl-certificate-file \"%1\"; ssl-key-file \"%2\"; };")
                            .arg(ca.serverCertificatePath, ca.serverKeyPath);
    // "ondemand" starts in plain text and lets the client ask for TLS; "connection" on the next
    // line expects TLS from the first byte.
    c += QStringLiteral("server 127.0.0.1:%1 { tls-mode ondemand; %2 };\n").arg(plainPort).arg(tls);
    c += QStringLiteral("server 127.0.0.1:%1 { tls-mode connection; %2 };\n").arg(tlsPort).arg(tls);
    return c.toUtf8();
}

// The messages as an mbox: "From " separators, body lines that start with "From " quoted.
QByteArray mailutilsMbox(const QList<QByteArray> &messages)
{
    QByteArray mbox;
    for (QByteArray message : messages) {
        message.replace("\r\n", "\n");
        mbox += "From orvio@example.org Thu Dec 17 10:00:00 2026\n";
        for (const QByteArray &line : message.split('\n')) {
            QByteArray l = line;
            // Leading ">" are skipped before the test, so a line that is already quoted gains one
            // more: "From x" becomes ">From x" and ">From x" becomes ">>From x". Taking one ">"
            // off then restores either line exactly.
            qsizetype quotes = 0;
            while (quotes < l.size() && l.at(quotes) == '>')
                ++quotes;
            if (l.mid(quotes).startsWith("From "))
                l.prepend('>');
            mbox += l + '\n';
        }
        // A blank line must stand before the next separator. A message that ends in a line feed
        // already yields one, because split() gives a last empty piece: "a\n" is written as
        // "a\n\n". "a" is written as "a\n" and gets its blank line here.
        if (!mbox.endsWith("\n\n"))
            mbox += '\n';
    }
    return mbox;
}

} // namespace

MailutilsServer::~MailutilsServer()
{
    for (QProcess *process : { &m_pop3d, &m_imap4d }) {
        if (process->state() != QProcess::NotRunning)
            stopProcess(*process);
    }
}

QString MailutilsServer::log() const
{
    return QString::fromUtf8(readFile(folder + QStringLiteral("/pop3d.log")) + readFile(folder + QStringLiteral("/imap4d.log")));
}

// Every attempt builds a new server with its own folder and ports, and the failed one is destroyed
// at the end of its round, which stops its daemons. Only daemons that start but do not come up
// lead to another round; missing ports, a failed hash or a program that cannot be launched end the
// call with null.
std::unique_ptr<MailutilsServer> MailutilsServer::start(const QList<DovecotUser> &users)
{
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    const QString pop3d = QStringLiteral("/usr/sbin/pop3d");
    const QString imap4d = QStringLiteral("/usr/sbin/imap4d");
    if (!ca || !QFile::exists(pop3d) || !QFile::exists(imap4d))
        return nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto server = std::unique_ptr<MailutilsServer>(new MailutilsServer);
        server->folder = freshFolder(QStringLiteral("mailutils"));
        const QList<quint16> ports = distinctFreeMailLoopbackPorts(4);
        if (ports.size() != 4)
            return nullptr;
        server->pop3Port = ports.at(0);
        server->pop3sPort = ports.at(1);
        server->imapPort = ports.at(2);
        server->imapsPort = ports.at(3);
        QDir().mkpath(server->folder + QStringLiteral("/virt"));
        QByteArray passwd;
        for (const DovecotUser &user : users) {
            const QString home = server->folder + QStringLiteral("/mail/") + user.name;
            QDir().mkpath(home);
            writeFile(home + QStringLiteral("/INBOX"), mailutilsMbox(user.messages));
            const ProcessResult hash
                = runProcess(QStringLiteral("openssl"), { QStringLiteral("passwd"), QStringLiteral("-6"), user.password });
            if (!hash.ok)
                return nullptr;
            // The fields follow the Unix passwd layout: for "ann" that is
            // "ann:<hash>:0:0:ann:<home>:/bin/sh". The hash is trimmed because openssl ends it
            // with a line feed, which would break the line in two.
            passwd += user.name.toUtf8() + ':' + hash.out.trimmed() + ":0:0:" + user.name.toUtf8() + ':'
                + home.toUtf8() + ":/bin/sh\n";
        }
        writeFile(server->folder + QStringLiteral("/virt/example.org"), passwd);
        const QString pop3Config = server->folder + QStringLiteral("/pop3d.conf");
        const QString imapConfig = server->folder + QStringLiteral("/imap4d.conf");
        writeFile(pop3Config, mailutilsConfig(*server, *ca, server->pop3Port, server->pop3sPort));
        writeFile(imapConfig, mailutilsConfig(*server, *ca, server->imapPort, server->imapsPort));
        server->m_pop3d.setStandardOutputFile(server->folder + QStringLiteral("/pop3d.log"));
        // Both output channels share one log file. The error channel is opened for appending, so
        // it does not truncate what the output channel wrote.
        server->m_pop3d.setStandardErrorFile(server->folder + QStringLiteral("/pop3d.log"), QIODevice::Append);
        server->m_imap4d.setStandardOutputFile(server->folder + QStringLiteral("/imap4d.log"));
        server->m_imap4d.setStandardErrorFile(server->folder + QStringLiteral("/imap4d.log"), QIODevice::Append);
        endWithTestProcess(server->m_pop3d);
        endWithTestProcess(server->m_imap4d);
        server->m_pop3d.start(pop3d, { QStringLiteral("--config-file=") + pop3Config });
        server->m_imap4d.start(imap4d, { QStringLiteral("--config-file=") + imapConfig });
        if (!server->m_pop3d.waitForStarted(5000) || !server->m_imap4d.waitForStarted(5000))
            return nullptr;
        const bool up = waitUntil(
            [&] {
                // As with dovecot, the wait also ends when either daemon dies, so both states are
                // checked again before the server is handed out.
                return server->m_pop3d.state() == QProcess::NotRunning
                    || server->m_imap4d.state() == QProcess::NotRunning
                    || (mailutilsListening(server->pop3Port) && mailutilsListening(server->pop3sPort)
                        && mailutilsListening(server->imapPort) && mailutilsListening(server->imapsPort));
            },
            15000);
        if (up && server->m_pop3d.state() == QProcess::Running && server->m_imap4d.state() == QProcess::Running)
            return server;
        qWarning("mailutils did not start: %s", qPrintable(server->log()));
    }
    return nullptr;
}

namespace {

// The whole lines at the start of pending (taken out of it), or all of it when lines are not asked for.
QList<QByteArray> takeRelayLines(QByteArray &pending, bool byLines)
{
    QList<QByteArray> lines;
    // Without line mode the bytes pass through as one piece, including an unfinished line that
    // line mode had left waiting. An empty buffer gives no piece.
    if (!byLines) {
        if (!pending.isEmpty())
            lines << pending;
        pending.clear();
        return lines;
    }
    qsizetype end = 0;
    // "A\r\nB" yields "A\r\n" and leaves "B" pending until its line feed arrives, so the callbacks
    // do not see half a line.
    while ((end = pending.indexOf('\n')) >= 0) {
        lines << pending.left(end + 1);
        pending.remove(0, end + 1);
    }
    return lines;
}

} // namespace

RecordingMailRelay::RecordingMailRelay(quint16 serverPort)
    : m_server(std::make_unique<QTcpServer>())
    , m_serverPort(serverPort)
{
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied.
        // Connections are numbered from 0 in the order they are taken.
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            const int connection = m_connections++;
            // The upstream socket is a child of the client socket and is deleted with it, so one
            // deleteLater() below clears up the pair.
            auto *server = new QTcpSocket(client);
            // Each direction of each connection has its own buffer. The lambdas share its
            // ownership, so it lives as long as the signal connections do.
            auto fromClient = std::make_shared<QByteArray>();
            auto fromServer = std::make_shared<QByteArray>();
            server->connectToHost(QHostAddress::LocalHost, m_serverPort);
            QObject::connect(client, &QTcpSocket::readyRead, server, [this, client, server, connection, fromClient] {
                const QByteArray bytes = client->readAll();
                // Recorded before any callback runs, so the capture also holds lines that
                // answerInstead keeps from the server. Bytes of all connections go into one buffer
                // in order of arrival.
                m_sent += bytes;
                *fromClient += bytes;
                for (const QByteArray &line : takeRelayLines(*fromClient, bool(answerInstead))) {
                    const QByteArray answer = answerInstead ? answerInstead(connection, line) : QByteArray();
                    // Null means "pass the line on". An empty but non-null array is an answer of
                    // no bytes: the line is swallowed and the client gets nothing.
                    if (answer.isNull())
                        server->write(line);
                    else
                        client->write(answer);
                }
            });
            QObject::connect(server, &QTcpSocket::readyRead, client, [this, client, server, connection, fromServer] {
                *fromServer += server->readAll();
                // The result is written as it is, so here an empty or null array drops the
                // server's line; this differs from answerInstead.
                for (const QByteArray &line : takeRelayLines(*fromServer, bool(rewriteFromServer)))
                    client->write(rewriteFromServer ? rewriteFromServer(connection, line) : line);
            });
            // A close on either side closes the other, and disconnectFromHost() first sends what
            // is still waiting to be written, so a last reply is not cut off.
            QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

quint16 RecordingMailRelay::port() const
{
    return m_server->serverPort();
}

// Without openssl the paths are empty and the other constructor returns early, which leaves
// isRunning() false.
SelfSignedTlsServer::SelfSignedTlsServer()
    : SelfSignedTlsServer(
        MailCertificateFiles::shared() ? MailCertificateFiles::shared()->selfSignedCertificatePath : QString(),
        MailCertificateFiles::shared() ? MailCertificateFiles::shared()->selfSignedKeyPath : QString())
{ }

SelfSignedTlsServer::SelfSignedTlsServer(const QString &certificatePath, const QString &keyPath)
{
    if (certificatePath.isEmpty())
        return;
    // The server takes a port of the kernel's choosing (no other server can hold it) and is up once
    // its own process listens there; an answer on a port picked beforehand may come from another
    // test's server.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_process);
    m_process.start(QStringLiteral("openssl"),
        { "s_server", "-quiet", "-accept", QStringLiteral("127.0.0.1:0"), "-cert", certificatePath, "-key", keyPath });
    if (!m_process.waitForStarted(5000))
        return;
    QList<quint16> ports;
    // A process that has ended also stops the wait, leaving the list empty. The port is looked up
    // by process id, since the kernel chose it and only the running process shows which one it is.
    waitUntil([&] {
        if (m_process.state() != QProcess::Running)
            return true;
        ports = loopbackPortsOf(m_process.processId());
        return !ports.isEmpty();
    });
    // Exactly one port is accepted: with more there would be no telling which one speaks TLS. In
    // the other cases m_port stays 0.
    if (m_process.state() == QProcess::Running && ports.size() == 1)
        m_port = ports.first();
    else
        qWarning("openssl s_server did not start: %s", m_process.readAll().constData());
}

SelfSignedTlsServer::~SelfSignedTlsServer()
{
    if (m_process.state() != QProcess::NotRunning)
        stopProcess(m_process);
}

} // namespace testsupport
