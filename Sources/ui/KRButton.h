#pragma once

#include "platform/ui/Button.h"

// A button whose highlighted state can be held: while force-highlighted, touches do not change it.
class KRButton : public platform::ui::Button
{
    Q_OBJECT

public:
    explicit KRButton(Type type = Type::Custom, const QRectF &frame = QRectF());

    bool isForceHighlighted() const { return m_forceHighlighted; }
    // Stores the flag first, then hands it to setHighlighted(): turning the hold on keeps the
    // current state, turning it off un-highlights.
    void setForceHighlighted(bool force);

    // Subclasses that override this do nothing while force-highlighted, like this one.
    void setHighlighted(bool highlighted) override;

private:
    bool m_forceHighlighted = false;
};
