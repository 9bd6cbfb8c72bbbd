/*
 * Declares the typed control for choosing one page: a caption and a field whose number is applied
 * when editing ends.
 */
#pragma once

#include "KRPageRangeSelectionTypeControl.h"

// "Page" and one number field.
class KRPageRangeSingleSelectionTypeControl final : public KRPageRangeSelectionTypeControl
{
    Q_OBJECT

public:
    explicit KRPageRangeSingleSelectionTypeControl(const GBRange &maxRange);
    // Called here because textFields() still resolves to this class's override and the fields'
    // delegate is still a whole object.
    ~KRPageRangeSingleSelectionTypeControl() override { releaseTextFields(); }

    // This getter and the next hide the base class's static factories of the same names.
    platform::ui::Label *label() const { return m_label; }
    platform::ui::TextField *textField() const { return m_textField; }

    void update() override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;
    void textFieldDidEndEditing(platform::ui::TextField *field) override;

protected:
    void setup() override;
    QList<platform::ui::View *> rowItems() const override;
    QList<platform::ui::TextField *> textFields() const override;

private:
    platform::ui::Label *m_label = nullptr;
    platform::ui::TextField *m_textField = nullptr;
};
