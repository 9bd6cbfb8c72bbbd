#pragma once

#include "Sources/ui/KRPageControl.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/KRViewControllersScrollView.h"
#include "foundation/MPReachability.h"

#include <QtCore/QPointer>

#include <memory>

namespace platform::ui {
class Label;
}

// What the all-printers list shows while it has no printer: a heading, a short explanation and
// swipeable numbered advice on getting the device and the printer onto one wireless network. The
// first piece of advice (joining a Wi-Fi network) shows only while the device is not on one.
class KRAllPrintersListGuidanceViewController : public KRViewController,
                                                public KRViewControllersScrollViewDataSource,
                                                public KRViewControllersScrollViewDelegate,
                                                public MPReachabilityDelegate
{
    Q_OBJECT

public:
    KRAllPrintersListGuidanceViewController();
    ~KRAllPrintersListGuidanceViewController() override;

    void viewDidLoad() override;
    void layoutViews() override;

    // Tracked from first use until the screen goes.
    MPReachability *reachability();

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    KRPageControl *pageControl() const { return m_pageControl; }
    KRViewControllersScrollView *scrollView() const { return m_scrollView; }
    const QList<std::shared_ptr<platform::ui::ViewController>> &viewControllers() const { return m_viewControllers; }
    const QStringList &viewControllersGANStrings() const { return m_viewControllersGANStrings; }

    unsigned numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *view) override;
    std::shared_ptr<platform::ui::ViewController> viewControllerForPageAtIndex(
        unsigned index, KRViewControllersScrollView *view) override;
    void viewControllersScrollViewDidChangeCurrentPageIndex(KRViewControllersScrollView *view) override;
    void pageControllDidChangePage();

    void applicationWillEnterForeground();
    void reachabilityDidChange(MPReachability *reachability) override;

private:
    void setupViewControllers();
    void setup();

    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_textLabel;
    QPointer<KRPageControl> m_pageControl;
    QPointer<KRViewControllersScrollView> m_scrollView;
    QList<std::shared_ptr<platform::ui::ViewController>> m_viewControllers;
    QStringList m_viewControllersGANStrings;
    std::shared_ptr<MPReachability> m_reachability;
    QMetaObject::Connection m_foregroundConnection;
};
