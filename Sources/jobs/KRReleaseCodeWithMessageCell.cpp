/*
 * Draws a release code with its remaining validity above a send button and, when given a message,
 * shows that in a second column. The constructor creates the views and fixes their texts,
 * sizeThatFits() works out the height the row needs, and layoutSubviews() splits the height it
 * gets in half between code and button. Measuring and placing share the offset helpers, so a
 * margin changed there reaches both. A tap goes through sendCode() to the action set by the owner.
 */
#include "KRReleaseCodeWithMessageCell.h"

#include "KRInterfaceConditions.h"
#include "MPUIManager.h"

#include "foundation/DateComponentsAdditions.h"
#include "platform/Bundle.h"
#include "platform/Calendar.h"
#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

platform::ResizableImage stretchableReleaseCodeImage(const char *name)
{
    const QImage image = platform::NamedImageCache::imageNamed(QLatin1String(name));
    // Caps in points, one point short of the middle.
    const QSizeF size = image.isNull() ? QSizeF() : image.deviceIndependentSize();
    // A 41 by 45 point image gets caps of 19 and 21, which leaves 3 points each way to stretch.
    // For a null image QSizeF() has sides of -1, and the clamp turns the caps into 0.
    const qreal capX = std::max<qreal>(0, std::floor(size.width() / 2) - 1);
    const qreal capY = std::max<qreal>(0, std::floor(size.height() / 2) - 1);
    return platform::ResizableImage { image, QMarginsF(capX, capY, capX, capY) };
}

// Ties a calendar unit to the text keys for a value of one and for other values.
struct ValidityKeys
{
    quint64 unit;
    const char *singular;
    const char *plural;
};

// Serves both as the set of units asked of the calendar and as the lookup for their texts, so a
// unit missing here is neither counted nor named.
const ValidityKeys kValidityKeys[] = {
    { platform::CalendarUnitYear, "cValidNumberYear", "cValidNumberYears" },
    { platform::CalendarUnitMonth, "cValidNumberMonth", "cValidNumberMonths" },
    { platform::CalendarUnitWeek, "cValidNumberWeek", "cValidNumberWeeks" },
    { platform::CalendarUnitDay, "cValidNumberDay", "cValidNumberDays" },
    { platform::CalendarUnitHour, "cValidNumberHour", "cValidNumberHours" },
    { platform::CalendarUnitMinute, "cValidNumberMin", "cValidNumberMins" },
    { platform::CalendarUnitSecond, "cValidNumberSec", "cValidNumberSecs" },
};

} // namespace

