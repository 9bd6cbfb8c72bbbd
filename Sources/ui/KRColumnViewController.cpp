/*
 * Keeps a row of screens as columns in a horizontal scroll view, and adds, removes, slides and
 * scrolls them. m_orderedViewControllers is the logical row from left to right and changes at
 * once; m_visibleViewControllers holds the controllers whose views were put in, in the order they
 * were added, and keeps a removed one until its slide ends. Changes go through layoutViews, which
 * sizes the content, then places the columns, then the separators. The scroll view must exist
 * before a controller joins the row, so the adding methods call scrollView() first. During a
 * rotation the scroll offset is worked out from a snapshot taken beforehand.
 */
#include "KRColumnViewController.h"
#include "KRInterfaceConditions.h"

#include "KRiPadColumnUIBuilder.h"
#include "MPUIManager.h"
#include "ViewControllerFinderAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

using platform::ui::Animation;
using platform::ui::ScrollView;
using platform::ui::View;
using platform::ui::ViewController;

// Tells the container when its size changes, so that a rotation can keep the scroll position.
class KRColumnViewController::ColumnScrollView : public ScrollView
{
public:
    ColumnScrollView(const QRectF &frame, KRColumnViewController *owner)
        : ScrollView(frame)
        , m_owner(owner)
    { }

    void setFrame(const QRectF &frame) override
    {
        // Read before the base class stores the new frame; afterwards both sizes would be equal. A
        // move that leaves the size unchanged is not reported.
        const QSizeF old = this->frame().size();
        ScrollView::setFrame(frame);
        if (m_owner && old != frame.size())
            m_owner->scrollViewFrameSizeDidChange();
    }

    // Cleared by the container's destructor, so that a late resize no longer calls into it.
    QPointer<KRColumnViewController> m_owner;
};

namespace {

// Every screen inside a column container takes the container's builder: the column look.
const bool columnBuilderRegistered = [] {
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRiPadColumnUIBuilder>(), &KRColumnViewController::staticMetaObject);
    return true;
}();

} // namespace

KRColumnViewController &KRColumnViewController::appearance()
{
    // Never destroyed: it lives as long as the process.
    static auto *instance = new KRColumnViewController();
    return *instance;
}

// appearance() builds its instance with this constructor, so it takes the member defaults, width 2
// and black. It must not read appearance() itself, whose static would still be initialising.
KRColumnViewController::KRColumnViewController() = default;

KRColumnViewController::KRColumnViewController(const Ptr &rootViewController)
    : m_separatorWidth(appearance().separatorWidth())
    , m_separatorColor(appearance().separatorColor())
{
    // This push loads the view inside the constructor, so viewDidLoad runs as this class defines
    // it, not as a subclass overrides it. The view has no superview yet, hence no appearance calls
    // are made for the root.
    if (rootViewController)
        pushViewController(rootViewController, false);
}

KRColumnViewController::~KRColumnViewController()
{
    // The scroll view may outlive this object's own part of the destruction, so both of its ways
    // back to the container are cut first.
    if (m_scrollView) {
        m_scrollView->setDelegate(nullptr);
        if (auto *observed = dynamic_cast<ColumnScrollView *>(m_scrollView.data()))
            observed->m_owner = nullptr;
    }
    // Separators with a superview are left to it; only the detached ones are deleted here.
    for (auto &separator : m_separatorViews)
        if (separator && !separator->superview())
            delete separator.data();
}

ScrollView *KRColumnViewController::scrollView()
{
    // view() is called for its side effect: it loads the view, and viewDidLoad sets m_scrollView.
    view();
    return m_scrollView;
}

std::vector<KRColumnViewController::Ptr> KRColumnViewController::viewControllersWithSeparators() const
{
    std::vector<Ptr> result;
    for (const auto &c : m_visibleViewControllers)
        if (ViewControllerFinderAdditions::controllerWidthInColumn(c.get()) > 0)
            result.push_back(c);
    return result;
}

