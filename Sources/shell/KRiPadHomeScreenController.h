#pragma once

#include "KRGadget.h"
#include "KRHomeScreenControllerBase.h"
#include "platform/ui/ScrollView.h"

#include <memory>

class KRColumnViewController;
class KRGadgetsHolder;
class KRMainGadgetsHolder;

// The tablet home screen: two pages side by side in a scroll view that only the program scrolls.
// The home page shows the gadgets large; the content page shows them as icons in a sidebar beside
// the screen of the chosen source. Tapping a source on the home page opens it on the content
// page; a swipe on the sidebar goes back.
class KRiPadHomeScreenController : public KRHomeScreenControllerBase,
                                   public KRGadgetDelegate,
                                   public platform::ui::ScrollViewDelegate
{
    Q_OBJECT

public:
    static constexpr int DelayedUnselectMilliseconds = 500;

    KRiPadHomeScreenController();
    ~KRiPadHomeScreenController() override;

    static std::shared_ptr<platform::ui::ViewController> homeScreenController();

    // The main screen's bounds in the current interface orientation.
    static QRectF screenBounds();

    void loadView() override;
    void viewDidLoad() override;
    // The first column container among the content page's screens, if any.
    KRColumnViewController *columnViewController() const;

    bool gadgetWantToPresentViewController(
        KRGadget *gadget, const std::shared_ptr<platform::ui::ViewController> &controller) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView *scrollView) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void layoutViews() override;
    bool shouldAutomaticallyForwardRotationMethods() const override { return false; }
    void willRotateToInterfaceOrientation(int toOrientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int toOrientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void updateViewsForOrientation(int orientation, bool showHomeScreen, bool correctSize);

    // The holder of the page showing.
    KRGadgetsHolder *visibleViewController();
    platform::ui::ScrollView *scrollView() const;
    // The content page, made on first use.
    const std::shared_ptr<KRMainGadgetsHolder> &gadgetsHolder();
    // The home page, made on first use.
    const std::shared_ptr<KRMainGadgetsHolder> &homeScreenGadgetsHolder();
    void setGadgetsHolder(const std::shared_ptr<KRMainGadgetsHolder> &holder);
    void setHomeScreenGadgetsHolder(const std::shared_ptr<KRMainGadgetsHolder> &holder);
    // The sidebar asked to go back to the home page.
    void gadgetsHolderWantsGoBack();

private:
    std::shared_ptr<KRMainGadgetsHolder> m_gadgetsHolder;
    std::shared_ptr<KRMainGadgetsHolder> m_homeScreenGadgetsHolder;
    const char m_goBackObserver = 0;
};
