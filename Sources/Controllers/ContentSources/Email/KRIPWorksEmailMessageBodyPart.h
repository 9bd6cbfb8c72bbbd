#pragma once

#include "KREmailMessageBodyPartBase.h"

#include "platform/Error.h"

#include <functional>

namespace platform {
class MIMEDecoder;
}

class KRIPWorksEmailMessageBodyPart;
using KRIPWorksEmailMessageBodyPartPtr = std::shared_ptr<KRIPWorksEmailMessageBodyPart>;

// A part that keeps its raw header block and, until decoded, its encoded MIME entity in a file.
// parse() decodes it with the mail kit's decoder into child parts and decoded files.
class KRIPWorksEmailMessageBodyPart : public KREmailMessageBodyPartBase
{
public:
    // Null for an empty header block.
    static KRIPWorksEmailMessageBodyPartPtr create(const QString &headersString, bool isBody = false);
    // A part whose headers are still to come: an empty block takes the decoder's headers on parse().
    explicit KRIPWorksEmailMessageBodyPart(const QString &headersString, bool isBody = false);

    const QString &headersString() const { return m_headersString; }
    // A different block replaces the headers; the same block changes nothing.
    void setHeadersString(const QString &headersString);
    // The name from the headers, else the one the decoder reported (a display name, never a path).
    QString encodedFileName() const override;
    void setEncodedFileName(const QString &name) { m_decoderFileName = name; }
    const KRFilePtr &encodedFile() const { return m_encodedFile; }
    void setEncodedFile(const KRFilePtr &file) { m_encodedFile = file; }

    // Multiparts nested deeper than this are left undecoded: each level writes its content out again.
    static constexpr int MaximumNestingDepth = 16;
    // The header block of a part or message that came without one: plain text, US-ASCII by
    // default, its charset left to the reading of the text so that stray 8-bit text still shows.
    static inline const QString HeadersStringWithoutHeaders = QStringLiteral("Content-Type: text/plain");

    // Decodes the encoded file (once); children are decoded depth first. False, with the reason,
    // when the file or one of the parts cannot be decoded.
    bool parse(platform::ErrorPtr *error = nullptr);
    // Writes a From/Subject/Date/To summary of the part's headers at the start of its text.
    static void addInfoFromHeadersToBodyForEmailPart(const KRIPWorksEmailMessageBodyPartPtr &part);
    // The summary block: the line break, then "Name: value" and a line break for each header. With
    // break tags (HTML) names and values are escaped.
    static QString stringInfoFromHeaders(const QList<KRMIMEHeaderPtr> &headers, bool addBreakTag);
    // Whether the part is a message carried inline (a forwarded message/rfc822, not an attachment):
    // it is shown through its own parts.
    bool isEmbeddedMessage() const;
    // The part that shows an embedded message held whole in a file: a single-part message becomes
    // its own part with the header summary at the start of its text; a multipart message is left to
    // parse() on the file (wholeFile gives it), so that its parts become children. Nil when the file
    // is no message.
    static KRIPWorksEmailMessageBodyPartPtr embeddedMessagePart(
        const QString &path, const std::function<KRFilePtr()> &wholeFile);

private:
    bool parse(int depth, platform::ErrorPtr *error);
    QList<KREmailMessageBodyPartBasePtr> emailPartsWithMIME(platform::MIMEDecoder &decoder);
    static KRIPWorksEmailMessageBodyPartPtr emailPartWithMIME(
        platform::MIMEDecoder &decoder, const QString &headers, int index, bool expandEmbedded = true);

    QString m_headersString;
    QString m_decoderFileName;
    KRFilePtr m_encodedFile;
};
