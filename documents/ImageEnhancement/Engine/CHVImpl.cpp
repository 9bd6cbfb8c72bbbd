/*
 * Takes an image, chooses the stages for it and produces enhanced rectangles. Init views the
 * caller's pixels and prepares the stages at once; InitStream can set up a working image that
 * PreScan fills tile by tile, with preparation put off until GetEnhancedRectInfo. Prune then drops
 * stages that are not needed and sets m_context.pruned, after which PreScan refuses tiles.
 * GetEnhancedRectInfo plans size and memory, and GetEnhancedRect runs the remaining stages in list
 * order, passing the image from one to the next.
 */
#include "documents/ImageEnhancement/Engine/CHVImpl.h"

#include "documents/ImageEnhancement/Engine/CHVDenoise.h"
#include "documents/ImageEnhancement/Engine/CResSynthFast.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char *colorFormatName(int32_t format)
{
    static const char *const kNames[] = { "BGR", "RGB", "ARGB", "BGRA" };
    return format >= 0 && format <= 3 ? kNames[format] : "InvalidColorFormat";
}

const char *truth(bool value)
{
    return value ? "True" : "False";
}

// A caller's bitmap the engine can read without leaving its rows.
bool isReadableBitmap(const THVBitMapInfo &info)
{
    // Row length 0 passes because CreateView works it out. Otherwise a row must hold its pixels:
    // 100 pixels of 3 bytes need at least 300.
    const int bytesPerPixel = HVBytesPerPixel(info.bitsPerPixel, info.colorFormat);
    return bytesPerPixel != 0 && info.width >= 1 && info.height >= 1
        && (info.bytesPerRow == 0 || info.bytesPerRow >= uint64_t(info.width) * uint64_t(bytesPerPixel));
}

} // namespace

CHVImpl::CHVImpl()
{
    m_rectTimer = RegisterTimer("GetEnhancedRect");
}

// Stages are handed this object and m_context when they are built, so they are destroyed while
// both still exist and before the statistics go.
CHVImpl::~CHVImpl()
{
    Release();
    m_context.list.Clear();
    m_context.stats.reset();
    WriteTimerReport();
}

void CHVImpl::LogInit(const THVBitMapInfo *info, const THVInitData &options) const
{
    if (!IsLogOn())
        return;
    if (info)
        Log("Init: Complete BitmapInfo [W x H x D] = { ", info->width, "x", info->height, "x",
            colorFormatName(info->colorFormat), info->bitsPerPixel, " }", '\n');
    else
        Log("Init: Complete BitmapInfo [W x H x D] = NULL", '\n');
    Log("Init: Options = { ", '\n');
    Log("    StructSize:  ", options.structSize, ", ", '\n');
    Log("    Source Res:  ", options.sourceResolution, ", ", '\n');
    Log("    Render Res:  ", options.renderResolution, ", ", '\n');
    Log("    Print Quality:", options.printQuality, ", ", '\n');
    Log("    ACE:  ", options.ace, ", ", '\n');
    Log("    LACE:  ", options.lace, ", ", '\n');
    Log("    DENOISE:   ", options.denoise, ", ", '\n');
    Log("    FRE:Smoothing:  ", options.freSmoothing, ", ", '\n');
    Log("    FRE:Sharpening:  ", options.freSharpening, ", ", '\n');
    Log("    ResSynth:  ", options.resSynth, '\n');
    Log("    Compress?:  ", truth(options.compress), '\n');
    Log("    CompleteImage?:  ", truth(options.completeImage), '\n');
    Log("    TreatAsGrayscale?:  ", truth(options.treatAsGrayscale), '\n');
    Log("    RunRedEye?:  ", truth(options.runRedEye), '\n');
    Log("}", '\n');
}

