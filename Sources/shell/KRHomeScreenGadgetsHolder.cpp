/*
 * Arranges the sub-holders of a page in one of two styles, full page or sidebar, and draws the
 * matching background. Layout starts from a frame change or a direct call: layoutGadgets() wraps
 * each sub-holder's sizeThatFits(), lets KRHomeScreenLayout compute the frames, then applies them
 * and has each placed sub-holder lay out its own gadgets. The representation style is read afresh
 * each time, so a change of style takes effect at the next update() and layout. Any sub-holder may
 * be absent.
 */
#include "KRHomeScreenGadgetsHolder.h"

#include "KRContentSourcesGadgetsHolder.h"
#include "KRHomeScreenLayout.h"
#include "KRNotificationsGadgetsHolder.h"
#include "KRPrinterSelectionGadgetsHolder.h"
#include "KRToolsGadgetsHolder.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/SwipeGestureRecognizer.h"

using namespace platform::ui;

namespace {

// An empty function tells the layout that the sub-holder is absent, which is how its space goes to
// the others. The lambda holds a shared pointer, so the holder lives as long as the function does.
KRHomeScreenLayout::PreferredSize homePagePreferredSize(const std::shared_ptr<KRGadgetsHolder> &holder)
{
    if (!holder)
        return {};
    return [holder](const QSizeF &size) { return holder->sizeThatFits(size); };
}

// The frame has to be set first, because the sub-holder then arranges its gadgets within it.
// Without a holder or a frame nothing changes.
void placeHomePageSubHolder(const std::shared_ptr<KRGadgetsHolder> &holder, const std::optional<QRectF> &frame)
{
    if (!holder || !frame)
        return;
    holder->view()->setFrame(*frame);
    holder->layoutGadgets();
}

} // namespace

KRHomeScreenGadgetsHolder::~KRHomeScreenGadgetsHolder() = default;

void KRHomeScreenGadgetsHolder::viewDidLoad()
{
    KRGadgetsHolder::viewDidLoad();
    setupBackground();
    auto *swipe = new SwipeGestureRecognizer([this](GestureRecognizer *) { handleGesture(); });
    swipe->setDirection(SwipeGestureRecognizer::Right);
    swipe->setDelegate(this);
    view()->addGestureRecognizer(swipe);
    m_swipe = swipe;
    // Lays out again whenever the page gives the holder a new frame.
    connect(view(), &View::frameChanged, this, [this] { layoutGadgets(); });
}

// On the full page the answer is false, so the recognizer stays attached there but can't lead to
// handleGesture().
std::optional<bool> KRHomeScreenGadgetsHolder::gestureRecognizerShouldBegin(GestureRecognizer *)
{
    return representationStyle() == KRGadgetRepresentationStyleSidebar;
}

// Posts itself as the sender and changes nothing here; moving to the home page is left to whoever
// observes the notification.
void KRHomeScreenGadgetsHolder::handleGesture()
{
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRGadgetsHolderWantsToShowHomeScreenNotification, this);
}

void KRHomeScreenGadgetsHolder::update()
{
    KRGadgetsHolder::update();
    setupBackground();
}

// Can be called repeatedly: the sidebar image is created once and then only given a new frame, and
// going back to the full page deletes it.
void KRHomeScreenGadgetsHolder::setupBackground()
{
    if (!isViewLoaded())
        return;
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        view()->setBackgroundColor(Qt::transparent);
        if (!m_backgroundImageView) {
            // The right margin of 6 points is the strip's edge, which keeps its width while the
            // rest stretches.
            platform::ResizableImage image { KRUIBuilder::image(QStringLiteral("home-left-bar")),
                QMarginsF(0, 0, KRHomeScreenLayout::SidebarEdgeWidth, 0) };
            m_backgroundImageView = new ImageView(image);
            m_backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        }
        QRectF frame = view()->bounds();
        // Moves only the top edge: bounds 66 × 768 give a strip from y 20 with height 748.
        if (modernSystem())
            frame.adjust(0, KRHomeScreenLayout::StatusBarHeight, 0, 0);
        m_backgroundImageView->setFrame(frame);
        // Index 0 keeps the strip behind the sub-holders' views.
        view()->insertSubview(m_backgroundImageView, 0);
        return;
    }
    if (m_backgroundImageView) {
        m_backgroundImageView->removeFromSuperview();
        // Deleting the view clears the QPointer, so the next switch to the sidebar creates a new
        // one.
        delete m_backgroundImageView.data();
    }
    view()->setBackgroundColor(Qt::white);
}

