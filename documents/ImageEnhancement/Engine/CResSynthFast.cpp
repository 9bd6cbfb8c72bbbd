/*
 * Doubles an image in both directions and interpolates along edges where a pixel's surroundings
 * show one clear direction. Enhance() moves two rows of corner gradients down the input and hands
 * the four around a pixel to edgeClass(), which picks one of five kernels and an orientation or
 * turns the pixel down. The kernel gives four values per colour channel, each clamped to nearby
 * input pixels. Nothing is written for a pixel turned down, so the output must already hold the
 * repeated pixels. DetermineScenario() decides from the resolutions alone whether the stage
 * applies.
 */
#include "documents/ImageEnhancement/Engine/CResSynthFast.h"

#include "documents/ImageEnhancement/Engine/CHVAlgContext.h"
#include "documents/ImageEnhancement/Engine/CHVCore.h"
#include "documents/ImageEnhancement/Engine/CHVImage.h"
#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Neighbour order of the kernels: a b c d e f g m n, which for the "N" orientation are
// SE S SW E C W NE N NW.
enum { kA, kB, kC, kD, kE, kF, kG, kM, kN, kTaps };

// Weights in 256ths per class and output (first to fourth).
constexpr int kKernels[5][4][kTaps] = {
    { { 0, 96, -32, 0, 288, -96, 0, 0, 0 }, { -32, 96, 0, -96, 288, 0, 0, 0, 0 }, { 0, 0, 0, 0, 288, -96, 0, 96, -32 },
        { 0, 0, 0, -96, 288, 0, -32, 96, 0 } },
    { { 90, 30, -54, -54, 220, -24, -28, 76, 0 }, { -6, 136, -64, -54, 200, -4, -18, -10, 76 },
        { 76, -10, -18, -4, 200, -54, -64, 136, -6 }, { 0, 76, -28, -24, 220, -54, -54, 30, 90 } },
    { { 115, -10, -70, -10, 272, 4, -70, 4, 21 }, { 25, 98, -88, -18, 186, 98, -52, -18, 25 },
        { 25, -18, -52, 98, 186, -18, -88, 98, 25 }, { 21, 4, -70, 4, 272, -10, -70, -10, 115 } },
    { { 90, -54, -28, 30, 220, 76, -54, -24, 0 }, { 76, -4, -64, -10, 200, 136, -18, -54, -6 },
        { -6, -54, -18, 136, 200, -10, -64, -4, 76 }, { 0, -24, -54, 76, 220, 30, -28, -54, 90 } },
    { { 0, 0, 0, 96, 288, 0, -32, -96, 0 }, { 0, 0, 0, 0, 288, 96, 0, -96, -32 }, { -32, -96, 0, 96, 288, 0, 0, 0, 0 },
        { 0, -96, -32, 0, 288, 96, 0, 0, 0 } },
};

// Enhance() shifts each weighted sum right by 8, so nine weights adding up to 256 turn a flat area
// of value v into 256 * v >> 8 = v. A change to one weight has to be balanced within its own row,
// or the assertion below stops the build.
constexpr bool kernelsKeepLevel()
{
    for (const auto &kernel : kKernels) {
        for (const auto &output : kernel) {
            int sum = 0;
            for (int weight : output)
                sum += weight;
            if (sum != 256)
                return false;
        }
    }
    return true;
}
static_assert(kernelsKeepLevel(), "every kernel keeps a flat area unchanged");

// Taking both bounds from the same three values keeps low <= high, which std::clamp requires.
// Enhance() passes input bytes here, so the result fits a byte as well.
inline int clampTo(int value, int a, int b, int c)
{
    const int low = std::min({ a, b, c });
    const int high = std::max({ a, b, c });
    return std::clamp(value, low, high);
}

