#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <memory>

namespace testsupport {

// A certificate authority of the tests (made with the openssl command line once per binary): a
// server certificate for 127.0.0.1 and localhost signed by it, and a self-signed one for refusals.
class MailCertificateFiles
{
public:
    // Null when openssl is missing or fails.
    static const MailCertificateFiles *shared();

    QString folder;
    QString authorityCertificatePath;
    QString serverCertificatePath;
    QString serverKeyPath;
    QString selfSignedCertificatePath;
    QString selfSignedKeyPath;
    // Signed by the authority for "mail.example.org" only.
    QString otherNameCertificatePath;
    QByteArray authorityCertificate() const;
};

// One mailbox of the mail server: a user, its password and its messages (whole .eml texts).
struct DovecotUser
{
    QString name;
    QString password;
    QList<QByteArray> messages;
    // Further folders: the Maildir++ folder name (".INBOX.Work", modified UTF-7 for other letters)
    // and its messages.
    QMap<QString, QList<QByteArray>> folders;
};

// How a private dovecot is set up beyond its users.
struct DovecotOptions
{
    // With TLS: the TLS ports, and the upgrade (STLS, STARTTLS) offered on the plain ones. Without:
    // plain ports only, no upgrade offered.
    bool tls = true;
    // The server's certificate and key; empty for the authority's certificate for 127.0.0.1.
    QString certificatePath;
    QString keyPath;
};

// A private dovecot on loopback: POP3 and IMAP, each with a TLS port (the test authority's
// certificate) and a plain one that offers the upgrade to TLS, passwd-file users with Maildir
// folders. Its log names each log-in and whether it came over TLS.
class DovecotServer
{
public:
    ~DovecotServer();

    // Started once per test binary with the users; null when dovecot cannot start.
    static DovecotServer *shared(const QList<DovecotUser> &users);
    // A new private server of its own (the caller owns it).
    static std::unique_ptr<DovecotServer> start(const QList<DovecotUser> &users, const DovecotOptions &options = {});

    quint16 pop3Port = 0;
    quint16 pop3sPort = 0;
    quint16 imapPort = 0;
    quint16 imapsPort = 0;
    QString folder;
    // The Maildir of a user ("cur" and "new" hold one file per message).
    QString maildir(const QString &user) const;
    QString log() const;

private:
    static std::unique_ptr<DovecotServer> startOnce(const QList<DovecotUser> &users, const DovecotOptions &options,
        const QString &program, const MailCertificateFiles &ca);

    QProcess m_process;
};

// A private GNU mailutils pop3d and imap4d on loopback, each in daemon mode on a plain port that
// offers the upgrade to TLS (the test authority's certificate) and on an implicit TLS port. Users
// are those of a virtual domain: each logs in as "name@example.org" with its password; its messages
// form an mbox inbox. pop3d greets with an APOP timestamp and has no APOP secret for any user.
class MailutilsServer
{
public:
    ~MailutilsServer();
    // Null when mailutils is not installed or does not start.
    static std::unique_ptr<MailutilsServer> start(const QList<DovecotUser> &users);
    static QString loginName(const QString &user) { return user + QStringLiteral("@example.org"); }

    quint16 pop3Port = 0;
    quint16 pop3sPort = 0;
    quint16 imapPort = 0;
    quint16 imapsPort = 0;
    QString folder;
    // What the two daemons logged.
    QString log() const;

private:
    QProcess m_pop3d;
    QProcess m_imap4d;
};

// openssl s_server on loopback with the self-signed certificate (a TLS peer no client may trust),
// or with another certificate and key of the authority's.
class SelfSignedTlsServer
{
public:
    SelfSignedTlsServer();
    SelfSignedTlsServer(const QString &certificatePath, const QString &keyPath);
    ~SelfSignedTlsServer();
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A loopback relay to a server port that keeps every byte the client sent: what a capture on the
// wire would show. It runs on the thread that made it (the mail kits turn that thread's events).
class RecordingMailRelay : public QObject
{
public:
    explicit RecordingMailRelay(quint16 serverPort);
    quint16 port() const;
    QByteArray sentByClient() const { return m_sent; }
    int connectionCount() const { return m_connections; }

    // Set, the relay passes text by whole lines (CRLF kept) and may change it. A client line for
    // which answerInstead gives bytes goes no further: those bytes go back to the client as the
    // server's answer. rewriteFromServer gives what the client gets of a server line. Both get the
    // number of the connection (0 the first).
    std::function<QByteArray(int connection, const QByteArray &line)> answerInstead;
    std::function<QByteArray(int connection, const QByteArray &line)> rewriteFromServer;

private:
    std::unique_ptr<QTcpServer> m_server;
    quint16 m_serverPort;
    QByteArray m_sent;
    int m_connections = 0;
};

// A free loopback TCP port (one that was free a moment ago).
quint16 freeMailLoopbackPort();
// `count` loopback ports, free a moment ago and all different.
QList<quint16> distinctFreeMailLoopbackPorts(int count);

} // namespace testsupport
