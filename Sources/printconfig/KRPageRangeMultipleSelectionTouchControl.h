#pragma once

#include "KRPageRangeSelectionTouchControll.h"

// Two thumbnails at the first and last selected value with the selected part of the track between them. A
// double tap on a thumbnail stretches the selection to that end (or, on the last thumbnail when the selection
// already sits at the last value, to every value).
class KRPageRangeMultipleSelectionTouchControl final : public KRPageRangeSelectionTouchControll
{
    Q_OBJECT

public:
    explicit KRPageRangeMultipleSelectionTouchControl(const GBRange &maxRange);

    platform::ui::ImageView *selectedTrackImageView() const { return m_selectedTrackImageView; }
    platform::ui::ImageView *minimumThumbnailImageView() const { return m_minimumThumbnailImageView; }
    platform::ui::ImageView *maximumThumbnailImageView() const { return m_maximumThumbnailImageView; }

    platform::ui::EdgeInsets elementsInsets() const override;
    void layoutSubviews() override;
    // Grabs every thumbnail under the finger: both where they overlap.
    bool beginWithGestureRecognizer(platform::ui::GestureRecognizer *recognizer) override;
    void doubleTap(platform::ui::GestureRecognizer *recognizer);

protected:
    void setup() override;
    // With both thumbnails grabbed the direction picks one: forwards the last, backwards the first.
    void addDivision(qint64 steps) override;

private:
    platform::ui::ImageView *m_selectedTrackImageView = nullptr;
    platform::ui::ImageView *m_minimumThumbnailImageView = nullptr;
    platform::ui::ImageView *m_maximumThumbnailImageView = nullptr;
};
