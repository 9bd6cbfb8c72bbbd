#pragma once

#include "KRiPadUIBuilder.h"

// The preview screens' look on tablets, found by name as the twin of KRContentPreviewUIBuilder.
class KRiPadContentPreviewUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadContentPreviewUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
};
