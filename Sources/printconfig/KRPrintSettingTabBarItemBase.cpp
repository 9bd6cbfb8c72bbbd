/*
 * Measures and lays out the items of the print-settings bar: an icon stacked above a title and, in
 * the copies variant, a number centred on the icon. The constructor picks insets, fonts and
 * colours for tablet or phone, and the same insets later feed both measuring and layout. The
 * number is placed from the icon's final frame, so the base layout has to run before it.
 * Highlighting is handed down to the subviews so that they change together with the item.
 */
#include "KRPrintSettingTabBarItemBase.h"

#include "Sources/ui/ColorAdditions.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {
// Single precision, halves away from zero.
qreal settingItemRounded(qreal value)
{
    // The narrowing to float comes before the rounding and can decide the result: 2.4999999999
    // becomes 2.5 and rounds to 3, where double precision would give 2.
    return qreal(std::round(float(value)));
}
} // namespace

KRPrintSettingTabBarItemBase::KRPrintSettingTabBarItemBase(const QRectF &frame)
    : KRPrintConfigurationTabBarItem(frame)
{
    // DBL_MAX marks the width as not fixed, which makes sizeToFit() measure the content.
    setWidth(DBL_MAX);
    m_titleLabel = new Label();
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setMinimumScaleFactor(0.5);
    const auto builder = UIBuilderOrPlain(this);
    if (MPUIBuilder::isTablet()) {
        setContentInsets(EdgeInsets(5, 4, 5, 3));
        m_titleLabel->setFont(builder->boldListFontOfSize(10));
        m_titleLabel->setTextColor(ColorAdditions::textColorWithAlpha(1));
        m_titleLabel->setHighlightedTextColor(ColorAdditions::highlightedTextColorWithAlpha(1));
        m_titleLabel->setNumberOfLines(2);
    } else {
        setContentInsets(EdgeInsets(5, 0, 5, 5));
        m_titleLabel->setFont(builder->defaultFontOfSize(12));
        m_titleLabel->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2, 1));
        m_titleLabel->setHighlightedTextColor(QColor(54, 148, 212));
    }
    m_imageView = new ImageView();
    m_imageView->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLabel);
    addSubview(m_imageView);
    sendSubviewToBack(backgroundImageView());
}

double KRPrintSettingTabBarItemBase::imageTitleIndent() const
{
    return MPUIBuilder::isTablet() ? 0 : -1;
}

void KRPrintSettingTabBarItemBase::sizeToFit()
{
    // A width other than the DBL_MAX marker is used as it is. Otherwise the wider visible subview
    // decides: with side insets of 5 in total, an icon of 30 and a title of 42, the item becomes
    // 47 wide. The height is kept.
    qreal w = width();
    if (w == DBL_MAX) {
        m_imageView->setFrame(frame());
        m_imageView->sizeToFit();
        m_titleLabel->setFrame(frame());
        m_titleLabel->sizeToFit();
        const qreal imageWidth = m_imageView->isHidden() ? 0 : m_imageView->frame().width();
        const qreal titleWidth = m_titleLabel->isHidden() ? 0 : m_titleLabel->frame().width();
        w = contentInsets().left() + contentInsets().right() + (imageWidth > titleWidth ? imageWidth : titleWidth);
    }
    setFrame(QRectF(frame().topLeft(), QSizeF(w, frame().height())));
}

QSizeF KRPrintSettingTabBarItemBase::sizeThatFits(const QSizeF &size) const
{
    // Asks the subviews for their sizes without changing frames, unlike sizeToFit(). This method
    // also has a minimum width: on a phone, insets of 5 and a title of 30 give 35, which is raised
    // to 50.
    const QSizeF title = m_titleLabel->sizeThatFits(size);
    const QSizeF image = m_imageView->sizeThatFits(size);
    const qreal titleWidth = m_titleLabel->isHidden() ? 0 : title.width();
    const qreal imageWidth = m_imageView->isHidden() ? 0 : image.width();
    const EdgeInsets insets = contentInsets();
    const qreal least = MPUIBuilder::isTablet() ? 75 : 50;
    const qreal width
        = std::max(least, insets.left() + insets.right() + (imageWidth > titleWidth ? imageWidth : titleWidth));
    qreal height = insets.top() + insets.bottom();
    if (!m_imageView->isHidden())
        height += image.height();
    // The gap between icon and title is 1 plus the indent, so 1 on a tablet and 0 on a phone.
    // layoutSubviews() adds the same amount, and the two must stay in step.
    if (!m_titleLabel->isHidden())
        height += title.height() + 1 + imageTitleIndent();
    return QSizeF(width, height);
}