// True when one gradient is more than about twice as horizontal as vertical and the other the
// reverse, whatever their signs. (60, 10) and (10, 60) cross, since 30 > 10 both ways; (60, 40)
// and (10, 60) do not, since 30 is not above 40.
inline bool crossing(int gxA, int gyA, int gxB, int gyB)
{
    gxA = std::abs(gxA);
    gyA = std::abs(gyA);
    gxB = std::abs(gxB);
    gyB = std::abs(gyB);
    return ((gxA >> 1) > gyA && (gyB >> 1) > gxB) || ((gyA >> 1) > gxA && (gxB >> 1) > gyB);
}

// The edge class of a pixel from its four corner gradients (lower-left, lower-right, upper-left,
// upper-right), or -1 when the pixel keeps its duplication. useN tells which orientation of the
// kernels applies.
int edgeClass(int gx[4], int gy[4], bool &useN)
{
    int sums[4];
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        sums[i] = std::abs(gx[i]) + std::abs(gy[i]);
        total += sums[i];
    }
    if (total <= 100)
        return -1;
    const int quarter = total >> 2;
    // Diagonally opposite corners that are both stronger than average but run at right angles do
    // not describe a single edge.
    if (sums[0] > quarter && sums[3] > quarter && crossing(gx[0], gy[0], gx[3], gy[3]))
        return -1;
    if (sums[1] > quarter && sums[2] > quarter && crossing(gx[1], gy[1], gx[2], gy[2]))
        return -1;
    // One corner outweighing the other three together is turned down: 120 of a total of 200 fails,
    // as 120 > 80.
    for (int i = 0; i < 4; ++i) {
        if (sums[i] > total - sums[i])
            return -1;
    }
    // The bottom, top, left and right side of the pixel each need more than 24 from their two
    // corners.
    if (sums[0] + sums[1] <= 24 || sums[2] + sums[3] <= 24 || sums[0] + sums[2] <= 24 || sums[1] + sums[3] <= 24)
        return -1;

    // Coherent corners act as one gradient.
    const int sumX = gx[0] + gx[1] + gx[2] + gx[3];
    const int sumY = gy[0] + gy[1] + gy[2] + gy[3];
    // Corners that agree lose little when added as vectors: a total of 200 with summed components
    // of 170 gives 170 * 320 / 256 = 212, so the sum replaces all four. Opposing corners cancel
    // out and stay separate.
    if (total < (std::abs(sumX) + std::abs(sumY)) * 320 / 256) {
        gx[0] = sumX;
        gy[0] = sumY;
        for (int i = 1; i < 4; ++i)
            gx[i] = gy[i] = 0;
    }

    int weightN = 0;
    int weightP = 0;
    // An edge keeps its direction when light and dark swap, so each gradient is turned to gy >= 0
    // and the sign of gx then tells the two diagonals apart. (30, -40) becomes (-30, 40) and adds
    // 70 to weightN.
    for (int i = 0; i < 4; ++i) {
        if (gy[i] <= 0) {
            gx[i] = -gx[i];
            gy[i] = -gy[i];
        }
        if (gx[i] < 0)
            weightN += gy[i] - gx[i];
        else
            weightP += gy[i] + gx[i];
    }
    useN = weightP < weightN;
    int sumGx = 0;
    int sumGy = 0;
    // Gradients leaning the losing way are left out, so they cannot blur the slope measured below.
    for (int i = 0; i < 4; ++i) {
        if ((gx[i] < 0) == useN) {
            sumGx += std::abs(gx[i]);
            sumGy += gy[i];
        }
    }
    const int largest = std::max(sumGx, sumGy);
    if (largest == 0)
        return -1;
    // The larger sum scores 292 and lands on step 2; the smaller one lands on 0, 1 or 2. Sums of
    // 100 (x) and 200 (y) give ratioX 146, hx 1 and class 3; swapped, they give class 1, and equal
    // sums give class 2. The result stays within 0 to 4, the range of kKernels.
    const int ratioX = sumGx * 292 / largest;
    const int hx = ratioX > 256 ? 2 : (ratioX + 64) >> 7;
    if (hx != 2)
        return 4 - hx;
    const int ratioY = sumGy * 292 / largest;
    return ratioY > 256 ? 2 : (ratioY + 64) >> 7;
}

} // namespace

