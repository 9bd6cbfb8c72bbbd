#pragma once

#include "KRUIBuilder.h"

// The web browser's address bar on phones.
class KRWebToolbarUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRWebToolbarUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTextField(platform::ui::TextField *textField) override;
};
