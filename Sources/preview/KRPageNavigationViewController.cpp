/*
 * Shows the current page number and the total on a badge that is turned to an orientation, placed
 * by an anchor point and faded out by a timer. New numbers go through updateText(), which builds
 * the styled string and ends in updateViews(); orientation and anchor go straight to
 * updateViews(). Both wait until the view is loaded, and loadView() catches up by calling
 * updateText() itself. The total must be set before the page number, which is capped at it, and
 * while either is 0 the badge is neither laid out nor shown.
 */
#include "KRPageNavigationViewController.h"

#include "KRInterfaceConditions.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"
#include "Sources/ui/KRAttributedLabel.h"

#include "platform/Bundle.h"
#include "platform/ui/Animation.h"

#include <cmath>
#include <numbers>

namespace {

// For the current page number alone; the total and the words take the smaller size below.
constexpr double kBadgeNumberFontSize = 16;
constexpr double kBadgeTextFontSize = 14;

} // namespace

KRPageNavigationViewController::KRPageNavigationViewController() = default;

// Stops the timer and takes the badge off its parent without a fade.
KRPageNavigationViewController::~KRPageNavigationViewController()
{
    removeFromParentView();
}

void KRPageNavigationViewController::loadView()
{
    auto *badge = new platform::ui::View;
    badge->setCornerRadius(4);
    badge->setBackgroundColor(QColor::fromRgbF(0, 0, 0, isPad() ? 0.35f : 0.3f));
    // Starts hidden; showForTime() takes an alpha below 1 as the sign that the badge has to be
    // brought up.
    badge->setAlpha(0);
    // Both side margins stretch, so the badge keeps its relative place across when the parent
    // changes width.
    badge->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin);
    // Must come before updateText(), which does nothing while no view is loaded.
    setView(badge);
    badge->addSubview(messageLabel());
    updateText();
}

KRAttributedLabel *KRPageNavigationViewController::messageLabel()
{
    // Made at first use. The QPointer turns null if the label is destroyed, so the next call makes
    // a new one instead of returning a dangling pointer.
    if (!m_messageLabel) {
        auto *label = new KRAttributedLabel;
        label->setOpaque(false);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        const auto builder = UIBuilderOrPlain(this);
        label->setFont(isPad() ? builder->boldListFontOfSize(kBadgeNumberFontSize)
                               : builder->boldDefaultFontOfSize(kBadgeNumberFontSize));
        label->setApplyingAttributedStringColor(true);
        // The number is bold and the words after it regular.
        label->setApplyingAttributedStringFont(false);
        m_messageLabel = label;
    }
    return m_messageLabel;
}

void KRPageNavigationViewController::setTotalPagesCount(quint64 total)
{
    if (total == m_totalPagesCount)
        return;
    m_totalPagesCount = total;
    // Keeps the number within the total: on page 9 of 10, a new total of 4 gives page 4. A later,
    // larger total doesn't bring the 9 back.
    m_currentPageNumber = std::min(m_currentPageNumber, total);
    updateText();
}

void KRPageNavigationViewController::setCurrentPageNumber(quint64 number)
{
    if (number == m_currentPageNumber)
        return;
    // With a total still at 0 any number becomes 0, hence the total has to be set first.
    m_currentPageNumber = std::min(number, m_totalPagesCount);
    updateText();
}

void KRPageNavigationViewController::setOrientation(int orientation)
{
    // 0 is stored as 1, the unturned orientation.
    m_orientation = orientation == 0 ? 1 : orientation;
    updateViews();
}

void KRPageNavigationViewController::setAnchorPoint(const QPointF &point)
{
    m_anchorPoint = point;
    updateViews();
}

// Sets both values before one layout, where the two single setters would lay the badge out twice.
void KRPageNavigationViewController::setOrientation(int orientation, const QPointF &anchorPoint)
{
    m_orientation = orientation == 0 ? 1 : orientation;
    m_anchorPoint = anchorPoint;
    updateViews();
}

// Positive angles turn clockwise, since y runs downwards: 3 is a quarter turn clockwise, 4 a
// quarter turn anticlockwise and 2 a half turn. Other values leave the badge upright.
QTransform KRPageNavigationViewController::viewRotation() const
{
    switch (m_orientation) {
    case 4:
        return QTransform().rotateRadians(-std::numbers::pi / 2);
    case 3:
        return QTransform().rotateRadians(std::numbers::pi / 2);
    case 2:
        return QTransform().rotateRadians(std::numbers::pi);
    default:
        return QTransform();
    }
}

