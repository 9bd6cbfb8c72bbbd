/*
 * Turns an encoded MIME entity held in a file into a tree of parts with decoded files. parse()
 * gives the header block and the file to the decoder. A multipart then gets children from
 * emailPartsWithMIME and parses them in turn, while a single part takes over the one decoded file
 * with its name and size. A message carried inside another goes through embeddedMessagePart, which
 * puts a header summary into its text or leaves it encoded for a later parse(). A multipart must
 * be owned by a shared_ptr before parse(), because its children are linked through
 * shared_from_this().
 */
#include "KRIPWorksEmailMessageBodyPart.h"

#include "foundation/KRAutoremovableFile.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/mail/MIMEDecoder.h"

#include <QtCore/QFile>

namespace {

KRFilePtr takeDecodedFile(platform::MIMEDecoder &decoder, int index)
{
    return KRAutoremovableFile::fileWithPath(decoder.takePartFilePath(index));
}

} // namespace

KRIPWorksEmailMessageBodyPartPtr KRIPWorksEmailMessageBodyPart::create(const QString &headersString, bool isBody)
{
    if (headersString.isEmpty())
        return nullptr;
    return std::make_shared<KRIPWorksEmailMessageBodyPart>(headersString, isBody);
}

KRIPWorksEmailMessageBodyPart::KRIPWorksEmailMessageBodyPart(const QString &headersString, bool isBody)
    : KREmailMessageBodyPartBase(KRMIMEHeaders::MIMEHeadersFromString(headersString), isBody)
    , m_headersString(headersString)
{ }

void KRIPWorksEmailMessageBodyPart::setHeadersString(const QString &headersString)
{
    // Rebuilding the headers would also drop changes made on the header objects themselves, such
    // as the charset that addInfoFromHeadersToBodyForEmailPart sets.
    if (headersString == m_headersString)
        return;
    m_headersString = headersString;
    setHeaders(KRMIMEHeaders::MIMEHeadersFromString(headersString));
}

QString KRIPWorksEmailMessageBodyPart::encodedFileName() const
{
    const QString name = KREmailMessageBodyPartBase::encodedFileName();
    if (!name.isEmpty())
        return name;
    return m_decoderFileName.isEmpty() ? QString() : m_decoderFileName;
}

bool KRIPWorksEmailMessageBodyPart::parse(platform::ErrorPtr *error)
{
    return parse(0, error);
}

bool KRIPWorksEmailMessageBodyPart::parse(int depth, platform::ErrorPtr *error)
{
    // Nothing to do counts as success. The outermost entity has depth 0, so depths 0 to 16 are
    // decoded and a multipart at depth 17 keeps its encoded file.
    if (!m_encodedFile || isLoaded() || depth > MaximumNestingDepth)
        return true;
    platform::MIMEDecoder decoder;
    decoder.setMessageHeaders(m_headersString.toUtf8());
    decoder.setMessagePath(m_encodedFile->path());
    if (!decoder.decode(error))
        return false;
    // This must come before the isMultipart() test: a part made with an empty block has no content
    // type until it takes the decoder's headers.
    if (m_headersString.isEmpty())
        setHeadersString(QString::fromUtf8(decoder.decodedHeaders()));
    if (isMultipart()) {
        const QList<KREmailMessageBodyPartBasePtr> children = emailPartsWithMIME(decoder);
        setEmailBodyParts(children);
        bool decoded = true;
        for (const auto &child : children) {
            child->setParentBodyPart(shared_from_this());
            // Children that already hold a decoded file have no encoded one and return at once, so
            // the descent goes on through the multiparts. parse() stands before "&& decoded", so
            // the remaining children are still decoded after a failure. They then get a null
            // error, which keeps the first reason.
            if (auto kitPart = std::dynamic_pointer_cast<KRIPWorksEmailMessageBodyPart>(child))
                decoded = kitPart->parse(depth + 1, decoded ? error : nullptr) && decoded;
        }
        return decoded;
    }
    // A part that is not a multipart has to decode to exactly one file; with none or several there
    // is no telling which is its content.
    if (decoder.partCount() != 1) {
        platform::setError(error,
            platform::makeError(platform::MIMEDecoder::ErrorDomain, platform::MIMEDecoder::NotMIME,
                QStringLiteral("The message body cannot be decoded.")));
        return false;
    }
    setFile(takeDecodedFile(decoder, 0));
    const QString name = decoder.partFileName(0);
    setEncodedFileName(name.isEmpty() ? QString() : name);
    setSize(decoder.partSize(0));
    return true;
}

