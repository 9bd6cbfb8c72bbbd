/*
 * Builds a table inside a container view, styles it and keeps the navigation bar and appearance
 * flags in step with the screen's life. loadView creates the table, and setupTableView then styles
 * and places it, first from viewDidLoad and again on each viewWillAppear. Grouped tables on newer
 * systems are narrower than their container, which affects clipping, the scroll indicator and the
 * frame. Dismissal tries the full-screen presentation before the base class.
 */
#include "KRTableViewController.h"

#include "KRViewController.h"
#include "MPUIManager.h"
#include "ViewControllerFinderAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/NavigationController.h"

#include <QtCore/QPointer>

using platform::ui::EdgeInsets;
using platform::ui::TableView;

namespace {

bool groupedOnModernSystem(int style)
{
    return style == 1 && GBSystemVersion::version() >= 70000;
}

} // namespace

KRTableViewController::KRTableViewController(int style)
    : TableViewController(style == 1 ? TableView::Style::Grouped : TableView::Style::Plain)
    , KRFullScreenPresentationHost(this)
    , m_style(style)
{
    setContentSizeForViewInPopover(QSizeF(320, 420));
}

KRTableViewController::~KRTableViewController()
{
    // The table may already be gone, in which case the QPointer is null. If it lives on, it must
    // not keep calling a destroyed controller as delegate or data source.
    if (m_internalTableView) {
        m_internalTableView->setDelegate(static_cast<platform::ui::TableViewDelegate *>(nullptr));
        m_internalTableView->setDataSource(nullptr);
    }
}

TableView *KRTableViewController::tableView()
{
    // The table exists only once loadView has run, so asking for it early loads the view first.
    if (!isViewLoaded())
        view();
    return m_internalTableView;
}

void KRTableViewController::loadView()
{
    auto *container = new platform::ui::View(QRectF(0, 0, 320, 460));
    auto *table = new KRTableView(container->frame(), m_style == 1 ? TableView::Style::Grouped : TableView::Style::Plain);
    table->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    table->setDelegate(static_cast<platform::ui::TableViewDelegate *>(this));
    table->setDataSource(this);
    if (groupedOnModernSystem(m_style)) {
        // The indicator stays at the screen's edge, outside the inset table.
        table->setScrollIndicatorInsets(EdgeInsets(0, 0, -table->cellOffset(), 0));
        // The indicator is pushed outside the table's bounds, by 9 on a phone or 30 on a tablet,
        // so the table must not clip it; the container does the clipping instead.
        table->setClipsToBounds(false);
        container->setClipsToBounds(true);
    }
    container->addSubview(table);
    m_internalTableView = table;
    setView(container);
}

void KRTableViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setupTableView();
}

// Runs repeatedly, so overrides must tolerate being called again on a table that is already set
// up.
void KRTableViewController::setupTableView()
{
    if (!m_internalTableView)
        return;
    if (auto builder = UIBuilder(this)) {
        builder->setupTableView(m_internalTableView);
        builder->setupHolderView(view());
    }
    if (groupedOnModernSystem(m_style)) {
        const qreal offset = m_internalTableView->cellOffset();
        // Computed from the container's bounds and not from the table's present frame, so repeated
        // calls do not add up: a width of 320 with offset 9 gives x 9, width 302 each time.
        m_internalTableView->setFrame(view()->bounds().adjusted(offset, 0, -offset, 0));
    }
}

void KRTableViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // The button's callback can be called after the controller is deleted; the QPointer then reads
    // null and the tap does nothing.
    QPointer<KRTableViewController> guard(this);
    KRBaseControllerAppearance::setupCloseButton(this, shouldSetupCloseButton(), closeButtonSide(), [guard] {
        if (guard)
            guard->close();
    });
    ViewControllerUIAdditions::setupBackButtonItem(this);
    KRBaseControllerAppearance::setupNavigationBar(this);
    // Inside a column container the table clears the status bar that runs over the columns.
    if (GBSystemVersion::version() >= 70000 && ViewControllerFinderAdditions::columnViewController(this))
        if (platform::ui::TableView *table = tableView(); table && table->contentInset().isNull())
            table->setContentInset(platform::ui::EdgeInsets(0, 20, 0, 0));
    m_viewAppearanceState[KRViewWillAppear] = true;
    m_viewAppearanceState[KRViewWillDisappear] = false;
    // Comes after the flags are updated, so an override of setupTableView already sees the screen
    // as about to appear.
    setupTableView();
}

void KRTableViewController::viewDidAppear(bool animated)
{
    TableViewController::viewDidAppear(animated);
    KRBaseControllerAppearance::setupNavigationBar(this);
    m_viewAppearanceState[KRViewDidAppear] = true;
    m_viewAppearanceState[KRViewDidDisappear] = false;
}

// Only the "will" pair changes here. Until viewDidDisappear runs, KRViewDidAppear stays true
// beside KRViewWillDisappear, which marks a screen on its way out.
void KRTableViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    m_viewAppearanceState[KRViewWillDisappear] = true;
    m_viewAppearanceState[KRViewWillAppear] = false;
}

void KRTableViewController::viewDidDisappear(bool animated)
{
    TableViewController::viewDidDisappear(animated);
    m_viewAppearanceState[KRViewDidDisappear] = true;
    m_viewAppearanceState[KRViewDidAppear] = false;
}

unsigned KRTableViewController::supportedInterfaceOrientations() const
{
    return MPUIBuilder::isTablet() ? 30 : 2;
}

bool KRTableViewController::shouldAutorotate() const
{
    return MPUIBuilder::isTablet();
}

bool KRTableViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == 1 || MPUIBuilder::isTablet();
}

void KRTableViewController::willAnimateRotationToInterfaceOrientation(int orientation, double)
{
    if (!MPUIBuilder::isTablet())
        ViewControllerUIAdditions::updateBarButtonItemsForUIOrientation(this, orientation);
}

void KRTableViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // The completion is passed without a move because the fallback below still needs it when this
    // returns false.
    if (dismissThroughFullScreen(animated, completion))
        return;
    TableViewController::dismissViewControllerAnimated(animated, std::move(completion));
}

void KRTableViewController::close()
{
    // The dismissal is asked of the modal parent; without one, close does nothing.
    if (platform::ui::ViewController *parent = ViewControllerUIAdditions::modalParentViewController(this))
        parent->dismissViewControllerAnimated(true);
}

KRNavigationItem *KRTableViewController::customNavigationItem()
{
    // Made on the first call with the title of that moment; this method does not copy later title
    // changes into it.
    if (!m_customNavigationItem)
        m_customNavigationItem = std::make_unique<KRNavigationItem>(title());
    return m_customNavigationItem.get();
}
