/*
 * Declares a container that shares ownership of its child controllers and borrows its delegate. It
 * listens to its own bar through a private base, so callers cannot use it as a bar delegate.
 */
#pragma once

#include "TabBar.h"
#include "ViewController.h"

namespace platform::ui {

class TabBarController;

class TabBarControllerDelegate
{
public:
    virtual ~TabBarControllerDelegate() = default;
    // No value means no opinion, and the switch goes ahead; only an explicit false stops it.
    virtual std::optional<bool> tabBarControllerShouldSelectViewController(TabBarController *, ViewController *)
    {
        return std::nullopt;
    }
    // Sent after a tap has switched controllers, not after a change made from code.
    virtual void tabBarControllerDidSelectViewController(TabBarController *, ViewController *) { }
};

// Shows one of its controllers above a tab bar; the appearance calls go to the selected one.
class TabBarController : public ViewController, private TabBarDelegate
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<ViewController>;

    TabBarController();
    ~TabBarController() override;

    const std::vector<Ptr> &viewControllers() const { return m_controllers; }
    void setViewControllers(const std::vector<Ptr> &controllers, bool animated = false);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller);
    TabBar *tabBar();
    TabBarControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(TabBarControllerDelegate *delegate) { m_delegate = delegate; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // The controller forwards these calls to the shown child itself; forwarding them automatically
    // as well would deliver them twice.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

private:
    void tabBarDidSelectItem(TabBar *bar, TabBarItem *item) override;
    void show(int index);
    QRectF contentFrame();

    std::vector<Ptr> m_controllers;
    int m_selected = -1;
    // The controller whose view is in place. It is kept apart from m_selected so that show() can
    // tell whether anything changes.
    Ptr m_shown;
    // Null until loadView runs; tabBar() loads the view first.
    TabBar *m_tabBar = nullptr;
    TabBarControllerDelegate *m_delegate = nullptr;
};

} // namespace platform::ui
