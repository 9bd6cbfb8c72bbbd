#pragma once

#include <cstdint>

namespace trak {

// One resolution, ink set, colour handling and quality that a printer family offers. A record that
// the mode selection, the job pipeline and the job headers read directly.
class PrintMode
{
public:
    static constexpr int kPlanes = 6;
    static constexpr int kPenSlots = 12;
    // Fills the unused places of m_compatiblePens.
    static constexpr int32_t kUnusedPen = 13;

    explicit PrintMode(const uint32_t *colorMap = nullptr, const uint32_t *secondColorMap = nullptr);
    virtual ~PrintMode();

    // Whether the mode prints on the media type.
    virtual int MediaCompatible(int32_t mediaType) const;

    int PenCompatible(int32_t penType) const;
    // Each out-parameter may be null.
    void GetSettings(int32_t *quality, int32_t *mediaType, int32_t *colorMode, int32_t *fontCapable) const;

    int32_t m_resolutionX[kPlanes];
    int32_t m_resolutionY[kPlanes];
    int32_t m_bitsPerPlane[kPlanes];
    // PCL media type number the job header sends; -1 leaves the media to the printer.
    int32_t m_mediaCode = 0;
    int32_t m_fontCapable = 1;
    // Stage switches of the job pipeline.
    int32_t m_preScaleStage = 1;
    int32_t m_rowFilter = 0;
    int32_t m_scaler = 1;
    int32_t m_colorMatching = 1;
    int32_t m_compression = 1;
    int32_t m_inkCount = 4;
    int32_t m_duplexCapable = 0;
    // PCL print-quality number the job header sends.
    int32_t m_qualityCode = 0;
    // 0 off, 1 short-edge, 2 long-edge binding.
    int32_t m_duplexMode = 0;
    // The colour matching record: the first map, the second map (six inks) and a third pointer.
    const uint32_t *m_colorMaps[3];
    int32_t m_baseResolutionX = 300;
    int32_t m_baseResolutionY = 300;
    int32_t m_textResolution = 300;
    int32_t m_mixedResolution = 0;
    // Halftoning level tables for black and for the other inks.
    const uint32_t *m_matrix1;
    const uint32_t *m_matrix2;
    int32_t m_compatiblePens[kPenSlots];
    // quality 0 normal, 1 draft, 2 best, 3 high-resolution photo, 4 fast draft, 5 automatic,
    // 6 fast normal; media 0 plain, 1 premium, 2 photo, 3 transparency, 4 high-resolution photo,
    // 5 automatic, 6 advanced photo, 7 CD/DVD; colour 0 black and white, 1 grayscale, 2 colour.
    int32_t m_quality = 0;
    int32_t m_mediaType = 0;
    int32_t m_colorMode = 2;
    // Position in the printer's list (Printer::NumberModes).
    int32_t m_index = 0;
};

} // namespace trak
