#pragma once

#include "platform/Scheduler.h"
#include "platform/ui/View.h"

class KRProgressView;

// A KRProgressView filling the view, styled by the UI builder, 10 points high by nature.
class KRProgressBar : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRProgressBar(const QRectF &frame = QRectF());
    ~KRProgressBar() override;

    KRProgressView *progressView() const { return m_progressView; }
    float progress() const;
    void setProgress(float progress);

    // Styles the progress view through the builder again and lays it out.
    void updateProgressView();

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    KRProgressView *m_progressView;
    platform::Scheduler::TimerId m_pendingUpdate = 0;
};
