/*
 * Holds a gadget's style, selection and delegates. A new style is stored before update() runs, so
 * update() already sees it, and a new selection recolours the view.
 */
#include "KRGadget.h"

#include "platform/ui/View.h"

KRGadget::KRGadget() = default;
KRGadget::~KRGadget() = default;

std::shared_ptr<KRGadget> KRGadget::gadget()
{
    return std::make_shared<KRGadget>();
}

void KRGadget::addDelegate(KRGadgetDelegate *delegate)
{
    m_delegatesHolder.addDelegate(delegate);
}

void KRGadget::removeDelegate(KRGadgetDelegate *delegate)
{
    m_delegatesHolder.removeDelegate(delegate);
}

void KRGadget::setRepresentationStyle(int style)
{
    // A holder's update() hands its style to each gadget again and again; this test spares an
    // unchanged gadget the redraw.
    if (style == m_representationStyle)
        return;
    m_representationStyle = style;
    update();
}

void KRGadget::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    view()->setBackgroundColor(selected ? selectionColor() : QColor(Qt::transparent));
}

QColor KRGadget::selectionColor() const
{
    return QColor::fromRgbF(49 / 255.0f, 148 / 255.0f, 212 / 255.0f, 1.0f);
}