// Fills the localized format and splits the result into runs. With a format of "%d of %d", page 3
// and total 12, the text is "3 of 12": the number's run starts at 0 with length 1, and the rest
// starts at 1 with length 6.
void KRPageNavigationViewController::updateText()
{
    if (!isViewLoaded())
        return;
    const QString format = platform::localizedString(QStringLiteral("cCurrentOfTotalNumber"));
    const int at = format.indexOf(QLatin1String("%d"));
    // A format without a placeholder has no place for the number, so the label is emptied.
    if (at < 0) {
        messageLabel()->setAttributedString(std::nullopt);
        messageLabel()->setText(QString());
        updateViews();
        return;
    }
    QString text = format;
    // The first placeholder is replaced by position, which leaves the second for the total. The
    // other order would put the total in both.
    text.replace(at, 2, QString::number(m_currentPageNumber));
    text.replace(QLatin1String("%d"), QString::number(m_totalPagesCount));
    const auto builder = UIBuilderOrPlain(this);
    const int digits = int(QString::number(m_currentPageNumber).size());
    KRAttributedString attributed;
    attributed.string = text;
    KRAttributedString::Run number;
    number.location = at;
    number.length = digits;
    number.font = isPad() ? builder->boldListFontOfSize(kBadgeNumberFontSize)
                          : builder->boldDefaultFontOfSize(kBadgeNumberFontSize);
    number.foregroundColor = QColor(Qt::white);
    KRAttributedString::Run rest;
    rest.location = at + digits;
    rest.length = int(text.size()) - rest.location;
    rest.font = isPad() ? builder->listFontOfSize(kBadgeTextFontSize) : builder->defaultFontOfSize(kBadgeTextFontSize);
    rest.foregroundColor = QColor(Qt::white);
    // A format with words before the number needs a third run in front; it takes the style of the
    // rest. At position 0 it would be empty and is left out.
    if (at > 0) {
        KRAttributedString::Run before = rest;
        before.location = 0;
        before.length = at;
        attributed.runs << before;
    }
    attributed.runs << number << rest;
    messageLabel()->setAttributedString(attributed);
    updateViews();
}

void KRPageNavigationViewController::updateViews()
{
    if (!isViewLoaded() || m_totalPagesCount == 0 || m_currentPageNumber == 0)
        return;
    auto *badge = view();
    if (badge->transform() != viewRotation())
        badge->setTransform(viewRotation());
    auto *label = messageLabel();
    label->sizeToFit();
    QRectF labelFrame = label->frame();
    // Centred in the badge's height on whole points: a label 19 high goes to round(3.5) = 4.
    labelFrame.moveTo(0, std::round((Height - labelFrame.height()) / 2));
    // The text is centred in its label, so the extra width becomes padding of 7.5 points a side on
    // a pad and 13 elsewhere.
    labelFrame.setWidth(labelFrame.width() + (isPad() ? 15 : 26));
    label->setFrame(labelFrame);
    // Across, the anchor is the middle of the badge: an anchor at 160 and a width of 81 give
    // round(119.5) = 120. Rounding keeps the edges on whole points.
    const QPointF origin(std::round(m_anchorPoint.x() - labelFrame.width() / 2),
        std::round(m_anchorPoint.y() - labelFrame.height() / 2));
    badge->setFrame(QRectF(origin, QSizeF(labelFrame.width(), Height)));
}

void KRPageNavigationViewController::showForTime(double seconds, bool animated)
{
    if (m_totalPagesCount == 0 || m_currentPageNumber == 0)
        return;
    auto *badge = view();
    if (badge->alpha() < 1) {
        if (animated) {
            // Kept for the completion below, so the time counts from the end of the fade-in. An
            // animated show of 0 seconds starts no timer.
            m_showTime = seconds;
            // The controller may be gone when the fade ends. The weak pointer is tested first,
            // before any member is read.
            const std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
            platform::ui::Animation::animate(FadeDuration, [badge] { badge->setAlpha(1); },
                [this, weak](bool) {
                    if (weak.lock() && m_showTime != 0)
                        startDismissTimer(m_showTime);
                });
        } else {
            badge->setAlpha(1);
            startDismissTimer(seconds);
        }
    } else {
        // Shown already: it stays the time given from now.
        startDismissTimer(seconds);
    }
}

void KRPageNavigationViewController::startDismissTimer(double seconds)
{
    // A new showing replaces the time left over from the last one, so an earlier timer can't end
    // it too soon.
    if (m_dismissTimer)
        m_dismissTimer->invalidate();
    m_dismissTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(qint64(std::llround(seconds * 1000))), false, [this] { dismissNavigationView(); },
        this);
    m_dismissTimer->start();
}

void KRPageNavigationViewController::dismissNavigationView()
{
    hide(true);
}

void KRPageNavigationViewController::hide(bool animated)
{
    // Cancelled even when no view is loaded, so that no later dismissal follows this one.
    if (m_dismissTimer)
        m_dismissTimer->invalidate();
    if (!isViewLoaded())
        return;
    auto *badge = view();
    if (animated)
        platform::ui::Animation::animate(FadeDuration, [badge] { badge->setAlpha(0); });
    else
        badge->setAlpha(0);
}

void KRPageNavigationViewController::addToParentView(platform::ui::View *parent)
{
    if (!parent)
        return;
    auto *badge = view();
    // A badge already in this parent keeps its place in the stacking order; it is brought to the
    // front only when it is added.
    if (badge->superview() == parent)
        return;
    parent->addSubview(badge);
    parent->bringSubviewToFront(badge);
}

void KRPageNavigationViewController::removeFromParentView()
{
    if (m_dismissTimer)
        m_dismissTimer->invalidate();
    if (!isViewLoaded())
        return;
    // Leaves alpha at 0, so the badge is hidden when added again and the next showForTime() brings
    // it up afresh.
    hide(false);
    view()->removeFromSuperview();
}
