/*
 * Shows a pin on a map and, while selected, a callout above it inside the same view. setSelected
 * leads to showCalloutViewAnimated, which takes a controller from the data source, grows the view
 * around the callout and puts the pin back where it was on the map. Hiding goes through
 * didDismissCalloutView, which removes the callout and shrinks the view to the pin.
 * m_calloutBackgroundView marks whether a callout is up, and the animation callbacks compare
 * against it. The delegate hears of a callout only after it is fully shown or gone.
 */
#include "KRAnnotationViewWithCustomCalloutView.h"
#include "KRMSVPrinterAnnotationBackgroundView.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

using platform::ui::Animation;
using platform::ui::ImageView;
using platform::ui::View;

KRAnnotationViewWithCustomCalloutView::KRAnnotationViewWithCustomCalloutView(
    const platform::ui::MapAnnotationPtr &annotation, const QString &reuseIdentifier)
    : MapAnnotationView(annotation, reuseIdentifier)
    , m_pinImageView(new ImageView(
          platform::ResizableImage { platform::NamedImageCache::imageNamed(QStringLiteral("Pin_map")), {} }))
    , m_gestureRecognizer(new platform::ui::TapGestureRecognizer())
{
    m_pinImageView->sizeToFit();
    addSubview(m_pinImageView);
    // Without a callout the view is exactly as large as the pin.
    setFrame(QRectF(QPointF(), m_pinImageView->frame().size()));
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_gestureRecognizer->addTarget([this](platform::ui::GestureRecognizer *recognizer) { tap(recognizer); });
    // The recognizer must not swallow touches, because touchesEnded still needs them for taps on
    // the pin.
    m_gestureRecognizer->setCancelsTouchesInView(false);
    m_gestureRecognizer->setDelegate(this);
    addGestureRecognizer(m_gestureRecognizer);
    updateCenterOffset();
}

KRAnnotationViewWithCustomCalloutView::~KRAnnotationViewWithCustomCalloutView()
{
    // Cleared first, so the delegate gets no call from a view being destroyed. The background
    // pointer is still set during the dismissal below, which makes didDismissCalloutView return
    // before it resizes anything.
    m_delegate = nullptr;
    if (m_calloutBackgroundView)
        didDismissCalloutView(false, m_calloutBackgroundView, m_calloutViewController);
}

QImage KRAnnotationViewWithCustomCalloutView::image() const
{
    return m_pinImageView->image().image;
}

void KRAnnotationViewWithCustomCalloutView::setImage(const QImage &image)
{
    m_pinImageView->setImage(image);
}

// Horizontal distance from the middle of the pin image to the spot the callout is centred on: 7
// points to the left on a tablet, none elsewhere.
qreal KRAnnotationViewWithCustomCalloutView::pinImageXOffset()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad ? -7 : 0;
}

// Null unless a callout is up and its view is loaded; asking does not load the view.
View *KRAnnotationViewWithCustomCalloutView::calloutView() const
{
    if (!m_calloutBackgroundView || !m_calloutViewController || !m_calloutViewController->isViewLoaded())
        return nullptr;
    return m_calloutViewController->view();
}

bool KRAnnotationViewWithCustomCalloutView::calloutOverlapsRect(const QRectF &rect) const
{
    return m_calloutBackgroundView && m_calloutBackgroundView->frame().intersects(rect);
}

// Works from the pin's place in the view, so it has to run again after each change of size. The
// vertical part puts the bottom edge 5 below the annotation's point at any height: a view 40 high
// gets -15, one 140 high gets -65.
void KRAnnotationViewWithCustomCalloutView::updateCenterOffset()
{
    const QRectF b = bounds();
    setCenterOffset(QPointF(
        b.center().x() - m_pinImageView->frame().center().x() - pinImageXOffset(), -b.height() / 2 + 5));
}

void KRAnnotationViewWithCustomCalloutView::setSelected(bool selected, bool animated)
{
    if (selected == isSelected())
        return;
    // The base class changes the state without animation; only the callout is animated, by the
    // calls below.
    MapAnnotationView::setSelected(selected, false);
    if (selected)
        showCalloutViewAnimated(animated);
    else
        hideCalloutViewAnimated(animated);
}

