/*
 * Runs the pull-to-refresh cycle of a table. Pulling the table down switches the header between
 * its pull and release states, and letting go far enough enters loading and calls
 * pullToRefreshAction. stopPullToRefreshAnimated ends the cycle, restoring the insets and the
 * header after a delay. m_loading and m_isDragging decide which scroll callbacks act, and
 * viewDidLoad must have built the table and header first.
 */
#include "KRPullToRefreshTableViewController.h"
#include "KRInterfaceConditions.h"

#include "KRPullToRefreshView.h"
#include "MPUIBuilder.h"

#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"

#include <chrono>

using namespace platform::ui;

namespace {

QString localized(const char *key)
{
    return platform::Bundle::main().localizedString(QString::fromLatin1(key), QString(""));
}

} // namespace

KRPullToRefreshTableViewController::KRPullToRefreshTableViewController() = default;

KRPullToRefreshTableViewController::~KRPullToRefreshTableViewController()
{
    if (m_stopTimer)
        platform::Scheduler::current().cancel(m_stopTimer);
    // The guarded pointer is null if the table is already gone; a table still alive must not call
    // back into a destroyed controller.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
}

qreal KRPullToRefreshTableViewController::refreshHeaderHeight() const
{
    return isPad() ? 50 : 52;
}

void KRPullToRefreshTableViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_topOffset = isPad() && GBSystemVersion::version() >= 70000 ? 20 : 0;

    auto *table = new TableView(view()->bounds(), TableView::Style::Plain);
    table->setDelegate(this);
    table->setDataSource(this);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(table);
    if (auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupTableView(table);
    m_tableView = table;
    // An inset set by the builder counts into the offset, so this has to follow setupTableView: 20
    // and a top inset of 44 give 64.
    m_topOffset += table->contentInset().top();

    const qreal h = refreshHeaderHeight();
    // The header is part of the scrolled content and sits above its origin, out of sight until the
    // table is pulled. With h 52 and an offset of 0 it spans -52 to 0.
    auto *header = new KRPullToRefreshView(QRectF(0, -(h + m_topOffset), table->bounds().width(), h));
    header->setPullToRefreshString(localized("cPullToRefreshEllipsis"));
    header->setReleaseToRefreshString(localized("cReleaseToRefreshEllipsis"));
    header->setLoadingString(localized("cLoadingEllipsis"));
    header->setAutoresizingMask(FlexibleWidth);
    header->setHidden(!m_pullToRefreshFunctionalityEnabled);
    // The header starts in state 0, so this change fills in its text and arrow; the strings must
    // be set before it.
    header->setState(KRPullToRefreshPull);
    table->addSubview(header);
    m_refreshHeaderView = header;
}

void KRPullToRefreshTableViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    // Only an inset that is still zero is replaced, so one set by the builder or by a running
    // refresh survives a return to this screen.
    if (m_tableView && m_tableView->contentInset().isNull())
        m_tableView->setContentInset(EdgeInsets(0, m_topOffset, 0, 0));
}

void KRPullToRefreshTableViewController::scrollViewWillBeginDragging(ScrollView *)
{
    // A drag begun during loading isn't recorded, so scrollViewDidScroll won't take the header out
    // of its loading state.
    if (!m_loading && m_pullToRefreshFunctionalityEnabled)
        m_isDragging = true;
}

void KRPullToRefreshTableViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (!m_pullToRefreshFunctionalityEnabled || !m_tableView)
        return;
    const qreal h = refreshHeaderHeight();
    const qreal y = scrollView->contentOffset().y();
    if (m_loading) {
        // While the header is partly scrolled away the inset follows it: at y -30 the top inset
        // becomes 30.
        if (y > -h && y < 0)
            m_tableView->setContentInset(EdgeInsets(0, -y, 0, 0));
    } else if (m_isDragging && y < 0) {
        // During a drag the header sits directly above the rows, without m_topOffset;
        // updateAfterScroll moves it back to its resting place.
        m_refreshHeaderView->setFrame(QRectF(0, -h, m_tableView->bounds().width(), h));
        // setState ignores a repeated state, so this animates only on crossing the threshold: with
        // h 52, -40 means pull and -60 means release.
        m_refreshHeaderView->setState(y < -h ? KRPullToRefreshRelease : KRPullToRefreshPull, true);
    }
    updateBackgroundViewFrame();
}

void KRPullToRefreshTableViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (m_loading || !m_pullToRefreshFunctionalityEnabled)
        return;
    m_isDragging = false;
    if (scrollView->contentOffset().y() <= -refreshHeaderHeight()) {
        // Loading must begin before the action: an action that finishes at once and asks for the
        // stop would otherwise find m_loading false and be ignored.
        startLoadingAnimated(true);
        pullToRefreshAction();
    }
}

