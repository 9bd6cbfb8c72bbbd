/*
 * Estimates noise from an image's quietest blocks and filters only when enough blocks show it.
 * DetermineScenario has to run before Enhance: through Analyse it samples the image in blocks,
 * groups them into brightness bins, estimates a noise level for each bin and channel, and fits
 * curves of noise over brightness. The curves decide the luminance and chroma flags, and reference
 * bins are chosen once either flag is set. Enhance then runs the wanted passes, chroma first. Bin
 * results are kept in m_records and curves in m_models, both indexed by channel.
 */
#include "documents/ImageEnhancement/Engine/CHVDenoise.h"

#include "documents/ImageEnhancement/Engine/CHVAlgContext.h"
#include "documents/ImageEnhancement/Engine/CHVCore.h"
#include "documents/ImageEnhancement/Engine/CHVImage.h"
#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Sampling set-up for images whose smaller side is at least smallerSide. Spacing is the distance
// in pixels between neighbouring samples of a block; step is how many blocks the scan advances at
// a time.
struct TBinRow
{
    int smallerSide;
    int bins;
    int luminanceStep;
    int luminanceSpacing;
    int chromaStep;
    int chromaSpacing;
};

// Rows must stay in falling order of smallerSide, because the search takes the first that fits;
// the final 0 catches the rest. Smaller images get fewer bins, which leaves more blocks for each.
constexpr TBinRow kBinTable[] = {
    { 2000, 5, 1, 2, 1, 4 },
    { 1200, 5, 1, 2, 1, 2 },
    { 400, 4, 1, 1, 1, 2 },
    { 104, 3, 1, 1, 1, 2 },
    { 32, 2, 1, 1, 1, 2 },
    { 0, 1, 1, 1, 1, 2 },
};

// Upper limits for a noise variance, so they are squares of levels on the 0 to 255 scale.
constexpr double kLuminanceCap = 2.55 * 2.55;
constexpr double kChromaCap = 5.1 * 5.1;

// One bin that gave a usable noise level. The bin number is kept so that Decide can tell how far
// apart two points lie.
struct TPoint
{
    double mean;
    double level;
    int bin;
};

// Solves the normal equations of a least-squares fit with `terms` basis functions (Gaussian
// elimination with partial pivoting). False when they are singular.
bool solveLeastSquares(
    const std::vector<std::array<double, 3>> &basis, const std::vector<double> &y, int terms, double coefficients[3])
{
    // Column 3 holds the right-hand side, so row swaps and eliminations carry it along.
    double matrix[3][4] = {};
    for (std::size_t p = 0; p < y.size(); ++p) {
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j)
                matrix[i][j] += basis[p][std::size_t(i)] * basis[p][std::size_t(j)];
            matrix[i][3] += basis[p][std::size_t(i)] * y[p];
        }
    }
    for (int column = 0; column < terms; ++column) {
        int pivot = column;
        for (int row = column + 1; row < terms; ++row) {
            if (std::fabs(matrix[row][column]) > std::fabs(matrix[pivot][column]))
                pivot = row;
        }
        if (std::fabs(matrix[pivot][column]) < 1e-12)
            return false;
        std::swap(matrix[pivot], matrix[column]);
        // Clears the column in the rows above as well as below, which leaves a diagonal system;
        // each coefficient is then a single division, without back substitution.
        for (int row = 0; row < terms; ++row) {
            if (row == column)
                continue;
            const double factor = matrix[row][column] / matrix[column][column];
            for (int k = column; k < 4; ++k)
                matrix[row][k] -= factor * matrix[column][k];
        }
    }
    for (int i = 0; i < 3; ++i)
        coefficients[i] = i < terms ? matrix[i][3] / matrix[i][i] : 0;
    return true;
}

// Fits y = a + b x + c g(x) with g the square root or the square, on x scaled to 0 ... 1 for a
// well-conditioned system; drops the last terms when the points do not determine them.
void fitCurve(
    const std::vector<TPoint> &points, const std::vector<double> &y, bool squareRoot, double &a, double &b, double &c)
{
    std::vector<std::array<double, 3>> basis;
    for (const TPoint &point : points) {
        const double u = point.mean / 255.0;
        basis.push_back({ 1.0, u, squareRoot ? std::sqrt(u) : u * u });
    }
    double coefficients[3] = {};
    // Three points of which two share a mean cannot fix three terms, so the fit falls back to a
    // line, and to a plain average when all means agree. With one term the matrix is just the
    // number of points, so any non-empty input gets an answer.
    for (int terms = 3; terms >= 1; --terms) {
        if (solveLeastSquares(basis, y, terms, coefficients))
            break;
    }
    a = coefficients[0];
    // Undoes the scaling of x, so that callers can evaluate the curve directly on brightness 0 to
    // 255.
    b = coefficients[1] / 255.0;
    c = squareRoot ? coefficients[2] / std::sqrt(255.0) : coefficients[2] / (255.0 * 255.0);
}

} // namespace

