/*
 * Runs the phone's photo editing screen: a preview of the photo above a toolbar whose tools change
 * the placement. The edits go into a private copy of the print info, and done hands that copy to
 * the completion handler, so leaving by another way does not touch the caller's settings. Tool
 * events arrive here and are passed on to the preview, while the tools get the preview's image and
 * transform back from here. The toolbar stays hidden until the preview has an image, so
 * imageLoadingDidComplete triggers a new layout.
 */
#include "KRiPhonePhotoEditViewController.h"

#include "KRPhotoEditToolBarController.h"
#include "KRPrintConfigurationTabBar.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using namespace platform::ui;

namespace {

constexpr double kPhotoEditToolbarHeight = 49;

// A tool's edit mode as the preview's mode, and whether the photo takes touches then (none: unchanged).
struct KRPhotoEditPreviewMode
{
    // Passed to the preview as it is; the numbering differs from that of the tools.
    int previewMode;
    std::optional<bool> touches;
};

// Tools 1 and 3 turn touches on and an unknown mode turns them off, while 2 and 4 leave them as
// they were. Going from tool 1 to 2, for example, sets preview mode 8 and the photo still takes
// touches.
KRPhotoEditPreviewMode photoEditPreviewMode(qint64 toolMode)
{
    switch (toolMode) {
    case 1:
        return { 1, true };
    case 2:
        return { 8, std::nullopt };
    case 3:
        return { 2, true };
    case 4:
        return { 4, std::nullopt };
    default:
        return { 0, false };
    }
}

// Grey from a level between 0 and 255: 217 gives about 0.85 in each channel.
QColor photoEditWhite(int level)
{
    return QColor::fromRgbF(level / 255.0f, level / 255.0f, level / 255.0f, 1);
}

} // namespace

KRiPhonePhotoEditViewController::KRiPhonePhotoEditViewController(const QImage &previewImage,
    const QImage &originalImage, const std::shared_ptr<GBPrintInfo> &printInfo, const QSizeF &DPI)
    : m_printInfo(printInfo ? printInfo->copyPrintInfo() : nullptr)
{
    // Remembered before the tools or the preview can change it; the first completed load puts it
    // back.
    m_originalContentMode = m_printInfo ? m_printInfo->contentMode() : 0;
    // The preview comes from a registered maker. Without one the screen has no preview, which is
    // why later uses go through livePreview or check the widget.
    if (const KRPhotoEditPreviewView::Maker &make = KRPhotoEditPreviewView::maker())
        m_previewView = make(previewImage, QSizeF(originalImage.size()), m_printInfo, DPI);
    if (m_previewView) {
        m_previewWidget = m_previewView->view();
        m_previewView->setDelegate(this);
        // Off until viewDidAppear, so the first placement of the photo is not animated.
        m_previewView->setAnimationEnabled(false);
    }
}

KRPhotoEditPreviewView *KRiPhonePhotoEditViewController::livePreview() const
{
    // The preview goes with its view, which the screen's view hierarchy may delete first.
    return m_previewWidget ? m_previewView : nullptr;
}

KRiPhonePhotoEditViewController::~KRiPhonePhotoEditViewController()
{
    // Reads the member directly, because editToolBarController() would create the tools just to
    // tear them down.
    if (m_editToolBarController) {
        m_editToolBarController->setDelegate(nullptr);
        m_editToolBarController->setAppearance(nullptr);
        m_editToolBarController->setDataSource(nullptr);
    }
    if (livePreview())
        livePreview()->setDelegate(nullptr);
    // A preview that never joined the screen's view is deleted here; otherwise the view deletes it.
    if (m_previewWidget && !m_previewWidget->superview())
        delete m_previewWidget.data();
}

KRPhotoEditToolBarController *KRiPhonePhotoEditViewController::editToolBarController()
{
    // Created on first use and kept. It shares the copied print info, so what the tools change is
    // what done delivers.
    if (!m_editToolBarController) {
        m_editToolBarController = KRPrintConfigurationController::create<KRPhotoEditToolBarController>(m_printInfo);
        m_editToolBarController->setDelegate(this);
        m_editToolBarController->setAppearance(this);
        m_editToolBarController->setDataSource(this);
    }
    return m_editToolBarController.get();
}

KRPrintConfigurationTabBar *KRiPhonePhotoEditViewController::editingToolbar()
{
    return editToolBarController()->toolbar();
}

void KRiPhonePhotoEditViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    KRPrintConfigurationTabBar *bar = editingToolbar();
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    view()->addSubview(bar);
    if (m_previewWidget) {
        m_previewWidget->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(m_previewWidget);
    }
    layoutViews();
}

