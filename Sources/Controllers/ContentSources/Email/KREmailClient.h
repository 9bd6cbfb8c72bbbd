#pragma once

#include "KREmailClientOperationQueue.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/MPBackgroundTask.h"
#include "foundation/MPInvocationGrabber.h"

#include <QtCore/QObject>

#include <optional>

class KREmailClient;
class KREmailClientWorker;
using KREmailClientPtr = std::shared_ptr<KREmailClient>;

// What an e-mail client tells, on the run loop of the thread that created it. Every call is
// optional; the first argument is always the client.
class KREmailClientDelegate
{
public:
    virtual ~KREmailClientDelegate() = default;
    virtual void emailClientDidUpdateEmailAccount(KREmailClient *) { }
    virtual void emailClientIdleStateDidChange(KREmailClient *) { }
    virtual void emailClientWillVerifyAccount(KREmailClient *) { }
    virtual void emailClientDidVerifyAccount(KREmailClient *) { }
    virtual void emailClientWillFetchEmailBoxes(KREmailClient *) { }
    virtual void emailClientDidFetchEmailBoxes(KREmailClient *, const QList<KREmailBoxBasePtr> &) { }
    virtual void emailClientWillFetchNumberOfMessagesInEmailBox(KREmailClient *, const KREmailBoxBasePtr &) { }
    virtual void emailClientDidFetchNumberOfMessagesInEmailBox(KREmailClient *, const KREmailBoxBasePtr &) { }
    virtual void emailClientWillFetchMessagesFromRange(
        KREmailClient *, const KREmailMessagesRange &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientDidFetchMessages(
        KREmailClient *, const QList<KREmailMessageBasePtr> &, const KREmailMessagesRange &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientWillSearchForMessagesWithCriteria(
        KREmailClient *, quint32, const QString &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientDidFindMessages(
        KREmailClient *, const QList<KREmailMessageBasePtr> &, quint32, const QString &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientWillFetchEmailMessageAdditionalInfo(KREmailClient *, const KREmailMessageBasePtr &) { }
    virtual void emailClientDidFetchEmailMessageAdditionalInfo(KREmailClient *, const KREmailMessageBasePtr &) { }
    virtual void emailClientWillFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) { }
    virtual void emailClientFetchingEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &, double, qint64) { }
    virtual void emailClientDidFetchEmailMessageBody(KREmailClient *, const KREmailMessageBasePtr &) { }
    virtual void emailClientWillFetchEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &)
    { }
    virtual void emailClientFetchingEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, double)
    { }
    virtual void emailClientDidFetchEmailMessage(
        KREmailClient *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &)
    { }
    // A null error: a request was refused by an invalid client.
    virtual void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &) { }
    // A null error: interrupted on request; -997: the application went to the background.
    virtual void emailClientDidInterruptWithError(KREmailClient *, const KRErrorPtr &) { }
    virtual void emailClientDidBecomeInvalid(KREmailClient *) { }
};

// The asynchronous client of one account. Requests return at once with an operation ID; an engine
// runs them one at a time, highest priority first, on a worker thread of the client's own with
// its own run loop, and the results come back as delegate calls on the creating thread. Every
// public call is made on the creating thread.
class KREmailClient : public MPBackgroundTask
{
public:
    static inline const QString OperationModeName = QStringLiteral("OperationMode");

    // Null for a null account.
    static KREmailClientPtr create(const KREmailAccountPtr &account);
    explicit KREmailClient(const KREmailAccountPtr &account);
    ~KREmailClient() override;
    KREmailClient(const KREmailClient &) = delete;
    KREmailClient &operator=(const KREmailClient &) = delete;

    // A new copy of the client's account.
    KREmailAccountBasePtr emailAccount() const;
    // New connection settings reset the worker; any change is told to the delegates.
    void setEmailAccount(const KREmailAccountPtr &account);

