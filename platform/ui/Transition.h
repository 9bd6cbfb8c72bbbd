#pragma once

#include <functional>

namespace platform::ui {

class View;

// Whole-view transitions done with pictures laid over the views, on the animation service's clock.
class Transition
{
public:
    enum class Kind { CrossDissolve, FlipFromLeft, FlipFromRight };

    // What the view shows now fades out over its new look, which the changes make.
    static void fade(View *view, double duration, const std::function<void()> &changes = {},
        const std::function<void(bool)> &completion = {});
    // The view turns like a card (FlipFromLeft or FlipFromRight) from what it shows now to its new
    // look, which the changes make.
    static void flip(View *view, double duration, Kind kind, const std::function<void()> &changes,
        const std::function<void(bool)> &completion = {});
    // Replaces `from` by `to` in from's superview (at from's frame) with the transition.
    static void transitionFromView(
        View *from, View *to, double duration, Kind kind, const std::function<void(bool)> &completion = {});
};

} // namespace platform::ui
