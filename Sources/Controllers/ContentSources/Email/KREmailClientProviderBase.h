/*
 * Supplies the part of the provider interface that does not depend on a mail protocol, so that an
 * engine adds the real work and calls the protected notify methods as it goes. Those methods read
 * the pointer stored by setDelegate, which is atomic because the interface may change it while a
 * worker reports. The account is a plain member, so replacing it must not overlap with a read on
 * another thread.
 */
#pragma once

#include "KREmailClientProvider.h"

#include <atomic>

// What every engine shares: its account, its delegate and the notifications through which it
// reports, each sent on the calling (worker) thread.
class KREmailClientProviderBase : public KREmailClientProvider
{
public:
    // The account is kept as given, null included. No delegate is set yet, so notifications do
    // nothing until setDelegate is called.
    explicit KREmailClientProviderBase(const KREmailAccountBasePtr &account)
        : m_emailAccount(account)
    { }

    KREmailAccountBasePtr emailAccount() const override { return m_emailAccount; }
    // Swaps the stored account and nothing more; an engine that must react to new settings
    // overrides this.
    void setEmailAccount(const KREmailAccountBasePtr &account) override { m_emailAccount = account; }
    KREmailClientProviderDelegate *delegate() const override { return m_delegate; }
    // Null turns the notifications off. A notification that loaded the old pointer just before
    // still reaches the old delegate, as the store does not wait for it.
    void setDelegate(KREmailClientProviderDelegate *delegate) override { m_delegate = delegate; }
    // This default and the two below suit an engine without a lasting connection or server search;
    // others override them.
    bool isConnected() const override { return false; }
    bool isServerSearchSupported() const override { return false; }
    void disconnect() override { }

protected:
    void notifyDelegateWillVerify();
    void notifyDelegateDidVerify();
    void notifyDelegateWillFetchEmailBoxes();
    void notifyDelegateDidFetchEmailBoxes(const QList<KREmailBoxBasePtr> &boxes);
    void notifyDelegateWillFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box);
    void notifyDelegateDidFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box);
    void notifyDelegateWillFetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box);
    void notifyDelegateDidFetchMessages(
        const QList<KREmailMessageBasePtr> &messages, const KREmailMessagesRange &range, const KREmailBoxBasePtr &box);
    void notifyDelegateWillSearchForMessagesWithCriteria(
        quint32 criteria, const QString &text, const KREmailBoxBasePtr &box);
    void notifyDelegateDidFindMessages(const QList<KREmailMessageBasePtr> &messages, quint32 criteria,
        const QString &text, const KREmailBoxBasePtr &box);
    void notifyDelegateWillFetchEmailMessageBody(const KREmailMessageBasePtr &message);
    void notifyDelegateFetchingEmailMessageBody(const KREmailMessageBasePtr &message, double progress, qint64 size);
    void notifyDelegateDidFetchEmailMessageBody(const KREmailMessageBasePtr &message);
    void notifyDelegateWillFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message);
    void notifyDelegateDidFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message);
    void notifyDelegateWillFetchEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    void notifyDelegateFetchingEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part, double progress);
    void notifyDelegateDidFetchEmailMessage(
        const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part);
    void notifyDelegateDidFailWithError(const KRErrorPtr &error);
    void notifyDelegateDidInterruptWithError(const KRErrorPtr &error);

private:
    KREmailAccountBasePtr m_emailAccount;
    std::atomic<KREmailClientProviderDelegate *> m_delegate = nullptr;
};
