/*
 * Declares the few overrides by which the suggestion screens differ from the general tablet look.
 */
#pragma once

#include "KRiPadUIBuilder.h"

// Suggestion screens on tablets: system fonts throughout.
class KRiPadSuggestionUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadSuggestionUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    using KRiPadUIBuilder::setupButton;
    // The base overload with barButtonAppearance calls this one virtually, so it gets this font
    // too before any bar styling.
    void setupButton(platform::ui::Button *button, int style) override;
    QFont defaultFontOfSize(qreal size) override;
};
