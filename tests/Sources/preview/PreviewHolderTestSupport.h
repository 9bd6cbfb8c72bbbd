/*
 * Supplies doubles for tests of a preview holder: a document whose answers are plain fields, a
 * delegate that logs callbacks, and an operation that yields a document's thumbnail. A test builds
 * a document with a factory function, sets fields on it and later reads the delegate's call list
 * in order. The fields are read on each call, so a change takes effect at the next query.
 */
#pragma once

#include "Sources/preview/KRPreviewHolderControllerBase.h"

#include "documents/Images/MPImageProcessingManager.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"

#include <QtCore/QStringList>

// A document info whose kind the test sets.
class StandInDocumentInfo : public KRDocumentInfo
{
public:
    bool image = false;
    bool remote = false;
    bool loaded = false;
    bool largeThumbnail = false;
    bool encrypted = false;
    quint64 pages = 0;
    // Also decides isFileDocumentInfo(): a file set here makes the document a file document, null
    // makes it not one.
    std::shared_ptr<KRFile> fileReference;

    bool isValid() const override { return true; }
    bool isImageDocumentInfo() const override { return image; }
    bool isRemoteDocumentInfo() const override { return remote; }
    bool isLoaded() const override { return loaded; }
    bool hasLargeThumbnail() const override { return largeThumbnail; }
    bool isEncrypted() const override { return encrypted; }
    quint64 numberOfPages() const override { return pages; }
    bool isFileDocumentInfo() const override { return fileReference != nullptr; }
    std::shared_ptr<KRFile> file() const override { return fileReference; }
};

// The UTI comes from the MIME type alone; the flags keep their defaults, so an image type passed
// here does not make isImageDocumentInfo() true.
inline std::shared_ptr<StandInDocumentInfo> standInDocument(
    const QString &MIMEType = QStringLiteral("application/octet-stream"))
{
    auto document = std::make_shared<StandInDocumentInfo>();
    document->setUTI(KRUTI::UTIWithMIMEType(MIMEType));
    return document;
}

inline std::shared_ptr<StandInDocumentInfo> standInImage()
{
    // Type and flag are set together, so code that asks for either one sees an image.
    auto document = standInDocument(QStringLiteral("image/jpeg"));
    document->image = true;
    return document;
}

// Records the callbacks a holder sends, one line each.
class RecordingPreviewHolderDelegate : public KRPreviewHolderControllerDelegate
{
public:
    QStringList calls;
    std::function<void(KRPreviewHolderController *)> onChangeContent;
    std::shared_ptr<platform::ui::ViewController> shownController;
    platform::ErrorPtr failure;

    void previewHolderControllerWillLoadContent(KRPreviewHolderController *) override { calls << "willLoad"; }
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *) override { calls << "didLoad"; }
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &error) override
    {
        calls << "didFail";
        failure = error;
    }
    void previewHolderControllerDidChangeContent(KRPreviewHolderController *holder) override
    {
        calls << "didChangeContent";
        // The hook is optional, and calling an empty std::function would throw. It runs after the
        // entry is logged, so callbacks it sets off appear later in calls.
        if (onChangeContent)
            onChangeContent(holder);
    }
    void previewHolderControllerDocumentTypeDidChange(
        KRPreviewHolderController *, const KRDocumentInfoPtr &document) override
    {
        // A null document stands for a change to all documents, so the two forms are logged apart.
        calls << (document ? "typeDidChange:one" : "typeDidChange:all");
    }
    void previewHolderControllerShouldClose(KRPreviewHolderController *) override { calls << "shouldClose"; }
    void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        calls << "wantToShow";
        shownController = controller;
    }
    void previewHolderControllerDidChangeAttributes(KRPreviewHolderController *) override { calls << "attributes"; }
    void previewHolderControllerShouldUpdateCoachmark(KRPreviewHolderController *) override { calls << "coachmark"; }
};

// The photo thumbnail the photo sources make: the document's own thumbnail.
class DocumentThumbnailOperation : public GBImagePrepareOperation
{
public:
    // The document must not be null: size and thumbnail are read from it without a check. The
    // shared pointer keeps it alive as long as the operation.
    explicit DocumentThumbnailOperation(KRDocumentInfoPtr document)
        : m_document(std::move(document))
    { }
    QString name() const override { return MPImageProcessingManager::AssetThumbnailOperationName; }
    QSizeF expectedImageSize() const override { return m_document->imageSize(); }

protected:
    QImage makeImage() override { return m_document->thumbnail(); }

private:
    KRDocumentInfoPtr m_document;
};