void KRPullToRefreshTableViewController::scrollViewDidEndDecelerating(ScrollView *)
{
    updateAfterScroll();
}

void KRPullToRefreshTableViewController::updateAfterScroll()
{
    // During loading the header has to stay where startLoadingAnimated put it.
    if (m_loading || !m_refreshHeaderView || !m_tableView)
        return;
    const qreal h = refreshHeaderHeight();
    m_refreshHeaderView->setFrame(QRectF(0, -(h + m_topOffset), m_tableView->bounds().width(), h));
}

void KRPullToRefreshTableViewController::startLoadingAnimated(bool animated)
{
    if (m_loading || !m_tableView)
        return;
    m_loading = true;
    const qreal h = refreshHeaderHeight();
    auto changes = [this, h] {
        m_refreshHeaderView->setFrame(QRectF(0, -h, m_tableView->bounds().width(), h));
        // Raising the top inset by h holds the rows down, so the header stays in view until
        // loading stops.
        m_tableView->setContentInset(EdgeInsets(0, h + m_topOffset, 0, 0));
    };
    if (animated)
        Animation::animate(0.3, changes);
    else
        changes();
    m_refreshHeaderView->setState(KRPullToRefreshLoading, animated);
}

void KRPullToRefreshTableViewController::stopPullToRefreshAnimated(bool animated)
{
    if (!m_loading)
        return;
    auto &scheduler = platform::Scheduler::current();
    // A second stop within the delay replaces the first: the half second starts again and the
    // latest animated value counts.
    if (m_stopTimer)
        scheduler.cancel(m_stopTimer);
    m_stopTimer = scheduler.schedule(std::chrono::milliseconds(500), this, [this, animated] {
        // The timer has fired, so its id is dropped before anything could try to cancel it.
        m_stopTimer = 0;
        stopLoadingAnimated(animated);
    });
}

void KRPullToRefreshTableViewController::stopLoadingAnimated(bool animated)
{
    if (!m_loading || !m_tableView)
        return;
    m_loading = false;
    const qreal h = refreshHeaderHeight();
    auto changes = [this, h] {
        m_tableView->setContentInset(EdgeInsets(0, m_topOffset, 0, 0));
        m_refreshHeaderView->setFrame(QRectF(0, -(h + m_topOffset), m_tableView->bounds().width(), h));
    };
    // The animation may end after the header has been destroyed, so the completion holds a guarded
    // pointer and does not use this object.
    QPointer<KRPullToRefreshView> header = m_refreshHeaderView;
    auto done = [header](bool) {
        if (header)
            header->setState(KRPullToRefreshPull);
    };
    if (animated) {
        Animation::animate(0.3, changes, done);
    } else {
        changes();
        done(true);
    }
}

void KRPullToRefreshTableViewController::setPullToRefreshFunctionalityEnabled(bool enabled)
{
    if (enabled == m_pullToRefreshFunctionalityEnabled)
        return;
    // A running refresh is ended first and without animation, so the insets are restored before
    // the header is hidden.
    if (!enabled && m_loading)
        stopLoadingAnimated(false);
    m_pullToRefreshFunctionalityEnabled = enabled;
    if (m_refreshHeaderView)
        m_refreshHeaderView->setHidden(!enabled);
    if (m_refreshBackgroundView)
        m_refreshBackgroundView->setHidden(!enabled);
}

void KRPullToRefreshTableViewController::setRefreshBackgroundView(View *background)
{
    // Passing the current view again must stop here, or the code below would delete the very view
    // it is about to keep.
    if (m_refreshBackgroundView == background)
        return;
    if (m_refreshBackgroundView) {
        m_refreshBackgroundView->removeFromSuperview();
        m_refreshBackgroundView->deleteLater();
    }
    m_refreshBackgroundView = background;
    if (!background || !m_tableView)
        return;
    // Index 0 puts the background behind the table's other subviews.
    m_tableView->insertSubview(background, 0);
    background->setHidden(!m_pullToRefreshFunctionalityEnabled);
    updateBackgroundViewFrame();
}

void KRPullToRefreshTableViewController::updateBackgroundViewFrame()
{
    if (!m_refreshBackgroundView || !m_refreshHeaderView || !m_tableView)
        return;
    const QRectF f = m_refreshHeaderView->frame();
    // The background covers at least the header and grows with the pull. A header 52 high and an
    // offset of -80 give u 80, so the frame runs from -80 to 1, one point past the content's top.
    const qreal u = std::max(f.height(), -m_tableView->contentOffset().y());
    m_refreshBackgroundView->setFrame(QRectF(f.x(), -u, f.width(), u + 1));
}