CHVDenoise::CHVDenoise(CHVCore &core, CHVAlgContext &context)
    : CEnhanceBase(core, context)
{
    // Any setting other than kHVOff counts as on; DetermineScenario may still switch the stage
    // off.
    m_switch = m_context.options.denoise == kHVOff ? kHVOff : kHVOn;
    m_timer = m_core.RegisterTimer("Denoise Timer");
    m_prepTimer = m_core.RegisterTimer("-Denoise Prep Timer");
    m_models[kLuminance].cap = kLuminanceCap;
    m_models[kCb].cap = kChromaCap;
    m_models[kCr].cap = kChromaCap;
}

void CHVDenoise::GetScaleInfo(THVScaleInfo &info) const
{
    info.margin = 0;
    info.inPlace = 0;
    info.numerator = 1;
    info.denominator = 1;
}

int CHVDenoise::PreProcess(CHVImage &)
{
    return kHVSuccess;
}

// Lays blocks over the image from offset 4 and goes to 16 by 16 samples when the area is large for
// the spacing. For 3000 by 2000 at spacing 2, 2996 * 1996 exceeds 4 * 256000, so blocks are 16
// wide: (2996 >> 4) / 2 = 93 across and (1996 >> 4) / 2 = 62 down. A side of 4 or less gives no
// blocks.
CHVDenoise::TBlockGrid CHVDenoise::BlockGrid(int width, int height, int spacing, int step)
{
    TBlockGrid grid;
    grid.spacing = std::max(spacing, 1);
    grid.step = std::max(step, 1);
    const int64_t area = int64_t(width - 4) * int64_t(height - 4);
    if (width > 4 && height > 4 && int64_t(grid.spacing) * grid.spacing * 256000 < area) {
        grid.size = 16;
        grid.shift = 4;
        grid.samples = 256;
        grid.levelShift = 8;
    }
    grid.across = width > 4 ? ((width - 4) >> grid.shift) / grid.spacing : 0;
    grid.down = height > 4 ? ((height - 4) >> grid.shift) / grid.spacing : 0;
    return grid;
}

// Estimates a noise level from ascending block deviations, trusting the quietest blocks because
// image detail only raises the others. Status 0 and 1 mark a usable level, 2 fewer than 30 blocks
// and 3 a level close to zero; for 2 and 3 the returned value is a small placeholder that
// BinStatistics replaces with 0.
double CHVDenoise::RobustLevel(const std::vector<int> &sorted, int blockSize, int samplesPerBlock, int &status)
{
    constexpr double e = 0.0002;
    const std::size_t count = sorted.size();
    if (count < 30) {
        status = 2;
        return 255 * 0.0004;
    }
    auto x = [&](std::size_t i) { return double(sorted[i]); };
    std::size_t k = 0;
    // Skips lowest values that stand apart from the rest. For 0, 90, 100, 110 the first gap is 90
    // of 110, over half, and the next is 10 of 20, so k becomes 1. The small e keeps the ratios
    // defined when values are equal: 0, 50, 50, 50 gives k = 3.
    if ((x(1) - x(0) + e) / (x(3) - x(0) + e) > 0.5) {
        if ((x(2) - x(1) + e) / (x(3) - x(1) + e) <= 0.7)
            k = 1;
        else if ((x(3) - x(2) + e) / (x(3) - x(1) + e) <= 0.7)
            k = 2;
        else
            k = 3;
    }
    const bool large = blockSize == 16;
    auto meanOf = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i <= to; ++i)
            sum += x(i);
        return sum / double(to - from + 1);
    };
    double estimate;
    double factor;
    // Averages as many values as stay close together: up to the 30th if it is at most twice the
    // start, otherwise five, or the start alone if the values double within those five. Each
    // choice has its own factor from mean absolute deviation to noise level.
    if ((x(29) + e) / (x(k) + e) <= 2) {
        estimate = meanOf(k, 29) / samplesPerBlock;
        factor = large ? 1.35 : 1.53;
    } else if ((x(k + 4) + e) / (x(k) + e) >= 2) {
        estimate = x(k) / samplesPerBlock;
        factor = large ? 1.44 : 1.68;
    } else {
        estimate = meanOf(k, k + 4) / samplesPerBlock;
        factor = large ? 1.39 : 1.57;
    }
    const double sigma = factor * estimate;
    if (sigma < 0.000001) {
        status = 3;
        return 255 * 0.0004;
    }
    // Block values are sums over all samples, so the level is multiplied by the sample count
    // before comparing. Status 1 means that fewer than a tenth of the blocks lie below twice the
    // level.
    const int threshold = int(samplesPerBlock * 2 * sigma);
    const std::size_t below = std::size_t(std::lower_bound(sorted.begin(), sorted.end(), threshold) - sorted.begin());
    status = 10 * below < count ? 1 : 0;
    return sigma;
}

