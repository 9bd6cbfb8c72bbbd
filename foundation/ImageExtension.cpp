/*
 * Works on images in three ways: a process-wide table of names, size arithmetic for scaling,
 * stretching and orientation, and a box blur. Names are filed under the text of the image's cache
 * key, and both accessors take one mutex before they reach the table. The blur runs a horizontal
 * pass into one buffer and a vertical pass from there into a second, both looking their averages
 * up in one precomputed table.
 */
#include "ImageExtension.h"

#include "platform/Device.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <algorithm>
#include <cmath>
#include <vector>

namespace GBExtension {
namespace {

QMutex namesMutex;
// Hands out the table itself, so a caller must hold namesMutex for as long as it uses the
// reference.
QHash<QString, QString> &imageNames()
{
    static QHash<QString, QString> names;
    return names;
}

// Cap of one side so that 1 point stays in the middle for an odd size and 2 for an even one.
qreal centreCap(qreal size)
{
    // Size 5 gives 2 + 1 - 1 = 2, leaving 1 point between the two caps; size 6 gives 3 + 0 - 1 =
    // 2, leaving 2. Size 0 would give -1, which the next line lifts to 0.
    const qreal cap = std::floor(size / 2) + qreal(qint64(size) % 2) - 1;
    return std::max<qreal>(0, cap);
}

// Rounded averages of a box: sum -> (sum + box / 2) / box, for every sum a box of bytes can reach.
std::vector<quint8> boxAverages(int box)
{
    // The largest sum is 255 * box, hence the + 1. A box of 3 needs 766 entries: sum 4 gives (4 +
    // 1) / 3 = 1, sum 5 gives 2.
    std::vector<quint8> averages(size_t(255) * box + 1);
    for (size_t sum = 0; sum < averages.size(); ++sum)
        averages[sum] = quint8((sum + size_t(box / 2)) / size_t(box));
    return averages;
}

// One pass of a box filter of an odd size along each row, extending the edge pixels.
void boxPassAlongRows(const QImage &source, QImage &target, int box, const std::vector<quint8> &averages)
{
    const int width = source.width();
    const int half = box / 2;
    for (int y = 0; y < source.height(); ++y) {
        const quint8 *in = source.constScanLine(y);
        quint8 *out = target.scanLine(y);
        auto at = [&](int x, int c) { return in[4 * std::clamp(x, 0, width - 1) + c]; };
        quint32 sum[4] = { 0, 0, 0, 0 };
        // Fills the window around x = 0. With a box of 3, positions -1 and 0 both read the edge
        // pixel.
        for (int i = -half; i <= half; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i, c);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                out[4 * x + c] = averages[sum[c]];
                // Slides the window to x + 1, so the work per pixel does not grow with the box.
                // The leaving pixel is read after its place in the target was written, so source
                // and target must be separate images.
                sum[c] += at(x + half + 1, c);
                sum[c] -= at(x - half, c);
            }
        }
    }
}

// The same down each column, a whole row at a time so that memory is read in order.
void boxPassDownColumns(const QImage &source, QImage &target, int box, const std::vector<quint8> &averages)
{
    const int height = source.height();
    const int bytes = 4 * source.width();
    const int half = box / 2;
    auto row = [&](int y) { return source.constScanLine(std::clamp(y, 0, height - 1)); };
    // One running sum per byte of a row: all columns slide down together, gaining the entering row
    // and losing the leaving one.
    std::vector<quint32> sums(bytes, 0);
    for (int i = -half; i <= half; ++i) {
        const quint8 *in = row(i);
        for (int b = 0; b < bytes; ++b)
            sums[b] += in[b];
    }
    for (int y = 0; y < height; ++y) {
        quint8 *out = target.scanLine(y);
        const quint8 *entering = row(y + half + 1);
        const quint8 *leaving = row(y - half);
        for (int b = 0; b < bytes; ++b) {
            out[b] = averages[sums[b]];
            sums[b] += entering[b];
            sums[b] -= leaving[b];
        }
    }
}

} // namespace

QString pointerString(const QImage &image)
{
    // The key changes when the pixels are modified, so a name set earlier is not found for the
    // edited image. Null images have key 0 and share one text.
    return QStringLiteral("0x%1").arg(quint64(image.cacheKey()), 0, 16);
}

