/*
 * Finds the supplies state by asking inner loaders one after another until one returns a state
 * with at least one supply level. requestSuppliesState asks the loader at a given position, and
 * statusProvider receives the reply and either finishes or moves to the next position. The loader
 * that succeeds is moved to the front of the list. The XML loader joins through a process-wide
 * factory guarded by a mutex, read when the list is first built.
 */
#include "GBLocalSuppliesStateLoader.h"

#include "GBSNMPSuppliesStateLoader.h"
#include "GBSuppliesState.h"
#include "GBTVRSuppliesStateLoader.h"

#include <QtCore/QMutex>

namespace {

QMutex factoryMutex;

// A function-local static is constructed on first use, so a factory can be registered from another
// source file's static initialiser whatever the initialisation order.
GBLocalSuppliesStateLoader::LoaderFactory &NDXFactory()
{
    static GBLocalSuppliesStateLoader::LoaderFactory factory;
    return factory;
}

// A variant of another type, a null pointer and a state without levels all count as no supplies,
// which sends the request on to the next loader.
bool holdsSupplies(const QVariant &value)
{
    const auto state = value.value<GBSuppliesStatePtr>();
    return state && !state->levelsInfo().isEmpty();
}

} // namespace

GBLocalSuppliesStateLoader::GBLocalSuppliesStateLoader(const QList<KRIPAddressPtr> &IPAddresses)
    : GBStatusLoaderBase(IPAddresses)
{ }

GBLocalSuppliesStateLoader::~GBLocalSuppliesStateLoader()
{
    // Clearing the delegate before cancelling keeps a shared loader from calling back into this
    // object while it is being destroyed.
    for (const auto &loader : std::as_const(m_loaders)) {
        loader->setDelegate(nullptr);
        loader->cancelObtainingValues();
    }
}

void GBLocalSuppliesStateLoader::setNDXSuppliesStateLoaderFactory(LoaderFactory factory)
{
    QMutexLocker lock(&factoryMutex);
    NDXFactory() = std::move(factory);
}

const QList<std::shared_ptr<GBStatusLoaderBase>> &GBLocalSuppliesStateLoader::suppliesStateLoaders()
{
    if (!m_loadersMade) {
        QList<std::shared_ptr<GBStatusLoaderBase>> loaders;
        LoaderFactory factory;
        {
            // The factory is copied under the lock and called after the lock is released, so its
            // code never runs with the mutex held.
            QMutexLocker lock(&factoryMutex);
            factory = NDXFactory();
        }
        if (factory) {
            // A factory may return null; the list then starts with the next loader, as if none
            // were registered.
            if (auto loader = factory(IPAddresses()))
                loaders.append(loader);
        }
        loaders.append(std::make_shared<GBTVRSuppliesStateLoader>(IPAddresses()));
        loaders.append(std::make_shared<GBSNMPSuppliesStateLoader>(IPAddresses()));
        setSuppliesStateLoaders(loaders);
    }
    return m_loaders;
}

void GBLocalSuppliesStateLoader::setSuppliesStateLoaders(const QList<std::shared_ptr<GBStatusLoaderBase>> &loaders)
{
    m_loadersMade = true;
    m_loaders = loaders;
    for (const auto &loader : std::as_const(m_loaders)) {
        loader->setDelegate(this);
        loader->setDelegateQueue(m_innerQueue);
    }
}

void GBLocalSuppliesStateLoader::setDelegateQueue(platform::RunLoop *queue)
{
    // The inner loaders deliver on the queue; this loader answers from within their answer.
    m_innerQueue = queue;
    for (const auto &loader : std::as_const(m_loaders))
        loader->setDelegateQueue(queue);
}

void GBLocalSuppliesStateLoader::scheduleRequestForKey(const QString &key)
{
    if (key != GBStatusProviderKey::SuppliesState) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    requestSuppliesState(0);
}

void GBLocalSuppliesStateLoader::requestSuppliesState(qsizetype index)
{
    // Position 0 is already past the end when an empty list was set; the request then ends with an
    // invalid value and no error.
    const auto &loaders = suppliesStateLoaders();
    if (index >= loaders.size()) {
        notifyObtainedValue({}, GBStatusProviderKey::SuppliesState, nullptr);
        return;
    }
    loaders[index]->obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
}

void GBLocalSuppliesStateLoader::statusProvider(
    GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    Q_UNUSED(error);
    if (!isLoading() || key != GBStatusProviderKey::SuppliesState)
        return;
    // The position is looked up for each reply because the swap below changes the order between
    // requests.
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_loaders.size(); ++i) {
        if (static_cast<GBStatusProvider *>(m_loaders[i].get()) == provider)
            index = i;
    }
    if (index < 0)
        return;
    // If the third loader of A, B, C delivers, the order becomes C, B, A. The swap comes before
    // the notification, so a request started from the delegate already uses the new order.
    if (holdsSupplies(value)) {
        // A swap, so that the loader that delivered is asked first next time.
        if (index > 0)
            m_loaders.swapItemsAt(0, index);
        notifyObtainedValue(value, key, nullptr);
        return;
    }
    if (index + 1 < m_loaders.size()) {
        requestSuppliesState(index + 1);
        return;
    }
    // The last loader's value is passed on even without supplies, and its error is dropped.
    notifyObtainedValue(value, key, nullptr);
}

void GBLocalSuppliesStateLoader::cancelObtainingValues()
{
    if (!isLoading())
        return;
    for (const auto &loader : std::as_const(m_loaders))
        loader->cancelObtainingValues();
    GBStatusLoaderBase::cancelObtainingValues();
}