ViewController *KRColumnViewController::rootViewController() const
{
    return m_orderedViewControllers.empty() ? nullptr : m_orderedViewControllers.front().get();
}

ViewController *KRColumnViewController::topViewController() const
{
    return m_orderedViewControllers.empty() ? nullptr : m_orderedViewControllers.back().get();
}

bool KRColumnViewController::isInstalled() const
{
    // isViewLoaded() is tested first so that merely asking does not load the view.
    return isViewLoaded() && const_cast<KRColumnViewController *>(this)->view()->superview() != nullptr;
}

int KRColumnViewController::indexOf(const ViewController *controller) const
{
    if (!controller)
        return -1;
    for (size_t i = 0; i < m_orderedViewControllers.size(); ++i)
        if (m_orderedViewControllers[i].get() == controller)
            return int(i);
    return -1;
}

// A width of FillWidth or more means all the room beside the left offset: with a view 1024 wide,
// the column gets 1024 - 60 = 964.
double KRColumnViewController::columnWidth(ViewController *controller)
{
    const double width = ViewControllerFinderAdditions::controllerWidthInColumn(controller);
    if (width >= KRColumnAdditionsHooks::FillWidth)
        return view()->bounds().width() - LeftOffset;
    return width;
}

// Layout

void KRColumnViewController::layoutViews()
{
    KRContainerViewController::layoutViews();
    if (!m_scrollView)
        return;
    // The order matters: separators read the frames that layoutColumns has just set.
    updateContentSize();
    layoutColumns();
    setupSeparatorsFrame();
}

// Separators count only between columns that take room. Two columns of 320 with a separator of 2
// give 60 + 640 + 2 = 702, which is also the right edge of the last column. The separator after
// that column lies just outside the content.
void KRColumnViewController::updateContentSize()
{
    double width = LeftOffset;
    int taking = 0;
    for (const auto &c : m_orderedViewControllers) {
        const double w = columnWidth(c.get());
        width += w;
        if (w > 0)
            ++taking;
    }
    if (taking > 0)
        width += (taking - 1) * double(m_separatorWidth);
    const QSizeF size(width, m_scrollView->frame().height());
    if (size == m_scrollView->contentSize())
        return;
    m_scrollView->setContentSize(size);
    // Shrunken content could leave the offset past its end. The rotation correction comes second,
    // so that during a rotation it has the last word.
    clampHorizontalOffset(size.width() - m_scrollView->frame().width());
    correctOffsetForRotation();
}

void KRColumnViewController::clampHorizontalOffset(double maxX)
{
    const QPointF offset = m_scrollView->contentOffset();
    // The inner max keeps the upper bound from going below 0 when the content is narrower than the
    // view; std::clamp requires an ordered range.
    const double x = std::clamp(offset.x(), 0.0, std::max(0.0, maxX));
    if (x != offset.x())
        m_scrollView->setContentOffset(QPointF(x, offset.y()));
}

// Follows the same walk as layoutColumns, and the two must stay in step. It computes the place
// from the widths alone, without moving a view, and answers an empty rectangle for a controller
// outside the row.
QRectF KRColumnViewController::frameForViewController(ViewController *controller)
{
    double x = LeftOffset;
    const double height = scrollView()->frame().height();
    for (const auto &c : m_orderedViewControllers) {
        const double w = columnWidth(c.get());
        if (c.get() == controller)
            return QRectF(x, 0, w, height);
        x += w;
        if (w > 0)
            x += m_separatorWidth;
    }
    return QRectF();
}

void KRColumnViewController::layoutColumns()
{
    double x = LeftOffset;
    const double height = m_scrollView->frame().height();
    for (const auto &c : m_orderedViewControllers) {
        const double w = columnWidth(c.get());
        c->view()->setFrame(QRectF(x, 0, w, height));
        x += w;
        // A column of width 0 adds no separator, so the next column starts at the same x.
        if (w > 0)
            x += m_separatorWidth;
    }
}

