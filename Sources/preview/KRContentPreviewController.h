#pragma once

#include "KRViewController.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/DocumentInfos/KRDocumentInfo.h"

#include <functional>
#include <memory>

class KRContentPreviewController;
using KRContentPreviewControllerPtr = std::shared_ptr<KRContentPreviewController>;

// What a preview asks of the one who opened it; optional.
class KRContentPreviewControllerDelegate
{
public:
    virtual ~KRContentPreviewControllerDelegate() = default;
    virtual void contentPreviewControllerShouldClose(KRContentPreviewController *) { }
};

// What the cloud-storage browser reads of a preview it shows: the storage file of the last
// document. Installed by the cloud-storage sources; null until then.
class KRContentPreviewStorageItemResolver
{
public:
    virtual ~KRContentPreviewStorageItemResolver() = default;
    virtual std::shared_ptr<void> rootItemForDocumentInfo(const KRDocumentInfoPtr &documentInfo) = 0;
};

// The preview screen every content source opens, with the factory that picks its class by the
// number of documents, the preview type and the device idiom. Screen classes register by name
// from their own source files; an unregistered name gives no screen.
class KRContentPreviewController : public KRViewController, public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    using Maker = std::function<KRContentPreviewControllerPtr(
        const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo)>;

    static inline const QString iPadComplexClassName = QStringLiteral("KRiPadComplexContentPreviewController");
    static inline const QString iPhoneComplexClassName = QStringLiteral("KRiPhoneComplexContentPreviewController");
    static inline const QString iPadClassName = QStringLiteral("KRiPadContentPreviewController");
    static inline const QString iPhoneClassName = QStringLiteral("KRiPhoneContentPreviewController");
    static inline const QString simpleClassName = QStringLiteral("KRSimpleContentPreviewController");

    static void registerPreviewClass(const QString &className, Maker maker);
    static void unregisterPreviewClass(const QString &className);
    // The maker registered under the name; empty for none.
    static Maker previewClassMaker(const QString &className);

    static void setStorageItemResolver(std::shared_ptr<KRContentPreviewStorageItemResolver> resolver);

    // Entry points of the content sources.
    static KRContentPreviewControllerPtr contentPreviewWithDocumentInfos(const QList<KRDocumentInfoPtr> &documentInfos);
    static KRContentPreviewControllerPtr contentPreviewWithDocumentInfo(const KRDocumentInfoPtr &documentInfo);
    static KRContentPreviewControllerPtr contentPreviewWithImage(const QImage &image);

    // Marks one document standalone (several: none), then the typed factory with type 0.
    static KRContentPreviewControllerPtr previewWithDocumentInfos(const QList<KRDocumentInfoPtr> &documentInfos);
    // One document: the single-document preview of the idiom, else the print preview.
    static KRContentPreviewControllerPtr contentPreviewWithDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo);
    // A non-zero type gives the simple preview, type 0 the phone or tablet preview.
    static KRContentPreviewControllerPtr printPreviewWithDocumentInfos(
        const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo);
    static KRContentPreviewControllerPtr previewForClass(const QString &className,
        const QList<KRDocumentInfoPtr> &documentInfos, int type, const GBPrintInfo::Ptr &printInfo);

    KRContentPreviewController();
    ~KRContentPreviewController() override;

    virtual KRContentPreviewControllerDelegate *delegate() const = 0;
    virtual void setDelegate(KRContentPreviewControllerDelegate *delegate) = 0;
    QString source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }
    virtual bool disableUIRotation() const = 0;
    virtual void setDisableUIRotation(bool disable) = 0;
    virtual QList<KRDocumentInfoPtr> documentInfos() const = 0;
    virtual bool isContentValid() const { return false; }
    // Every preview asks the tablet column containers for the same width.
    double controllerWidthInColumn() override { return 700; }
    virtual void willBeDismissed() { }

    // The storage file of the last document, for the cloud-storage browser; null without one.
    std::shared_ptr<void> rootItem() const;

private:
    QString m_source;
};
