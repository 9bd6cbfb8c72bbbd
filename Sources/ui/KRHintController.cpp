/*
 * Shows a content controller's view as a bubble next to a rectangle of a host view.
 * presentHintFromRect() ends any earlier presentation, enters the host, picks a side by the free
 * space and lays out background and content; dismissHintAnimated() takes the bubble away again.
 * m_visible is shared between them, so a fade-out that ends late can tell that the view is in use
 * again. On a pad, a tap recognizer on the host dismisses the hint, and it is tap() that tells the
 * delegate.
 */
#include "KRHintController.h"
#include "KRInterfaceConditions.h"

#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

std::shared_ptr<KRHintController> KRHintController::create(std::shared_ptr<ViewController> content)
{
    if (!content)
        return nullptr;
    return std::make_shared<KRHintController>(std::move(content));
}

KRHintController::KRHintController(std::shared_ptr<ViewController> content)
    : m_content(std::move(content))
{ }

KRHintController::~KRHintController()
{
    detachRecognizer();
}

void KRHintController::loadView()
{
    auto *view = new View();
    view->setBackgroundColor(Qt::transparent);
    view->setOpaque(false);
    setView(view);
}

KRHintBackgroundViewClass KRHintController::hintBackgrountViewClass() const
{
    return m_backgroundClass.isValid() ? m_backgroundClass : KRHintBackgroundViewClass::of<KRHintBackgroundView>();
}

void KRHintController::setPassthroughViews(const std::vector<View *> &views)
{
    m_passthroughViews.assign(views.begin(), views.end());
}

double KRHintController::neededHeight() const
{
    const auto cls = hintBackgrountViewClass();
    // With the default background, content 50 high needs 10 + 50 + 10 + 15 = 85 plus the layout
    // margin.
    return cls.contentViewInsets.top() + m_hintContentSize.height() + cls.contentViewInsets.bottom()
        + cls.arrowHeight + layoutMargin();
}

bool KRHintController::isUpArrowDirectionFromRect(const QRectF &rect) const
{
    // Up is the arrow's direction, so this measures the space below the rectangle, which must be
    // in the host's coordinates. The comparison is strict: an exact fit is not enough.
    return m_host && m_host->frame().height() - rect.bottom() > neededHeight();
}

bool KRHintController::isDownArrowDirectionFromRect(const QRectF &rect) const
{
    return rect.top() > neededHeight();
}

void KRHintController::setupUpDirectionFromRect(const QRectF &rect)
{
    setupVerticalDirectionFromRect(rect, true);
}

void KRHintController::setupDownDirectionFromRect(const QRectF &rect)
{
    setupVerticalDirectionFromRect(rect, false);
}

void KRHintController::setupVerticalDirectionFromRect(const QRectF &rect, bool isTop)
{
    const auto cls = hintBackgrountViewClass();
    View *background = cls.make();
    auto *protocol = dynamic_cast<KRHintBackgroundViewProtocol *>(background);
    if (protocol)
        protocol->setArrowDirection(isTop ? 1 : 2);
    const QMarginsF insets = cls.contentViewInsets;
    // An arrow on top pushes the content down by its height. With the arrow at the bottom the
    // content starts at the inset, and the hint's bottom edge meets the rectangle's top.
    const double contentTop = insets.top() + (isTop ? cls.arrowHeight : 0);
    const double w = insets.left() + insets.right() + m_hintContentSize.width();
    const double h = m_hintContentSize.height() + insets.top() + insets.bottom() + cls.arrowHeight;
    const double y = isTop ? rect.bottom() : rect.top() - h;
    const double margin = layoutMargin();
    const double hostWidth = m_host ? m_host->frame().width() : 0;

    double x = 0;
    // The hint is centred on the rectangle unless that breaks the margin at a side. With w = 120,
    // a margin of 10 and a host 320 wide, a centre at 160 gives x = 100. A centre at 50 gives left
    // = -20, so x = 10; one at 300 gives right = 50, so x = 190. The arrow offset is then the
    // distance from the hint's centre to the rectangle's: 50 - 70 = -20 and 300 - 250 = 50.
    const double left = roundHalfAway(rect.center().x() - (w * 0.5 + margin));
    if (left < 0) {
        if (protocol)
            protocol->setArrowOffset(left);
        x = margin;
    } else {
        const double right = roundHalfAway(rect.center().x() + w * 0.5 + margin) - hostWidth;
        if (right > 0) {
            if (protocol)
                protocol->setArrowOffset(right);
            x = hostWidth - w - margin;
        } else {
            x = roundHalfAway(rect.center().x() - w * 0.5);
        }
    }
    View *hint = view();
    hint->setFrame(QRectF(x, y, w, h));
    background->setFrame(QRectF(0, 0, w, h));
    hint->addSubview(background);
    m_background = background;
    View *content = m_content->view();
    content->setFrame(QRectF(insets.left(), contentTop, m_hintContentSize.width(), m_hintContentSize.height()));
    hint->addSubview(content);
    hint->bringSubviewToFront(content);
}

