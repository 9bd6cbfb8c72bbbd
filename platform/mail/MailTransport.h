#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// The mail kit's connection to a POP3 server: one logged-in session over implicit TLS
// (the chain checked against the system's authorities and the added ones, the host name checked),
// over a plain connection upgraded with STLS (checked the same way) when the server offers
// it, or without TLS, and raw commands over it. Where the server offered the upgrade the password
// is sent only once it succeeded. The log-in is SASL where the server lists a mechanism, else
// USER/PASS, and APOP only where the server lists neither. Calls block; while they wait they turn the calling
// thread's event loop, so timers and queued calls of that thread (an interrupt, a time-out) are
// served. Failures keep the server's last answer and a reason text.
class MailTransport
{
public:
    MailTransport();
    ~MailTransport();
    MailTransport(const MailTransport &) = delete;
    MailTransport &operator=(const MailTransport &) = delete;

    void setServer(const QString &host) { m_host = host; }
    QString server() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    void setUser(const QString &user) { m_user = user; }
    QString user() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }
    enum class Security { ImplicitTLS, UpgradeWhenOffered, None };
    void setSecurity(Security security) { m_security = security; }
    Security security() const { return m_security; }
    // Whether the session in use runs over TLS (implicit or upgraded).
    bool isEncrypted() const { return m_encrypted; }
    // How long a call waits with no byte moving either way (connecting included) before it fails
    // with IdleTimeoutCode and drops the session; measured on the platform scheduler's clock.
    static constexpr std::chrono::milliseconds DefaultIdleTimeout { 90000 };
    // The most of one answer kept in memory (a header block, a list of message ids); longer
    // answers fail the call. Messages go to files and are not held to it.
    static constexpr qint64 MaximumKeptAnswer = qint64(32) * 1024 * 1024;
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }
    // The reason given for a server that went silent, shared by the kit's clients.
    static QString idleTimeoutReason(std::chrono::milliseconds timeout);

    // The protocol trail: every line sent (direction 1) and received (0); the password never.
    std::function<void(int direction, const QByteArray &line)> trailHandler;
    // Bytes of a command's answer received so far.
    std::function<void()> startTransferHandler;
    std::function<void(qint64 received)> transferHandler;

    // Opens the connection and logs in.
    bool connect();
    // Closes the connection (politely when it is still usable).
    void disconnect();
    bool isConnected() const { return m_connected; }
    bool isIdle() const { return !m_busy.load(); }
    // Aborts the call in progress (from any thread); does nothing when idle.
    void interrupt();

    // Sends one command. A multi-line answer's body (unstuffed, without its terminator) goes to
    // body, or to the file at bodyPath when that is set. statusLine gets the first answer line.
    bool command(const QByteArray &command, bool multiline, QByteArray *statusLine = nullptr,
        QByteArray *body = nullptr, const QString &bodyPath = {});

    // The code of a failure because the server's certificate was not trusted (chain or name).
    static const int CertificateNotTrustedCode;
    // The code of a failure because the server offered the upgrade to TLS and did not complete it
    // (refused it, or offered it only once the session had gone on without it): not logged in.
    static const int UpgradeRefusedCode;
    // The code of a failure because the server sent nothing for the idle time-out.
    static const int IdleTimeoutCode;
    // The server's last answer line and the transport's code of the last failure (0 after success).
    QString lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; }
    // Why the last call failed, for people.
    QString lastReason() const { return m_lastReason; }

    struct Private;

private:
    // USER/PASS on a new session for a server that lists no SASL mechanism; APOP only where it
    // lists neither. By value: the session's own copies change with the connection.
    bool logIn(QList<QByteArray> capabilities, QByteArray greeting);
    static QByteArray apopTimestamp(const QByteArray &greeting);
    bool perform(
        const QByteArray &command, bool multiline, QByteArray *statusLine, QByteArray *body, const QString &bodyPath);

    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_password;
    Security m_security = Security::ImplicitTLS;
    std::chrono::milliseconds m_idleTimeout = DefaultIdleTimeout;
    bool m_connected = false;
    bool m_encrypted = false;
    // While connecting without the upgrade, after a server that did not offer it.
    bool m_plainSession = false;
    // The session logs in with its own commands, not curl's.
    bool m_logInByHand = false;
    std::atomic<bool> m_busy = false;
    std::atomic<bool> m_interruptRequested = false;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QString m_lastReason;
    std::unique_ptr<Private> d;
};

} // namespace platform