QList<KREmailMessageBodyPartBasePtr> KRIPWorksEmailMessageBodyPart::emailPartsWithMIME(platform::MIMEDecoder &decoder)
{
    const int count = decoder.partCount();
    // The special path needs exactly three parts. A report with two or four parts is handled like
    // any other multipart.
    const bool report = multipartMode() == KREmailMessageBodyPartMultipartReport && count == 3;
    QList<KREmailMessageBodyPartBasePtr> parts;
    // In a digest a part without a header block is a message, not text.
    const bool digest = contentType().compare(QLatin1String("multipart/digest"), Qt::CaseInsensitive) == 0;
    // For a report the loop stops after parts 0 and 1; part 2 is added below as an embedded
    // message. Parts that come back null are left out, so there can be fewer children than the
    // decoder counted.
    for (int i = 0; i < (report ? 2 : count); ++i) {
        QString headers = QString::fromUtf8(decoder.partHeaders(i));
        if (digest && headers.isEmpty() && decoder.partSize(i) > 0)
            headers = QStringLiteral("Content-Type: message/rfc822");
        if (auto part = emailPartWithMIME(decoder, headers, i))
            parts.append(part);
    }
    if (!report)
        return parts;

    // The third part of a delivery report is the returned message.
    if (auto part = embeddedMessagePart(decoder.partFilePath(2), [&decoder] { return takeDecodedFile(decoder, 2); }))
        parts.append(part);
    return parts;
}

bool KRIPWorksEmailMessageBodyPart::isEmbeddedMessage() const
{
    const KRMIMEHeaderPtr type = headers()->contentTypeHeader();
    return type && type->value().trimmed().compare(QLatin1String("message/rfc822"), Qt::CaseInsensitive) == 0
        && !isAttachment();
}

// Decodes the file once to learn its headers, then picks one of two ways to show it. On null,
// emailPartWithMIME keeps the message as an ordinary part, while a delivery report goes without
// its third part.
KRIPWorksEmailMessageBodyPartPtr KRIPWorksEmailMessageBodyPart::embeddedMessagePart(
    const QString &path, const std::function<KRFilePtr()> &wholeFile)
{
    platform::MIMEDecoder returned;
    returned.setMessagePath(path);
    if (!returned.decode())
        return nullptr;
    const QString headers = QString::fromUtf8(returned.decodedHeaders());
    KRIPWorksEmailMessageBodyPartPtr part;
    // A temporary part on the stack is enough to ask whether the headers describe a multipart.
    if (KRMIMEHeaders::MIMEHeadersFromString(headers)->contentTypeHeader()
        && KRIPWorksEmailMessageBodyPart(headers).isMultipart()) {
        // A multipart message is decoded again as a whole, so that its parts come out as children.
        part = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString());
        // The empty block given above makes parse() read the headers from this file. wholeFile()
        // is called in this branch alone, so a file still held by a decoder is taken from it just
        // when it is needed.
        part->setEncodedFile(wholeFile());
    } else {
        // One level at a time: a message inside this one is expanded only when its own file is read.
        part = emailPartWithMIME(returned, headers, 0, false);
        if (part)
            addInfoFromHeadersToBodyForEmailPart(part);
    }
    return part;
}

