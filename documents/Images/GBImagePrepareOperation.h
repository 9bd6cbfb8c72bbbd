#pragma once

#include "platform/ImageOrientation.h"
#include "platform/Operation.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>
#include <condition_variable>
#include <mutex>

class GBImagePrepareOperation;

// Told on the main thread when an image operation has its result.
class GBImagePrepareOperationDelegate
{
public:
    virtual ~GBImagePrepareOperationDelegate() = default;
    virtual void imagePrepareCompleted(const QImage &image, GBImagePrepareOperation *operation)
    {
        Q_UNUSED(image);
        Q_UNUSED(operation);
    }
};

// An image operation: computes one image off the main thread and hands it to its delegate on the
// main thread, waiting until the delegate has had it. Nothing is reported once it is cancelled.
class GBImagePrepareOperation : public platform::Operation
{
public:
    // Recognises what finished.
    virtual QString name() const = 0;
    // The result's size, known before running.
    virtual QSizeF expectedImageSize() const = 0;

    GBImagePrepareOperationDelegate *delegate() const { return m_delegate.load(); }
    void setDelegate(GBImagePrepareOperationDelegate *delegate) { m_delegate.store(delegate); }

    void main() override;
    // Also releases a run that waits for the main thread.
    void cancel() override;

protected:
    // The work, on the queue's thread; a null image when it fails or was cancelled.
    virtual QImage makeImage() = 0;
    // The image reported when the work gives none: the input, or nothing.
    virtual QImage fallbackImage() const { return {}; }
    // Only the composition runs without a delegate.
    virtual bool requiresDelegate() const { return true; }
    // On the main thread.
    void imagePrepareCompleted(const QImage &result);

private:
    std::atomic<GBImagePrepareOperationDelegate *> m_delegate { nullptr };
    std::mutex m_reportMutex;
    std::condition_variable m_reportCondition;
};

// Bitmaps for the operations: 8 bits per component, alpha first and premultiplied. Null when
// the size is empty, not finite or too large to allocate safely.
namespace GBImageOperationBitmaps {
QImage newBitmap(double width, double height);
}
