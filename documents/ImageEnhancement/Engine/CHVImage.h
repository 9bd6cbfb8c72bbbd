#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <cstddef>
#include <memory>

// An engine image: a pixel buffer with margins of context around the interior that holds the
// requested pixels. Engine-made buffers have rows padded to 4 bytes.
class CHVImage
{
public:
    ~CHVImage();
    CHVImage(const CHVImage &) = delete;
    CHVImage &operator=(const CHVImage &) = delete;

    // A view over existing pixels: nothing is copied or owned; bytes per row 0 is computed.
    static std::unique_ptr<CHVImage> CreateView(const THVBitMapInfo &info, unsigned char *base);
    // A new image of the info's size grown by margin on every side; its content is undefined.
    static std::unique_ptr<CHVImage> CreateBlank(const THVBitMapInfo &info, int margin);
    // The rectangle of source's interior with margin pixels of context on every side: real pixels where
    // the source has them, edge replication where it does not. Null when the rectangle is empty or does
    // not lie inside the source, or memory cannot be had.
    static std::unique_ptr<CHVImage> CreateWithContext(const CHVImage &source, const THVRect &rect, int margin);

    const THVBitMapInfo &Info() const { return m_info; }
    int Width() const { return m_info.width; }
    int Height() const { return m_info.height; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    std::ptrdiff_t BytesPerRow() const { return std::ptrdiff_t(m_info.bytesPerRow); }
    unsigned char *Buffer() const { return m_buffer; }
    // The pixel at (x, y) of the whole buffer.
    unsigned char *Pixel(int x, int y) const
    {
        return m_buffer + y * BytesPerRow() + std::ptrdiff_t(x) * m_bytesPerPixel;
    }

    int MarginTop() const { return m_marginTop; }
    int MarginLeft() const { return m_marginLeft; }
    int MarginBottom() const { return m_marginBottom; }
    int MarginRight() const { return m_marginRight; }
    int InteriorWidth() const { return m_info.width - m_marginLeft - m_marginRight; }
    int InteriorHeight() const { return m_info.height - m_marginTop - m_marginBottom; }
    // The interior in buffer coordinates.
    THVRect InteriorRect() const;

    // Copies a region between images of the same pixel size: row blocks for equal sizes, pixel
    // doubling for a destination exactly twice as large, nearest neighbour otherwise. Rectangles are in
    // buffer coordinates and must lie inside their images. -1 for an empty or outlying rectangle or an
    // unsupported pixel size.
    static int CopyRegion(
        const CHVImage &source, const THVRect &sourceRect, CHVImage &destination, const THVRect &destinationRect);
    // Fills the given numbers of outer rows and columns from the nearest pixels inside them.
    void ReplicateEdges(int top, int left, int bottom, int right);
    // Fills a stage's output from its input: a (scaled) copy of the interior, then the output's margins.
    static int Prime(const CHVImage &input, CHVImage &output);
    // Copies rect of the working image into output's interior. A rectangle reaching past the working
    // image is cut at its edge and the destination shrunk in proportion.
    static int CopyPassthrough(const CHVImage &working, const THVRect &rect, CHVImage &output);
    // Copies a tile into this image with its top-left corner at (left, top), cut to what fits.
    int CopyTile(const CHVImage &tile, int left, int top);

private:
    CHVImage() = default;

    THVBitMapInfo m_info;
    unsigned char *m_buffer = nullptr;
    bool m_ownsBuffer = false;
    int m_bytesPerPixel = 0;
    int m_marginTop = 0;
    int m_marginLeft = 0;
    int m_marginBottom = 0;
    int m_marginRight = 0;
};
