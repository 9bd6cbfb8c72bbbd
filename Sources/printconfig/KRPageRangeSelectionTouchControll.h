#pragma once

#include "KRPageRangeSelectionControl.h"

#include "platform/ui/GestureRecognizer.h"

#include <QtCore/QList>

namespace platform::ui {
class ImageView;
class Label;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
} // namespace platform::ui

// A horizontal track with the first and last allowed value at its ends, up to five value labels between them
// and thumbnails the user drags in whole value steps. A press grabs the thumbnails under the finger at once;
// the pan then moves them, carrying the part of a step not yet used over to the next movement.
class KRPageRangeSelectionTouchControll : public KRPageRangeSelectionControl,
                                          public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    explicit KRPageRangeSelectionTouchControll(const GBRange &maxRange);
    ~KRPageRangeSelectionTouchControll() override;

    static platform::ui::Label *edgeLabel();
    static platform::ui::Label *divisionLabel();

    // Edge label texts, then layout.
    void update() override;
    void endEditingAnimated(bool animated) override;
    // Room the edge labels (and thumbnails, in subclasses) need around the content frame.
    virtual platform::ui::EdgeInsets elementsInsets() const;
    // The bounds inset by the content insets, then by the elements' insets; the track runs along its top.
    QRectF contentFrame() const;
    void layoutSubviews() override;
    // The thumbnails take their own touches (for their double taps), unlike the images inside other controls.
    platform::ui::View *hitTest(const QPointF &point) override;
    // Keeps the width; the height reaches the bottom of the edge labels plus the bottom content inset.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    // Points per value step.
    qreal divisionOffset() const;
    QRectF locationForRange(const GBRange &range) const;
    // The x of a value on the track.
    qreal xForValue(quint64 value) const;

    QList<platform::ui::ImageView *> panThumbnailImageViews() const { return m_panThumbnailImageViews; }
    // Un-highlights the thumbnails grabbed so far, highlights the new ones and lays out again.
    void setPanThumbnailImageViews(const QList<platform::ui::ImageView *> &thumbnails);
    static platform::ui::ImageView *generateThumbnailImageView();

    // Whether a drag may start: nothing grabbed yet; subclasses grab what lies under the finger.
    virtual bool beginWithGestureRecognizer(platform::ui::GestureRecognizer *recognizer);
    // Drops the grabbed thumbnails and cancels any recognition in progress.
    void endWithGestureRecognizer(platform::ui::GestureRecognizer *recognizer);
    void pan(platform::ui::GestureRecognizer *recognizer);
    void longPress(platform::ui::GestureRecognizer *recognizer);

    // The control's own recognizers always begin; another view's is refused for a touch inside the control.
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;
    // Together with recognizers of the control and of the views inside it.
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *recognizer, platform::ui::GestureRecognizer *other) override;

    platform::ui::ImageView *trackImageView() const { return m_trackImageView; }
    platform::ui::Label *minimumValueLabel() const { return m_minimumValueLabel; }
    platform::ui::Label *maximumValueLabel() const { return m_maximumValueLabel; }
    QList<quint64> divisions() const { return m_divisions; }
    QList<platform::ui::Label *> divisionLabels() const { return m_divisionLabels; }
    platform::ui::PanGestureRecognizer *panGestureRecognizer() const { return m_panGestureRecognizer; }
    platform::ui::LongPressGestureRecognizer *longPressGestureRecognizer() const
    {
        return m_longPressGestureRecognizer;
    }
    QPointF labelsOffset() const { return m_labelsOffset; }

protected:
    void setup() override;
    // A drag of a signed number of value steps.
    virtual void addDivision(qint64) { }
    // The thumbnail frame grown by 10 points on every side holds the recognizer's touch.
    bool isTouchOnThumbnail(platform::ui::GestureRecognizer *recognizer, platform::ui::ImageView *thumbnail) const;
    // A thumbnail sized to fit, centred on a value, its middle on the track line.
    void placeThumbnail(platform::ui::ImageView *thumbnail, quint64 value);

private:
    platform::ui::ImageView *m_trackImageView = nullptr;
    platform::ui::Label *m_minimumValueLabel = nullptr;
    platform::ui::Label *m_maximumValueLabel = nullptr;
    QList<quint64> m_divisions;
    QList<platform::ui::Label *> m_divisionLabels;
    platform::ui::PanGestureRecognizer *m_panGestureRecognizer = nullptr;
    platform::ui::LongPressGestureRecognizer *m_longPressGestureRecognizer = nullptr;
    QList<platform::ui::ImageView *> m_panThumbnailImageViews;
    QPointF m_labelsOffset { 0, 20 };
    bool m_ending = false;
};