// Makes one separator left of the first column and one right of each column that takes room, so
// three columns need four. They are all taken out and put back, because each must lie directly
// below its own column to be covered along with it during a slide.
void KRColumnViewController::setupSeparators()
{
    if (!m_scrollView)
        return;
    for (auto &separator : m_separatorViews)
        if (separator)
            separator->removeFromSuperview();
    const auto withSeparators = viewControllersWithSeparators();
    const size_t wanted = withSeparators.empty() ? 0 : withSeparators.size() + 1;
    while (m_separatorViews.size() > wanted) {
        delete m_separatorViews.back().data();
        m_separatorViews.pop_back();
    }
    while (m_separatorViews.size() < wanted)
        m_separatorViews.emplace_back(new View());
    for (size_t i = 0; i < m_separatorViews.size(); ++i) {
        View *separator = m_separatorViews[i];
        // Separators 0 and 1 both belong to the first entry; from there on, separator i belongs to
        // entry i - 1.
        View *neighbour = withSeparators[i == 0 ? 0 : i - 1]->view();
        m_scrollView->insertSubviewBelow(separator, neighbour);
        separator->setBackgroundColor(m_separatorColor);
    }
    setupSeparatorsFrame();
}

// Reads the columns' current frames, so calling it inside an animation block makes the separators
// travel with their columns.
void KRColumnViewController::setupSeparatorsFrame()
{
    if (!m_scrollView || m_separatorViews.empty())
        return;
    const auto withSeparators = viewControllersWithSeparators();
    const double height = m_scrollView->frame().height();
    const double width = m_separatorWidth;
    // The list is computed afresh and may have shrunk since setupSeparators ran, when a column's
    // width became 0. The second condition keeps withSeparators[i - 1] in range.
    for (size_t i = 0; i < m_separatorViews.size() && i <= withSeparators.size(); ++i) {
        View *separator = m_separatorViews[i];
        if (i == 0) {
            separator->setFrame(QRectF(LeftOffset - width, 0, width, height));
            separator->setHidden(modernSystem());
        } else {
            const double x = withSeparators[i - 1]->view()->frame().right();
            separator->setFrame(QRectF(x, 0, width, height));
        }
    }
}

// The new view goes directly above the given one, or on top of everything when that is null. The
// separators are rebuilt after the controller is listed, because they are derived from
// m_visibleViewControllers.
void KRColumnViewController::addColumnView(const Ptr &controller, View *above)
{
    View *columnView = controller->view();
    if (above)
        m_scrollView->insertSubviewAbove(columnView, above);
    else
        m_scrollView->addSubview(columnView);
    m_visibleViewControllers.push_back(controller);
    setupSeparators();
}

void KRColumnViewController::removeColumnView(const Ptr &controller)
{
    // Checked so that removing a column does not load a view that was never needed.
    if (controller->isViewLoaded())
        controller->view()->removeFromSuperview();
    auto &visible = m_visibleViewControllers;
    visible.erase(std::remove(visible.begin(), visible.end(), controller), visible.end());
    setupSeparators();
}

void KRColumnViewController::updateColumnBackgroundColor()
{
    // The strip left of the columns takes its colour from the first visible controller.
    if (m_leftBackgroundView && !m_visibleViewControllers.empty())
        m_leftBackgroundView->setBackgroundColor(
            ViewControllerFinderAdditions::prefferedColumnBackgroundColor(m_visibleViewControllers.front().get()));
}

// Adding and removing columns

