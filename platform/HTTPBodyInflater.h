#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

// Unpacks a body sent with the content coding "gzip" or "deflate" (a zlib stream) as its pieces
// arrive, handing the unpacked bytes on in pieces of a bounded size: however far a small body
// unpacks, no more than one piece is held at a time. Gzip members that follow one another are
// unpacked in turn; bytes after the last one are passed over.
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

private:
    struct Stream;
    std::unique_ptr<Stream> d;
};

} // namespace platform
