#pragma once

#include "GBPrinter.h"
#include "KRSearchCriteriaGroup.h"

#include "platform/Operation.h"

#include <atomic>

class KRPrintInfoSearchCriteriaOperation;

class KRPrintInfoSearchCriteriaOperationDelegate
{
public:
    virtual ~KRPrintInfoSearchCriteriaOperationDelegate() = default;
    // On the main thread; never for a cancelled operation.
    virtual void printInfoSearchCriteriaOperationDidFinish(KRPrintInfoSearchCriteriaOperation *operation) = 0;
};

// The hidden group of the words a printer's default everyday and photo settings offer. The
// printer is main-thread only, so the operation's turn in its queue hands the work to the main
// thread (without waiting there) instead of binding print infos to the printer on the queue's
// thread; one printer is worked out per turn of the main run loop.
class KRPrintInfoSearchCriteriaOperation : public platform::Operation
{
public:
    // None without a printer.
    static std::shared_ptr<KRPrintInfoSearchCriteriaOperation> create(const GBPrinter::Ptr &printer);
    explicit KRPrintInfoSearchCriteriaOperation(const GBPrinter::Ptr &printer)
        : m_printer(printer)
    { }

    const GBPrinter::Ptr &printer() const { return m_printer; }
    // Set on the main thread once the words are known.
    KRSearchCriteriaGroup::Ptr searchCriteriaGroup() const { return m_searchCriteriaGroup; }
    KRPrintInfoSearchCriteriaOperationDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintInfoSearchCriteriaOperationDelegate *delegate) { m_delegate = delegate; }

    void main() override;
    void notifyDelegateDidFinish();
    // The words have been worked out and reported, or the work was dropped.
    bool isDone() const { return m_done.load(); }

private:
    // On the main thread.
    void computeSearchCriteriaGroup();

    GBPrinter::Ptr m_printer;
    KRSearchCriteriaGroup::Ptr m_searchCriteriaGroup;
    KRPrintInfoSearchCriteriaOperationDelegate *m_delegate = nullptr;
    std::atomic<bool> m_done { false };
};
