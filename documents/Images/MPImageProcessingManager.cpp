/*
 * Turns image requests into operations, runs them one after another on a background queue and
 * passes the results to the senders. The request methods check their input, obtain an operation
 * and hand it to addRequest, which puts an entry into m_entries. The running entry stays in that
 * list, with m_currentEntry pointing at it, until imagePrepareCompleted has told its sender; then
 * it is removed and the next one starts. Waiting requests therefore sit in the list and not in the
 * operation queue, so they can be dropped by removing their entry.
 */
#include "documents/Images/MPImageProcessingManager.h"

#include "documents/Images/GBImageScalingOperation.h"
#include "documents/Images/KRImageCropOperation.h"
#include "documents/Images/KRImageGrayscaleOperation.h"
#include "documents/Images/KRMultipleImagesCompositionOperation.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <algorithm>
#include <mutex>

namespace {

using Report = void (MPImageProcessingManagerDelegate::*)(
    MPImageProcessingManager *, const QImage &, const QVariantMap &, const QString &);

// Picks the delegate method by the operation's name, so a new kind of operation needs a branch
// here. With a null result the image reaches no sender, though the entry is still removed and the
// queue goes on.
Report reportForOperationName(const QString &name)
{
    if (name == MPImageProcessingManager::AssetThumbnailOperationName)
        return &MPImageProcessingManagerDelegate::imageProcessingManagerDidPrepareThumbnailImage;
    if (name == GBImageScalingOperation::Name)
        return &MPImageProcessingManagerDelegate::imageProcessingManagerDidFinishImageScaling;
    if (name == KRImageGrayscaleOperation::Name)
        return &MPImageProcessingManagerDelegate::imageProcessingManagerDidGrayscaleImage;
    if (name == KRImageCropOperation::Name)
        return &MPImageProcessingManagerDelegate::imageProcessingManagerDidFinishImageCropping;
    if (name == KRMultipleImagesCompositionOperation::Name)
        return &MPImageProcessingManagerDelegate::imageProcessingManagerDidFinishImageCompositing;
    return nullptr;
}

std::mutex factoryMutex;
// A function-local static is built on first use, so a factory can be installed even while other
// static objects are still being set up. Access it with factoryMutex held.
MPImageProcessingManager::ThumbnailOperationFactory &thumbnailFactory()
{
    static MPImageProcessingManager::ThumbnailOperationFactory factory;
    return factory;
}

} // namespace

void MPImageProcessingManager::setThumbnailOperationFactory(ThumbnailOperationFactory factory)
{
    std::lock_guard lock(factoryMutex);
    thumbnailFactory() = std::move(factory);
}

MPImageProcessingManager::MPImageProcessingManager() = default;

MPImageProcessingManager::~MPImageProcessingManager()
{
    if (m_queue)
        m_queue->cancelAllOperations();
    // Destroying the queue waits for the running operation; cancelled, it no longer waits for
    // the main thread.
    m_queue.reset();
}

MPImageProcessingManager &MPImageProcessingManager::sharedImageProcessingManager()
{
    // Never released: operations may still report while the process ends.
    static MPImageProcessingManager *shared = new MPImageProcessingManager;
    return *shared;
}

platform::OperationQueue &MPImageProcessingManager::operationQueue()
{
    if (!m_queue) {
        m_queue = std::make_unique<platform::OperationQueue>();
        // One at a time matches m_currentEntry, which can track a single running operation.
        m_queue->setMaxConcurrentOperationCount(1);
        m_queue->setName(QStringLiteral("MPImageProcessingManager"));
    }
    return *m_queue;
}

void MPImageProcessingManager::makeGrayscaleImage(const QImage &image, MPImageProcessingManagerDelegate *sender,
    const QString &operationID, platform::ImageOrientation orientation)
{
    if (image.isNull())
        return;
    addRequest(std::make_shared<KRImageGrayscaleOperation>(image, orientation), sender, operationID, {});
}

void MPImageProcessingManager::cropImage(const QImage &image, const QVariantMap &attributes,
    MPImageProcessingManagerDelegate *sender, const QString &operationID, platform::ImageOrientation orientation)
{
    // A missing attribute gives an invalid variant, which converts to nothing, so the request ends
    // here without any report to the sender.
    const QVariant area = attributes.value(CropAreaKey);
    if (image.isNull() || !area.canConvert<QRectF>())
        return;
    addRequest(
        std::make_shared<KRImageCropOperation>(image, area.toRectF(), orientation), sender, operationID, attributes);
}

void MPImageProcessingManager::scaleImage(const QImage &image, const QVariantMap &attributes,
    MPImageProcessingManagerDelegate *sender, const QString &operationID, platform::ImageOrientation orientation)
{
    bool ok = false;
    const float factor = attributes.value(ScaleFactorKey).toFloat(&ok);
    if (image.isNull() || !ok)
        return;
    addRequest(
        GBImageScalingOperation::operationWithImage(image, factor, orientation), sender, operationID, attributes);
}

