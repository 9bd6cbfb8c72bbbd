#pragma once

#include "KRPrintSettingDefaultSectionElement.h"

// The two-sided row: gone while a small photo paper is chosen.
class KRPrintSettingDuplexSectionElement : public KRPrintSettingDefaultSectionElement
{
public:
    using KRPrintSettingDefaultSectionElement::KRPrintSettingDefaultSectionElement;

    bool isAvailable() const override;
};
