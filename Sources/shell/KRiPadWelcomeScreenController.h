/*
 * Declares the controller that serves the welcome pager as data source and delegate, and the page
 * in front as its delegate. Pages are made when the pager asks for them, and the pager's reports
 * keep the dots, the skip button and the current page in step. The views are made in viewDidLoad
 * and connected in viewWillAppear, so the view has to be loaded before the methods that use the
 * pager without a check.
 */
#pragma once

#include "KRActivationManagerViewController.h"
#include "KRPageControl.h"
#include "KRViewControllersScrollView.h"
#include "KRWelcomeScreenController.h"

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

class KRiPadWelcomeBaseViewController;

// The tablet welcome flow: two pages loaded on demand by a pager that keeps the page's width,
// the page dots below it and the buttons below them; it turns with the device.
class KRiPadWelcomeScreenController : public KRWelcomeScreenController,
                                      public KRViewControllersScrollViewDataSource,
                                      public KRViewControllersScrollViewDelegate,
                                      public KRWelcomeViewControllerDelegate
{
    Q_OBJECT

public:
    KRiPadWelcomeScreenController();
    ~KRiPadWelcomeScreenController() override;

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    void viewWillAppear(bool animated) override;
    // Also runs after every rotation, as the view takes its new size.
    void layoutViews() override;

    // A borrowed pointer, null while no loaded page is current; it may go stale once
    // setCurrentController takes another page.
    KRiPadWelcomeBaseViewController *currentController() const { return m_currentController.get(); }
    void setCurrentController(const std::shared_ptr<KRiPadWelcomeBaseViewController> &controller);
    void dismiss();
    QStringList welcomeViewControllersClasses() override;
    void pageControllDidChangePage();
    void updateForScrollViewContentOffset();
    void skipButtonTapped();

    unsigned numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *view) override;
    std::shared_ptr<platform::ui::ViewController> viewControllerForPageAtIndex(
        unsigned index, KRViewControllersScrollView *view) override;
    void viewControllersScrollViewDidChangeCurrentPageIndex(KRViewControllersScrollView *view) override;
    void viewControllersScrollViewDidChangeContentOffset(KRViewControllersScrollView *view, const QPointF &) override;

    void welcomeViewControllerRequiresToLockScreen(platform::ui::ViewController *page) override;
    void welcomeViewControllerRequiresToUnLockScreen(platform::ui::ViewController *page) override;
    void welcomeViewControllerRequiresWelcomeScreenDismissal(platform::ui::ViewController *page) override;

    KRViewControllersScrollView *scrollView() const { return m_scrollView; }
    KRPageControl *pageControl() const { return m_pageControl; }

protected:
    void closeFlow() override { close(); }
    void endWhenSignInCloses(KRActivationManagerViewController *controller) override;

private:
    QRectF scrollViewFrame();

    QPointer<KRViewControllersScrollView> m_scrollView;
    QPointer<KRPageControl> m_pageControl;
    // The handle from addTarget, or -1 while there is none. viewWillAppear tests it so that a
    // second appearance does not make one tap count twice.
    int m_pageControlTarget = -1;
    // Shared ownership keeps the page valid until setCurrentController replaces it, even if the
    // pager drops it earlier.
    std::shared_ptr<KRiPadWelcomeBaseViewController> m_currentController;
};
