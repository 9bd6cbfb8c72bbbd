/*
 * Turns a document load into a download of the cloud file behind it. Static initialisation
 * registers a loader class with KRDocumentLoader, which tests a document's URL scheme and makes a
 * loader. Starting a load subscribes to the file and asks it to prepare; the file's answer, or
 * cancel, ends the subscription, and the base class gets the outcome.
 */
#include "KRCloudStorageDocumentLoader.h"

#include "foundation/KRGATracker.h"

namespace {

class CloudStorageLoaderClass : public KRDocumentLoaderClass
{
public:
    bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const override
    {
        return KRCloudStorageDocumentLoader::canLoadDocument(documentInfo);
    }
    std::shared_ptr<KRDocumentLoader> makeLoader() const override
    {
        return std::make_shared<KRCloudStorageDocumentLoader>();
    }
};

const CloudStorageLoaderClass cloudStorageLoaderClass;
const bool registeredKRCloudStorageDocumentLoader = [] {
    KRDocumentLoader::registerLoaderClass(&cloudStorageLoaderClass);
    return true;
}();

} // namespace

KRCloudStorageDocumentLoader::~KRCloudStorageDocumentLoader()
{
    unsubscribe();
}

bool KRCloudStorageDocumentLoader::canLoadDocument(const KRDocumentInfoPtr &documentInfo)
{
    return documentInfo && documentInfo->documentURL().scheme() == KRStorageContentPreviewDocumentInfo::CloudScheme;
}

std::shared_ptr<KRStorageContentPreviewDocumentInfo> KRCloudStorageDocumentLoader::currentStorageDocument() const
{
    return std::dynamic_pointer_cast<KRStorageContentPreviewDocumentInfo>(currentDocument());
}

void KRCloudStorageDocumentLoader::unsubscribe()
{
    // The member is emptied before the delegate is removed, so a repeated call does nothing.
    if (const MPCloudStorageFilePtr file = std::exchange(m_subscribedFile, nullptr))
        file->removeDelegate(this);
}

void KRCloudStorageDocumentLoader::onStartLoadingDocument()
{
    KRDocumentLoaderBase::onStartLoadingDocument();
    const auto document = currentStorageDocument();
    const MPCloudStorageFilePtr file = document ? document->storageFile() : nullptr;
    if (!file) {
        onFinishLoadingDocumentWithError(
            platform::makeError(QStringLiteral("NSUnknownDomain"), 0, QStringLiteral("Not a cloud file.")));
        return;
    }
    unsubscribe();
    // Both steps come before the request, because the callbacks accept only the stored file; an
    // answer given while prepareForPresentation still runs is then not lost.
    m_subscribedFile = file;
    file->addDelegate(this);
    file->prepareForPresentation();
}

void KRCloudStorageDocumentLoader::storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *item)
{
    if (m_subscribedFile && item == m_subscribedFile.get())
        onFinishLoadingDocumentWithError(nullptr);
}

void KRCloudStorageDocumentLoader::storageItemDidFailPreparingForPresentationWithError(
    MPCloudStorageItem *item, const platform::ErrorPtr &error)
{
    if (m_subscribedFile && item == m_subscribedFile.get())
        onFinishLoadingDocumentWithError(error);
}

void KRCloudStorageDocumentLoader::onFinishLoadingDocumentWithError(const platform::ErrorPtr &error)
{
    // A null error means success, so only failures are tracked.
    if (error)
        KRGATracker::trackScreen(QStringLiteral("/cloud/error-cannot-load-contents"));
    unsubscribe();
    KRDocumentLoaderBase::onFinishLoadingDocumentWithError(error);
}

void KRCloudStorageDocumentLoader::cancel()
{
    // A local copy keeps the file usable after unsubscribe empties the member. Unsubscribing first
    // keeps a callback caused by the cancellation from ending this load as finished or failed.
    if (const MPCloudStorageFilePtr file = m_subscribedFile) {
        unsubscribe();
        file->cancelPreparingForPresentation();
    }
    KRDocumentLoaderBase::cancel();
}
