/*
 * Declares a mail client that is both the platform's IMAP engine and the application's email
 * client interface, so one object holds the connection and serves the mail operations. Plain
 * settings and state queries go straight to the engine, while connecting, listing, fetching and
 * searching are operations of this class. The engine reports back through the protected callbacks.
 * Mailbox, response data and progress fields belong to the one object, so its operations share
 * state.
 */
#pragma once

#include "KRIMAPBodyStructure.h"
#include "KRIPWorksIMAPEmailMessageBodyPart.h"
#include "KRIPWorksSSLEmailClient.h"

#include "platform/Scheduler.h"
#include "platform/mail/IMAPClient.h"

#include <memory>
#include <optional>

// The IMAP client of the protocol engine: messages listed by sequence number and known by UID,
// part trees from BODYSTRUCTURE, parts downloaded into files of the private temporary folder,
// server search and the \Seen flag. Fetching never marks a message read; nothing is sent, moved or
// deleted.
class KRIPWorksSSLIMAPSClient : public platform::IMAPClient, public KRIPWorksSSLEmailClient
{
public:
    // Search criteria codes.
    enum Criteria : quint32 { SenderCriteria = 0, RecipientCriteria = 1, SubjectCriteria = 2, AllCriteria = 3 };

    KRIPWorksSSLIMAPSClient();
    ~KRIPWorksSSLIMAPSClient() override;

    // The IMAPClient:: qualifier in these forwarders is essential: an unqualified password() would
    // find this override again and recurse without end. Where both bases declare the same name,
    // the override also gives callers one unambiguous function.
    QString password() const override { return IMAPClient::password(); }
    void setPassword(const QString &v) override { IMAPClient::setPassword(v); }
    QString user() const override { return IMAPClient::user(); }
    void setUser(const QString &v) override { IMAPClient::setUser(v); }
    QString mailServer() const override { return IMAPClient::mailServer(); }
    void setMailServer(const QString &v) override { IMAPClient::setMailServer(v); }
    qint32 mailPort() const override { return IMAPClient::mailPort(); }
    void setMailPort(qint32 v) override { IMAPClient::setMailPort(v); }
    void doEvents() override { IMAPClient::doEvents(); }
    bool connected() const override { return IMAPClient::connected(); }
    void connect() override;
    void disconnect() override { IMAPClient::disconnect(); }
    void interrupt() override;
    qint32 messageCount() override { return IMAPClient::messageCount(); }
    bool idle() const override { return IMAPClient::idle(); }
    QString lastError() const override { return IMAPClient::lastError(); }
    qint32 lastErrorCode() const override { return IMAPClient::lastErrorCode(); }
    bool isCertificateRefused() const override { return IMAPClient::isCertificateRefused(); }
    bool isUpgradeRefused() const override { return IMAPClient::isUpgradeRefused(); }
    qint32 SSLStartMode() const override { return IMAPClient::SSLStartMode(); }
    void setSSLStartMode(qint32 v) override { IMAPClient::setSSLStartMode(v); }
    void listMailboxes() override;
    QString mailbox() const override { return IMAPClient::mailbox(); }
    void setMailbox(const QString &v) override { IMAPClient::setMailbox(v); }
    void selectMailbox() override;
    qint32 mailboxListCount() const override { return IMAPClient::mailboxListCount(); }
    QString mailboxListFlags(qint32 i) const override { return IMAPClient::mailboxListFlags(i); }
    QString mailboxListName(qint32 i) const override { return IMAPClient::mailboxListName(i); }
    QString mailboxListSeparator(qint32 i) const override { return IMAPClient::mailboxListSeparator(i); }

