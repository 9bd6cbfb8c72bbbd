#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

// The sideways scroll view of a swipe-to-reveal cell. It keeps the touches it gets (the cell's
// own recognisers select the row instead of the table), and its pan runs alongside other
// recognisers unless the finger is moving vertically, so a table scroll is never taken for a swipe.
class KRTableViewCellScrollView : public platform::ui::ScrollView, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    explicit KRTableViewCellScrollView(const QRectF &frame = QRectF());
    ~KRTableViewCellScrollView() override;

    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *gestureRecognizer, platform::ui::GestureRecognizer *other) override;

    void touchesBegan(const platform::ui::Touch &touch) override;
    void touchesMoved(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;
    void touchesCancelled(const platform::ui::Touch &touch) override;
};