CResSynthFast::CResSynthFast(CHVCore &core, CHVAlgContext &context)
    : CResSynth(core, context)
{
    m_timer = m_core.RegisterTimer("ResSynthFastTimer");
}

int CResSynthFast::ResolutionThreshold(uint32_t renderResolution)
{
    return renderResolution == 300 ? 133 : 150;
}

int CResSynthFast::DetermineScenario(CHVImage *)
{
    // A stored decision wins over the current options; without stats the answer is worked out
    // again on each call.
    CHVImageStats *stats = m_context.Stats();
    if (stats && stats->resSynthDecided)
        return stats->resSynthScenario;
    // The only down-sample class never reduces the resolution, so the source resolution decides alone.
    const int threshold = ResolutionThreshold(m_context.options.renderResolution);
    // The limit itself is included: a source resolution of 150 passes, except at render resolution
    // 300, where the limit is 133.
    const int scenario = m_context.options.sourceResolution <= uint32_t(threshold) ? 1 : 0;
    if (scenario)
        m_core.Log("DetermineScenario: Resolution inside thresholds for ResSynth.", '\n');
    else
        m_core.Log("DetermineScenario: Resolution outside thresholds for ResSynth.", '\n');
    if (stats) {
        stats->resSynthScenario = scenario;
        stats->resSynthDecided = true;
    }
    return scenario;
}

