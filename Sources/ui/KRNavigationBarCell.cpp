/*
 * Wraps a bar button item's custom view in a cell for the navigation bar. The factory returns a
 * cell that already holds the view, or null if there is none to show. While it lives, the cell
 * takes its size from the view and passes the frames it is given on to it.
 */
#include "KRNavigationBarCell.h"

#include "KRBarButtonItem.h"

KRNavigationBarCell *KRNavigationBarCell::navigationBarCellForItem(const std::shared_ptr<platform::ui::BarButtonItem> &item)
{
    if (!item || !item->customView())
        return nullptr;
    auto *cell = new KRNavigationBarCustomViewCell(item);
    cell->setup();
    return cell;
}

KRNavigationBarCell::KRNavigationBarCell(std::shared_ptr<platform::ui::BarButtonItem> item)
    : m_barButtonItem(std::move(item))
{
}

KRNavigationBarCustomViewCell::~KRNavigationBarCustomViewCell()
{
    if (barButtonItem()) {
        platform::ui::View *view = barButtonItem()->customView();
        // The view is left alone if another parent has taken it since.
        if (view && view->superview() == this)
            view->removeFromSuperview();
    }
}

void KRNavigationBarCustomViewCell::setup()
{
    platform::ui::View *view = barButtonItem()->customView();
    if (!view)
        return;
    View::setFrame(QRectF(QPointF(), view->frame().size()));
    addSubview(view);
}

void KRNavigationBarCustomViewCell::sizeToFit()
{
    platform::ui::View *view = barButtonItem()->customView();
    if (!view)
        return;
    if (auto *item = dynamic_cast<KRBarButtonItem *>(barButtonItem().get()))
        item->setupButton();
    else
        view->sizeToFit();
    // Calls the base version, as the override would write the size straight back to the view.
    View::setFrame(QRectF(frame().topLeft(), view->frame().size()));
}

void KRNavigationBarCustomViewCell::setFrame(const QRectF &frame)
{
    View::setFrame(frame);
    if (platform::ui::View *view = barButtonItem()->customView())
        view->setFrame(QRectF(QPointF(), frame.size()));
}
