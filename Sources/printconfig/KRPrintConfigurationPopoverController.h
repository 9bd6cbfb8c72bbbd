#pragma once

#include "Sources/ui/KRHintController.h"

#include "platform/ui/Application.h"

#include <QtCore/QPointer>

#include <optional>
#include <vector>

class KRPrintConfigurationPopoverController;
class KRPrintConfigurationTabBar;

class KRPrintConfigurationPopoverControllerDelegate : public KRHintControllerDelegate
{
public:
    // Views whose touches leave the popover open, besides its own list; nullopt = not answered.
    virtual std::optional<std::vector<platform::ui::View *>> popoverControllerRequiresPassthroughViews(
        KRPrintConfigurationPopoverController *)
    {
        return std::nullopt;
    }
};

// Sits in the window while a popover is shown and sees every touch that begins there: one outside
// the popover and its passthrough views closes it. The touch goes on to the view under it either way.
class KRPrintConfigurationPopoverView : public platform::ui::View, public platform::ui::TouchFilter
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationPopoverView(const QRectF &frame = QRectF());
    ~KRPrintConfigurationPopoverView() override;

    KRPrintConfigurationPopoverController *controller() const { return m_controller; }
    void setController(KRPrintConfigurationPopoverController *controller) { m_controller = controller; }

    platform::ui::View *hitTest(const QPointF &) override { return nullptr; }
    void touchWillBegin(platform::ui::Window *window, const QPointF &windowPoint) override;

private:
    QPointer<KRPrintConfigurationPopoverController> m_controller;
};

// A popover of the print settings. Unless it ignores touches (the default), a touch anywhere outside
// it and its passthrough views closes it; while it ignores them only its owner closes it.
class KRPrintConfigurationPopoverController : public KRHintController
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationPopoverController(std::shared_ptr<platform::ui::ViewController> content);
    ~KRPrintConfigurationPopoverController() override;

    bool ignoresTouches() const { return KRHintController::ignoresTouches(); }
    KRPrintConfigurationPopoverView *dismissView() const { return m_dismissView; }
    // The own list followed by the delegate's.
    std::vector<platform::ui::View *> passthroughViews() const;

    // Nothing while shown.
    virtual void presentHintFromRect(const QRectF &rect, platform::ui::View *host, bool animated);
    // Nothing while hidden; the delegate is not told.
    void dismissHintAnimated(bool animated);
    // A touch outside: closes the popover unless it ignores touches.
    void autoDismiss();

private:
    void removeDismissView();

    QPointer<KRPrintConfigurationPopoverView> m_dismissView;
};

// A popover showing a print-settings bar, sized from the bar's items.
class KRPrintConfigurationTabBarPopoverController : public KRPrintConfigurationPopoverController
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationTabBarPopoverController(KRPrintConfigurationTabBar *tabBar);

    KRPrintConfigurationTabBar *tabBar() const { return m_tabBar; }
    // 0 on a tablet, 4 elsewhere.
    double layoutMargin() const override;
    // Worked out on every call: the items' width × 40 while that fits the screen; a phone falls back to
    // the available width × 50.
    QSizeF hintContentSize() const;

    void presentHintFromRect(const QRectF &rect, platform::ui::View *host, bool animated) override;

private:
    QPointer<KRPrintConfigurationTabBar> m_tabBar;
};