void KRColumnViewController::presentViewController(const Ptr &controller, bool animated)
{
    if (!controller || indexOf(controller.get()) >= 0)
        return;
    // Loads the view while the controller is still outside the row. viewDidLoad adds a column for
    // each controller in m_orderedViewControllers, so loading it later could enter this one twice.
    scrollView();
    const bool installed = isInstalled();
    const bool flag = animated && installed;
    // isAnimatedAppearance() reads the last entry while the controllers' callbacks run. With a
    // stack, a change started from such a callback leaves the outer value intact once it is
    // popped.
    m_animatedAppearanceStack.push_back(flag);
    Ptr previousTop = m_orderedViewControllers.empty() ? nullptr : m_orderedViewControllers.back();
    addChildViewController(controller);
    m_orderedViewControllers.push_back(controller);
    // Gives the new column its final frame before it is inserted; the slide below is measured from
    // that frame.
    layoutViews();
    if (installed)
        controller->beginAppearanceTransition(true, flag);
    // A new column lies below its left neighbour, so it can slide out from under it.
    View *columnView = controller->view();
    if (previousTop) {
        m_scrollView->insertSubviewBelow(columnView, previousTop->view());
        m_visibleViewControllers.push_back(controller);
        setupSeparators();
    } else {
        addColumnView(controller, nullptr);
    }
    controller->didMoveToParentViewController(this);
    m_animatedAppearanceStack.pop_back();

    if (flag) {
        const QRectF frame = columnView->frame();
        // Starts one column width to the left: a column of 320 that belongs at x = 382 begins at
        // 62, beneath its neighbour.
        columnView->setFrame(frame.translated(-frame.width(), 0));
        setupSeparatorsFrame();
        QPointer<KRColumnViewController> guard(this);
        // Weak, so that a running animation does not by itself keep a column alive.
        std::weak_ptr<ViewController> weak = controller;
        Animation::animate(
            AnimationDuration,
            [guard, columnView, frame] {
                columnView->setFrame(frame);
                if (guard)
                    guard->setupSeparatorsFrame();
            },
            [weak](bool) {
                if (auto c = weak.lock())
                    c->endAppearanceTransition();
            });
    } else if (installed) {
        controller->endAppearanceTransition();
    }
    if (!previousTop)
        updateColumnBackgroundColor();
}

void KRColumnViewController::pushViewController(const Ptr &controller, bool animated)
{
    presentViewController(controller, animated);
    // Scrolls to the last column rather than to the argument. If the controller was null or
    // already in the row, nothing is added, but the last column is still brought into view.
    scrollToViewController(topViewController(), animated, ScrollPositionRight);
}

std::vector<KRColumnViewController::Ptr> KRColumnViewController::pushViewController(
    const Ptr &controller, ViewController *from, bool animated)
{
    // Uses the removal step alone, without the pop's scrolling, since the push scrolls anyway. If
    // `from` is not in the row nothing is removed, and the controller goes after the current last
    // column.
    auto removed = dismissToViewController(from, animated);
    pushViewController(controller, animated);
    return removed;
}

KRColumnViewController::Ptr KRColumnViewController::popViewControllerAnimated(bool animated)
{
    if (m_orderedViewControllers.size() < 2)
        return nullptr;
    // Held here because the pop drops the row's own reference.
    Ptr top = m_orderedViewControllers.back();
    popToViewController(m_orderedViewControllers[m_orderedViewControllers.size() - 2].get(), animated);
    return top;
}

// Removes the given column and those right of it by popping to its left neighbour: with A, B, C,
// passing B removes and returns B and C. The root and unknown controllers give an empty result.
std::vector<KRColumnViewController::Ptr> KRColumnViewController::popViewController(
    ViewController *controller, bool animated)
{
    const int index = indexOf(controller);
    if (index <= 0)
        return {};
    return popToViewController(m_orderedViewControllers[index - 1].get(), animated);
}

std::vector<KRColumnViewController::Ptr> KRColumnViewController::popToViewController(
    ViewController *controller, bool animated)
{
    auto removed = dismissToViewController(controller, animated);
    if (!removed.empty())
        scrollToViewController(topViewController(), animated, ScrollPositionLeft);
    return removed;
}

std::vector<KRColumnViewController::Ptr> KRColumnViewController::popToRootViewControllerAnimated(bool animated)
{
    return popToViewController(rootViewController(), animated);
}

