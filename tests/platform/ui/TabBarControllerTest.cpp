/*
 * Checks how a tap on a tab bar item changes the shown controller, and how a delegate can forbid
 * it. The controllers write their appearing and disappearing into one shared list, so the order
 * between them can be compared, while the delegate refuses one chosen controller and counts the
 * selections that went through.
 */
#include "UITestFixture.h"

#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

class Named : public ViewController
{
public:
    Named(const QString &name, QStringList *log)
        : m_log(log)
    {
        setTitle(name);
    }
    void viewDidAppear(bool) override { m_log->append(title() + QStringLiteral(":didAppear")); }
    void viewDidDisappear(bool) override { m_log->append(title() + QStringLiteral(":didDisappear")); }

private:
    QStringList *m_log;
};

class TabBarControllerGate : public TabBarControllerDelegate
{
public:
    ViewController *refused = nullptr;
    int selections = 0;
    // Gives a definite yes or no for each controller; with nothing set as refused, every real
    // controller may be selected.
    std::optional<bool> tabBarControllerShouldSelectViewController(TabBarController *, ViewController *vc) override
    {
        return vc != refused;
    }
    void tabBarControllerDidSelectViewController(TabBarController *, ViewController *) override { ++selections; }
};

class TabBarControllerTest : public UITest
{
};

} // namespace

TEST_F(TabBarControllerTest, TapOnAnItemSwitchesTheShownController)
{
    QStringList log;
    auto first = std::make_shared<Named>(QStringLiteral("Home"), &log);
    auto second = std::make_shared<Named>(QStringLiteral("Jobs"), &log);
    auto third = std::make_shared<Named>(QStringLiteral("Settings"), &log);
    auto tabs = std::make_shared<TabBarController>();
    TabBarControllerGate gate;
    gate.refused = third.get();
    tabs->setDelegate(&gate);
    tabs->setViewControllers({ first, second, third });
    window->setRootViewController(tabs);
    EXPECT_EQ(log, QStringList({ "Home:didAppear" }));
    EXPECT_EQ(second->tabBarController(), tabs.get());

    TabBar *bar = tabs->tabBar();
    // The rectangle is in the bar's own coordinates, while taps take window points, hence the
    // conversion to a null view.
    const QRectF item = bar->rectForItem(1);
    testsupport::tap(*window, bar->convertPointToView(item.center(), nullptr));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(log, QStringList({ "Home:didAppear", "Home:didDisappear", "Jobs:didAppear" }));
    EXPECT_EQ(bar->selectedItem(), second->tabBarItem());

    // The refused tab: index and highlighted item stay on Jobs, and the count stays at the 1 from
    // the earlier tap.
    testsupport::tap(*window, bar->convertPointToView(bar->rectForItem(2).center(), nullptr));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(bar->selectedItem(), second->tabBarItem());
    EXPECT_EQ(gate.selections, 1);
}
