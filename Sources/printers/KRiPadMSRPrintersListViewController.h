#pragma once

#include "KRMSRPrintersListViewController.h"

#include <QtCore/QPointer>

class KRSegmentedControl;

// The tablet's print-locations list: a List/Map segmented control above the content, which
// lives in a holder view, and the tablet's analytics.
class KRiPadMSRPrintersListViewController : public KRMSRPrintersListViewController
{
    Q_OBJECT

public:
    // In list mode the content starts this far below the top.
    static constexpr qreal ListTopInset = 49;
    static constexpr qreal SegmentedControlHeight = 30;
    static constexpr qreal SegmentedControlMinimumWidth = 210;
    static constexpr qreal SegmentedControlTop = 10;

    using KRMSRPrintersListViewController::KRMSRPrintersListViewController;

    platform::ui::View *holderView() override;
    // Made on first use: "List" and "Map", list selected.
    KRSegmentedControl *segmentedControl();
    void segmentedControlTap();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutViews() override;
    void setMapMode(bool mapMode, bool animated) override;

    void searchViewControllerDidSearch(KRSearchViewController *controller) override;
    void printersListSearchViewControllerDidSelectPrinter(
        KRPrintersListSearchViewController *controller, const GBPrinter::Ptr &printer) override;
    void printersManagerDidStopSearchingForMSRServices(GBPrintersManager *manager) override;

private:
    void trackSearch();

    QPointer<platform::ui::View> m_holderView;
    QPointer<KRSegmentedControl> m_segmentedControl;
};