// The bar takes room only when there is an image. In a view 480 high it lies from 431 to 480 and
// the preview gets 431; without an image the preview gets all 480. An open details view always
// gets the same frame as the preview.
void KRiPhonePhotoEditViewController::layoutViews()
{
    if (!isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    KRPrintConfigurationTabBar *bar = editingToolbar();
    QRectF previewFrame = bounds;
    const bool hasImage = livePreview() && !livePreview()->previewImage().isNull();
    bar->setHidden(!hasImage);
    if (hasImage) {
        bar->setFrame(
            QRectF(bounds.left(), bounds.bottom() - kPhotoEditToolbarHeight, bounds.width(), kPhotoEditToolbarHeight));
        previewFrame.setHeight(bounds.height() - kPhotoEditToolbarHeight);
    }
    if (m_previewWidget)
        m_previewWidget->setFrame(previewFrame);
    if (m_detailsViewController && m_detailsViewController->isViewLoaded())
        m_detailsViewController->view()->setFrame(previewFrame);
}

void KRiPhonePhotoEditViewController::viewDidLayoutSubviews()
{
    KRViewController::viewDidLayoutSubviews();
    layoutViews();
}

void KRiPhonePhotoEditViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    setTitle(platform::localizedString(QStringLiteral("cEdit")));
    auto doneItem = std::make_shared<BarButtonItem>(platform::localizedString(QStringLiteral("cDone")),
        BarButtonItem::Style::Done, [this](BarButtonItem *) { done(); });
    // The builder may return a different item than it was given, so its result is the one
    // installed.
    doneItem = UIBuilderOrPlain(this)->setupNavigationBarButtonItem(doneItem, MPUIBuilder::PositionRight);
    navigationItem()->setRightBarButtonItem(doneItem);
    view()->setBackgroundColor(photoEditWhite(217));
    editToolBarController()->update();
    layoutViews();
}

void KRiPhonePhotoEditViewController::viewDidAppear(bool animated)
{
    KRViewController::viewDidAppear(animated);
    if (View *super = view()->superview())
        super->setBackgroundColor(photoEditWhite(228));
    if (livePreview())
        livePreview()->setAnimationEnabled(true);
}

std::optional<QImage> KRiPhonePhotoEditViewController::previewImage()
{
    // Without a live preview this answers with a null image rather than an empty optional.
    return livePreview() ? livePreview()->previewImage() : QImage();
}

std::optional<QTransform> KRiPhonePhotoEditViewController::previewTransform()
{
    return livePreview() ? livePreview()->viewTransform() : QTransform();
}

void KRiPhonePhotoEditViewController::imageLoadingDidComplete(KRPhotoEditPreviewView *)
{
    layoutViews();
    editToolBarController()->update();
    // Layout and tools are refreshed on every load, but the starting placement is applied only
    // once, so a later load does not undo the user's edits.
    if (m_didLoadImage)
        return;
    m_didLoadImage = true;
    // Restores the content mode from before the screen opened, in case it changed while the image
    // was loading. This must precede the update below, which places the photo from the print info.
    if (m_printInfo)
        m_printInfo->setContentMode(m_originalContentMode);
    if (livePreview())
        livePreview()->updateWithPrintInfo(m_printInfo, m_originalViewScaleFactor);
}

void KRiPhonePhotoEditViewController::printConfigurationControllerRequiresEditMode(
    KRPrintConfigurationController *, qint64 mode)
{
    if (!livePreview())
        return;
    const KRPhotoEditPreviewMode mapped = photoEditPreviewMode(mode);
    livePreview()->setEditMode(mapped.previewMode);
    // An empty value means the tool has no say over touches, so the widget keeps its current
    // state.
    if (mapped.touches && m_previewWidget)
        m_previewWidget->setUserInteractionEnabled(*mapped.touches);
}

void KRiPhonePhotoEditViewController::printConfigurationControllerRequiresPreviewForPrintInfo(
    KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    updateWithPrintInfo(printInfo);
}

void KRiPhonePhotoEditViewController::updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (livePreview())
        livePreview()->updateWithPrintInfo(printInfo);
}

void KRiPhonePhotoEditViewController::showDetailsViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller, bool)
{
    if (controller == m_detailsViewController)
        return;
    // The preview is only hidden, not removed, so its edit state is still there when the details
    // close.
    if (m_previewWidget)
        m_previewWidget->setHidden(true);
    if (m_detailsViewController) {
        m_detailsViewController->viewWillDisappear(false);
        m_detailsViewController->view()->removeFromSuperview();
        m_detailsViewController->viewDidDisappear(false);
    }
    m_detailsViewController = controller;
    if (!controller)
        return;
    View *details = controller->view();
    controller->viewWillAppear(false);
    details->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Takes over the preview's frame, which leaves the toolbar free; later layouts keep the two
    // frames equal.
    details->setFrame(m_previewWidget ? m_previewWidget->frame() : view()->bounds());
    // Index 0 puts the details behind the toolbar.
    view()->insertSubview(details, 0);
    controller->viewDidAppear(false);
}

void KRiPhonePhotoEditViewController::hideDetailsViewControllerAnimated(bool)
{
    // Done before the check below, so the preview comes back even when no details view is open.
    if (m_previewWidget)
        m_previewWidget->setHidden(false);
    if (!m_detailsViewController)
        return;
    const auto controller = m_detailsViewController;
    controller->viewWillDisappear(false);
    controller->view()->removeFromSuperview();
    controller->viewDidDisappear(false);
    m_detailsViewController.reset();
}

void KRiPhonePhotoEditViewController::done()
{
    if (m_completionHandler && m_printInfo) {
        // The user's moves and resizes live in the preview, so its transform is written into the
        // copy before the handler receives it.
        if (livePreview())
            m_printInfo->setTransform(livePreview()->viewTransform());
        // The tools are closed before the handler runs, so it gets the print info after they have
        // finished with it.
        editToolBarController()->disapearAnimated(false);
        // The scale factor is 0 when the preview no longer exists.
        m_completionHandler(m_printInfo, livePreview() ? livePreview()->viewScaleFactor() : 0);
    }
    // The screen closes even without a handler or print info; in that case nothing is delivered.
    if (NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
