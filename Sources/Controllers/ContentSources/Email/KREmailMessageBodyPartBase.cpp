/*
 * Answers questions about a MIME part from its headers and, once a file is set, from that file's
 * content. The file name feeds the attachment test, the fallback for the content type and the
 * choice of UTI; the document type and the multipart tests rest on the content type in turn. Text
 * goes from textString for a single part through the recursive plainTextRepresentation to preview,
 * which keeps its result.
 */
#include "KREmailMessageBodyPartBase.h"

#include "EmailAdditions.h"
#include "EmailCharset.h"
#include "foundation/DataExtension.h"
#include "foundation/MIMETypeStringExtension.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

KREmailMessageBodyPartBasePtr KREmailMessageBodyPartBase::create(const KRMIMEHeadersPtr &headers, bool isBody)
{
    if (!headers)
        return nullptr;
    return std::make_shared<KREmailMessageBodyPartBase>(headers, isBody);
}

// Null headers become an empty set, here and in setHeaders, so the getters can use m_headers
// without a check. The create function refuses null instead.
KREmailMessageBodyPartBase::KREmailMessageBodyPartBase(const KRMIMEHeadersPtr &headers, bool isBody)
    : m_headers(headers ? headers : std::make_shared<KRMIMEHeaders>())
    , m_isBody(isBody)
{ }

void KREmailMessageBodyPartBase::setHeaders(const KRMIMEHeadersPtr &headers)
{
    m_headers = headers ? headers : std::make_shared<KRMIMEHeaders>();
}

bool KREmailMessageBodyPartBase::isLoaded() const
{
    // A file object without a path does not count as loaded.
    return m_file && !m_file->path().isEmpty();
}

bool KREmailMessageBodyPartBase::isAttachment() const
{
    // A name alone makes a part an attachment, whatever its disposition. An inline image with a
    // file name therefore answers yes both here and in isInline.
    return !fileName().isEmpty()
        || headerValue(m_headers->contentDispositionHeader()).compare(QLatin1String("attachment"), Qt::CaseInsensitive)
        == 0;
}

bool KREmailMessageBodyPartBase::isInline() const
{
    return headerValue(m_headers->contentDispositionHeader()).compare(QLatin1String("inline"), Qt::CaseInsensitive)
        == 0;
}

QString KREmailMessageBodyPartBase::encodedFileName() const
{
    if (auto disposition = m_headers->contentDispositionHeader()) {
        const QString name = disposition->contentDispositionFileName();
        // The test is for null, not for empty: an empty, non-null name is returned as it is, and
        // the name in the Content-Type header is then not consulted.
        if (!name.isNull())
            return name;
    }
    if (auto type = m_headers->contentTypeHeader())
        return type->contentTypeName();
    return {};
}

QString KREmailMessageBodyPartBase::fileName() const
{
    const QString encoded = encodedFileName();
    if (encoded.isEmpty())
        return {};
    QString name = EmailAdditions::stringByEncodedWordDecoding(encoded);
    // Unescapes quotes after the decoding, so that those inside encoded words are covered too:
    // a\"b.txt becomes a"b.txt.
    name.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return name;
}

