/*
 * Drives the phone's home screen: a table with a current-printer section and a content-sources
 * section, shown inside a navigation controller. Table callbacks look up their section and pass
 * the question on, while the sections call back to ask for a reload or to open and close screens.
 * Opening a screen turns the table's touches off, and viewDidAppear turns them on again. While a
 * print job runs, a section's request to close its screen is stored and settled when the job ends.
 * The number of pending jobs goes to a badge in the left bar button.
 */
#include "KRiPhoneHomeScreenController.h"

#include "KRPrintJobProgressNotifications.h"
#include "Sources/settings/KRAppServicesBinding.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRHomeScreenUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <limits>

using platform::ui::BarButtonItem;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// Screens whose application frame (the screen below the status bar) is shorter get tighter gaps.
constexpr qreal HomeTallApplicationFrameHeight = 548;

qreal homeApplicationFrameHeight()
{
    return platform::Device::current().mainScreenSize().height()
        - platform::ui::Application::shared().statusBarFrame().height();
}

} // namespace

std::shared_ptr<ViewController> KRiPhoneHomeScreenController::homeScreenController()
{
    // Registered before the screen is made, so the builder is in place by the time the screen asks
    // for one.
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRHomeScreenUIBuilder>(), &KRHomeScreenController::staticMetaObject);
    auto screen = std::make_shared<KRiPhoneHomeScreenController>(TableView::Style::Grouped);
    auto navigation = std::make_shared<KRNavigationController>(screen);
    navigation->navigationBar()->setTranslucent(false);
    return navigation;
}

KRiPhoneHomeScreenController *KRiPhoneHomeScreenController::fromNavigationController(ViewController *controller)
{
    // Finds the home screen at the root, even under pushed screens. A null pointer, another kind
    // of controller, an empty stack or a different root gives null.
    auto *navigation = dynamic_cast<platform::ui::NavigationController *>(controller);
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    return dynamic_cast<KRiPhoneHomeScreenController *>(navigation->viewControllers().front().get());
}

// The table exists from construction with a temporary frame, which viewDidLoad replaces with the
// view's bounds.
KRiPhoneHomeScreenController::KRiPhoneHomeScreenController(TableView::Style style)
    : m_tableView(new TableView(QRectF(0, 0, 100, 100), style))
{
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    // The first call to sections() builds them and makes this object their delegate. An update
    // here may therefore already ask for a reload, which needs the table to exist.
    for (const auto &section : sections())
        section->update();
    m_notificationsManager = KRJobNotificationsManagerBinding::create();
    // Without a manager the screen still works, and updateNumberOfJobs takes the count as zero.
    if (m_notificationsManager)
        m_notificationsManager->setDelegate(this);
}

KRiPhoneHomeScreenController::~KRiPhoneHomeScreenController()
{
    // A screen destroyed while showing has not been through viewDidDisappear, so the sign-in
    // delegate is removed here as well.
    KRSignInCenterBinding::defaultCenter().removeDelegate(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Reads the member and not sections(), which would build new sections if none had been made.
    for (const auto &section : m_sections)
        section->setDelegate(nullptr);
    if (m_notificationsManager)
        m_notificationsManager->setDelegate(nullptr);
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
        // A table never placed in the view is still this controller's.
        if (!m_tableView->superview())
            delete m_tableView.data();
    }
}

const QList<std::shared_ptr<KRTableViewSection>> &KRiPhoneHomeScreenController::sections()
{
    if (m_sections.isEmpty()) {
        auto printer = std::make_shared<KRCurrentPrinterTableViewSection>();
        printer->setShowJobNotification(true);
        printer->setCellShouldAdjustWidth(true);
        // The order is fixed: the casts in currentPrinterSection and contentSourceSection, and
        // rectForSection(1) in fixContentSize, rely on the printer being at 0 and the sources at
        // 1.
        m_sections = { printer, KRTableViewSection::section<KRContentSourcesTableViewSection>() };
        for (const auto &section : m_sections) {
            // Updated before the delegate is set, so a reload requested by this update does not
            // reach the screen while the sections are still being set up.
            section->update();
            section->setDelegate(this);
        }
    }
    return m_sections;
}

KRCurrentPrinterTableViewSection *KRiPhoneHomeScreenController::currentPrinterSection()
{
    return static_cast<KRCurrentPrinterTableViewSection *>(sections().at(0).get());
}

KRContentSourcesTableViewSection *KRiPhoneHomeScreenController::contentSourceSection()
{
    return static_cast<KRContentSourcesTableViewSection *>(sections().at(1).get());
}

