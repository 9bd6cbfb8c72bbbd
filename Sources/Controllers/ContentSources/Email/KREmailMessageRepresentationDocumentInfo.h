#pragma once

#include "KREmailMessageRepresentationBase.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"

// A representation as a document: its file, MIME type and the message's subject as title.
class KREmailMessageRepresentationDocumentInfo : public KRFileDocumentInfo
{
public:
    explicit KREmailMessageRepresentationDocumentInfo(const KREmailMessageRepresentationBasePtr &representation);
    const KREmailMessageRepresentationBasePtr &representation() const { return m_representation; }

protected:
    KREmailMessageRepresentationDocumentInfo(const KREmailMessageRepresentationDocumentInfo &) = default;
    KRDocumentInfoPtr makeCopy() const override
    {
        return KRDocumentInfoPtr(new KREmailMessageRepresentationDocumentInfo(*this));
    }

private:
    KREmailMessageRepresentationBasePtr m_representation;
};
