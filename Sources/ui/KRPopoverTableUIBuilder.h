#pragma once

#include "KRPopoverUIBuilder.h"

// Lists inside a popover keep their own background.
class KRPopoverTableUIBuilder : public KRPopoverUIBuilder
{
    Q_OBJECT

public:
    KRPopoverTableUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
};
