#include "documents/Images/GBImagePrepareOperation.h"

#include "platform/RunLoop.h"

#include <cmath>

namespace {

// Sides above this, or more pixels than this, are refused rather than allocated.
constexpr double PrepareMaximumSide = 32767;
constexpr double PrepareMaximumPixels = 256.0 * 1024 * 1024;

} // namespace

void GBImagePrepareOperation::main()
{
    if (isCancelled() || (requiresDelegate() && !delegate()))
        return;
    QImage result = makeImage();
    if (isCancelled())
        return;
    if (result.isNull())
        result = fallbackImage();
    // Hand over on the main thread and wait there, unless a cancel releases the wait; the queued
    // call then still runs but reports nothing.
    const auto self = std::static_pointer_cast<GBImagePrepareOperation>(shared_from_this());
    const auto done = std::make_shared<bool>(false);
    platform::RunLoop::main()->perform([self, result, done] {
        self->imagePrepareCompleted(result);
        {
            std::lock_guard lock(self->m_reportMutex);
            *done = true;
        }
        self->m_reportCondition.notify_all();
    });
    std::unique_lock lock(m_reportMutex);
    m_reportCondition.wait(lock, [&] { return *done || isCancelled(); });
}

void GBImagePrepareOperation::cancel()
{
    platform::Operation::cancel();
    std::lock_guard lock(m_reportMutex);
    m_reportCondition.notify_all();
}

void GBImagePrepareOperation::imagePrepareCompleted(const QImage &result)
{
    if (isCancelled())
        return;
    if (GBImagePrepareOperationDelegate *d = delegate())
        d->imagePrepareCompleted(result, this);
}

namespace GBImageOperationBitmaps {

QImage newBitmap(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return {};
    const double w = std::trunc(width);
    const double h = std::trunc(height);
    if (w < 1 || h < 1 || w > PrepareMaximumSide || h > PrepareMaximumSide || w * h > PrepareMaximumPixels)
        return {};
    QImage bitmap(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (!bitmap.isNull())
        bitmap.fill(Qt::transparent);
    return bitmap;
}

} // namespace GBImageOperationBitmaps
