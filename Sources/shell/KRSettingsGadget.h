#pragma once

#include "KRGadgetBase.h"

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

// The gear that opens the application settings, as a modal sheet.
class KRSettingsGadget : public KRGadgetBase
{
    Q_OBJECT

public:
    void viewDidLoad() override;
    void update() override;
    QColor selectionColor() const override { return QColor(Qt::transparent); }
    // Asks for the settings screen; nothing while the settings subsystem provides none.
    void settings();

    platform::ui::Button *button() const { return m_button.data(); }

private:
    QPointer<platform::ui::Button> m_button;
};
