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
QHash<QString, QString> &imageNames()
{
    static QHash<QString, QString> names;
    return names;
}

// Cap of one side so that 1 point stays in the middle for an odd size and 2 for an even one.
qreal centreCap(qreal size)
{
    const qreal cap = std::floor(size / 2) + qreal(qint64(size) % 2) - 1;
    return std::max<qreal>(0, cap);
}

// One pass of a box filter of an odd size along rows (or columns), extending the edge pixels.
void boxPass(const QImage &source, QImage &target, int box, bool alongRows)
{
    const int width = source.width();
    const int height = source.height();
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int half = box / 2;
    std::vector<const QRgb *> sourceRows(height);
    std::vector<QRgb *> targetRows(height);
    for (int y = 0; y < height; ++y) {
        sourceRows[y] = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        targetRows[y] = reinterpret_cast<QRgb *>(target.scanLine(y));
    }
    auto at = [&](int line, int index) {
        index = std::clamp(index, 0, length - 1);
        return alongRows ? sourceRows[line][index] : sourceRows[index][line];
    };
    for (int line = 0; line < lines; ++line) {
        quint64 sum[4] = { 0, 0, 0, 0 };
        for (int i = -half; i <= half; ++i) {
            const QRgb pixel = at(line, i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (pixel >> (8 * c)) & 0xFF;
        }
        for (int index = 0; index < length; ++index) {
            QRgb out = 0;
            for (int c = 0; c < 4; ++c)
                out |= QRgb((sum[c] + quint64(box / 2)) / quint64(box)) << (8 * c);
            if (alongRows)
                targetRows[line][index] = out;
            else
                targetRows[index][line] = out;
            const QRgb leaving = at(line, index - half);
            const QRgb entering = at(line, index + half + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] = sum[c] + ((entering >> (8 * c)) & 0xFF) - ((leaving >> (8 * c)) & 0xFF);
        }
    }
}

} // namespace

QString pointerString(const QImage &image)
{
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
    const int box = n % 2 == 0 ? n - 1 : n - 2;
    if (box < 1)
        return {};
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    QImage blurred(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || across.isNull() || blurred.isNull())
        return {};
    boxPass(source, across, box, true);
    boxPass(across, blurred, box, false);
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    return blurred;
}

QTransform rotationCGTransformForImageOrientation(platform::ImageOrientation orientation, const QSizeF &imageSize)
{
    const qreal w = imageSize.width();
    const qreal h = imageSize.height();
    // Each later operation applies to points before the earlier ones.
    QTransform transform;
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
