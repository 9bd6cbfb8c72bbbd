/*
 * Allocates, wraps and copies the pixel buffers that the engine's stages work on, each with an
 * interior and optional margins of context. CreateWithContext, CopyPassthrough and CopyTile take
 * interior coordinates and add the margins to get buffer coordinates, which CopyRegion and
 * ReplicateEdges work in. CopyRegion checks the bounds for copies between images, so its callers
 * compute rectangles and leave refusal to it. Creation reports failure as null, copying as an
 * error code.
 */
#include "documents/ImageEnhancement/Engine/CHVImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Edges are half-open: right and bottom lie one past the last pixel, so right may equal width but
// left may not. Empty and inverted rectangles fail too, which lets the copy loops assume at least
// one row and one column.
bool rectInside(const THVRect &rect, int width, int height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom && rect.right <= width
        && rect.bottom <= height;
}

} // namespace

// Views leave the flag false, so their pixels stay with the caller. CreateBlank sets it once
// malloc has succeeded.
CHVImage::~CHVImage()
{
    if (m_ownsBuffer)
        std::free(m_buffer);
}

THVRect CHVImage::InteriorRect() const
{
    return THVRect { m_marginLeft, m_marginTop, m_info.width - m_marginRight, m_info.height - m_marginBottom };
}

// The view has zero margins, so its interior is the whole bitmap. A nonzero bytesPerRow is used as
// given, and base must stay valid, with bytesPerRow times height bytes behind it, for as long as
// the view is used.
std::unique_ptr<CHVImage> CHVImage::CreateView(const THVBitMapInfo &info, unsigned char *base)
{
    const int bytesPerPixel = HVBytesPerPixel(info.bitsPerPixel, info.colorFormat);
    if (!base || bytesPerPixel == 0 || info.width < 1 || info.height < 1)
        return nullptr;
    std::unique_ptr<CHVImage> image(new (std::nothrow) CHVImage);
    if (!image)
        return nullptr;
    image->m_info = info;
    if (image->m_info.bytesPerRow == 0)
        image->m_info.bytesPerRow = uint64_t(HVBytesPerRow(info.width, info.bitsPerPixel));
    image->m_info.imageSize = image->m_info.bytesPerRow * uint64_t(info.height);
    image->m_buffer = base;
    image->m_bytesPerPixel = bytesPerPixel;
    return image;
}

std::unique_ptr<CHVImage> CHVImage::CreateBlank(const THVBitMapInfo &info, int margin)
{
    const int bytesPerPixel = HVBytesPerPixel(info.bitsPerPixel, info.colorFormat);
    // Summed in 64 bits, because a width near INT_MAX plus two margins would overflow an int
    // before the range check below could see it.
    const int64_t width = int64_t(info.width) + 2 * int64_t(margin);
    const int64_t height = int64_t(info.height) + 2 * int64_t(margin);
    if (bytesPerPixel == 0 || margin < 0 || info.width < 1 || info.height < 1 || width > INT_MAX || height > INT_MAX)
        return nullptr;
    std::unique_ptr<CHVImage> image(new (std::nothrow) CHVImage);
    if (!image)
        return nullptr;
    image->m_info = info;
    image->m_info.width = int32_t(width);
    image->m_info.height = int32_t(height);
    image->m_info.bytesPerRow = uint64_t(HVBytesPerRow(width, info.bitsPerPixel));
    image->m_info.imageSize = image->m_info.bytesPerRow * uint64_t(height);
    const uint64_t size = image->m_info.imageSize;
    // Where size_t is narrower than 64 bits, the cast below would cut the size and allocate too
    // little.
    if (size > SIZE_MAX)
        return nullptr;
    // malloc may return null for a size of 0, which would be taken for a lack of memory.
    image->m_buffer = static_cast<unsigned char *>(std::malloc(size == 0 ? 1 : std::size_t(size)));
    if (!image->m_buffer)
        return nullptr;
    image->m_ownsBuffer = true;
    image->m_bytesPerPixel = bytesPerPixel;
    image->m_marginTop = image->m_marginLeft = image->m_marginBottom = image->m_marginRight = margin;
    return image;
}

std::unique_ptr<CHVImage> CHVImage::CreateWithContext(const CHVImage &source, const THVRect &rect, int margin)
{
    // The rectangle is in interior coordinates; a part of it outside the source would leave nothing to
    // copy from, so it is refused rather than read past the buffer.
    const int sourceWidth = source.InteriorWidth();
    const int sourceHeight = source.InteriorHeight();
    if (margin < 0 || !rectInside(rect, sourceWidth, sourceHeight))
        return nullptr;
    THVBitMapInfo info = source.m_info;
    info.width = rect.right - rect.left;
    info.height = rect.bottom - rect.top;
    auto image = CreateBlank(info, margin);
    if (!image)
        return nullptr;

    // How many real pixels the source has on each side, up to margin. With margin 8 and rect.left
    // 3, left is 3: the copy starts at column 8 - 3 = 5 of the new image and ReplicateEdges fills
    // columns 0 to 4. The source's own margins do not count as context here.
    const int top = std::min(margin, rect.top);
    const int left = std::min(margin, rect.left);
    const int bottom = std::min(margin, sourceHeight - rect.bottom);
    const int right = std::min(margin, sourceWidth - rect.right);
    const THVRect from { source.m_marginLeft + rect.left - left, source.m_marginTop + rect.top - top,
        source.m_marginLeft + rect.right + right, source.m_marginTop + rect.bottom + bottom };
    const THVRect to { margin - left, margin - top, margin + info.width + right, margin + info.height + bottom };
    if (CopyRegion(source, from, *image, to) != 0)
        return nullptr;
    image->ReplicateEdges(margin - top, margin - left, margin - bottom, margin - right);
    return image;
}

