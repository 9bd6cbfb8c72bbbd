/*
 * Ties a grid screen's life cycle to the shared styling helpers. Loading lets the class's builder
 * style the grid, each appearance sets up the buttons and the navigation bar, and each layout pass
 * checks the grid against the status bar. The four appearance methods call the base first and then
 * mark their phase. Rotation answers depend on whether the device is a tablet.
 */
#include "KRCollectionViewController.h"

#include "KRViewController.h"
#include "MPUIManager.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"

#include <QtCore/QPointer>

#include <algorithm>

KRCollectionViewController::KRCollectionViewController() = default;
KRCollectionViewController::~KRCollectionViewController() = default;

void KRCollectionViewController::viewDidLoad()
{
    CollectionViewController::viewDidLoad();
    // A class without a builder keeps the grid as the base made it.
    if (auto builder = UIBuilder(this))
        builder->setupCollectionView(collectionView());
}

void KRCollectionViewController::viewWillAppear(bool animated)
{
    CollectionViewController::viewWillAppear(animated);
    // The button may keep the block longer than the screen lives, so the block holds a guarded
    // pointer and does nothing once the screen is gone.
    QPointer<KRCollectionViewController> guard(this);
    KRBaseControllerAppearance::setupCloseButton(this, shouldSetupCloseButton(), closeButtonSide(), [guard] {
        if (guard)
            guard->close();
    });
    ViewControllerUIAdditions::setupBackButtonItem(this);
    KRBaseControllerAppearance::setupNavigationBar(this);
    m_viewAppearanceState[KRViewWillAppear] = true;
}

void KRCollectionViewController::viewDidAppear(bool animated)
{
    CollectionViewController::viewDidAppear(animated);
    // Done in both appearance phases, so it must bear being repeated on the same controller.
    KRBaseControllerAppearance::setupNavigationBar(this);
    m_viewAppearanceState[KRViewDidAppear] = true;
}

void KRCollectionViewController::viewWillDisappear(bool animated)
{
    CollectionViewController::viewWillDisappear(animated);
    m_viewAppearanceState[KRViewWillDisappear] = true;
}

void KRCollectionViewController::viewDidDisappear(bool animated)
{
    CollectionViewController::viewDidDisappear(animated);
    m_viewAppearanceState[KRViewDidDisappear] = true;
}

void KRCollectionViewController::viewDidLayoutSubviews()
{
    CollectionViewController::viewDidLayoutSubviews();
    statusBarIntersectionAvoidIfNeeded();
}

void KRCollectionViewController::statusBarIntersectionAvoidIfNeeded()
{
    if (!MPUIBuilder::isTablet() || GBSystemVersion::version() < 70000)
        return;
    platform::ui::CollectionView *grid = collectionView();
    // Outside a window there is no position to compare with the status bar; a later layout pass
    // tries again.
    if (!grid || !grid->window())
        return;
    const QRectF inWindow = grid->convertRectToView(grid->bounds(), nullptr);
    const QRectF overlap = platform::ui::Application::shared().statusBarFrame().intersected(inWindow);
    // Without an overlap the method returns and leaves an inset set earlier in place.
    if (overlap.isEmpty())
        return;
    // The shorter side is taken as the bar's thickness, whichever way its frame lies: overlaps of
    // 768 by 20 and of 20 by 768 both give 20. The other three insets become 0, replacing what was
    // set before.
    grid->setContentInset(platform::ui::EdgeInsets(0, std::min(overlap.width(), overlap.height()), 0, 0));
}

unsigned KRCollectionViewController::supportedInterfaceOrientations() const
{
    // A bit mask: 30 is 2 + 4 + 8 + 16, so a tablet allows the phone's single orientation and
    // three more.
    return MPUIBuilder::isTablet() ? 30 : 2;
}

bool KRCollectionViewController::shouldAutorotate() const
{
    return MPUIBuilder::isTablet();
}

bool KRCollectionViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // Orientation 1 is accepted on every device, any other only on a tablet.
    return orientation == 1 || MPUIBuilder::isTablet();
}

void KRCollectionViewController::willAnimateRotationToInterfaceOrientation(int orientation, double)
{
    if (!MPUIBuilder::isTablet())
        ViewControllerUIAdditions::updateBarButtonItemsForUIOrientation(this, orientation);
}

void KRCollectionViewController::close()
{
    // A screen that was not presented modally has no such parent, and closing it does nothing.
    if (platform::ui::ViewController *parent = ViewControllerUIAdditions::modalParentViewController(this))
        parent->dismissViewControllerAnimated(true);
}

KRNavigationItem *KRCollectionViewController::customNavigationItem()
{
    // Made on first request with the title of that moment; a later title change is not copied
    // here. The controller keeps ownership, so the returned pointer is good only while it lives.
    if (!m_customNavigationItem)
        m_customNavigationItem = std::make_unique<KRNavigationItem>(title());
    return m_customNavigationItem.get();
}
