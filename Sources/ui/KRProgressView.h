#pragma once

#include "platform/ui/ProgressView.h"

namespace platform::ui {
class ImageView;
}

// A horizontal bar made of a track image and a progress image, both stretched from their
// centre; without images a blue bar on a light grey track.
class KRProgressView : public platform::ui::ProgressView
{
    Q_OBJECT

public:
    explicit KRProgressView(const QRectF &frame = QRectF(0, 0, 100, 5));

    // Clamped to 0..1; the same value again changes nothing.
    void setProgress(float progress, bool animated = false) override;
    void setProgressImage(const platform::ResizableImage &image) override;
    void setTrackImage(const platform::ResizableImage &image) override;

    platform::ui::ImageView *progressImageView() const { return m_progressImageView; }
    platform::ui::ImageView *trackImageView() const { return m_trackImageView; }

    void layoutSubviews() override;
    // The image views draw the bar.
    void drawRect(QPainter &, const QRectF &) override { }

    // Layout passes so far, for tests of redundant updates.
    int layoutCount() const { return m_layoutCount; }

private:
    void applyImage(platform::ui::ImageView *view, const platform::ResizableImage &image, const QColor &fallback);

    platform::ui::ImageView *m_trackImageView;
    platform::ui::ImageView *m_progressImageView;
    int m_layoutCount = 0;
};
