#pragma once

#include "Sources/shell/KRJobNotificationsBinding.h"
#include "Sources/ui/KRButtonWithCustomView.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui
class KRActivityIndicatorView;

// The pending-jobs icon with a small number badge, or a spinner in place of the number. A number
// of -1 means none is known and shows the error icon.
class KRPendingJobsBadgeView : public KRPendingJobsBadgeViewBinding, public KRButtonCustomViewProtocol
{
    Q_OBJECT

public:
    explicit KRPendingJobsBadgeView(const QRectF &frame = QRectF());

    qint64 numberOfPendingJobs() const override { return m_numberOfPendingJobs; }
    void setNumberOfPendingJobs(qint64 number) override;
    bool showActivity() const { return m_showActivity; }
    void setShowActivity(bool show);
    bool isActive() const override { return m_showActivity; }
    void setActive(bool active) override { setShowActivity(active); }

    bool isNumberOfJobsHidden() const { return m_numberOfJobsHidden; }
    bool isActivityHidden() const { return m_activityHidden; }

    platform::ui::ImageView *statusView() const { return m_statusView; }
    platform::ui::ImageView *badgeView() const { return m_badgeView; }
    platform::ui::Label *numberOfJobsLabel() const { return m_numberOfJobsLabel; }
    KRActivityIndicatorView *activityView() const { return m_activityView; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    // The badge looks the same pressed and not pressed.
    void updateWithButtonPressed(bool) override { }

private:
    void setupSubviews();
    // Removes and deletes a subview the badge made.
    template <typename T> static void dropSubview(T *&view);

    qint64 m_numberOfPendingJobs = -1;
    bool m_showActivity = false;
    bool m_numberOfJobsHidden = true;
    bool m_activityHidden = true;
    platform::ui::ImageView *m_statusView = nullptr;
    platform::ui::ImageView *m_badgeView = nullptr;
    platform::ui::Label *m_numberOfJobsLabel = nullptr;
    KRActivityIndicatorView *m_activityView = nullptr;
};
