/*
 * Provides the transparent base for the print bar's items and three passive kinds: a flexible
 * space, a fixed space and a separator drawn from an image. They differ mainly in sizeToFit(),
 * which sets the width the bar works with and leaves origin and height as they were.
 */
#include "KRPrintConfigurationTabBarItem.h"

#include "platform/NamedImageCache.h"

#include <cmath>

using namespace platform::ui;

KRPrintConfigurationTabBarItem::KRPrintConfigurationTabBarItem(const QRectF &frame)
    : KRTabBarItem(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

// Like the two factories below, returns a plain new object that nothing here keeps, so the caller
// must give it an owner.
KRPrintConfigurationTabBarItem *KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem()
{
    return new KRPrintConfigurationFlexibleSpaceTabBarItem();
}

KRPrintConfigurationTabBarItem *KRPrintConfigurationTabBarItem::fixedSpaceTabBarItem()
{
    return new KRPrintConfigurationFixedSpaceTabBarItem();
}

KRPrintConfigurationTabBarItem *KRPrintConfigurationTabBarItem::separatorTabBarItem()
{
    return new KRPrintConfigurationSeparatorTabBarItem();
}

KRPrintConfigurationFlexibleSpaceTabBarItem::KRPrintConfigurationFlexibleSpaceTabBarItem(const QRectF &frame)
    : KRPrintConfigurationTabBarItem(frame)
{
    setUserInteractionEnabled(false);
}

void KRPrintConfigurationFlexibleSpaceTabBarItem::sizeToFit()
{
    // The bar does not call this when measuring; it sets the frame of a flexible space straight
    // from its layout.
    setFrame(QRectF(frame().topLeft(), QSizeF(0, frame().height())));
}

KRPrintConfigurationFixedSpaceTabBarItem::KRPrintConfigurationFixedSpaceTabBarItem(const QRectF &frame)
    : KRPrintConfigurationTabBarItem(frame)
{
    setUserInteractionEnabled(false);
}

void KRPrintConfigurationFixedSpaceTabBarItem::sizeToFit()
{
    // The width comes from width(), not from the current frame, which the bar has just set to the
    // whole content rectangle.
    setFrame(QRectF(frame().topLeft(), QSizeF(width(), frame().height())));
}

KRPrintConfigurationSeparatorTabBarItem::KRPrintConfigurationSeparatorTabBarItem(const QRectF &frame)
    : KRPrintConfigurationTabBarItem(frame)
{
    setUserInteractionEnabled(false);
    m_imageView = new ImageView();
    m_imageView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("print-setting-separator")));
    addSubview(m_imageView);
}

void KRPrintConfigurationSeparatorTabBarItem::sizeToFit()
{
    // The image is sized first because its width goes into the sum: insets of 4 and 4 around an
    // image 2 wide make an item 10 wide.
    m_imageView->sizeToFit();
    const EdgeInsets insets = contentInsets();
    setFrame(QRectF(
        frame().topLeft(), QSizeF(insets.left() + insets.right() + m_imageView->frame().width(), frame().height())));
}

void KRPrintConfigurationSeparatorTabBarItem::layoutSubviews()
{
    KRPrintConfigurationTabBarItem::layoutSubviews();
    const EdgeInsets insets = contentInsets();
    const QRectF content = insetRect(bounds(), insets);
    m_imageView->setFrame(content);
    m_imageView->sizeToFit();
    const QSizeF size = m_imageView->frame().size();
    // Rounded to a whole number: a centre at 10.5 and an image 2 wide give 9.5, which becomes 10.
    const qreal x = std::round(float(content.center().x() - size.width() / 2));
    const qreal y = std::round(float(content.center().y() - size.height() / 2));
    m_imageView->setFrame(QRectF(x + insets.left(), y + insets.top(), size.width(), size.height()));
}