// The masks follow the same anchors as the computed frames. The notifications stick to the bottom
// in both styles; the tools move from the top of the page to the bottom of the sidebar; the
// sources stretch on the page but keep to the top in the sidebar.
void KRHomeScreenGadgetsHolder::setupAutoresizingMask()
{
    const bool sidebar = representationStyle() == KRGadgetRepresentationStyleSidebar;
    if (const auto holder = notificationsHolder())
        holder->view()->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    if (const auto holder = printerSelectionHolder(); holder && !sidebar)
        holder->view()->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    if (const auto holder = contentSourcesHolder())
        holder->view()->setAutoresizingMask(FlexibleWidth | (sidebar ? FlexibleBottomMargin : FlexibleHeight));
    if (const auto holder = toolsHolder())
        holder->view()->setAutoresizingMask(FlexibleWidth | (sidebar ? FlexibleTopMargin : FlexibleBottomMargin));
}

void KRHomeScreenGadgetsHolder::layoutGadgets()
{
    if (!isViewLoaded())
        return;
    const auto notifications = notificationsHolder();
    const auto printer = printerSelectionHolder();
    const auto sources = contentSourcesHolder();
    const auto tools = toolsHolder();
    const QRectF frame = view()->frame();
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        // The sidebar has no place for the printer band. Its view is taken out but not destroyed,
        // and a band whose view never loaded is left alone.
        if (printer && printer->isViewLoaded())
            printer->view()->removeFromSuperview();
        const auto frames = KRHomeScreenLayout::sidebarFrames(
            frame.size(), homePagePreferredSize(notifications), homePagePreferredSize(tools), homePagePreferredSize(sources));
        placeHomePageSubHolder(sources, frames.contentSources);
        placeHomePageSubHolder(tools, frames.tools);
        placeHomePageSubHolder(notifications, frames.notifications);
        return;
    }
    // Puts back the band that the sidebar layout took out; the test for a superview avoids adding
    // it again on each layout.
    if (printer && !printer->view()->superview())
        view()->addSubview(printer->view());
    const auto frames = KRHomeScreenLayout::fullPageFrames(frame, homePagePreferredSize(notifications),
        homePagePreferredSize(printer), homePagePreferredSize(tools), homePagePreferredSize(sources));
    placeHomePageSubHolder(notifications, frames.notifications);
    placeHomePageSubHolder(printer, frames.printerSelection);
    placeHomePageSubHolder(tools, frames.tools);
    placeHomePageSubHolder(sources, frames.contentSources);
}

// This and the three lookups below search by class on each call, and their callers here allow for
// a null result.
std::shared_ptr<KRNotificationsGadgetsHolder> KRHomeScreenGadgetsHolder::notificationsHolder() const
{
    return gadgetForClass<KRNotificationsGadgetsHolder>();
}

std::shared_ptr<KRPrinterSelectionGadgetsHolder> KRHomeScreenGadgetsHolder::printerSelectionHolder() const
{
    return gadgetForClass<KRPrinterSelectionGadgetsHolder>();
}

std::shared_ptr<KRContentSourcesGadgetsHolder> KRHomeScreenGadgetsHolder::contentSourcesHolder() const
{
    return gadgetForClass<KRContentSourcesGadgetsHolder>();
}

std::shared_ptr<KRToolsGadgetsHolder> KRHomeScreenGadgetsHolder::toolsHolder() const
{
    return gadgetForClass<KRToolsGadgetsHolder>();
}
