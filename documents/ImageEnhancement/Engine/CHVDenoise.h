#pragma once

#include "documents/ImageEnhancement/Engine/CEnhanceBase.h"

#include <array>
#include <cstdint>
#include <vector>

class CRgbImage;

// Removes sensor and compression noise. The analysis (DetermineScenario) measures the noise of the
// whole working image over brightness and decides whether luminance and chroma denoising are worth
// running; Enhance then smooths each rectangle on image pyramids with an edge-preserving rule. Works
// in place.
class CHVDenoise : public CEnhanceBase
{
public:
    enum Channel { kLuminance = 0, kCb = 1, kCr = 2, kChannelCount = 3 };
    static constexpr int kLuminanceKind = 1;
    static constexpr int kChromaKind = 2;
    static constexpr int kMinimumSide = 32;

    // One channel's noise over brightness bins.
    struct TNoiseRecord
    {
        int bins = 0;
        int step = 1;
        int spacing = 1;
        std::vector<double> level;
        std::vector<double> fraction;
        std::vector<double> mean;
        std::vector<int> status;
    };

    // One channel's fitted curves and the reference bin the filters scale by.
    struct TNoiseModel
    {
        double levelA = 1;
        double levelB = 0;
        double levelC = 0; // times the square root of the brightness
        double varianceA = 1;
        double varianceB = 0;
        double varianceC = 0; // times the squared brightness
        double floor = 0.016256252;
        double cap = 0;
        std::array<double, 256> table {};
        double referenceSquaredLevel = 0;
        int referenceLow = 0;
        int referenceHigh = 0;
        double referenceMean = 0;
    };

    // Pyramid levels of a pass over planes of this size.
    struct TLevels
    {
        int levelCount = 0; // L0
        int chromaLevels = 0; // L
        int lumaLevels = 0; // F
        bool smallImage = false;
    };
    static TLevels LevelsFor(int width, int height);

    // Square blocks laid over an image, 4 pixels in from its top and left, every spacing-th pixel.
    struct TBlockGrid
    {
        int size = 8;
        int shift = 3;
        int samples = 64;
        int levelShift = 6;
        int across = 0;
        int down = 0;
        int step = 1;
        int spacing = 1;
    };
    static TBlockGrid BlockGrid(int width, int height, int spacing, int step);

    // A robust noise level from sorted block values (sums of absolute deviations); status 0 or 1 for a
    // usable level, 2 for too few blocks, 3 for no measurable noise.
    static double RobustLevel(const std::vector<int> &sorted, int blockSize, int samplesPerBlock, int &status);

    CHVDenoise(CHVCore &core, CHVAlgContext &context);

    void GetScaleInfo(THVScaleInfo &info) const override;
    int PreProcess(CHVImage &image) override;
    int DetermineScenario(CHVImage *image) override;
    int Enhance(CHVImage &input, CHVImage &output) override;

    bool IsLuminanceDenoiseWanted() const { return m_luminanceWanted; }
    bool IsChromaDenoiseWanted() const { return m_chromaWanted; }
    int Switch() const { return m_switch; }
    const TNoiseRecord &Record(Channel channel) const { return m_records[channel]; }
    const TNoiseModel &Model(Channel channel) const { return m_models[channel]; }

    // An 8-bit plane of samples.
    struct TPlane
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> samples;
        uint8_t at(int x, int y) const { return samples[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
        uint8_t &at(int x, int y) { return samples[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    };

    // Whether level 0 takes the 3 x 3 median where no pair is accepted: images at least 1800 pixels
    // wide and high.
    static bool MedianAtLevelZero(int width, int height);
    // One smoothing step of a luminance level into out: the point-symmetric pairs of the 3 x 3 window
    // (the 5 x 5 one with twelvePairs), thresholds indexed by the sample's value, a retry at four
    // times the threshold, then the median when asked.
    static void SmoothLuminanceLevel(
        const TPlane &in, TPlane &out, const std::array<int, 256> &thresholds, bool twelvePairs, bool median);

private:
    // Block values of one grid pass: the sum of absolute deviations from the block mean per channel and
    // the block's luminance brightness.
    struct TBlocks
    {
        std::vector<int> brightness;
        std::array<std::vector<int>, kChannelCount> values;
    };

    int Analyse(const CHVImage &image);
    int BlockStatistics(const CRgbImage &view, bool chroma, TBlocks &blocks);
    void BinStatistics(const TBlocks &blocks, Channel channel, int samplesPerBlock, int blockSize);
    void Decide(const TBlocks &chromaBlocks);
    void ChooseReferenceBins();

    int LuminancePass(CHVImage &output);
    int ChromaPass(const CHVImage &input, CHVImage &output);
    double LevelNoise(const TPlane &plane, const TPlane &guide, Channel channel) const;

    int m_switch = kHVOn;
    int m_timer = -1;
    int m_prepTimer = -1;
    bool m_chromaWanted = false;
    bool m_luminanceWanted = false;
    int m_binWidth = 0;
    std::array<TNoiseRecord, kChannelCount> m_records;
    std::array<TNoiseModel, kChannelCount> m_models;
    bool m_medianAtLevelZero = false;
};
