#pragma once

#include "KRViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/DocumentInfos/KRDocumentInfo.h"

#include <QtGui/QTransform>

#include <functional>
#include <memory>
#include <optional>

class GBPrinter;
class KRPreviewHolderController;

using KRDocumentInfoList = QList<KRDocumentInfoPtr>;
using KRPreviewHolderControllerPtr = std::shared_ptr<KRPreviewHolderController>;

// What a preview holder tells its host; every method is optional and the holder passes itself.
class KRPreviewHolderControllerDelegate
{
public:
    virtual ~KRPreviewHolderControllerDelegate() = default;
    virtual void previewHolderControllerWillLoadContent(KRPreviewHolderController *) { }
    virtual void previewHolderControllerDidLoadContent(KRPreviewHolderController *) { }
    virtual void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) { }
    // The host takes the holder's documentInfos.
    virtual void previewHolderControllerDidChangeContent(KRPreviewHolderController *) { }
    // The host builds a new holder for the given document, or for all documents when null.
    virtual void previewHolderControllerDocumentTypeDidChange(KRPreviewHolderController *, const KRDocumentInfoPtr &)
    {
    }
    virtual void previewHolderControllerShouldClose(KRPreviewHolderController *) { }
    virtual void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<platform::ui::ViewController> &)
    {
    }
    virtual void previewHolderControllerDidChangeAttributes(KRPreviewHolderController *) { }
    virtual void previewHolderControllerShouldUpdateCoachmark(KRPreviewHolderController *) { }
};

// A child screen that renders a preview's documents and owns their print settings. Holder classes
// register by name with a maker; the factory refers to them by name, so a class built in a later
// library is found once that library is linked.
class KRPreviewHolderController : public KRViewController
{
    Q_OBJECT

public:
    // Makes a holder of one class. Presenting documents are given only by the presenting factory
    // calls; a null print info asks for the class's own default.
    using Maker = std::function<KRPreviewHolderControllerPtr(const KRDocumentInfoList &documentInfos,
        const std::optional<KRDocumentInfoList> &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)>;

    static void registerHolderClass(const QString &className, Maker maker);
    static void unregisterHolderClass(const QString &className);
    static bool isHolderClassRegistered(const QString &className);
    // The maker registered under the name; empty for none.
    static Maker holderClassMaker(const QString &className);

    // Holder class names the factory chooses from.
    static inline const QString RemoteDocumentClassName = QStringLiteral("KRPreviewHolderRemoteDocumentController");
    static inline const QString ImageClassName = QStringLiteral("KRPreviewHolderImageController");
    static inline const QString SpooledDocumentClassName = QStringLiteral("KRPreviewHolderSpooledDocumentController");
    static inline const QString ListClassName = QStringLiteral("KRPreviewHolderListController");
    static inline const QString ImageListClassName = QStringLiteral("KRPreviewHolderImageListController");
    static inline const QString UnknownClassName = QStringLiteral("KRUnknownPreviewHolderController");

    // The class name for the documents, empty for none; reports the analytics screen of the choice.
    static QString previewHolderClassForDocumentInfos(const KRDocumentInfoList &documentInfos);
    // Falls back to the unknown holder when the chosen class gives nothing.
    static KRPreviewHolderControllerPtr previewHolderControllerWithDocumentInfos(
        const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo = nullptr);
    // Chooses by the presenting documents; the fallback gets documentInfos only.
    static KRPreviewHolderControllerPtr previewHolderControllerWithDocumentInfos(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    // Null for an empty or unregistered class name.
    static KRPreviewHolderControllerPtr previewHolderControllerForClass(
        const QString &className, const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    static KRPreviewHolderControllerPtr previewHolderControllerForClass(const QString &className,
        const KRDocumentInfoList &documentInfos, const KRDocumentInfoList &presentingDocumentInfos,
        const GBPrintInfo::Ptr &printInfo);

    KRPreviewHolderController();
    ~KRPreviewHolderController() override;

    virtual KRPreviewHolderControllerDelegate *delegate() const = 0;
    virtual void setDelegate(KRPreviewHolderControllerDelegate *delegate) = 0;
    virtual KRDocumentInfoList documentInfos() const = 0;
    // The last document, null when there is none.
    virtual KRDocumentInfoPtr documentInfo() const = 0;
    virtual KRDocumentInfoPtr currentDocumentInfo() const { return documentInfo(); }
    virtual int numberOfDocuments() const = 0;
    virtual GBPrintInfo::Ptr printInfo() const = 0;
    virtual std::shared_ptr<GBPrinter> printer() const = 0;
    virtual void setPrinter(const std::shared_ptr<GBPrinter> &printer) = 0;
    virtual QTransform transform() const { return {}; }
    virtual QTransform userTransform() const { return {}; }

    virtual bool isPrintingAllowed() const { return true; }
    virtual bool canBeOverlapped() const { return true; }
    virtual bool canGoToFullScreen() const { return true; }
    virtual bool canAutoRotate() const { return true; }
    virtual bool isEditingSupported() const { return false; }
    virtual std::shared_ptr<platform::ui::ViewController> editController() { return nullptr; }
    virtual bool isEditing() const { return false; }
    virtual bool isErrorViewInstalled() const { return false; }
    virtual bool canSwipePages() const { return false; }
    virtual bool canZoom() const { return false; }
    virtual QString coachMarkID() const { return {}; }

    virtual void goToFullScreenMode(bool fullScreen) { Q_UNUSED(fullScreen); }
    virtual void willStartEditing() { }
    virtual void didFinishEditingSuccessfully(bool success) { Q_UNUSED(success); }
    virtual void update() { }
    virtual void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) { Q_UNUSED(printInfo); }
    // Re-renders for a print info being edited, without adopting it.
    virtual void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo) { Q_UNUSED(printInfo); }
    virtual void revertPrintInfo() { }
    virtual QImage previewImage() const { return {}; }
    virtual QTransform previewTransform() const { return {}; }
};

// Registers a holder class from its own source file: the maker forwards to its constructors.
template <typename T>
KRPreviewHolderController::Maker makePreviewHolderMaker()
{
    return [](const KRDocumentInfoList &documentInfos, const std::optional<KRDocumentInfoList> &presenting,
               const GBPrintInfo::Ptr &printInfo) -> KRPreviewHolderControllerPtr {
        if (presenting)
            return std::make_shared<T>(documentInfos, *presenting, printInfo);
        return std::make_shared<T>(documentInfos, printInfo);
    };
}
