/*
 * Connects the printing core to the local printer-info loader. Static initialisation puts the
 * adapter's factory into the shared bindings and registers the SNMP service with the browsing
 * thread. An adapter then wraps one loader, passes requests to it and relays its answers on the
 * main run loop.
 */
#include "GBLocalPrinterInfoLoaderBindingAdapter.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/RunLoop.h"

namespace {

// The cloud printer provider reads printers' cloud IDs through this library's loader, and the
// browsing thread's SNMP service lives as long as that thread's loop.
const bool registeredLocalPrinterInfoLoaderBinding = [] {
    KRPrinterCPServiceProviderBindings::shared().statusProviderForPrinter
        = &GBLocalPrinterInfoLoaderBindingAdapter::statusProviderForPrinter;
    GBPrintersManager::registerBrowsingThreadService(
        [](platform::RunLoop *runLoop, const QString &mode) {
            GBSNMPService::defaultService()->scheduleInRunLoop(runLoop, mode);
        },
        [](platform::RunLoop *runLoop, const QString &mode) {
            GBSNMPService::defaultService()->removeFromRunLoop(runLoop, mode);
        });
    return true;
}();

} // namespace

std::shared_ptr<GBLocalPrinterInfoLoaderBinding> GBLocalPrinterInfoLoaderBindingAdapter::statusProviderForPrinter(
    const GBPrinter::Ptr &printer)
{
    // A null printer or a missing loader ends in null here, because the constructor needs a loader
    // it can dereference.
    auto loader = printer ? GBStatusLoaderBase::statusProviderForPrinter<GBLocalPrinterInfoLoader>(*printer) : nullptr;
    return loader ? std::make_shared<GBLocalPrinterInfoLoaderBindingAdapter>(std::move(loader)) : nullptr;
}

GBLocalPrinterInfoLoaderBindingAdapter::GBLocalPrinterInfoLoaderBindingAdapter(
    std::shared_ptr<GBLocalPrinterInfoLoader> loader)
    : m_loader(std::move(loader))
{
    m_loader->setDelegate(this);
    m_loader->setDelegateQueue(platform::RunLoop::main());
}

GBLocalPrinterInfoLoaderBindingAdapter::~GBLocalPrinterInfoLoaderBindingAdapter()
{
    // The loader is shared and can outlive the adapter, so it must not be left holding a pointer
    // to it.
    m_loader->cancelObtainingValues();
    m_loader->setDelegate(nullptr);
}

void GBLocalPrinterInfoLoaderBindingAdapter::statusProvider(
    GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    // The adapter names itself as the provider, since the binding's delegate deals with it and not
    // with the inner loader.
    if (m_delegate)
        m_delegate->statusProvider(this, value, key, error);
}