std::shared_ptr<KRTableViewSection> KRiPhoneHomeScreenController::sectionAt(int index)
{
    const auto &list = sections();
    // A section number out of range, negative ones included, gives null, and the table callbacks
    // then answer with no rows, no cell or no value.
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

KRPendingJobsBadgeViewBinding *KRiPhoneHomeScreenController::pendingJobsBadgeView()
{
    // The flag records the attempt, not its success: create may return null, and it is not to be
    // called again each time the badge is asked for.
    if (!m_pendingJobsBadgeViewMade) {
        m_pendingJobsBadgeViewMade = true;
        m_pendingJobsBadgeView = KRPendingJobsBadgeViewBinding::create();
        if (m_pendingJobsBadgeView)
            m_pendingJobsBadgeView->setFrame(QRectF());
    }
    return m_pendingJobsBadgeView.data();
}

void KRiPhoneHomeScreenController::viewDidLoad()
{
    KRHomeScreenControllerBase::viewDidLoad();
    View *holder = view();
    m_tableView->setFrame(holder->bounds());
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    UIBuilderOrPlain(this)->setupTableView(m_tableView.data());
    holder->addSubview(m_tableView);
    m_tableView->setSectionFooterHeight(0);
    // A screen 480 high with a status bar of 20 leaves 460 and gets gaps of 16. One 568 high
    // leaves exactly 548, which is not below the limit, and gets 30.
    m_tableView->setSectionHeaderHeight(homeApplicationFrameHeight() < HomeTallApplicationFrameHeight ? 16 : 30);

    auto &center = platform::NotificationCenter::defaultCenter();
    // Observed from loading until destruction, not just while visible, because a job runs while
    // another screen covers this one. The blocks capture this, so the destructor has to remove
    // them.
    center.addObserver(this, KRPrintJobProgressWillStartNotification,
        [this](const platform::Notification &) { printJobProgressWillStart(); });
    center.addObserver(this, KRPrintJobProgressDidFinishNotification,
        [this](const platform::Notification &notification) { printJobProgressDidFinish(notification.userInfo); });
}

void KRiPhoneHomeScreenController::viewWillAppear(bool animated)
{
    sendPrintersInfoToGAN();
    // The base reports "/home" and sets up the back button and the bar through the builder.
    KRHomeScreenControllerBase::viewWillAppear(animated);
    // Paired with the removal in viewDidDisappear, so sign-in results arrive while the screen is
    // showing.
    KRSignInCenterBinding::defaultCenter().addDelegate(this);
    setupBarButtonItems();
    // The sections are refreshed first, so that reloadData reads their new rows and headers.
    for (const auto &section : sections())
        section->update();
    reloadData();
    // Home is coming back, so the opened screen is released and can no longer be taken for the one
    // on top in dismissContentViewController.
    m_contentViewController = nullptr;
}

void KRiPhoneHomeScreenController::viewDidAppear(bool animated)
{
    // Called at every appearance, including the first, when no source has been opened yet.
    contentSourceSection()->contentSourceDidDismiss();
    KRHomeScreenControllerBase::viewDidAppear(animated);
    // Job updates may change the bar from here until viewWillDisappear. Those ignored before this
    // point are made up for by the setup call that follows.
    m_canUpdateNavigationItems = true;
    setupBarButtonItems();
    fixContentSize();
    // Undoes the switching off done by each method that opens a screen.
    m_tableView->setUserInteractionEnabled(true);
}

void KRiPhoneHomeScreenController::viewWillDisappear(bool animated)
{
    KRHomeScreenControllerBase::viewWillDisappear(animated);
    m_canUpdateNavigationItems = false;
}

void KRiPhoneHomeScreenController::viewDidDisappear(bool animated)
{
    KRHomeScreenControllerBase::viewDidDisappear(animated);
    KRSignInCenterBinding::defaultCenter().removeDelegate(this);
}

int KRiPhoneHomeScreenController::numberOfSectionsInTableView(TableView *)
{
    return int(sections().size());
}

int KRiPhoneHomeScreenController::numberOfRowsInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    // The section counts in 64 bits and the table in int, so a larger count is capped at the int
    // maximum and cannot wrap to a negative number.
    return s ? int(std::min<quint64>(s->numberOfRows(), quint64(std::numeric_limits<int>::max()))) : 0;
}

