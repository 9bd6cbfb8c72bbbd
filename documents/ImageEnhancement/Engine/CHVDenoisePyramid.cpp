// The filtering half of the denoise stage: edge-preserving smoothing on image pyramids.

#include "documents/ImageEnhancement/Engine/CHVDenoise.h"

#include "documents/ImageEnhancement/Engine/CHVCore.h"
#include "documents/ImageEnhancement/Engine/CHVImage.h"
#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using TPlane = CHVDenoise::TPlane;

// Luminance pass.
constexpr double kLuminanceStrength = 0.09;
constexpr double kLuminanceLevelFactor = 0.3;
// A squared factor, because it scales thresholds that are compared with squared differences: the
// limit on the noise estimate falls to 0.81 of its value with each level up.
constexpr double kLuminanceLevelDecay = 0.9 * 0.9;
constexpr int kLuminanceFloor = 4;
constexpr int kLuminanceRetry = 4;
// Chroma pass.
constexpr double kChromaLevelFactor = 1.6;
constexpr double kGuideWeight = 0.7;
constexpr double kGuideDecay = 0.8;
constexpr int kChromaFloor = 8;
constexpr int kChromaRetry = 8;
// LevelsFor picks level counts that respect this minimum: the smallest accepted side, 16, gets one
// level and ends at 8 samples, while 64 with two levels ends at 16.
constexpr int kMinimumLevelSide = 8;

// Offset from the centre to one sample of a pair; its partner lies at the negated offset, so the
// centre is their midpoint.
struct TPair
{
    int dx;
    int dy;
};

// Point-symmetric pairs around a sample: one of each pair is listed.
constexpr TPair kFourPairs[4] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } };
constexpr TPair kTwelvePairs[12] = { { 1, 0 }, { 2, 0 }, { -2, 1 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { -2, 2 },
    { -1, 2 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };

// 2^20 / (2n), rounded: the mean of n second differences halved, in 20-bit fixed point.
struct TWeights
{
    // Indexed by the number of accepted pairs, so value[1] is 524288 and value[2] is 262144. Entry
    // 0 stays 0 and is not needed, since a sample without accepted pairs is handled before the
    // lookup.
    int64_t value[13] = {};
    TWeights()
    {
        for (int n = 1; n <= 12; ++n)
            value[n] = std::lround(1048576.0 / (2.0 * n));
    }
};
const TWeights kWeights;

// How smoothLevel treats one pyramid level. The thresholds come separately, as a callable, because
// they vary from sample to sample.
struct TSmoothing
{
    bool twelvePairs = false;
    // Samples whose threshold is at or below this are copied without looking at their pairs.
    int floor = 0;
    int retryFactor = 0; // 0: no retry
    bool median = false;
    // When set, the columns the window does not fit keep their copied value.
    bool keepRowEnds = false;
};

void allocate(TPlane &plane, int width, int height)
{
    plane.width = width;
    plane.height = height;
    plane.samples.assign(std::size_t(width) * std::size_t(height), 0);
}

// Adds levels 1 ... top, each the 2 x 2 means of the one below (an odd last row or column dropped).
int buildPyramid(std::vector<TPlane> &levels, int top)
{
    // The resize comes before any reference into the vector is taken, because it may move the
    // planes. The caller must have filled level 0 already.
    levels.resize(std::size_t(top) + 1);
    if (levels[0].width < kMinimumLevelSide || levels[0].height < kMinimumLevelSide)
        return kHVBadArgument;
    for (std::size_t k = 1; k <= std::size_t(top); ++k) {
        const TPlane &below = levels[k - 1];
        TPlane &level = levels[k];
        allocate(level, below.width / 2, below.height / 2);
        if (level.width < kMinimumLevelSide || level.height < kMinimumLevelSide)
            return kHVBadArgument;
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                const int sum = below.at(2 * x, 2 * y) + below.at(2 * x + 1, 2 * y) + below.at(2 * x, 2 * y + 1)
                    + below.at(2 * x + 1, 2 * y + 1);
                // Adding 2 before the shift rounds to nearest with halves upwards: a sum of 402
                // gives 101.
                level.at(x, y) = uint8_t(sum >= 1018 ? 255 : (sum + 2) >> 2);
            }
        }
    }
    return kHVSuccess;
}

