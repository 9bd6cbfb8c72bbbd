/*
 * Lets a cell stay selected through deselect calls, narrows its frame by a side inset on request,
 * and adjusts its layout on newer systems. The forced state gates the ordinary selection setters,
 * so forcing and releasing call the base class directly. A request to drop the selection style
 * made meanwhile is remembered and applied on release.
 */
#include "KRTableViewCell.h"

#include "KRTableView.h"

#include "foundation/GBSystemVersion.h"

KRTableViewCell::KRTableViewCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
    , m_cellOffset(KRTableView::defaultCellOffset())
{
    KRTableViewCell::setup();
}

void KRTableViewCell::setup()
{
    setExclusiveTouch(true);
}

void KRTableViewCell::setSelected(bool selected, bool animated)
{
    if (!selected && m_forceSelected)
        return;
    TableViewCell::setSelected(selected, animated);
}

void KRTableViewCell::setSelectionStyle(SelectionStyle style)
{
    if (style == SelectionStyle::None && m_forceSelected) {
        m_shouldRemoveSelectionStyle = true;
        return;
    }
    m_shouldRemoveSelectionStyle = false;
    TableViewCell::setSelectionStyle(style);
}

void KRTableViewCell::setForceSelected(bool forceSelected, bool animated)
{
    m_forceSelected = forceSelected;
    TableViewCell::setSelected(forceSelected, animated);
    TableViewCell::setHighlighted(forceSelected, animated);
    // The forced flag is already false here, so the postponed None style now passes the check in
    // setSelectionStyle, which also clears the reminder.
    if (!forceSelected && m_shouldRemoveSelectionStyle)
        setSelectionStyle(SelectionStyle::None);
}

// Expects the full-width frame; passing in one that is already inset would inset it again.
void KRTableViewCell::setFrame(const QRectF &frame)
{
    QRectF adjusted = frame;
    if (m_shouldAdjustOffset) {
        const qreal offset = cellOffset();
        // QRectF::setX keeps the right edge and so changes the width, hence the width is set last:
        // x 0, width 320 and offset 9 give x 9, width 302.
        adjusted.setX(frame.x() + offset);
        adjusted.setWidth(frame.width() - 2 * offset);
    }
    TableViewCell::setFrame(adjusted);
}

void KRTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const unsigned version = GBSystemVersion::version();
    if (version >= 70000) {
        for (platform::ui::View *background : { backgroundView(), selectedBackgroundView() })
            if (background)
                background->setFrame(QRectF(QPointF(0, background->frame().y()), background->frame().size()));
    }
    if (version >= 80000)
        if (platform::ui::View *parent = superview())
            parent->setClipsToBounds(false);
}

void KRTableViewCell::didTransitionToState(int state)
{
    // Back in the default state newer systems leave the content where the controls pushed it.
    if (state == 0 && GBSystemVersion::version() > 70000)
        layoutSubviews();
    TableViewCell::didTransitionToState(state);
}