TableViewCell *KRiPhoneHomeScreenController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    // The sign is tested before the conversion, as a row of -1 would become a huge unsigned index.
    TableViewCell *cell = s && indexPath.row >= 0 ? s->cellForRowIndex(quint64(indexPath.row), tableView) : nullptr;
    if (cell)
        UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRiPhoneHomeScreenController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const auto s = sectionAt(indexPath.section);
    if (!s || indexPath.row < 0)
        return std::nullopt;
    return s->cellHeightForRowIndex(quint64(indexPath.row), tableView);
}

std::optional<qreal> KRiPhoneHomeScreenController::heightForHeaderInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    return s ? std::optional<qreal>(s->heightForHeaderInTableView(tableView, section)) : std::nullopt;
}

std::optional<qreal> KRiPhoneHomeScreenController::heightForFooterInSection(TableView *tableView, int section)
{
    const auto s = sectionAt(section);
    return s ? std::optional<qreal>(s->heightForFooterInTableView(tableView, section)) : std::nullopt;
}

View *KRiPhoneHomeScreenController::viewForHeaderInSection(TableView *, int section)
{
    const auto s = sectionAt(section);
    return s ? s->headerView() : nullptr;
}

void KRiPhoneHomeScreenController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the checks, so that a row which opens nothing does not stay highlighted.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto s = sectionAt(indexPath.section);
    if (!s || indexPath.row < 0)
        return;
    const quint64 row = quint64(indexPath.row);
    const auto controller = s->contentViewControllerForRowAtIndex(row);
    if (!controller)
        return;
    openContentViewController(controller, s->contentViewControllerForRowAtIndexIsModal(row));
}

void KRiPhoneHomeScreenController::openContentViewController(
    const std::shared_ptr<ViewController> &controller, bool modal)
{
    // No other row answers until the home screen shows again.
    m_tableView->setUserInteractionEnabled(false);
    // Remembered so that dismissContentViewController can compare it with the screen on top.
    m_contentViewController = controller;
    if (modal)
        presentViewController(controller, true);
    else if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(controller, true);
}

void KRiPhoneHomeScreenController::fixContentSize()
{
    // The scrollable content ends where the second section ends: if that section starts at 200 and
    // is 264 high, the height is 464. It is set again after each reload because the bottom moves
    // with the rows.
    m_tableView->setContentSize(QSizeF(m_tableView->bounds().width(), m_tableView->rectForSection(1).bottom()));
}

void KRiPhoneHomeScreenController::reloadData()
{
    m_tableView->reloadData();
    fixContentSize();
    // Below this version the table's inset is left as it is.
    if (GBSystemVersion::version() < 70000)
        return;
    // A running job's header sits at the very top, over the table's own top margin.
    if (currentPrinterSection()->headerView())
        m_tableView->setContentInset(platform::ui::EdgeInsets(0, -m_tableView->rectForHeaderInSection(0).top(), 0, 0));
    else
        m_tableView->setContentInset(platform::ui::EdgeInsets());
}

void KRiPhoneHomeScreenController::changeApplicationSettings()
{
    // Nothing to open while the settings are not installed: the table stays usable.
    const auto settings = KRAppServicesBinding::applicationSettingsViewController();
    if (!settings)
        return;
    m_tableView->setUserInteractionEnabled(false);
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(settings, true);
}

void KRiPhoneHomeScreenController::showJobHistory()
{
    const auto history = KRPrintJobHistoryBinding::printJobHistoryViewController();
    // Checked before touches are turned off: with nothing pushed, no viewDidAppear would follow to
    // turn them on again.
    if (!history)
        return;
    m_tableView->setUserInteractionEnabled(false);
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(history, true);
}

void KRiPhoneHomeScreenController::updateNumberOfJobs()
{
    KRPendingJobsBadgeViewBinding *badge = pendingJobsBadgeView();
    if (!badge)
        return;
    badge->setNumberOfPendingJobs(m_notificationsManager ? m_notificationsManager->numberOfPendingJobs() : 0);
    // The badge is the left item's custom view, and a count going from 9 to 10 can need more
    // width, so it is fitted again after each change.
    if (const auto left = navigationItem()->leftBarButtonItem())
        if (View *custom = left->customView())
            custom->sizeToFit();
}

