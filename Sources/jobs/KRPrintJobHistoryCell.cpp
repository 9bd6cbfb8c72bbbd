/*
 * Builds, fills and lays out the rows of the job history list, in a tablet and a phone form.
 * updateWithPrintJob copies a job into the row: it picks an icon or a spinner, sets the texts and
 * asks for a new layout. The layoutSubviews of the device's class then measures from the right:
 * the time label first, next the status view at the left, and the texts in the width that remains.
 * After an update, just one of m_statusImageView and m_activityView is set, and both layouts rely
 * on that through statusView.
 */
#include "KRPrintJobHistoryCell.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/DateExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::View;

namespace {

QColor historyCellGrey(int level)
{
    return QColor(level, level, level);
}

} // namespace

// Makes a new cell at each call. Both classes carry the same default reuse identifier, so the
// caller need not know which one it got.
KRPrintJobHistoryCell *KRPrintJobHistoryCell::tableViewCell()
{
    if (MPUIBuilder::isTablet())
        return new KRiPadPrintJobHistoryCell();
    return new KRiPhonePrintJobHistoryCell();
}

QString KRPrintJobHistoryCell::statusImageNameForJobStatus(quint64 stateCode)
{
    // Codes not listed here fall to the warning icon: 7 gives job_error_icon, 4 gives job_ok_icon,
    // 5 gives job_warn_icon.
    switch (stateCode) {
    case 0:
    case 7:
    case 8:
        return QStringLiteral("job_error_icon");
    case 4:
        return QStringLiteral("job_ok_icon");
    default:
        return QStringLiteral("job_warn_icon");
    }
}

QImage KRPrintJobHistoryCell::statusImageForJobStatus(quint64 stateCode)
{
    return platform::NamedImageCache::imageNamed(statusImageNameForJobStatus(stateCode));
}

KRPrintJobHistoryCell::KRPrintJobHistoryCell(const QString &reuseIdentifier)
    : KRTableViewCell(Style::Subtitle, reuseIdentifier)
{
    // A virtual call made here would not reach a subclass, so each constructor names its own
    // setup. The base one runs first, which is why the subclasses can style m_timeLabel without a
    // check.
    KRPrintJobHistoryCell::setup();
}

void KRPrintJobHistoryCell::setup()
{
    KRTableViewCell::setup();
    // The guard keeps a repeated setup from adding a second time label.
    if (!m_timeLabel) {
        m_timeLabel = new Label();
        m_timeLabel->setBackgroundColor(Qt::transparent);
        m_timeLabel->setTextAlignment(platform::ui::TextAlignment::Right);
        contentView()->addSubview(m_timeLabel);
    }
    // Cutting in the middle keeps both the start and the end of a long job name readable.
    textLabel()->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
}

// Overwrites m_activityView without looking at it, so call this only while that pointer is null,
// as updateWithPrintJob does.
void KRPrintJobHistoryCell::setupActivityView()
{
    m_activityView = new KRActivityIndicatorView();
    contentView()->addSubview(m_activityView);
}

// Null until the first updateWithPrintJob, so callers must check the result.
View *KRPrintJobHistoryCell::statusView() const
{
    if (m_statusImageView)
        return m_statusImageView;
    return m_activityView;
}

void KRPrintJobHistoryCell::updateWithPrintJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job)
        return;
    if (job->isCompleted()) {
        const QImage icon = statusImageForJobStatus(job->stateCode());
        // A cell that already shows an icon just gets the new image; the view is made only when
        // the row had a spinner or nothing.
        if (m_statusImageView) {
            m_statusImageView->setImage(icon);
        } else {
            // The spinner has to go before the icon comes, or both would stay in the content view.
            if (m_activityView) {
                m_activityView->removeFromSuperview();
                delete m_activityView;
                m_activityView = nullptr;
            }
            m_statusImageView = new ImageView(platform::ResizableImage { icon, {} });
            contentView()->addSubview(m_statusImageView);
        }
    } else {
        // The reverse swap, for a job still under way: the icon is dropped and a spinner takes its
        // place.
        if (!m_activityView) {
            if (m_statusImageView) {
                m_statusImageView->removeFromSuperview();
                delete m_statusImageView;
                m_statusImageView = nullptr;
            }
            setupActivityView();
        }
        if (m_activityView)
            m_activityView->startAnimating();
    }
    const QString name = job->name();
    // Only a null name is replaced by the source; an empty but non-null name is shown as it is.
    textLabel()->setText(name.isNull() ? job->source() : name);
    if (Label *detail = detailTextLabel())
        detail->setText(job->source());
    const QDateTime created = job->dateTimeAtCreation();
    // Without a valid creation time the label is emptied, so a reused cell does not keep the age
    // of its former job.
    m_timeLabel->setText(created.isValid()
            ? MPExtension::topMostCalendarStringFromDate(platform::Scheduler::current().now(), created)
            : QString());
    // The new texts and status view may differ in size from the old ones, so the frames must be
    // worked out again.
    setNeedsLayout();
}

KRiPadPrintJobHistoryCell::KRiPadPrintJobHistoryCell(const QString &reuseIdentifier)
    : KRPrintJobHistoryCell(reuseIdentifier)
{
    KRiPadPrintJobHistoryCell::setup();
}

