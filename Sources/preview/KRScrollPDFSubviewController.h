#pragma once

#include "KRPaperView.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class GestureRecognizer;
}

// One zoomable sheet of a PDF page: the page on its paper in a scroll view. A double tap zooms the
// sheet to three times its size and back; two fingers, Ctrl+wheel and a touchpad's pinch zoom it
// through the scroll view. The zoomed sheet is laid out, and its page rendered, at the zoomed
// size.
class KRScrollPDFSubviewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate
{
    Q_OBJECT

public:
    static constexpr double MaximumZoomScale = 3.0;
    static constexpr double MinimumZoomScale = 1.0;
    static constexpr double DoubleTapZoomDuration = 0.5;

    explicit KRScrollPDFSubviewController(const KRPDFPageRef &page);
    ~KRScrollPDFSubviewController() override;

    // The border between the slot and the sheet.
    static QSizeF paperBorderDepth();
    // The views beneath the view, depth first, each followed by its own subviews.
    static QList<platform::ui::View *> findAllViewsToScale(platform::ui::View *view);

    KRPDFPageRef PDFPage() const { return m_page; }
    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    // Set before the view loads.
    void setPrintInfo(const GBPrintInfo::Ptr &printInfo);
    KRPaperView *paperView() const { return m_paperView.data(); }
    platform::ui::ScrollView *scrollView();
    double zoomScale() const;
    // Sizes the sheet to the scale (within the scroll view's limits), keeping the middle of the
    // slot in place.
    void setZoomScale(double scale);

    void loadView() override;
    void viewDidLoad() override;
    void doubleTap(platform::ui::GestureRecognizer *recognizer = nullptr);
    void fixPaperFrame();
    platform::ui::View *viewForZoomingInScrollView(platform::ui::ScrollView *) override;
    void scrollViewDidZoom(platform::ui::ScrollView *scrollView) override;
    void scrollViewDidEndZooming(
        platform::ui::ScrollView *scrollView, platform::ui::View *view, double scale) override;

private:
    // A zoomed sheet reaches over the margins of its row to the edges of the holder, so the page
    // fills the width it is shown in; unzoomed it keeps to its slot.
    // With keepOffsetInside, the content offset is brought within the new limits.
    void updateZoomedReach(bool keepOffsetInside);

    KRPDFPageRef m_page;
    GBPrintInfo::Ptr m_printInfo;
    QPointer<KRPaperView> m_paperView;
    QPointer<platform::ui::ScrollView> m_scrollView;
    QMetaObject::Connection m_frameObservation;
    // The row this sheet widened while zoomed.
    QPointer<platform::ui::View> m_widenedRow;
};