void KRAnnotationViewWithCustomCalloutView::showCalloutViewAnimated(bool animated)
{
    // One callout at a time: a second call while one is up changes nothing.
    if (!m_dataSource || m_calloutBackgroundView)
        return;
    const auto controller = m_dataSource->calloutViewControllerForAnnotationView(this);
    if (!controller)
        return;
    View *content = controller->view();
    QSizeF size = m_dataSource->calloutViewSizeForAnnotationView(this);
    // A data source that gives no usable size leaves the content at the size it already has.
    if (size.isEmpty())
        size = content->frame().size();

    const QMarginsF I = KRMSVPrinterAnnotationBackgroundView::contentViewInsets();
    const qreal A = KRMSVPrinterAnnotationBackgroundView::arrowHeight();
    // The background holds the content, its insets on all sides and the arrow, so it is larger
    // than the size asked for.
    auto *background = new KRMSVPrinterAnnotationBackgroundView(QRectF(
        0, 0, size.width() + I.left() + I.right(), size.height() + I.top() + I.bottom() + A));
    background->setArrowDirection(2);
    addSubview(background);
    m_calloutBackgroundView = background;
    m_calloutViewController = controller;

    content->setFrame(QRectF(QPointF(I.left(), I.top()), size));
    content->setAutoresizingMask(platform::ui::AutoresizingNone);
    content->setClipsToBounds(true);
    controller->viewWillAppear(animated);
    background->addSubview(content);

    // The view grows around the callout: left when the callout would start left of the view, up
    // by the callout and the gap above the pin.
    Animation::performWithoutAnimation([this, background] {
        // Example with a phone pin 32 wide in a view at x 100 and a callout 200 wide: u is 16 -
        // 100 = -84, so the view moves left to 16 and u becomes 0. The width grows to 200, and the
        // pin is placed at 84 in the view, which is again 100 on the map.
        QRectF frame = this->frame();
        const QRectF pin = m_pinImageView->frame();
        const qreal width = background->frame().width();
        const qreal height = background->frame().height();
        qreal u = pin.center().x() + pinImageXOffset() - background->frame().center().x();
        if (u < 0) {
            frame.moveLeft(frame.left() + u);
            u = 0;
        }
        if (frame.width() < u + width)
            frame.setWidth(u + width);
        // Moving only the top edge keeps the bottom fixed, so the view grows upwards and the pin
        // stays at its height.
        frame.setTop(frame.top() - (height + CalloutGap));
        setFrame(frame);
        background->setFrame(QRectF(u, 0, width, height));

        m_pinImageView->sizeToFit();
        QRectF pinFrame(QPointF(), m_pinImageView->frame().size());
        // Solves the centring above for the pin, now that the callout's final place is known.
        pinFrame.moveLeft(background->frame().center().x() - pinImageXOffset() - pinFrame.width() / 2);
        pinFrame.moveBottom(bounds().bottom());
        m_pinImageView->setFrame(pinFrame);
    });
    bringSubviewToFront(background);
    // Both the size and the pin's place in the view have changed.
    updateCenterOffset();

    if (animated) {
        content->setAlpha(0);
        background->setAlpha(0);
        // The views may go before the animation ends, so they are held by guarded pointers; the
        // controller is kept alive by its shared pointer.
        QPointer<KRAnnotationViewWithCustomCalloutView> guard(this);
        QPointer<View> shownContent(content);
        QPointer<KRMSVPrinterAnnotationBackgroundView> shownBackground(background);
        Animation::animate(
            CalloutAnimationDuration,
            [shownContent, shownBackground] {
                if (shownContent)
                    shownContent->setAlpha(1);
                if (shownBackground)
                    shownBackground->setAlpha(1);
            },
            [guard, shownBackground, controller](bool) {
                // Hidden again before the animation ended: nothing more to tell.
                if (!guard || !shownBackground || guard->m_calloutBackgroundView != shownBackground)
                    return;
                controller->viewDidAppear(true);
                guard->notifyDelegateDidShowCalloutView();
            });
    } else {
        controller->viewDidAppear(false);
        notifyDelegateDidShowCalloutView();
    }
}

