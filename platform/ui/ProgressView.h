/*
 * Keeps the state of a bar-shaped view: the progress value, plus a tint and an image for both the
 * filled part and the track. The colour and image setters store their value and call update(), so
 * a later drawRect paints with it. The setters for the progress and the images are virtual, so a
 * subclass can react to a change.
 */
#pragma once

#include "View.h"
#include "platform/ResizableImage.h"

namespace platform::ui {

// A thin bar filled to the progress (0 to 1), drawn with tint colours or stretchable images.
class ProgressView : public View
{
    Q_OBJECT

public:
    explicit ProgressView(const QRectF &frame = QRectF());

    float progress() const { return m_progress; }
    virtual void setProgress(float progress, bool animated = false);
    QColor progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(const QColor &c)
    {
        m_progressTint = c;
        update();
    }
    QColor trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(const QColor &c)
    {
        m_trackTint = c;
        update();
    }
    ResizableImage progressImage() const { return m_progressImage; }
    virtual void setProgressImage(const ResizableImage &image)
    {
        m_progressImage = image;
        update();
    }
    ResizableImage trackImage() const { return m_trackImage; }
    virtual void setTrackImage(const ResizableImage &image)
    {
        m_trackImage = image;
        update();
    }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    float m_progress = 0;
    // A default QColor is invalid, so isValid() can tell an unset tint from a chosen one.
    QColor m_progressTint;
    QColor m_trackTint = QColor(183, 183, 183);
    ResizableImage m_progressImage;
    ResizableImage m_trackImage;
};

} // namespace platform::ui
