/*
 * Keeps the registered sign-in factory and link handler in one slot shared by the whole process
 * and guarded by a mutex. Callers copy the function under the lock and run it after the lock is
 * released. A callback may therefore register or query again without blocking on the mutex, which
 * is not recursive.
 */
#include "KRActivationManagerViewController.h"

#include <mutex>

namespace {
struct ActivationFactorySlot
{
    std::mutex mutex;
    KRActivationManagerViewController::Factory factory;
    std::function<bool(const QUrl &)> urlHandler;
};

ActivationFactorySlot &activationFactorySlot()
{
    // Created on first use, so registration works even during static initialisation; the language
    // makes this first creation thread-safe.
    static ActivationFactorySlot slot;
    return slot;
}
} // namespace

std::shared_ptr<KRActivationManagerViewController> KRActivationManagerViewController::activationViewController()
{
    Factory factory;
    {
        auto &slot = activationFactorySlot();
        std::lock_guard lock(slot.mutex);
        factory = slot.factory;
    }
    return factory ? factory() : nullptr;
}

bool KRActivationManagerViewController::isActivationAvailable()
{
    auto &slot = activationFactorySlot();
    std::lock_guard lock(slot.mutex);
    // The answer holds only for this moment: the factory can be unregistered before
    // activationViewController runs, so its result still needs a null check.
    return bool(slot.factory);
}

void KRActivationManagerViewController::setActivationViewControllerFactory(Factory factory)
{
    auto &slot = activationFactorySlot();
    std::lock_guard lock(slot.mutex);
    slot.factory = std::move(factory);
}

bool KRActivationManagerViewController::handleActivationWithURL(const QUrl &url)
{
    std::function<bool(const QUrl &)> handler;
    {
        auto &slot = activationFactorySlot();
        std::lock_guard lock(slot.mutex);
        handler = slot.urlHandler;
    }
    // With no handler registered the link counts as not taken.
    return handler && handler(url);
}

void KRActivationManagerViewController::setActivationURLHandler(std::function<bool(const QUrl &)> handler)
{
    auto &slot = activationFactorySlot();
    std::lock_guard lock(slot.mutex);
    slot.urlHandler = std::move(handler);
}

void KRActivationManagerViewController::notifyDelegatesWillClose()
{
    m_delegates.makeDelegatesPerform(&KRActivationManagerViewControllerDelegate::activationManagerWillClose, this);
}
