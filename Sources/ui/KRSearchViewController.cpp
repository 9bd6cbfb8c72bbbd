/*
 * Runs a search screen, a bar above a table, that is laid over a view of another screen.
 * presentInView and dismissAnimated put its view in and take it out, calling the appearance
 * methods by hand, in pairs. The bar's events come in through its delegate calls, are turned into
 * table reloads and focus changes, and go on to the screen's own delegate.
 */
#include "KRSearchViewController.h"

#include "MPUIManager.h"

#include "platform/ui/Animation.h"

#include <QtCore/QPointer>

using platform::ui::Animation;

KRSearchViewController::KRSearchViewController() = default;

// The bar and the table exist only once the view has been loaded, hence the checks; both refer
// back to this controller and are released from it here.
KRSearchViewController::~KRSearchViewController()
{
    if (m_searchBar)
        m_searchBar->setDelegate(nullptr);
    if (m_tableView) {
        m_tableView->setDelegate(static_cast<platform::ui::TableViewDelegate *>(nullptr));
        m_tableView->setDataSource(nullptr);
    }
}

KRSearchBar *KRSearchViewController::makeSearchBar(const QRectF &frame) const
{
    return new KRSearchBar(frame);
}

KRSearchBar *KRSearchViewController::searchBar()
{
    // Called for its effect: loading the view is what creates the bar.
    view();
    return m_searchBar;
}

platform::ui::TableView *KRSearchViewController::tableView()
{
    view();
    return m_tableView;
}

void KRSearchViewController::setSearchPlaceholder(const QString &placeholder)
{
    // Kept as well, because the bar may not exist yet; loadView applies it then.
    m_searchPlaceholder = placeholder;
    if (m_searchBar)
        m_searchBar->setPlaceholder(placeholder);
}

QString KRSearchViewController::searchString()
{
    return searchBar()->text();
}

QRectF KRSearchViewController::searchBarFrame()
{
    // Starts 1 above the view's top, so the bar ends at 45 and the table begins there. In a view
    // 480 high the table gets 435.
    return QRectF(0, -1, view()->bounds().width(), 46);
}

QRectF KRSearchViewController::contentFrame()
{
    const qreal top = searchBarFrame().bottom();
    // Down to the view's own bottom: its frame's bottom would reach past it once the view is moved.
    return QRectF(0, top, view()->bounds().width(), view()->bounds().bottom() - top);
}

void KRSearchViewController::loadView()
{
    // A plain view: the screen lives inside another screen's view, not as a KRView root.
    ViewController::loadView();
    platform::ui::View *root = view();
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);

    m_tableView = new platform::ui::TableView(contentFrame());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(static_cast<platform::ui::TableViewDelegate *>(this));
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    if (auto builder = UIBuilder(this))
        builder->setupTableView(m_tableView);
    root->addSubview(m_tableView);

    // The bar gets no delegate yet; presentInView sets it.
    m_searchBar = makeSearchBar(searchBarFrame());
    m_searchBar->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_searchBar->setPlaceholder(m_searchPlaceholder);
    root->addSubview(m_searchBar);
}

void KRSearchViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    m_tableView->reloadData();
}

void KRSearchViewController::presentInView(platform::ui::View *container, const QRectF &frame, bool animated)
{
    platform::ui::View *root = view();
    // A screen that is already in some view is left as it is, so a repeated call neither moves it
    // nor clears the text.
    if (!container || root->superview())
        return;
    root->setFrame(frame);
    viewWillAppear(false);
    container->addSubview(root);
    viewDidAppear(false);
    if (animated) {
        root->setAlpha(0);
        Animation::animate(Animation::DefaultDuration, [root] { root->setAlpha(1); });
    } else {
        // An animated dismissal leaves the alpha at 0, so it has to be restored even without a
        // fade.
        root->setAlpha(1);
    }
    m_searchBar->setText(QString());
    // Set before the bar takes the focus, so that the editing calls which follow already reach
    // this controller.
    m_searchBar->setDelegate(this);
    m_searchBar->becomeFirstResponder();
    m_searchBar->setShowsCancelButton(true, animated);
}

void KRSearchViewController::presentInView(platform::ui::View *container, bool animated)
{
    if (container)
        presentInView(container, container->bounds(), animated);
}

void KRSearchViewController::dismissAnimated(bool animated)
{
    if (!isViewLoaded() || !view()->superview())
        return;
    if (!animated) {
        removeFromSuperview();
        return;
    }
    m_searchBar->resignFirstResponder();
    m_searchBar->setShowsCancelButton(false, true);
    platform::ui::View *root = view();
    // The controller may be deleted during the fade; the completion then does nothing.
    QPointer<KRSearchViewController> guard(this);
    Animation::animate(
        Animation::DefaultDuration, [root] { root->setAlpha(0); },
        [guard](bool) {
            if (guard)
                guard->removeFromSuperview();
        });
}

void KRSearchViewController::removeFromSuperview()
{
    // Checked again because the view may have been taken out while the fade was running; the
    // disappearance calls are then not sent twice.
    if (!isViewLoaded() || !view()->superview())
        return;
    viewWillDisappear(false);
    view()->removeFromSuperview();
    viewDidDisappear(false);
}

void KRSearchViewController::notifyDelegateDidCancel()
{
    if (m_delegate)
        m_delegate->searchViewControllerDidCancel(this);
}

void KRSearchViewController::notifyDelegateDidSearch()
{
    if (m_delegate)
        m_delegate->searchViewControllerDidSearch(this);
}

void KRSearchViewController::notifyDelegateDidRefresh()
{
    if (m_delegate)
        m_delegate->searchViewControllerDidRefresh(this);
}

void KRSearchViewController::notifyDelegateDidChangeSearchString(const QString &string)
{
    if (m_delegate)
        m_delegate->searchViewControllerDidChangeSearchString(this, string);
}

void KRSearchViewController::scrollViewWillBeginDragging(platform::ui::ScrollView *)
{
    m_searchBar->resignFirstResponder();
}

void KRSearchViewController::searchBarTextDidChange(KRSearchBar *, const QString &text)
{
    m_tableView->reloadData();
    // During an edit the field has not changed yet, so the new string is passed along;
    // searchString() would still give the old one.
    notifyDelegateDidChangeSearchString(text);
}

void KRSearchViewController::searchBarSearchButtonClicked(KRSearchBar *)
{
    m_searchBar->resignFirstResponder();
    // An empty search only drops the focus.
    if (!searchString().isEmpty())
        notifyDelegateDidSearch();
}

void KRSearchViewController::searchBarCancelButtonClicked(KRSearchBar *)
{
    m_searchBar->resignFirstResponder();
    // Reports an empty search string before the cancellation, without touching the field's text,
    // which the next presentInView clears. The screen is not dismissed here; that is left to the
    // delegate.
    searchBarTextDidChange(m_searchBar, QString(""));
    notifyDelegateDidCancel();
}
