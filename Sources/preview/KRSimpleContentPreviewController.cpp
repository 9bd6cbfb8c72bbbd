/*
 * Fills the screen with the preview holder's view and, above it, runs a hint about double-tap
 * zoom. Each appearance schedules a callback that shows the hint unless the user has dismissed it
 * before. The hint ends through its dismissal callback or is detached in the destructor. The
 * initializer at the end registers the class with the preview base, which can then build it by
 * name from a list of documents.
 */
#include "KRSimpleContentPreviewController.h"

#include "ApplicationAdditions.h"
#include "KRContentPreviewUIBuilder.h"
#include "KRInterfaceConditions.h"
#include "MPUIManager.h"
#include "KRCoachMarkHintTextBubble.h"
#include "KRUIBuilder.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

KRSimpleContentPreviewController::KRSimpleContentPreviewController(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRContentPreviewHolderController(documentInfos, printInfo)
{
    registerUIBuilder();
    // The last document names the screen; with an empty list or a null last entry the title is
    // left alone.
    if (!documentInfos.isEmpty() && documentInfos.last())
        setTitle(documentInfos.last()->title());
}

KRSimpleContentPreviewController::~KRSimpleContentPreviewController()
{
    // The callback captures this, so it must not stay scheduled once the controller is being
    // destroyed.
    platform::Scheduler::current().cancel(m_coachMarkTimer);
    releaseCoachMark();
}

void KRSimpleContentPreviewController::registerUIBuilder()
{
    // Tablets keep the builder of the preview base.
    if (isPad())
        return;
    MPUIManager::sharedManager().setUIBuilder(KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(0),
        &KRSimpleContentPreviewController::staticMetaObject);
}

bool KRSimpleContentPreviewController::shouldShowCoachMark()
{
    // The flag is written by coachMarkViewControllerDidDismiss under the same ID.
    return !KRCoachMarkViewController::coachMarkWasShown(CoachMarkID);
}

// Detaches the coach mark before dismissing it, so the dismissal neither calls back into a
// controller under destruction nor records the hint as seen.
void KRSimpleContentPreviewController::releaseCoachMark()
{
    if (!m_coachMarkController)
        return;
    // The local pointer keeps the coach mark alive through dismiss() while the member is already
    // empty.
    const auto coachMark = std::move(m_coachMarkController);
    m_coachMarkController.reset();
    coachMark->setDelegate(nullptr);
    coachMark->setDataSource(nullptr);
    coachMark->dismiss();
}

void KRSimpleContentPreviewController::viewDidAppear(bool animated)
{
    KRContentPreviewHolderController::viewDidAppear(animated);
    // Leaves at most one callback pending when the screen appears again before the first has run.
    platform::Scheduler::current().cancel(m_coachMarkTimer);
    m_coachMarkTimer = platform::Scheduler::current().schedule(
        std::chrono::milliseconds(0), this, [this] { showCoachMarksIfNeeded(); });
}

void KRSimpleContentPreviewController::viewWillDisappear(bool animated)
{
    platform::Scheduler::current().cancel(m_coachMarkTimer);
    m_coachMarkTimer = 0;
    // The delegate stays set here, unlike in releaseCoachMark(), so the dismissal is reported and
    // its byUser value decides whether the hint counts as seen.
    if (m_coachMarkController)
        m_coachMarkController->dismiss();
    KRContentPreviewHolderController::viewWillDisappear(animated);
}

void KRSimpleContentPreviewController::showCoachMarksIfNeeded()
{
    // The timer has fired, so its id is dropped; 0 stands for nothing pending.
    m_coachMarkTimer = 0;
    if (!shouldShowCoachMark() || m_coachMarkController)
        return;
    KRGATracker::trackScreen(QStringLiteral("/preview/coachmark"));
    m_coachMarkController = std::make_shared<KRCoachMarkViewController>();
    // Both roles are set before show(), so the coach mark has its source of hints and its listener
    // from the start.
    m_coachMarkController->setDelegate(this);
    m_coachMarkController->setDataSource(this);
    m_coachMarkController->show();
}

std::vector<std::shared_ptr<KRCoachMarkHint>> KRSimpleContentPreviewController::hintsForCoachMarkViewController(
    KRCoachMarkViewController *)
{
    auto bubble = std::make_shared<KRCoachMarkHintTextBubble>(
        QStringList { platform::localizedString(QStringLiteral("cDoubleTapToZoom")) }, view());
    bubble->setRelatedViewAnchorPoint(QPointF(0.516, 0.54));
    bubble->setTextAnchorPoint(QPointF(0, 1));
    bubble->setPointImage(KRUIBuilder::image(QStringLiteral("Coachmark_Circle")));
    bubble->setTextOffset(QPointF(-96, -67));
    bubble->setMinTextWidth(81);
    bubble->setPreferredWidth(230);
    bubble->setTailOffset(83);
    return { bubble };
}

void KRSimpleContentPreviewController::coachMarkViewControllerDidDismiss(KRCoachMarkViewController *, bool byUser)
{
    if (m_coachMarkController) {
        m_coachMarkController->setDelegate(nullptr);
        m_coachMarkController->setDataSource(nullptr);
        m_coachMarkController.reset();
    }
    // A hint closed because the screen went away is not recorded, and may come back at the next
    // appearance.
    if (byUser)
        KRCoachMarkViewController::setWasShown(true, CoachMarkID);
}

void KRSimpleContentPreviewController::showPreviewHolder(KRPreviewHolderControllerPtr holder)
{
    KRContentPreviewHolderController::showPreviewHolder(std::move(holder));
    // The pointer was moved into the base, so the holder to place is read back from there.
    if (const auto shown = previewHolderController()) {
        shown->view()->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        view()->addSubview(shown->view());
    }
}

void KRSimpleContentPreviewController::layoutPreviewHolder()
{
    // Without a holder or a loaded view there is nothing to size yet.
    const auto holder = previewHolderController();
    if (!holder || !isViewLoaded())
        return;
    QRectF frame = view()->bounds();
    if (shouldAutorotateHolder() && holder->isErrorViewInstalled()) {
        if (auto *navigation
            = dynamic_cast<platform::ui::NavigationController *>(ApplicationAdditions::topViewController())) {
            const qreal barHeight = navigation->navigationBar()->frame().height();
            // Only the top edge moves, so the error view reaches up by the bar's height: bounds of
            // 320 by 436 with a 44 point bar give a frame from y -44 with height 480.
            frame.adjust(0, -barHeight, 0, 0);
        }
    }
    holder->view()->setFrame(frame);
}

void KRSimpleContentPreviewController::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *, const platform::ErrorPtr &)
{
    // An installed error view changes the frame computed above, but only for an autorotating
    // holder; otherwise the frame is the bounds either way.
    if (shouldAutorotateHolder())
        layoutPreviewHolder();
}

namespace {

// The constant exists for its initializer, which runs the registration during static
// initialization.
const bool kSimpleContentPreviewRegistered = [] {
    KRContentPreviewController::registerPreviewClass(KRContentPreviewController::simpleClassName,
        [](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &printInfo)
            -> KRContentPreviewControllerPtr {
            // The factory answers an empty list with null instead of a controller without a
            // document.
            if (documents.isEmpty())
                return nullptr;
            return std::make_shared<KRSimpleContentPreviewController>(documents, printInfo);
        });
    return true;
}();

} // namespace
