/*
 * Chooses and builds the preview holder for a list of documents. A mutex-guarded table, filled
 * through registerHolderClass(), maps class names to makers, and the factory calls look up the
 * name that previewHolderClassForDocumentInfos() picks from the documents. When no maker is
 * registered under that name, or the maker gives null, the two document-based factories build a
 * KRUnknownPreviewHolderController instead, while previewHolderControllerForClass() passes the
 * null on. A class therefore has to be registered before the factory is asked for it.
 */
#include "KRPreviewHolderController.h"

#include "KRUnknownPreviewHolderController.h"

#include "foundation/KRGATracker.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

struct PreviewHolderClassRegistry
{
    std::mutex mutex;
    QHash<QString, KRPreviewHolderController::Maker> makers;
};

PreviewHolderClassRegistry &previewHolderClassRegistry()
{
    // Built on first use, so registrations made from static initialisers in other source files
    // find it ready, whatever the order of initialisation.
    static PreviewHolderClassRegistry registry;
    return registry;
}

// Returns a copy of the maker, so the lock is released before the maker runs; a holder constructor
// that used the registry under the lock would block on the non-recursive mutex. An unknown name
// gives an empty maker.
KRPreviewHolderController::Maker previewHolderMakerNamed(const QString &className)
{
    auto &registry = previewHolderClassRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.makers.value(className);
}

KRPreviewHolderControllerPtr makePreviewHolder(const QString &className, const KRDocumentInfoList &documentInfos,
    const std::optional<KRDocumentInfoList> &presenting, const GBPrintInfo::Ptr &printInfo)
{
    if (className.isEmpty())
        return nullptr;
    const auto maker = previewHolderMakerNamed(className);
    return maker ? maker(documentInfos, presenting, printInfo) : nullptr;
}

} // namespace

// Registering a name again replaces its earlier maker.
void KRPreviewHolderController::registerHolderClass(const QString &className, Maker maker)
{
    if (className.isEmpty() || !maker)
        return;
    auto &registry = previewHolderClassRegistry();
    std::lock_guard lock(registry.mutex);
    registry.makers.insert(className, std::move(maker));
}

void KRPreviewHolderController::unregisterHolderClass(const QString &className)
{
    auto &registry = previewHolderClassRegistry();
    std::lock_guard lock(registry.mutex);
    registry.makers.remove(className);
}

KRPreviewHolderController::Maker KRPreviewHolderController::holderClassMaker(const QString &className)
{
    return previewHolderMakerNamed(className);
}

bool KRPreviewHolderController::isHolderClassRegistered(const QString &className)
{
    return bool(previewHolderMakerNamed(className));
}

QString KRPreviewHolderController::previewHolderClassForDocumentInfos(const KRDocumentInfoList &documentInfos)
{
    QString className;
    QString screen;
    if (documentInfos.size() == 1) {
        const auto &document = documentInfos.first();
        // The remote test comes first, so a remote image that is not yet loaded gets the remote
        // holder, and no screen is reported for it. A null document falls through to the spooled
        // document class.
        if (document && document->isRemoteDocumentInfo() && !document->isLoaded()) {
            className = RemoteDocumentClassName;
        } else if (document && document->isImageDocumentInfo()) {
            className = ImageClassName;
            screen = QStringLiteral("/preview/photos");
        } else {
            className = SpooledDocumentClassName;
            screen = QStringLiteral("/preview");
        }
    } else if (documentInfos.size() > 1) {
        className = ImageListClassName;
        screen = QStringLiteral("/preview/photos");
        // One document that is null, not an image, or remote without a large thumbnail decides for
        // the whole list: two photos and a PDF give ListClassName and /preview/multiple.
        for (const auto &document : documentInfos) {
            if (!document || !document->isImageDocumentInfo()
                || (document->isRemoteDocumentInfo() && !document->hasLargeThumbnail())) {
                className = ListClassName;
                screen = QStringLiteral("/preview/multiple");
                break;
            }
        }
    }
    if (!screen.isEmpty())
        KRGATracker::trackScreen(screen);
    return className;
}

KRPreviewHolderControllerPtr KRPreviewHolderController::previewHolderControllerWithDocumentInfos(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
{
    auto holder = previewHolderControllerForClass(
        previewHolderClassForDocumentInfos(documentInfos), documentInfos, printInfo);
    if (!holder)
        holder = std::make_shared<KRUnknownPreviewHolderController>(documentInfos, printInfo);
    return holder;
}

KRPreviewHolderControllerPtr KRPreviewHolderController::previewHolderControllerWithDocumentInfos(
    const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &presentingDocumentInfos,
    const GBPrintInfo::Ptr &printInfo)
{
    // With documents A, B, C and only B presenting, the class is chosen as for the single document
    // B, but the holder still receives all three.
    auto holder = previewHolderControllerForClass(previewHolderClassForDocumentInfos(presentingDocumentInfos),
        documentInfos, presentingDocumentInfos, printInfo);
    if (!holder)
        holder = std::make_shared<KRUnknownPreviewHolderController>(documentInfos, printInfo);
    return holder;
}

KRPreviewHolderControllerPtr KRPreviewHolderController::previewHolderControllerForClass(
    const QString &className, const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
{
    return makePreviewHolder(className, documentInfos, std::nullopt, printInfo);
}

KRPreviewHolderControllerPtr KRPreviewHolderController::previewHolderControllerForClass(const QString &className,
    const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &presentingDocumentInfos,
    const GBPrintInfo::Ptr &printInfo)
{
    // An empty presenting list differs from std::nullopt: makers from makePreviewHolderMaker()
    // still use the three-argument constructor for it.
    return makePreviewHolder(className, documentInfos, presentingDocumentInfos, printInfo);
}

KRPreviewHolderController::KRPreviewHolderController() = default;

KRPreviewHolderController::~KRPreviewHolderController() = default;