QString KREmailMessageBodyPartBase::contentType() const
{
    const QString value = headerValue(m_headers->contentTypeHeader());
    // The declared type wins only if the type map knows it. Otherwise the file name's extension
    // decides, and an unknown type is returned unchanged only when that gives nothing either.
    if (!value.isEmpty() && MPMIMETypeStringExtension::typeMapEntryFromMIMEType(value))
        return value;
    const QString name = fileName();
    if (!name.isEmpty()) {
        const QString byExtension = MPMIMETypeStringExtension::MIMETypeFromPathExtension(name);
        if (!byExtension.isEmpty())
            return byExtension;
    }
    // A part without a type, or with "text" alone, is plain text (in US-ASCII): without this its
    // text is never shown or printed.
    if (value.trimmed().isEmpty() || value.trimmed().compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("text/plain");
    return value;
}

unsigned int KREmailMessageBodyPartBase::documentType() const
{
    const QString type = contentType();
    return type.isEmpty() ? MPDocumentTypeUnknown : MPMIMETypeStringExtension::documentTypeFromMIMEType(type);
}

QString KREmailMessageBodyPartBase::contentCharset() const
{
    auto type = m_headers->contentTypeHeader();
    return type ? type->contentTypeCharset() : QString();
}

QString KREmailMessageBodyPartBase::contentEncoding() const
{
    return headerValue(m_headers->contentTransferEncodingHeader());
}

QString KREmailMessageBodyPartBase::contentID() const
{
    QString value = headerValue(m_headers->contentIDHeader());
    // The emptiness test must come first, since front and back need at least one character.
    // "<img1>" becomes "img1", and a value made of brackets alone ends up empty.
    while (!value.isEmpty() && (value.front() == QLatin1Char('<') || value.front() == QLatin1Char('>')))
        value.remove(0, 1);
    while (!value.isEmpty() && (value.back() == QLatin1Char('<') || value.back() == QLatin1Char('>')))
        value.chop(1);
    return value;
}

KRUTIPtr KREmailMessageBodyPartBase::UTI() const
{
    const QString type = contentType();
    const KRUTIPtr byType = type.isEmpty() ? nullptr : KRUTI::UTIWithMIMEType(type);
    const QString name = fileName();
    const QString extension = name.isEmpty() ? QString() : QFileInfo(name).suffix();
    const KRUTIPtr byName = extension.isEmpty() ? nullptr : KRUTI::UTIWithFilenameExtension(extension);
    // From here on both candidates may compete, and the name usually beats the header: a part
    // named photo.jpg but sent as application/octet-stream goes by its extension if that UTI has a
    // MIME type.
    if (!byName)
        return byType;
    // The exception to that rule: an applefile part keeps its declared type whatever its name
    // says.
    if (byType && KRUTIEqual(byType, KRUTI::UTIWithMIMEType(QStringLiteral("application/applefile"))))
        return byType;
    if (!byName->MIMEType().isEmpty())
        return byName;
    // The name's UTI has no MIME type here, so it is used only if the header offers nothing
    // better.
    if (!byType || byType->MIMEType().isEmpty())
        return byName;
    return byType;
}

bool KREmailMessageBodyPartBase::isImage() const
{
    const KRUTIPtr uti = UTI();
    return uti && uti->isImageUTI();
}

bool KREmailMessageBodyPartBase::isMultipart() const
{
    // A loose test on the whole type string; multipartMode is stricter and wants exactly
    // "multipart" before a single slash.
    return contentType().contains(QLatin1String("multipart"), Qt::CaseInsensitive);
}

int KREmailMessageBodyPartBase::multipartMode() const
{
    if (!isMultipart())
        return KREmailMessageBodyPartMultipartNone;
    const QStringList halves = contentType().split(QLatin1Char('/'));
    if (halves.size() != 2 || halves.first().compare(QLatin1String("multipart"), Qt::CaseInsensitive) != 0)
        return KREmailMessageBodyPartMultipartNone;
    const QString subtype = halves.last().toLower();
    if (subtype == QLatin1String("mixed"))
        return KREmailMessageBodyPartMultipartMixed;
    if (subtype == QLatin1String("alternative"))
        return KREmailMessageBodyPartMultipartAlternative;
    if (subtype == QLatin1String("related"))
        return KREmailMessageBodyPartMultipartRelated;
    if (subtype == QLatin1String("report"))
        return KREmailMessageBodyPartMultipartReport;
    // None does not prove that the part is single: "multipart/signed" passes isMultipart but ends
    // here, as its subtype is not among the four.
    return KREmailMessageBodyPartMultipartNone;
}

QString KREmailMessageBodyPartBase::plainTextRepresentation() const
{
    // Named text parts count as attachments and so stay out of the message text. Any part that
    // fails this test contributes the text of its children, joined in order without a separator.
    if (documentType() == MPDocumentTypeText && !isAttachment())
        return textString();
    QString text;
    for (const auto &child : emailBodyParts()) {
        const QString childText = child ? child->plainTextRepresentation() : QString();
        if (!childText.isEmpty())
            text += childText;
    }
    return text.isEmpty() ? QString() : text;
}

QString KREmailMessageBodyPartBase::textString() const
{
    if (!isLoaded())
        return {};
    const QString charset = contentCharset();
    // A known declared charset is final: if decoding with it fails the result is null, and
    // detection is not tried. Detection serves parts whose charset is missing or unknown, and
    // passes the encoding it found to the same decoder.
    if (!charset.isEmpty() && EmailCharset::isKnownCharset(charset)) {
        QFile file(m_file->path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::optional<QString> text = EmailCharset::decode(file.readAll(), charset);
        return text ? *text : QString();
    }
    QString usedEncoding;
    const std::optional<QByteArray> bytes = MPExtension::initTextDataWithContentsOfURL(m_file->URL(), &usedEncoding);
    if (!bytes)
        return {};
    const std::optional<QString> text = EmailCharset::decode(*bytes, usedEncoding);
    return text ? *text : QString();
}

QString KREmailMessageBodyPartBase::preview()
{
    if (m_preview)
        return *m_preview;
    const QString text = plainTextRepresentation().trimmed();
    QStringList kept;
    // Splitting at each single \r or \n leaves empty pieces, which the loop drops: "Hi\r\n\r\nBob"
    // gives "Hi", three empty pieces and "Bob", and the preview is "Hi\nBob".
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]")))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        kept.append(trimmed);
        if (kept.size() == 3)
            break;
    }
    // An empty result is not kept, so a call made before the content is loaded does not stop a
    // later one from finding text.
    if (kept.isEmpty())
        return {};
    m_preview = kept.join(QLatin1Char('\n'));
    return *m_preview;
}