// Needs a sample at least one in from every border, which the reach of smoothLevel's loops
// guarantees. Only the fifth smallest of the nine is needed, so the window is partitioned rather
// than sorted.
uint8_t median3x3(const TPlane &plane, int x, int y)
{
    uint8_t window[9];
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            window[n++] = plane.at(x + dx, y + dy);
    }
    std::nth_element(window, window + 4, window + 9);
    return window[4];
}

// Smooths one level into out: a sample moves towards the mean of the point-symmetric pairs around it
// that lie on a smooth line through it (cost within the threshold). Samples the window does not fit
// keep their value, apart from the row ends' own rule.
template <typename Threshold, typename Extra>
void smoothLevel(const TPlane &in, TPlane &out, const TSmoothing &rule, Threshold threshold, Extra extraCost)
{
    // The input and output must be separate planes: each result is computed from unsmoothed
    // neighbours, and writing in place would feed smoothed values into the samples that follow.
    const int width = in.width;
    const int height = in.height;
    const int reach = rule.twelvePairs ? 2 : 1;
    const TPair *pairs = rule.twelvePairs ? kTwelvePairs : kFourPairs;
    const int pairCount = rule.twelvePairs ? 12 : 4;
    out.width = width;
    out.height = height;
    // The buffer may still hold another level's samples after a caller's swap. That does no harm,
    // because the border copy and the main loop together write every sample.
    out.samples.resize(in.samples.size());
    const std::size_t rowBytes = std::size_t(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t *from = in.samples.data() + std::size_t(y) * rowBytes;
        uint8_t *to = out.samples.data() + std::size_t(y) * rowBytes;
        if (y < reach || y >= height - reach || width <= 2 * reach) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        std::memcpy(to, from, std::size_t(reach));
        std::memcpy(to + width - reach, from + width - reach, std::size_t(reach));
    }
    for (int y = reach; y < height - reach; ++y) {
        for (int x = reach; x < width - reach; ++x) {
            const int c = in.at(x, y);
            // Written first, so that each early continue below leaves the sample unchanged.
            out.at(x, y) = uint8_t(c);
            const int d = threshold(x, y, c);
            if (d <= rule.floor)
                continue;
            // A pair whose second difference alone exceeds the last limit tried is never accepted, so
            // its extra cost is not worked out.
            const int widest = rule.retryFactor ? d * rule.retryFactor : d;
            int costs[12];
            int seconds[12];
            for (int p = 0; p < pairCount; ++p) {
                const int a = in.at(x + pairs[p].dx, y + pairs[p].dy);
                const int b = in.at(x - pairs[p].dx, y - pairs[p].dy);
                // The second difference is zero on an even slope: 90, 100, 110 gives 0, so
                // gradients survive. A centre of 100 between two 96s gives -8 and a cost of 64,
                // while 50, 100, 100 across an edge gives 2500 and is normally refused. Thresholds
                // are therefore in squared sample units.
                seconds[p] = a + b - 2 * c;
                const int square = seconds[p] * seconds[p];
                costs[p] = square > widest ? square : square + extraCost(x, y, pairs[p].dx, pairs[p].dy);
            }
            int accepted = 0;
            int sum = 0;
            // The wider limit is tried only when the first accepted nothing, so one good pair is
            // never diluted by worse ones.
            for (int attempt = 0; attempt < 2 && accepted == 0; ++attempt) {
                if (attempt == 1 && rule.retryFactor == 0)
                    break;
                const int limit = attempt == 0 ? d : d * rule.retryFactor;
                for (int p = 0; p < pairCount; ++p) {
                    if (costs[p] <= limit) {
                        sum += seconds[p];
                        ++accepted;
                    }
                }
            }
            if (accepted == 0) {
                if (rule.median)
                    out.at(x, y) = median3x3(in, x, y);
                continue;
            }
            // Half the mean second difference is the distance from the centre to the mean of the
            // accepted pairs, so the centre itself carries no weight in the result. With c = 100
            // and accepted seconds -8 and -6, the sum -14 times 262144 plus the rounding half,
            // shifted by 20, gives -3, and the sample becomes 97.
            const int64_t correction = (int64_t(sum) * kWeights.value[accepted] + 524288) >> 20;
            out.at(x, y) = uint8_t(std::clamp<int64_t>(c + correction, 0, 255));
        }

        if (rule.keepRowEnds)
            continue;
        // The window sizes leave different columns over. The 3 x 3 window misses only the
        // outermost ones, which have no horizontal neighbour, so just the vertical pair can be
        // used there.
        if (!rule.twelvePairs) {
            // First and last sample: the mean of the vertical pair when it lies on a smooth line.
            for (int x : { 0, width - 1 }) {
                const int c = in.at(x, y);
                const int a = in.at(x, y - 1);
                const int b = in.at(x, y + 1);
                const int s = a + b - 2 * c;
                // The comparison is strict, so a threshold of 0 leaves the sample alone even when
                // the pair fits perfectly.
                if (s * s < 2 * threshold(x, y, c))
                    out.at(x, y) = uint8_t(a + b >= 509 ? 255 : (a + b + 1) >> 1);
            }
        } else {
            // Second and second-to-last sample: the mean of the smoothest 3 x 3 pair.
            for (int x : { 1, width - 2 }) {
                const int c = in.at(x, y);
                int best = -1;
                int bestSquare = 0;
                for (const TPair &pair : kFourPairs) {
                    const int s = in.at(x + pair.dx, y + pair.dy) + in.at(x - pair.dx, y - pair.dy) - 2 * c;
                    // The first pair is always taken as the starting best; on a tie the pair
                    // listed earlier in kFourPairs stays. Columns 0 and width - 1 are not visited
                    // here and keep their copied value.
                    if (best < 0 || s * s < bestSquare) {
                        best = int(&pair - kFourPairs);
                        bestSquare = s * s;
                    }
                }
                if (bestSquare < 2 * threshold(x, y, c)) {
                    const TPair &pair = kFourPairs[best];
                    const int a = in.at(x + pair.dx, y + pair.dy);
                    const int b = in.at(x - pair.dx, y - pair.dy);
                    out.at(x, y) = uint8_t(a + b >= 509 ? 255 : (a + b + 1) >> 1);
                }
            }
        }
    }
}

