/*
 * Answers a printer-info key by trying an ordered list of inner loaders until one gives a usable
 * value. scheduleRequestForKey hands the key to the first loader, and replies come back to
 * statusProvider, which either asks the next loader or reports the outcome. The run loop is
 * remembered, so loaders made later deliver on it too.
 */
#include "GBLocalPrinterInfoLoader.h"

#include "GBNDXPrinterInfoLoader.h"
#include "GBSNMPPrinterInfoLoader.h"

GBLocalPrinterInfoLoader::GBLocalPrinterInfoLoader(const QList<KRIPAddressPtr> &IPAddresses)
    : GBStatusLoaderBase(IPAddresses)
{ }

// The loaders are shared and may outlive this object, so the delegate is cleared first and
// cancelling cannot call back into a destructor in progress.
GBLocalPrinterInfoLoader::~GBLocalPrinterInfoLoader()
{
    for (const auto &loader : std::as_const(m_loaders)) {
        loader->setDelegate(nullptr);
        loader->cancelObtainingValues();
    }
}

const QList<std::shared_ptr<GBStatusLoaderBase>> &GBLocalPrinterInfoLoader::printerInfoLoaders()
{
    // A flag, not an empty list, marks the loaders as made, so an empty list set from outside is
    // kept and not replaced by the defaults.
    if (!m_loadersMade) {
        setPrinterInfoLoaders({ std::make_shared<GBNDXPrinterInfoLoader>(IPAddresses()),
            std::make_shared<GBSNMPPrinterInfoLoader>(IPAddresses()) });
    }
    return m_loaders;
}

void GBLocalPrinterInfoLoader::setPrinterInfoLoaders(const QList<std::shared_ptr<GBStatusLoaderBase>> &loaders)
{
    m_loadersMade = true;
    m_loaders = loaders;
    for (const auto &loader : std::as_const(m_loaders)) {
        loader->setDelegate(this);
        loader->setDelegateQueue(m_innerQueue);
    }
}

void GBLocalPrinterInfoLoader::setDelegateQueue(platform::RunLoop *queue)
{
    // The inner loaders deliver on the queue; this loader answers from within their answer.
    m_innerQueue = queue;
    for (const auto &loader : std::as_const(m_loaders))
        loader->setDelegateQueue(queue);
}

void GBLocalPrinterInfoLoader::obtainStatusValueForKey(const QString &key)
{
    GBStatusLoaderBase::obtainStatusValueForKey(key);
}

void GBLocalPrinterInfoLoader::scheduleRequestForKey(const QString &key)
{
    const auto &loaders = printerInfoLoaders();
    if (loaders.isEmpty()) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    loaders.first()->obtainStatusValueForKey(key);
}

void GBLocalPrinterInfoLoader::statusProvider(
    GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    // Drops answers that come when nothing is loading or that belong to another key.
    if (!isLoading() || key != currentKey())
        return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_loaders.size(); ++i) {
        if (static_cast<GBStatusProvider *>(m_loaders[i].get()) == provider)
            index = i;
    }
    if (index < 0)
        return;
    // With two loaders, an error at index 0 asks index 1; at index 1 the test 1 + 1 < 2 fails, so
    // that answer is reported as it is, error included.
    if ((!value.isValid() || error) && index + 1 < m_loaders.size()) {
        m_loaders[index + 1]->obtainStatusValueForKey(key);
        return;
    }
    notifyObtainedValue(value, key, error);
}

void GBLocalPrinterInfoLoader::cancelObtainingValues()
{
    if (!isLoading())
        return;
    GBStatusLoaderBase::cancelObtainingValues();
    for (const auto &loader : std::as_const(m_loaders))
        loader->cancelObtainingValues();
}
