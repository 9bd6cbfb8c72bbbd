#pragma once

#include "KREmailMessageBase.h"
#include "KREmailMessageBodyPartIterator.h"

#include <QtCore/QSet>

// A walk's collector: each scan starts a fresh result.
class KREmailMessageScanner : public KREmailMessageBodyPartIteratorDelegate
{
public:
    std::optional<bool> iteratorShouldStartMultipart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &) override
    {
        return true;
    }

protected:
    void walk(const KREmailMessageBodyPartBasePtr &part);
};

// The attached single parts (a file name, or the "attachment" disposition), in walk order.
class KREmailMessageAttachmentsScanner : public KREmailMessageScanner
{
public:
    QList<KREmailMessageBodyPartBasePtr> scanMessage(const KREmailMessageBase &message);
    QList<KREmailMessageBodyPartBasePtr> scanMessageBodyPart(const KREmailMessageBodyPartBasePtr &part);
    void iteratorDidFindSinglePart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;

private:
    QList<KREmailMessageBodyPartBasePtr> m_result;
};

// The content types the message shows: a multipart/related with a "type" parameter counts as that
// type and is not entered; single parts that are not attachments add their own.
class KREmailMessageContentScanner : public KREmailMessageScanner
{
public:
    QSet<QString> scanMessage(const KREmailMessageBase &message);
    QSet<QString> scanMessageBodyPart(const KREmailMessageBodyPartBasePtr &part);
    std::optional<bool> iteratorShouldStartMultipart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;
    void iteratorDidFindSinglePart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;

private:
    QSet<QString> m_result;
};

// The single parts that are inline images, in walk order.
class KREmailMessageInlineImagesScanner : public KREmailMessageScanner
{
public:
    QList<KREmailMessageBodyPartBasePtr> scanMessage(const KREmailMessageBase &message);
    QList<KREmailMessageBodyPartBasePtr> scanMessageBodyPart(const KREmailMessageBodyPartBasePtr &part);
    void iteratorDidFindSinglePart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;

private:
    QList<KREmailMessageBodyPartBasePtr> m_result;
};