// Columns leave the row at once, but when animated their views stay until the slide ends. With
// four columns and a target at index 1, those at 2 and 3 are returned. An unknown target or the
// last column removes nothing.
std::vector<KRColumnViewController::Ptr> KRColumnViewController::dismissToViewController(
    ViewController *controller, bool animated)
{
    const int index = indexOf(controller);
    if (index < 0 || index == int(m_orderedViewControllers.size()) - 1)
        return {};
    // This copy owns the columns after they leave the row; the animation blocks capture it by
    // value and so keep them alive.
    std::vector<Ptr> removed(m_orderedViewControllers.begin() + index + 1, m_orderedViewControllers.end());
    const bool installed = isInstalled();
    const bool flag = animated && installed;
    m_animatedAppearanceStack.push_back(flag);
    for (const auto &c : removed) {
        c->willMoveToParentViewController(nullptr);
        detachChildViewController(c.get());
        m_orderedViewControllers.erase(std::find(m_orderedViewControllers.begin(), m_orderedViewControllers.end(), c));
        if (installed)
            c->beginAppearanceTransition(false, flag);
    }
    m_animatedAppearanceStack.pop_back();

    if (flag) {
        const double right = controller->view()->frame().right();
        QPointer<KRColumnViewController> guard(this);
        Animation::animate(
            AnimationDuration,
            [removed, right] {
                for (const auto &c : removed) {
                    QRectF frame = c->view()->frame();
                    // Lines up the right edges, so the column slides beneath the target: with a
                    // target spanning 60 to 380, a 320 wide column at 382 ends at 60.
                    frame.moveRight(right);
                    c->view()->setFrame(frame);
                }
            },
            [guard, removed](bool) {
                for (const auto &c : removed) {
                    // Even if the container has gone, the views are taken out and the appearance
                    // transitions ended.
                    if (guard)
                        guard->removeColumnView(c);
                    else if (c->isViewLoaded())
                        c->view()->removeFromSuperview();
                    c->endAppearanceTransition();
                }
            });
    } else {
        for (const auto &c : removed) {
            removeColumnView(c);
            if (installed)
                c->endAppearanceTransition();
        }
    }
    // Runs at once even when animated. The leaving columns are no longer in the row, so
    // layoutColumns does not disturb their slide.
    layoutViews();
    return removed;
}

void KRColumnViewController::insertViewController(const Ptr &controller, int index, bool animated)
{
    const int count = int(m_orderedViewControllers.size());
    // Index 0 is refused, so nothing can be placed left of the root. Inserting at the end is an
    // ordinary push.
    if (!controller || index <= 0 || index > count || indexOf(controller.get()) >= 0)
        return;
    if (index == count) {
        pushViewController(controller, animated);
        return;
    }
    scrollView();
    m_animatedAppearanceStack.push_back(animated);
    addChildViewController(controller);
    m_orderedViewControllers.insert(m_orderedViewControllers.begin() + index, controller);
    View *columnView = controller->view();
    // Only the new column gets its final frame now. The columns to its right keep their old
    // places, so that the animation can move them.
    columnView->setFrame(frameForViewController(controller.get()));
    // Every column lies below the columns to its left.
    addColumnView(controller, m_orderedViewControllers[index + 1]->view());
    controller->beginAppearanceTransition(true, animated);
    controller->didMoveToParentViewController(this);
    m_animatedAppearanceStack.pop_back();

    if (animated) {
        // The new column starts beneath its left neighbour; layoutViews in the animation slides it
        // out while the columns to its right make room.
        columnView->setFrame(columnView->frame().translated(-columnView->frame().width(), 0));
        QPointer<KRColumnViewController> guard(this);
        std::weak_ptr<ViewController> weak = controller;
        Animation::animate(
            AnimationDuration,
            [guard] {
                if (guard)
                    guard->layoutViews();
            },
            [guard, weak](bool) {
                if (guard)
                    guard->layoutViews();
                if (auto c = weak.lock())
                    c->endAppearanceTransition();
            });
    } else {
        layoutViews();
        controller->endAppearanceTransition();
    }
}