// Answers 1 when a pass is wanted and 0 when none is; in the second case the stage is switched
// off, so Enhance returns at once. A negative result, whatever its cause, clears both flags and is
// answered as kHVBadArgument. A null image takes the same path as one that is too small.
int CHVDenoise::DetermineScenario(CHVImage *image)
{
    m_core.StartTimer(m_prepTimer);
    m_luminanceWanted = false;
    m_chromaWanted = false;
    int result;
    try {
        if (image) {
            result = Analyse(*image);
        } else {
            m_core.Log("Denoise algorithm won't run if either Width or Height is smaller than ", kMinimumSide,
                " pixels ", '\n');
            result = kHVSuccess;
        }
    } catch (const std::bad_alloc &) {
        result = kHVNoMemory;
    }
    m_core.StopTimer(m_prepTimer);
    if (result < 0) {
        m_luminanceWanted = false;
        m_chromaWanted = false;
        return kHVBadArgument;
    }
    if (m_chromaWanted)
        m_core.Log("Chroma Denoise is running", '\n');
    if (m_luminanceWanted)
        m_core.Log("Lum Denoise is running", '\n');
    if (!m_chromaWanted && !m_luminanceWanted) {
        m_core.Log("Denoise decides not to run based on the noise estimation", '\n');
        m_switch = kHVOff;
        return 0;
    }
    return 1;
}

int CHVDenoise::Analyse(const CHVImage &image)
{
    const CRgbImage view(image);
    const int smaller = std::min(view.Width(), view.Height());
    if (!view.IsValid() || smaller <= kMinimumSide) {
        m_core.Log(
            "Denoise algorithm won't run if either Width or Height is smaller than ", kMinimumSide, " pixels ", '\n');
        return kHVSuccess;
    }

    const TBinRow *row = &kBinTable[0];
    for (const TBinRow &candidate : kBinTable) {
        if (smaller >= candidate.smallerSide) {
            row = &candidate;
            break;
        }
    }
    const std::size_t bins = std::size_t(row->bins);
    // With 5 bins each covers 51 brightness steps.
    m_binWidth = 255 / row->bins;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        TNoiseRecord &record = m_records[std::size_t(channel)];
        record.bins = row->bins;
        record.step = channel == kLuminance ? row->luminanceStep : row->chromaStep;
        record.spacing = channel == kLuminance ? row->luminanceSpacing : row->chromaSpacing;
        record.level.assign(bins, 0.0);
        record.fraction.assign(bins, 0.0);
        record.mean.assign(bins, 0.0);
        record.status.assign(bins, 0);
    }

    TBlocks luminanceBlocks;
    int result = BlockStatistics(view, false, luminanceBlocks);
    if (result != kHVSuccess)
        return result;
    // The step of 1 is enough here, because only the sample count and block size are used and
    // neither depends on it.
    const TBlockGrid luminanceGrid = BlockGrid(view.Width(), view.Height(), m_records[kLuminance].spacing, 1);
    BinStatistics(luminanceBlocks, kLuminance, luminanceGrid.samples, luminanceGrid.size);

    TBlocks chromaBlocks;
    result = BlockStatistics(view, true, chromaBlocks);
    if (result != kHVSuccess)
        return result;
    const TBlockGrid chromaGrid = BlockGrid(view.Width(), view.Height(), m_records[kCb].spacing, 1);
    BinStatistics(chromaBlocks, kCb, chromaGrid.samples, chromaGrid.size);
    BinStatistics(chromaBlocks, kCr, chromaGrid.samples, chromaGrid.size);

    Decide(chromaBlocks);
    if (m_luminanceWanted || m_chromaWanted)
        ChooseReferenceBins();
    return kHVSuccess;
}