// Adds each sample's parent correction (smoothed - unsmoothed one level up) to the level below.
void carryDown(const TPlane &smoothed, const TPlane &unsmoothed, TPlane &below)
{
    // The last row or column of an odd-sized plane has no parent, as buildPyramid dropped it: with
    // 9 columns below and 4 above, x = 8 maps to 4 and is skipped.
    for (int y = 0; y < below.height; ++y) {
        const int py = y >> 1;
        if (py >= smoothed.height)
            continue;
        for (int x = 0; x < below.width; ++x) {
            const int px = x >> 1;
            if (px >= smoothed.width)
                continue;
            // Only the parent's change is added, not its value, so the finer level keeps its own
            // detail. A parent going from 120 to 117 lowers each of its four children by 3.
            const int value = below.at(x, y) + smoothed.at(px, py) - unsmoothed.at(px, py);
            below.at(x, y) = uint8_t(std::clamp(value, 0, 255));
        }
    }
}

// 1 - e^(-x/10), interpolated from its values at whole x; 0 below 0 and 1 from 60 on.
double softRamp(double x)
{
    // Built once, on the first call. It holds 61 entries so that k + 1 is still a valid index for
    // any x just below 60.
    static const auto table = [] {
        std::array<double, 61> values {};
        for (int k = 0; k <= 60; ++k)
            values[std::size_t(k)] = 1.0 - std::exp(-k / 10.0);
        return values;
    }();
    // Written as a negated comparison so that a NaN also returns 0 and never reaches the
    // conversion to an index.
    if (!(x >= 0))
        return 0;
    if (x >= 60)
        return 1;
    const int k = int(x);
    // For x = 2.5 this lies halfway between the entries for 2 and 3, about 0.181 and 0.259, giving
    // roughly 0.220.
    return table[std::size_t(k)] + (x - k) * (table[std::size_t(k) + 1] - table[std::size_t(k)]);
}

// Weights in 64ths that fade the chroma thresholds out towards the ends of a plane's value range.
std::array<int, 256> softBrightnessWeights(const TPlane &plane)
{
    // The plane is a chroma plane, and the weights are indexed by chroma value, not by luminance.
    // The plane must not be empty, since its smallest and largest samples are dereferenced.
    std::array<int, 256> weights {};
    const auto [lowest, highest] = std::minmax_element(plane.samples.begin(), plane.samples.end());
    const double low = *lowest;
    const double high = *highest;
    // Width of the fade at each end: 15 percent of the value range, at most 10. A range of 100 to
    // 160 gives 9.
    const double e = std::min(10.0, 0.15 * (high - low));
    // A flat plane has no range to fade over.
    if (e <= 0)
        return weights;
    // An end near the limit of the 8-bit scale is moved inwards by up to about e, without a jump
    // at the switch points. With e = 10, a low of 32 gives 10 + 32 * 0.84375 = 37, and a high of
    // 224 gives 30 + 189 = 219, each 5 further in.
    const double f = 1 - e / 64;
    const double dark = low > 63 ? low : e + low * f;
    const double bright = high < 193 ? high : 3 * e + high * f;
    // Both ramps multiply, so values at or outside either end get 0. For a range of 100 to 160, v
    // = 100 gives 0 and v = 130 gives 59 of 64.
    for (int v = 0; v < 256; ++v)
        weights[std::size_t(v)] = int(64 * softRamp((v - dark) / e * 10) * softRamp((bright - v) / e * 10));
    return weights;
}