// The working image is a view, so the caller's pixels must stay valid until Release or the next
// initialisation. The stages see the whole image here before Prune asks them whether they are
// needed.
int CHVImpl::Init(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVInitData *options)
{
    if (!data || !bitmapInfo || !options || options->structSize != sizeof(THVInitData))
        return kHVBadArgument;
    LogInit(bitmapInfo, *options);
    if (!isReadableBitmap(*bitmapInfo))
        return kHVBadArgument;
    m_context.Configure(options, bitmapInfo);
    int result = BuildAlgList();
    if (result < 0)
        return result;
    // The engine only reads the caller's pixels; its stages work on copies.
    m_working = CHVImage::CreateView(*bitmapInfo, const_cast<unsigned char *>(data));
    if (!m_working)
        return kHVNoMemory;
    m_workingIsCallerMemory = true;
    result = PreProcessImage(*m_working);
    if (result != kHVSuccess) {
        m_context.list.Clear();
        return result;
    }
    if (!m_context.pruned)
        Prune();
    Log("end Init", '\n');
    return result;
}

// bitmapInfo may be null: there is then no working image, PreScan feeds its tiles straight to the
// stages, and GetEnhancedRect refuses.
int CHVImpl::InitStream(const THVBitMapInfo *bitmapInfo, const THVInitData *options)
{
    if (!options || options->structSize != sizeof(THVInitData))
        return kHVBadArgument;
    LogInit(bitmapInfo, *options);
    if (bitmapInfo && !isReadableBitmap(*bitmapInfo))
        return kHVBadArgument;
    m_context.Configure(options, bitmapInfo);
    const int result = BuildAlgList();
    if (result < 0)
        return result;
    m_working.reset();
    m_workingIsCallerMemory = false;
    if (bitmapInfo) {
        m_working = CHVImage::CreateBlank(*bitmapInfo, 0);
        if (!m_working)
            return kHVNoMemory;
        // Parts no tile covers read as black rather than as whatever the memory held.
        std::memset(m_working->Buffer(), 0, std::size_t(m_working->Info().imageSize));
    }
    Log("end Init", '\n');
    return kHVSuccess;
}

int CHVImpl::PreScan(const unsigned char *data, const THVBitMapInfo *bitmapInfo, const THVRect *location)
{
    // Refused once pruned, because the choice of stages rests on what was scanned before.
    if (!data || !bitmapInfo || m_context.pruned)
        return kHVBadArgument;
    if (IsLogOn()) {
        Log("PreScan: BitmapInfo [W x H x D] = { ", bitmapInfo->width, "x", bitmapInfo->height, "x",
            bitmapInfo->bitsPerPixel, " }", '\n');
        if (location)
            Log(" BitmapLocation = { ", location->left, ", ", location->top, ", ", location->right, ", ",
                location->bottom, " }");
        else
            Log(" BitmapLocation = NULL");
    }
    if (!isReadableBitmap(*bitmapInfo))
        return kHVBadArgument;
    const auto tile = CHVImage::CreateView(*bitmapInfo, const_cast<unsigned char *>(data));
    if (!tile)
        return kHVNoMemory;
    // A tile is stored only when the engine owns the working image and is told where the tile
    // goes; the caller's own pixels are not written to. Otherwise the stages preprocess the tile
    // itself.
    if (!m_working || m_workingIsCallerMemory || !location)
        return PreProcessImage(*tile);
    if (tile->BytesPerPixel() != m_working->BytesPerPixel())
        return kHVBadArgument;
    return m_working->CopyTile(*tile, location->left, location->top);
}

int CHVImpl::Release()
{
    m_context.Configure(nullptr, nullptr);
    m_working.reset();
    m_workingIsCallerMemory = false;
    return kHVSuccess;
}

