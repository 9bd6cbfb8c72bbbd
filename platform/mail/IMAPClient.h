#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QFile;
class QSslSocket;

namespace platform {

// The mail kit's IMAP client: one logged-in session over implicit TLS (the chain checked against
// the system's authorities and MailTransport's added ones, the host name checked), over a plain
// connection upgraded with STARTTLS (checked the same way) when the server offers it, or without
// TLS.
// Calls block; while they wait they turn the calling thread's event loop, so its timers and queued
// calls (an interrupt, a time-out) are served. Failures answer false and keep the server's last
// answer (lastError()) and a reason (lastReason()). Responses are read with their "{n}" literals;
// fetched contents are never marked read (BODY.PEEK). Events are virtual so that a client can
// take them.
class IMAPClient
{
public:
    // Directions of the protocol trail and of transfers.
    enum Direction { FromClient = 0, FromServer = 1 };

    IMAPClient();
    virtual ~IMAPClient();
    // Starts reading the system's trusted authorities on a background thread, once per process, so
    // that the first TLS connection does not wait for it. Cheap to call again; the future ends
    // once they are read.
    static QFuture<void> readTrustedAuthoritiesAhead();
    IMAPClient(const IMAPClient &) = delete;
    IMAPClient &operator=(const IMAPClient &) = delete;

    void setMailServer(const QString &host) { m_host = host; }
    QString mailServer() const { return m_host; }
    void setMailPort(int port) { m_port = port; }
    int mailPort() const { return m_port; }
    void setUser(const QString &user) { m_user = user; }
    QString user() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }
    // 0 (or 1): implicit TLS; 2: plain, upgraded with STARTTLS when the server offers it (the
    // password then goes only over TLS: a refused upgrade ends the session); 3: no TLS.
    void setSSLStartMode(int mode) { m_sslStartMode = mode == 1 ? 0 : std::clamp(mode, 0, 3); }
    int SSLStartMode() const { return m_sslStartMode; }
    // Whether the session runs over TLS (implicit or upgraded).
    bool isEncrypted() const;
    // The last failure was a server certificate that is not trusted.
    bool isCertificateRefused() const { return m_lastErrorCode == CertificateRefused; }
    // The last failure was a STARTTLS the server offered and then refused (no log-in).
    bool isUpgradeRefused() const { return m_lastErrorCode == UpgradeRefused; }
    // A call that sees no byte move either way for this long (connecting included) fails with
    // IdleTimedOut and closes the session; measured on the platform scheduler's clock.
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }
    bool isIdleTimedOut() const { return m_lastErrorCode == IdleTimedOut; }

    // Opens the connection and logs in (LOGIN, user name and password as quoted strings or literals).
    bool connect();
    // Closes the connection; a LOGOUT is sent but not waited for.
    void disconnect();
    bool connected() const { return m_connected; }
    bool idle() const { return !m_busy.load(); }
    // From any thread: aborts the call in progress; the session is closed.
    void interrupt();
    // Serves the calling thread's pending events.
    void doEvents();

    // The mailbox to select, or the pattern to list; the name as the server lists it.
    void setMailbox(const QString &mailbox) { m_mailbox = mailbox; }
    QString mailbox() const { return m_mailbox; }
    // LIST "" <mailbox>.
    bool listMailboxes();
    int mailboxListCount() const { return int(m_mailboxes.size()); }
    QString mailboxListFlags(int index) const;
    QString mailboxListName(int index) const;
    QString mailboxListSeparator(int index) const;
    // SELECT <mailbox>; messageCount() is its EXISTS count, kept up to date by the EXISTS and
    // EXPUNGE reports of later commands.
    bool selectMailbox();
    int messageCount() const { return m_messageCount; }
    // The mailbox the session has selected; empty before a SELECT succeeds and once the session ends.
    QString selectedMailbox() const { return m_selectedMailbox; }
    // NOOP: the server reports what changed in the selected mailbox (its count among them).
    bool noop();

    // Whether the message set holds UIDs (UID FETCH, UID SEARCH, UID STORE) or sequence numbers.
    void setUIDMode(bool on) { m_uidMode = on; }
    bool UIDMode() const { return m_uidMode; }
    // Numbers, ranges ("a:b") and "*" joined by ","; anything else is refused when used.
    void setMessageSet(const QString &set) { m_messageSet = set; }
    QString messageSet() const { return m_messageSet; }

    // FETCH <set> (UID FLAGS INTERNALDATE ENVELOPE BODYSTRUCTURE): one entry per message.
    bool fetchMessageInfo();
    int messageInfoCount() const { return int(m_infos.size()); }
    // The UID in UID mode, else the sequence number.
    QString messageInfoMessageId(int index) const;
    QString messageInfoFlags(int index) const;
    // The Date header's text, else the internal date in the same form.
    QString messageInfoDate(int index) const;
    QString messageInfoFrom(int index) const;
    QString messageInfoSubject(int index) const;

    // BODY.PEEK[HEADER] of the first message of the set.
    bool fetchMessageHeaders();
    QByteArray messageHeaders() const { return m_headers; }
    // Where fetched contents are written, decoded from their transfer encoding.
    void setLocalFile(const QString &path) { m_localFile = path; }
    QString localFile() const { return m_localFile; }
    // BODY.PEEK[TEXT] of the first message of the set, decoded by the message's header.
    bool fetchMessageText();
    // BODY.PEEK[<part>] of the first message of the set, decoded by the part's MIME header.
    bool fetchMessagePart(const QString &partID);
    // BODY.PEEK[] of the first message of the set: the whole message as sent, undecoded.
    bool fetchWholeMessage();

    // SEARCH in the selected mailbox (UID SEARCH in UID mode). The criteria may hold literals
    // ("{n}" and CR LF, then n octets); non-ASCII criteria are sent with CHARSET UTF-8. The matches
    // are one message-info entry whose ID is their list joined by "," (no entry when none match).
    bool searchMessages(const QByteArray &criteria);
    // STORE <set> +FLAGS (<flags>).
    bool addMessageFlags(const QString &flags);
    // One command of the caller's (a tag is put in front); it may hold literals as above.
    bool sendCommand(const QByteArray &command);

    QString lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastReason() const { return m_lastReason; }

    enum ErrorCode {
        NoError = 0,
        ConnectionFailed = 1,
        ServerRefused = 2, // a NO or BAD answer
        ProtocolError = 3,
        Interrupted = 4,
        InvalidArgument = 5,
        WriteFailed = 6,
        NotConnected = 7,
        CertificateRefused = 8, // the server's certificate (chain or name) is not trusted
        UpgradeRefused = 9, // STARTTLS offered, then refused
        IdleTimedOut = 10, // nothing moved for the idle time-out
    };

    // The text as an IMAP astring: a quoted string with "\" and the quote escaped, or a literal
    // ("{n}" CR LF and the octets) when it holds bytes a quoted string cannot. Null when it holds
    // CR, LF or NUL and literals are not allowed.
    static QByteArray astring(const QString &text, bool allowLiteral);

    struct Response;
    struct Value;

