/*
 * Collects facts about a message by walking its body with the scanner itself as the iterator's
 * delegate. A scan clears the member result, lets the callbacks fill it during the walk and
 * returns it by value, so one scanner can serve scan after scan but not two at the same time.
 */
#include "KREmailMessageScanner.h"

void KREmailMessageScanner::walk(const KREmailMessageBodyPartBasePtr &part)
{
    KREmailMessageBodyPartIterator iterator(part);
    iterator.setDelegate(this);
    iterator.iterate();
    iterator.setDelegate(nullptr);
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageAttachmentsScanner::scanMessage(const KREmailMessageBase &message)
{
    return scanMessageBodyPart(message.body());
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageAttachmentsScanner::scanMessageBodyPart(
    const KREmailMessageBodyPartBasePtr &part)
{
    m_result.clear();
    walk(part);
    return m_result;
}

void KREmailMessageAttachmentsScanner::iteratorDidFindSinglePart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    if (part->isAttachment())
        m_result.append(part);
}

QSet<QString> KREmailMessageContentScanner::scanMessage(const KREmailMessageBase &message)
{
    return scanMessageBodyPart(message.body());
}

QSet<QString> KREmailMessageContentScanner::scanMessageBodyPart(const KREmailMessageBodyPartBasePtr &part)
{
    m_result.clear();
    walk(part);
    return m_result;
}

std::optional<bool> KREmailMessageContentScanner::iteratorShouldStartMultipart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    // A related part with type "text/html" adds "text/html" and its images are never visited.
    // Without a type, or with one such as "multipart/alternative", it is entered and the parts
    // inside report their own types.
    if (part->multipartMode() == KREmailMessageBodyPartMultipartRelated) {
        const KRMIMEHeaderPtr header = part->headers()->contentTypeHeader();
        const QString type = header ? header->contentTypeType() : QString();
        if (!type.isNull() && !type.contains(QLatin1String("multipart"), Qt::CaseInsensitive)) {
            m_result.insert(type);
            return false;
        }
    }
    return true;
}

void KREmailMessageContentScanner::iteratorDidFindSinglePart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    const QString type = part->contentType();
    // The set merges repeats, so three text/plain parts give one entry. A part without a content
    // type adds nothing.
    if (!part->isAttachment() && !type.isEmpty())
        m_result.insert(type);
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageInlineImagesScanner::scanMessage(const KREmailMessageBase &message)
{
    return scanMessageBodyPart(message.body());
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageInlineImagesScanner::scanMessageBodyPart(
    const KREmailMessageBodyPartBasePtr &part)
{
    m_result.clear();
    walk(part);
    return m_result;
}

void KREmailMessageInlineImagesScanner::iteratorDidFindSinglePart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    // Both tests must hold: an inline part that is not an image, or an image that is not inline,
    // is left out.
    if (part->isInline() && part->isImage())
        m_result.append(part);
}
