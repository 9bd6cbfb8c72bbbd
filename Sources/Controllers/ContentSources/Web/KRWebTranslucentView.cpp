/*
 * Paints a see-through black layer, lighter on a tablet, and reports each touch to the handler,
 * when one is set, before the base view handles it.
 */
#include "KRWebTranslucentView.h"

#include "platform/Device.h"

KRWebTranslucentView::KRWebTranslucentView(const QRectF &frame)
    : platform::ui::View(frame)
{
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, tablet ? 0.25 : 0.5));
}

void KRWebTranslucentView::touchesBegan(const platform::ui::Touch &touch)
{
    if (m_handler)
        m_handler->cancelEditing(this);
    platform::ui::View::touchesBegan(touch);
}
