#pragma once

#include "KRContainerViewController.h"

#include "platform/ui/ScrollView.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <memory>
#include <vector>

// Columns side by side in a horizontal scroll view, like a file browser: each screen opens the
// next one in a new column on the right, and going back removes the columns right of the one
// returned to. The root column is never removed by the container's own operations.
class KRColumnViewController : public KRContainerViewController, public platform::ui::ScrollViewDelegate
{
    Q_OBJECT

public:
    // Scroll positions.
    enum { ScrollPositionVisible = 0, ScrollPositionLeft = 1, ScrollPositionRight = 2 };
    static constexpr double LeftOffset = 60.0;
    static constexpr double AnimationDuration = 0.3;
    static constexpr double RotationTolerance = 5.0;

    // The process-wide defaults: separator width and colour set here are copied by the
    // containers created afterwards.
    static KRColumnViewController &appearance();

    KRColumnViewController();
    explicit KRColumnViewController(const Ptr &rootViewController);
    ~KRColumnViewController() override;

    platform::ui::ScrollView *scrollView();
    std::vector<Ptr> viewControllers() const override { return m_orderedViewControllers; }
    const std::vector<Ptr> &visibleViewControllers() const { return m_visibleViewControllers; }
    // The visible controllers, in view order, that take room.
    std::vector<Ptr> viewControllersWithSeparators() const;
    platform::ui::ViewController *rootViewController() const;
    platform::ui::ViewController *topViewController() const;
    bool isAnimatedAppearance() const { return !m_animatedAppearanceStack.empty() && m_animatedAppearanceStack.back(); }
    double leftOffset() const { return LeftOffset; }
    unsigned separatorWidth() const { return m_separatorWidth; }
    void setSeparatorWidth(unsigned width) { m_separatorWidth = width; }
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color) { m_separatorColor = color; }
    platform::ui::View *leftBackgroundView() const { return m_leftBackgroundView; }

    void pushViewController(const Ptr &controller, bool animated);
    // Removes the columns right of `from` first; answers them.
    std::vector<Ptr> pushViewController(const Ptr &controller, platform::ui::ViewController *from, bool animated);
    Ptr popViewControllerAnimated(bool animated);
    std::vector<Ptr> popViewController(platform::ui::ViewController *controller, bool animated);
    std::vector<Ptr> popToViewController(platform::ui::ViewController *controller, bool animated);
    std::vector<Ptr> popToRootViewControllerAnimated(bool animated);
    // The removal step of the pops: the columns right of the target, in column order.
    std::vector<Ptr> dismissToViewController(platform::ui::ViewController *controller, bool animated);
    // The adding step of a push (not a modal presentation).
    void presentViewController(const Ptr &controller, bool animated);

    void insertViewController(const Ptr &controller, int index, bool animated);
    void insertViewControllerAfter(const Ptr &controller, platform::ui::ViewController *after, bool animated);
    void insertViewControllerBefore(const Ptr &controller, platform::ui::ViewController *before, bool animated);
    void removeViewController(platform::ui::ViewController *controller, bool animated);
    void removeViewControllerAtIndex(int index, bool animated);

    void scrollToViewController(platform::ui::ViewController *controller, bool animated, int position);
    QRectF frameForViewController(platform::ui::ViewController *controller);
    void updateColumnBackgroundColor();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;

private:
    class ColumnScrollView;

    bool isInstalled() const;
    int indexOf(const platform::ui::ViewController *controller) const;
    double columnWidth(platform::ui::ViewController *controller);
    void updateContentSize();
    void layoutColumns();
    void setupSeparators();
    void setupSeparatorsFrame();
    void addColumnView(const Ptr &controller, platform::ui::View *below);
    void removeColumnView(const Ptr &controller);
    void clampHorizontalOffset(double maxX);
    void scrollViewFrameSizeDidChange();
    void correctOffsetForRotation();

    QPointer<platform::ui::ScrollView> m_scrollView;
    std::vector<Ptr> m_orderedViewControllers;
    std::vector<Ptr> m_visibleViewControllers;
    std::vector<bool> m_animatedAppearanceStack;
    unsigned m_separatorWidth = 2;
    QColor m_separatorColor = Qt::black;
    std::vector<QPointer<platform::ui::View>> m_separatorViews;
    QPointer<platform::ui::View> m_leftBackgroundView;
    QRectF m_boundsBeforeRotation;
    QSizeF m_contentSizeBeforeRotation;
    bool m_didAddScrollViewFrameChangeObservation = false;
};
