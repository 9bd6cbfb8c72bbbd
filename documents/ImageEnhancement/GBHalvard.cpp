/*
 * Ties one engine handle to one bitmap and to a reusable output buffer. Creation checks that the
 * data is long enough before initialising the handle. A request then runs in two passes: the
 * engine first plans the result's size, the buffer is grown to fit, and the engine writes the
 * pixels into it. When initialisation gives no usable engine, the object remains but has no
 * handle.
 */
#include "documents/ImageEnhancement/GBHalvard.h"

#include "documents/ImageEnhancement/Engine/Halvard.h"
#include "platform/Bundle.h"

#include <QtCore/QVariant>

#include <cmath>
#include <limits>

namespace {

// The engine's keys come from the application's information dictionary. They are read as single-byte
// text; a value that is not a string, or has characters beyond one byte, is ignored.
std::string engineConfigurationValue(const char *key)
{
    const QVariant value = platform::Bundle::main().objectForInfoDictionaryKey(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    for (QChar character : text) {
        if (character.unicode() > 0xff)
            return {};
    }
    return text.toLatin1().toStdString();
}

const bool g_configurationSourceInstalled = [] {
    HalvardSetConfigurationSource(&engineConfigurationValue);
    return true;
}();

// The smallest number of bytes that hold the bitmap's rows.
qint64 requiredLength(const THVBitMapInfo &info)
{
    // The answer is -1 when no amount of data would do: an unsupported pixel layout, an empty or
    // negative size, or a stride shorter than one row of pixels.
    const int bytesPerPixel = HVBytesPerPixel(info.bitsPerPixel, info.colorFormat);
    if (bytesPerPixel == 0 || info.width < 1 || info.height < 1)
        return -1;
    const qint64 stride = info.bytesPerRow ? qint64(info.bytesPerRow) : HVBytesPerRow(info.width, info.bitsPerPixel);
    if (stride < qint64(info.width) * bytesPerPixel)
        return -1;
    // The last row is counted without its padding. A 24-bit bitmap of 3 x 2 pixels with a stride
    // of 12 needs 12 + 9 = 21 bytes, not 24.
    return stride * (info.height - 1) + qint64(info.width) * bytesPerPixel;
}

bool toEngineCoordinate(double value, int32_t &result)
{
    // Truncates toward zero, so 10.9 becomes 10. A value out of range is refused rather than
    // limited, since a clamped edge would describe a different rectangle.
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < double(std::numeric_limits<int32_t>::min())
        || truncated > double(std::numeric_limits<int32_t>::max()))
        return false;
    result = int32_t(truncated);
    return true;
}

} // namespace

GBHalvard::GBHalvard(__NQHalvard *implHV, const GBHVBitmapInfo &bitmapInfo)
    : m_implHV(implHV)
    , m_bitmapInfo(bitmapInfo)
{ }

std::unique_ptr<GBHalvard> GBHalvard::create(
    const GBHVConfiguration &configuration, const GBHVBitmapInfo &bitmapInfo, const QByteArray &data)
{
    __NQHalvard *engine = HalvardCreate();
    if (!engine)
        return nullptr;
    // From here the object owns the handle, and its destructor frees it unless m_implHV is
    // cleared.
    std::unique_ptr<GBHalvard> halvard(new GBHalvard(engine, bitmapInfo));
    // The engine reads the rows the description promises, so data that is too short is declined
    // before it gets there.
    const qint64 required = requiredLength(*bitmapInfo.bitmapInfo());
    // This result stands when the data is too short, so that case takes the same path as a refusal
    // by the engine.
    int result = kHVBadArgument;
    if (required >= 0 && data.size() >= required)
        result = HalvardInit(engine, reinterpret_cast<const unsigned char *>(data.constData()),
            halvard->m_bitmapInfo.bitmapInfo(), configuration.initData());
    if (result == kHVNothingToDo || result < 0) {
        halvard->m_willProcessData = false;
        // The handle was not initialised for use, so it is deleted without HalvardRelease.
        // Clearing the pointer afterwards keeps the destructor from deleting it a second time.
        HalvardDelete(engine);
        halvard->m_implHV = nullptr;
    } else {
        halvard->m_willProcessData = true;
        // Copying a QByteArray shares its storage, so this holds on to the very bytes whose
        // address went to HalvardInit.
        halvard->m_data = data;
    }
    return halvard;
}

GBHalvard::~GBHalvard()
{
    if (m_implHV) {
        // Release comes before delete, as it needs a live handle. Members are destroyed after this
        // body, so m_data still exists during both calls.
        HalvardRelease(m_implHV);
        HalvardDelete(m_implHV);
    }
}

QByteArray &GBHalvard::cachedOutputDataWithLength(qsizetype length)
{
    if (m_cachedOutputData.isNull())
        m_cachedOutputData = QByteArray(length, '\0');
    else if (m_cachedOutputData.size() < length)
        m_cachedOutputData.append(length - m_cachedOutputData.size(), '\0');
    return m_cachedOutputData;
}

QByteArray GBHalvard::processedDataForRect(const QRectF &rect, GBHVBitmapInfo *bitmapInfo)
{
    if (!m_willProcessData)
        return {};
    // A rectangle with negative width or height is flipped, so that left and top are the smaller
    // edges.
    const QRectF area = rect.normalized();
    THVRect engineRect;
    if (!toEngineCoordinate(area.left(), engineRect.left) || !toEngineCoordinate(area.top(), engineRect.top)
        || !toEngineCoordinate(area.right(), engineRect.right) || !toEngineCoordinate(area.bottom(), engineRect.bottom))
        return {};

    GBHVBitmapInfo planned;
    uint64_t memoryEstimate = 0;
    int result = HalvardGetEnhancedRectInfo(
        m_implHV, &engineRect, m_bitmapInfo.bitmapInfo(), &memoryEstimate, planned.bitmapInfo());
    if (result == kHVNothingToDo || result < 0)
        return {};
    // The planned size is an unsigned 64-bit number. This limit keeps the cast to qsizetype below
    // from overflowing.
    if (planned.imageSize() > uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        return {};

    QByteArray &output = cachedOutputDataWithLength(qsizetype(planned.imageSize()));
    GBHVBitmapInfo delivered;
    THVRect requested = engineRect;
    // The non-const data() detaches the buffer if an earlier answer still shares it, so pixels
    // already handed out are not overwritten.
    result = HalvardGetEnhancedRect(m_implHV, &requested, planned.bitmapInfo(),
        reinterpret_cast<unsigned char *>(output.data()), delivered.bitmapInfo());
    if (result == kHVNothingToDo || result < 0)
        return {};
    if (bitmapInfo) {
        // The engine fills in only the record. Without this the description would carry alpha code
        // 0, meaning no alpha, whatever the input had.
        delivered.setAlphaInfo(m_bitmapInfo.alphaInfo());
        *bitmapInfo = delivered;
    }
    return output;
}

QString GBHalvard::description() const
{
    return QStringLiteral("GBHalvard <0x%1> \n{\n\tbitmap info: %2,\n\twill process data: %3,\n\tcached output data "
                          "length: %4\n}")
        .arg(quintptr(this), 0, 16)
        .arg(m_bitmapInfo.description(), m_willProcessData ? QStringLiteral("YES") : QStringLiteral("NO"))
        .arg(m_cachedOutputData.size());
}
