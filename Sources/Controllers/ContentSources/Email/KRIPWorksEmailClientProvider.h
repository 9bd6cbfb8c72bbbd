#pragma once

#include "KREmailClientProviderBase.h"
#include "KRIPWorksSSLEmailClient.h"

#include "platform/Scheduler.h"

#include <atomic>
#include <memory>

// The protocol engine over the mail kit: one kit client (IMAP or POP3) for a copy of the account,
// driven one synchronous call at a time on the e-mail client's worker thread. Kit failures become
// errors of the e-mail client domain.
class KRIPWorksEmailClientProvider : public KREmailClientProviderBase
{
public:
    // Verification's connection time-out.
    static constexpr std::chrono::milliseconds ConnectionTimeout { 65000 };

    explicit KRIPWorksEmailClientProvider(const KREmailAccountBasePtr &account);
    ~KRIPWorksEmailClientProvider() override;

    // Makes this the engine of every e-mail client made from now on (done at start-up).
    static void install();

    // Kit clients by protocol; "POP3" is built in, others are added by their clients.
    using EmailClientMaker = std::function<std::shared_ptr<KRIPWorksSSLEmailClient>()>;
    static void registerEmailClientClass(const QString &protocol, EmailClientMaker maker);

    std::shared_ptr<KRIPWorksSSLEmailClient> emailClient() const { return m_emailClient; }
    bool isInterrupted() const { return m_interrupted.load(); }

    bool isConnected() const override;
    bool isServerSearchSupported() const override;
    void verifyAccount() override;
    void interrupt() override;
    void disconnect() override;
    void fetchEmailBoxes() override;
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) override;
    void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override;
    void searchForMessagesWithCriteria(quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) override;
    void fetchEmailMessageBody(const KREmailMessageBasePtr &message) override;
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override;
    void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) override;
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &message) override;

    // The error a server text stands for, whatever the code; null when the text names none.
    static KRErrorPtr emailClientErrorWithCode(qint32 code, const QString &description);

private:
    void connect();
    void setupEmailClient();
    void configureEmailClient();
    void configureEmailClientWithForm(const QString &form);
    void notifyFailure(const KRErrorPtr &error);
    KRErrorPtr lastEmailClientErrorWithException(const KRIPWorksException &exception);
    KRErrorPtr lastEmailClientError();
    bool emailBoxCanBeSelected(qint32 index) const;
    void onFinishOperationWithError(const KRErrorPtr &error);
    void scheduleTimeoutTimer();
    void resetTimeoutTimer();
    KRIPWorksSSLEmailClient &requireEmailClient();
    void selectEmailBox(const KREmailBoxBasePtr &box);
    void reconnectForFreshCount(const KREmailBoxBasePtr &box);
    // The common frame of the message operations: run the steps guarded, finish, report.
    void runOperation(const std::function<void()> &steps, const std::function<void()> &didReport);

    std::shared_ptr<KRIPWorksSSLEmailClient> m_emailClient;
    std::atomic<bool> m_interrupted = false;
    platform::Scheduler::TimerId m_timeoutTimer = 0;
};