KRReleaseCodeWithMessageCell::KRReleaseCodeWithMessageCell(
    const std::shared_ptr<OVJob> &job, const QString &message, const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    const auto builder = UIBuilderOrPlain(this);
    const bool pad = isPad();

    m_releaseCodeLabel = new Label();
    m_releaseCodeLabel->setBackgroundColor(Qt::transparent);
    m_releaseCodeLabel->setTextAlignment(TextAlignment::Center);
    m_releaseCodeLabel->setFont(pad ? builder->boldListFontOfSize(24) : builder->boldDefaultFontOfSize(28));
    m_releaseCodeLabel->setTextColor(pad ? QColor(59, 130, 204) : builder->linkTextColor());
    m_releaseCodeLabel->setText(job ? job->releaseCode() : QString());
    contentView()->addSubview(m_releaseCodeLabel);

    m_expirationDateLabel = new Label();
    m_expirationDateLabel->setBackgroundColor(Qt::transparent);
    m_expirationDateLabel->setTextAlignment(TextAlignment::Center);
    m_expirationDateLabel->setFont(pad ? builder->listFontOfSize(14) : builder->defaultFontOfSize(13));
    m_expirationDateLabel->setTextColor(pad ? labelTextColorPad() : grey(140));
    // The validity text is fixed at construction; neither measuring nor layout refreshes it.
    m_expirationDateLabel->setText(job ? expirationStringFromDate(job->releaseCodeExpiration()) : QString());
    contentView()->addSubview(m_expirationDateLabel);

    // Without a message m_messageLabel stays null, and that null later selects the single-column
    // layout.
    if (!message.isEmpty()) {
        m_messageLabel = new Label();
        m_messageLabel->setFont(builder->listFontOfSize(14));
        m_messageLabel->setTextAlignment(TextAlignment::Left);
        m_messageLabel->setTextColor(pad ? labelTextColorPad() : labelTextColorPhone());
        m_messageLabel->setBackgroundColor(Qt::transparent);
        m_messageLabel->setNumberOfLines(0);
        m_messageLabel->setText(message);
        contentView()->addSubview(m_messageLabel);
    }

    m_releaseCodeBackgroundView = new ImageView(stretchableReleaseCodeImage("grouped-list-menu-top-item-bg-normal"));
    // Index 0 puts the background behind the labels already added.
    contentView()->insertSubview(m_releaseCodeBackgroundView, 0);
    if (m_messageLabel) {
        m_messageBackgroundView
            = new ImageView(stretchableReleaseCodeImage("grouped-list-menu-single-item-bg-normal"));
        contentView()->insertSubview(m_messageBackgroundView, 0);
    }

    m_sendCodeButton = new Button(Button::Type::Custom);
    m_sendCodeButton->setTitle(platform::localizedString(QStringLiteral("cSendByEmail")));
    m_sendCodeButton->setTitleColor(Qt::white, Control::Highlighted);
    m_sendCodeButton->setTitleColor(pad ? labelTextColorPad() : labelTextColorPhone());
    // A long translation shrinks to the button's width instead of being cut off.
    m_sendCodeButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_sendCodeButton->titleLabel()->setFont(pad ? builder->boldListFontOfSize(16) : builder->defaultFontOfSize(16));
    m_sendCodeButton->setBackgroundImage(stretchableReleaseCodeImage("grouped-list-menu-bottom-item-bg-normal"));
    m_sendCodeButton->setBackgroundImage(
        stretchableReleaseCodeImage("grouped-list-menu-bottom-item-bg-pressed"), Control::Highlighted);
    m_sendCodeButton->addTarget([this](Control *) { sendCode(); }, Control::TouchUpInside);
    contentView()->addSubview(m_sendCodeButton);
}

KRReleaseCodeWithMessageCell::~KRReleaseCodeWithMessageCell() = default;

QString KRReleaseCodeWithMessageCell::expirationStringFromDate(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    quint64 flags = 0;
    for (const auto &keys : kValidityKeys)
        flags |= keys.unit;
    const QDateTime now = platform::Scheduler::current().now();
    // Counting runs from now to the date, so a date already past gives negative values, which the
    // check below turns into the expired text.
    const platform::DateComponents components = platform::Calendar::gregorianComponents(flags, now, date);
    quint64 unit = 0;
    if (!Additions::topMostCalendarUnitFromComponents(components, flags, &unit))
        return QString();
    const qint64 value = Additions::valueForCalendarUnit(components, unit).toLongLong();
    if (value < 0)
        return platform::localizedString(QStringLiteral("cExpired"));
    // When the unit is days, 2 picks cValidNumberDays and 1 picks cValidNumberDay; 0 takes the
    // plural. arg() puts the number at the text's place marker.
    for (const auto &keys : kValidityKeys) {
        if (keys.unit == unit)
            return platform::localizedString(QLatin1String(value == 1 ? keys.singular : keys.plural)).arg(value);
    }
    return QString();
}

qreal KRReleaseCodeWithMessageCell::backgroundHorizontalOffset()
{
    // Tested before the device kind, so here the backgrounds reach the edges on tablets and phones
    // alike.
    if (modernSystem())
        return 0;
    return isPad() ? 32 : 9;
}

qreal KRReleaseCodeWithMessageCell::releaseCodeLabelVerticalOffset()
{
    return isPad() ? 12 : 4;
}

qreal KRReleaseCodeWithMessageCell::expirationLabelTopOffset()
{
    return isPad() ? 3 : 0;
}

qreal KRReleaseCodeWithMessageCell::expirationLabelBottomOffset()
{
    return isPad() ? 16 : 4;
}

QColor KRReleaseCodeWithMessageCell::labelTextColorPad()
{
    return QColor(76, 75, 78);
}

QColor KRReleaseCodeWithMessageCell::labelTextColorPhone() const
{
    return UIBuilderOrPlain(this)->labelTextDefaultColor();
}

