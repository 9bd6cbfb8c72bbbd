#pragma once

#include "KRMSVPrinterAnnotationBackgroundView.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MapView.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <memory>

class KRAnnotationViewWithCustomCalloutView;

namespace platform::ui {
class ImageView;
class TapGestureRecognizer;
class ViewController;
} // namespace platform::ui

class KRAnnotationViewWithCustomCalloutViewDataSource
{
public:
    virtual ~KRAnnotationViewWithCustomCalloutViewDataSource() = default;
    // An empty size takes the controller's view's own.
    virtual QSizeF calloutViewSizeForAnnotationView(KRAnnotationViewWithCustomCalloutView *) = 0;
    // None shows no callout.
    virtual std::shared_ptr<platform::ui::ViewController> calloutViewControllerForAnnotationView(
        KRAnnotationViewWithCustomCalloutView *)
        = 0;
};

class KRAnnotationViewWithCustomCalloutViewDelegate
{
public:
    virtual ~KRAnnotationViewWithCustomCalloutViewDelegate() = default;
    virtual void annotationViewDidShowCalloutView(KRAnnotationViewWithCustomCalloutView *) { }
    virtual void annotationViewDidHideCalloutView(KRAnnotationViewWithCustomCalloutView *) { }
};

// A pin that, while selected, shows a callout above it with a screen its data source gives. The view
// grows around the callout, so that the pin's point stays on the coordinate; a tap on the view
// outside the pin and the callout deselects it.
class KRAnnotationViewWithCustomCalloutView : public platform::ui::MapAnnotationView,
                                              public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    // Space between the callout's bottom and the pin's top.
    static constexpr qreal CalloutGap = 6;
    static constexpr double CalloutAnimationDuration = 0.3;

    KRAnnotationViewWithCustomCalloutView(
        const platform::ui::MapAnnotationPtr &annotation, const QString &reuseIdentifier);
    ~KRAnnotationViewWithCustomCalloutView() override;

    KRAnnotationViewWithCustomCalloutViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRAnnotationViewWithCustomCalloutViewDataSource *dataSource) { m_dataSource = dataSource; }
    KRAnnotationViewWithCustomCalloutViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRAnnotationViewWithCustomCalloutViewDelegate *delegate) { m_delegate = delegate; }

    // The system callout is never used.
    bool canShowCallout() const { return false; }
    QImage image() const;
    void setImage(const QImage &image);
    // Where the pin's point lies left of the pin image's middle.
    static qreal pinImageXOffset();

    platform::ui::ImageView *pinImageView() const { return m_pinImageView; }
    // Present only while a callout shows.
    KRMSVPrinterAnnotationBackgroundView *calloutBackgroundView() const { return m_calloutBackgroundView.data(); }
    platform::ui::ViewController *calloutViewController() const { return m_calloutViewController.get(); }
    // The callout's content (the controller's view) while it shows; else null.
    platform::ui::View *calloutView() const;
    platform::ui::TapGestureRecognizer *gestureRecognizer() const { return m_gestureRecognizer; }

    // Whether the callout's frame meets the rectangle (in this view's coordinates).
    bool calloutOverlapsRect(const QRectF &rect) const;

    void setSelected(bool selected, bool animated) override;
    void showCalloutViewAnimated(bool animated);
    void hideCalloutViewAnimated(bool animated);
    void tap(platform::ui::GestureRecognizer *recognizer);

    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *, platform::ui::GestureRecognizer *) override
    {
        return true;
    }

    void willMoveToSuperview(platform::ui::View *newSuperview) override;
    void prepareForReuse() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    // Only the pin selects: the rest of the grown view is the callout's.
    void touchesEnded(const platform::ui::Touch &touch) override;

private:
    void didDismissCalloutView(bool animated, KRMSVPrinterAnnotationBackgroundView *background,
        const std::shared_ptr<platform::ui::ViewController> &controller);
    void notifyDelegateDidShowCalloutView();
    void notifyDelegateDidHideCalloutView();
    // Keeps the pin's point on the coordinate, whatever the view's size.
    void updateCenterOffset();

    KRAnnotationViewWithCustomCalloutViewDataSource *m_dataSource = nullptr;
    KRAnnotationViewWithCustomCalloutViewDelegate *m_delegate = nullptr;
    platform::ui::ImageView *m_pinImageView;
    platform::ui::TapGestureRecognizer *m_gestureRecognizer;
    QPointer<KRMSVPrinterAnnotationBackgroundView> m_calloutBackgroundView;
    std::shared_ptr<platform::ui::ViewController> m_calloutViewController;
};
