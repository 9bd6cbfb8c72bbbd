#include "MailHeaderBlock.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QSaveFile>

namespace platform::MailHeaderBlock {

namespace {

// "Name:" with a name of printable characters other than the colon.
bool isHeaderField(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(line.at(i));
        if (c < 33 || c > 126)
            return false;
    }
    return true;
}

} // namespace

bool read(QIODevice &device, QByteArray *headers)
{
    QByteArray kept;
    bool atLineStart = true;
    bool first = true;
    for (;;) {
        const qint64 position = device.pos();
        if (device.atEnd())
            break;
        const QByteArray piece = device.readLine(MailHeaderReadPiece);
        if (piece.isEmpty())
            return false;
        if (atLineStart) {
            if (piece == "\r\n" || piece == "\n")
                break;
            // A message whose first line is no header field has no header block: that line is
            // read again as the body's first. Later lines end the block only when empty, as the
            // server reads them.
            if (first && !isHeaderField(piece)) {
                if (!device.seek(position))
                    return false;
                break;
            }
        }
        first = false;
        atLineStart = piece.endsWith('\n');
        if (kept.size() < MailHeaderKeptLimit)
            kept += piece.left(MailHeaderKeptLimit - kept.size());
    }
    if (headers)
        *headers = kept;
    return true;
}

bool removeFromFile(const QString &path, QByteArray *headers)
{
    QFile message(path);
    if (!message.open(QIODevice::ReadOnly) || !read(message, headers))
        return false;
    QSaveFile body(path);
    if (!body.open(QIODevice::WriteOnly))
        return false;
    while (!message.atEnd()) {
        const QByteArray chunk = message.read(256 * 1024);
        if (chunk.isEmpty() || body.write(chunk) != chunk.size()) {
            body.cancelWriting();
            return false;
        }
    }
    message.close();
    return body.commit();
}

} // namespace platform::MailHeaderBlock
