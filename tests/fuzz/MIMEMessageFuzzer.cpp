// Mail messages come from anyone who can send mail. The input is a message as a mail server
// hands it over: its header block goes through the content source's header parser and the header
// value readers (encoded words, parameters, dates, addresses, charsets); the whole message goes
// through the mail kit's MIME decoder into its part files, and its body through the transfer
// decoders piece by piece. A malformed message must give nothing, never a crash or a hang.
#include "FuzzSupport.h"

#include "EmailAdditions.h"
#include "EmailCharset.h"
#include "KRMIMEHeaders.h"
#include "KRMIMEHeadersParser.h"

#include "platform/mail/MIMEDecoder.h"
#include "platform/mail/MailTransferDecoder.h"

#include <QtCore/QFile>

namespace {

void mimeFuzzHeaderValues(const QMap<QString, QString> &headers)
{
    (void)EmailAdditions::contentType(headers);
    (void)EmailAdditions::disposition(headers);
    (void)EmailAdditions::contentTypeBoundary(headers);
    (void)EmailAdditions::dispositionFileName(headers);
    (void)EmailAdditions::contentID(headers);
    const QString charset = EmailAdditions::contentTypeParameter(headers, QStringLiteral("charset"));
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        const QString &value = it.value();
        (void)EmailAdditions::valueFromHeaderValue(value);
        (void)EmailAdditions::attributesFromHeaderValue(value);
        (void)EmailAdditions::stringByEncodedWordDecoding(value);
        (void)EmailAdditions::stringByUnfolding(value);
        (void)EmailAdditions::nameFromEmailMailbox(value);
        (void)EmailAdditions::accountFromEmailAddress(EmailAdditions::addressFromEmailMailbox(value));
        (void)EmailAdditions::domainFromEmailAddress(value);
        (void)EmailAdditions::dateFromEmailDateString(value);
        (void)EmailAdditions::stringByIMAPUTF7Decoding(value);
        (void)EmailAdditions::stringByPercentDecoding(value, charset);
        (void)EmailAdditions::MIMEHeaderComponentsSeparatedByCharacter(value, QLatin1Char(','));
        (void)EmailAdditions::componentsSeparatedByCharacter(value, QLatin1Char(';'), QStringLiteral("\"\"()<>"));
    }
}

// The body as the transfer decoder gets it from a server: in pieces of a size the input chooses.
void mimeFuzzTransfer(const QByteArray &body, const QString &encoding, int piece)
{
    platform::MailTransferDecoder decoder(encoding);
    for (qsizetype at = 0; at < body.size(); at += piece)
        (void)decoder.step(body.mid(at, piece));
    (void)decoder.finish();
}

} // namespace

extern "C" const unsigned OrvioFuzzReplayRandomInputs = 3000;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message = orviofuzz::bytes(data, size);
    qsizetype split = message.indexOf("\r\n\r\n");
    const QByteArray headerBlock = split < 0 ? message : message.left(split);
    const QByteArray body = split < 0 ? QByteArray() : message.mid(split + 4);

    // The content source's readers of the header block.
    const QString block = QString::fromUtf8(headerBlock);
    if (const auto headers = KRMIMEHeaders::MIMEHeadersFromString(block)) {
        (void)headers->description();
        for (const auto &header : headers->allHeaders())
            (void)header->parameters();
    }
    const QMap<QString, QString> dictionary = EmailAdditions::headersFromString(block);
    mimeFuzzHeaderValues(dictionary);
    const QString charset = EmailAdditions::contentTypeParameter(dictionary, QStringLiteral("charset"));
    const QString encoding = EmailAdditions::valueForCaseInsensitiveKey(dictionary, QStringLiteral("Content-Transfer-Encoding"));
    const QString bodyText = QString::fromLatin1(body);
    (void)EmailAdditions::stringByQuatedPrintableDecoding(bodyText, charset);
    (void)EmailAdditions::stringByBase64Decoding(bodyText, charset);
    (void)EmailAdditions::dataFromBase64EncodedString(bodyText);
    (void)EmailAdditions::dataFromQuatedPrintableEncodedString(bodyText);
    if (EmailCharset::isKnownCharset(charset))
        (void)EmailCharset::decode(body, charset);

    // The mail kit: the transfer decoder in pieces, and the whole message through the MIME decoder.
    mimeFuzzTransfer(body, encoding, size > 0 ? 1 + data[0] % 64 : 1);
    const QString path = orviofuzz::inputFile(data, size, QStringLiteral("message.eml"));
    {
        platform::MIMEDecoder decoder;
        decoder.setMessagePath(path);
        if (decoder.decode()) {
            (void)decoder.decodedHeaders();
            for (int i = 0; i < decoder.partCount(); ++i) {
                (void)decoder.partHeaders(i);
                (void)decoder.partFileName(i);
                if (decoder.partSize(i) < 0 || !QFile::exists(decoder.partFilePath(i)))
                    __builtin_trap();
            }
        }
    }
    // A part as the IMAP client hands it over: its header block apart from its encoded body.
    const QString bodyPath = orviofuzz::inputFile(data + (size - body.size()), size_t(body.size()), QStringLiteral("part.body"));
    platform::MIMEDecoder part;
    part.setMessageHeaders(headerBlock + "\r\n\r\n");
    part.setMessagePath(bodyPath);
    (void)part.decode();
    return 0;
}
