#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Images/GBImagePrepareOperation.h"
#include "platform/OperationQueue.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class MPImageProcessingManager;

// What a sender of image requests hears, on the main thread; each with the request's attributes
// and operation ID.
class MPImageProcessingManagerDelegate
{
public:
    virtual ~MPImageProcessingManagerDelegate() = default;
    virtual void imageProcessingManagerDidPrepareThumbnailImage(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &)
    { }
    virtual void imageProcessingManagerDidFinishImageScaling(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &)
    { }
    virtual void imageProcessingManagerDidGrayscaleImage(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &)
    { }
    virtual void imageProcessingManagerDidFinishImageCropping(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &)
    { }
    // The image may be null.
    virtual void imageProcessingManagerDidFinishImageCompositing(
        MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &)
    { }
};

// One queued request.
class MPImageProcessingOperationEntry
{
public:
    MPImageProcessingOperationEntry(
        const std::shared_ptr<GBImagePrepareOperation> &operation, MPImageProcessingManagerDelegate *sender)
        : m_operation(operation)
        , m_sender(sender)
    { }

    const std::shared_ptr<GBImagePrepareOperation> &operation() const { return m_operation; }
    MPImageProcessingManagerDelegate *sender() const { return m_sender; }
    void setSender(MPImageProcessingManagerDelegate *sender) { m_sender = sender; }
    const QString &operationID() const { return m_operationID; }
    void setOperationID(const QString &ID) { m_operationID = ID; }
    const QVariantMap &attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap &attributes) { m_attributes = attributes; }

private:
    std::shared_ptr<GBImagePrepareOperation> m_operation;
    // Not retained; senders that go away dismiss themselves.
    MPImageProcessingManagerDelegate *m_sender;
    QString m_operationID;
    QVariantMap m_attributes;
};

// The one queue for derived images: runs one image operation at a time off the main thread and
// hands each result to the sender that asked. Waiting requests run newest first. Main thread.
class MPImageProcessingManager : public GBImagePrepareOperationDelegate
{
public:
    static inline const QString CropAreaKey = QStringLiteral("cropArea");
    static inline const QString ScaleFactorKey = QStringLiteral("scaleFactor");
    static inline const QString FitInSizeKey = QStringLiteral("fitInSize");
    static inline const QString NumberOfImagesKey = QStringLiteral("numberOfImages");
    static inline const QString AssetThumbnailOperationName = QStringLiteral("kKRAssetThumbnailOperationName");

    // Makes the photo thumbnail operation for a document info (null when it cannot); installed by
    // the photo sources at start-up. Until then thumbnail requests are dropped.
    using ThumbnailOperationFactory
        = std::function<std::shared_ptr<GBImagePrepareOperation>(const KRDocumentInfoPtr &documentInfo)>;
    static void setThumbnailOperationFactory(ThumbnailOperationFactory factory);

    MPImageProcessingManager();
    // Cancels the queued operations and waits for the running one.
    ~MPImageProcessingManager() override;
    MPImageProcessingManager(const MPImageProcessingManager &) = delete;
    MPImageProcessingManager &operator=(const MPImageProcessingManager &) = delete;

    // Made on first use, lives for the whole process.
    static MPImageProcessingManager &sharedImageProcessingManager();

    // Each does nothing for a null image or document info, a missing attribute, or when the
    // operation cannot be made. The orientation is the image's as stored.
    void makeGrayscaleImage(const QImage &image, MPImageProcessingManagerDelegate *sender, const QString &operationID,
        platform::ImageOrientation orientation = platform::ImageOrientationUp);
    void cropImage(const QImage &image, const QVariantMap &attributes, MPImageProcessingManagerDelegate *sender,
        const QString &operationID, platform::ImageOrientation orientation = platform::ImageOrientationUp);
    void scaleImage(const QImage &image, const QVariantMap &attributes, MPImageProcessingManagerDelegate *sender,
        const QString &operationID, platform::ImageOrientation orientation = platform::ImageOrientationUp);
    void compositeImage(const QImage &image, const QVariantMap &attributes, MPImageProcessingManagerDelegate *sender,
        const QString &operationID, platform::ImageOrientation orientation = platform::ImageOrientationUp);
    void prepareThumbnailImageForDocumentInfo(const KRDocumentInfoPtr &documentInfo, const QVariantMap &attributes,
        MPImageProcessingManagerDelegate *sender, const QString &operationID);

    bool containsOperationWithID(const QString &operationID) const;
    // Forget the requests of the sender (or ID): waiting ones are removed, the running one's
    // result is dropped.
    void dissmissSender(MPImageProcessingManagerDelegate *sender);
    void dissmissOperationWithID(const QString &operationID);

    const QList<std::shared_ptr<MPImageProcessingOperationEntry>> &operationEntries() const { return m_entries; }
    MPImageProcessingOperationEntry *currentEntry() const { return m_currentEntry; }

    void imagePrepareCompleted(const QImage &image, GBImagePrepareOperation *operation) override;

private:
    void addRequest(const std::shared_ptr<GBImagePrepareOperation> &operation, MPImageProcessingManagerDelegate *sender,
        const QString &operationID, const QVariantMap &attributes);
    void addNewEntry(const std::shared_ptr<MPImageProcessingOperationEntry> &entry);
    void performNextOperation();
    platform::OperationQueue &operationQueue();

    QList<std::shared_ptr<MPImageProcessingOperationEntry>> m_entries;
    MPImageProcessingOperationEntry *m_currentEntry = nullptr;
    std::unique_ptr<platform::OperationQueue> m_queue;
};
