#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>

#include <cstdint>
#include <memory>
#include <optional>

// The image-enhancement engine as the raster path sees it. The documents library installs the
// real one at start-up; until then nothing is installed and images print as they are.
class TRAKImageEnhancementEngine
{
public:
    struct Bitmap
    {
        QSize size;
        uint32_t alphaInfo = 0;
        quint64 bytesPerRow = 0;
        int bitsPerPixel = 32;
        QByteArray data;
    };

    enum class Pass {
        Enhance, // the default configuration
        Scale // resolution synthesis: denoise off, scaling on
    };

    virtual ~TRAKImageEnhancementEngine() = default;
    // The processed bitmap of the whole input, or nothing when the engine declines or fails.
    virtual std::optional<Bitmap> process(const Bitmap &input, Pass pass) = 0;

    static void setEngine(std::shared_ptr<TRAKImageEnhancementEngine> engine);
    static std::shared_ptr<TRAKImageEnhancementEngine> engine();
};
