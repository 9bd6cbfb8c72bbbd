#pragma once

#include "platform/ui/MapView.h"

#include <QtCore/QPointer>

#include <memory>

class KRAnnotationViewWithCustomCalloutView;

namespace platform::ui {
class ViewController;
}

class KRAnnotationViewWithCustomCalloutViewDataSource
{
public:
    virtual ~KRAnnotationViewWithCustomCalloutViewDataSource() = default;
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

// A pin that, while selected, shows a callout above it with a screen its data source gives. The
// callout lies on the map, above every pin, and follows the pin.
class KRAnnotationViewWithCustomCalloutView : public platform::ui::MapAnnotationView
{
    Q_OBJECT

public:
    // Space between the callout's bottom and the pin's top.
    static constexpr qreal CalloutGap = 4;

    KRAnnotationViewWithCustomCalloutView(
        const platform::ui::MapAnnotationPtr &annotation, const QString &reuseIdentifier);
    ~KRAnnotationViewWithCustomCalloutView() override;

    KRAnnotationViewWithCustomCalloutViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRAnnotationViewWithCustomCalloutViewDataSource *dataSource) { m_dataSource = dataSource; }
    KRAnnotationViewWithCustomCalloutViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRAnnotationViewWithCustomCalloutViewDelegate *delegate) { m_delegate = delegate; }

    // The callout on screen; null while none shows.
    platform::ui::View *calloutView() const { return m_calloutView.data(); }
    // Whether the callout's frame meets the rectangle (in this view's coordinates).
    bool calloutOverlapsRect(const QRectF &rect) const;

    void setSelected(bool selected, bool animated) override;
    void setFrame(const QRectF &frame) override;
    void willMoveToSuperview(platform::ui::View *newSuperview) override;
    void prepareForReuse() override;

private:
    void showCallout();
    void hideCallout();
    void placeCallout();

    KRAnnotationViewWithCustomCalloutViewDataSource *m_dataSource = nullptr;
    KRAnnotationViewWithCustomCalloutViewDelegate *m_delegate = nullptr;
    QPointer<platform::ui::View> m_calloutView;
    std::shared_ptr<platform::ui::ViewController> m_calloutViewController;
};
