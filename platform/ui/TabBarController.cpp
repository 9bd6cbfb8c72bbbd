/*
 * Keeps a list of child controllers and shows the view of one of them above a tab bar. Taps, index
 * changes and new controller lists all end in show(), which updates the bar, swaps the views and
 * passes on the appearance calls in pairs. The choice can be made before the view exists: it is
 * remembered, and loadView puts it on screen later.
 */
#include "TabBarController.h"

#include "TabBarItem.h"
#include "platform/Device.h"

namespace platform::ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController()
{
    // The bar lets go of the tab items before m_controllers is released.
    if (m_tabBar)
        m_tabBar->setItems({});
}

void TabBarController::loadView()
{
    auto *root = new View(QRectF(QPointF(), Device::current().mainScreenSize()));
    root->setBackgroundColor(Qt::white);
    // Has to come before contentFrame() below, which asks for view() and needs the root to be set.
    setView(root);
    m_tabBar = new TabBar(QRectF(0, root->frame().height() - TabBar::Height, root->frame().width(), TabBar::Height));
    m_tabBar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    m_tabBar->setDelegate(this);
    root->addSubview(m_tabBar);
    std::vector<TabBarItem *> items;
    for (const auto &c : m_controllers)
        items.push_back(c->tabBarItem());
    m_tabBar->setItems(items);
    if (ViewController *selected = selectedViewController())
        m_tabBar->setSelectedItem(selected->tabBarItem());
    // A controller chosen before the view was loaded is put in place now, at the bottom of the
    // stack so that the bar stays on top.
    if (m_shown) {
        m_shown->view()->setFrame(contentFrame());
        root->insertSubview(m_shown->view(), 0);
    }
}

TabBar *TabBarController::tabBar()
{
    // Called for its effect: loading the view is what creates the bar.
    view();
    return m_tabBar;
}

QRectF TabBarController::contentFrame()
{
    const QRectF b = view()->bounds();
    return QRectF(b.left(), b.top(), b.width(), std::max<qreal>(0, b.height() - TabBar::Height));
}

void TabBarController::viewDidLayoutSubviews()
{
    if (m_shown && m_shown->isViewLoaded())
        m_shown->view()->setFrame(contentFrame());
}

void TabBarController::setViewControllers(const std::vector<Ptr> &controllers, bool)
{
    // Controllers found in both lists are not taken out, so only those that really leave are told
    // so.
    for (const auto &old : m_controllers)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    m_controllers.clear();
    for (const auto &c : controllers) {
        if (!c)
            continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
        m_controllers.push_back(c);
    }
    if (m_tabBar) {
        std::vector<TabBarItem *> items;
        for (const auto &c : m_controllers)
            items.push_back(c->tabBarItem());
        m_tabBar->setItems(items);
    }
    // Keeps the old index if it still fits. Index 3 with two controllers becomes 1, -1 becomes 0,
    // and an empty list gives -1.
    show(m_controllers.empty() ? -1 : std::clamp(m_selected, 0, int(m_controllers.size()) - 1));
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < int(m_controllers.size()) ? m_controllers[m_selected].get() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(m_controllers.size()))
        return;
    show(index);
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    for (int i = 0; i < int(m_controllers.size()); ++i)
        if (m_controllers[i].get() == controller)
            show(i);
}

void TabBarController::show(int index)
{
    m_selected = index;
    Ptr to = index >= 0 ? m_controllers[index] : nullptr;
    // Done before the early return, so the highlight is right even if the shown controller stays
    // the same.
    if (m_tabBar)
        m_tabBar->setSelectedItem(to ? to->tabBarItem() : nullptr);
    if (to == m_shown)
        return;
    Ptr from = m_shown;
    // Recorded before the check for a loaded view, because loadView reads it.
    m_shown = to;
    if (!isViewLoaded())
        return;
    // Children get appearance calls only while this controller is itself fully on screen;
    // otherwise its own transitions bring them later.
    const bool onScreen = appearanceState() == AppearanceState::Appeared;
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    // Asks whether the view is loaded so that a controller on its way out does not build a view
    // just to remove it.
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    if (to) {
        to->view()->setFrame(contentFrame());
        to->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->insertSubviewBelow(to->view(), m_tabBar);
    }
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
}

void TabBarController::tabBarDidSelectItem(TabBar *, TabBarItem *item)
{
    for (int i = 0; i < int(m_controllers.size()); ++i) {
        ViewController *c = m_controllers[i].get();
        if (c->tabBarItem() != item)
            continue;
        // The delegate may give no answer, which does not equal false and so lets the switch go
        // ahead.
        if (m_delegate && m_delegate->tabBarControllerShouldSelectViewController(this, c) == false) {
            // The bar has already highlighted the tapped item, so a refusal has to put the
            // highlight back.
            m_tabBar->setSelectedItem(selectedViewController() ? selectedViewController()->tabBarItem() : nullptr);
            return;
        }
        show(i);
        if (m_delegate)
            m_delegate->tabBarControllerDidSelectViewController(this, c);
        return;
    }
}

void TabBarController::viewWillAppear(bool animated)
{
    // Begins here and ends in viewDidAppear, so the child goes through the same two steps as its
    // parent.
    if (m_shown)
        m_shown->beginAppearanceTransition(true, animated);
}

void TabBarController::viewDidAppear(bool)
{
    if (m_shown)
        m_shown->endAppearanceTransition();
}

void TabBarController::viewWillDisappear(bool animated)
{
    if (m_shown)
        m_shown->beginAppearanceTransition(false, animated);
}

void TabBarController::viewDidDisappear(bool)
{
    if (m_shown)
        m_shown->endAppearanceTransition();
}

} // namespace platform::ui
