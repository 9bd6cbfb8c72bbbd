/*
 * Lays out an info view beside a lazily made print button and splits touches between the two
 * controls. Highlighting flows from the outer button down to both children, with a forced flag
 * that outlasts touch changes. The first layout creates the print button, so its look and the info
 * view's width are settled there. Both children are held by guarded pointers, which turn null if a
 * child is deleted elsewhere.
 */
#include "KRPrinterInfoButton.h"

#include "KRPrinterInfoView.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadUIBuilder.h"
#include "platform/ui/Label.h"

#include <cmath>

using platform::ui::Button;
using platform::ui::View;

KRPrinterInfoButton *KRPrinterInfoButton::printerInfoButton()
{
    return new KRPrinterInfoButton;
}

KRPrinterInfoButton::KRPrinterInfoButton()
    : Button(Type::Custom)
{ }

KRPrinterInfoButton::~KRPrinterInfoButton()
{
    m_printHandler = nullptr;
}

Button *KRPrinterInfoButton::printButton()
{
    if (!m_printButton) {
        m_printButton = new Button(Type::Custom);
        // The handler is looked up at tap time, so it may be set or replaced after the button is
        // made.
        m_printButton->addTarget([this](platform::ui::Control *) { print(); }, TouchUpInside);
        KRiPadUIBuilder().setupButton(m_printButton, 1);
        m_printButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_printButton->titleLabel()->setMinimumScaleFactor(0.5);
        addSubview(m_printButton);
        // Its look follows the button's highlight from the start.
        setHighlighted(isHighlighted());
    }
    return m_printButton;
}

void KRPrinterInfoButton::print()
{
    if (m_printHandler)
        m_printHandler();
}

void KRPrinterInfoButton::layoutSubviews()
{
    Button::layoutSubviews();
    Button *print = printButton();
    print->sizeToFit();
    const QRectF bounds = this->bounds();
    // With bounds of 400 by 60 the print button starts at 400 - 17 - 125 = 258 and 9 from the top,
    // and the info view gets the 250 left of the gap.
    const QRectF printFrame(bounds.right() - PrintButtonRightMargin - PrintButtonSize.width(),
        std::round(bounds.top() + (bounds.height() - PrintButtonSize.height()) / 2), PrintButtonSize.width(),
        PrintButtonSize.height());
    print->setFrame(printFrame);
    if (m_printerInfoView)
        m_printerInfoView->setFrame(
            QRectF(0, bounds.top(), std::max<qreal>(0, printFrame.left() - InfoViewGap), bounds.height()));
}

void KRPrinterInfoButton::setForceHighlighted(bool highlighted)
{
    // The flag must change first: setHighlighted() combines it with its argument, so a stale true
    // would keep the highlight on when it is being turned off.
    m_forceHighlighted = highlighted;
    setHighlighted(highlighted);
}

void KRPrinterInfoButton::setHighlighted(bool highlighted)
{
    const bool shown = highlighted || m_forceHighlighted;
    Button::setHighlighted(shown);
    if (m_printerInfoView)
        m_printerInfoView->setHighlighted(shown);
    // Reading the member rather than calling printButton() keeps a highlight change from creating
    // the button.
    if (!m_printButton)
        return;
    if (shown) {
        m_printButton->setBackgroundImage(KRUIBuilder::stretchableImage(QStringLiteral("Button_white_normal")), Normal);
        m_printButton->setTitleColor(KRiPadUIBuilder().blueTextColor(), Normal);
    } else {
        m_printButton->setBackgroundImage(KRUIBuilder::stretchableImage(QStringLiteral("Button_blue_normal")), Normal);
        m_printButton->setTitleColor(Qt::white, Normal);
    }
}

void KRPrinterInfoButton::setPrinterInfoView(KRPrinterInfoView *view)
{
    // Without this check, setting the same view again would remove it and schedule its deletion
    // while it is still in use.
    if (view == m_printerInfoView)
        return;
    if (m_printerInfoView) {
        m_printerInfoView->removeFromSuperview();
        m_printerInfoView->deleteLater();
    }
    m_printerInfoView = view;
    if (!view)
        return;
    addSubview(view);
    // A view set while the button is highlighted must take on that state now, as it missed the
    // earlier change.
    view->setHighlighted(isHighlighted());
    view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    view->setClipsToBounds(true);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRPrinterInfoButton::sizeToFit()
{
    layoutSubviews();
    // With no info view there is no size to take, so the frame stays as it is.
    if (!m_printerInfoView)
        return;
    m_printerInfoView->sizeToFit();
    setFrame(QRectF(frame().topLeft(), m_printerInfoView->frame().size()));
}

View *KRPrinterInfoButton::hitTest(const QPointF &point)
{
    View *hit = Button::hitTest(point);
    if (!hit || hit == this)
        return hit;
    // A hit on something inside the print button, such as its title, is reported as the print
    // button, so the tap reaches the control that has the action.
    if (m_printButton && hit->isDescendantOfView(m_printButton))
        return m_printButton;
    // The info view only shows: its touches are the button's.
    return this;
}
