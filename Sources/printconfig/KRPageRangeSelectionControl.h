#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"
#include "platform/ui/Control.h"

// Picks one value or a run of values between an allowed first and last value, and sends ValueChanged when
// the user changes the selection. Ranges are the first value and the last minus the first.
class KRPageRangeSelectionControl : public platform::ui::Control
{
    Q_OBJECT

public:
    // The selection starts as the whole allowed range.
    explicit KRPageRangeSelectionControl(const GBRange &maxRange);

    GBRange maxRange() const { return m_maxRange; }
    // Plain: what was built from the allowed range at creation stays.
    void setMaxRange(const GBRange &maxRange) { m_maxRange = maxRange; }
    GBRange selectedRange() const { return m_selectedRange; }
    // For the owner: a range outside the allowed one, or the current selection, is ignored; otherwise the
    // control shows it and ends any editing or dragging. Sends nothing.
    void setSelectedRange(const GBRange &range);
    bool isSelectedRangeValid(const GBRange &range) const;
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    // The user's changes, clamped into the allowed range; each sends ValueChanged.
    void setValue(qint64 value);
    void setMinValue(qint64 value);
    void setMaxValue(qint64 value);

    virtual void update() { }
    virtual void endEditingAnimated(bool) { }

protected:
    // Ignored when invalid; otherwise stored and sent, also when it did not change.
    void setSelectedRangeInternal(const GBRange &range);
    // Runs the subclass's own set-up; the leaf classes call it at the end of their constructors.
    virtual void setup() { }

private:
    GBRange m_maxRange;
    GBRange m_selectedRange;
    platform::ui::EdgeInsets m_contentInsets;
};
