/*
 * Declares the two-pane container and the two interfaces through which it asks others for
 * decisions. The data source supplies the detail and the action bar's content, and the delegate
 * permits or refuses showing the master. The default answers are empty, so an implementer
 * overrides just the questions it cares about. The container shares ownership of its two
 * controllers but holds the data sources and the delegate as raw pointers, which must stay valid
 * while they are set.
 */
#pragma once

#include "KRContainerViewController.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <QtCore/QPointer>

#include <optional>

namespace platform::ui {
class BarButtonItem;
} // namespace platform::ui

class KRCompactSplitViewController;

// Unanswered questions (std::nullopt) leave the container's current state.
class KRCompactSplitViewControllerDataSource
{
public:
    virtual ~KRCompactSplitViewControllerDataSource() = default;
    // An answer that holds a null pointer is still an answer: it removes the current detail.
    virtual std::optional<std::shared_ptr<platform::ui::ViewController>> detailedViewControllerForMasterViewController(
        platform::ui::ViewController *)
    {
        return std::nullopt;
    }
    // A null view as the answer clears the content and hides the bar.
    virtual std::optional<platform::ui::View *> actionBarContentViewForCompactSplitViewController(
        KRCompactSplitViewController *)
    {
        return std::nullopt;
    }
};

class KRCompactSplitViewControllerDelegate
{
public:
    virtual ~KRCompactSplitViewControllerDelegate() = default;
    // Unlike the data source's questions, no answer here is taken as false.
    virtual std::optional<bool> shouldShowMasterViewForSplitViewController(KRCompactSplitViewController *)
    {
        return std::nullopt;
    }
};

// A master and a detail sharing one phone screen: the detail normally covers the master; shown,
// the master takes the right three quarters and the detail keeps its right quarter at the left
// edge. A "List" button, a horizontal swipe or a tap on that quarter switch between the two.
class KRCompactSplitViewController : public KRContainerViewController, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    // Used only when the bar is created; layout afterwards goes by the height of the bar's own
    // frame.
    static constexpr double ActionBarHeight = 35;
    static constexpr double SlideDuration = 0.5;

    explicit KRCompactSplitViewController(const Ptr &masterViewController = nullptr);
    ~KRCompactSplitViewController() override;

    platform::ui::ViewController *masterViewController() const { return m_master.get(); }
    // Also replaces the data source with the new master, or with null if the master is not one.
    void setMasterViewController(const Ptr &controller);
    platform::ui::ViewController *detailViewController() const { return m_detail.get(); }
    void setDetailViewController(const Ptr &controller);

    bool isMasterViewControllerHidden() const { return m_masterHidden; }
    // Showing reports the folders screen; always animated.
    void setMasterViewControllerHidden(bool hidden);
    // Does nothing when the state is unchanged, and reports no screen.
    void setMasterViewControllerHidden(bool hidden, bool animated);
    // Toggles: it hides the master when the master is showing.
    void showMasterViewController();
    bool shouldShowMasterView();

    bool isSplitAllowed() const { return m_allowSplit; }
    // Blocks the gestures only; the bar button and direct calls still switch the panes.
    void setAllowSplit(bool allow) { m_allowSplit = allow; }
    double separatorDistanceRate() const { return m_separatorDistanceRate; }
    // Takes effect at the next layout. The rate is the share of the width by which the detail
    // moves left, so 0.75 leaves a quarter of it in view.
    void setSeparatorDistanceRate(double rate) { m_separatorDistanceRate = rate; }

    bool isActionBarVisible() const { return m_actionBarVisible; }
    void setActionBarVisible(bool visible);
    // Creates the bar on first use but does not add it to the view; refreshActionBar() does that.
    platform::ui::View *actionBar();
    platform::ui::View *actionBarContentView() const { return m_actionBarContentView; }

    KRCompactSplitViewControllerDataSource *dataSource() const { return m_dataSource; }
    // Only stores the pointer; reloadData() has to be called to fetch from the new source.
    void setDataSource(KRCompactSplitViewControllerDataSource *d) { m_dataSource = d; }
    KRCompactSplitViewControllerDataSource *actionBarDataSource() const { return m_actionBarDataSource; }
    void setActionBarDataSource(KRCompactSplitViewControllerDataSource *d) { m_actionBarDataSource = d; }
    KRCompactSplitViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRCompactSplitViewControllerDelegate *d) { m_delegate = d; }

    void reloadData();
    void refreshActionBar();
    // Builds a new item on each call.
    std::shared_ptr<platform::ui::BarButtonItem> rightBarButtonItem();
    platform::ui::TapGestureRecognizer *tapGestureRecognizer() const { return m_tap; }
    platform::ui::SwipeGestureRecognizer *swipeGestureRecognizer() const { return m_swipe; }
    // Where the gesture is now minus where its recorded touch began.
    QSizeF locationTransitionDeltas() const;

    void viewDidLoad() override;
    void layoutViews() override;
    void layoutViewsAnimated(bool animated);
    void didMoveToParentViewController(platform::ui::ViewController *parent) override;

    std::optional<bool> gestureRecognizerShouldReceiveTouch(
        platform::ui::GestureRecognizer *recognizer, const platform::ui::Touch &touch) override;
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;
    void handleGesture(platform::ui::GestureRecognizer *recognizer);

private:
    void applyDetailShadow();

    Ptr m_master;
    Ptr m_detail;
    bool m_masterHidden = true;
    bool m_allowSplit = true;
    double m_separatorDistanceRate = 0.75;
    // Starts true although no bar exists yet; layout reserves no space until actionBar() has
    // created one.
    bool m_actionBarVisible = true;
    QPointer<platform::ui::View> m_actionBar;
    QPointer<platform::ui::View> m_actionBarContentView;
    KRCompactSplitViewControllerDataSource *m_dataSource = nullptr;
    // Set only through its setter; unlike m_dataSource it does not follow the master.
    KRCompactSplitViewControllerDataSource *m_actionBarDataSource = nullptr;
    // Filled from a new detail when empty, and cleared when that detail is replaced.
    KRCompactSplitViewControllerDelegate *m_delegate = nullptr;
    QPointer<platform::ui::TapGestureRecognizer> m_tap;
    QPointer<platform::ui::SwipeGestureRecognizer> m_swipe;
    // Non-null only while handleGesture() runs.
    QPointer<platform::ui::GestureRecognizer> m_currentGestureRecognizer;
    // The latest touch offered to either recognizer; empty until the first one.
    std::optional<platform::ui::Touch> m_touch;
};

namespace ViewControllerSplitContainerAdditions {
// The parent when it is a compact split container, else null.
KRCompactSplitViewController *compactSplitViewController(platform::ui::ViewController *controller);
} // namespace ViewControllerSplitContainerAdditions
