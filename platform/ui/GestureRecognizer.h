#pragma once

#include "Touch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer *) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer *, const Touch &)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer *, GestureRecognizer *)
    {
        return std::nullopt;
    }
};

// Turns the touches that reach a view (or its subviews) into a gesture. Continuous gestures go
// Began, Changed..., Ended; discrete ones go straight to Ended (Recognized). The first gesture to
// begin wins: the others on the same touch fail unless a delegate lets them run together, and the
// touched view's own touches are cancelled when cancelsTouchesInView is set.
class GestureRecognizer : public QObject
{
    Q_OBJECT

public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer *)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;

    void addTarget(Action action);
    void removeAllTargets();
    State state() const { return m_state; }
    View *view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool v) { m_cancelsTouchesInView = v; }
    GestureRecognizerDelegate *delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate *delegate) { m_delegate = delegate; }
    // This recognizer waits until the other fails; it fails when the other recognizes.
    void requireGestureRecognizerToFail(GestureRecognizer *other);
    // Where the gesture is, in the view's bounds coordinates (null: the window).
    virtual QPointF locationInView(const View *view) const;

    // Used by the window's touch dispatch.
    virtual void touchesBegan(const Touch &touch);
    virtual void touchesMoved(const Touch &touch);
    virtual void touchesEnded(const Touch &touch);
    virtual void touchesCancelled(const Touch &touch);
    // Back to Possible after a gesture ended or failed.
    virtual void reset();
    // Whether the window also hands it the fingers that land after the first (a pinch); others
    // follow the first finger only.
    virtual bool takesAdditionalTouches() const { return false; }
    bool isActive() const { return m_state == State::Began || m_state == State::Changed; }

    // Set by the window while it tracks a touch: told when a recognizer begins or recognizes.
    std::function<void(GestureRecognizer *)> onRecognized;

protected:
    void setState(State state);
    QPointF m_location; // window coordinates

private:
    friend class View;
    friend class Window;

    void fire();
    void requiredFailed();

    State m_state = State::Possible;
    std::vector<Action> m_actions;
    View *m_view = nullptr;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    GestureRecognizerDelegate *m_delegate = nullptr;
    QPointer<GestureRecognizer> m_requiredToFail;
    std::optional<State> m_pending;
    std::vector<QPointer<GestureRecognizer>> m_dependents;
};

} // namespace platform::ui
