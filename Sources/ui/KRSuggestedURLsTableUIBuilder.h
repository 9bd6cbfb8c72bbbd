#pragma once

#include "KRUIBuilder.h"

// The web browser's suggested addresses.
class KRSuggestedURLsTableUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRSuggestedURLsTableUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
};
