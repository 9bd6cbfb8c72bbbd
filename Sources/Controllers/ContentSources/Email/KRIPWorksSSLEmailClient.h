#pragma once

#include "KREmailBoxBase.h"
#include "KREmailClientProvider.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageBodyPartBase.h"

#include <QtCore/QString>

#include <functional>

// A failure of a mail-kit client; raised and caught only inside this library.
struct KRIPWorksException
{
    QString name;
    QString reason;
};

// Bytes to transfer and the fraction done (0 to 1).
using KRIPWorksProgressBlock = std::function<void(qint64 bytesToTransfer, float fraction)>;

// What the protocol engine asks of a mail-kit client, IMAP or POP3. The kit's calls raise
// KRIPWorksException with a reason on failure and keep the server's last answer in lastError().
// There is no certificate acceptance hook: the kit checks the chain and the host name itself.
// SSL start modes: 0 implicit TLS, 2 plain upgraded when the server offers it, 3 no TLS.
class KRIPWorksSSLEmailClient
{
public:
    virtual ~KRIPWorksSSLEmailClient() = default;

    virtual QString password() const = 0;
    virtual void setPassword(const QString &password) = 0;
    virtual QString user() const = 0;
    virtual void setUser(const QString &user) = 0;
    virtual QString mailServer() const = 0;
    virtual void setMailServer(const QString &host) = 0;
    virtual qint32 mailPort() const = 0;
    virtual void setMailPort(qint32 port) = 0;
    virtual void doEvents() = 0;
    virtual bool connected() const = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    // From any thread.
    virtual void interrupt() = 0;
    virtual qint32 messageCount() = 0;
    virtual bool idle() const = 0;
    virtual QString lastError() const = 0;
    virtual qint32 lastErrorCode() const = 0;
    // The last failure was a server certificate that is not trusted (chain or name).
    virtual bool isCertificateRefused() const { return false; }
    // The last failure was an upgrade to TLS the server offered and did not complete.
    virtual bool isUpgradeRefused() const { return false; }
    virtual qint32 SSLStartMode() const = 0;
    virtual void setSSLStartMode(qint32 mode) = 0;
    virtual void listMailboxes() = 0;
    virtual QString mailbox() const = 0;
    virtual void setMailbox(const QString &mailbox) = 0;
    virtual void selectMailbox() = 0;
    virtual qint32 mailboxListCount() const = 0;
    virtual QString mailboxListFlags(qint32 index) const = 0;
    virtual QString mailboxListName(qint32 index) const = 0;
    virtual QString mailboxListSeparator(qint32 index) const = 0;

    virtual QList<KREmailMessageBasePtr> fetchEmailMessagesFromRange(
        const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
        = 0;
    virtual KREmailMessageBodyPartBasePtr fetchEmailMessageBody(
        const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress)
        = 0;
    virtual void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part,
        const KRIPWorksProgressBlock &progress)
        = 0;
    virtual QList<KREmailMessageBasePtr> searchForMessagesWithCriteria(
        quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
        = 0;
    virtual void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) = 0;
    virtual void markEmailMessageAsSeen(const KREmailMessageBasePtr &message) = 0;
};
