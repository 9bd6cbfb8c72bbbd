#pragma once

#include "platform/ui/Label.h"

// A label that offers the Copy menu when tapped; a second tap, copying, or the menu hiding
// ends the offer.
class KRLabelWithCopy : public platform::ui::Label
{
    Q_OBJECT

public:
    explicit KRLabelWithCopy(const QRectF &frame = QRectF());
    ~KRLabelWithCopy() override;

    bool canBecomeFirstResponder() const { return true; }
    bool isFirstResponder() const { return m_firstResponder; }
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Puts the text on the clipboard and resigns.
    void copy();

    void touchesEnded(const platform::ui::Touch &touch) override;

    void subscribeForMenuNotifications();
    void unsubscribeFromMenuNotifications();
    void menuDidHide();

private:
    bool m_firstResponder = false;
};
