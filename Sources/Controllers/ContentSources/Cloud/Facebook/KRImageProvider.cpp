/*
 * Runs image downloads through a queue and tells the waiting delegates how each one ended. A
 * request is answered from the cache, joined to a matching operation, or queued as a new one by
 * enqueue(). When an operation completes, its block hops to the main thread, where
 * operationDidFinish() fills the cache, calls the delegates and drops the operation. m_operations
 * lists the operations still wanted, and since it has no lock, it must be touched on the main
 * thread only.
 */
#include "KRImageProvider.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/RunLoop.h"

KRImageProvider::KRImageProvider()
    : m_cache(CacheLimit)
{
    m_queue.setMaxConcurrentOperationCount(1);
    m_queue.setName(QStringLiteral("KRImageProvider"));
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->addBackgroundTask(this);
}

KRImageProvider::~KRImageProvider()
{
    // Signs off first, so that the manager does not call a provider that is being destroyed.
    if (MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager())
        manager->removeBackgroundTask(this);
    *m_alive = false;
    cleanup();
}

KRImageProvider *KRImageProvider::sharedImageProvider()
{
    // Created on first use and never deleted, so it stays usable until the process ends.
    static KRImageProvider *provider = new KRImageProvider;
    return provider;
}

QString KRImageProvider::imageCacheKeyForURL(const QUrl &URL)
{
    return URL.isValid() ? URL.toString(QUrl::FullyEncoded) : QString(QLatin1String(""));
}

void KRImageProvider::loadIconWithURL(const QUrl &URL, KRImageProviderDelegate *delegate)
{
    if (const QImage *cached = m_cache.object(imageCacheKeyForURL(URL))) {
        if (delegate)
            delegate->imageProvider(this, *cached, URL);
        return;
    }
    // The empty path marks this as a load into memory.
    enqueue(URL, QString(), delegate);
}

void KRImageProvider::loadIconWithURL(const QUrl &URL, const QString &path, KRImageProviderDelegate *delegate)
{
    enqueue(URL, path, delegate);
}

void KRImageProvider::enqueue(const QUrl &URL, const QString &path, KRImageProviderDelegate *delegate)
{
    const QString key = imageCacheKeyForURL(URL);
    // A load into a file joins only a load into the same file; an image load only an image load.
    for (const auto &operation : std::as_const(m_operations)) {
        // A cancelled operation will not call its delegates, so a new request must not join it.
        if (operation->identifier() == key && operation->filePath() == path && !operation->isCancelled()) {
            operation->addDelegate(delegate);
            return;
        }
    }
    auto operation = std::make_shared<KRImageRetrievingOperation>(key, URL);
    operation->addDelegate(delegate);
    if (!path.isEmpty())
        operation->setFilePath(path);
    // Both are held weakly. The operation owns its completion block, and a strong pointer to
    // itself there would keep it alive for ever; the flag tells whether the provider still exists
    // when the main thread gets to the block.
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<KRImageRetrievingOperation> weakOperation = operation;
    operation->setCompletionBlock([this, alive, weakOperation] {
        // The main thread is needed because the list, the cache and the delegates are used there
        // without locks.
        platform::RunLoop::main()->perform([this, alive, weakOperation] {
            const auto finished = weakOperation.lock();
            const auto living = alive.lock();
            if (finished && living && *living)
                operationDidFinish(finished);
        });
    });
    m_operations.append(operation);
    // The block holds the operation until the queue has run it.
    m_queue.addOperation([operation] { operation->start(); });
}

void KRImageProvider::operationDidFinish(const std::shared_ptr<KRImageRetrievingOperation> &operation)
{
    // An operation that was dropped after its completion was already on its way to the main thread
    // is ignored here.
    if (!m_operations.contains(operation))
        return;
    if (!operation->isCancelled()) {
        // The cache takes ownership of the copy. Each image has the default cost of 1, so the
        // limit of 50 counts images, not bytes.
        if (!operation->image().isNull())
            m_cache.insert(operation->identifier(), new QImage(operation->image()));
        const QUrl URL = operation->URL();
        for (KRImageRetrievingOperationDelegate *waiting : operation->delegates()) {
            // The cast is valid because enqueue() is the only place that adds delegates and it
            // accepts no other kind.
            auto *delegate = static_cast<KRImageProviderDelegate *>(waiting);
            // A delegate that cancelled meanwhile hears nothing more.
            if (!operation->delegates().contains(waiting))
                continue;
            // The order matters: an error comes before any result, and a load into a file reports
            // its path even if an image is there too. What remains is a load that ended without
            // error but gave no image.
            if (operation->error())
                delegate->imageProvider(this, URL, operation->error());
            else if (!operation->filePath().isEmpty())
                delegate->imageProvider(this, URL, operation->filePath());
            else if (!operation->image().isNull())
                delegate->imageProvider(this, operation->image(), URL);
            else
                delegate->imageProvider(this, URL,
                    platform::makeError(platform::Error::URLDomain, -1015, QStringLiteral("The image cannot be decoded.")));
        }
    }
    drop(operation);
}

void KRImageProvider::drop(const std::shared_ptr<KRImageRetrievingOperation> &operation)
{
    m_operations.removeOne(operation);
}

void KRImageProvider::cancelForDelegate(KRImageProviderDelegate *delegate)
{
    // Iterates over a copy, since drop() removes entries from m_operations.
    const auto operations = m_operations;
    for (const auto &operation : operations) {
        operation->removeDelegate(delegate);
        // A shared download goes on while another delegate still waits for it: with A and B
        // waiting, cancelling A removes only A, and cancelling B then stops the operation.
        if (operation->delegates().isEmpty() && !operation->isCancelled()) {
            operation->cancel();
            drop(operation);
        }
    }
}

void KRImageProvider::cleanup()
{
    const auto operations = m_operations;
    for (const auto &operation : operations) {
        if (!operation->isCancelled()) {
            operation->cancel();
            drop(operation);
        }
    }
    // Images already loaded are given up as well, so the next request for one downloads it again.
    clearCache();
}
