#pragma once

#include "KRPrintSettingSectionElement.h"

// The copies row, changed in place with a minus/plus stepper.
class KRPrintSettingCopiesSectionElement : public KRPrintSettingSectionElement
{
public:
    static constexpr quint64 minimumCopies = 1;
    static constexpr quint64 maximumCopies = 10;

    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    QString titleText() const;
    // A stepper change: writes the number and reports it.
    void didChangeValue(quint64 value, quint64 oldValue);
};
