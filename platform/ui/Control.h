/*
 * Declares the base for touchable views, joining state flags, a list of targets and overridable
 * tracking hooks. Touch handlers drive the hooks and send touch events; a subclass can send
 * others, such as ValueChanged, through the same public method. State and event values are single
 * bits, so they combine into masks. The state setters are virtual and end in stateChanged, which
 * subclasses can extend to refresh their look.
 */
#pragma once

#include "View.h"

#include <functional>
#include <vector>

namespace platform::ui {

// A view that turns touches into control events for its targets.
class Control : public View
{
    Q_OBJECT

public:
    enum State : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
    enum Event : unsigned {
        TouchDown = 1 << 0,
        TouchDownRepeat = 1 << 1,
        TouchDragInside = 1 << 2,
        TouchDragOutside = 1 << 3,
        TouchUpInside = 1 << 6,
        TouchUpOutside = 1 << 7,
        TouchCancel = 1 << 8,
        ValueChanged = 1 << 12,
        EditingDidBegin = 1 << 16,
        EditingChanged = 1 << 17,
        EditingDidEnd = 1 << 18,
        EditingDidEndOnExit = 1 << 19,
        // Covers bits 0 to 11: the touch events up to TouchCancel at bit 8 are in, while
        // ValueChanged at bit 12 and the editing events are out.
        AllTouchEvents = 0x00000FFF,
        AllEvents = 0xFFFFFFFF,
    };
    enum class HorizontalAlignment { Center, Left, Right, Fill };
    enum class VerticalAlignment { Center, Top, Bottom, Fill };
    using Action = std::function<void(Control *)>;

    explicit Control(const QRectF &frame = QRectF());

    // Returns an id for removeTarget().
    int addTarget(Action action, unsigned events);
    // An id that matches no target leaves the list unchanged.
    void removeTarget(int id);
    void removeAllTargets();
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    HorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(HorizontalAlignment a)
    {
        // Only the value is stored here; placing the content is left to the next layout pass.
        m_hAlign = a;
        setNeedsLayout();
    }
    VerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(VerticalAlignment a)
    {
        m_vAlign = a;
        setNeedsLayout();
    }

    View *hitTest(const QPointF &point) override;
    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;

protected:
    // Tracking hooks: return false to stop tracking.
    virtual bool beginTracking(const Touch &touch);
    // The result replaces m_tracking. After false, neither this hook nor endTracking or
    // cancelTracking runs until a new touch begins.
    virtual bool continueTracking(const Touch &touch);
    virtual void endTracking(const Touch &touch);
    virtual void cancelTracking();
    // Runs after the flag has changed, so state() is already current. An override that skips this
    // base version must request its own repaint and layout.
    virtual void stateChanged()
    {
        update();
        setNeedsLayout();
    }

private:
    struct Target
    {
        int id;
        Action action;
        unsigned events;
    };
    // Kept in the order of addition, which is also the order in which actions run.
    std::vector<Target> m_targets;
    int m_nextId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    // Keeps its last value once the touch is over, so it is meaningful only during a touch or in
    // the actions sent at its end.
    bool m_touchInside = false;
    HorizontalAlignment m_hAlign = HorizontalAlignment::Center;
    VerticalAlignment m_vAlign = VerticalAlignment::Center;
};

} // namespace platform::ui
