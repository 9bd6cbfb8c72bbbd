#pragma once

#include "KRImageScrollView.h"
#include "KRPDFPageView.h"
#include "KRPageNavigationViewController.h"
#include "KRPreviewHolderControllerBase.h"

#include "Spoolcraft/PrintService/core/GBRange.h"

namespace Poppler {
class Document;
} // namespace Poppler

// The pages of a PDF's selected range as a swipeable row of zoomable sheets, with a badge that
// tells the page in view. New settings rebuild the sheets and keep the page in view where they can.
class KRPreviewHolderPDFController : public KRPreviewHolderControllerBase,
                                     public KRImageScrollViewDataSource,
                                     public KRImageScrollViewDelegate
{
    Q_OBJECT
    // The spooled document holder sets the layout of the PDF holder it finds by class name.
    Q_PROPERTY(double imagesOffset READ imagesOffset WRITE setImagesOffset)
    Q_PROPERTY(double distanceBetweenImages READ distanceBetweenImages WRITE setDistanceBetweenImages)
    Q_PROPERTY(QSizeF paperBorderDepth READ paperBorderDepth)

public:
    static inline const QString ClassName = QStringLiteral("KRPreviewHolderPDFController");
    static constexpr double BadgeShowTime = 2.0;

    // The last document is shown; a null print info means the everyday print info.
    KRPreviewHolderPDFController(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    // The last presenting document is shown.
    KRPreviewHolderPDFController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPreviewHolderPDFController() override;

    KRDocumentInfoPtr presentDocumentInfo() const { return m_presentDocumentInfo; }
    // Null before the view loads or when the file is no readable PDF. For the interface thread only.
    Poppler::Document *PDFDocument() const { return m_document.get(); }
    quint64 numberOfPDFPages() const;
    KRImageScrollView *scrollView() const { return m_scrollView.data(); }
    KRPageNavigationViewController *pageNavigator();
    double imagesOffset() const { return m_imagesOffset; }
    void setImagesOffset(double offset);
    double distanceBetweenImages() const { return m_distanceBetweenImages; }
    void setDistanceBetweenImages(double distance);
    GBRange savedPageRange() const { return m_savedPageRange; }
    QSizeF paperBorderDepth() const;

    // The print info's pages, or the whole document when they are none or reach past its end.
    GBRange selectedPageRange() const;
    // The page of the document in view, within the selected range.
    quint64 currentPDFPageIndex() const;
    void setCurrentPageTitleForPageAtIndex(quint64 index);

    // While an edit is open, the settings as they were before it.
    GBPrintInfo::Ptr printInfo() const override;
    void viewDidLoad() override;
    void layoutViews() override;
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void resetData() override;

    std::optional<quint64> numberOfPagesInImageScrollView(KRImageScrollView *) override;
    std::optional<std::shared_ptr<platform::ui::ViewController>> imageScrollViewViewControllerForPageAtIndex(
        KRImageScrollView *, quint64 index) override;
    void imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64 index) override;

private:
    void placeScrollView();

    KRDocumentInfoPtr m_presentDocumentInfo;
    std::shared_ptr<Poppler::Document> m_document;
    // The same file opened for the sheets' renderings.
    std::shared_ptr<KRPDFRenderDocument> m_renderDocument;
    QPointer<KRImageScrollView> m_scrollView;
    std::shared_ptr<KRPageNavigationViewController> m_pageNavigator;
    double m_imagesOffset = 0;
    double m_distanceBetweenImages = 0;
    GBRange m_savedPageRange;
};
