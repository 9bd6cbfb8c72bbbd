#include "HTTPBodyInflater.h"

#include <zlib.h>

#include <algorithm>

namespace platform {
namespace {

constexpr qsizetype InflatedPieceSize = 64 * 1024;
// zlib's largest window, plus 32: a gzip or a zlib header is recognised by itself.
constexpr int GzipOrZlibWindow = MAX_WBITS + 32;

} // namespace

struct HTTPBodyInflater::Stream
{
    z_stream z {};
    bool ready = false;
    bool failed = false;
    // The current member ended; another may follow.
    bool ended = false;
    // Bytes after the last member.
    bool trailing = false;
    // Read as a bare deflate stream after the wrapped reading failed at its first bytes.
    bool raw = false;
    qint64 packedIn = 0;
    qint64 unpackedOut = 0;
};

HTTPBodyInflater::HTTPBodyInflater()
    : d(std::make_unique<Stream>())
{
    d->ready = inflateInit2(&d->z, GzipOrZlibWindow) == Z_OK;
}

HTTPBodyInflater::~HTTPBodyInflater()
{
    if (d->ready)
        inflateEnd(&d->z);
}

bool HTTPBodyInflater::unpacks(const QString &contentEncoding)
{
    const QString coding = contentEncoding.trimmed().toLower();
    return coding == QLatin1String("gzip") || coding == QLatin1String("x-gzip") || coding == QLatin1String("deflate");
}

bool HTTPBodyInflater::isComplete() const
{
    return d->packedIn == 0 || d->ended || d->trailing;
}

bool HTTPBodyInflater::inflate(const QByteArray &packed, const std::function<bool(const QByteArray &)> &deliver)
{
    if (!d->ready || d->failed)
        return false;
    if (d->trailing)
        return true;
    z_stream &z = d->z;
    const bool first = d->packedIn == 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    // zlib may hold unpacked bytes back while the output piece is full.
    bool full = false;
    while (z.avail_in > 0 || full) {
        if (d->ended) {
            if (z.avail_in == 0)
                break;
            if (*z.next_in != 0x1f) {
                d->trailing = true;
                break;
            }
            if (inflateReset(&z) != Z_OK) {
                d->failed = true;
                return false;
            }
            d->ended = false;
        }
        QByteArray piece(InflatedPieceSize, Qt::Uninitialized);
        z.next_out = reinterpret_cast<Bytef *>(piece.data());
        z.avail_out = uInt(piece.size());
        const uInt availableBefore = z.avail_in;
        const int status = ::inflate(&z, Z_NO_FLUSH);
        if (status == Z_DATA_ERROR && first && !d->raw && d->unpackedOut == 0 && z.total_out == 0) {
            // Some servers send "deflate" without the zlib wrapper: read the body again as it is.
            inflateEnd(&z);
            z = z_stream {};
            d->raw = true;
            d->ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
            if (!d->ready)
                return false;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
            z.avail_in = uInt(packed.size());
            continue;
        }
        d->packedIn += qint64(availableBefore - z.avail_in);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            d->failed = true;
            return false;
        }
        full = z.avail_out == 0;
        d->ended = status == Z_STREAM_END;
        piece.truncate(piece.size() - qsizetype(z.avail_out));
        d->unpackedOut += piece.size();
        if (d->unpackedOut > RatioCheckedFrom && d->unpackedOut > LargestRatio * std::max<qint64>(d->packedIn, 1)) {
            d->failed = true;
            return false;
        }
        if (!piece.isEmpty() && !deliver(piece))
            break;
        if (status == Z_BUF_ERROR && !full)
            break; // nothing more without further input
    }
    // The input is the caller's; nothing of it is kept.
    z.next_in = nullptr;
    z.avail_in = 0;
    return true;
}

} // namespace platform
