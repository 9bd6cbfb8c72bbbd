/*
 * Keeps a document's content in a QVariant and takes the variant's validity as the document's own.
 * setDocumentData reports a change of validity to observers, while storeDocumentData stores
 * silently for derived kinds. The image kind stores a QImage in the same variant and reads its
 * picture, thumbnail and size back from it.
 */
#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"

// A document whose content is an object in memory.
class KRMemoryDocumentInfo : public KRDocumentInfo
{
public:
    KRMemoryDocumentInfo() = default;

    QVariant documentData() const override { return m_documentData; }
    // Observers of "valid" hear when the data comes or goes.
    void setDocumentData(const QVariant &data)
    {
        // Validity is compared before and after the change, so replacing one image with another
        // notifies nobody.
        const bool wasValid = isValid();
        m_documentData = data;
        if (wasValid != isValid())
            notifyValidDidChange();
    }
    bool isValid() const override { return m_documentData.isValid(); }
    bool isMemoryDocumentInfo() const override { return true; }

protected:
    KRMemoryDocumentInfo(const KRMemoryDocumentInfo &) = default;
    // For kinds that tell of validity themselves.
    void storeDocumentData(const QVariant &data) { m_documentData = data; }
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRMemoryDocumentInfo(*this)); }

private:
    QVariant m_documentData;
};

// An image in memory.
class KRImageDocumentInfo : public KRMemoryDocumentInfo
{
public:
    KRImageDocumentInfo();

    // A variant holding a null QImage would still count as valid, so a null image is stored as an
    // empty variant.
    void setUIImage(const QImage &image) { setDocumentData(image.isNull() ? QVariant() : QVariant(image)); }
    bool isImageDocumentInfo() const override { return true; }
    QImage UIImage() const override { return documentData().value<QImage>(); }
    QImage thumbnail() const override { return UIImage(); }
    QSizeF imageSize() const override { return QSizeF(UIImage().size()); }

protected:
    KRImageDocumentInfo(const KRImageDocumentInfo &) = default;
    KRDocumentInfoPtr makeCopy() const override { return KRDocumentInfoPtr(new KRImageDocumentInfo(*this)); }
};
