/*
 * Shows a message with either a spinner or a progress bar and swaps one for the other as the level
 * comes and goes. updateWithProgressMessage creates and deletes these views, layoutSubviews places
 * whichever exists, and sizeToFit measures the height. With a spinner, sizeToFit uses the left
 * offset that layoutSubviews last recorded or setLeftOffset gave, so one of them should have run
 * before it.
 */
#include "KRProgressCell.h"

#include "KRActivityIndicatorView.h"
#include "KRProgressBar.h"

#include "platform/ui/Label.h"

#include <limits>

using platform::ui::roundHalfAway;

namespace {
constexpr qreal kProgressGap = 8;
} // namespace

KRProgressCell::KRProgressCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{ }

// Each call leaves exactly one of the two views in place; layoutSubviews and sizeToFit choose
// their branch by that.
void KRProgressCell::updateWithProgressMessage(const QString &message, std::optional<double> level)
{
    textLabel()->setText(message);
    if (level) {
        if (m_activityIndicator) {
            delete m_activityIndicator;
            m_activityIndicator = nullptr;
        }
        if (!m_progressView) {
            m_progressView = new KRProgressBar();
            // layoutSubviews keeps the height the bar has in its frame, so the bar must be sized
            // before its first layout.
            m_progressView->sizeToFit();
            contentView()->addSubview(m_progressView);
        }
        // The level is a percentage and the bar takes a fraction, so 45 becomes 0.45;
        // KRProgressView clamps values beyond 0 to 1.
        m_progressView->setProgress(float(*level / 100));
    } else {
        if (!m_activityIndicator) {
            m_activityIndicator = new KRActivityIndicatorView();
            m_activityIndicator->startAnimating();
            contentView()->addSubview(m_activityIndicator);
        }
        if (m_progressView) {
            delete m_progressView;
            m_progressView = nullptr;
        }
    }
    setNeedsLayout();
}

void KRProgressCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF b = contentView()->bounds();
    platform::ui::Label *label = textLabel();
    // The label's x after the base layout serves as the margin left of the spinner, between
    // spinner and text, and at the right edge.
    m_leftOffset = label->frame().x();
    if (m_activityIndicator) {
        QRectF spinner = m_activityIndicator->frame();
        spinner.moveTopLeft(QPointF(label->frame().x(), roundHalfAway((b.height() - spinner.height()) / 2)));
        m_activityIndicator->setFrame(spinner);
        const qreal x = spinner.right() + m_leftOffset;
        // With an offset of 15, a spinner 20 wide and 320 of content, x is 50 and the width 255,
        // which leaves 15 free on the right.
        const qreal width = b.width() - 2 * m_leftOffset - spinner.right();
        label->setFrame(QRectF(x, label->frame().y(), width, label->frame().height()));
        const QSizeF fitted = label->sizeThatFits(QSizeF(width, b.height()));
        label->setFrame(QRectF(x, roundHalfAway((b.height() - fitted.height()) / 2), fitted.width(), fitted.height()));
    } else if (m_progressView) {
        const QSizeF fitted = label->sizeThatFits(QSizeF(b.width(), b.height()));
        label->setFrame(QRectF(label->frame().x(), kProgressGap, fitted.width(), fitted.height()));
        const qreal barHeight = m_progressView->frame().height();
        m_progressView->setFrame(
            QRectF(label->frame().x(), label->frame().bottom() + kProgressGap, b.width() - 2 * label->frame().x(), barHeight));
    }
}

void KRProgressCell::sizeToFit()
{
    platform::ui::Label *label = textLabel();
    const QRectF content = contentView()->frame();
    qreal height = content.height();
    if (m_activityIndicator) {
        const qreal x = m_activityIndicator->frame().width() + 2 * m_leftOffset;
        const qreal width = content.width() - x - m_leftOffset;
        // The huge height stands for no limit, so the label reports all the height its text needs
        // at this width.
        height = label->sizeThatFits(QSizeF(width, std::numeric_limits<float>::max())).height();
    } else if (m_progressView) {
        const qreal labelHeight
            = label->sizeThatFits(QSizeF(content.width(), std::numeric_limits<float>::max())).height();
        const qreal barHeight = m_progressView->sizeThatFits(QSizeF(content.width(), 0)).height();
        height = labelHeight + barHeight + kProgressGap;
    }
    contentView()->setFrame(QRectF(content.topLeft(), QSizeF(content.width(), height)));
}
