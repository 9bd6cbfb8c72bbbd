#pragma once

#include "KRUIBuilder.h"

// The default builder's tablet variant.
class KRiPadUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRiPadUIBuilder() = default;
};
