/*
 * Drives the tablet home screen by moving a scroll view between a home page and a content page,
 * each shown by its own gadgets holder. A gadget chosen on either page arrives in
 * gadgetWantToPresentViewController(), which scrolls to the content page; a notification leads to
 * gadgetsHolderWantsGoBack(), which scrolls back. The horizontal content offset is the only record
 * of the page showing: zero means home. The will-appear and will-disappear calls sent when a
 * scroll starts are followed by the did calls in scrollViewDidEndScrollingAnimation(). Both
 * holders are made on first use and have this controller as delegate.
 */
#include "KRiPadHomeScreenController.h"

#include "KRContentSourceGadget.h"
#include "KRHomeScreenGadgetsHolder.h"
#include "KRHomeScreenLayout.h"
#include "KRMainGadgetsHolder.h"
#include "KRMainGadgetsManager.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/ui/Application.h"

using namespace platform::ui;

KRiPadHomeScreenController::KRiPadHomeScreenController() = default;

KRiPadHomeScreenController::~KRiPadHomeScreenController()
{
    // The address of m_goBackObserver is the token the observer was added with. The handler
    // captures this controller, so it must not stay registered after it.
    platform::NotificationCenter::defaultCenter().removeObserver(&m_goBackObserver);
    // Tests the member and not gadgetsHolder(), which would build a holder during destruction.
    if (m_gadgetsHolder)
        m_gadgetsHolder->removeDelegate(this);
    if (m_homeScreenGadgetsHolder)
        m_homeScreenGadgetsHolder->removeDelegate(this);
}

std::shared_ptr<ViewController> KRiPadHomeScreenController::homeScreenController()
{
    return std::make_shared<KRiPadHomeScreenController>();
}

QRectF KRiPadHomeScreenController::screenBounds()
{
    return QRectF(QPointF(), KRHomeScreenLayout::screenBounds(platform::Device::current().mainScreenSize(),
                                 Application::shared().statusBarOrientation()));
}

void KRiPadHomeScreenController::loadView()
{
    setView(new ScrollView(screenBounds()));
}

void KRiPadHomeScreenController::viewDidLoad()
{
    // Not the base's loading work: on tablets the home screen neither follows the connection
    // nor runs as a background task.
    ScrollView *scroll = scrollView();
    scroll->setFrame(screenBounds());
    scroll->setPagingEnabled(true);
    scroll->setDelegate(this);
    scroll->setBounces(false);
    // The user cannot drag between the pages; they change through setContentOffset().
    scroll->setScrollEnabled(false);
    scroll->setBackgroundColor(Qt::white);
    for (const auto &holder : { homeScreenGadgetsHolder(), gadgetsHolder() }) {
        holder->view()->setFrame(screenBounds());
        holder->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        scroll->addSubview(holder->view());
    }
    // The loop above left both pages at the same place. This moves the content page to its own
    // position and sets the scroll range, with the home page showing.
    updateViewsForOrientation(1, true, false);
}

ScrollView *KRiPadHomeScreenController::scrollView() const
{
    // Null before the view is loaded, so callers test the result. The check also keeps a mere
    // query from asking for the view; the cast is there because view() is not const.
    return isViewLoaded() ? qobject_cast<ScrollView *>(const_cast<KRiPadHomeScreenController *>(this)->view())
                          : nullptr;
}

KRColumnViewController *KRiPadHomeScreenController::columnViewController() const
{
    // Reads the member directly, so that asking for the column does not create the content page.
    if (!m_gadgetsHolder)
        return nullptr;
    for (const auto &controller : m_gadgetsHolder->subControllers())
        if (auto *column = qobject_cast<KRColumnViewController *>(controller.get()))
            return column;
    return nullptr;
}

const std::shared_ptr<KRMainGadgetsHolder> &KRiPadHomeScreenController::gadgetsHolder()
{
    if (!m_gadgetsHolder) {
        auto holder = std::dynamic_pointer_cast<KRMainGadgetsHolder>(KRMainGadgetsManager().gadgetsHolder());
        holder->addDelegate(this);
        // Registered together with the holder's creation, so the request to go back is heard once
        // the content page exists.
        platform::NotificationCenter::defaultCenter().addObserver(&m_goBackObserver,
            KRGadgetsHolderWantsToShowHomeScreenNotification, [this](const auto &) { gadgetsHolderWantsGoBack(); });
        holder->view()->setFrame(screenBounds());
        holder->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
        holder->layoutGadgets();
        m_gadgetsHolder = holder;
    }
    return m_gadgetsHolder;
}