int CResSynthFast::Enhance(CHVImage &input, CHVImage &output)
{
    const CRgbImage in(input);
    const CRgbImage out(output);
    const int width = in.Width();
    const int height = in.Height();
    // Gradients and kernels read one pixel beyond each side of the interior, hence the margin of 1
    // all round.
    if (!in.IsValid() || !out.IsValid() || input.MarginLeft() < 1 || input.MarginTop() < 1 || input.MarginRight() < 1
        || input.MarginBottom() < 1 || out.Width() < 2 * width || out.Height() < 2 * height)
        return kHVBadArgument;

    m_core.StartTimer(m_timer);
    // Gradients live in cells, one per pixel corner: cell (cx, cy) has pixel (cx - 1, cy - 1) at its
    // upper left. Each cell is computed once; only the two cell rows around the current pixel row are
    // kept, which spares a full-size plane per component.
    const std::size_t cellsAcross = std::size_t(width) + 1;
    std::vector<int32_t> signalAbove;
    std::vector<int32_t> signalBelow;
    std::vector<int32_t> upperX;
    std::vector<int32_t> upperY;
    std::vector<int32_t> lowerX;
    std::vector<int32_t> lowerY;
    try {
        signalAbove.resize(cellsAcross + 1);
        signalBelow.resize(cellsAcross + 1);
        upperX.resize(cellsAcross);
        upperY.resize(cellsAcross);
        lowerX.resize(cellsAcross);
        lowerY.resize(cellsAcross);
    } catch (const std::bad_alloc &) {
        m_core.StopTimer(m_timer);
        return kHVNoMemory;
    }
    const int red = in.RedOffset();
    const int green = in.GreenOffset();
    auto fillSignal = [&](int y, std::vector<int32_t> &signal) {
        // Entry x holds pixel x - 1, so the row runs from the left margin pixel to the right one.
        // Blue plays no part in edge detection, though it is interpolated like the others.
        const unsigned char *pixel = in.Pixel(-1, y);
        for (int x = 0; x < width + 2; ++x, pixel += in.BytesPerPixel())
            signal[std::size_t(x)] = (pixel[red] + pixel[green]) >> 1;
    };
    // Cells of the corner row between pixel rows in `above` and `below`.
    auto fillCells = [&](std::vector<int32_t> &cellsX, std::vector<int32_t> &cellsY) {
        for (std::size_t cx = 0; cx < cellsAcross; ++cx) {
            const int a = signalAbove[cx];
            const int c = signalAbove[cx + 1];
            const int b = signalBelow[cx];
            const int d = signalBelow[cx + 1];
            cellsX[cx] = (c + d) - (a + b);
            cellsY[cx] = (b + d) - (a + c);
        }
    };
    // Primes the cells between rows -1 and 0 as the lower row, because each pass of the loop
    // starts by turning lower into upper.
    fillSignal(-1, signalAbove);
    fillSignal(0, signalBelow);
    fillCells(lowerX, lowerY);

    const std::ptrdiff_t row = in.BytesPerRow();
    const std::ptrdiff_t step = in.BytesPerPixel();
    const int inChannels[3] = { in.RedOffset(), in.GreenOffset(), in.BlueOffset() };
    const int outChannels[3] = { out.RedOffset(), out.GreenOffset(), out.BlueOffset() };
    for (int y = 0; y < height; ++y) {
        // Swapping exchanges the buffers without copying. The signal rows must move on before
        // fillCells() runs, since it reads both of them.
        upperX.swap(lowerX);
        upperY.swap(lowerY);
        signalAbove.swap(signalBelow);
        fillSignal(y + 1, signalBelow);
        fillCells(lowerX, lowerY);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(x);
            int gx[4] = { lowerX[i], lowerX[i + 1], upperX[i], upperX[i + 1] };
            int gy[4] = { lowerY[i], lowerY[i + 1], upperY[i], upperY[i + 1] };
            // Cheap rejection of flat areas before the full test.
            if (std::abs(gx[0]) + std::abs(gx[1]) + std::abs(gx[2]) + std::abs(gx[3]) + std::abs(gy[0])
                    + std::abs(gy[1]) + std::abs(gy[2]) + std::abs(gy[3])
                <= 100)
                continue;
            bool useN = false;
            const int kind = edgeClass(gx, gy, useN);
            if (kind < 0)
                continue;

            const unsigned char *centre = in.Pixel(x, y);
            unsigned char *topLeft = out.Pixel(2 * x, 2 * y);
            unsigned char *topRight = topLeft + out.BytesPerPixel();
            unsigned char *bottomLeft = topLeft + out.BytesPerRow();
            unsigned char *bottomRight = bottomLeft + out.BytesPerPixel();
            // The kernels are written for the "N" orientation; the other one mirrors them left to right.
            const std::ptrdiff_t east = useN ? step : -step;
            unsigned char *first = useN ? bottomRight : bottomLeft;
            unsigned char *second = useN ? bottomLeft : bottomRight;
            unsigned char *third = useN ? topRight : topLeft;
            unsigned char *fourth = useN ? topLeft : topRight;
            // Only red, green and blue are written; an alpha byte in the output keeps its value.
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned char *p = centre + inChannels[channel];
                int taps[kTaps];
                taps[kA] = p[row + east];
                taps[kB] = p[row];
                taps[kC] = p[row - east];
                taps[kD] = p[east];
                taps[kE] = p[0];
                taps[kF] = p[-east];
                taps[kG] = p[-row + east];
                taps[kM] = p[-row];
                taps[kN] = p[-row - east];
                int values[4];
                for (int k = 0; k < 4; ++k) {
                    int sum = 0;
                    for (int t = 0; t < kTaps; ++t)
                        sum += kKernels[kind][k][t] * taps[t];
                    values[k] = sum >> 8;
                }
                // Each output stays between the centre and its two neighbours on that side.
                const int c = taps[kE];
                const int south = taps[kB];
                const int north = taps[kM];
                const int eastValue = taps[kD];
                const int westValue = taps[kF];
                const int o = outChannels[channel];
                // Negative weights can overshoot. In class 0, with centre, south and east at 200
                // and the west side at 0, the first sum is (96 + 288) * 200 >> 8 = 300, which the
                // clamp brings back to 200 before the cast to a byte.
                first[o] = uint8_t(clampTo(values[0], c, south, eastValue));
                second[o] = uint8_t(clampTo(values[1], c, south, westValue));
                third[o] = uint8_t(clampTo(values[2], c, north, eastValue));
                fourth[o] = uint8_t(clampTo(values[3], c, north, westValue));
            }
        }
    }
    m_core.StopTimer(m_timer);
    return kHVSuccess;
}
