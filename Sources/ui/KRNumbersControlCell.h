#pragma once

#include "KRSegmentedControlCellBase.h"

#include <QtCore/QPointer>

#include <limits>
#include <optional>

class KRNumbersControlCell;
class KRSegmentedControlStepper;

class KRNumbersControlCellDataSource
{
public:
    virtual ~KRNumbersControlCellDataSource() = default;
    // The step to add or subtract at the current value; nullopt: not answered (a step of 1).
    virtual std::optional<qint64> incrementValueForCell(KRNumbersControlCell *, qint64 /*currentValue*/)
    {
        return std::nullopt;
    }
    virtual std::optional<qint64> decrementValueForCell(KRNumbersControlCell *, qint64 /*currentValue*/)
    {
        return std::nullopt;
    }
};

// A bounded integer with a minus/plus stepper; the value never leaves [minValue, maxValue].
class KRNumbersControlCell : public KRSegmentedControlCellBase
{
    Q_OBJECT

public:
    explicit KRNumbersControlCell(const QString &reuseIdentifier = QString());

    qint64 value() const { return m_value; }
    // Clamped into the bounds; a change tells the delegate and updates the stepper.
    void setValue(qint64 value);
    qint64 maxValue() const { return m_maxValue; }
    // Ignored below minValue; the owner calls update() after changing the bounds.
    void setMaxValue(qint64 maxValue);
    qint64 minValue() const { return m_minValue; }
    // Ignored above maxValue.
    void setMinValue(qint64 minValue);

    KRNumbersControlCellDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRNumbersControlCellDataSource *dataSource) { m_dataSource = dataSource; }

    KRSegmentedControl *segmentedControl() override;
    KRSegmentedControlStepper *stepper();
    void update() override;

    qint64 incrementValue();
    qint64 decrementValue();
    // The stepper's action: segment 0 steps down, segment 1 up.
    void segmentControlTap();

private:
    qint64 m_value = 0;
    qint64 m_maxValue = std::numeric_limits<qint64>::max();
    qint64 m_minValue = 0;
    QPointer<KRSegmentedControlStepper> m_stepper;
    KRNumbersControlCellDataSource *m_dataSource = nullptr;
};