// Limits a measured squared noise level by the expected one. With start 8, an estimate of 5 is
// used as it is, 20 is cut to 8, and 0, which LevelNoise returns when it has too few blocks,
// becomes 4.
double thresholdFromEstimate(double estimate, double start)
{
    if (estimate > 0 && estimate <= start)
        return estimate;
    return estimate == 0 ? start / 2 : start;
}

} // namespace

bool CHVDenoise::MedianAtLevelZero(int width, int height)
{
    return width >= 1800 && height >= 1800;
}

void CHVDenoise::SmoothLuminanceLevel(
    const TPlane &in, TPlane &out, const std::array<int, 256> &thresholds, bool twelvePairs, bool median)
{
    // The extra cost is zero, so the second difference alone decides which pairs count.
    // keepRowEnds stays false, so the row ends get their own rule at every luminance level.
    TSmoothing rule;
    rule.twelvePairs = twelvePairs;
    rule.floor = kLuminanceFloor;
    rule.retryFactor = kLuminanceRetry;
    rule.median = median;
    smoothLevel(
        in, out, rule, [&](int, int, int c) { return thresholds[std::size_t(c)]; },
        [](int, int, int, int) { return 0; });
}

CHVDenoise::TLevels CHVDenoise::LevelsFor(int width, int height)
{
    const int smaller = std::min(width, height);
    TLevels levels;
    // The smaller side decides, so that no level gets too small to filter. A side of 16 to 63
    // gives one level, 64 to 599 two, 600 to 1500 three, and more gives four.
    levels.levelCount = smaller > 1500 ? 4 : smaller > 599 ? 3 : smaller > 63 ? 2 : smaller > 15 ? 1 : 0;
    levels.chromaLevels = std::min(levels.levelCount, 3);
    // One level fewer than chroma for small counts, and 2 from three levels on. With a single
    // level this is 0, which makes LuminancePass leave the image unchanged.
    levels.lumaLevels = levels.levelCount >= 3 ? 2 : std::max(levels.chromaLevels - 1, 0);
    // Judged by the larger side, unlike the level count: 1000 x 500 is small, 1300 x 500 is not.
    levels.smallImage = std::max(width, height) < 1200;
    return levels;
}

// Returns the squared noise level, ready to be used as a threshold on squared differences, or 0
// when there are too few blocks to tell. The guide must be at least as large as the plane, because
// it is read at the same coordinates.
double CHVDenoise::LevelNoise(const TPlane &plane, const TPlane &guide, Channel channel) const
{
    const TBlockGrid grid = BlockGrid(plane.width, plane.height, 1, 1);
    // With enough blocks, only those near the channel's reference brightness count, so the result
    // can be compared with the model's reference level. Smaller planes use every block, as the
    // selection could leave too few.
    const bool inRangeOnly = grid.across * grid.down >= 60;
    const TNoiseModel &model = m_models[channel];
    std::vector<int> values;
    // Room for blocks of up to 16 x 16 samples.
    int samples[256];
    for (int by = 0; by < grid.down; ++by) {
        for (int bx = 0; bx < grid.across; ++bx) {
            int sum = 0;
            int guideSum = 0;
            int n = 0;
            for (int i = 0; i < grid.size; ++i) {
                const int y = by * grid.size + i + 4;
                for (int j = 0; j < grid.size; ++j, ++n) {
                    const int x = bx * grid.size + j + 4;
                    samples[n] = plane.at(x, y);
                    sum += samples[n];
                    guideSum += guide.at(x, y);
                }
            }
            const int brightness = guideSum >> grid.levelShift;
            if (inRangeOnly && (brightness < model.referenceLow || brightness > model.referenceHigh))
                continue;
            int deviation = 0;
            // Scaling each sample by the block's sample count avoids a rounded mean. In an 8 x 8
            // block with half the samples 98 and half 102, the sum is 6400, each term is 128 and
            // the total of 8192 shifts down to 128, which is 64 deviations of 2.
            for (int s = 0; s < n; ++s)
                deviation += std::abs(sum - (samples[s] << grid.levelShift));
            values.push_back(deviation >> grid.levelShift);
        }
    }
    if (values.size() <= 30)
        return 0;
    // RobustLevel expects sorted values.
    std::sort(values.begin(), values.end());
    int status = 0;
    const double level = RobustLevel(values, grid.size, grid.samples, status);
    return level * level;
}