qreal KRReleaseCodeWithMessageCell::columnWidth(qreal width) const
{
    // With an offset of 32, a width of 768 gives (768 - 64 - 36) / 2 = 334. The clamp keeps very
    // narrow cells from measuring labels with a negative width.
    return std::max<qreal>((width - 2 * backgroundHorizontalOffset() - 16 - 20) / 2, 0);
}

QSizeF KRReleaseCodeWithMessageCell::sizeThatFits(const QSizeF &size) const
{
    const qreal w = columnWidth(size.width());
    const QSizeF unbounded(w, 1e6);
    // The code and the button get equal halves, so the height needed by the code half is doubled
    // below. On a tablet, labels of 29 and 17 need 29 + 17 + 12 + 3 + 16 = 77, hence 154; a
    // message 150 high needs 174 and wins.
    const qreal b = m_releaseCodeLabel->sizeThatFits(unbounded).height()
        + m_expirationDateLabel->sizeThatFits(unbounded).height() + releaseCodeLabelVerticalOffset()
        + expirationLabelTopOffset() + expirationLabelBottomOffset();
    const qreal m = m_messageLabel ? m_messageLabel->sizeThatFits(unbounded).height() + 24 : 0;
    return QSizeF(size.width(), std::max(2 * b, m));
}

void KRReleaseCodeWithMessageCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    const qreal o = backgroundHorizontalOffset();
    const qreal inner = bounds.width() - 2 * o;
    const qreal height = bounds.height();
    QRectF code;
    if (m_messageLabel) {
        // The columns stand 16 apart: an inner width of 704 gives each 344, and the message
        // background takes the full height beside code and button.
        const qreal c = (inner - 16) / 2;
        code = QRectF(o, 0, c, height / 2);
        m_messageBackgroundView->setFrame(QRectF(code.right() + 16, 0, c, height));
        m_sendCodeButton->setFrame(QRectF(o, height / 2, c, height / 2));
    } else {
        code = QRectF(o, 0, inner, height / 2);
        m_sendCodeButton->setFrame(QRectF(o, height / 2, inner, height / 2));
    }
    m_releaseCodeBackgroundView->setFrame(code);

    const qreal labelWidth = std::max<qreal>(code.width() - 20, 0);
    const qreal codeHeight = m_releaseCodeLabel->sizeThatFits(QSizeF(labelWidth, 1e6)).height();
    const qreal expiryHeight = m_expirationDateLabel->sizeThatFits(QSizeF(labelWidth, 1e6)).height();
    // Spare height is split evenly above and below the two labels. On a tablet with labels of 29
    // and 17, a half of 87 has 10 to spare, so the code runs from 5 + 12 = 17 to 46 and the
    // validity text from 49 to 66.
    const qreal codeTop = (code.height() - releaseCodeLabelVerticalOffset() - expirationLabelTopOffset()
                              - expirationLabelBottomOffset() - codeHeight - expiryHeight)
            / 2
        + releaseCodeLabelVerticalOffset();
    m_releaseCodeLabel->setFrame(QRectF(code.left() + 10, code.top() + codeTop, labelWidth, codeHeight));
    m_expirationDateLabel->setFrame(QRectF(code.left() + 10,
        m_releaseCodeLabel->frame().bottom() + expirationLabelTopOffset(), labelWidth, expiryHeight));
    if (m_messageLabel) {
        const QRectF back = m_messageBackgroundView->frame();
        const qreal messageHeight = m_messageLabel->sizeThatFits(QSizeF(labelWidth, 1e6)).height();
        // The 12 points above the text are half of the 24 that sizeThatFits() adds to the message.
        m_messageLabel->setFrame(QRectF(back.left() + 10, 12, labelWidth, messageHeight));
    }
}

void KRReleaseCodeWithMessageCell::setHighlighted(bool highlighted, bool animated)
{
    // The cell keeps its own backgrounds and never shows a highlight.
    Q_UNUSED(highlighted);
    Q_UNUSED(animated);
}

void KRReleaseCodeWithMessageCell::sendCode()
{
    // Without an action a tap does nothing. The section empties the action in its destructor, so a
    // later tap does not reach it.
    if (m_action)
        m_action(this);
}
