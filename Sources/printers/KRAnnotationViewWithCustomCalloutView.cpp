#include "KRAnnotationViewWithCustomCalloutView.h"

#include "platform/ui/ViewController.h"

using platform::ui::View;

KRAnnotationViewWithCustomCalloutView::KRAnnotationViewWithCustomCalloutView(
    const platform::ui::MapAnnotationPtr &annotation, const QString &reuseIdentifier)
    : MapAnnotationView(annotation, reuseIdentifier)
{ }

KRAnnotationViewWithCustomCalloutView::~KRAnnotationViewWithCustomCalloutView()
{
    m_delegate = nullptr;
    hideCallout();
}

bool KRAnnotationViewWithCustomCalloutView::calloutOverlapsRect(const QRectF &rect) const
{
    if (!m_calloutView || !superview())
        return false;
    return m_calloutView->convertRectToView(m_calloutView->bounds(), this).intersects(rect);
}

void KRAnnotationViewWithCustomCalloutView::setSelected(bool selected, bool animated)
{
    const bool was = isSelected();
    MapAnnotationView::setSelected(selected, animated);
    if (selected == was)
        return;
    if (selected)
        showCallout();
    else
        hideCallout();
}

void KRAnnotationViewWithCustomCalloutView::showCallout()
{
    View *map = superview();
    if (!map || !m_dataSource || m_calloutView)
        return;
    m_calloutViewController = m_dataSource->calloutViewControllerForAnnotationView(this);
    if (!m_calloutViewController)
        return;
    const QSizeF size = m_dataSource->calloutViewSizeForAnnotationView(this);
    auto *bubble = new View(QRectF(QPointF(), size));
    bubble->setBackgroundColor(Qt::white);
    bubble->setCornerRadius(8);
    bubble->setBorderWidth(1);
    bubble->setBorderColor(QColor(0, 0, 0, 60));
    bubble->setShadowColor(QColor(0, 0, 0, 90));
    bubble->setShadowOffset(QSizeF(0, 2));
    View *content = m_calloutViewController->view();
    content->setFrame(bubble->bounds());
    content->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_calloutViewController->viewWillAppear(false);
    bubble->addSubview(content);
    map->addSubview(bubble);
    m_calloutView = bubble;
    placeCallout();
    m_calloutViewController->viewDidAppear(false);
    if (m_delegate)
        m_delegate->annotationViewDidShowCalloutView(this);
}

void KRAnnotationViewWithCustomCalloutView::hideCallout()
{
    if (!m_calloutView)
        return;
    View *bubble = m_calloutView;
    m_calloutView.clear();
    const auto controller = std::exchange(m_calloutViewController, nullptr);
    if (controller)
        controller->viewWillDisappear(false);
    bubble->removeFromSuperview();
    if (controller) {
        if (controller->isViewLoaded())
            controller->view()->removeFromSuperview();
        controller->viewDidDisappear(false);
    }
    bubble->deleteLater();
    if (m_delegate)
        m_delegate->annotationViewDidHideCalloutView(this);
}

void KRAnnotationViewWithCustomCalloutView::placeCallout()
{
    if (!m_calloutView)
        return;
    const QRectF pin = frame();
    QRectF frame(QPointF(), m_calloutView->frame().size());
    frame.moveBottom(pin.top() - CalloutGap);
    frame.moveLeft(pin.center().x() - frame.width() / 2);
    m_calloutView->setFrame(frame);
}

void KRAnnotationViewWithCustomCalloutView::setFrame(const QRectF &frame)
{
    MapAnnotationView::setFrame(frame);
    placeCallout();
}

void KRAnnotationViewWithCustomCalloutView::willMoveToSuperview(View *newSuperview)
{
    if (!newSuperview) {
        MapAnnotationView::setSelected(false, false);
        hideCallout();
    }
    MapAnnotationView::willMoveToSuperview(newSuperview);
}

void KRAnnotationViewWithCustomCalloutView::prepareForReuse()
{
    hideCallout();
    MapAnnotationView::prepareForReuse();
}
