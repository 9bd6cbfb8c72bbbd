#pragma once

#include "documents/DocumentInfos/KRFileDocumentInfo.h"

// A document at a web address; its file is empty until a loader has fetched it.
class KRRemoteFileDocumentInfo : public KRFileDocumentInfo
{
public:
    KRRemoteFileDocumentInfo() = default;

    QUrl documentURL() const override { return m_documentURL; }
    void setDocumentURL(const QUrl &URL) { m_documentURL = URL; }
    bool isRemoteDocumentInfo() const override { return true; }
    bool isLoaded() const override;
    QString title() const override;
    KRUTIPtr UTI() const override;

protected:
    KRRemoteFileDocumentInfo(const KRRemoteFileDocumentInfo &other);
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRRemoteFileDocumentInfo(*this)); }

private:
    QUrl m_documentURL;
};