// Stores one brightness and one deviation per block, at the same index, for BinStatistics to pair
// up. Luminance and chroma need separate TBlocks because their spacings may differ. Brightness is
// stored in the chroma run too, since chroma noise is also binned by it.
int CHVDenoise::BlockStatistics(const CRgbImage &view, bool chroma, TBlocks &blocks)
{
    const TNoiseRecord &record = m_records[chroma ? kCb : kLuminance];
    const TBlockGrid grid = BlockGrid(view.Width(), view.Height(), record.spacing, record.step);
    const int size = grid.size;
    const int red = view.RedOffset();
    const int green = view.GreenOffset();
    const int blue = view.BlueOffset();
    int luminance[256];
    int cb[256];
    int cr[256];
    for (int by = 0; by < grid.down; by += grid.step) {
        for (int bx = 0; bx < grid.across; bx += grid.step) {
            int sums[kChannelCount] = {};
            int n = 0;
            for (int i = 0; i < size; ++i) {
                const int y = grid.spacing * (by * size + i) + 4;
                if (y >= view.Height())
                    return kHVBadArgument;
                for (int j = 0; j < size; ++j, ++n) {
                    const int x = grid.spacing * (bx * size + j) + 4;
                    if (x >= view.Width())
                        return kHVBadArgument;
                    const unsigned char *pixel = view.Pixel(x, y);
                    const int r = pixel[red];
                    const int g = pixel[green];
                    const int b = pixel[blue];
                    luminance[n] = (64 * r + 160 * g + 32 * b) / 256;
                    sums[kLuminance] += luminance[n];
                    if (chroma) {
                        // The weights of each row cancel for grey, leaving 2097152 / 16384 = 128
                        // as the neutral value; results stay within 0 to 255.
                        cb[n] = (8192 * b - 2764 * r - 5428 * g + 2097152) / 16384;
                        cr[n] = (8192 * r - 1332 * b - 6860 * g + 2097152) / 16384;
                        sums[kCb] += cb[n];
                        sums[kCr] += cr[n];
                    }
                }
            }
            auto deviation = [&](const int *samples, int sum) {
                int total = 0;
                // Compares the block sum with each sample times the sample count, which avoids
                // rounding the mean. The final shift removes that factor again, leaving the sum of
                // absolute differences from the mean.
                for (int s = 0; s < n; ++s)
                    total += std::abs(sum - (samples[s] << grid.levelShift));
                return total >> grid.levelShift;
            };
            blocks.brightness.push_back(sums[kLuminance] >> grid.levelShift);
            if (chroma) {
                blocks.values[kCb].push_back(deviation(cb, sums[kCb]));
                blocks.values[kCr].push_back(deviation(cr, sums[kCr]));
            } else {
                blocks.values[kLuminance].push_back(deviation(luminance, sums[kLuminance]));
            }
        }
    }
    return kHVSuccess;
}

// Turns the blocks of one channel into a level, mean brightness, share and status per bin. Bins
// with fewer than 30 blocks get level 0 and status 2, which also guarantees the 30 values that the
// steps below index.
void CHVDenoise::BinStatistics(const TBlocks &blocks, Channel channel, int samplesPerBlock, int blockSize)
{
    TNoiseRecord &record = m_records[channel];
    const std::vector<int> &values = blocks.values[channel];
    const std::size_t total = blocks.brightness.size();
    std::vector<std::pair<int, int>> gathered; // value, brightness
    for (int bin = 0; bin < record.bins; ++bin) {
        const std::size_t i = std::size_t(bin);
        const int low = bin * m_binWidth;
        const int high = (bin + 1) * m_binWidth;
        gathered.clear();
        for (std::size_t b = 0; b < total; ++b) {
            // A block on a shared bound belongs to both bins.
            if (blocks.brightness[b] >= low && blocks.brightness[b] <= high)
                gathered.emplace_back(values[b], blocks.brightness[b]);
        }
        record.fraction[i] = total ? double(gathered.size()) / double(total) : 0.0;
        if (gathered.size() < 30) {
            record.level[i] = 0;
            record.mean[i] = 0;
            record.status[i] = 2;
            continue;
        }
        std::sort(gathered.begin(), gathered.end());
        std::vector<int> sorted(gathered.size());
        for (std::size_t g = 0; g < gathered.size(); ++g)
            sorted[g] = gathered[g].first;
        int status = 0;
        const double level = RobustLevel(sorted, blockSize, samplesPerBlock, status);
        const int quietest = sorted[29];
        double brightnessSum = 0;
        int quietCount = 0;
        for (const auto &[value, brightness] : gathered) {
            // Averages brightness over the blocks the estimate rests on. Ties with the 30th value
            // count as well, so quietCount is at least 30 and the division is defined.
            if (value <= quietest) {
                brightnessSum += brightness;
                ++quietCount;
            }
        }
        record.level[i] = status > 1 ? 0.0 : level;
        record.mean[i] = status > 1 ? 0.0 : brightnessSum / quietCount;
        record.status[i] = status;
    }
}

