#pragma once

#include "KREmailAccountBase.h"
#include "KREmailBoxBase.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageBodyPartBase.h"

#include "foundation/KRError.h"

#include <functional>

class KREmailClientProvider;
using KREmailClientProviderPtr = std::shared_ptr<KREmailClientProvider>;

// A range of message positions in a mailbox.
struct KREmailMessagesRange
{
    quint64 location = 0;
    quint64 length = 0;
    bool operator==(const KREmailMessagesRange &) const = default;
};

// What an engine reports to its client, on the thread that runs the operation. Every call is
// optional; the first argument is always the engine.
class KREmailClientProviderDelegate
{
public:
    virtual ~KREmailClientProviderDelegate() = default;
    virtual void emailClientProviderWillVerifyAccount(KREmailClientProvider *) { }
    virtual void emailClientProviderDidVerifyAccount(KREmailClientProvider *) { }
    virtual void emailClientProviderWillFetchEmailBoxes(KREmailClientProvider *) { }
    virtual void emailClientProviderDidFetchEmailBoxes(KREmailClientProvider *, const QList<KREmailBoxBasePtr> &) { }
    virtual void emailClientProviderWillFetchNumberOfMessagesInEmailBox(
        KREmailClientProvider *, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderDidFetchNumberOfMessagesInEmailBox(
        KREmailClientProvider *, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderWillFetchMessagesFromRange(
        KREmailClientProvider *, const KREmailMessagesRange &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderDidFetchMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &,
        const KREmailMessagesRange &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderWillSearchForMessagesWithCriteria(
        KREmailClientProvider *, quint32, const QString &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderDidFindMessages(KREmailClientProvider *, const QList<KREmailMessageBasePtr> &,
        quint32, const QString &, const KREmailBoxBasePtr &)
    { }
    virtual void emailClientProviderWillFetchEmailMessageAdditionalInfo(
        KREmailClientProvider *, const KREmailMessageBasePtr &)
    { }
    virtual void emailClientProviderDidFetchEmailMessageAdditionalInfo(
        KREmailClientProvider *, const KREmailMessageBasePtr &)
    { }
    virtual void emailClientProviderWillFetchEmailMessageBody(KREmailClientProvider *, const KREmailMessageBasePtr &) {
    }
    virtual void emailClientProviderFetchingEmailMessageBody(
        KREmailClientProvider *, const KREmailMessageBasePtr &, double, qint64)
    { }
    virtual void emailClientProviderDidFetchEmailMessageBody(KREmailClientProvider *, const KREmailMessageBasePtr &) { }
    virtual void emailClientProviderWillFetchEmailMessage(
        KREmailClientProvider *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &)
    { }
    virtual void emailClientProviderFetchingEmailMessage(
        KREmailClientProvider *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &, double)
    { }
    virtual void emailClientProviderDidFetchEmailMessage(
        KREmailClientProvider *, const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &)
    { }
    virtual void emailClientProviderDidFailWithError(KREmailClientProvider *, const KRErrorPtr &) { }
    virtual void emailClientProviderDidInterruptWithError(KREmailClientProvider *, const KRErrorPtr &) { }
};

// The protocol engine behind an e-mail client. Its operations run one at a time, to their end, on
// the client's worker thread; each sends its "will" notification, then its results, and ends with
// exactly one of its "did" notification, a failure or an interruption. interrupt() arrives on the
// worker while an operation runs (the engine lets the worker's run loop turn while it waits).
class KREmailClientProvider : public std::enable_shared_from_this<KREmailClientProvider>
{
public:
    // Makes the engine for an account; the mail-kit engine installs it at start-up.
    using Factory = std::function<KREmailClientProviderPtr(const KREmailAccountBasePtr &)>;
    static void setProviderFactory(Factory factory);
    // Null when no engine is installed or the account is null.
    static KREmailClientProviderPtr emailClientProviderWithEmailAccount(const KREmailAccountBasePtr &account);

    virtual ~KREmailClientProvider() = default;

    virtual KREmailAccountBasePtr emailAccount() const = 0;
    virtual void setEmailAccount(const KREmailAccountBasePtr &account) = 0;
    virtual KREmailClientProviderDelegate *delegate() const = 0;
    virtual void setDelegate(KREmailClientProviderDelegate *delegate) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isServerSearchSupported() const = 0;

    virtual void verifyAccount() = 0;
    virtual void interrupt() = 0;
    virtual void disconnect() = 0;
    virtual void fetchEmailBoxes() = 0;
    virtual void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) = 0;
    virtual void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) = 0;
    virtual void searchForMessagesWithCriteria(quint32 criteria, const QString &text, const KREmailBoxBasePtr &box) = 0;
    virtual void fetchEmailMessageBody(const KREmailMessageBasePtr &message) = 0;
    virtual void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) = 0;
    virtual void fetchEmailMessage(const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) = 0;
    virtual void markEmailMessageAsSeen(const KREmailMessageBasePtr &message) = 0;
};
