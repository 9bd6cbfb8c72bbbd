/*
 * Declares a range control made of a "from" label, a first-value field, a "to" label and a
 * last-value field. The four view pointers start out null, so their accessors return null until
 * something assigns them. The overrides plug this layout and its text-field handling into the base
 * class.
 */
#pragma once

#include "KRPageRangeSelectionTypeControl.h"

// "Page" first "to" last: two number fields; Return in the first moves on to the last.
class KRPageRangeMultipleSelectionTypeControl final : public KRPageRangeSelectionTypeControl
{
    Q_OBJECT

public:
    explicit KRPageRangeMultipleSelectionTypeControl(const GBRange &maxRange);
    // Done here rather than left to the base destructor, because by then virtual calls such as
    // textFields() no longer reach this class.
    ~KRPageRangeMultipleSelectionTypeControl() override { releaseTextFields(); }

    platform::ui::Label *fromLabel() const { return m_fromLabel; }
    platform::ui::TextField *minimumTextField() const { return m_minimumTextField; }
    platform::ui::Label *toLabel() const { return m_toLabel; }
    platform::ui::TextField *maximumTextField() const { return m_maximumTextField; }

    void update() override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;
    void textFieldDidEndEditing(platform::ui::TextField *field) override;

protected:
    void setup() override;
    QList<platform::ui::View *> rowItems() const override;
    QList<platform::ui::TextField *> textFields() const override;

private:
    platform::ui::Label *m_fromLabel = nullptr;
    platform::ui::TextField *m_minimumTextField = nullptr;
    platform::ui::Label *m_toLabel = nullptr;
    platform::ui::TextField *m_maximumTextField = nullptr;
};
