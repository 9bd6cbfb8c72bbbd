#pragma once

#include "KRUIBuilder.h"

// The preview screens' look on phones: a light grey holder background.
class KRContentPreviewUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRContentPreviewUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
};
