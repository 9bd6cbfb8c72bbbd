/*
 * Hands out e-mail providers through one process-wide factory and passes a provider's progress on
 * to its delegate. The factory has to be installed with setProviderFactory before a lookup by
 * account can give anything but null, and both sides reach it under the same mutex. The notify
 * methods share one pattern: load the atomic delegate pointer, and if it is set call the matching
 * delegate method at once on the calling thread, with this provider as the first argument. Nothing
 * is queued or stored, so a notification sent while no delegate is set is lost.
 */
#include "KREmailClientProviderBase.h"

#include <mutex>

namespace {

// A local static is built on the first call, and the language makes that first call thread-safe,
// so the mutex is ready even for code that installs a factory during static initialisation.
std::mutex &providerFactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared object itself, so a caller must hold providerFactoryMutex()
// for as long as it reads or assigns through it.
KREmailClientProvider::Factory &providerFactory()
{
    static KREmailClientProvider::Factory factory;
    return factory;
}

} // namespace

void KREmailClientProvider::setProviderFactory(Factory factory)
{
    std::lock_guard lock(providerFactoryMutex());
    providerFactory() = std::move(factory);
}

KREmailClientProviderPtr KREmailClientProvider::emailClientProviderWithEmailAccount(
    const KREmailAccountBasePtr &account)
{
    if (!account)
        return nullptr;
    // The factory is copied under the lock and called after the lock is released. The mutex is not
    // recursive, so a factory that itself asked for a provider or installed another factory would
    // deadlock if it were called inside the block.
    Factory factory;
    {
        std::lock_guard lock(providerFactoryMutex());
        factory = providerFactory();
    }
    // Null means either no account or no factory installed; the caller can't tell the two apart
    // from the result.
    return factory ? factory(account) : nullptr;
}

void KREmailClientProviderBase::notifyDelegateWillVerify()
{
    // The pointer is loaded once into a local, so the test and the call use the same value even if
    // another thread stores null in between. The delegate is not owned: it has to stay alive until
    // a call already under way returns. The other notify methods depend on the same two points.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillVerifyAccount(this);
}

void KREmailClientProviderBase::notifyDelegateDidVerify()
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidVerifyAccount(this);
}

void KREmailClientProviderBase::notifyDelegateWillFetchEmailBoxes()
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchEmailBoxes(this);
}

void KREmailClientProviderBase::notifyDelegateDidFetchEmailBoxes(const QList<KREmailBoxBasePtr> &boxes)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchEmailBoxes(this, boxes);
}

void KREmailClientProviderBase::notifyDelegateWillFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchNumberOfMessagesInEmailBox(this, box);
}

void KREmailClientProviderBase::notifyDelegateDidFetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchNumberOfMessagesInEmailBox(this, box);
}

void KREmailClientProviderBase::notifyDelegateWillFetchMessagesFromRange(
    const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchMessagesFromRange(this, range, box);
}

void KREmailClientProviderBase::notifyDelegateDidFetchMessages(
    const QList<KREmailMessageBasePtr> &messages, const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    // The range and box of the request travel with the messages, so the delegate can match an
    // answer to what was asked.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchMessages(this, messages, range, box);
}

void KREmailClientProviderBase::notifyDelegateWillSearchForMessagesWithCriteria(
    quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillSearchForMessagesWithCriteria(this, criteria, text, box);
}

void KREmailClientProviderBase::notifyDelegateDidFindMessages(
    const QList<KREmailMessageBasePtr> &messages, quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    // Criteria, text and box are handed back with the result, which lets a delegate recognise the
    // answer to a search it has since replaced.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFindMessages(this, messages, criteria, text, box);
}

void KREmailClientProviderBase::notifyDelegateWillFetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchEmailMessageBody(this, message);
}

void KREmailClientProviderBase::notifyDelegateFetchingEmailMessageBody(
    const KREmailMessageBasePtr &message, double progress, qint64 size)
{
    // Progress and size go through as the engine gives them, with no clamping or scaling.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderFetchingEmailMessageBody(this, message, progress, size);
}

void KREmailClientProviderBase::notifyDelegateDidFetchEmailMessageBody(const KREmailMessageBasePtr &message)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchEmailMessageBody(this, message);
}

void KREmailClientProviderBase::notifyDelegateWillFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchEmailMessageAdditionalInfo(this, message);
}

void KREmailClientProviderBase::notifyDelegateDidFetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchEmailMessageAdditionalInfo(this, message);
}

void KREmailClientProviderBase::notifyDelegateWillFetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderWillFetchEmailMessage(this, message, part);
}

void KREmailClientProviderBase::notifyDelegateFetchingEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part, double progress)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderFetchingEmailMessage(this, message, part, progress);
}

void KREmailClientProviderBase::notifyDelegateDidFetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFetchEmailMessage(this, message, part);
}

void KREmailClientProviderBase::notifyDelegateDidFailWithError(const KRErrorPtr &error)
{
    // Only reports: the delegate stays set and the connection is left alone, so any clean-up after
    // an error belongs to the engine.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidFailWithError(this, error);
}

void KREmailClientProviderBase::notifyDelegateDidInterruptWithError(const KRErrorPtr &error)
{
    // Differs from the failure notification only in the delegate method that receives the error.
    if (KREmailClientProviderDelegate *target = m_delegate.load())
        target->emailClientProviderDidInterruptWithError(this, error);
}