    QList<KREmailMessageBasePtr> fetchEmailMessagesFromRange(
        const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override;
    // The body from the whole message, for a message whose structure cannot be used.
    void expandEmbeddedMessages(const KREmailMessageBodyPartBasePtr &body);
    KREmailMessageBodyPartBasePtr fetchWholeEmailMessageBody(
        const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress);
    KREmailMessageBodyPartBasePtr fetchEmailMessageBody(
        const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress) override;
    void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part,
        const KRIPWorksProgressBlock &progress) override;
    // The code arrives as a plain quint32, not as Criteria, so values outside 0 to 3 are possible;
    // criteriaForString() answers those with nullopt, which must be checked before the key is
    // used.
    QList<KREmailMessageBasePtr> searchForMessagesWithCriteria(
        quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) override;
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override;
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &message) override;

    void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    QList<KREmailMessageBasePtr> fetchMessagesWithUIDs(const QStringList &UIDs, const KREmailBoxBasePtr &box);
    // Takes no message or range, so the result depends on what has been set on the client
    // beforehand; the same holds for fetchMessageBodyStructure().
    QStringList fetchUIDs();
    KRIMAPBodyStructurePtr fetchMessageBodyStructure();
    KREmailMessageBodyPartBasePtr initializeEmailMessageBody(const KREmailMessageBasePtr &message);
    // Static, so it works from the given structure without this client's connection or transfer
    // state; the structure has to be fetched first. The overload above needs only the message and
    // runs on a client instance.
    static KRIPWorksIMAPEmailMessageBodyPartPtr initializeEmailMessageBody(
        const KREmailMessageBasePtr &message, const KRIMAPBodyStructurePtr &structure);
    static void setupBodyPart(
        const KRIPWorksIMAPEmailMessageBodyPartPtr &part, const KRIMAPBodyStructurePtr &structure);
    void fetchEmailMessageBodyHeaders(const KREmailMessageBasePtr &message);
    // In IMAP a part is addressed by its position in the tree: "1.2" is the second child of the
    // first part, which is why the ID is a string and not a number.
    QString fetchMessagePartHeadersString(const QString &partID);
    static bool shouldFetcheEmailMessageBodyPart(const KREmailMessageBodyPartBasePtr &part);
    // In the private temporary folder, named by server, user, mailbox, UID and part.
    QString generateFilePathForMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) const;

    // The search key for a criteria code and a text; nullopt for an unknown code. A text with CR or
    // LF raises: it could end the command.
    static std::optional<QByteArray> criteriaForString(quint32 criteria, const QString &text);
    // One helper for each Criteria code. They return a plain QByteArray with no way to signal an
    // unknown code, so that case has to be settled in criteriaForString() before one of them is
    // chosen.
    static QByteArray fromCriteriaForString(const QString &text);
    static QByteArray toCriteriaForString(const QString &text);
    static QByteArray subjectCriteriaForString(const QString &text);
    static QByteArray allCriteriaForString(const QString &text);

protected:
    void onPITrail(int direction, const QString &line) override;
    void onStartTransfer(int direction) override;
    void onTransfer(int direction, qint64 bytesTransferred, int, const QByteArray &text) override;
    void onEndTransfer(int direction) override;

private:
    // [[noreturn]] lets callers omit a return after it. The body must throw on every path, since
    // returning from such a function is undefined behaviour.
    [[noreturn]] void raiseKitFailure();
    void setupProgressTrackingWithBlock(const KRIPWorksProgressBlock &block, qint64 bytesToTransfer);
    void invalidateProgressTracking();
    void updateProgressWithTransferredBytes(qint64 bytes);
    void notifyProgress();

    // nullopt and an empty string are different states here, so test for a value before reading;
    // value() on nullopt throws.
    std::optional<QString> m_responseData;
    std::optional<QString> m_transferData;
    KRIPWorksProgressBlock m_progressBlock;
    // Owned by the client: a null pointer means there is no timer, and destroying the client
    // destroys it.
    std::unique_ptr<platform::Timer> m_progressTimer;
    float m_percentDone = 0;
    qint64 m_bytesToTransfer = 0;
    qint64 m_bytesTransferred = 0;
    qint64 m_currentBytesToTransfer = 0;
    qint64 m_currentBytesTransferred = 0;
};
