#pragma once

#include "KRActivationManagerViewController.h"
#include "KRPageControl.h"
#include "KRWelcomeScreenController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

class KRWelcomeBaseViewController;

// The phone welcome flow: the pages of "WelcomeScreenData" side by side in a paging scroll view,
// all loaded with the flow's view, under the flow's title and above the page dots and buttons.
class KRiPhoneWelcomeScreenController : public KRWelcomeScreenController,
                                        public KRWelcomeViewControllerDelegate,
                                        public platform::ui::ScrollViewDelegate
{
    Q_OBJECT

public:
    KRiPhoneWelcomeScreenController();
    ~KRiPhoneWelcomeScreenController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The page list, read once: entries marked first-launch-only are left out once the flow was
    // finished, and names of no page class are left out.
    QStringList welcomeViewControllersClasses() override;

    void changePage();
    void skipWelcomeScreens();
    void updateForScrollViewContentOffset();
    void loadScrollViews();
    void setupSkipButtonTitle();

    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView *scrollView) override;

    void welcomeViewControllerRequiresToLockScreen(platform::ui::ViewController *page) override;
    void welcomeViewControllerRequiresToUnLockScreen(platform::ui::ViewController *page) override;
    void welcomeViewControllerRequiresWelcomeScreenDismissal(platform::ui::ViewController *page) override;

    platform::ui::ScrollView *scrollView() const { return m_scrollView; }
    platform::ui::View *holderView() const { return m_holderView; }
    const std::vector<std::shared_ptr<KRWelcomeBaseViewController>> &viewControllers() const
    {
        return m_viewControllers;
    }
    int currentPage() const { return m_currentPage; }
    bool pageControlUsed() const { return m_pageControlUsed; }
    KRPageControl *pageControl() const { return m_pageControl; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::View *statusBarBackground() const { return m_statusBarBackground; }

protected:
    // The contents of "WelcomeScreenData": a list of page entries.
    virtual QVariant welcomeScreenData() const;
    platform::ui::View *interactionView() override { return m_holderView; }
    void closeFlow() override;
    void endWhenSignInCloses(KRActivationManagerViewController *controller) override;

private:
    QPointer<platform::ui::ScrollView> m_scrollView;
    QPointer<platform::ui::View> m_holderView;
    std::vector<std::shared_ptr<KRWelcomeBaseViewController>> m_viewControllers;
    std::optional<QStringList> m_welcomeViewControllersClasses;
    int m_currentPage = 0;
    bool m_pageControlUsed = false;
    QPointer<KRPageControl> m_pageControl;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::View> m_statusBarBackground;
};
