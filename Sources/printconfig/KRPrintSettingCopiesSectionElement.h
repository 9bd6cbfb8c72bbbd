#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRSegmentedControlCellBase.h"

class KRNumbersControlCell;

// The copies row, changed in place with a minus/plus stepper.
class KRPrintSettingCopiesSectionElement : public KRPrintSettingSectionElement, public KRSegmentedControlCellDelegate
{
public:
    static constexpr quint64 minimumCopies = 1;
    static constexpr quint64 maximumCopies = 10;

    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;
    ~KRPrintSettingCopiesSectionElement() override;

    QString titleText() const;
    // A stepper change: writes the number and reports it.
    void didChangeValue(quint64 value, quint64 oldValue);

    platform::ui::TableViewCell *cell() override;
    KRNumbersControlCell *numbersCell();
    void updateAnimated(bool animated) override;
    void segmentedControllCellDidChangeValue(KRSegmentedControlCellBase *cell, qint64 value, qint64 oldValue) override;
};
