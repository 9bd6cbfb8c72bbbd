/*
 * Builds BMP and PNG files whose headers can claim far more pixels than they carry, and counts the
 * decodes that ask for too much memory. The watch lowers Qt's allocation limit and installs a
 * message handler that recognises the resulting warnings; both settings are process-wide, so
 * watches must not overlap in time.
 */
#include "OversizedImages.h"

#include <QtCore/QtEndian>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>

namespace testsupport {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

std::atomic<int> refused { 0 };
QtMessageHandler previousHandler = nullptr;

void countRefusals(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Counted messages are not passed on; the match depends on Qt's wording.
    if (message.contains(QLatin1String("exceeds the current allocation limit"))) {
        ++refused;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QByteArray bitmapDeclaring(qint32 width, qint32 height, qint32 rows, qint32 pixelsPerMetre)
{
    // Rows are padded to 4 bytes: width 5 needs 15, and (15 + 3) / 4 * 4 gives 16.
    const qint32 stride = (width * 3 + 3) / 4 * 4;
    // Widened before qAbs(), since the lowest qint32 has no positive counterpart. Height -3 with
    // rows 10 keeps 3 rows.
    const qint32 kept = std::clamp<qint64>(qAbs(qint64(height)), 0, rows);
    QByteArray bytes(14 + 40, '\0');
    char *header = bytes.data();
    header[0] = 'B';
    header[1] = 'M';
    // Counts the rows really present, not the declared height.
    qToLittleEndian<quint32>(quint32(bytes.size() + stride * kept), header + 2);
    qToLittleEndian<quint32>(14 + 40, header + 10);
    qToLittleEndian<quint32>(40, header + 14);
    qToLittleEndian<qint32>(width, header + 18);
    qToLittleEndian<qint32>(height, header + 22);
    qToLittleEndian<quint16>(1, header + 26);
    qToLittleEndian<quint16>(24, header + 28);
    qToLittleEndian<qint32>(pixelsPerMetre, header + 38);
    qToLittleEndian<qint32>(pixelsPerMetre, header + 42);
    return bytes + QByteArray(stride * kept, '\x7f');
}

QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    // An empty deflate stream: the rows are not there.
    const QByteArray data = QByteArray::fromHex("789c030000000001");
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
        + pngChunk("IEND", {});
}

LargeImageAllocationWatch::LargeImageAllocationWatch(int megabytes)
    : m_previousLimit(QImageReader::allocationLimit())
{
    refused = 0;
    QImageReader::setAllocationLimit(megabytes);
    previousHandler = qInstallMessageHandler(countRefusals);
}

LargeImageAllocationWatch::~LargeImageAllocationWatch()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    QImageReader::setAllocationLimit(m_previousLimit);
}

int LargeImageAllocationWatch::refusedAllocations() const
{
    return refused;
}

} // namespace testsupport
