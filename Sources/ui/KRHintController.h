/*
 * Declares a controller that shows another controller's view as a popover over a host view. A call
 * to presentHintFromRect names the rectangle and the host; the direction methods test and set up a
 * placement above or below that rectangle. The controller also acts as delegate of its gesture
 * recognizer, and it hears about rotation so that the popover can be hidden during a turn. Views
 * and the recognizer are held weakly, while the content controller is shared.
 */
#pragma once

#include "KRHintBackgroundView.h"
#include "KRViewController.h"

#include "platform/ui/GestureRecognizer.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class TapGestureRecognizer;
}
class KRHintController;

class KRHintControllerDelegate
{
public:
    virtual ~KRHintControllerDelegate() = default;
    // Empty by default, so a delegate that doesn't care about dismissal need not override it.
    virtual void hintControllerDidDismiss(KRHintController *) { }
};

// The application's own popover: a content controller's view in an arrowed background next to a
// rectangle of a host view, below it (arrow up) when there is room, else above it (arrow down).
class KRHintController : public KRViewController, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    static constexpr double FadeDuration = 0.5;

    // Null without a content controller.
    static std::shared_ptr<KRHintController> create(std::shared_ptr<platform::ui::ViewController> content);
    explicit KRHintController(std::shared_ptr<platform::ui::ViewController> content);
    ~KRHintController() override;

    void presentHintFromRect(const QRectF &rect, platform::ui::View *host, bool animated);
    void dismissHintAnimated(bool animated);

    bool isUpArrowDirectionFromRect(const QRectF &rect) const;
    bool isDownArrowDirectionFromRect(const QRectF &rect) const;
    void setupUpDirectionFromRect(const QRectF &rect);
    void setupDownDirectionFromRect(const QRectF &rect);
    void setupVerticalDirectionFromRect(const QRectF &rect, bool isTop);

    bool isVisible() const { return m_visible; }
    bool ignoresTouches() const { return m_ignoresTouches; }
    void setIgnoresTouches(bool v) { m_ignoresTouches = v; }
    // Stays 0 unless a subclass overrides it.
    virtual double layoutMargin() const { return 0; }
    platform::ui::ViewController *contentViewController() const { return m_content.get(); }
    KRHintBackgroundViewClass hintBackgrountViewClass() const;
    // Only stores the class; a background that already exists is not replaced by this call.
    void setHintBackgrountViewClass(const KRHintBackgroundViewClass &cls) { m_backgroundClass = cls; }
    platform::ui::GestureRecognizer *gestureRecognizer() const { return m_gestureRecognizer; }
    // Entries are weak and turn null when their view is destroyed, so test each one before use.
    const std::vector<QPointer<platform::ui::View>> &passthroughViews() const { return m_passthroughViews; }
    void setPassthroughViews(const std::vector<platform::ui::View *> &views);
    KRHintControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRHintControllerDelegate *delegate) { m_delegate = delegate; }
    QSizeF hintContentSize() const { return m_hintContentSize; }
    // Stores the size without any layout of its own.
    void setHintContentSize(const QSizeF &size) { m_hintContentSize = size; }
    // The background made by the last placement (null when nothing was placed).
    platform::ui::View *backgroundView() const { return m_background; }

    void tap(platform::ui::GestureRecognizer *recognizer);
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;
    // An engaged false, not an empty optional: this delegate refuses simultaneous recognition for
    // every pair it is asked about.
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *, platform::ui::GestureRecognizer *) override
    {
        return false;
    }

    // Hidden while the interface turns, not placed again.
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    void loadView() override;

private:
    double neededHeight() const;
    void detachRecognizer();

    std::shared_ptr<platform::ui::ViewController> m_content;
    bool m_visible = false;
    bool m_ignoresTouches = false;
    KRHintBackgroundViewClass m_backgroundClass;
    // The host can be destroyed while the hint still refers to it; the QPointer then reads as null
    // instead of dangling.
    QPointer<platform::ui::View> m_host;
    QPointer<platform::ui::View> m_background;
    QPointer<platform::ui::GestureRecognizer> m_gestureRecognizer;
    std::vector<QPointer<platform::ui::View>> m_passthroughViews;
    // Not owned and not tracked: a delegate that dies first must be reset through setDelegate.
    KRHintControllerDelegate *m_delegate = nullptr;
    // A default QSizeF is -1 by -1, so an unset size is invalid rather than zero.
    QSizeF m_hintContentSize;
};
