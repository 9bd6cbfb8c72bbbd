/*
 * Runs a bounded 64-bit counter from a two-segment stepper. A tap reaches segmentControlTap(),
 * which asks for the step, adds or subtracts it with saturation and passes the result to
 * setValue(); that clamps, stores, notifies and then refreshes which segments are enabled. The
 * stepper is built on first use, so update() works whether or not one exists yet.
 */
#include "KRNumbersControlCell.h"

#include "KRSegmentedControl.h"

#include "platform/NamedImageCache.h"

#include <algorithm>

namespace {

// value + step without overflow: the sum stops at the ends of the 64-bit range.
qint64 saturatingAdd(qint64 value, qint64 step)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(value, step, &sum))
        return step > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Subtracting a positive step can only overflow downwards, so it stops at the minimum; a negative
// step stops at the maximum.
qint64 saturatingSubtract(qint64 value, qint64 step)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(value, step, &difference))
        return step > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return difference;
}

} // namespace

KRNumbersControlCell::KRNumbersControlCell(const QString &reuseIdentifier)
    : KRSegmentedControlCellBase(reuseIdentifier)
{
    setupCell();
}

KRSegmentedControl *KRNumbersControlCell::segmentedControl()
{
    return stepper();
}

KRSegmentedControlStepper *KRNumbersControlCell::stepper()
{
    // Reused while it lives; the guarded pointer turns null if the stepper is destroyed, and the
    // next call builds a new one.
    if (m_stepper)
        return m_stepper;
    auto *stepper = new KRSegmentedControlStepper;
    namespace NamedImageCache = platform::NamedImageCache;
    stepper->setBackgroundImage(NamedImageCache::imageNamed(QStringLiteral("stepper-control-left")), 0, 0);
    stepper->setBackgroundImage(NamedImageCache::imageNamed(QStringLiteral("stepper-control-left-prsd")), 0, 1);
    stepper->setBackgroundImage(NamedImageCache::imageNamed(QStringLiteral("stepper-control-right")), 1, 0);
    stepper->setBackgroundImage(NamedImageCache::imageNamed(QStringLiteral("stepper-control-right-prsd")), 1, 1);
    stepper->setFrame(QRectF(stepper->frame().topLeft(), QSizeF(90, 30)));
    stepper->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    stepper->addTarget([this](platform::ui::Control *) { segmentControlTap(); }, platform::ui::Control::ValueChanged);
    m_stepper = stepper;
    return stepper;
}

void KRNumbersControlCell::setValue(qint64 value)
{
    // std::clamp needs minimum <= maximum, which both bound setters keep. With bounds 0 to 10 and
    // a value of 9, setting 12 stores 10 and reports a change from 9 to 10.
    const qint64 clamped = std::clamp(value, m_minValue, m_maxValue);
    if (clamped == m_value)
        return;
    const qint64 old = m_value;
    m_value = clamped;
    notifydidChangeValue(m_value, old);
    update();
}

void KRNumbersControlCell::setMaxValue(qint64 maxValue)
{
    // To go from 0..10 to 20..30, set the maximum first: a minimum of 20 is ignored while the
    // maximum is 10.
    if (maxValue >= m_minValue)
        m_maxValue = maxValue;
}

void KRNumbersControlCell::setMinValue(qint64 minValue)
{
    if (minValue <= m_maxValue)
        m_minValue = minValue;
}

void KRNumbersControlCell::update()
{
    KRSegmentedControlStepper *control = stepper();
    control->setEnabled(m_value != m_minValue, 0);
    control->setEnabled(m_value != m_maxValue, 1);
}

qint64 KRNumbersControlCell::incrementValue()
{
    // An answer of 0 counts as a step and leaves the value unchanged; 1 is used when there is no
    // source or no answer.
    if (m_dataSource)
        if (auto step = m_dataSource->incrementValueForCell(this, m_value))
            return *step;
    return 1;
}

qint64 KRNumbersControlCell::decrementValue()
{
    if (m_dataSource)
        if (auto step = m_dataSource->decrementValueForCell(this, m_value))
            return *step;
    return 1;
}

void KRNumbersControlCell::segmentControlTap()
{
    const qint64 segment = stepper()->selectedSegmentIndex();
    if (segment == 1)
        setValue(saturatingAdd(m_value, incrementValue()));
    else if (segment == 0)
        setValue(saturatingSubtract(m_value, decrementValue()));
}
