/*
 * Shows a single-page choice as one draggable thumbnail on the base class's track. A drag starts
 * only when the touch is on the thumbnail; whole steps then arrive in addDivision(), which changes
 * the selected value, and layoutSubviews() places the thumbnail at that value.
 */
#include "KRPageRangeSingleSelectionTouchControl.h"

#include "KRPageRangeSelectionGeometry.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

KRPageRangeSingleSelectionTouchControl::KRPageRangeSingleSelectionTouchControl(const GBRange &maxRange)
    : KRPageRangeSelectionTouchControll(maxRange)
{
    setup();
}

void KRPageRangeSingleSelectionTouchControl::setup()
{
    KRPageRangeSelectionTouchControll::setup();
    m_thumbnailImageView = generateThumbnailImageView();
    addSubview(m_thumbnailImageView);
}

EdgeInsets KRPageRangeSingleSelectionTouchControl::elementsInsets() const
{
    EdgeInsets insets = KRPageRangeSelectionTouchControll::elementsInsets();
    // The thumbnail is null until setup() has run. It is centred on its value, so at either end of
    // the track half of it sticks out: a 30-point width needs insets of at least 15 left and
    // right.
    const QSizeF thumbnail = m_thumbnailImageView ? m_thumbnailImageView->sizeThatFits({}) : QSizeF();
    insets.setLeft(pageRangeGeometry::roundPoints(std::max(insets.left(), thumbnail.width() / 2)));
    insets.setRight(pageRangeGeometry::roundPoints(std::max(insets.right(), thumbnail.width() / 2)));
    insets.setTop(pageRangeGeometry::roundPoints(std::max(insets.top(), thumbnail.height() / 2)));
    return insets;
}

void KRPageRangeSingleSelectionTouchControl::layoutSubviews()
{
    KRPageRangeSelectionTouchControll::layoutSubviews();
    if (m_thumbnailImageView)
        placeThumbnail(m_thumbnailImageView, selectedRange().location);
}

void KRPageRangeSingleSelectionTouchControl::addDivision(qint64 steps)
{
    // The cast makes the sum signed, so a drag to the left works: from 2, a drag of -5 steps
    // passes -3 instead of wrapping to a huge unsigned number.
    setValue(qint64(selectedRange().location) + steps);
}

bool KRPageRangeSingleSelectionTouchControl::beginWithGestureRecognizer(GestureRecognizer *recognizer)
{
    // The base class refuses while a thumbnail is already grabbed, so a second recognizer cannot
    // restart the drag.
    if (!KRPageRangeSelectionTouchControll::beginWithGestureRecognizer(recognizer))
        return false;
    if (!isTouchOnThumbnail(recognizer, m_thumbnailImageView))
        return false;
    setPanThumbnailImageViews({ m_thumbnailImageView });
    return true;
}
