#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;

namespace platform {

// The header block of a whole message as a server delivers it: its lines up to the first empty
// line. A message whose first line is no header field ("Name: value") has no header block: all of
// it is body. Lines are read in pieces of at most MailHeaderReadPiece bytes, so no line, however
// long, is held whole.
namespace MailHeaderBlock {

constexpr qint64 MailHeaderReadPiece = 64 * 1024;
// The most of a header block kept; the rest is still passed over.
constexpr qsizetype MailHeaderKeptLimit = 1024 * 1024;

// Reads the header block from the device's current position and leaves the device at the start of
// the body. headers gets the block's lines (without the empty line). False when the device fails.
bool read(QIODevice &device, QByteArray *headers);

// Rewrites the message file at path to hold only its body; headers gets the header block.
bool removeFromFile(const QString &path, QByteArray *headers = nullptr);

} // namespace MailHeaderBlock

} // namespace platform
