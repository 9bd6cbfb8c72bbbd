/*
 * Runs the phone printers screen: segments over a content holder that shows one of two lists, with
 * coach marks on top. The first viewWillAppear presents the all-printers list, and later segment
 * taps swap lists through presentPrintersListViewController. m_lists owns the lists while
 * m_currentList points at the shown one, and the screen passes its own appearance calls on to that
 * list. The screen leaves the navigation stack by two paths: at once when the user picks another
 * printer, or on its next appearance after a printer was added and became current.
 */
#include "KRiPhonePrintersViewController.h"

#include "KRAllPrintersListViewController.h"
#include "KRPrintersListScreenFactories.h"
#include "KRPrintersListSearchViewController.h"

#include "Sources/ui/KRCoachMarkHintTextBubble.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRPrintersListUIBuilder.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/View.h"

#include <algorithm>

using platform::ui::View;

namespace {

// Registers the builders during static initialisation; the constructor repeats the call.
const bool iPhonePrintersBuildersRegistered = [] {
    KRiPhonePrintersViewController::registerUIBuilders();
    return true;
}();

// The fill the segments take from the navigation bar's pattern image.
QColor iPhonePrintersSegmentsBackground()
{
    const QImage pattern = platform::NamedImageCache::imageNamed(QStringLiteral("navigation-bar-normal"));
    if (pattern.isNull())
        return QColor(247, 247, 247);
    // Smooth scaling to a single pixel blends the whole pattern into one colour, where fast
    // scaling would only pick one of its pixels.
    return pattern.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

} // namespace

void KRiPhonePrintersViewController::registerUIBuilders()
{
    // On a tablet the list and search classes belong to the tablet sheet's builder, which this
    // must not replace.
    if (MPUIBuilder::isTablet())
        return;
    auto &manager = MPUIManager::sharedManager();
    const auto builder = std::make_shared<KRPrintersListUIBuilder>();
    manager.setUIBuilder(builder, &KRiPhonePrintersViewController::staticMetaObject);
    manager.setUIBuilder(builder, &KRPrintersListViewController::staticMetaObject);
    manager.setUIBuilder(builder, &KRPrintersListSearchViewController::staticMetaObject);
}

KRiPhonePrintersViewController::KRiPhonePrintersViewController(GBPrintersManager *printersManager)
    : KRPrintersViewController(printersManager)
{
    registerUIBuilders();
}

KRiPhonePrintersViewController::~KRiPhonePrintersViewController()
{
    // The manager, lists, add-printer screen and coach marks were all given this object as a plain
    // pointer, so each is detached before it goes.
    printersManager()->removeDelegate(this);
    for (const auto &list : m_lists)
        if (list)
            list->setOwner(nullptr);
    if (m_addPrinterController)
        m_addPrinterController->setDelegate(nullptr);
    if (m_coachMarkController) {
        // Detached before dismiss(), so the dismissal cannot call back into an object that is
        // being destroyed.
        m_coachMarkController->setDelegate(nullptr);
        m_coachMarkController->setDataSource(nullptr);
        m_coachMarkController->dismiss();
    }
}

KRSegmentedControl *KRiPhonePrintersViewController::segmentedControl()
{
    // Made on first request, since layoutViews and the coach marks ask for it as well as
    // viewDidLoad. The QPointer turns null if the control is destroyed, and the next call then
    // builds a new one.
    if (!m_segmentedControl) {
        m_segmentedControl = new KRSegmentedControl({ platform::localizedString(QStringLiteral("cPrinters")),
            platform::localizedString(QStringLiteral("cLocations")) });
        m_segmentedControl->setSelectedSegmentIndex(0);
        // Left, top, right, bottom.
        m_segmentedControl->setContentInsets(platform::ui::EdgeInsets(8, 7, 8, 7));
        // Attached after the initial index is set, so that setting it does not count as a tap.
        m_segmentedControl->addTarget(
            [this](platform::ui::Control *) { segmentedControlTap(); }, platform::ui::Control::ValueChanged);
        m_segmentedControl->setBackgroundColor(iPhonePrintersSegmentsBackground());
        m_segmentedControl->setTextFont(UIBuilderOrPlain(this)->defaultFontOfSize(16));
        m_segmentedControl->setTextColor(QColor::fromRgbF(139.0 / 255, 139.0 / 255, 139.0 / 255), 0);
    }
    return m_segmentedControl;
}

const std::array<std::shared_ptr<KRPrintersListViewController>, 2> &
KRiPhonePrintersViewController::printersListViewControllers()
{
    // The flag keeps the factory from being asked again when it gave no second list. Slot 0
    // matches segment 0 and slot 1 segment 1; segmentedControlTap relies on that order.
    if (!m_listsMade) {
        m_listsMade = true;
        m_lists[0] = std::make_shared<KRAllPrintersListViewController>(printersManager());
        if (const auto &make = KRPrintersListScreenFactories::shared().makePrintLocationsList)
            m_lists[1] = make(printersManager());
        for (const auto &list : m_lists)
            if (list)
                list->setOwner(this);
    }
    return m_lists;
}

void KRiPhonePrintersViewController::loadView()
{
    KRPrintersViewController::loadView();
    // What the screen's interface file holds: the area for the shown list.
    m_contentHolder = new View(view()->bounds());
    view()->addSubview(m_contentHolder);
}

void KRiPhonePrintersViewController::viewDidLoad()
{
    KRPrintersViewController::viewDidLoad();
    // Remembers the printer the screen opened with; viewDidAppear compares against it to tell
    // whether adding a printer changed the current one.
    m_selectedPrinter = printersManager()->currentPrinter();
    view()->addSubview(segmentedControl());
    if (auto builder = UIBuilder(this))
        builder->setupHolderView(m_contentHolder);
    setTitle(platform::localizedString(QStringLiteral("cPrinters")));
}

void KRiPhonePrintersViewController::layoutViews()
{
    KRPrintersViewController::layoutViews();
    if (!m_contentHolder)
        return;
    const QRectF bounds = view()->bounds();
    const bool barHidden = isNavigationBarHidden();
    KRSegmentedControl *segments = segmentedControl();
    // With the bar hidden the segments sit just above the screen, from -44 to 0, so their bottom
    // edge still gives the holder's top. With the bar shown they end at 44, and bounds 568 high
    // leave the holder 524.
    segments->setFrame(QRectF(0, barHidden ? -SegmentsHeight : 0, bounds.width(), SegmentsHeight));
    segments->setHidden(barHidden);
    QRectF holder(bounds.x(), segments->frame().bottom(), bounds.width(), 0);
    holder.setHeight(bounds.height() - holder.y());
    // Under a hidden bar the status bar lies over the top of the screen.
    if (GBSystemVersion::version() >= 70000 && barHidden) {
        // moveTop keeps the height, so the same 20 must come off it or the holder would run past
        // the bottom: 0 and 568 become 20 and 548.
        holder.moveTop(holder.y() + 20);
        holder.setHeight(holder.height() - 20);
    }
    m_contentHolder->setFrame(holder);
    // The list lives inside the holder, so it takes the holder's size but starts at its own
    // origin.
    if (m_currentList && m_currentList->isViewLoaded())
        m_currentList->view()->setFrame(QRectF(QPointF(), holder.size()));
}

void KRiPhonePrintersViewController::viewWillAppear(bool animated)
{
    KRPrintersViewController::viewWillAppear(animated);
    // A list that survived the last disappearance, for instance under a pushed screen, only has
    // the call passed on. Without one, the all-printers list is presented.
    if (m_currentList)
        m_currentList->viewWillAppear(animated);
    else
        presentPrintersListViewController(printersListViewControllers()[0].get());
    printersManager()->addDelegate(this);
    if (auto builder = UIBuilder(this); builder && navigationController())
        builder->setupNavigationBar(navigationController()->navigationBar());
}

void KRiPhonePrintersViewController::presentPrintersListViewController(KRPrintersListViewController *list)
{
    if (!list || list == m_currentList)
        return;
    // Called for its effect: it loads the view, and loadView makes the m_contentHolder used below.
    view();
    // The old list leaves and the new one enters inside one transition, so the holder fades
    // straight from one to the other.
    platform::ui::Transition::fade(m_contentHolder, TransitionDuration, [this, list] {
        dismissPrintersListViewController();
        // Set before the appearance calls, so a layoutViews made during them sizes the new list.
        m_currentList = list;
        View *listView = list->view();
        listView->setFrame(QRectF(QPointF(), m_contentHolder->bounds().size()));
        list->viewWillAppear(false);
        m_contentHolder->addSubview(listView);
        list->viewDidAppear(false);
    });
    list->setActive(true);
    showCoachMarksIfNeeded();
}

void KRiPhonePrintersViewController::dismissPrintersListViewController()
{
    if (!m_currentList)
        return;
    // Takes the list out of the holder but does not destroy it: m_lists still owns it, so it can
    // be presented again as it was. The pointer is cleared last, after both disappearance calls.
    KRPrintersListViewController *list = m_currentList;
    list->viewWillDisappear(false);
    list->view()->removeFromSuperview();
    list->viewDidDisappear(false);
    list->setActive(false);
    m_currentList = nullptr;
}

void KRiPhonePrintersViewController::segmentedControlTap()
{
    const qint64 index = segmentedControl()->selectedSegmentIndex();
    // Guards the array access against an index with no list behind it, such as a negative one.
    if (index < 0 || index >= qint64(m_lists.size()))
        return;
    presentPrintersListViewController(printersListViewControllers()[size_t(index)].get());
}

void KRiPhonePrintersViewController::viewDidAppear(bool animated)
{
    const GBPrinter::Ptr current = printersManager()->currentPrinter();
    // Acts only after a printer was added successfully and the current printer is no longer the
    // remembered one. Opened with A and now on B, the screen pops; still on A, it appears as
    // usual. With no remembered printer, any current one counts as new.
    if (m_shouldPopToParentViewController && current && !(m_selectedPrinter && current->isEqual(*m_selectedPrinter))) {
        m_selectedPrinter = current;
        if (auto *navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    if (m_currentList)
        m_currentList->viewDidAppear(animated);
    startSearchCriteria();
    // Must come before showCoachMarksIfNeeded, which shows nothing while the screen is not
    // visible.
    m_visible = true;
    showCoachMarksIfNeeded();
    KRPrintersViewController::viewDidAppear(animated);
}

void KRiPhonePrintersViewController::viewWillDisappear(bool animated)
{
    KRPrintersViewController::viewWillDisappear(animated);
    if (m_coachMarkController)
        m_coachMarkController->dismiss();
    if (m_currentList)
        m_currentList->viewWillDisappear(animated);
    // A list may have hidden the bar through setNavigationBarHidden. The bar is shared with the
    // other screens of the stack, so it is brought back for them.
    if (auto *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void KRiPhonePrintersViewController::viewDidDisappear(bool animated)
{
    if (m_currentList)
        m_currentList->viewDidDisappear(animated);
    // Popped: the list goes with the screen.
    auto *navigation = navigationController();
    // An operand of decltype is not evaluated, so a null navigation is not dereferenced here; it
    // gives an empty stack of the right type.
    const auto stack = navigation ? navigation->viewControllers() : decltype(navigation->viewControllers())();
    // Covered by a pushed screen, this one is still in the stack and keeps its list for the
    // return. Absent from the stack, or without a navigation controller, it lets the list go.
    if (std::none_of(stack.begin(), stack.end(), [this](const auto &controller) { return controller.get() == this; }))
        dismissPrintersListViewController();
    m_visible = false;
    KRPrintersViewController::viewDidDisappear(animated);
}

void KRiPhonePrintersViewController::info()
{
    showCoachMarksIfNeeded();
}

void KRiPhonePrintersViewController::showCoachMarksIfNeeded()
{
    // Marks are due once for each list's ID, with a list shown, no overlay already up and the
    // screen visible. A call made too early is harmless, as viewDidAppear asks again.
    if (!m_currentList || KRCoachMarkViewController::coachMarkWasShown(m_currentList->coachMarkID())
        || m_coachMarkController || !m_visible)
        return;
    // The list is told first, before the overlay exists and can ask for its hints.
    m_currentList->willShowCoachMark();
    m_dismissedCoachMarkController.reset();
    m_coachMarkController = std::make_shared<KRCoachMarkViewController>();
    m_coachMarkController->setDelegate(this);
    m_coachMarkController->setDataSource(this);
    auto *navigation = navigationController();
    // Shown in the navigation controller's view where there is one, so the overlay is not confined
    // to the area of this screen.
    m_coachMarkController->showInView(navigation ? navigation->view() : view());
}

std::vector<std::shared_ptr<KRCoachMarkHint>> KRiPhonePrintersViewController::hintsForCoachMarkViewController(
    KRCoachMarkViewController *)
{
    // The shown list's own hints come first, then one for each segment.
    std::vector<std::shared_ptr<KRCoachMarkHint>> hints;
    if (m_currentList)
        for (const auto &hint : m_currentList->coachMarkHints())
            hints.push_back(hint);
    struct SegmentHint
    {
        const char *key;
        QPointF anchor;
    };
    // Anchors are fractions of the control: 0.25 and 0.75 are the middles of its two halves and 1
    // is its bottom edge. On segments 320 wide they fall at 80 and 240.
    for (const SegmentHint &segment : { SegmentHint { "cAllPrintersAvailableNetwork", QPointF(0.25, 1) },
             SegmentHint { "cPrintServicesNearby", QPointF(0.75, 1) } }) {
        auto hint = KRCoachMarkHintTextBubble::coachmarkHintWithText(
            { platform::localizedString(QString::fromLatin1(segment.key)) }, segmentedControl());
        hint->setTextOffset(QPointF(0, 18));
        hint->setPreferredWidth(105);
        hint->setRelatedViewAnchorPoint(segment.anchor);
        hints.push_back(hint);
    }
    return hints;
}

void KRiPhonePrintersViewController::coachMarkViewControllerDidDismiss(KRCoachMarkViewController *, bool byUser)
{
    if (m_coachMarkController) {
        m_coachMarkController->setDelegate(nullptr);
        m_coachMarkController->setDataSource(nullptr);
        // Kept a while: the overlay is still inside its own dismissal.
        m_dismissedCoachMarkController = std::move(m_coachMarkController);
    }
    // Only a dismissal by the user marks the hints as seen. If the overlay goes for another
    // reason, they stay due for this list.
    if (byUser && m_currentList)
        KRCoachMarkViewController::setWasShown(true, m_currentList->coachMarkID());
}

platform::ui::NavigationItem *KRiPhonePrintersViewController::activeNavigationItem()
{
    return navigationItem();
}

bool KRiPhonePrintersViewController::isNavigationBarHidden()
{
    auto *navigation = navigationController();
    return navigation && navigation->isNavigationBarHidden();
}

platform::ui::NavigationBar *KRiPhonePrintersViewController::navigationBar()
{
    auto *navigation = navigationController();
    return navigation ? navigation->navigationBar() : nullptr;
}

void KRiPhonePrintersViewController::setNavigationBarHidden(bool hidden, bool animated)
{
    auto *navigation = navigationController();
    // Returning when nothing changes spares a needless layout and animation.
    if (!navigation || navigation->isNavigationBarHidden() == hidden)
        return;
    navigation->setNavigationBarHidden(hidden, animated);
    // The layout runs inside an animation so that the segments and the list move along with the
    // bar.
    if (animated)
        platform::ui::Animation::animate(platform::ui::Animation::DefaultDuration, [this] { layoutViews(); });
    else
        layoutViews();
}

void KRiPhonePrintersViewController::showAddPrinterController()
{
    KRGATracker::trackScreen(QStringLiteral("/printers/add"));
    const auto &make = KRPrintersListScreenFactories::shared().makeAddPrinterController;
    const auto made = make ? make() : nullptr;
    // The factory's result must be a KRAddPrinterController. With no factory, a null result or
    // another type the cast gives null and nothing is presented.
    auto addPrinter = std::dynamic_pointer_cast<KRAddPrinterController>(made);
    if (!addPrinter)
        return;
    m_addPrinterController = addPrinter.get();
    addPrinter->setDelegate(this);
    // Clears the result of an earlier visit, so an attempt that is given up cannot pop this
    // screen.
    m_shouldPopToParentViewController = false;
    presentViewController(std::make_shared<KRNavigationController>(addPrinter), true);
}

void KRiPhonePrintersViewController::addPrinterControllerDidFinishSuccessfully(
    KRAddPrinterController *controller, bool success)
{
    // Only notes the outcome; the pop waits for viewDidAppear, when this screen is showing again.
    m_shouldPopToParentViewController = success;
    if (controller)
        controller->setDelegate(nullptr);
    m_addPrinterController.clear();
}

void KRiPhonePrintersViewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32 reason)
{
    if (reason != GBPrintersManager::ReasonUser || !printer || (oldPrinter && printer->isEqual(*oldPrinter)))
        return;
    // Also updates the remembered printer, so viewDidAppear does not take the same change for a
    // new one and pop again.
    m_selectedPrinter = printer;
    auto *navigation = navigationController();
    if (!navigation)
        return;
    const auto stack = navigation->viewControllers();
    // Starts at 1 because the root has nothing beneath it to return to. In a stack of Home, this
    // screen and a detail screen, it is found at 1 and the pop goes to Home, taking the detail
    // screen along.
    for (size_t at = 1; at < stack.size(); ++at) {
        if (stack[at].get() == this) {
            navigation->popToViewController(stack[at - 1].get(), true);
            return;
        }
    }
}
