/*
 * Makes information screens through a replaceable factory kept in one process-wide slot, guarded
 * by a mutex so that create() and setFactory() may run on different threads.
 */
#include "GBInformationViewController.h"

#include <mutex>

namespace {

struct InformationScreenFactorySlot
{
    std::mutex mutex;
    GBInformationViewController::Factory factory;
};

InformationScreenFactorySlot &informationScreenFactorySlot()
{
    // Built on first use, so the slot exists however early setFactory() is called.
    static InformationScreenFactorySlot slot;
    return slot;
}

} // namespace

std::shared_ptr<GBInformationViewController> GBInformationViewController::create()
{
    auto &slot = informationScreenFactorySlot();
    GBInformationViewController::Factory factory;
    {
        // The factory is copied under the lock and called outside it: std::mutex is not recursive,
        // so a factory that itself called create() or setFactory() would otherwise deadlock.
        std::lock_guard lock(slot.mutex);
        factory = slot.factory;
    }
    // An empty factory and one that answers null both end in the plain screen.
    if (factory)
        if (auto screen = factory())
            return screen;
    return std::make_shared<GBInformationViewController>();
}

void GBInformationViewController::setFactory(Factory factory)
{
    auto &slot = informationScreenFactorySlot();
    std::lock_guard lock(slot.mutex);
    slot.factory = std::move(factory);
}
