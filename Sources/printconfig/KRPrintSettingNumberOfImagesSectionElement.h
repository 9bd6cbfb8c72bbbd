#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRNumbersControlCell.h"

// The images-per-sheet row: 1, 2, 4, 6 ... 20 with a minus/plus stepper.
class KRPrintSettingNumberOfImagesSectionElement : public KRPrintSettingSectionElement,
                                                   public KRSegmentedControlCellDelegate,
                                                   public KRNumbersControlCellDataSource
{
public:
    static constexpr quint64 minimumImages = 1;
    static constexpr quint64 maximumImages = 20;

    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;
    ~KRPrintSettingNumberOfImagesSectionElement() override;

    // The step the stepper adds on plus or subtracts on minus from a value.
    static quint64 stepUpFrom(quint64 value) { return value == 1 ? 1 : 2; }
    static quint64 stepDownFrom(quint64 value) { return value == 2 ? 1 : 2; }
    // The value after a plus or minus tap, clamped into the bounds.
    static quint64 steppedValue(quint64 value, bool up);

    QString titleText() const;
    void didChangeValue(quint64 value, quint64 oldValue);

    platform::ui::TableViewCell *cell() override;
    KRNumbersControlCell *numbersCell();
    void updateAnimated(bool animated) override;
    std::optional<qint64> incrementValueForCell(KRNumbersControlCell *cell, qint64 currentValue) override;
    std::optional<qint64> decrementValueForCell(KRNumbersControlCell *cell, qint64 currentValue) override;
    void segmentedControllCellDidChangeValue(KRSegmentedControlCellBase *cell, qint64 value, qint64 oldValue) override;
};
