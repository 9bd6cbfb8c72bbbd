#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace platform {

// The mail kit's MIME decoder: reads one MIME entity (a header block and an encoded body, or a
// whole message from a file) and writes the content of its parts to new files in the private
// temporary folder. The parts of a multipart entity are its children, each with its header block
// and a file: the decoded content of a single part, the body (still encoded as MIME) of a multipart
// child, the whole embedded message of a message/rfc822 child. A single-part entity has itself as
// its one part. File names come from the decoder, never from the message: a part's MIME file name
// is reported only as a display name. Files not taken by the caller are removed with the decoder.
class MIMEDecoder
{
public:
    MIMEDecoder();
    ~MIMEDecoder();
    MIMEDecoder(const MIMEDecoder &) = delete;
    MIMEDecoder &operator=(const MIMEDecoder &) = delete;

    // The entity's header block; without one, the file starts with the headers (a whole message).
    void setMessageHeaders(const QByteArray &headerBlock);
    // The file holding the entity's encoded body (or the whole message).
    void setMessagePath(const QString &path);
    // False, with the reason, when the file cannot be read or no file can be written.
    bool decode(ErrorPtr *error = nullptr);

    // The entity's header block as decoded, lines separated by CR LF, without the blank line.
    QByteArray decodedHeaders() const;
    int partCount() const;
    // Empty / null for an index out of range.
    QByteArray partHeaders(int index) const;
    QString partFilePath(int index) const;
    QString partFileName(int index) const; // display name only
    qint64 partSize(int index) const;
    // The caller owns the file from now on; the decoder will not remove it.
    QString takePartFilePath(int index);

    static inline const QString ErrorDomain = QStringLiteral("MIMEDecoderErrorDomain");
    enum ErrorCode { CannotReadMessage = 1, CannotWritePart = 2, NotMIME = 3 };

    struct Part
    {
        QByteArray headers;
        QString filePath;
        QString fileName;
        qint64 size = 0;
        bool taken = false;
    };

private:
    QByteArray m_headerBlock;
    QString m_path;
    QByteArray m_decodedHeaders;
    QList<Part> m_parts;
};

} // namespace platform
