/*
 * Declares a table screen that acts as data source and delegate of its own table and so receives
 * the scroll callbacks that drive the refresh. The feature starts switched off and has to be
 * enabled. A subclass supplies the rows and pullToRefreshAction, and calls
 * stopPullToRefreshAnimated once its work is done.
 */
#pragma once

#include "KRViewController.h"

#include "platform/Scheduler.h"
#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

class KRPullToRefreshView;

// A screen with a plain table the user refreshes by pulling it down past a header.
class KRPullToRefreshTableViewController : public KRViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    KRPullToRefreshTableViewController();
    ~KRPullToRefreshTableViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The refresh work; every subclass supplies it.
    virtual void pullToRefreshAction() = 0;
    // Only enters the loading state; pullToRefreshAction isn't called, so the caller starts the
    // work itself.
    void startPullToRefreshAnimated(bool animated) { startLoadingAnimated(animated); }
    // Leaves loading 0.5 s later.
    void stopPullToRefreshAnimated(bool animated);
    bool isPullToRefreshFunctionalityEnabled() const { return m_pullToRefreshFunctionalityEnabled; }
    void setPullToRefreshFunctionalityEnabled(bool enabled);
    platform::ui::View *refreshBackgroundView() const { return m_refreshBackgroundView; }
    // The table keeps the view.
    void setRefreshBackgroundView(platform::ui::View *view);
    void updateAfterScroll();

    platform::ui::TableView *tableView() const { return m_tableView; }
    KRPullToRefreshView *refreshHeaderView() const { return m_refreshHeaderView; }
    bool isLoading() const { return m_loading; }
    bool isDragging() const { return m_isDragging; }
    qreal refreshHeaderHeight() const;
    qreal topOffset() const { return m_topOffset; }
    // Just stores the value, which takes effect when the header or the insets are next set.
    // viewDidLoad overwrites it, so call this later.
    void setTopOffset(qreal offset) { m_topOffset = offset; }

    // The table is empty by default. A subclass that returns rows must also override
    // cellForRowAtIndexPath, which returns null here.
    int numberOfRowsInSection(platform::ui::TableView *, int) override { return 0; }
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &) override
    {
        return nullptr;
    }
    void scrollViewWillBeginDragging(platform::ui::ScrollView *scrollView) override;
    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView *scrollView) override;

protected:
    void startLoadingAnimated(bool animated);
    void stopLoadingAnimated(bool animated);

private:
    void updateBackgroundViewFrame();

    // These pointers turn null when their view is destroyed, and are null before viewDidLoad,
    // hence the checks before use.
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<KRPullToRefreshView> m_refreshHeaderView;
    QPointer<platform::ui::View> m_refreshBackgroundView;
    bool m_pullToRefreshFunctionalityEnabled = false;
    bool m_loading = false;
    // Set only by a drag that begins outside loading with the feature enabled.
    bool m_isDragging = false;
    qreal m_topOffset = 0;
    // Zero while no delayed stop is waiting.
    platform::Scheduler::TimerId m_stopTimer = 0;
};
