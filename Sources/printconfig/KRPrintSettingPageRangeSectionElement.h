#pragma once

#include "KRPrintSettingSectionElement.h"

// The page-range row, offered for printers on the local network only.
class KRPrintSettingPageRangeSectionElement : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    bool isAvailable() const override;
    bool offersChoice() const;
    QString valueText() const;
};