int CHVDenoise::LuminancePass(CHVImage &output)
{
    const CRgbImage view(output);
    const int width = view.Width();
    const int height = view.Height();
    const TNoiseModel &model = m_models[kLuminance];

    // Noise variance by brightness in 64ths, reduced by the strength factor and held between the
    // model's floor and cap. The cap is applied last, so it wins if the two cross.
    int noiseTable[256];
    for (int v = 0; v < 256; ++v) {
        const double variance = model.varianceA + model.varianceB * v + model.varianceC * v * v;
        noiseTable[v] = int(64 * std::min(model.cap, std::max(model.floor, kLuminanceStrength * variance)));
    }
    // The curve at the reference brightness, in 16ths. It divides the scale further down, so it
    // must not be 0: the default floor gives a table entry of 1 as long as the cap is not lower.
    const double base = noiseTable[std::clamp(int(model.referenceMean), 0, 255)] / 4.0;

    const TLevels levels = LevelsFor(width, height);
    const int top = levels.lumaLevels;
    // Past this point there is at least a level 1, which the final loop relies on for its parent
    // planes.
    if (top == 0) {
        m_core.Log("Lum Denoise decides not to run because the pyramid level becomes 0", '\n');
        return kHVSuccess;
    }

    // These planes stay unsmoothed throughout: the noise is measured on them, and every correction
    // is the difference between current and original.
    std::vector<TPlane> original(1);
    allocate(original[0], width, height);
    const int red = view.RedOffset();
    const int green = view.GreenOffset();
    const int blue = view.BlueOffset();
    for (int y = 0; y < height; ++y) {
        const unsigned char *pixel = view.Row(y);
        // The three weights add up to 16384, so a grey pixel keeps its value and 255 does not
        // overflow the byte.
        for (int x = 0; x < width; ++x, pixel += view.BytesPerPixel())
            original[0].at(x, y) = uint8_t((9617 * pixel[green] + 4899 * pixel[red] + 1868 * pixel[blue]) >> 14);
    }
    if (buildPyramid(original, top) != kHVSuccess)
        return kHVBadArgument;
    // Level 0 is only copied when it is smoothed itself; otherwise its correction is its parent's.
    std::vector<TPlane> current(original.size());
    for (std::size_t k = levels.smallImage ? 0 : 1; k < original.size(); ++k)
        current[k] = original[k];

    std::vector<double> levelThresholds(std::size_t(top) + 1);
    // Upper limits for the noise estimate, level by level: a base of 10 gives 50, 40.5 and 32.805.
    levelThresholds[0] = 5 * base;
    for (std::size_t k = 1; k < levelThresholds.size(); ++k)
        levelThresholds[k] = kLuminanceLevelDecay * levelThresholds[k - 1];

    TPlane smoothed;
    // Runs from coarse to fine, because each level must receive its parent's correction before it
    // is smoothed itself.
    for (int k = top; k >= 0; --k) {
        const std::size_t level = std::size_t(k);
        if (k > 0 || levels.smallImage) {
            // Measured on the original plane, since the current one already holds the correction
            // carried down from above and would not show the level's own noise.
            const double estimate = LevelNoise(original[level], original[level], kLuminance);
            const double limit = levelThresholds[level];
            const double noise = estimate > limit ? limit : estimate == 0 ? limit / 2 : estimate;
            // Dividing by the curve's value at the reference brightness makes the threshold there
            // 1.44 times the noise, with other brightnesses in proportion to the curve. A noise of
            // 25 gives 144, shifted to 36, if the cap does not cut in: second differences up to 6
            // pass at once and up to 12 on the retry.
            const double scale = kLuminanceLevelFactor * kLuminanceLevelFactor * noise / (base * 0.0625);
            std::array<int, 256> table {};
            for (int v = 0; v < 256; ++v)
                table[std::size_t(v)] = int(std::min(64 * model.cap, scale * noiseTable[v])) >> 2;
            // The larger window is used only on the coarsest level, where no correction from above
            // has arrived yet.
            SmoothLuminanceLevel(current[level], smoothed, table, k == top, k == 0 && m_medianAtLevelZero);
            current[level].samples.swap(smoothed.samples);
        }
        // For larger images current[0] was left empty, so level 1 is not carried down here; the
        // final loop applies its correction directly to the pixels.
        if (k > 1 || (k == 1 && levels.smallImage))
            carryDown(current[level], original[level], current[level - 1]);
    }

    // Every pixel takes its luminance correction; pure black is avoided (blue 1).
    const TPlane &parent = current[1];
    const TPlane &parentOriginal = original[1];
    for (int y = 0; y < height; ++y) {
        unsigned char *pixel = view.Row(y);
        for (int x = 0; x < width; ++x, pixel += view.BytesPerPixel()) {
            const int before = original[0].at(x, y);
            int after = before;
            if (levels.smallImage)
                after = current[0].at(x, y);
            else if ((x >> 1) < parent.width && (y >> 1) < parent.height)
                after = std::clamp(before + parent.at(x >> 1, y >> 1) - parentOriginal.at(x >> 1, y >> 1), 0, 255);
            // The same change goes to red, green and blue, so the colour differences stay as they
            // are unless a channel is clamped.
            const int delta = after - before;
            const int r = std::clamp(pixel[red] + delta, 0, 255);
            const int g = std::clamp(pixel[green] + delta, 0, 255);
            int b = std::clamp(pixel[blue] + delta, 0, 255);
            if (r == 0 && g == 0 && b == 0)
                b = 1;
            pixel[red] = uint8_t(r);
            pixel[green] = uint8_t(g);
            pixel[blue] = uint8_t(b);
        }
    }
    return kHVSuccess;
}

