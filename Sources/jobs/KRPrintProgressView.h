#pragma once

#include "platform/ui/View.h"

#include <QtCore/QPointer>

#include <limits>

class KRProgressBar;
namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// The state of a print inside the tablet progress bar: a status text over a progress bar while
// printing, a result message with an optional image and the status text at the end. It chooses
// its visible parts from what it is given and sizes itself to them.
class KRPrintProgressView : public platform::ui::View
{
    Q_OBJECT

public:
    // The bar takes the whole content width.
    static constexpr double FullWidth = std::numeric_limits<double>::max();
    static constexpr qreal ResultImageSide = 30;
    static constexpr qreal MessageImageSpacing = 8;
    static constexpr qreal ProgressBarTopSpacing = 6;

    explicit KRPrintProgressView(const QRectF &frame = QRectF());
    ~KRPrintProgressView() override;

    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &message);
    bool isStatusLabelHidden() const { return m_statusLabelHidden; }
    void setStatusLabelHidden(bool hidden);
    QString progressMessage() const { return m_progressMessage; }
    void setProgressMessage(const QString &message);
    QImage progressImage() const { return m_progressImage; }
    void setProgressImage(const QImage &image);
    float progress() const { return m_progress; }
    void setProgress(float progress);

    double progressBarWidth() const { return m_progressBarWidth; }
    void setProgressBarWidth(double width) { m_progressBarWidth = width; }
    double imageXOffset() const { return m_imageXOffset; }
    void setImageXOffset(double offset) { m_imageXOffset = offset; }
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF &insets) { m_contentInsets = insets; }
    bool shouldCenterContent() const { return m_shouldCenterContent; }
    void setShouldCenterContent(bool center) { m_shouldCenterContent = center; }

    platform::ui::Label *statusLabel();
    platform::ui::Label *progressLabel();
    platform::ui::ImageView *progressImageView();
    KRProgressBar *progressBar();

    // Which parts are in the view now.
    bool showsStatus() const;
    bool showsResultMessage() const;
    bool showsResultImage() const;
    bool showsProgressBar() const;

    // Chooses the visible parts, then lays out.
    virtual void setup();
    void layoutSubviews() override;
    void layoutSubviewsForPad();
    void layoutSubviewsForPhone();
    // Sizes the view to its visible parts; the origin stays.
    void sizeToFit();

private:
    // The part's place in this view, or out of it.
    void place(platform::ui::View *part, bool shown);
    bool contains(const platform::ui::View *part) const;
    QRectF contentRect() const;
    void layoutProgressBar(qreal top);

    QString m_statusMessage;
    bool m_statusLabelHidden = false;
    QString m_progressMessage;
    QImage m_progressImage;
    float m_progress = 0;
    double m_progressBarWidth = FullWidth;
    double m_imageXOffset = 0;
    QMarginsF m_contentInsets;
    bool m_shouldCenterContent = true;
    // Parts not in the view are kept here, owned by this view.
    QPointer<platform::ui::Label> m_statusLabel;
    QPointer<platform::ui::Label> m_progressLabel;
    QPointer<platform::ui::ImageView> m_progressImageView;
    QPointer<KRProgressBar> m_progressBar;
};