// Passing the last column gives an index equal to the count, which insertViewController turns into
// a push.
void KRColumnViewController::insertViewControllerAfter(const Ptr &controller, ViewController *after, bool animated)
{
    const int index = indexOf(after);
    if (index >= 0)
        insertViewController(controller, index + 1, animated);
}

// Passing the root gives index 0, which insertViewController refuses.
void KRColumnViewController::insertViewControllerBefore(const Ptr &controller, ViewController *before, bool animated)
{
    const int index = indexOf(before);
    if (index >= 0)
        insertViewController(controller, index, animated);
}

void KRColumnViewController::removeViewController(ViewController *controller, bool animated)
{
    const int index = indexOf(controller);
    if (index >= 0)
        removeViewControllerAtIndex(index, animated);
}

void KRColumnViewController::removeViewControllerAtIndex(int index, bool animated)
{
    const int count = int(m_orderedViewControllers.size());
    if (index < 0 || index >= count)
        return;
    if (index == count - 1) {
        // A last column goes through the pop, which also scrolls. If it is the sole column, the
        // pop does nothing.
        popViewController(m_orderedViewControllers[index].get(), animated);
        return;
    }
    // Keeps the controller alive once it is erased from the row.
    Ptr controller = m_orderedViewControllers[index];
    m_animatedAppearanceStack.push_back(animated);
    controller->willMoveToParentViewController(nullptr);
    detachChildViewController(controller.get());
    m_orderedViewControllers.erase(m_orderedViewControllers.begin() + index);
    // Disappearing is announced as well as finished, so the column's calls stay balanced.
    controller->beginAppearanceTransition(false, animated);
    m_animatedAppearanceStack.pop_back();

    if (animated && m_scrollView) {
        const double contentWidthBefore = m_scrollView->contentSize().width();
        View *columnView = controller->view();
        const double width = columnView->frame().width();
        QPointer<KRColumnViewController> guard(this);
        Animation::animate(
            AnimationDuration,
            [guard, columnView, width, contentWidthBefore] {
                // The column slides left by its own width while layoutViews, which no longer
                // includes it, closes the gap with the columns on its right.
                columnView->setFrame(columnView->frame().translated(-width, 0));
                if (!guard)
                    return;
                guard->layoutViews();
                guard->clampHorizontalOffset(contentWidthBefore - width - guard->m_scrollView->frame().width());
            },
            [guard, controller](bool) {
                if (guard)
                    guard->removeColumnView(controller);
                controller->endAppearanceTransition();
                if (guard)
                    guard->layoutViews();
            });
    } else {
        removeColumnView(controller);
        controller->endAppearanceTransition();
        layoutViews();
    }
}

// Scrolling

void KRColumnViewController::scrollToViewController(ViewController *controller, bool animated, int position)
{
    if (indexOf(controller) < 0)
        return;
    QPointer<KRColumnViewController> guard(this);
    // Shared by both paths. It takes the frames when it runs, and its changes are unanimated in
    // themselves, as the surrounding animate call supplies the motion.
    auto apply = [guard, controller, position] {
        if (!guard)
            return;
        ScrollView *scroll = guard->scrollView();
        const QRectF frame = controller->view()->frame();
        if (position == ScrollPositionVisible) {
            scroll->scrollRectToVisible(frame, false);
            return;
        }
        double x = 0;
        if (position == ScrollPositionLeft)
            x = frame.left();
        else if (position == ScrollPositionRight)
            x = frame.right() - scroll->frame().width();
        // Limits the offset to the content. Three columns of 400 in a view 1024 wide start at 60,
        // 462 and 864, and the content is 1264 wide. For the third, the right position gives 1264
        // - 1024 = 240, and the left one gives 864, cut to the same 240.
        const double maxX = std::max(0.0, scroll->contentSize().width() - scroll->frame().width());
        scroll->setContentOffset(QPointF(std::clamp(x, 0.0, maxX), 0));
    };
    if (animated)
        Animation::animate(AnimationDuration, apply);
    else
        apply();
}