protected:
    // Every line sent or received; the password never, a literal's octets only when they are kept.
    virtual void onPITrail(int direction, const QString &line)
    {
        Q_UNUSED(direction);
        Q_UNUSED(line);
    }
    // The content of a fetched body section: its start, the octets received so far with the new
    // piece, its end.
    virtual void onStartTransfer(int direction) { Q_UNUSED(direction); }
    virtual void onTransfer(int direction, qint64 bytesTransferred, int, const QByteArray &text)
    {
        Q_UNUSED(direction);
        Q_UNUSED(bytesTransferred);
        Q_UNUSED(text);
    }
    virtual void onEndTransfer(int direction) { Q_UNUSED(direction); }

private:
    struct MailboxEntry
    {
        QString flags, name, separator;
    };
    struct InfoEntry
    {
        QString id, flags, date, from, subject;
    };
    using UntaggedHandler = std::function<void(const Value &response)>;

    bool fail(int code, const QString &reason, const QString &serverText = {});
    bool requireConnection();
    bool checkMessageSet();
    QByteArray command(const QByteArray &verb) const;
    bool run(const QByteArray &command, const UntaggedHandler &handler, const QString &trailText = {});
    bool fetchBodySection(const QString &section, const QString &headerSection);
    bool waitForBytes();
    void touch();
    // Fails and closes the session when nothing has moved for the idle time-out.
    bool idleTimeoutReached();
    bool readResponse(Response &response);
    bool readLine(QByteArray &line);
    bool writeBytes(const QByteArray &bytes);
    void closeSession();
    bool waitUntilConnected(bool encrypted);
    bool upgradeWhenOffered();

    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_password;
    int m_sslStartMode = 0;
    bool m_connected = false;
    std::atomic<bool> m_busy = false;
    std::atomic<bool> m_interruptRequested = false;
    std::chrono::milliseconds m_idleTimeout;
    qint64 m_lastActivityMs = 0;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_input;
    int m_tagCounter = 0;
    // The body section whose literal goes to the local file while a fetch runs, decoded.
    QByteArray m_sinkSection;
    QString m_sinkEncoding;
    QFile *m_sinkFile = nullptr;
    // Set while the kit reads a section's header for itself: no transfer events.
    bool m_quietTransfers = false;
    bool m_sinkSeen = false;

    QString m_mailbox;
    QString m_selectedMailbox;
    QList<MailboxEntry> m_mailboxes;
    int m_messageCount = 0;
    bool m_uidMode = false;
    QString m_messageSet;
    QList<InfoEntry> m_infos;
    QByteArray m_headers;
    QString m_localFile;

    QString m_lastError;
    int m_lastErrorCode = 0;
    QString m_lastReason;
};

} // namespace platform