// Both rectangles are checked before a pixel is touched, so a refused call leaves the destination
// unchanged.
int CHVImage::CopyRegion(
    const CHVImage &source, const THVRect &sourceRect, CHVImage &destination, const THVRect &destinationRect)
{
    const int bytesPerPixel = source.m_bytesPerPixel;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || destination.m_bytesPerPixel != bytesPerPixel)
        return kHVBadArgument;
    if (!rectInside(sourceRect, source.Width(), source.Height())
        || !rectInside(destinationRect, destination.Width(), destination.Height()))
        return kHVBadArgument;

    const int sourceWidth = sourceRect.right - sourceRect.left;
    const int sourceHeight = sourceRect.bottom - sourceRect.top;
    const int destinationWidth = destinationRect.right - destinationRect.left;
    const int destinationHeight = destinationRect.bottom - destinationRect.top;

    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight) {
        const std::size_t rowBytes = std::size_t(sourceWidth) * bytesPerPixel;
        // memmove allows the two rows to overlap, as they may when both images view the same
        // memory.
        for (int y = 0; y < sourceHeight; ++y)
            std::memmove(destination.Pixel(destinationRect.left, destinationRect.top + y),
                source.Pixel(sourceRect.left, sourceRect.top + y), rowBytes);
        return kHVSuccess;
    }

    if (destinationWidth == 2 * sourceWidth && destinationHeight == 2 * sourceHeight) {
        const std::size_t rowBytes = std::size_t(destinationWidth) * bytesPerPixel;
        // Widens a source row, A B becoming A A B B, then repeats the result one row below. The
        // memcpy calls require that source and destination do not overlap.
        for (int y = 0; y < sourceHeight; ++y) {
            const unsigned char *from = source.Pixel(sourceRect.left, sourceRect.top + y);
            unsigned char *to = destination.Pixel(destinationRect.left, destinationRect.top + 2 * y);
            if (bytesPerPixel == 4) {
                for (int x = 0; x < sourceWidth; ++x, from += 4, to += 8) {
                    std::memcpy(to, from, 4);
                    std::memcpy(to + 4, from, 4);
                }
            } else {
                for (int x = 0; x < sourceWidth; ++x, from += 3, to += 6) {
                    std::memcpy(to, from, 3);
                    std::memcpy(to + 3, from, 3);
                }
            }
            std::memcpy(destination.Pixel(destinationRect.left, destinationRect.top + 2 * y + 1),
                destination.Pixel(destinationRect.left, destinationRect.top + 2 * y), rowBytes);
        }
        return kHVSuccess;
    }

    // Nearest neighbour, sampling at pixel centres.
    const double rowRatio = double(sourceHeight) / double(destinationHeight);
    const float columnStep = float(sourceWidth) / float(destinationWidth);
    for (int i = 0; i < destinationHeight; ++i) {
        // Stretching 2 rows to 5 gives a ratio of 0.4, and i from 0 to 4 yields 0.5, 0.9, 1.3, 1.7
        // and 2.1, cut to 0, 0, 1, 1 and 2. The last lies past the source, so it is held at row 1.
        const int row = std::min(sourceRect.top + int(rowRatio * i + 0.5), sourceRect.bottom - 1);
        unsigned char *to = destination.Pixel(destinationRect.left, destinationRect.top + i);
        float column = float(sourceRect.left) + 0.5f;
        for (int j = 0; j < destinationWidth; ++j, to += bytesPerPixel, column += columnStep) {
            const int x = std::min(int(column), sourceRect.right - 1);
            std::memcpy(to, source.Pixel(x, row), std::size_t(bytesPerPixel));
        }
    }
    return kHVSuccess;
}

