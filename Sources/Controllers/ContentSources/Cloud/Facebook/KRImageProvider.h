#pragma once

#include "foundation/KRImageRetrievingOperation.h"
#include "foundation/MPBackgroundTask.h"
#include "platform/OperationQueue.h"

#include <QtCore/QCache>
#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <memory>

class KRImageProvider;

// Told on the main thread about each load it asked for; every call is optional.
class KRImageProviderDelegate : public KRImageRetrievingOperationDelegate
{
public:
    virtual void imageProvider(KRImageProvider *, const QImage &image, const QUrl &URL) { (void)image, (void)URL; }
    virtual void imageProvider(KRImageProvider *, const QUrl &URL, const QString &path) { (void)URL, (void)path; }
    virtual void imageProvider(KRImageProvider *, const QUrl &URL, const platform::ErrorPtr &error)
    {
        (void)URL, (void)error;
    }
};

// Downloads images one at a time and keeps the last 50 in memory. Requests for an image already
// on its way join that download. The cache is emptied when the application goes to the
// background. Main thread only.
class KRImageProvider : public MPBackgroundTask
{
public:
    static constexpr int CacheLimit = 50;

    KRImageProvider();
    ~KRImageProvider() override;
    KRImageProvider(const KRImageProvider &) = delete;
    KRImageProvider &operator=(const KRImageProvider &) = delete;

    static KRImageProvider *sharedImageProvider();
    static QString imageCacheKeyForURL(const QUrl &URL);

    // A cached image is delivered before the call returns.
    void loadIconWithURL(const QUrl &URL, KRImageProviderDelegate *delegate);
    // Into a file, never from the cache.
    void loadIconWithURL(const QUrl &URL, const QString &path, KRImageProviderDelegate *delegate);
    void cancelForDelegate(KRImageProviderDelegate *delegate);
    void cleanup();
    void clearCache() { m_cache.clear(); }

    platform::OperationQueue &queue() { return m_queue; }
    const QList<std::shared_ptr<KRImageRetrievingOperation>> &operations() const { return m_operations; }
    const QCache<QString, QImage> &cache() const { return m_cache; }

    void backgroundTaskDidEnterBackground() override { clearCache(); }

private:
    void enqueue(const QUrl &URL, const QString &path, KRImageProviderDelegate *delegate);
    void operationDidFinish(const std::shared_ptr<KRImageRetrievingOperation> &operation);
    void drop(const std::shared_ptr<KRImageRetrievingOperation> &operation);

    QList<std::shared_ptr<KRImageRetrievingOperation>> m_operations;
    QCache<QString, QImage> m_cache;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Last, so that it is gone (its running download cancelled and waited for) first.
    platform::OperationQueue m_queue;
};
