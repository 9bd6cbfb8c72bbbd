/*
 * Unites the search keywords of the default everyday and photo print infos, each bound to the
 * printer first, into one hidden criteria group. main() only posts that work to the main thread,
 * so its return does not mean the group exists; isDone() turns true after the delegate call, or
 * early when the operation was cancelled.
 */
#include "KRPrintInfoSearchCriteriaOperation.h"

#include "platform/RunLoop.h"

std::shared_ptr<KRPrintInfoSearchCriteriaOperation> KRPrintInfoSearchCriteriaOperation::create(
    const GBPrinter::Ptr &printer)
{
    return printer ? std::make_shared<KRPrintInfoSearchCriteriaOperation>(printer) : nullptr;
}

void KRPrintInfoSearchCriteriaOperation::main()
{
    if (isCancelled()) {
        m_done = true;
        return;
    }
    // shared_from_this() needs an operation owned by a shared_ptr, and the captured copy keeps it
    // alive until the block has run.
    auto self = std::static_pointer_cast<KRPrintInfoSearchCriteriaOperation>(shared_from_this());
    platform::performOnMainThread([self] {
        if (!self->isCancelled()) {
            self->computeSearchCriteriaGroup();
            self->notifyDelegateDidFinish();
        }
        self->m_done = true;
    });
}

void KRPrintInfoSearchCriteriaOperation::computeSearchCriteriaGroup()
{
    QSet<QString> words;
    for (const GBPrintInfo::Ptr &info :
        { GBPrintInfo::defaultEverydayProfilePrintInfo(), GBPrintInfo::defaultPhotoProfilePrintInfo() }) {
        info->setPrinter(m_printer);
        words.unite(info->searchKeywords());
        if (isCancelled())
            return;
    }
    auto group = std::make_shared<KRSearchCriteriaGroup>(QStringList(words.cbegin(), words.cend()));
    group->setHidden(true);
    m_searchCriteriaGroup = group;
}

void KRPrintInfoSearchCriteriaOperation::notifyDelegateDidFinish()
{
    if (isCancelled() || !m_searchCriteriaGroup || !m_delegate)
        return;
    m_delegate->printInfoSearchCriteriaOperationDidFinish(this);
}
