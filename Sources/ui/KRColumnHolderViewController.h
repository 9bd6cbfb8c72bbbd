#pragma once

#include "KRContainerViewController.h"
#include "ViewControllerFinderAdditions.h"

#include <QtCore/QPointer>

#include "KRNavigationBar.h"

// Wraps one controller for use as a column: a bottom bar with its custom navigation item, and
// a top bar with its custom top navigation item that can be shown and hidden.
class KRColumnHolderViewController : public KRContainerViewController, public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    static constexpr double BarHeight = 50.0;

    explicit KRColumnHolderViewController(const Ptr &viewController);
    ~KRColumnHolderViewController() override;

    platform::ui::ViewController *viewController() const;
    KRNavigationBar *bar() const { return m_bar; }
    KRNavigationBar *topBar() const { return m_topBar; }
    bool isTopBarHidden() const { return m_topBarHidden; }
    void setTopBarHidden(bool hidden) { setTopBarHidden(hidden, false); }
    void setTopBarHidden(bool hidden, bool animated);
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }

    double controllerWidthInColumn() override;
    // The wrapped controller follows the columns' scrolling as if it were the column.
    void columnViewControllerDidChangeOffset() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

private:
    QRectF topBarFrame() const;
    void showTopBar(bool animated);
    void hideTopBar(bool animated);

    QPointer<KRNavigationBar> m_bar;
    QPointer<KRNavigationBar> m_topBar;
    bool m_topBarHidden = true;
    bool m_fullScreen = false;
};
