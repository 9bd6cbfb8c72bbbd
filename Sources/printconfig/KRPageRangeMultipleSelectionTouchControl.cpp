/*
 * Selects a range of values by dragging two thumbnails along a track. beginWithGestureRecognizer()
 * records which thumbnails the touch hit, and addDivision() later turns drag steps into a new
 * first or last value for the recorded one. The thumbnails store no value themselves:
 * layoutSubviews() places them and the bar between them from selectedRange().
 */
#include "KRPageRangeMultipleSelectionTouchControl.h"

#include "KRPageRangeSelectionGeometry.h"

#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

KRPageRangeMultipleSelectionTouchControl::KRPageRangeMultipleSelectionTouchControl(const GBRange &maxRange)
    : KRPageRangeSelectionTouchControll(maxRange)
{
    // While the base constructor runs, a virtual call cannot reach this class's override, so
    // setup() is called here, and the override runs the base setup itself before adding its own
    // views.
    setup();
}

void KRPageRangeMultipleSelectionTouchControl::setup()
{
    KRPageRangeSelectionTouchControll::setup();
    m_selectedTrackImageView = new ImageView(GBExtension::stretchableImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("page-range-selected-track-image"))));
    addSubview(m_selectedTrackImageView);
    m_minimumThumbnailImageView = generateThumbnailImageView();
    m_maximumThumbnailImageView = generateThumbnailImageView();
    for (ImageView *thumbnail : { m_minimumThumbnailImageView, m_maximumThumbnailImageView }) {
        // Each thumbnail needs its own recognizer, because doubleTap() tells the two apart by the
        // recognizer's view.
        auto *doubleTapRecognizer = new TapGestureRecognizer([this](GestureRecognizer *r) { doubleTap(r); });
        doubleTapRecognizer->setNumberOfTapsRequired(2);
        thumbnail->addGestureRecognizer(doubleTapRecognizer);
        // The last thumbnail lies on top.
        addSubview(thumbnail);
    }
}

EdgeInsets KRPageRangeMultipleSelectionTouchControl::elementsInsets() const
{
    EdgeInsets insets = KRPageRangeSelectionTouchControll::elementsInsets();
    // Both pointers are null until setup() has made the thumbnails, so an earlier call gets the
    // base insets.
    if (!m_minimumThumbnailImageView || !m_maximumThumbnailImageView)
        return insets;
    const QSizeF minimum = m_minimumThumbnailImageView->sizeThatFits({});
    const QSizeF maximum = m_maximumThumbnailImageView->sizeThatFits({});
    // Half a thumbnail must fit beyond each end of the track. With a base inset of 10 and a
    // thumbnail 44 wide, the larger value, 22, is used. The bottom inset stays as the base gives
    // it.
    insets.setLeft(pageRangeGeometry::roundPoints(std::max(insets.left(), minimum.width() / 2)));
    insets.setRight(pageRangeGeometry::roundPoints(std::max(insets.right(), maximum.width() / 2)));
    insets.setTop(pageRangeGeometry::roundPoints(std::max(insets.top(), minimum.height() / 2)));
    return insets;
}

void KRPageRangeMultipleSelectionTouchControl::layoutSubviews()
{
    KRPageRangeSelectionTouchControll::layoutSubviews();
    if (!m_selectedTrackImageView)
        return;
    const GBRange selected = selectedRange();
    const QRectF location = locationForRange(selected);
    const qreal height = m_selectedTrackImageView->sizeThatFits({}).height();
    // The bar is centred on the top edge of the content frame: a top of 30 and a height of 4 put
    // it at y 28.
    m_selectedTrackImageView->setFrame(QRectF(
        location.x(), pageRangeGeometry::roundPoints(contentFrame().top() - height / 2), location.width(), height));
    placeThumbnail(m_minimumThumbnailImageView, selected.location);
    placeThumbnail(m_maximumThumbnailImageView, pageRangeGeometry::lastValue(selected));
}

bool KRPageRangeMultipleSelectionTouchControl::beginWithGestureRecognizer(GestureRecognizer *recognizer)
{
    if (!KRPageRangeSelectionTouchControll::beginWithGestureRecognizer(recognizer))
        return false;
    QList<ImageView *> grabbed;
    for (ImageView *thumbnail : { m_minimumThumbnailImageView, m_maximumThumbnailImageView })
        if (isTouchOnThumbnail(recognizer, thumbnail))
            grabbed << thumbnail;
    // A touch that misses both thumbnails starts no drag, even when the base class would accept
    // it.
    if (grabbed.isEmpty())
        return false;
    setPanThumbnailImageViews(grabbed);
    return true;
}

void KRPageRangeMultipleSelectionTouchControl::addDivision(qint64 steps)
{
    QList<ImageView *> grabbed = panThumbnailImageViews();
    // When both thumbnails lie under the finger, the choice waits until the direction is known: 2
    // steps pick the last, -1 picks the first. The choice is stored, so the following steps move
    // the same thumbnail even if the finger turns back.
    if (grabbed.size() > 1) {
        grabbed = { steps >= 1 ? m_maximumThumbnailImageView : m_minimumThumbnailImageView };
        setPanThumbnailImageViews(grabbed);
    }
    if (grabbed.isEmpty())
        return;
    // The sums are made in signed 64 bits, so location 1 with -3 steps hands -2 to setMinValue()
    // rather than a wrapped number.
    const GBRange selected = selectedRange();
    if (grabbed.first() == m_minimumThumbnailImageView)
        setMinValue(qint64(selected.location) + steps);
    else if (grabbed.first() == m_maximumThumbnailImageView)
        setMaxValue(qint64(pageRangeGeometry::lastValue(selected)) + steps);
}

void KRPageRangeMultipleSelectionTouchControl::doubleTap(GestureRecognizer *recognizer)
{
    const GBRange allowed = maxRange();
    if (recognizer->view() == m_minimumThumbnailImageView) {
        setMinValue(qint64(allowed.location));
    } else if (recognizer->view() == m_maximumThumbnailImageView) {
        // With 1 to 10 allowed, a selection of 3 to 5 becomes 3 to 10. A selection of just 10
        // cannot grow forwards, and its last thumbnail covers the first, so this tap moves the
        // first value to 1 instead.
        if (selectedRange().location == pageRangeGeometry::lastValue(allowed))
            setMinValue(qint64(allowed.location));
        else
            setMaxValue(qint64(pageRangeGeometry::lastValue(allowed)));
    }
}