// Works on 2 x 2 block means and measures chroma on the input, but adds only the changes to the
// output's present pixels. The output must therefore already hold the image, with or without the
// luminance correction.
int CHVDenoise::ChromaPass(const CHVImage &input, CHVImage &output)
{
    const CRgbImage in(input);
    const CRgbImage out(output);
    // The last column or row of an odd-sized image belongs to no block and gets no chroma
    // correction. The level count follows the halved size, so a side of at least 32 is needed for
    // the pass to run.
    const int halfWidth = in.Width() / 2;
    const int halfHeight = in.Height() / 2;
    const TLevels levels = LevelsFor(halfWidth, halfHeight);
    const int top = levels.chromaLevels;
    if (top == 0) {
        m_core.Log("Chroma Denoise decides not to run because the pyramid level becomes 0", '\n');
        return kHVSuccess;
    }

    std::vector<TPlane> guide(1);
    std::vector<TPlane> cb(1);
    std::vector<TPlane> cr(1);
    // The thresholds follow the full-resolution fast luminance under each sample, which only ever
    // falls on even rows and columns: those are all that is kept.
    TPlane brightness;
    allocate(guide[0], halfWidth, halfHeight);
    allocate(cb[0], halfWidth, halfHeight);
    allocate(cr[0], halfWidth, halfHeight);
    allocate(brightness, halfWidth, halfHeight);
    const int red = in.RedOffset();
    const int green = in.GreenOffset();
    const int blue = in.BlueOffset();
    for (int y = 0; y < halfHeight; ++y) {
        for (int x = 0; x < halfWidth; ++x) {
            const unsigned char *corner = in.Pixel(2 * x, 2 * y);
            brightness.at(x, y) = uint8_t((64 * corner[red] + 160 * corner[green] + 32 * corner[blue]) >> 8);
            int sums[3] = {};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char *pixel = in.Pixel(2 * x + dx, 2 * y + dy);
                    sums[0] += pixel[red];
                    sums[1] += pixel[green];
                    sums[2] += pixel[blue];
                }
            }
            const int r = (sums[0] + 2) >> 2;
            const int g = (sums[1] + 2) >> 2;
            const int b = (sums[2] + 2) >> 2;
            guide[0].at(x, y) = uint8_t((9617 * g + 4899 * r + 1868 * b) >> 14);
            // The negative weights add up to 8192 and the offset is 128 in 14-bit fixed point, so
            // grey gives exactly 128. The extremes come to 0 and 255, so no clamp is needed here
            // or for Cr.
            cb[0].at(x, y) = uint8_t((8192 * b - 2764 * r - 5428 * g + 2097152) >> 14);
            cr[0].at(x, y) = uint8_t((8192 * r - 6860 * g - 1332 * b + 2097152) >> 14);
        }
    }
    if (buildPyramid(guide, top) != kHVSuccess || buildPyramid(cb, top) != kHVSuccess
        || buildPyramid(cr, top) != kHVSuccess)
        return kHVBadArgument;

    const TNoiseModel &luminanceModel = m_models[kLuminance];
    const TNoiseModel &cbModel = m_models[kCb];
    const TNoiseModel &crModel = m_models[kCr];
    // Starting limit for the luminance guide's threshold, measured on the half-size guide. The
    // chroma limits below come from the whole-image model instead.
    const double guideStart = std::min(LevelNoise(guide[0], guide[0], kLuminance), luminanceModel.cap);
    const double cbStart = std::min(cbModel.referenceSquaredLevel, cbModel.cap);
    const double crStart = std::min(crModel.referenceSquaredLevel, crModel.cap);

    // Threshold tables by level, indexed by brightness.
    const double guideTerm = kChromaLevelFactor * kChromaLevelFactor * kGuideWeight * kGuideWeight;
    // Adds a share for the guide's noise to a share for the channel's noise, which follows the
    // brightness curve. With a guide threshold of 4, a channel threshold of 9 and a variance equal
    // to the reference, 5.0176 + 23.04 gives 448 in 16ths if the cap allows it. The floor is
    // applied last here, so it wins over the cap.
    auto makeTable = [&](const TNoiseModel &model, double guideThreshold, double channelThreshold) {
        std::array<int, 256> table {};
        for (int v = 0; v < 256; ++v) {
            const double variance = model.varianceA + model.varianceB * v + model.varianceC * v * v;
            // Without a reference noise level there is nothing to scale the curve by.
            const double channelTerm = model.referenceSquaredLevel > 0
                ? kChromaLevelFactor * kChromaLevelFactor * channelThreshold / model.referenceSquaredLevel * variance
                : 0.0;
            const double value = guideTerm * guideThreshold + channelTerm;
            table[std::size_t(v)] = int(16 * std::max(model.floor, std::min(model.cap, value)));
        }
        return table;
    };
    std::vector<std::array<int, 256>> cbTables(std::size_t(top) + 1);
    std::vector<std::array<int, 256>> crTables(std::size_t(top) + 1);
    for (int k = top; k >= 0; --k) {
        const std::size_t level = std::size_t(k);
        // The guide's limit shrinks by level: a start of 10 gives 8, 6.4 and 5.12. The limits for
        // Cb and Cr are the same at every level.
        const double start = guideStart * std::pow(kGuideDecay, k);
        const double guideThreshold
            = k == 0 ? guideStart : thresholdFromEstimate(LevelNoise(guide[level], guide[level], kLuminance), start);
        // Blocks of both chroma channels are selected by the guide's brightness, not by their own
        // values.
        const double cbThreshold = thresholdFromEstimate(LevelNoise(cb[level], guide[level], kCb), cbStart);
        const double crThreshold = thresholdFromEstimate(LevelNoise(cr[level], guide[level], kCr), crStart);
        cbTables[level] = makeTable(cbModel, guideThreshold, cbThreshold);
        crTables[level] = makeTable(crModel, guideThreshold, crThreshold);
    }
    // Taken once from the coarsest level, before smoothing, and used for all levels.
    const std::array<int, 256> cbWeights = softBrightnessWeights(cb[std::size_t(top)]);
    const std::array<int, 256> crWeights = softBrightnessWeights(cr[std::size_t(top)]);

    // Copied before any smoothing, because carryDown and the final conversion both need the
    // unsmoothed values to work out the change.
    const std::vector<TPlane> cbOriginal = cb;
    const std::vector<TPlane> crOriginal = cr;
    // 4 * 0.49 is 1.96, which truncates to 1, so the guide's squared difference counts in full and
    // no more.
    const int guideCostWeight = int(4 * kGuideWeight * kGuideWeight);
    TPlane smoothed;
    for (int k = top; k >= 0; --k) {
        const std::size_t level = std::size_t(k);
        const TPlane &guidePlane = guide[level];
        TSmoothing rule;
        rule.twelvePairs = k == top;
        rule.floor = kChromaFloor;
        // Only the two finest levels retry with a wider limit; on coarser ones a sample with no
        // accepted pair keeps its value.
        rule.retryFactor = k <= 1 ? kChromaRetry : 0;
        rule.median = k == 0 && m_medianAtLevelZero;
        rule.keepRowEnds = k > 1;
        auto extraCost = [&](int x, int y, int dx, int dy) {
            const int centre = guidePlane.at(x, y);
            const int a = centre - guidePlane.at(x + dx, y + dy);
            const int b = centre - guidePlane.at(x - dx, y - dy);
            // The larger of the two differences counts, so a pair that crosses a luminance edge is
            // refused even where the chroma is smooth: a guide of 100 beside 100 and 120 adds 400.
            // The result is never negative, which smoothLevel's shortcut on the square alone
            // depends on.
            return guideCostWeight * std::max(a * a, b * b);
        };
        const TPlane *under = &brightness;
        // The returned callable keeps only pointers to the table and weights, so both must outlive
        // the smoothLevel call.
        auto thresholdWith = [under, k](const std::array<int, 256> *table, const std::array<int, 256> *weights) {
            return [under, k, table, weights](int x, int y, int c) {
                // Shifting by the level leads back to level 0 coordinates. This stays inside the
                // plane because every level's size is the halved one, rounded down.
                const int brightness = under->at(x << k, y << k);
                const int t0 = (*table)[std::size_t(brightness)];
                // The threshold after the fade for extreme chroma values; a weight of 64 leaves it
                // whole. Samples with brightness up to 32 ignore the fade, and those above 128 use
                // it in full.
                const int t1 = (t0 * (*weights)[std::size_t(c)]) >> 6;
                if (brightness <= 32)
                    return t0;
                if (brightness <= 64)
                    return (t0 + 3 * t1 + 2) >> 2;
                if (brightness <= 128)
                    return (t0 + t1 + 1) >> 1;
                return t1;
            };
        };
        smoothLevel(cb[level], smoothed, rule, thresholdWith(&cbTables[level], &cbWeights), extraCost);
        cb[level].samples.swap(smoothed.samples);
        smoothLevel(cr[level], smoothed, rule, thresholdWith(&crTables[level], &crWeights), extraCost);
        cr[level].samples.swap(smoothed.samples);
        // Must come before the next pass of the loop, which smooths the level that receives the
        // correction.
        if (k > 0) {
            carryDown(cb[level], cbOriginal[level], cb[level - 1]);
            carryDown(cr[level], crOriginal[level], cr[level - 1]);
        }
    }

    // Back to RGB: each 2 x 2 block takes its chroma correction.
    const int outRed = out.RedOffset();
    const int outGreen = out.GreenOffset();
    const int outBlue = out.BlueOffset();
    for (int y = 0; y < halfHeight; ++y) {
        for (int x = 0; x < halfWidth; ++x) {
            const int deltaCb = cb[0].at(x, y) - cbOriginal[0].at(x, y);
            const int deltaCr = cr[0].at(x, y) - crOriginal[0].at(x, y);
            // An unchanged block can be skipped only if the luminance pass is wanted too.
            // Otherwise every pixel has to be visited for the rule on pure black below.
            if (deltaCb == 0 && deltaCr == 0 && m_luminanceWanted)
                continue;
            // The usual YCbCr to RGB factors, 1.402, 0.344, 0.714 and 1.772, in 14-bit fixed
            // point, applied to changes, so no offset of 128 is needed. The shift rounds down: a
            // Cr change of 10 gives red +14 and green -8.
            const int deltaRed = (22972 * deltaCr) >> 14;
            const int deltaGreen = (-5638 * deltaCb - 11701 * deltaCr) >> 14;
            const int deltaBlue = (29029 * deltaCb) >> 14;
            // All four pixels get the same change, so differences between them remain unless a
            // channel is clamped.
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    unsigned char *pixel = out.Pixel(2 * x + dx, 2 * y + dy);
                    const int r = std::clamp(pixel[outRed] + deltaRed, 0, 255);
                    const int g = std::clamp(pixel[outGreen] + deltaGreen, 0, 255);
                    int b = std::clamp(pixel[outBlue] + deltaBlue, 0, 255);
                    if (!m_luminanceWanted && r == 0 && g == 0 && b == 0)
                        b = 1;
                    pixel[outRed] = uint8_t(r);
                    pixel[outGreen] = uint8_t(g);
                    pixel[outBlue] = uint8_t(b);
                }
            }
        }
    }
    return kHVSuccess;
}
