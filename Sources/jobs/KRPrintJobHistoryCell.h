#pragma once

#include "KRPrintJobHistoryJob.h"

#include "Sources/ui/KRTableViewCell.h"

#include <QtCore/QPointer>

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui
class KRActivityIndicatorView;

// A row of the job history list: the status icon of a finished job or a spinner, the job's name
// over where it went, and its age at the right.
class KRPrintJobHistoryCell : public KRTableViewCell
{
    Q_OBJECT

public:
    static inline const QString ReuseIdentifier = QStringLiteral("PrintJobHistoryCell");

    // The tablet or phone cell, as the device is.
    static KRPrintJobHistoryCell *tableViewCell();
    static QString reuseIdentifier() { return ReuseIdentifier; }
    // "job_error_icon" for failed codes, "job_ok_icon" for 4, else "job_warn_icon".
    static QString statusImageNameForJobStatus(quint64 stateCode);
    static QImage statusImageForJobStatus(quint64 stateCode);

    explicit KRPrintJobHistoryCell(const QString &reuseIdentifier = ReuseIdentifier);

    void setup() override;
    void updateWithPrintJob(const KRPrintJobHistoryJobPtr &job);

    platform::ui::Label *timeLabel() const { return m_timeLabel; }
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    KRActivityIndicatorView *activityView() const { return m_activityView; }

protected:
    // Adds a new spinner to the content view and keeps it as activityView.
    virtual void setupActivityView();
    // The status icon or the spinner, whichever is shown.
    platform::ui::View *statusView() const;

    platform::ui::Label *m_timeLabel = nullptr;
    platform::ui::ImageView *m_statusImageView = nullptr;
    KRActivityIndicatorView *m_activityView = nullptr;
};

// The tablet's look: a 55-point icon column and the texts centred as a block.
class KRiPadPrintJobHistoryCell : public KRPrintJobHistoryCell
{
    Q_OBJECT

public:
    explicit KRiPadPrintJobHistoryCell(const QString &reuseIdentifier = ReuseIdentifier);
    void setup() override;
    void layoutSubviews() override;
};

// The phone's look.
class KRiPhonePrintJobHistoryCell : public KRPrintJobHistoryCell
{
    Q_OBJECT

public:
    explicit KRiPhonePrintJobHistoryCell(const QString &reuseIdentifier = ReuseIdentifier);
    void setup() override;
    void layoutSubviews() override;
};
