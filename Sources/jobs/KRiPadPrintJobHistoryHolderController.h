#pragma once

#include "KRPrintJobHistoryHolderController.h"

#include <memory>

namespace platform::ui {
class NavigationBar;
class NavigationItem;
} // namespace platform::ui

// The tablet holder: placed inside the progress screen's own view, so it brings its own 44-point
// navigation bar with the only "Done" button; the detail screen sits under the bar.
class KRiPadPrintJobHistoryHolderController : public KRPrintJobHistoryHolderController
{
    Q_OBJECT

public:
    static constexpr qreal NavigationBarHeight = 44;

    using KRPrintJobHistoryHolderController::KRPrintJobHistoryHolderController;
    ~KRiPadPrintJobHistoryHolderController() override;

    platform::ui::NavigationBar *customNavigationBar() const { return m_customNavigationBar; }
    platform::ui::NavigationItem *holderNavigationItem() const { return m_customNavigationItem.get(); }

    void viewDidLoad() override;

private:
    platform::ui::NavigationBar *m_customNavigationBar = nullptr;
    std::unique_ptr<platform::ui::NavigationItem> m_customNavigationItem;
};
