#pragma once

#include "KRImageScrollView.h"
#include "KRPreviewHolderControllerBase.h"

#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

#include "Sources/ui/KRAlertController.h"
class KRPreviewHolderImageController;

// Two or more photos as a swipeable row, one photo on its paper per page. Each photo keeps its own
// print info, so its own placement and crop; the current photo's print info is the holder's.
class KRPreviewHolderImageListController : public KRPreviewHolderControllerBase,
                                           public KRImageScrollViewDataSource,
                                           public KRImageScrollViewDelegate,
                                           public KRPreviewHolderControllerDelegate,
                                           public KRDocumentInfoValidObserver,
                                           public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    // A null print info means the default photo print info.
    KRPreviewHolderImageListController(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    KRPreviewHolderImageListController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPreviewHolderImageListController() override;

    // The holder the factory makes: the tablet subclass on tablets.
    static KRPreviewHolderControllerPtr create(const KRDocumentInfoList &documentInfos,
        const std::optional<KRDocumentInfoList> &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);

    QList<GBPrintInfo::Ptr> printInfos() const { return m_printInfos; }
    KRImageScrollView *scrollView() const { return m_scrollView.data(); }
    double imagesOffset() const { return m_imagesOffset; }
    void setImagesOffset(double offset) { m_imagesOffset = offset; }
    double distanceBetweenImages() const { return m_distanceBetweenImages; }
    void setDistanceBetweenImages(double distance);
    quint64 currentPageIndex() const { return m_currentPageIndex; }
    KRDismissableAlertView *errorAlertView() const { return m_errorAlertView.data(); }
    // The scroll view's current page, null before it shows one.
    std::shared_ptr<KRPreviewHolderImageController> currentPreviewHolderImageController() const;

    GBPrintInfo::Ptr printInfo() const override;
    KRDocumentInfoPtr currentDocumentInfo() const override;
    bool isEditingSupported() const override { return true; }
    std::shared_ptr<platform::ui::ViewController> editController() override;
    QImage previewImage() const override;
    QTransform previewTransform() const override;
    int editMode() const;
    void setEditMode(int mode);

    void viewDidLoad() override;
    void update() override;
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void updateWithPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void setPrinter(const std::shared_ptr<GBPrinter> &printer) override;
    void willStartEditing() override;
    void didFinishEditingSuccessfully(bool success) override;
    void resetData() override;

    // The row.
    std::optional<quint64> numberOfPagesInImageScrollView(KRImageScrollView *) override;
    std::optional<std::shared_ptr<platform::ui::ViewController>> imageScrollViewViewControllerForPageAtIndex(
        KRImageScrollView *, quint64 index) override;
    void imageScrollViewDidRemoveViewController(
        KRImageScrollView *, const std::shared_ptr<platform::ui::ViewController> &controller) override;
    void imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64 index) override;

    // The page holders.
    void previewHolderControllerWillLoadContent(KRPreviewHolderController *) override;
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(
        KRPreviewHolderController *, const platform::ErrorPtr &error) override;

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int buttonIndex) override;
    // Document validity, from any thread.
    void documentInfoValidDidChange(KRDocumentInfo *documentInfo) override;

protected:
    // Moves the row within the holder's view; the tablet subclass lowers it.
    virtual void placeScrollView();

private:
    void setUpPrintInfos(const GBPrintInfo::Ptr &printInfo);
    // The base works on the current photo's print info.
    void syncCurrentPrintInfo();
    std::shared_ptr<KRPreviewHolderImageController> visiblePageHolderAtIndex(quint64 index) const;
    void documentBecameInvalid(KRDocumentInfo *documentInfo);
    void finishEditingPhoto(const std::shared_ptr<KRPreviewHolderImageController> &pageHolder,
        const GBPrintInfo::Ptr &edited, double viewScaleFactor);

    QList<GBPrintInfo::Ptr> m_printInfos;
    QPointer<KRImageScrollView> m_scrollView;
    double m_imagesOffset = 0;
    double m_distanceBetweenImages = 0;
    quint64 m_currentPageIndex = 0;
    QList<std::shared_ptr<KRPreviewHolderImageController>> m_visibleViewControllers;
    QPointer<KRDismissableAlertView> m_errorAlertView;
    KRDocumentInfoList m_observedDocumentInfos;
};
