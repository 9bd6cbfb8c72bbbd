#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

namespace platform {

// Undoes a MIME content transfer encoding (base64, quoted-printable, uuencode) piece by piece, as
// the encoded bytes arrive. Any other encoding (7bit, 8bit, binary, none or unknown) passes through.
class MailTransferDecoder
{
public:
    explicit MailTransferDecoder(const QString &transferEncoding);
    ~MailTransferDecoder();
    MailTransferDecoder(const MailTransferDecoder &) = delete;
    MailTransferDecoder &operator=(const MailTransferDecoder &) = delete;

    // The decoded bytes of the next piece (some may be held back until the next piece or finish()).
    QByteArray step(const QByteArray &encoded);
    // What was held back.
    QByteArray finish();

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
