#pragma once

#include "MailTransport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

// The mail kit's POP3 client: a session over MailTransport with a current message (by its
// number, 1 the oldest) whose unique ID, size and header block it reads, and the retrieval of a
// whole message into a local file. Failures answer false and keep lastError()/lastReason().
// Events are virtual so that a client can take them.
class POP3Client
{
public:
    POP3Client();
    virtual ~POP3Client();
    POP3Client(const POP3Client &) = delete;
    POP3Client &operator=(const POP3Client &) = delete;

    void setMailServer(const QString &host) { m_transport.setServer(host); }
    QString mailServer() const { return m_transport.server(); }
    void setMailPort(int port) { m_transport.setPort(port); }
    int mailPort() const { return m_transport.port(); }
    void setUser(const QString &user) { m_transport.setUser(user); }
    QString user() const { return m_transport.user(); }
    void setPassword(const QString &password) { m_transport.setPassword(password); }
    QString password() const { return m_transport.password(); }
    // 0 (or 1): implicit TLS; 2: plain, upgraded with STLS when the server offers it (the password
    // then goes only over TLS); 3: no TLS.
    void setSSLStartMode(int mode)
    {
        using Security = MailTransport::Security;
        m_transport.setSecurity(mode == 2 ? Security::UpgradeWhenOffered
                : mode == 3               ? Security::None
                                          : Security::ImplicitTLS);
    }
    int SSLStartMode() const
    {
        switch (m_transport.security()) {
        case MailTransport::Security::UpgradeWhenOffered:
            return 2;
        case MailTransport::Security::None:
            return 3;
        default:
            return 0;
        }
    }
    // Whether the session runs over TLS (implicit or upgraded).
    bool isEncrypted() const { return m_transport.isEncrypted(); }
    // A call that sees no byte move for this long fails (isIdleTimedOut()) and drops the session.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_transport.setIdleTimeout(timeout); }
    std::chrono::milliseconds idleTimeout() const { return m_transport.idleTimeout(); }
    bool isIdleTimedOut() const { return lastErrorCode() == MailTransport::IdleTimeoutCode; }
    // The last failure was a server certificate that is not trusted.
    bool isCertificateRefused() const { return lastErrorCode() == MailTransport::CertificateNotTrustedCode; }
    // The last failure was an upgrade to TLS the server offered and did not complete (no log-in).
    bool isUpgradeRefused() const
    {
        return m_transport.security() == MailTransport::Security::UpgradeWhenOffered
            && lastErrorCode() == MailTransport::UpgradeRefusedCode;
    }

    bool connect();
    void disconnect();
    bool connected() const { return m_transport.isConnected(); }
    bool idle() const { return m_transport.isIdle(); }
    // From any thread: aborts the call in progress.
    void interrupt() { m_transport.interrupt(); }
    // Serves the calling thread's pending events.
    void doEvents();

    // STAT; -1 when it fails.
    int messageCount();
    void setMessageNumber(int number) { m_messageNumber = number; }
    int messageNumber() const { return m_messageNumber; }
    // UIDL / LIST of the current message; empty / -1 when it fails.
    QString messageUID();
    qint64 messageSize();
    // TOP n 0: the header block of the current message, kept as messageHeaders().
    bool retrieveHeaders();
    QByteArray messageHeaders() const { return m_headers; }
    // RETR n into the local file; the header block becomes messageHeaders().
    void setLocalFile(const QString &path) { m_localFile = path; }
    QString localFile() const { return m_localFile; }
    bool retrieve();
    // UIDL of every message, each reported through onMessageList().
    bool listMessageUIDs();

    QString lastError() const;
    int lastErrorCode() const { return m_transport.lastErrorCode(); }
    QString lastReason() const;

protected:
    virtual void onMessageList(int number, const QString &uid, int)
    {
        Q_UNUSED(number);
        Q_UNUSED(uid);
    }
    virtual void onStartTransfer(int direction) { Q_UNUSED(direction); }
    virtual void onTransfer(int direction, qint64 bytesTransferred)
    {
        Q_UNUSED(direction);
        Q_UNUSED(bytesTransferred);
    }
    virtual void onPITrail(int direction, const QString &line)
    {
        Q_UNUSED(direction);
        Q_UNUSED(line);
    }

private:
    bool fail(const QString &reason);

    MailTransport m_transport;
    int m_messageNumber = -1;
    QByteArray m_headers;
    QString m_localFile;
    QString m_ownError;
    QString m_ownReason;
};

} // namespace platform
