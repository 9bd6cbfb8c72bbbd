/*
 * Sends one bitmap through a GBHalvard made for that call and returns a copy of the result with
 * its description. A static initialiser registers the engine, so no other code has to call
 * anything here.
 */
#include "documents/ImageEnhancement/GBHVRasterEngine.h"

#include "documents/ImageEnhancement/GBHalvard.h"

namespace {

const bool rasterEngineInstalled = [] {
    TRAKImageEnhancementEngine::setEngine(std::make_shared<GBHVRasterEngine>());
    return true;
}();

} // namespace

std::optional<TRAKImageEnhancementEngine::Bitmap> GBHVRasterEngine::process(const Bitmap &input, Pass pass)
{
    GBHVConfiguration configuration = GBHVConfiguration::defaultConfiguration();
    if (pass == Pass::Scale) {
        // The defaults have denoise on, so it is switched off to leave scaling alone. Enabling
        // scaling then changes the source resolution from 300 to 72.
        configuration.setDenoiseEnabled(false);
        configuration.setScalingEnabled(true);
    }
    const GBHVBitmapInfo info(QSizeF(input.size), input.alphaInfo, std::size_t(input.bytesPerRow));
    auto engine = GBHalvard::create(configuration, info, input.data);
    if (!engine)
        return std::nullopt;
    GBHVBitmapInfo outputInfo;
    const QByteArray data = engine->processedDataForRect(QRectF(QPointF(0, 0), QSizeF(input.size)), &outputInfo);
    // Checked before outputInfo is read, because a null answer leaves that description unset.
    if (data.isNull())
        return std::nullopt;
    Bitmap output;
    output.size = outputInfo.size().toSize();
    output.alphaInfo = outputInfo.alphaInfo();
    output.bytesPerRow = outputInfo.bytesPerRow();
    output.bitsPerPixel = outputInfo.bitsPerPixel();
    // The engine reuses its buffer; the answer owns its bytes.
    output.data = QByteArray(data.constData(), data.size());
    return output;
}