void KRiPadPrintJobHistoryCell::setup()
{
    const auto builder = UIBuilderOrPlain(this);
    m_timeLabel->setFont(builder->defaultFontOfSize(12));
    m_timeLabel->setTextColor(historyCellGrey(135));
    m_timeLabel->setHighlightedTextColor(Qt::white);
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setFont(builder->boldDefaultFontOfSize(16));
    textLabel()->setTextColor(historyCellGrey(77));
    if (Label *detail = detailTextLabel()) {
        detail->setBackgroundColor(Qt::transparent);
        detail->setFont(builder->defaultFontOfSize(12));
        detail->setTextColor(historyCellGrey(135));
    }
}

void KRiPadPrintJobHistoryCell::layoutSubviews()
{
    KRPrintJobHistoryCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    const QSizeF time = m_timeLabel->sizeThatFits(bounds.size());
    // The time label comes first because the width of the texts is measured from its left edge. In
    // a 600-point row, a 60-point label starts at 600 - 10 - 60 = 530.
    m_timeLabel->setFrame(QRectF(bounds.width() - 10 - time.width(), std::round((bounds.height() - time.height()) / 2),
        time.width(), time.height()));
    if (View *status = statusView()) {
        const QSizeF size = status->sizeThatFits(QSizeF());
        // Centred in the 55-point column: a 24-point icon starts at round(31 / 2) = 16.
        status->setFrame(QRectF(std::round((55 - size.width()) / 2), std::round((bounds.height() - size.height()) / 2),
            size.width(), size.height()));
    }
    const qreal left = 55;
    // With the time label at 530 this leaves 530 - 10 - 55 = 465 points. The lower bound of 0
    // keeps a narrow row from giving a negative width.
    const qreal width = std::max<qreal>(0, m_timeLabel->frame().left() - 10 - left);
    Label *detail = detailTextLabel();
    const QSizeF name = textLabel()->sizeThatFits(QSizeF(width, bounds.height()));
    const QSizeF source = detail ? detail->sizeThatFits(QSizeF(width, bounds.height())) : QSizeF();
    // Name, a 1-point gap and source are centred as one block. In a 64-point row with heights of
    // 20 and 15, the name starts at round(28 / 2) = 14 and the source at 35.
    const qreal top = std::round((bounds.height() - name.height() - 1 - source.height()) / 2);
    textLabel()->setFrame(QRectF(left, top, std::min(width, name.width()), name.height()));
    if (detail)
        detail->setFrame(QRectF(left, top + name.height() + 1, std::min(width, source.width()), source.height()));
}

KRiPhonePrintJobHistoryCell::KRiPhonePrintJobHistoryCell(const QString &reuseIdentifier)
    : KRPrintJobHistoryCell(reuseIdentifier)
{
    KRiPhonePrintJobHistoryCell::setup();
}

void KRiPhonePrintJobHistoryCell::setup()
{
    const auto builder = UIBuilderOrPlain(this);
    m_timeLabel->setTextColor(builder->linkTextColor());
    m_timeLabel->setFont(builder->defaultFontOfSize(13));
    m_timeLabel->setHighlightedTextColor(Qt::white);
    textLabel()->setFont(builder->defaultFontOfSize(15));
    textLabel()->setTextColor(builder->labelTextDefaultColor());
    textLabel()->setHighlightedTextColor(Qt::white);
    if (Label *detail = detailTextLabel()) {
        detail->setFont(builder->defaultFontOfSize(13));
        detail->setTextColor(builder->lightGreyTextColor());
        detail->setHighlightedTextColor(Qt::white);
    }
}

void KRiPhonePrintJobHistoryCell::layoutSubviews()
{
    KRPrintJobHistoryCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    const QSizeF time = m_timeLabel->sizeThatFits(bounds.size());
    m_timeLabel->setFrame(QRectF(bounds.width() - 2 - time.width(), std::round((bounds.height() - time.height()) / 2),
        time.width(), time.height()));
    // The texts start at 15 unless there is a status view; a 20-point icon moves them to 15 + 20 +
    // 14 = 49.
    qreal left = 15;
    if (View *status = statusView()) {
        const QSizeF size = status->sizeThatFits(QSizeF());
        status->setFrame(QRectF(15, std::round((bounds.height() - size.height()) / 2), size.width(), size.height()));
        left = status->frame().right() + 14;
    }
    const qreal width = std::max<qreal>(0, m_timeLabel->frame().left() - 1 - left);
    const qreal nameHeight = textLabel()->sizeThatFits(QSizeF(width, bounds.height())).height();
    // Unlike on the tablet, the name starts at a fixed 15 points from the top and the source
    // follows 2 points below it, whatever the row height.
    textLabel()->setFrame(QRectF(left, 15, width, nameHeight));
    if (Label *detail = detailTextLabel()) {
        const qreal sourceHeight = detail->sizeThatFits(QSizeF(width, bounds.height())).height();
        detail->setFrame(QRectF(left, textLabel()->frame().bottom() + 2, width, sourceHeight));
    }
}
