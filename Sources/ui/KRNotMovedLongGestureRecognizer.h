#pragma once

#include "platform/ui/LongPressGestureRecognizer.h"

// A long press that fails as soon as the finger moves or lifts.
class KRNotMovedLongGestureRecognizer : public platform::ui::LongPressGestureRecognizer
{
    Q_OBJECT

public:
    using LongPressGestureRecognizer::LongPressGestureRecognizer;

    void touchesMoved(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;
};