void CHVDenoise::Decide(const TBlocks &chromaBlocks)
{
    for (int c = 0; c < kChannelCount; ++c) {
        TNoiseRecord &record = m_records[std::size_t(c)];
        TNoiseModel &model = m_models[std::size_t(c)];

        // Drop implausible levels: far too high, or an outlier well above the next one.
        for (double &level : record.level) {
            if (level > 0.03 * 255)
                level = 0;
        }
        const double largest = *std::max_element(record.level.begin(), record.level.end());
        // The next level is the largest one strictly below the top. Levels 6 and 1.5 drop the 6,
        // as it exceeds 3 * 1.5; 6 and 3.2 drop it too, as it exceeds 1.8 * 3.2 = 5.76. A single
        // non-zero level has no next one and stays.
        if (largest > 0.02 * 255) {
            double next = 0;
            for (double level : record.level) {
                if (level < largest)
                    next = std::max(next, level);
            }
            if ((next != 0 && largest > 3 * next) || (next > 0.012 * 255 && largest > 1.8 * next)) {
                for (double &level : record.level) {
                    if (level == largest)
                        level = 0;
                }
            }
        }
        const double cleanedLargest = *std::max_element(record.level.begin(), record.level.end());

        std::vector<TPoint> points;
        for (int bin = 0; bin < record.bins; ++bin) {
            const std::size_t i = std::size_t(bin);
            if (record.level[i] != 0 && record.mean[i] != 0)
                points.push_back({ record.mean[i], record.level[i], bin });
        }

        // Noise level over brightness.
        model.levelA = 1;
        model.levelB = 0;
        model.levelC = 0;
        if (points.size() >= 3) {
            std::vector<double> y;
            for (const TPoint &point : points)
                y.push_back(point.level);
            fitCurve(points, y, true, model.levelA, model.levelB, model.levelC);
        } else if (points.size() == 2) {
            if (points[0].mean == points[1].mean) {
                model.levelA = (points[0].level + points[1].level) / 2;
            } else {
                // Two points give a straight line: level 2 at mean 50 and level 4 at mean 150 make
                // levelB 0.02 and levelA 1.
                model.levelB = (points[1].level - points[0].level) / (points[1].mean - points[0].mean);
                model.levelA = points[0].level - model.levelB * points[0].mean;
            }
        } else if (points.size() == 1) {
            model.levelA = points[0].level;
        }

        // Noise variance over brightness.
        model.varianceA = 1;
        model.varianceB = 0;
        model.varianceC = 0;
        std::vector<double> variances;
        for (const TPoint &point : points)
            variances.push_back(std::min(point.level * point.level, model.cap));
        if (points.size() >= 3) {
            fitCurve(points, variances, false, model.varianceA, model.varianceB, model.varianceC);
        } else if (points.size() == 2) {
            // Points less than half the bins apart are averaged, as a slope drawn from so short a
            // range would be unreliable elsewhere. With 5 bins they must be at least 3 bins apart
            // for a line.
            if (points[0].mean == points[1].mean || std::abs(points[0].bin - points[1].bin) < record.bins / 2.0) {
                model.varianceA = (variances[0] + variances[1]) / 2;
            } else {
                model.varianceB = (variances[1] - variances[0]) / (points[1].mean - points[0].mean);
                model.varianceA = variances[0] - model.varianceB * points[0].mean;
            }
        } else if (points.size() == 1) {
            model.varianceA = variances[0];
        }

        for (int v = 0; v < 256; ++v) {
            const double level = model.levelA + model.levelB * v + model.levelC * std::sqrt(double(v));
            // Keeps the curve from running away outside the measured means. When no level
            // survived, the upper limit is 0, so the whole table is 0 and the default levelA of 1
            // has no effect.
            model.table[std::size_t(v)] = std::clamp(level, 0.0, 1.25 * cleanedLargest);
        }
    }

    // Count the blocks whose brightness shows noise worth removing.
    std::size_t luminanceCount = 0;
    std::size_t cbCount = 0;
    std::size_t crCount = 0;
    for (int brightness : chromaBlocks.brightness) {
        const std::size_t v = std::size_t(std::clamp(brightness, 0, 255));
        luminanceCount += m_models[kLuminance].table[v] > 3 ? 1 : 0;
        cbCount += m_models[kCb].table[v] > 2 ? 1 : 0;
        crCount += m_models[kCr].table[v] > 2 ? 1 : 0;
    }
    const std::size_t total = chromaBlocks.brightness.size();
    // More than a tenth of the blocks must exceed the threshold: of 5000 blocks, 501. Either
    // chroma channel is enough to want the pass, and with no blocks both flags stay false.
    m_chromaWanted = 10 * cbCount > total || 10 * crCount > total;
    m_luminanceWanted = 10 * luminanceCount > total;
}