void MPImageProcessingManager::compositeImage(const QImage &image, const QVariantMap &attributes,
    MPImageProcessingManagerDelegate *sender, const QString &operationID, platform::ImageOrientation orientation)
{
    const QVariant size = attributes.value(FitInSizeKey);
    bool ok = false;
    const quint64 number = attributes.value(NumberOfImagesKey).toULongLong(&ok);
    if (image.isNull() || !size.canConvert<QSizeF>() || !ok)
        return;
    addRequest(KRMultipleImagesCompositionOperation::compositionWithImage(image, number, size.toSizeF(), orientation),
        sender, operationID, attributes);
}

void MPImageProcessingManager::prepareThumbnailImageForDocumentInfo(const KRDocumentInfoPtr &documentInfo,
    const QVariantMap &attributes, MPImageProcessingManagerDelegate *sender, const QString &operationID)
{
    if (!documentInfo)
        return;
    ThumbnailOperationFactory factory;
    {
        // The factory is copied under the lock and called after its release, so a slow factory
        // blocks nobody and one that installs another factory does not deadlock.
        std::lock_guard lock(factoryMutex);
        factory = thumbnailFactory();
    }
    if (const auto operation = factory ? factory(documentInfo) : nullptr)
        addRequest(operation, sender, operationID, attributes);
}

void MPImageProcessingManager::addRequest(const std::shared_ptr<GBImagePrepareOperation> &operation,
    MPImageProcessingManagerDelegate *sender, const QString &operationID, const QVariantMap &attributes)
{
    // The delegate must be set before the entry is added, because adding may start the operation
    // at once. The ID and attributes follow afterwards, which relies on the completion arriving in
    // a later turn of the main thread.
    operation->setDelegate(this);
    const auto entry = std::make_shared<MPImageProcessingOperationEntry>(operation, sender);
    addNewEntry(entry);
    entry->setOperationID(operationID);
    entry->setAttributes(attributes);
}

void MPImageProcessingManager::addNewEntry(const std::shared_ptr<MPImageProcessingOperationEntry> &entry)
{
    m_entries.append(entry);
    // The running entry is still in the list, so a size of 1 means nothing else was under way. A
    // request made by a sender during its report finds the finished entry still listed and waits
    // for performNextOperation.
    if (m_entries.size() == 1)
        performNextOperation();
}

void MPImageProcessingManager::performNextOperation()
{
    if (m_entries.isEmpty())
        return;
    // Taking the last entry makes the newest request run first: if B and C arrive while A runs, C
    // comes before B. The raw pointer stays valid only while the entry is in m_entries, so
    // removals must spare the current one.
    m_currentEntry = m_entries.last().get();
    operationQueue().addOperation(m_entries.last()->operation());
}

bool MPImageProcessingManager::containsOperationWithID(const QString &operationID) const
{
    for (const auto &entry : m_entries) {
        // QString treats null and empty as equal; comparing isNull as well keeps a request without
        // an ID apart from one with an empty ID.
        if (entry->operationID() == operationID && entry->operationID().isNull() == operationID.isNull())
            return true;
    }
    return false;
}

void MPImageProcessingManager::dissmissSender(MPImageProcessingManagerDelegate *sender)
{
    // The running entry is kept even when it matches, since its completion is what starts the next
    // request. Clearing its sender silences the result instead.
    m_entries.removeIf([&](const auto &entry) { return entry.get() != m_currentEntry && entry->sender() == sender; });
    if (m_currentEntry && m_currentEntry->sender() == sender)
        m_currentEntry->setSender(nullptr);
}

void MPImageProcessingManager::dissmissOperationWithID(const QString &operationID)
{
    const auto matches = [&](const MPImageProcessingOperationEntry &entry) {
        return entry.operationID() == operationID && entry.operationID().isNull() == operationID.isNull();
    };
    m_entries.removeIf([&](const auto &entry) { return entry.get() != m_currentEntry && matches(*entry); });
    if (m_currentEntry && matches(*m_currentEntry))
        m_currentEntry->setSender(nullptr);
}

void MPImageProcessingManager::imagePrepareCompleted(const QImage &image, GBImagePrepareOperation *operation)
{
    // A completion from any operation other than the current one is ignored, so it can neither
    // remove the wrong entry nor start a second operation.
    if (!m_currentEntry || !operation || m_currentEntry->operation().get() != operation)
        return;
    // Keep the entry while its sender is told: the sender may make new requests.
    const auto found
        = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const auto &e) { return e.get() == m_currentEntry; });
    if (found == m_entries.cend())
        return;
    const std::shared_ptr<MPImageProcessingOperationEntry> entry = *found;
    if (const Report report = reportForOperationName(operation->name())) {
        operation->setDelegate(nullptr);
        // The sender is read only now, so a dismissal made while the operation ran has already set
        // it to null.
        if (MPImageProcessingManagerDelegate *sender = entry->sender())
            (sender->*report)(this, image, entry->attributes(), entry->operationID());
    }
    // Removal comes after the report and before the next start; clearing m_currentEntry avoids a
    // pointer to a released entry when the list is empty.
    m_entries.removeOne(entry);
    m_currentEntry = nullptr;
    performNextOperation();
}