const std::shared_ptr<KRMainGadgetsHolder> &KRiPadHomeScreenController::homeScreenGadgetsHolder()
{
    if (!m_homeScreenGadgetsHolder) {
        auto holder
            = std::dynamic_pointer_cast<KRMainGadgetsHolder>(KRMainGadgetsManager().UIEnabledGadgetsHolder());
        holder->addDelegate(this);
        // The full style set below is meant to stay, so automatic changes are turned off first.
        // The content page's holder keeps its own setting.
        holder->setShouldAutoUpdateRepresentationStyle(false);
        holder->view()->setFrame(screenBounds());
        holder->setRepresentationStyle(KRGadgetRepresentationStyleFull);
        holder->layoutGadgets();
        m_homeScreenGadgetsHolder = holder;
    }
    return m_homeScreenGadgetsHolder;
}

void KRiPadHomeScreenController::setGadgetsHolder(const std::shared_ptr<KRMainGadgetsHolder> &holder)
{
    // The old holder must stop calling this controller. The new one is taken as it is, with no
    // delegate, frame or style set here; after null, the next gadgetsHolder() call builds another.
    if (m_gadgetsHolder)
        m_gadgetsHolder->removeDelegate(this);
    m_gadgetsHolder = holder;
}

void KRiPadHomeScreenController::setHomeScreenGadgetsHolder(const std::shared_ptr<KRMainGadgetsHolder> &holder)
{
    if (m_homeScreenGadgetsHolder)
        m_homeScreenGadgetsHolder->removeDelegate(this);
    m_homeScreenGadgetsHolder = holder;
}

KRGadgetsHolder *KRiPadHomeScreenController::visibleViewController()
{
    ScrollView *scroll = scrollView();
    // Any offset other than zero counts as the content page, even halfway through a scroll.
    // Without a loaded view the answer is the home page.
    if (scroll && scroll->contentOffset().x() != 0)
        return gadgetsHolder().get();
    return homeScreenGadgetsHolder().get();
}

bool KRiPadHomeScreenController::gadgetWantToPresentViewController(
    KRGadget *gadget, const std::shared_ptr<ViewController> &controller)
{
    // With nothing to present, no page is changed and the answer is true.
    if (!controller)
        return true;
    const auto content = gadgetsHolder();
    const auto home = homeScreenGadgetsHolder();
    // Scrolls for a gadget of either page. When the animation ends,
    // scrollViewDidEndScrollingAnimation() sends the did calls.
    if (ScrollView *scroll = scrollView())
        scroll->setContentOffset(QPointF(content->view()->frame().x(), 0), true);
    // A gadget of the content page needs no more than the scroll; what follows concerns gadgets
    // tapped on the home page.
    if (!home->containtsGadget(gadget))
        return true;
    bool answer = true;
    if (auto *source = dynamic_cast<KRContentSourceGadget *>(gadget); source && source->contentSource()) {
        // The scroll view changes pages without telling the holders, so the will calls are sent by
        // hand.
        content->viewWillAppear(true);
        home->viewWillDisappear(true);
        // The tapped gadget belongs to the home holder, so the content page's counterpart is
        // looked up by the class of its content source. The answer becomes false because the
        // source is opened here; a home gadget without a source still gives true.
        content->selectContentSourceGadgetOfClass(typeid(*source->contentSource()));
        answer = false;
    }
    // The weak pointer lets a holder that is replaced or destroyed within the 500 milliseconds go,
    // instead of keeping it alive for the call.
    std::weak_ptr<KRMainGadgetsHolder> weakHome = home;
    platform::Scheduler::current().schedule(std::chrono::milliseconds(DelayedUnselectMilliseconds), this, [weakHome] {
        if (const auto holder = weakHome.lock())
            holder->unselectAllGadgets();
    });
    return answer;
}

void KRiPadHomeScreenController::gadgetsHolderWantsGoBack()
{
    // Starts the way back; the rest follows in scrollViewDidEndScrollingAnimation() once the
    // offset is zero.
    gadgetsHolder()->viewWillDisappear(true);
    if (ScrollView *scroll = scrollView())
        scroll->setContentOffset(QPointF(0, 0), true);
}

