#pragma once

#include "KRPrintSettingSectionElement.h"

// The images-per-sheet row: 1, 2, 4, 6 ... 20 with a minus/plus stepper.
class KRPrintSettingNumberOfImagesSectionElement : public KRPrintSettingSectionElement
{
public:
    static constexpr quint64 minimumImages = 1;
    static constexpr quint64 maximumImages = 20;

    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    // The step the stepper adds on plus or subtracts on minus from a value.
    static quint64 stepUpFrom(quint64 value) { return value == 1 ? 1 : 2; }
    static quint64 stepDownFrom(quint64 value) { return value == 2 ? 1 : 2; }
    // The value after a plus or minus tap, clamped into the bounds.
    static quint64 steppedValue(quint64 value, bool up);

    QString titleText() const;
    void didChangeValue(quint64 value, quint64 oldValue);
};