void KRAnnotationViewWithCustomCalloutView::hideCalloutViewAnimated(bool animated)
{
    if (!m_calloutBackgroundView)
        return;
    KRMSVPrinterAnnotationBackgroundView *background = m_calloutBackgroundView;
    // Both members are cleared before the animation, so a new callout can be shown while the old
    // one fades. From here on the old one is reached only through the locals.
    const auto controller = std::exchange(m_calloutViewController, nullptr);
    m_calloutBackgroundView.clear();
    if (controller)
        controller->viewWillDisappear(animated);
    if (!animated) {
        didDismissCalloutView(false, background, controller);
        return;
    }
    QPointer<KRAnnotationViewWithCustomCalloutView> guard(this);
    QPointer<KRMSVPrinterAnnotationBackgroundView> hidden(background);
    QPointer<View> content = controller && controller->isViewLoaded() ? controller->view() : nullptr;
    Animation::animate(
        CalloutAnimationDuration,
        [hidden, content] {
            if (content)
                content->setAlpha(0);
            if (hidden)
                hidden->setAlpha(0);
        },
        [guard, hidden, controller](bool) {
            // If this view is gone, only the background, where it still exists, remains to be
            // deleted.
            if (guard)
                guard->didDismissCalloutView(true, hidden, controller);
            else if (hidden)
                hidden->deleteLater();
        });
}

void KRAnnotationViewWithCustomCalloutView::didDismissCalloutView(bool animated,
    KRMSVPrinterAnnotationBackgroundView *background, const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (controller) {
        // The content leaves the background before that is deleted, since it belongs to the
        // controller.
        if (controller->isViewLoaded())
            controller->view()->removeFromSuperview();
        controller->viewDidDisappear(animated);
    }
    if (background) {
        background->removeFromSuperview();
        background->deleteLater();
    }
    // A callout shown again meanwhile keeps the grown view.
    if (m_calloutBackgroundView)
        return;
    Animation::performWithoutAnimation([this] {
        m_pinImageView->sizeToFit();
        const QSizeF pin = m_pinImageView->frame().size();
        // The pin's place in the superview is worked out before setFrame changes the origin it
        // depends on. The shrunken view then takes exactly that place, and the pin does not jump.
        const QRectF pinInSuperview = m_pinImageView->frame().translated(frame().topLeft());
        setFrame(QRectF(pinInSuperview.topLeft(), pin));
        m_pinImageView->setFrame(QRectF(QPointF((bounds().width() - pin.width()) / 2, bounds().bottom() - pin.height()), pin));
    });
    updateCenterOffset();
    notifyDelegateDidHideCalloutView();
}

void KRAnnotationViewWithCustomCalloutView::notifyDelegateDidShowCalloutView()
{
    if (m_delegate)
        m_delegate->annotationViewDidShowCalloutView(this);
}

void KRAnnotationViewWithCustomCalloutView::notifyDelegateDidHideCalloutView()
{
    if (m_delegate)
        m_delegate->annotationViewDidHideCalloutView(this);
}

// The grown view also covers empty space beside the pin and below the callout. A tap there closes
// the callout; taps on the pin or the callout are left alone.
void KRAnnotationViewWithCustomCalloutView::tap(platform::ui::GestureRecognizer *recognizer)
{
    const QPointF point = recognizer->locationInView(this);
    if (m_pinImageView->frame().contains(point))
        return;
    if (m_calloutBackgroundView && m_calloutBackgroundView->frame().contains(point))
        return;
    // Deselecting goes through the map where possible, so the map's own selection changes too;
    // otherwise the view deselects itself.
    if (platform::ui::MapView *map = mapView(); map && annotation())
        map->deselectAnnotation(annotation(), true);
    else
        setSelected(false, true);
}

void KRAnnotationViewWithCustomCalloutView::touchesEnded(const platform::ui::Touch &touch)
{
    // Only touches on the pin reach the base class, so the space gained for the callout does not
    // act as part of the pin.
    if (m_pinImageView->frame().contains(touch.locationInView(this)))
        MapAnnotationView::touchesEnded(touch);
}

void KRAnnotationViewWithCustomCalloutView::drawRect(QPainter &, const QRectF &)
{
    // The pin image view draws the pin.
}

void KRAnnotationViewWithCustomCalloutView::willMoveToSuperview(View *newSuperview)
{
    if (!newSuperview) {
        // Calls the base class directly, so the state is cleared without starting an animated
        // hide. The callout is then removed at once, while the view is still in its superview.
        MapAnnotationView::setSelected(false, false);
        hideCalloutViewAnimated(false);
    }
    MapAnnotationView::willMoveToSuperview(newSuperview);
}

void KRAnnotationViewWithCustomCalloutView::prepareForReuse()
{
    // A reused view must start at pin size, without the callout of its former annotation.
    hideCalloutViewAnimated(false);
    MapAnnotationView::prepareForReuse();
}