KRIPWorksEmailMessageBodyPartPtr KRIPWorksEmailMessageBodyPart::emailPartWithMIME(
    platform::MIMEDecoder &decoder, const QString &headers, int index, bool expandEmbedded)
{
    // A part without a header block is plain text; without text either, it is nothing.
    const bool headerless = headers.isEmpty() && decoder.partSize(index) > 0;
    // An empty block with no content goes to create() as it is, which returns null; an empty block
    // with content gets the plain text header.
    KRIPWorksEmailMessageBodyPartPtr part = create(headerless ? HeadersStringWithoutHeaders : headers);
    if (!part)
        return nullptr;
    if (part->isMultipart()) {
        // A multipart keeps its content as the encoded file, which the parse() loop then decodes;
        // other parts get their decoded file at once.
        part->setEncodedFile(takeDecodedFile(decoder, index));
    } else {
        part->setFile(takeDecodedFile(decoder, index));
        part->setSize(decoder.partSize(index));
        const QString name = decoder.partFileName(index);
        part->setEncodedFileName(name.isEmpty() ? QString() : name);
        if (expandEmbedded && part->isEmbeddedMessage() && part->file()) {
            // The lambda holds its own reference, so the file outlives the part when the embedded
            // message takes the part's place.
            const KRFilePtr whole = part->file();
            if (auto embedded = embeddedMessagePart(whole->path(), [whole] { return whole; }))
                return embedded;
        }
    }
    return part;
}

// Reads the text, inserts the summary and writes the result back over the same file. Parts that
// are not loaded, have no text or are neither text nor web page stay as they are.
void KRIPWorksEmailMessageBodyPart::addInfoFromHeadersToBodyForEmailPart(const KRIPWorksEmailMessageBodyPartPtr &part)
{
    if (!part || !part->isLoaded())
        return;
    QString text = part->textString();
    if (text.isNull())
        return;
    const MPDocumentType type = MPMIMETypeStringExtension::documentTypeFromMIMEType(part->contentType());
    qsizetype insertAt = 0;
    bool html = false;
    if (type == MPDocumentTypeWebPage) {
        // The summary goes right behind the opening body tag, whatever attributes it has. In
        // "<html><body>Hi" the tag starts at 6 and its ">" is at 11, so the text is inserted at
        // 12.
        const qsizetype body = text.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
        const qsizetype close = body < 0 ? -1 : text.indexOf(QLatin1Char('>'), body);
        if (close >= 0) {
            insertAt = close + 1;
            html = true;
        }
    } else if (type != MPDocumentTypeText) {
        return;
    }
    const KRMIMEHeadersPtr &headers = part->headers();
    QList<KRMIMEHeaderPtr> summary;
    for (const KRMIMEHeaderPtr &header :
        { headers->fromHeader(), headers->subjectHeader(), headers->dateHeader(), headers->toHeader() }) {
        // A message may lack some of the four headers; their lines are simply left out.
        if (header)
            summary.append(header);
    }
    text.insert(insertAt, stringInfoFromHeaders(summary, html));
    QFile file(part->file()->path());
    // Leaving here also skips the charset change below, which is right only for text that was
    // rewritten as UTF-8.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(text.toUtf8());
    file.close();
    // The text is now UTF-8 whatever charset it came in.
    if (auto contentType = headers->contentTypeHeader())
        contentType->setContentTypeCharset(QStringLiteral("utf-8"));
}

QString KRIPWorksEmailMessageBodyPart::stringInfoFromHeaders(const QList<KRMIMEHeaderPtr> &headers, bool addBreakTag)
{
    const QString lineBreak = addBreakTag ? QStringLiteral("<br>") : QStringLiteral("\r\n");
    // The block opens with a break to set it off from what precedes it. A single From header with
    // value "ann" gives "<br>From: ann<br>" in HTML.
    QString block = lineBreak;
    for (const KRMIMEHeaderPtr &header : headers) {
        const QString key = addBreakTag ? header->key().toHtmlEscaped() : header->key();
        const QString value = addBreakTag ? header->value().toHtmlEscaped() : header->value();
        // The three values are filled in by one arg() call, so a "%3" inside a header value is
        // kept as text and not taken for a marker.
        block += QStringLiteral("%1: %2%3").arg(key, value, lineBreak);
    }
    return block;
}