std::unique_ptr<CHVImageEnhancement> CHVImpl::CreateStage(THVAlgorithm kind)
{
    try {
        switch (kind) {
        case kHVAlgorithmDenoise:
            return std::unique_ptr<CHVImageEnhancement>(new CHVDenoise(*this, m_context));
        case kHVAlgorithmResSynth:
            return std::unique_ptr<CHVImageEnhancement>(new CResSynthFast(*this, m_context));
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int CHVImpl::BuildAlgList()
{
    const THVInitData &options = m_context.options;
    const int32_t quality = options.printQuality;
    // kHVOn still depends on the print quality, while a setting that is neither kHVOn nor kHVOff
    // adds the stage whatever the quality. With quality 1, kHVOn gives no denoise stage, but such
    // a third setting does.
    const bool denoise = (options.denoise == kHVOn && (quality == 0 || quality == 3 || quality == 4))
        || (options.denoise != kHVOn && options.denoise != kHVOff);
    const bool resSynth = options.resSynth != kHVOff;

    m_context.list.Clear();
    std::vector<THVAlgorithm> kinds;
    if (denoise)
        kinds.push_back(kHVAlgorithmDenoise);
    if (resSynth)
        kinds.push_back(kHVAlgorithmResSynth);
    // List order is run order, so denoise works before ResSynth. One stage that cannot be added
    // empties the list, so no partial chain is left behind.
    for (THVAlgorithm kind : kinds) {
        if (!m_context.list.Append(CreateStage(kind))) {
            m_context.list.Clear();
            return kHVNoMemory;
        }
    }
    return kHVSuccess;
}

int CHVImpl::PreProcessImage(CHVImage &image)
{
    const int timer = RegisterTimer("PreProcessTimer");
    StartTimer(timer);
    const int32_t bitsPerPixel = image.Info().bitsPerPixel;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        StopTimer(timer);
        return kHVBadArgument;
    }
    CHVImageStats *stats = m_context.Stats();
    if (!stats) {
        StopTimer(timer);
        return kHVNoMemory;
    }
    stats->computed = false;
    // Drops the decision made for an earlier image, so it cannot carry over when the block below
    // is skipped.
    m_context.activeDownSample = nullptr;
    SetDownSampleActive(false);

    // Settled before the stages preprocess, so that they find downsampleable and activeDownSample
    // already set in the shared context.
    if (m_context.options.completeImage && m_context.options.resSynth != kHVOff && DownSample()) {
        const int downSampleTimer = RegisterTimer("DSPreProcessTimer");
        StartTimer(downSampleTimer);
        if (DownSample()->PreProcess(image) < 0)
            SetDownSampleActive(false);
        stats->downsampleable = DownSample()->IsDownsampleable() != 0;
        if (stats->downsampleable) {
            Log("DetermineScenario:  Image is Downsampleable", '\n');
            m_context.activeDownSample = DownSample();
            SetDownSampleActive(true);
        }
        StopTimer(downSampleTimer);
    }

    int result = kHVSuccess;
    for (std::size_t i = 0; i < m_context.list.Count() && result == kHVSuccess; ++i)
        result = m_context.list.At(i).PreProcess(image);
    StopTimer(timer);
    return result;
}

void CHVImpl::Prune()
{
    Log("Pruning Algorithms that aren't needed...");
    if (!m_context.activeDownSample)
        Log("DownSampling will not be run.");
    // i stays put after a removal, as the next stage has moved into its place; stepping on would
    // skip that stage.
    for (std::size_t i = 0; i < m_context.list.Count();) {
        if (m_context.list.At(i).DetermineScenario(m_working.get()) == 0)
            m_context.list.RemoveAt(i);
        else
            ++i;
    }
    Log('\n');
    m_context.pruned = true;
}

// False without a working image, which is why GetEnhancedRectInfo tests m_working first: planning
// works without pixels, enhancing does not.
bool CHVImpl::IsInsideWorkingImage(const THVRect &rect) const
{
    return m_working && rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom
        && rect.right <= m_working->InteriorWidth() && rect.bottom <= m_working->InteriorHeight();
}

int CHVImpl::GetEnhancedRectInfo(
    const THVRect *rect, const THVBitMapInfo *inputInfo, uint64_t *memoryEstimate, THVBitMapInfo *outputInfo)
{
    if (!rect || !inputInfo || !memoryEstimate || !outputInfo)
        return kHVBadArgument;
    if (!HVIsSupportedFormat(*inputInfo))
        return kHVBadArgument;
    // Only pixels of the image can be enhanced; a rectangle reaching past it has nothing to read.
    if (m_working && !IsInsideWorkingImage(*rect))
        return kHVBadArgument;
    // Without a working image the rectangle is unchecked up to here, so the difference is taken in
    // 64 bits: right INT_MAX with left -1 would overflow an int.
    int64_t width = int64_t(rect->right) - rect->left;
    int64_t height = int64_t(rect->bottom) - rect->top;
    if (width < INT_MIN || width > INT_MAX || height < INT_MIN || height > INT_MAX)
        return kHVBadArgument;

    *memoryEstimate = 0;
    *outputInfo = *inputInfo;
    outputInfo->width = int32_t(width);
    outputInfo->height = int32_t(height);
    // The first call closes a streamed image: its tiles are taken to be in place, and the stages
    // preprocess the whole of it before pruning. GetEnhancedRect prunes but does not preprocess,
    // so a streamed image needs this call first.
    if (!m_context.pruned) {
        if (m_working && !m_workingIsCallerMemory)
            PreProcessImage(*m_working);
        Prune();
    }
    // No stage would change the pixels, so the planned size is the rectangle itself and the memory
    // estimate stays 0. GetEnhancedRect can still copy it through.
    if (m_context.list.IsEmpty() && !m_context.options.runRedEye) {
        HVRecomputeSizes(*outputInfo);
        return kHVNothingToDo;
    }
    if (m_context.activeDownSample && m_context.activeDownSample->AcceptsRect(*rect)) {
        m_context.activeDownSample->GetScaledSize(*rect, &outputInfo->width, &outputInfo->height);
        width = outputInfo->width;
        height = outputInfo->height;
    }
    const int64_t bitsPerPixel = inputInfo->bitsPerPixel;
    for (std::size_t i = 0; i < m_context.list.Count(); ++i) {
        THVScaleInfo scale;
        m_context.list.At(i).GetScaleInfo(scale);
        // Counts the bytes of the stage's input with its margin, then one more byte per pixel. For
        // 100 x 50 at 24 bits with margin 4, 54 * 3 * 104 = 16848 plus 2 * (4 * 16848 / 24) = 5616
        // gives 22464. abs is needed because sizes may be negative without a working image.
        if (scale.margin != 0) {
            const int64_t estimate
                = (std::abs(height) + scale.margin) * (bitsPerPixel / 8) * (std::abs(width) + scale.margin);
            *memoryEstimate += uint64_t(estimate + 2 * (4 * estimate / bitsPerPixel));
        }
        if (scale.denominator == 0)
            return kHVBadArgument;
        // Multiplies before dividing, so 3/2 of 101 is 303 / 2 = 151. GetEnhancedRect also
        // truncates after each stage; if the two differed, planned and delivered sizes would drift
        // apart.
        height = scale.numerator * height / scale.denominator;
        width = scale.numerator * width / scale.denominator;
        if (width < INT_MIN || width > INT_MAX || height < INT_MIN || height > INT_MAX)
            return kHVBadArgument;
        outputInfo->width = int32_t(width);
        outputInfo->height = int32_t(height);
        HVRecomputeSizes(*outputInfo);
    }
    HVRecomputeSizes(*outputInfo);
    return kHVSuccess;
}

// output comes without a size, so the caller must provide room for the whole scaled image.
// deliveredInfo is written on success alone, while a failing last stage can leave output partly
// filled.
int CHVImpl::GetEnhancedRect(
    const THVRect *rect, const THVBitMapInfo *desiredInfo, unsigned char *output, THVBitMapInfo *deliveredInfo)
{
    if (!rect || !desiredInfo || !output || !deliveredInfo)
        return kHVBadArgument;
    Log("GetEnhancedRect: RectofInterest { ", rect->left, ", ", rect->top, ", ", rect->right, ", ", rect->bottom,
        "} BitmapDesired [W x H x D] = ", desiredInfo->width, "x", desiredInfo->height, "x", desiredInfo->bitsPerPixel,
        '\n');
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
        return kHVBadArgument;
    if (int64_t(rect->bottom) - rect->top < 1) {
        Log("HV - non positive height clip region", '\n');
        return kHVBadArgument;
    }
    if (int64_t(rect->right) - rect->left < 1) {
        Log("HV - non positive width clip region", '\n');
        return kHVBadArgument;
    }
    if (!HVIsSupportedFormat(*desiredInfo) || !m_working)
        return kHVBadArgument;
    // Refused rather than clipped: the result would not have the planned size.
    if (!IsInsideWorkingImage(*rect))
        return kHVBadArgument;
    // Stages copy whole pixels between the working image and the output.
    if (desiredInfo->bitsPerPixel != m_working->Info().bitsPerPixel)
        return kHVBadArgument;
    if (!m_context.pruned)
        Prune();

    StartTimer(m_rectTimer);
    THVBitMapInfo outputInfo = *desiredInfo;
    outputInfo.width = rect->right - rect->left;
    outputInfo.height = rect->bottom - rect->top;
    HVRecomputeSizes(outputInfo);

    const std::size_t count = m_context.list.Count();
    if (count == 0) {
        Log("GetEnhancedRect: Passthrough.", '\n');
        const auto view = CHVImage::CreateView(outputInfo, output);
        const int result = view ? CHVImage::CopyPassthrough(*m_working, *rect, *view) : kHVNoMemory;
        StopTimer(m_rectTimer);
        if (result < 0)
            return result;
        *deliveredInfo = outputInfo;
        return kHVSuccess;
    }

    // Context each stage's input needs, from the last stage back to the first.
    std::vector<uint16_t> margins(count);
    THVScaleInfo scale;
    m_context.list.At(count - 1).GetScaleInfo(scale);
    margins[0] = scale.margin;
    // margins[k] belongs to stage count - 1 - k. Say the last stage needs 4 and the one before
    // needs 1 and scales by 2/1: margins[0] is 4, carried is 1 * 4 / 2 = 2, and margins[1] is
    // max(1, 2) = 2, since 2 input pixels yield the 4 wanted later.
    for (std::size_t k = 1; k < count; ++k) {
        m_context.list.At(count - 1 - k).GetScaleInfo(scale);
        const uint16_t carried = scale.numerator ? uint16_t(scale.denominator * margins[k - 1] / scale.numerator) : 0;
        margins[k] = std::max(scale.margin, carried);
    }

    std::unique_ptr<CHVImage> input = CHVImage::CreateWithContext(*m_working, *rect, margins[count - 1]);
    if (!input) {
        StopTimer(m_rectTimer);
        return kHVNoMemory;
    }
    for (std::size_t i = 0; i < count; ++i) {
        CHVImageEnhancement &stage = m_context.list.At(i);
        stage.GetScaleInfo(scale);
        if (scale.denominator == 0) {
            StopTimer(m_rectTimer);
            return kHVBadArgument;
        }
        const int64_t width = int64_t(scale.numerator) * outputInfo.width / scale.denominator;
        const int64_t height = int64_t(scale.numerator) * outputInfo.height / scale.denominator;
        if (width > INT_MAX || height > INT_MAX) {
            StopTimer(m_rectTimer);
            return kHVBadArgument;
        }
        outputInfo.width = int32_t(width);
        outputInfo.height = int32_t(height);
        HVRecomputeSizes(outputInfo);

        // The last stage writes into the caller's buffer through a view, which has no margins. An
        // earlier one that needs a new buffer gets it with the margin the next stage's input
        // requires, margins[count - 2 - i].
        const bool last = i + 1 == count;
        std::unique_ptr<CHVImage> next;
        if (last)
            next = CHVImage::CreateView(outputInfo, output);
        else if (!(scale.inPlace == 0 && margins[count - 2 - i] == margins[count - 1 - i]))
            next = CHVImage::CreateBlank(outputInfo, margins[count - 2 - i]);
        // With scale.inPlace 0 and equal margins before and after, next stays null and the stage
        // gets its input as its output. Testing last first also guards the index, as count - 2 - i
        // would wrap around for the last stage.
        const bool inPlace = !last && scale.inPlace == 0 && margins[count - 2 - i] == margins[count - 1 - i];
        if (!inPlace && !next) {
            StopTimer(m_rectTimer);
            return kHVNoMemory;
        }
        CHVImage &target = next ? *next : *input;
        // A new target starts as a scaled copy of the input, so pixels the stage leaves alone
        // still hold image content. In place they are there already.
        if (&target != input.get()) {
            const int primed = CHVImage::Prime(*input, target);
            if (primed < 0) {
                StopTimer(m_rectTimer);
                return primed;
            }
        }
        const int result = stage.Enhance(*input, target);
        if (result < 0) {
            StopTimer(m_rectTimer);
            return result;
        }
        // Hands the result to the next stage and frees the old input. After the last stage input
        // holds a view, so the caller's buffer is not freed on return.
        if (next)
            input = std::move(next);
    }
    StopTimer(m_rectTimer);
    *deliveredInfo = outputInfo;
    return kHVSuccess;
}