void KRPrintSettingTabBarItemBase::layoutSubviews()
{
    KRPrintConfigurationTabBarItem::layoutSubviews();
    const QRectF content = insetRect(bounds(), contentInsets());
    QSizeF image;
    if (!m_imageView->isHidden()) {
        m_imageView->setFrame(content);
        m_imageView->sizeToFit();
        image = m_imageView->frame().size();
    }
    const qreal imageX = settingItemRounded(content.center().x() - image.width() / 2);
    qreal stack = image.height();
    QSizeF title;
    qreal titleX = 0;
    if (!m_titleLabel->isHidden()) {
        m_titleLabel->setFrame(content);
        m_titleLabel->sizeToFit();
        // The fitted title can be wider than the content area. Its frame is capped there, and the
        // label's font shrinking, down to half size, then makes the text fit.
        title = QSizeF(std::min(m_titleLabel->frame().width(), content.width()), m_titleLabel->frame().height());
        titleX = settingItemRounded(content.center().x() - title.width() / 2);
        stack += title.height() + 1 + imageTitleIndent();
    }
    // Centres icon and title as one block. On a phone with the content centre at y 25, an icon 24
    // high and a title 14 high, the stack is 38 and top is 6; the icon covers 8 to 32 and the
    // title starts at 30.
    const qreal top = settingItemRounded(content.center().y() - stack / 2);
    // On phones the icon sits 2 points lower and overlaps the title by 2 points.
    const qreal imageY = top + (MPUIBuilder::isTablet() ? 0 : 2);
    if (!m_imageView->isHidden())
        m_imageView->setFrame(QRectF(imageX, imageY, image.width(), image.height()));
    if (!m_titleLabel->isHidden())
        m_titleLabel->setFrame(QRectF(titleX, top + stack - title.height(), title.width(), title.height()));
}

void KRPrintSettingTabBarItemBase::setHighlighted(bool highlighted)
{
    KRPrintConfigurationTabBarItem::setHighlighted(highlighted);
    m_titleLabel->setHighlighted(highlighted);
    m_imageView->setHighlighted(highlighted);
}

KRNumberOfCopiesPrintSettingTabBarItem::KRNumberOfCopiesPrintSettingTabBarItem(const QRectF &frame)
    : KRPrintSettingTabBarItemBase(frame)
{
    m_numberLabel = new Label();
    m_numberLabel->setBackgroundColor(Qt::transparent);
    m_numberLabel->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(16));
    m_numberLabel->setTextColor(ColorAdditions::textColorWithAlpha(1));
    m_numberLabel->setHighlightedTextColor(ColorAdditions::highlightedTextColorWithAlpha(1));
    addSubview(m_numberLabel);
}

void KRNumberOfCopiesPrintSettingTabBarItem::setNumberOfCopies(quint64 number)
{
    m_number = number;
    m_numberLabel->setText(QString::number(number));
    // A new number can have a different width, so it must be centred again; layoutIfNeeded() does
    // this now instead of at the next layout pass.
    setNeedsLayout();
    layoutIfNeeded();
}

void KRNumberOfCopiesPrintSettingTabBarItem::layoutSubviews()
{
    KRPrintSettingTabBarItemBase::layoutSubviews();
    const QRectF icon = imageView()->frame();
    // The margins are uneven: a 30 by 30 icon at the origin gives an area from (3, 2) sized 25 by
    // 26, whose centre (15.5, 15) lies half a point right of the icon's.
    const QRectF area(icon.x() + 3, icon.y() + 2, icon.width() - 5, icon.height() - 4);
    m_numberLabel->setFrame(area);
    // Shrinks the frame to the text, so that its size can be used to centre it in the area.
    m_numberLabel->sizeToFit();
    const QSizeF size = m_numberLabel->frame().size();
    m_numberLabel->setFrame(QRectF(settingItemRounded(area.center().x() - size.width() / 2),
        settingItemRounded(area.center().y() - size.height() / 2), size.width(), size.height()));
}

void KRNumberOfCopiesPrintSettingTabBarItem::setHighlighted(bool highlighted)
{
    KRPrintSettingTabBarItemBase::setHighlighted(highlighted);
    m_numberLabel->setHighlighted(highlighted);
}
