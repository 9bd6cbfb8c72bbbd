#pragma once

#include "Sources/ui/KRiPadColumnUIBuilder.h"

// The tablet look of the messages screens: the line above the first row is hidden.
class KRiPadEmailMessagesUIBuilder : public KRiPadColumnUIBuilder
{
    Q_OBJECT

public:
    bool shouldHideTopSeparator() override { return true; }
};