    // Each returns the new operation's ID, or null when nothing was queued.
    QString verifyAccount();
    // Nothing while the mailboxes are known or a listing is already queued or running.
    QString fetchEmailBoxes();
    QString fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box);
    QString fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box);
    QString searchForMessagesWithCriteria(quint32 criteria, const QString &text, const KREmailBoxBasePtr &box);
    QString fetchEmailMessageBody(const KREmailMessageBasePtr &message);
    QString fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message);
    QString fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &message);
    void disconnect();

    // Interrupts the running call and drops every queued one.
    void abort();
    void abortOperationWithID(const QString &ID);
    bool containsOperationWithID(const QString &ID) const;
    QString currentOperationID() const;
    // Final: the worker ends and every later request fails at once.
    void invalidate();

    bool isIdle() const { return m_idle; }
    bool isValid() const { return m_valid; }
    bool isVerificationRequired() const { return m_verificationRequired; }
    bool isServerSearchSupported() const { return m_serverSearchSupported; }
    KRErrorPtr lastError() const { return m_lastError; }
    QList<KREmailBoxBasePtr> emailBoxes() const { return m_emailBoxes; }
    // The messages of every mailbox whose count was fetched; nothing when none was.
    std::optional<quint64> numberOfMessages() const;

    void addDelegate(KREmailClientDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KREmailClientDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    void backgroundTaskDidEnterBackground() override;

private:
    friend class KREmailClientWorker;

    using GrabRequest = std::function<void(MPInvocationGrabber<KREmailClientProvider> &)>;
    QString scheduleRequest(const QString &name, qint64 priority, const GrabRequest &grab);
    KREmailClientOperationPtr scheduleInvocation(
        const KREmailClientOperation::InvocationPtr &invocation, qint64 priority, const QString &name = {});
    void queueWithoutID(const GrabRequest &grab);
    bool setupEmailClientProvider();
    void resetEmailClientProvider(bool notify = true);
    void sendInterrupt();
    void refuseRequest();

    void setIdle(bool idle);
    void onStartOperation() { setIdle(false); }
    // Only an operation that ran to success clears the need to verify.
    void onFinishOperation(bool succeeded);
    void onFinishOperationWithError(const KRErrorPtr &error);

    // Performed on the creating thread.
    void notifyDelegateIdleStateDidChange();
    void notifyDelegateWillVerify();
    void notifyDelegateDidVerify(const KREmailAccountBasePtr &verifiedAccount);
    void notifyDelegateWillFetchEmailBoxes();
    void notifyDelegateDidFetchEmailBoxes(const QList<KREmailBoxBasePtr> &boxes);
    void notifyDelegateWillFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box);
    void notifyDelegateDidFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box);
    void notifyDelegateWillFetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box);
    void notifyDelegateDidFetchMessages(
        const QList<KREmailMessageBasePtr> &messages, const KREmailMessagesRange &range, const KREmailBoxBasePtr &box);
    void notifyDelegateWillSearchForMessages(quint32 criteria, const QString &text, const KREmailBoxBasePtr &box);
    void notifyDelegateDidFindMessages(const QList<KREmailMessageBasePtr> &messages, quint32 criteria,
        const QString &text, const KREmailBoxBasePtr &box);
    void notifyDelegateWillFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message);
    void notifyDelegateDidFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message);
    void notifyDelegateWillFetchEmailMessageBody(const KREmailMessageBasePtr &message);
    void notifyDelegateFetchingEmailMessageBody(const KREmailMessageBasePtr &message, double progress, qint64 size);
    void notifyDelegateDidFetchEmailMessageBody(const KREmailMessageBasePtr &message);
    void notifyDelegateWillFetchEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    void notifyDelegateFetchingEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part, double progress);
    void notifyDelegateDidFetchEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    void notifyDelegateDidFailWithError(const KRErrorPtr &error);
    void notifyDelegateDidInterruptWithError(const KRErrorPtr &error);

    KREmailAccountBasePtr m_persistentEmailAccount;
    GBDelegateMultiplexer<KREmailClientDelegate> m_delegatesHolder;
    bool m_verificationRequired = true;
    QList<KREmailBoxBasePtr> m_emailBoxes;
    KRErrorPtr m_lastError;
    bool m_idle = true;
    bool m_valid = true;
    bool m_serverSearchSupported = false;
    // The worker's shared state: the engine, the queue and both proxies. Exists while a worker runs.
    std::shared_ptr<KREmailClientWorker> m_worker;
    std::shared_ptr<MPInvocationGrabber<KREmailClientProvider>> m_providerInvocationGrabber;
    // Context of the client's own delayed calls: they never run after the client is gone.
    std::unique_ptr<QObject> m_timerContext;
};
