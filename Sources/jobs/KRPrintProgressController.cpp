/*
 * Keeps one process-wide flag that both forms of presentAnimated() raise and dismissAnimated()
 * lowers; nothing is drawn here, and the arguments, completions included, are left unused.
 */
#include "KRPrintProgressController.h"

#include <atomic>

namespace {

std::atomic<bool> &printProgressActiveFlag()
{
    // A static inside a function is built on first use, so it is ready even for callers during
    // static initialisation, and being atomic it can be read from another thread.
    static std::atomic<bool> active { false };
    return active;
}

} // namespace

KRPrintProgressController::KRPrintProgressController(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
{
    Q_UNUSED(documentInfos);
    Q_UNUSED(printInfo);
}

KRPrintProgressController::~KRPrintProgressController() = default;

bool KRPrintProgressController::isActive()
{
    return printProgressActiveFlag();
}

void KRPrintProgressController::setIsActive(bool active)
{
    printProgressActiveFlag() = active;
}

void KRPrintProgressController::presentAnimated(bool animated, std::function<void()> completion)
{
    Q_UNUSED(animated);
    Q_UNUSED(completion);
    setIsActive(true);
}

void KRPrintProgressController::presentAnimated(
    bool animated, platform::ui::ViewController *fromController, std::function<void()> completion)
{
    Q_UNUSED(animated);
    Q_UNUSED(fromController);
    Q_UNUSED(completion);
    setIsActive(true);
}

void KRPrintProgressController::dismissAnimated(bool animated, std::function<void()> completion)
{
    Q_UNUSED(animated);
    Q_UNUSED(completion);
    setIsActive(false);
}
