/*
 * Holds the selected range and separates changes made by the owner from changes made by the user.
 * The owner's path stores the range, refreshes the display and ends editing without an event. The
 * user's setters first fit the value into the allowed range, then store, send ValueChanged and
 * refresh.
 */
#include "KRPageRangeSelectionControl.h"

#include "KRPageRangeSelectionGeometry.h"

namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

KRPageRangeSelectionControl::KRPageRangeSelectionControl(const GBRange &maxRange)
    : m_maxRange(maxRange)
    , m_selectedRange(maxRange)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

void KRPageRangeSelectionControl::setSelectedRange(const GBRange &range)
{
    // Skipping an unchanged range also means that setting back the current selection does not
    // interrupt editing or dragging.
    if (!isSelectedRangeValid(range) || range == m_selectedRange)
        return;
    m_selectedRange = range;
    update();
    endEditingAnimated(true);
}

void KRPageRangeSelectionControl::setSelectedRangeInternal(const GBRange &range)
{
    if (!isSelectedRangeValid(range))
        return;
    // Stored before the event goes out, so handlers that read selectedRange() get the new value;
    // the display is refreshed after they have run.
    m_selectedRange = range;
    sendActionsForControlEvents(ValueChanged);
    update();
}

bool KRPageRangeSelectionControl::isSelectedRangeValid(const GBRange &range) const
{
    return pageRangeGeometry::isSelectedRangeValid(range, m_maxRange);
}

void KRPageRangeSelectionControl::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void KRPageRangeSelectionControl::setValue(qint64 value)
{
    // One value is a range of length 0, so any earlier run of values collapses to it.
    setSelectedRangeInternal(pageRangeGeometry::rangeForValue(value, m_maxRange));
}

void KRPageRangeSelectionControl::setMinValue(qint64 value)
{
    setSelectedRangeInternal(pageRangeGeometry::rangeForMinValue(value, m_selectedRange, m_maxRange));
}

void KRPageRangeSelectionControl::setMaxValue(qint64 value)
{
    setSelectedRangeInternal(pageRangeGeometry::rangeForMaxValue(value, m_selectedRange, m_maxRange));
}
