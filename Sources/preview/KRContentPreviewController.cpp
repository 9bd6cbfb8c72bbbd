/*
 * Picks and creates the preview screen for a set of documents through a registry that maps class
 * names to maker functions. The entry points for a list, one document or an image all end in the
 * typed factory, which tries the single-document class of the device idiom first and falls back to
 * the print preview. Makers and the storage resolver share one mutex; both are copied out under it
 * and called after it is released.
 */
#include "KRContentPreviewController.h"

#include "platform/Device.h"

#include <QtCore/QHash>

#include <mutex>


namespace {

// One mutex guards both the makers and the resolver, so each access to either field takes it
// first.
struct ContentPreviewClassRegistry
{
    std::mutex mutex;
    QHash<QString, KRContentPreviewController::Maker> makers;
    std::shared_ptr<KRContentPreviewStorageItemResolver> storageItemResolver;
};

ContentPreviewClassRegistry &contentPreviewClassRegistry()
{
    // Built on first use, so screen classes can register from static initializers in any order
    // across source files.
    static ContentPreviewClassRegistry registry;
    return registry;
}

// A device that reports no idiom counts as a phone.
bool contentPreviewOnTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

} // namespace

void KRContentPreviewController::registerPreviewClass(const QString &className, Maker maker)
{
    // An empty name or an empty maker is ignored, which leaves an earlier registration in place.
    if (className.isEmpty() || !maker)
        return;
    auto &registry = contentPreviewClassRegistry();
    std::lock_guard lock(registry.mutex);
    // A second registration under the same name replaces the first.
    registry.makers.insert(className, std::move(maker));
}

void KRContentPreviewController::unregisterPreviewClass(const QString &className)
{
    auto &registry = contentPreviewClassRegistry();
    std::lock_guard lock(registry.mutex);
    registry.makers.remove(className);
}

KRContentPreviewController::Maker KRContentPreviewController::previewClassMaker(const QString &className)
{
    auto &registry = contentPreviewClassRegistry();
    std::lock_guard lock(registry.mutex);
    // Returns a copy, or an empty function for an unknown name, so the caller does not hold the
    // lock while using it.
    return registry.makers.value(className);
}

void KRContentPreviewController::setStorageItemResolver(std::shared_ptr<KRContentPreviewStorageItemResolver> resolver)
{
    auto &registry = contentPreviewClassRegistry();
    std::lock_guard lock(registry.mutex);
    registry.storageItemResolver = std::move(resolver);
}

KRContentPreviewControllerPtr KRContentPreviewController::previewForClass(const QString &className,
    const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo)
{
    // The maker runs with the mutex free. It may therefore call the factory again, which would
    // deadlock on this non-recursive mutex otherwise.
    const Maker maker = previewClassMaker(className);
    return maker ? maker(documentInfos, type, printInfo) : nullptr;
}

KRContentPreviewControllerPtr KRContentPreviewController::contentPreviewWithDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    return previewWithDocumentInfos(documentInfos);
}

KRContentPreviewControllerPtr KRContentPreviewController::contentPreviewWithDocumentInfo(
    const KRDocumentInfoPtr &documentInfo)
{
    if (!documentInfo)
        return nullptr;
    return contentPreviewWithDocumentInfos(QList<KRDocumentInfoPtr> { documentInfo });
}

KRContentPreviewControllerPtr KRContentPreviewController::contentPreviewWithImage(const QImage &image)
{
    return contentPreviewWithDocumentInfo(KRDocumentInfo::documentInfoWithUIImage(image));
}

KRContentPreviewControllerPtr KRContentPreviewController::previewWithDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    // The flag is written both ways: one document gets true, each of three gets false, so a value
    // left from an earlier preview is overwritten.
    const bool standalone = documentInfos.size() == 1;
    for (const auto &document : documentInfos) {
        if (document)
            document->setStandalone(standalone);
    }
    // This must be the three-argument overload. The one-argument overload calls back into this
    // method and would recurse without end.
    return contentPreviewWithDocumentInfos(documentInfos, 0, nullptr);
}

KRContentPreviewControllerPtr KRContentPreviewController::contentPreviewWithDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo)
{
    if (documentInfos.size() == 1) {
        // A class that is not registered, or a maker that returns null, falls through to the print
        // preview below.
        if (auto preview = previewForClass(
                contentPreviewOnTablet() ? iPadComplexClassName : iPhoneComplexClassName, documentInfos, type, printInfo))
            return preview;
    }
    return printPreviewWithDocumentInfos(documentInfos, type, printInfo);
}

KRContentPreviewControllerPtr KRContentPreviewController::printPreviewWithDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo)
{
    // Every preview refuses an empty list.
    if (documentInfos.isEmpty())
        return nullptr;
    // A non-zero type wins over the idiom: type 2 gives the simple class on a tablet too, while
    // type 0 there gives iPadClassName.
    const QString className = type != 0 ? simpleClassName : (contentPreviewOnTablet() ? iPadClassName : iPhoneClassName);
    return previewForClass(className, documentInfos, type, printInfo);
}

KRContentPreviewController::KRContentPreviewController() = default;

KRContentPreviewController::~KRContentPreviewController() = default;

std::shared_ptr<void> KRContentPreviewController::rootItem() const
{
    // The resolver is copied under the lock and called outside it. The shared pointer keeps it
    // alive even if another one is installed meanwhile.
    std::shared_ptr<KRContentPreviewStorageItemResolver> resolver;
    {
        auto &registry = contentPreviewClassRegistry();
        std::lock_guard lock(registry.mutex);
        resolver = registry.storageItemResolver;
    }
    const auto documents = documentInfos();
    if (!resolver || documents.isEmpty())
        return nullptr;
    return resolver->rootItemForDocumentInfo(documents.last());
}
