#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

// Unpacks a body sent with the content coding "gzip" or "deflate" (a zlib stream) as its pieces
// arrive, handing the unpacked bytes on in pieces of a bounded size: however far a small body
// unpacks, no more than one piece is held at a time. Gzip members that follow one another are
// unpacked in turn; bytes after the last one are passed over. "deflate" sent as a bare deflate
// stream, without the zlib wrapper, is read too. A body that unpacks past 10 MiB at more than 40
// times its packed size is refused, so a small answer cannot fill the memory of whoever keeps it.
class HTTPBodyInflater
{
public:
    HTTPBodyInflater();
    ~HTTPBodyInflater();
    HTTPBodyInflater(const HTTPBodyInflater &) = delete;
    HTTPBodyInflater &operator=(const HTTPBodyInflater &) = delete;

    // True for the codings this unpacks (the field's value, without regard to case).
    static bool unpacks(const QString &contentEncoding);

    // Hands each unpacked piece to `deliver`, which answers whether to go on. False when the bytes
    // are not a compressed stream; nothing more is unpacked then.
    bool inflate(const QByteArray &packed, const std::function<bool(const QByteArray &)> &deliver);
    // Whether the compressed stream came to its end (or nothing was sent): false for a body that
    // was cut short.
    bool isComplete() const;

    static constexpr qint64 RatioCheckedFrom = qint64(10) * 1024 * 1024;
    static constexpr qint64 LargestRatio = 40;

private:
    struct Stream;
    std::unique_ptr<Stream> d;
};

} // namespace platform
