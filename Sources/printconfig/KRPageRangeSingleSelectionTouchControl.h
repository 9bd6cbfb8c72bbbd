/*
 * Declares the track control for choosing one page, which adds a thumbnail and its drag handling
 * to the base track.
 */
#pragma once

#include "KRPageRangeSelectionTouchControll.h"

// One thumbnail at the selected value.
class KRPageRangeSingleSelectionTouchControl final : public KRPageRangeSelectionTouchControll
{
    Q_OBJECT

public:
    // Runs setup() itself; the class is final, so no further override can be missed by that call.
    explicit KRPageRangeSingleSelectionTouchControl(const GBRange &maxRange);

    platform::ui::ImageView *thumbnailImageView() const { return m_thumbnailImageView; }

    platform::ui::EdgeInsets elementsInsets() const override;
    void layoutSubviews() override;
    bool beginWithGestureRecognizer(platform::ui::GestureRecognizer *recognizer) override;

protected:
    void setup() override;
    void addDivision(qint64 steps) override;

private:
    // Null until setup() creates it, which is why layout and insets test it first.
    platform::ui::ImageView *m_thumbnailImageView = nullptr;
};
