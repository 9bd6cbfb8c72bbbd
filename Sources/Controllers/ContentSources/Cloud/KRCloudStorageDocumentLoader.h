#pragma once

#include "KRStorageContentPreviewDocumentInfo.h"

#include "documents/Loaders/KRDocumentLoaderBase.h"

// Loads cloud documents by downloading their files through their storage's queue.
class KRCloudStorageDocumentLoader : public KRDocumentLoaderBase, public MPStorageItemDelegate
{
public:
    ~KRCloudStorageDocumentLoader() override;

    // Documents whose URL has the scheme "cloud".
    static bool canLoadDocument(const KRDocumentInfoPtr &documentInfo);
    void cancel() override;

    std::shared_ptr<KRStorageContentPreviewDocumentInfo> currentStorageDocument() const;

    void storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *item) override;
    void storageItemDidFailPreparingForPresentationWithError(MPCloudStorageItem *item, const platform::ErrorPtr &error) override;

protected:
    void onStartLoadingDocument() override;
    void onFinishLoadingDocumentWithError(const platform::ErrorPtr &error) override;

private:
    void unsubscribe();

    // The file this loader listens to.
    MPCloudStorageFilePtr m_subscribedFile;
};
