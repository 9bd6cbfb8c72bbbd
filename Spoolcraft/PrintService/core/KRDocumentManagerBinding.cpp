/*
 * Keeps the replaceable factory for document manager bindings behind a mutex, in a slot separate
 * from that of KRDocumentManager, though both share one error domain string.
 */
#include "KRDocumentManagerBinding.h"

#include <mutex>
#include <utility>

namespace {

std::mutex factoryMutex;
KRDocumentManagerBinding::Factory installedFactory;

} // namespace

const QString KRDocumentManagerBinding::ErrorDomain = QStringLiteral("KRDocumentManagerErrorDomain");

KRDocumentManagerBinding::Factory KRDocumentManagerBinding::setFactory(Factory factory)
{
    std::lock_guard lock(factoryMutex);
    // Storing the new factory and taking the old one happen under one lock, so concurrent callers
    // cannot both receive the same old factory.
    return std::exchange(installedFactory, std::move(factory));
}

std::shared_ptr<KRDocumentManagerBinding> KRDocumentManagerBinding::create(
    const QList<KRDocumentInfoBindingPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    Factory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedFactory;
    }
    return factory ? factory(documentInfos, printInfo) : nullptr;
}