QString name(const QImage &image)
{
    QMutexLocker lock(&namesMutex);
    return imageNames().value(pointerString(image));
}

void setName(const QImage &image, const QString &name)
{
    QMutexLocker lock(&namesMutex);
    if (name.isNull())
        imageNames().remove(pointerString(image));
    else
        imageNames().insert(pointerString(image), name);
}

qreal scaleFactorForMainScreen(const QImage &image)
{
    const QSizeF size = image.deviceIndependentSize();
    const platform::Device &device = platform::Device::current();
    const QSizeF screen = device.mainScreenSize();
    const qreal scale = device.mainScreenScale();
    if (size.isEmpty() || screen.isEmpty() || scale <= 0)
        return 1;
    // A 3000 x 2000 image on a 400 x 800 screen of scale 2 gives 2000 / 800 = 2.5 across and 3000
    // / 1600 = 1.875 along; the tighter side decides, so the factor is 1 / 2.5 = 0.4.
    const qreal across = std::min(size.width(), size.height()) / (scale * screen.width());
    const qreal along = std::max(size.width(), size.height()) / (scale * screen.height());
    return 1 / std::max(across, along);
}

platform::ResizableImage stretchableImage(const QImage &image)
{
    const QSizeF size = image.deviceIndependentSize();
    const qreal horizontal = centreCap(size.width());
    const qreal vertical = centreCap(size.height());
    return { image, QMarginsF(horizontal, vertical, horizontal, vertical) };
}

QImage applyBlurWithRadius(const QImage &image, double radius)
{
    if (image.isNull())
        return {};
    const int n = (radius < 0 || radius > 1) ? 50 : int(radius * 100);
    // The box must be odd to have a centre pixel: n = 50 gives 49, n = 25 gives 23. A box of 1
    // leaves the pixels as they are; n below 2 gives a negative box and a null result.
    const int box = n % 2 == 0 ? n - 1 : n - 2;
    if (box < 1)
        return {};
    // Both passes assume four bytes per pixel and treat them alike. Premultiplied colour keeps
    // transparent pixels from tinting their neighbours in the average.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    QImage blurred(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || across.isNull() || blurred.isNull())
        return {};
    const std::vector<quint8> averages = boxAverages(box);
    boxPassAlongRows(source, across, box, averages);
    boxPassDownColumns(across, blurred, box, averages);
    // The new buffers start with a ratio of 1; without this the result would have another size in
    // points than the original.
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    return blurred;
}

QTransform rotationCGTransformForImageOrientation(platform::ImageOrientation orientation, const QSizeF &imageSize)
{
    const qreal w = imageSize.width();
    const qreal h = imageSize.height();
    // Each later operation applies to points before the earlier ones.
    QTransform transform;
    // The size is that of the upright box, so for the sideways cases the image itself is h wide
    // and w high. Left, for example, turns (x, y) into (-y, x) and then shifts it to (w - y, x),
    // which stays inside the box.
    switch (orientation) {
    case platform::ImageOrientationDown:
        transform.translate(w, h);
        transform.rotate(180);
        break;
    case platform::ImageOrientationLeft:
        transform.translate(w, 0);
        transform.rotate(90);
        break;
    case platform::ImageOrientationRight:
        transform.translate(0, h);
        transform.rotate(-90);
        break;
    case platform::ImageOrientationUpMirrored:
        transform.translate(w, 0);
        transform.scale(-1, 1);
        break;
    case platform::ImageOrientationDownMirrored:
        transform.translate(0, h);
        transform.rotate(180);
        transform.scale(-1, 1);
        break;
    case platform::ImageOrientationLeftMirrored:
        transform.translate(w, h);
        transform.rotate(90);
        transform.scale(-1, 1);
        break;
    case platform::ImageOrientationRightMirrored:
        // Mirroring and turning give (y, x), already inside the box, so no shift is needed.
        transform.rotate(-90);
        transform.scale(-1, 1);
        break;
    default:
        break;
    }
    return transform;
}

bool isOriginalImageSizeDifferrentForOrientation(platform::ImageOrientation orientation)
{
    switch (orientation) {
    case platform::ImageOrientationLeft:
    case platform::ImageOrientationRight:
    case platform::ImageOrientationLeftMirrored:
    case platform::ImageOrientationRightMirrored:
        return true;
    default:
        return false;
    }
}

} // namespace GBExtension