// Picks one representative bin per channel after Decide has zeroed the implausible levels. The
// searches relax in turn: an above-average level with a fair share of blocks, then a fair share
// alone, then a usable status, and finally bin 0. The share is measured against an even split, so
// with 5 bins 0.6 means more than 12% of the blocks.
void CHVDenoise::ChooseReferenceBins()
{
    for (int c = 0; c < kChannelCount; ++c) {
        const TNoiseRecord &record = m_records[std::size_t(c)];
        TNoiseModel &model = m_models[std::size_t(c)];
        double sum = 0;
        int nonZero = 0;
        for (double level : record.level) {
            if (level != 0) {
                sum += level;
                ++nonZero;
            }
        }
        const double meanLevel = nonZero ? sum / nonZero : 0;
        const double bins = record.bins;
        int chosen = -1;
        for (int bin = 0; bin < record.bins && chosen < 0; ++bin) {
            const std::size_t i = std::size_t(bin);
            if (record.level[i] > meanLevel && record.status[i] <= 1 && record.fraction[i] * bins > 0.6)
                chosen = bin;
        }
        for (int bin = 0; bin < record.bins && chosen < 0; ++bin) {
            const std::size_t i = std::size_t(bin);
            if (record.status[i] <= 1 && record.fraction[i] * bins > 0.5)
                chosen = bin;
        }
        for (int bin = 0; bin < record.bins && chosen < 0; ++bin) {
            if (record.status[std::size_t(bin)] < 2)
                chosen = bin;
        }
        if (chosen < 0)
            chosen = 0;
        const std::size_t i = std::size_t(chosen);
        model.referenceSquaredLevel = record.level[i] * record.level[i];
        // Bin 2 at width 51 gives the range 103 to 153, so neighbouring ranges do not overlap.
        model.referenceLow = chosen * m_binWidth + 1;
        model.referenceHigh = (chosen + 1) * m_binWidth;
        model.referenceMean = record.mean[i];
    }
}

// Does nothing and reports success when the stage is off, the image is too small or neither flag
// is set. The luminance pass is given only the output image, so it has to follow the chroma pass,
// and it is skipped if that one fails.
int CHVDenoise::Enhance(CHVImage &input, CHVImage &output)
{
    if (m_switch == kHVOff || std::min(output.InteriorWidth(), output.InteriorHeight()) <= kMinimumSide)
        return kHVSuccess;
    if (!m_chromaWanted && !m_luminanceWanted)
        return kHVSuccess;
    m_core.StartTimer(m_timer);
    int result = kHVSuccess;
    try {
        m_medianAtLevelZero = MedianAtLevelZero(output.InteriorWidth(), output.InteriorHeight());
        if (m_chromaWanted)
            result = ChromaPass(input, output);
        if (result == kHVSuccess && m_luminanceWanted)
            result = LuminancePass(output);
    } catch (const std::bad_alloc &) {
        result = kHVNoMemory;
    }
    m_core.StopTimer(m_timer);
    return result;
}