void KRiPadHomeScreenController::scrollViewDidEndScrollingAnimation(ScrollView *scroll)
{
    const auto content = gadgetsHolder();
    const auto home = homeScreenGadgetsHolder();
    // The offset has its final value here and tells which page was reached, so one method
    // completes both directions.
    if (scroll->contentOffset().x() != 0) {
        content->viewDidAppear(true);
        home->viewDidDisappear(true);
        return;
    }
    content->viewDidDisappear(true);
    // Goes to the content holder's own method with null, not to this controller's override, which
    // would return at once.
    content->gadgetWantToPresentViewController(nullptr, nullptr);
    content->gadgetWantToPresentViewControllerInPopover(nullptr, nullptr, nullptr);
    home->viewDidAppear(true);
    home->deactivateGadget();
}

void KRiPadHomeScreenController::viewWillAppear(bool animated)
{
    sendPrintersInfoToGAN();
    KRHomeScreenControllerBase::viewWillAppear(animated);
    // Both holders get the appearance calls of the whole screen, whichever page is showing.
    gadgetsHolder()->viewWillAppear(animated);
    homeScreenGadgetsHolder()->viewWillAppear(animated);
}

void KRiPadHomeScreenController::viewDidAppear(bool animated)
{
    KRHomeScreenControllerBase::viewDidAppear(animated);
    gadgetsHolder()->viewDidAppear(animated);
    homeScreenGadgetsHolder()->viewDidAppear(animated);
}

void KRiPadHomeScreenController::viewWillDisappear(bool animated)
{
    KRHomeScreenControllerBase::viewWillDisappear(animated);
    gadgetsHolder()->viewWillDisappear(animated);
    homeScreenGadgetsHolder()->viewWillDisappear(animated);
}

void KRiPadHomeScreenController::viewDidDisappear(bool animated)
{
    KRHomeScreenControllerBase::viewDidDisappear(animated);
    gadgetsHolder()->viewDidDisappear(animated);
    homeScreenGadgetsHolder()->viewDidDisappear(animated);
}

void KRiPadHomeScreenController::layoutViews()
{
    KRHomeScreenControllerBase::layoutViews();
    gadgetsHolder()->layoutGadgets();
    homeScreenGadgetsHolder()->layoutViews();
}

void KRiPadHomeScreenController::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    KRHomeScreenControllerBase::willRotateToInterfaceOrientation(toOrientation, duration);
    ScrollView *scroll = scrollView();
    // The page showing is read from the offset before the offset is replaced, so a rotation keeps
    // the user on the same page. Without a scroll view the home page is assumed.
    updateViewsForOrientation(toOrientation, !scroll || scroll->contentOffset().x() == 0, true);
    // Automatic forwarding of the rotation methods is turned off for this controller, so the
    // holders are told by hand, here and in the next two methods.
    gadgetsHolder()->willRotateToInterfaceOrientation(toOrientation, duration);
    homeScreenGadgetsHolder()->willRotateToInterfaceOrientation(toOrientation, duration);
}

void KRiPadHomeScreenController::willAnimateRotationToInterfaceOrientation(int toOrientation, double duration)
{
    KRHomeScreenControllerBase::willAnimateRotationToInterfaceOrientation(toOrientation, duration);
    gadgetsHolder()->layoutGadgets();
    homeScreenGadgetsHolder()->layoutGadgets();
}

void KRiPadHomeScreenController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRHomeScreenControllerBase::didRotateFromInterfaceOrientation(fromOrientation);
    gadgetsHolder()->didRotateFromInterfaceOrientation(fromOrientation);
    homeScreenGadgetsHolder()->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRiPadHomeScreenController::updateViewsForOrientation(int orientation, bool showHomeScreen, bool correctSize)
{
    ScrollView *scroll = scrollView();
    // Before the view is loaded there is nothing to place; viewDidLoad() calls here itself.
    if (!scroll)
        return;
    const KRHomeScreenLayout::PageGeometry geometry = KRHomeScreenLayout::pageGeometry(
        screenBounds().size(), orientation, showHomeScreen, correctSize, modernSystem());
    View *content = gadgetsHolder()->view();
    QRectF frame = content->frame();
    // Moves the page sideways and keeps its size and vertical position.
    frame.moveLeft(geometry.contentPageX);
    content->setFrame(frame);
    scroll->setContentSize(geometry.contentSize);
    // Set after the content size, so that the offset falls within the new range. It is not
    // animated, as this corrects the position and is no change of page.
    scroll->setContentOffset(geometry.contentOffset, false);
}
