// GLib and GMime come before any Qt header: GLib's headers use names that Qt defines as keywords.
#include <gmime/gmime.h>

#include "MailTransferDecoder.h"

#include <mutex>

namespace platform {

namespace {

// Has to run before other GMime calls; threads arriving together wait until the one initialization
// is done.
void ensureTransferGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace

struct MailTransferDecoder::Private
{
    // Null means that the data needs no decoding and step() hands it back unchanged.
    GMimeFilter *filter = nullptr;
};

MailTransferDecoder::MailTransferDecoder(const QString &transferEncoding)
    : d(std::make_unique<Private>())
{
    ensureTransferGMime();
    const QByteArray name = transferEncoding.trimmed().toLatin1();
    const GMimeContentEncoding encoding = g_mime_content_encoding_from_string(name.constData());
    switch (encoding) {
    case GMIME_CONTENT_ENCODING_BASE64:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
    case GMIME_CONTENT_ENCODING_UUENCODE:
        // FALSE asks for a decoder rather than an encoder. Other encodings, such as 7bit, 8bit or
        // binary, get no filter.
        d->filter = g_mime_filter_basic_new(encoding, FALSE);
        break;
    default:
        break;
    }
}

MailTransferDecoder::~MailTransferDecoder()
{
    if (d->filter)
        g_object_unref(d->filter);
}

QByteArray MailTransferDecoder::step(const QByteArray &encoded)
{
    if (!d->filter)
        return encoded;
    if (encoded.isEmpty())
        return {};
    char *out = nullptr;
    size_t outLength = 0;
    size_t outPrespace = 0;
    // The filter keeps an unfinished group between calls: "TW" followed by "Fu" decodes to "Man"
    // in all. The output buffer belongs to the filter and is reused, hence the copy returned.
    g_mime_filter_filter(
        d->filter, const_cast<char *>(encoded.constData()), size_t(encoded.size()), 0, &out, &outLength, &outPrespace);
    return QByteArray(out, qsizetype(outLength));
}

QByteArray MailTransferDecoder::finish()
{
    if (!d->filter)
        return {};
    char *out = nullptr;
    size_t outLength = 0;
    size_t outPrespace = 0;
    char nothing = 0;
    // Flushes what the filter still holds, so it comes after the last step(); the input is a valid
    // pointer with length 0.
    g_mime_filter_complete(d->filter, &nothing, 0, 0, &out, &outLength, &outPrespace);
    return QByteArray(out, qsizetype(outLength));
}

} // namespace platform