void KRHintController::detachRecognizer()
{
    if (!m_gestureRecognizer)
        return;
    if (View *host = m_gestureRecognizer->view())
        host->removeGestureRecognizer(m_gestureRecognizer);
    m_gestureRecognizer->setDelegate(nullptr);
    m_gestureRecognizer->removeAllTargets();
    // Deletion is deferred because tap() gets here from inside the recognizer's own callback.
    m_gestureRecognizer->deleteLater();
    m_gestureRecognizer = nullptr;
}

void KRHintController::presentHintFromRect(const QRectF &rect, View *host, bool animated)
{
    if (!host)
        return;
    View *hint = view();
    hint->setHidden(false);
    // Ends an earlier presentation without animation, so the content gets its disappearance calls
    // before the new appearance calls. Does nothing if no hint is visible.
    dismissHintAnimated(false);
    if (isPad()) {
        detachRecognizer();
        auto *recognizer = new TapGestureRecognizer([this](GestureRecognizer *r) { tap(r); });
        recognizer->setDelegate(this);
        host->addGestureRecognizer(recognizer);
        m_gestureRecognizer = recognizer;
    }
    // Walks a copy of the list, since each removal changes the hint's subviews.
    for (View *sub : std::vector<View *>(hint->subviews()))
        sub->removeFromSuperview();
    // The background was made for the last presentation and belongs to nobody else; the content's
    // view stays its controller's.
    delete m_background.data();
    // Set before the direction tests, because the test for the space below reads the host's
    // height. That side is tried first, and the space above only when it is too small.
    m_host = host;
    host->addSubview(hint);
    if (isUpArrowDirectionFromRect(rect))
        setupUpDirectionFromRect(rect);
    else if (isDownArrowDirectionFromRect(rect))
        setupDownDirectionFromRect(rect);
    m_visible = true;
    m_content->viewWillAppear(animated);
    if (!animated) {
        hint->setAlpha(1);
        m_content->viewDidAppear(false);
        return;
    }
    hint->setAlpha(0);
    // Held weakly so that the fade does not prolong the content's life.
    std::weak_ptr<ViewController> content = m_content;
    Animation::animate(
        FadeDuration, [hint] { hint->setAlpha(1); },
        [content](bool) {
            if (auto c = content.lock())
                c->viewDidAppear(true);
        });
}

void KRHintController::dismissHintAnimated(bool animated)
{
    if (!m_visible)
        return;
    // Cleared before anything else happens, so a repeated call returns at once, and the fade's
    // callback finds it true only if the hint was presented again.
    m_visible = false;
    detachRecognizer();
    m_content->viewWillDisappear(animated);
    View *hint = view();
    if (!animated) {
        hint->removeFromSuperview();
        m_content->viewDidDisappear(false);
        return;
    }
    QPointer<View> guard(hint);
    QPointer<KRHintController> self(this);
    std::weak_ptr<ViewController> content = m_content;
    Animation::animate(
        FadeDuration, [hint] { hint->setAlpha(0); },
        [self, guard, content](bool) {
            // Presented again meanwhile: the new presentation keeps the view.
            if (guard && self && !self->m_visible)
                guard->removeFromSuperview();
            if (auto c = content.lock())
                c->viewDidDisappear(true);
        });
}

std::optional<bool> KRHintController::gestureRecognizerShouldBegin(GestureRecognizer *recognizer)
{
    if (m_ignoresTouches)
        return false;
    // Window coordinates give the touch and views from different branches a common basis. A touch
    // on the hint or on a passthrough view does not begin the gesture and so does not dismiss the
    // hint; null views and views without a window are skipped.
    const QPointF point = recognizer->locationInView(nullptr);
    auto inside = [&](View *v) { return v && v->window() && v->convertRectToView(v->bounds(), nullptr).contains(point); };
    if (inside(view()))
        return false;
    for (const auto &v : m_passthroughViews)
        if (inside(v))
            return false;
    return true;
}

void KRHintController::tap(GestureRecognizer *)
{
    // The delegate hears as soon as the fade has started, not when it ends.
    dismissHintAnimated(true);
    if (m_delegate)
        m_delegate->hintControllerDidDismiss(this);
}

void KRHintController::willRotateToInterfaceOrientation(int, double)
{
    // The hint stays hidden during the rotation and didRotateFromInterfaceOrientation() reveals
    // it; the check avoids loading a view just to hide it. presentHintFromRect() also unhides the
    // view.
    if (isViewLoaded())
        view()->setHidden(true);
}

void KRHintController::didRotateFromInterfaceOrientation(int)
{
    if (isViewLoaded())
        view()->setHidden(false);
}
