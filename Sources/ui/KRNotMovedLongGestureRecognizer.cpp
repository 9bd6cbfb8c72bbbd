/*
 * Passes each move and lift to the long press base first, then forces the failed state over
 * whatever it chose.
 */
#include "KRNotMovedLongGestureRecognizer.h"

void KRNotMovedLongGestureRecognizer::touchesMoved(const platform::ui::Touch &touch)
{
    LongPressGestureRecognizer::touchesMoved(touch);
    setState(State::Failed);
}

void KRNotMovedLongGestureRecognizer::touchesEnded(const platform::ui::Touch &touch)
{
    LongPressGestureRecognizer::touchesEnded(touch);
    setState(State::Failed);
}