// Needs at least one inner row and column to copy from, and returns with nothing changed when the
// counts leave none.
void CHVImage::ReplicateEdges(int top, int left, int bottom, int right)
{
    const int width = Width();
    const int height = Height();
    if (top < 0 || left < 0 || bottom < 0 || right < 0 || top + bottom >= height || left + right >= width)
        return;
    const std::size_t pixelBytes = std::size_t(m_bytesPerPixel);
    // Inner rows get their left and right columns first. The outer rows are then copied at full
    // width, which fills the corners as well.
    for (int y = top; y < height - bottom; ++y) {
        const unsigned char *first = Pixel(left, y);
        for (int x = 0; x < left; ++x)
            std::memcpy(Pixel(x, y), first, pixelBytes);
        const unsigned char *last = Pixel(width - right - 1, y);
        for (int x = width - right; x < width; ++x)
            std::memcpy(Pixel(x, y), last, pixelBytes);
    }
    const std::size_t rowBytes = std::size_t(width) * pixelBytes;
    // Runs downwards, since row y copies row y - 1, which must be filled already; the loop for the
    // top runs upwards for the same reason.
    for (int y = height - bottom; y < height; ++y)
        std::memcpy(Pixel(0, y), Pixel(0, y - 1), rowBytes);
    for (int y = top - 1; y >= 0; --y)
        std::memcpy(Pixel(0, y), Pixel(0, y + 1), rowBytes);
}

int CHVImage::Prime(const CHVImage &input, CHVImage &output)
{
    const int inputWidth = input.InteriorWidth();
    const int inputHeight = input.InteriorHeight();
    // Also keeps the two divisions below from dividing by zero.
    if (inputWidth < 1 || inputHeight < 1)
        return kHVBadArgument;
    const int scaleX = output.InteriorWidth() / inputWidth;
    const int scaleY = output.InteriorHeight() / inputHeight;
    const bool reachX = scaleX == 1 || scaleX == 2;
    const bool reachY = scaleY == 1 || scaleY == 2;
    // A scale other than 1 or 2 gives a reach of 0 without dividing. That matters for an output
    // smaller than the input, whose scale is 0.
    const int left = reachX ? std::min(input.m_marginLeft, output.m_marginLeft / scaleX) : 0;
    const int right = reachX ? std::min(input.m_marginRight, output.m_marginRight / scaleX) : 0;
    const int top = reachY ? std::min(input.m_marginTop, output.m_marginTop / scaleY) : 0;
    const int bottom = reachY ? std::min(input.m_marginBottom, output.m_marginBottom / scaleY) : 0;

    const THVRect inputRect = input.InteriorRect();
    const THVRect outputRect = output.InteriorRect();
    const THVRect from { inputRect.left - left, inputRect.top - top, inputRect.right + right,
        inputRect.bottom + bottom };
    const THVRect to { outputRect.left - left * scaleX, outputRect.top - top * scaleY,
        outputRect.right + right * scaleX, outputRect.bottom + bottom * scaleY };
    const int result = CopyRegion(input, from, output, to);
    if (result != kHVSuccess)
        return result;
    if (output.m_marginTop || output.m_marginLeft || output.m_marginBottom || output.m_marginRight)
        output.ReplicateEdges(output.m_marginTop, output.m_marginLeft, output.m_marginBottom, output.m_marginRight);
    return kHVSuccess;
}

// rect may run past the right and bottom of the working image but must start inside it. Output
// beyond the shrunken destination is left as it was.
int CHVImage::CopyPassthrough(const CHVImage &working, const THVRect &rect, CHVImage &output)
{
    const int width = working.InteriorWidth();
    const int height = working.InteriorHeight();
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom || rect.left >= width
        || rect.top >= height)
        return kHVBadArgument;
    THVRect from { working.m_marginLeft + rect.left, working.m_marginTop + rect.top, working.m_marginLeft + rect.right,
        working.m_marginTop + rect.bottom };
    THVRect to = output.InteriorRect();
    if (rect.bottom > height) {
        from.bottom = working.m_marginTop + height;
        to.bottom = to.top + int(double(height - rect.top) / double(rect.bottom - rect.top) * (to.bottom - to.top));
    }
    // With a working width of 100, a rect from 60 to 140 and an output 80 wide, 40 of 80 columns
    // exist, so to.right becomes to.left + 40. A share that truncates to 0 columns makes an empty
    // rectangle, which CopyRegion refuses.
    if (rect.right > width) {
        from.right = working.m_marginLeft + width;
        to.right = to.left + int(double(width - rect.left) / double(rect.right - rect.left) * (to.right - to.left));
    }
    return CopyRegion(working, from, output, to);
}

int CHVImage::CopyTile(const CHVImage &tile, int left, int top)
{
    // Cut the tile to the part that lands inside the interior.
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    // 64-bit sums keep left plus the tile's width from overflowing. A tile 50 wide placed at left
    // -10 gives x0 = 0 and x1 = 40, so its columns 10 to 49 are copied.
    const int64_t x1 = std::min<int64_t>(int64_t(left) + tile.InteriorWidth(), InteriorWidth());
    const int64_t y1 = std::min<int64_t>(int64_t(top) + tile.InteriorHeight(), InteriorHeight());
    if (x0 >= x1 || y0 >= y1)
        return kHVBadArgument;
    const THVRect from { tile.m_marginLeft + int(x0 - left), tile.m_marginTop + int(y0 - top),
        tile.m_marginLeft + int(x1 - left), tile.m_marginTop + int(y1 - top) };
    const THVRect to { m_marginLeft + int(x0), m_marginTop + int(y0), m_marginLeft + int(x1), m_marginTop + int(y1) };
    return CopyRegion(tile, from, *this, to);
}
