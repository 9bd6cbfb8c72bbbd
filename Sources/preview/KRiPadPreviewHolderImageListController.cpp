/*
 * Adapts the photo row to tablets by setting its spacing, offset and background and by adjusting
 * the scroll view frame that the base class computes. Both constructors apply the same two
 * distances, so a change in one belongs in the other too.
 */
#include "KRiPadPreviewHolderImageListController.h"

#include "MPUIBuilder.h"
#include "MPUIManager.h"

namespace {

constexpr double kPadImageListDistance = 8;
constexpr double kPadImageListOffset = 40;
constexpr double kPadImageListTopInset = 20;

} // namespace

KRiPadPreviewHolderImageListController::KRiPadPreviewHolderImageListController(
    const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderImageListController(documentInfos, printInfo)
{
    setDistanceBetweenImages(kPadImageListDistance);
    setImagesOffset(kPadImageListOffset);
}

KRiPadPreviewHolderImageListController::KRiPadPreviewHolderImageListController(const KRDocumentInfoList &documentInfos,
    const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRPreviewHolderImageListController(documentInfos, presentingDocumentInfos, printInfo)
{
    setDistanceBetweenImages(kPadImageListDistance);
    setImagesOffset(kPadImageListOffset);
}

void KRiPadPreviewHolderImageListController::viewDidLoad()
{
    KRPreviewHolderImageListController::viewDidLoad();
    view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
}

void KRiPadPreviewHolderImageListController::placeScrollView()
{
    KRPreviewHolderImageListController::placeScrollView();
    // Starts from the base class's frame and moves only the top edge: translating by 20 and
    // shortening by 20 turns a frame spanning 0 to 700 into one spanning 20 to 700.
    QRectF frame = scrollView()->frame();
    frame.translate(0, kPadImageListTopInset);
    frame.setHeight(frame.height() - kPadImageListTopInset);
    scrollView()->setFrame(frame);
}