void KRiPhoneHomeScreenController::setupBarButtonItems()
{
    platform::ui::NavigationItem *item = navigationItem();
    const auto builder = UIBuilderOrPlain(this);
    // The bar items are shared and may outlive this controller, so their actions go through a
    // guard that turns null with it.
    QPointer<KRiPhoneHomeScreenController> guard(this);
    // This method runs at each appearance and after sign-in events, so items already in place are
    // kept and just the missing ones are made.
    if (!item->rightBarButtonItem()) {
        auto gear = std::make_shared<BarButtonItem>(platform::NamedImageCache::imageNamed(QStringLiteral("Gear_icon")),
            BarButtonItem::Style::Bordered, [guard](BarButtonItem *) {
                if (guard)
                    guard->changeApplicationSettings();
            });
        item->setRightBarButtonItem(builder->setupNavigationBarButtonItem(gear, MPUIBuilder::PositionRight));
    }
    if (!item->leftBarButtonItem())
        if (KRPendingJobsBadgeViewBinding *badge = pendingJobsBadgeView()) {
            auto jobs = std::make_shared<BarButtonItem>(badge);
            jobs->setStyle(BarButtonItem::Style::Bordered);
            jobs->setAction([guard](BarButtonItem *) {
                if (guard)
                    guard->showJobHistory();
            });
            item->setLeftBarButtonItem(builder->setupNavigationBarButtonItem(jobs, MPUIBuilder::PositionLeft));
        }
    updateNumberOfJobs();
}

void KRiPhoneHomeScreenController::dismissContentViewController()
{
    // The null test comes first, because with no remembered screen a null top controller would
    // otherwise compare as equal.
    const bool presented
        = m_contentViewController && ApplicationAdditions::topViewController() == m_contentViewController.get();
    if (presented)
        dismissViewControllerAnimated(true);
    // Pops whatever is stacked above home. If a screen was presented, its dismissal is the
    // animated step and the pop beneath it is not; otherwise the pop is animated, so one animation
    // is asked for either way.
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->popToViewController(this, !presented);
}

void KRiPhoneHomeScreenController::currentPrinterTableViewSectionShouldShowController(
    KRCurrentPrinterTableViewSection *, const std::shared_ptr<ViewController> &controller)
{
    if (!controller)
        return;
    m_tableView->setUserInteractionEnabled(false);
    // Not stored in m_contentViewController: the section closes this screen through
    // currentPrinterTableViewSectionShouldDismissController, which pops a single screen.
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(controller, true);
}

void KRiPhoneHomeScreenController::currentPrinterTableViewSectionShouldDismissController(
    KRCurrentPrinterTableViewSection *)
{
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void KRiPhoneHomeScreenController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    reloadData();
}

void KRiPhoneHomeScreenController::tableViewSectionShouldDismissContentViewController(
    KRTableViewSection *, bool dismiss)
{
    // During a job the latest request wins, so a false one cancels an earlier true one. With no
    // job running, true acts at once and false does nothing.
    if (m_printJobProgressDidStart)
        m_shouldDismissViewControllerOnPrintJobFinish = dismiss;
    else if (dismiss)
        dismissContentViewController();
}

void KRiPhoneHomeScreenController::printJobProgressWillStart()
{
    m_printJobProgressDidStart = true;
}

void KRiPhoneHomeScreenController::printJobProgressDidFinish(const QVariantMap &userInfo)
{
    // A successful job closes the screen whatever the section asked; a failed one closes it only
    // if the section asked for that. A missing key reads as false, so it counts as a failure.
    if (userInfo.value(KRPrintJobProgressDidFinishNotificationSuccessKey).toBool()
        || m_shouldDismissViewControllerOnPrintJobFinish) {
        dismissContentViewController();
        m_shouldDismissViewControllerOnPrintJobFinish = false;
    }
    // From here on, a section's request to close is carried out at once again.
    m_printJobProgressDidStart = false;
}

void KRiPhoneHomeScreenController::OAuthCenterDidFinishAuthorization(KRSignInCenterBinding *)
{
    // Adds a bar item that was missing and refreshes the job count; items already there stay.
    setupBarButtonItems();
}

void KRiPhoneHomeScreenController::OAuthCenterRequiredVerificationCode(KRSignInCenterBinding *)
{
    setupBarButtonItems();
}

void KRiPhoneHomeScreenController::jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *)
{
    // A change during a transition or behind another screen is dropped, as the next viewDidAppear
    // reads the count afresh.
    if (m_canUpdateNavigationItems)
        updateNumberOfJobs();
}

void KRiPhoneHomeScreenController::jobNotificationsManagerAvailabilityDidChange(
    KRJobNotificationsManagerBinding *, bool)
{
    if (m_canUpdateNavigationItems)
        setupBarButtonItems();
}
