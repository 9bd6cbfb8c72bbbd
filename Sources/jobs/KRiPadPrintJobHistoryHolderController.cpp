/*
 * Gives the history holder a navigation bar of its own, with a Done item, and lays the detail view
 * out below it. The bar shows an item that this controller owns, so the item must live as long as
 * the bar refers to it.
 */
#include "KRiPadPrintJobHistoryHolderController.h"

#include "MPUIManager.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

using namespace platform::ui;

KRiPadPrintJobHistoryHolderController::~KRiPadPrintJobHistoryHolderController()
{
    // The bar must not outlive the item it shows.
    if (m_customNavigationBar)
        m_customNavigationBar->setItems({});
}

void KRiPadPrintJobHistoryHolderController::viewDidLoad()
{
    KRPrintJobHistoryHolderController::viewDidLoad();
    m_customNavigationItem = std::make_unique<NavigationItem>(title());
    m_customNavigationItem->setRightBarButtonItem(makeDoneItem());

    View *root = view();
    m_customNavigationBar = new NavigationBar(QRectF(0, 0, root->bounds().width(), NavigationBarHeight));
    m_customNavigationBar->setAutoresizingMask(FlexibleWidth);
    m_customNavigationBar->pushNavigationItem(m_customNavigationItem.get(), false);
    UIBuilderOrPlain(this)->setupNavigationBar(m_customNavigationBar);
    root->addSubview(m_customNavigationBar);

    // The detail view gives up the top 44 points: in a view 600 high it gets 556.
    if (const auto &detail = historyViewController())
        detail->view()->setFrame(root->bounds().adjusted(0, NavigationBarHeight, 0, 0));
}
