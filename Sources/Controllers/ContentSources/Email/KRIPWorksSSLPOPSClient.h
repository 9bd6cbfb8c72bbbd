/*
 * Fits a callback-driven POP3 component to the interface shared by the email clients. Account,
 * connection and error members forward straight to the POP3 base, while mailbox selection, search
 * and flagging are empty or give fixed answers. Listing and transfer results come in through the
 * protected on... overrides, so a fetch and its callbacks share the private state: the unique ID
 * table and the progress counters.
 */
#pragma once

#include "KRIPWorksSSLEmailClient.h"

#include "platform/Scheduler.h"
#include "platform/mail/POP3Client.h"

#include <QtCore/QHash>

#include <memory>

// The POP3 client of the protocol engine: one mailbox named after the inbox title, messages
// listed by number with their headers and known by their unique IDs, a whole message downloaded
// and decoded at a time. It never deletes or changes messages on the server.
class KRIPWorksSSLPOPSClient : public platform::POP3Client, public KRIPWorksSSLEmailClient
{
public:
    // Cannot clash with a real message number, since POP3 numbers messages from 1.
    static constexpr qint32 NotFound = -1;

    KRIPWorksSSLPOPSClient();
    ~KRIPWorksSSLPOPSClient() override;

    // The POP3Client:: prefix in these forwards is needed: an unqualified call would resolve to
    // the override itself and recurse without end.
    QString password() const override { return POP3Client::password(); }
    void setPassword(const QString &v) override { POP3Client::setPassword(v); }
    QString user() const override { return POP3Client::user(); }
    void setUser(const QString &v) override { POP3Client::setUser(v); }
    QString mailServer() const override { return POP3Client::mailServer(); }
    void setMailServer(const QString &v) override { POP3Client::setMailServer(v); }
    qint32 mailPort() const override { return POP3Client::mailPort(); }
    void setMailPort(qint32 v) override { POP3Client::setMailPort(v); }
    void doEvents() override { POP3Client::doEvents(); }
    bool connected() const override { return POP3Client::connected(); }
    void connect() override;
    void disconnect() override { POP3Client::disconnect(); }
    void interrupt() override;
    qint32 messageCount() override;
    bool idle() const override { return POP3Client::idle(); }
    QString lastError() const override { return POP3Client::lastError(); }
    qint32 lastErrorCode() const override { return POP3Client::lastErrorCode(); }
    bool isCertificateRefused() const override { return POP3Client::isCertificateRefused(); }
    bool isUpgradeRefused() const override { return POP3Client::isUpgradeRefused(); }
    qint32 SSLStartMode() const override { return POP3Client::SSLStartMode(); }
    void setSSLStartMode(qint32 v) override { POP3Client::setSSLStartMode(v); }

    // POP3 offers a single maildrop and no folder commands, so there is nothing to list or select,
    // and a name passed to setMailbox is ignored.
    void listMailboxes() override { }
    QString mailbox() const override;
    void setMailbox(const QString &) override { }
    void selectMailbox() override { }
    // Fixed at one entry; mailboxListName does not check its index and gives the same name for any
    // value.
    qint32 mailboxListCount() const override { return 1; }
    QString mailboxListFlags(qint32) const override { return {}; }
    QString mailboxListName(qint32) const override { return mailbox(); }
    QString mailboxListSeparator(qint32) const override { return {}; }

    QList<KREmailMessageBasePtr> fetchEmailMessagesFromRange(
        const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override;
    KREmailMessageBodyPartBasePtr fetchEmailMessageBody(
        const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress) override;
    // Leaves the given part untouched; content is obtained through fetchEmailMessageBody instead.
    void fetchEmailMessage(
        const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, const KRIPWorksProgressBlock &) override
    { }
    QList<KREmailMessageBasePtr> searchForMessagesWithCriteria(
        quint32, const QString &, const KREmailBoxBasePtr &) override
    {
        // An empty list here means that no search was made, not that no message matches.
        return {};
    }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }

    // Message number of a unique ID (made current), or NotFound; the first looks the table up
    // again after a fresh listing.
    qint32 messageIndexWithUID(const QString &uid);
    qint32 messageIndexWithUIDNoFetch(const QString &uid);
    void fetchMessageUIDs();

protected:
    void onMessageList(int number, const QString &uid, int) override;
    void onStartTransfer(int direction) override;
    void onTransfer(int direction, qint64 bytesTransferred) override;

private:
    // Control does not come back from this call, so code placed after it on the same path is not
    // reached.
    [[noreturn]] void raiseKitFailure();
    void setupProgressTrackingWithBlock(const KRIPWorksProgressBlock &block, qint64 bytesToTransfer);
    void invalidateProgressTracking();
    void updateProgressWithTransferredBytes(qint64 bytes);
    void notifyProgress();

    // Unique ID to message number. POP3 numbers hold only within one session, whereas unique IDs
    // persist across sessions, so entries must not be relied on after a reconnect without a new
    // listing.
    QHash<QString, qint32> m_messageUIDs;
    KRIPWorksProgressBlock m_progressBlock;
    // Owned by the client and destroyed with it.
    std::unique_ptr<platform::Timer> m_progressTimer;
    float m_percentDone = 0;
    qint64 m_bytesToTransfer = 0;
    qint64 m_bytesTransferred = 0;
};