void KRColumnViewController::scrollViewDidScroll(ScrollView *)
{
    for (const auto &c : m_orderedViewControllers)
        ViewControllerFinderAdditions::columnViewControllerDidChangeOffset(c.get());
}

// Rotation

void KRColumnViewController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KRContainerViewController::willRotateToInterfaceOrientation(orientation, duration);
    ScrollView *scroll = scrollView();
    // The left edge of the bounds is the scroll offset, so this rectangle records which part of
    // the content was showing.
    m_boundsBeforeRotation = scroll->bounds();
    m_contentSizeBeforeRotation = scroll->contentSize();
    m_didAddScrollViewFrameChangeObservation = true;
}

void KRColumnViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRContainerViewController::didRotateFromInterfaceOrientation(fromOrientation);
    m_didAddScrollViewFrameChangeObservation = false;
    // An empty rectangle marks that no rotation is under way; correctOffsetForRotation then
    // returns at once.
    m_boundsBeforeRotation = QRectF();
    m_contentSizeBeforeRotation = QSizeF();
}

void KRColumnViewController::scrollViewFrameSizeDidChange()
{
    if (m_didAddScrollViewFrameChangeObservation)
        correctOffsetForRotation();
}

// Called when either the frame or the content changes size, since it depends on both widths. It
// starts from the snapshot and not from the current offset, so repeated calls do not add up.
void KRColumnViewController::correctOffsetForRotation()
{
    if (m_boundsBeforeRotation == QRectF() || !m_scrollView)
        return;
    const double width = m_scrollView->frame().width();
    const double contentWidth = m_scrollView->contentSize().width();
    double x;
    // The right end is tested first, so content that fitted entirely counts as being at the right
    // end. Otherwise the centre is kept: an offset of 200 in a width of 768 becomes 200 + (768 -
    // 1024) / 2 = 72 in a width of 1024, with the centre at 584 both times.
    if (m_contentSizeBeforeRotation.width() - m_boundsBeforeRotation.right() <= RotationTolerance)
        x = contentWidth - width; // stay at the right end
    else if (m_boundsBeforeRotation.left() <= RotationTolerance)
        x = 0; // stay at the left end
    else
        x = m_boundsBeforeRotation.left() + (m_boundsBeforeRotation.width() - width) / 2; // keep the centre
    x = std::clamp(x, 0.0, std::max(0.0, contentWidth - width));
    m_scrollView->setContentOffset(QPointF(x, m_scrollView->contentOffset().y()));
}

// Appearance

void KRColumnViewController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    using namespace platform::ui;
    View *root = view();
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (auto builder = UIBuilder(this))
        root->setBackgroundColor(builder->lightGreyBackgroundColor());
    root->setClipsToBounds(true);
    auto *scroll = new ColumnScrollView(root->bounds(), this);
    scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scroll->setBounces(false);
    scroll->setDelegate(this);
    if (modernSystem()) {
        // Fills the gap left of the first column. As a subview of the scroll view it moves with
        // the columns, and being added first it lies beneath them.
        m_leftBackgroundView = new View(QRectF(0, 0, LeftOffset, scroll->frame().height()));
        m_leftBackgroundView->setAutoresizingMask(FlexibleHeight);
        scroll->addSubview(m_leftBackgroundView);
    }
    // Must be set before the loop below, because addColumnView and layoutViews work through it.
    m_scrollView = scroll;
    root->addSubview(scroll);
    // Columns pushed before the view existed.
    for (const auto &c : m_orderedViewControllers)
        if (std::find(m_visibleViewControllers.begin(), m_visibleViewControllers.end(), c)
            == m_visibleViewControllers.end())
            addColumnView(c, nullptr);
    layoutViews();
    updateColumnBackgroundColor();
}

void KRColumnViewController::viewWillAppear(bool animated)
{
    KRContainerViewController::viewWillAppear(animated);
    // Shows the last column against the right edge each time the view is about to appear,
    // replacing an earlier scroll position.
    scrollToViewController(topViewController(), false, ScrollPositionRight);
}
