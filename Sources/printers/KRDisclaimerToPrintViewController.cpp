/*
 * Holds one maker function for the whole process behind a mutex, calls it to create a disclaimer
 * for a given printer, and passes the user's answer on to the screen's delegate.
 */
#include "KRDisclaimerToPrintViewController.h"

#include <mutex>

namespace {

struct DisclaimerToPrintMakerSlot
{
    std::mutex mutex;
    KRDisclaimerToPrintViewController::Maker maker;
};

DisclaimerToPrintMakerSlot &disclaimerToPrintMakerSlot()
{
    // Constructed on first use, so a maker registered during another source file's static
    // initialisation still finds a ready slot.
    static DisclaimerToPrintMakerSlot slot;
    return slot;
}

} // namespace

void KRDisclaimerToPrintViewController::setMaker(Maker maker)
{
    auto &slot = disclaimerToPrintMakerSlot();
    std::lock_guard lock(slot.mutex);
    slot.maker = std::move(maker);
}

std::shared_ptr<KRDisclaimerToPrintViewController> KRDisclaimerToPrintViewController::disclaimerWithMSVPrinter(
    const GBPrinter::Ptr &printer)
{
    // Copied under the lock but called after its release, so a maker that itself calls setMaker
    // does not deadlock on the non-recursive mutex.
    Maker maker;
    {
        auto &slot = disclaimerToPrintMakerSlot();
        std::lock_guard lock(slot.mutex);
        maker = slot.maker;
    }
    return printer && maker ? maker(printer) : nullptr;
}

KRDisclaimerToPrintViewController::KRDisclaimerToPrintViewController(const GBPrinter::Ptr &printer)
    : m_printer(printer)
{
}

KRDisclaimerToPrintViewController::~KRDisclaimerToPrintViewController() = default;

void KRDisclaimerToPrintViewController::notifyShouldCancel()
{
    // The delegate is a plain pointer that this screen does not own, so it must outlive the screen
    // or be reset to null.
    if (m_delegate)
        m_delegate->disclaimerToPrintViewControllerShouldCancel(this);
}

void KRDisclaimerToPrintViewController::notifyWantsToPrint()
{
    if (m_delegate)
        m_delegate->disclaimerToPrintViewControllerWantsToPrint(this);
}
