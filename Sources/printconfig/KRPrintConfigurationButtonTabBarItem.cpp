/*
 * Sizes and centres a button inside a bar item. sizeToFit() and layoutSubviews() choose the
 * button's size by the same rule: a zero buttonSize() means the button's own fitted size,
 * otherwise buttonSizeForButton() decides. The two have to stay in step, or the item's frame would
 * not match the button laid out in it. The subclasses at the end make their button in the
 * constructor and hand it to setButton(), which lays it out at once.
 */
#include "KRPrintConfigurationButtonTabBarItem.h"

#include "Sources/ui/MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

KRPrintConfigurationButtonTabBarItem::KRPrintConfigurationButtonTabBarItem(const QRectF &frame)
    : KRPrintConfigurationTabBarItem(frame)
{
    setIgnoreTouches(true);
}

void KRPrintConfigurationButtonTabBarItem::setButton(Button *button)
{
    // Setting the same button again must stop here, since the code below would remove and delete
    // the button being kept.
    if (button == m_button)
        return;
    if (m_button) {
        m_button->removeFromSuperview();
        // Deferred deletion keeps the old button alive until control returns to the event loop, so
        // it can be replaced from within its own press handler.
        m_button->deleteLater();
    }
    m_button = button;
    if (button)
        addSubview(button);
    setNeedsLayout();
    layoutIfNeeded();
}

QSizeF KRPrintConfigurationButtonTabBarItem::buttonSizeForButton(Button *button) const
{
    QSizeF size = buttonSize();
    const QSizeF most = maxButtonSize();
    // buttonSize() acts as the minimum, and just the width can grow, up to the maximum. Without a
    // maximum the fixed size is used whatever the title needs.
    if (button && !most.isNull()) {
        const qreal fitting = button->sizeThatFits(QSizeF(DBL_MAX, DBL_MAX)).width();
        if (fitting > size.width())
            size.setWidth(std::min(fitting, most.width()));
    }
    return size;
}

void KRPrintConfigurationButtonTabBarItem::sizeToFit()
{
    QSizeF size;
    if (m_button) {
        if (buttonSize().isNull()) {
            m_button->sizeToFit();
            size = m_button->frame().size();
        } else {
            size = buttonSizeForButton(m_button);
        }
    }
    // Without a button the size stays empty and the item shrinks to its insets. The top left
    // corner does not move.
    const EdgeInsets insets = contentInsets();
    setFrame(QRectF(frame().topLeft(),
        QSizeF(size.width() + insets.left() + insets.right(), size.height() + insets.top() + insets.bottom())));
}

void KRPrintConfigurationButtonTabBarItem::layoutSubviews()
{
    KRPrintConfigurationTabBarItem::layoutSubviews();
    if (!m_button)
        return;
    const QRectF content = insetRect(bounds(), contentInsets());
    QSizeF size;
    if (buttonSize().isNull()) {
        m_button->setFrame(content);
        m_button->sizeToFit();
        size = m_button->frame().size();
    } else {
        size = buttonSizeForButton(m_button);
    }
    // Centres the button in the area inside the insets, on whole points: a button 67 wide in an
    // area 100 wide starting at 0 gets 50 - 33.5 = 16.5, rounded to 17.
    m_button->setFrame(QRectF(std::round(float(content.center().x() - size.width() / 2)),
        std::round(float(content.center().y() - size.height() / 2)), size.width(), size.height()));
}

KRPrintConfigurationDoneTabBarItem::KRPrintConfigurationDoneTabBarItem(const QRectF &frame)
    : KRPrintConfigurationButtonTabBarItem(frame)
{
    auto *done = new Button(Button::Type::Custom);
    done->setTitle(platform::localizedString(QStringLiteral("cDone")), Control::Normal);
    UIBuilderOrPlain(this)->setupButton(done);
    // Called from this constructor's body, so the virtual size methods reached through setButton()
    // are already this class's own.
    setButton(done);
}

QSizeF KRPrintConfigurationDoneTabBarItem::buttonSizeForButton(Button *button) const
{
    const qreal title = button ? button->sizeThatFits(QSizeF(DBL_MAX, DBL_MAX)).width() : 0;
    // A title 50 wide gives 67, one of 80 stays 80 and one of 120 is cut to 90. A null button
    // counts as width 0 and gives 67.
    return QSizeF(std::clamp(title, 67.0, 90.0), 31);
}

KRPrintConfigurationInfoTabBarItem::KRPrintConfigurationInfoTabBarItem(const QRectF &frame)
    : KRPrintConfigurationButtonTabBarItem(frame)
{
    auto *info = new Button(Button::Type::Custom);
    info->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("info-icon")), Control::Normal);
    info->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("info-icon-active")), Control::Highlighted);
    // buttonSize() is not overridden here, so the button takes the size that fits its icon.
    setButton(info);
}
