#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace testsupport {

// A 24-bit BMP whose header names the given width and height (negative: rows stored top-down),
// with the given pixels per metre, and pixel rows for at most `rows` of them.
QByteArray bitmapDeclaring(qint32 width, qint32 height, qint32 rows, qint32 pixelsPerMetre = 0);
// A PNG whose header declares the given size and whose data is a single empty block: a few bytes
// that a decoder would have to allocate the whole image for.
QByteArray pngDeclaring(quint32 width, quint32 height);

// While alive, the image decoders may allocate no more than `megabytes` for one image, and every
// decode that asks for more is counted: a test can show that nothing large was ever attempted.
class LargeImageAllocationWatch
{
public:
    explicit LargeImageAllocationWatch(int megabytes = 1);
    ~LargeImageAllocationWatch();
    LargeImageAllocationWatch(const LargeImageAllocationWatch &) = delete;
    LargeImageAllocationWatch &operator=(const LargeImageAllocationWatch &) = delete;

    // Decodes refused for asking more than the limit, since the watch began.
    int refusedAllocations() const;

private:
    int m_previousLimit;
};

} // namespace testsupport
