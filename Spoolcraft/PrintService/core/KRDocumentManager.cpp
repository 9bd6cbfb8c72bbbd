/*
 * Keeps one process-wide factory behind a mutex and makes document managers through it, answering
 * null while none is installed.
 */
#include "KRDocumentManager.h"

#include <mutex>

namespace {

std::mutex factoryMutex;
KRDocumentManager::Factory installedFactory;

} // namespace

const QString KRDocumentManager::ErrorDomain = QStringLiteral("KRDocumentManagerErrorDomain");

void KRDocumentManager::setFactory(Factory factory)
{
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}

std::shared_ptr<KRDocumentManager> KRDocumentManager::create(
    const QList<KRDocumentInfoPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    Factory factory;
    {
        // Only the copy is made under the lock; the factory runs after it is released, so it may
        // call setFactory or create without deadlocking.
        std::lock_guard lock(factoryMutex);
        factory = installedFactory;
    }
    return factory ? factory(documentInfos, printInfo) : nullptr;
}
