#pragma once

#include "GBImagePreviewView.h"
#include "KRPreviewHolderControllerBase.h"

#include "documents/Images/MPImageProcessingManager.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

// One photo on its paper: loads a screen-sized picture, shows it in a photo preview on the holder's
// print info and keeps the document's print placement (transform, crop, edited mark) in step.
class KRPreviewHolderImageController : public KRPreviewHolderControllerBase,
                                       public GBImagePreviewViewDelegate,
                                       public MPImageProcessingManagerDelegate,
                                       public KRDocumentInfoValidObserver
{
    Q_OBJECT

public:
    static inline const QString ErrorDomain = QStringLiteral("KRImagePreviewHolderErrorDomain");
    static constexpr int LargeThumbnailErrorCode = -2;
    static constexpr int ThumbnailHandOverDelayMs = 100;

    // A null print info means the default photo print info.
    KRPreviewHolderImageController(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    KRPreviewHolderImageController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPreviewHolderImageController() override;

    // Made once, when the first picture arrives; null before.
    GBImagePreviewView *previewView() const { return m_previewView.data(); }
    platform::ErrorPtr currentError() const { return m_currentError; }
    bool isLoadingThumbnail() const { return m_loadingThumbnail; }

    void loadView() override;
    void layoutViews() override;
    void viewDidDisappear(bool animated) override;

    void update() override;
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void setPrinter(const std::shared_ptr<GBPrinter> &printer) override;
    void resetData() override;
    bool isEditingSupported() const override { return true; }
    std::shared_ptr<platform::ui::ViewController> editController() override;
    bool canBeOverlapped() const override { return !isErrorViewInstalled(); }
    QImage previewImage() const override;
    QTransform previewTransform() const override;
    // The preview's print transform in the print path's frame (origin at the printable area's
    // top-left corner, y down); what the document info and the print take.
    QTransform transform() const override;
    QTransform userTransform() const override;

    // The photo preview's edit modes: the photo takes fingers only to move or resize it; going back
    // to none commits the placement.
    int editMode() const;
    void setEditMode(int mode);

    void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo, double viewScaleFactor);
    void resetImageTransform();
    void retryLoadingThumbnail();

    // Photo preview.
    void imageLoadingDidComplete(GBImagePreviewView *) override;
    void imageTransformationDidChange(GBImagePreviewView *) override;
    // Image processing.
    void imageProcessingManagerDidPrepareThumbnailImage(
        MPImageProcessingManager *, const QImage &image, const QVariantMap &, const QString &) override;
    // Document validity, from any thread.
    void documentInfoValidDidChange(KRDocumentInfo *documentInfo) override;

private:
    void subscribeForDocumentObserving();
    void unsubsribeFromDocumentObserving();
    void loadThumbnail();
    void setupPreviewWithDelayForThumbnail(const QImage &image);
    void setupPreviewForThumbnail(const QImage &image);
    void documentBecameInvalid(KRDocumentInfo *documentInfo);

    QPointer<GBImagePreviewView> m_previewView;
    platform::ErrorPtr m_currentError;
    bool m_loadingThumbnail = false;
    platform::Scheduler::TimerId m_handOverTimer = 0;
    KRDocumentInfoList m_observedDocumentInfos;
};
