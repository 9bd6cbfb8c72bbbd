/*
 * Draws a track with its first and last values at the ends and up to five values between, and
 * turns drags along it into whole value steps. setup() must run before layout, measuring or ending
 * a gesture, because these use the views and recognizers it creates. Positions come from the
 * centres of the two end labels, so those have to be laid out before a value can be placed. A
 * non-empty m_panThumbnailImageViews means a drag is holding thumbnails; pan() then passes steps
 * to addDivision(), and ending a gesture empties the list.
 */
#include "KRPageRangeSelectionTouchControll.h"

#include "KRPageRangeSelectionGeometry.h"

#include "Sources/ui/MPUIManager.h"
#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <cstdlib>

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

KRPageRangeSelectionTouchControll::KRPageRangeSelectionTouchControll(const GBRange &maxRange)
    : KRPageRangeSelectionControl(maxRange)
{
    setUserInteractionEnabled(true);
}

KRPageRangeSelectionTouchControll::~KRPageRangeSelectionTouchControll()
{
    // The recognizers go with the view, after this part of the object.
    for (GestureRecognizer *recognizer : gestureRecognizers())
        recognizer->setDelegate(nullptr);
}

// The label is returned without a parent; setup() adds it to the view.
Label *KRPageRangeSelectionTouchControll::edgeLabel()
{
    auto *label = new Label();
    label->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(nullptr);
    label->setFont(builder->boldDefaultFontOfSize(18));
    label->setTextColor(builder->greyTextColor());
    return label;
}

Label *KRPageRangeSelectionTouchControll::divisionLabel()
{
    auto *label = new Label();
    label->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(nullptr);
    label->setFont(builder->listFontOfSize(16));
    label->setTextColor(builder->greyTextColor());
    return label;
}

void KRPageRangeSelectionTouchControll::setup()
{
    m_trackImageView = new ImageView(
        GBExtension::stretchableImage(platform::NamedImageCache::imageNamed(QStringLiteral("page-range-track-image"))));
    addSubview(m_trackImageView);
    m_minimumValueLabel = edgeLabel();
    addSubview(m_minimumValueLabel);
    m_maximumValueLabel = edgeLabel();
    addSubview(m_maximumValueLabel);

    // Taken once from the allowed range. update() rewrites the end labels but not these, so a
    // later setMaxRange() leaves the division values as they are. m_divisions and m_divisionLabels
    // are filled in step and matched by index during layout.
    m_divisions = pageRangeGeometry::divisions(maxRange());
    for (const quint64 value : m_divisions) {
        Label *label = divisionLabel();
        label->setText(QString::number(value));
        m_divisionLabels << label;
        addSubview(label);
    }

    m_panGestureRecognizer = new PanGestureRecognizer([this](GestureRecognizer *r) { pan(r); });
    m_panGestureRecognizer->setDelegate(this);
    addGestureRecognizer(m_panGestureRecognizer);
    m_longPressGestureRecognizer = new LongPressGestureRecognizer([this](GestureRecognizer *r) { longPress(r); });
    // With no waiting time the press begins as soon as the finger touches down, before there is
    // any movement for the pan to recognize.
    m_longPressGestureRecognizer->setMinimumPressDuration(0);
    m_longPressGestureRecognizer->setDelegate(this);
    addGestureRecognizer(m_longPressGestureRecognizer);
    m_minimumValueLabel->setText(QString::number(maxRange().location));
    m_maximumValueLabel->setText(QString::number(pageRangeGeometry::lastValue(maxRange())));
}

void KRPageRangeSelectionTouchControll::update()
{
    m_minimumValueLabel->setText(QString::number(maxRange().location));
    m_maximumValueLabel->setText(QString::number(pageRangeGeometry::lastValue(maxRange())));
    // New numbers can change the label widths, and with them the ends of the track. The layout is
    // forced at once so that positions read after this call are current.
    setNeedsLayout();
    layoutIfNeeded();
}

void KRPageRangeSelectionTouchControll::endEditingAnimated(bool)
{
    endEditing(true);
    // Also cancels a drag in progress, so a selection set by the owner is not changed further by
    // the same touch.
    endWithGestureRecognizer(nullptr);
}

EdgeInsets KRPageRangeSelectionTouchControll::elementsInsets() const
{
    // The end labels are centred on the ends of the track, so half of each hangs over; the inset
    // keeps that half inside the view. A label 21 points wide gives 11.
    const qreal left = pageRangeGeometry::roundPoints(m_minimumValueLabel->sizeThatFits({}).width() / 2);
    const qreal right = pageRangeGeometry::roundPoints(m_maximumValueLabel->sizeThatFits({}).width() / 2);
    return EdgeInsets(left, 0, right, 0);
}

QRectF KRPageRangeSelectionTouchControll::contentFrame() const
{
    return insetRect(insetRect(bounds(), contentInsets()), elementsInsets());
}

void KRPageRangeSelectionTouchControll::layoutSubviews()
{
    KRPageRangeSelectionControl::layoutSubviews();
    const QRectF content = contentFrame();
    const qreal trackHeight = m_trackImageView->sizeThatFits({}).height();
    // The track is centred vertically on the top of the content frame, the same line
    // placeThumbnail() uses, so its upper half lies above that frame.
    m_trackImageView->setFrame(QRectF(content.left(), pageRangeGeometry::roundPoints(content.top() - trackHeight / 2),
        pageRangeGeometry::roundPoints(content.width()), trackHeight));

    // The two end labels are placed before the division labels because xForValue() measures from
    // their centres; in the other order the divisions would use positions from the previous
    // layout.
    const QSizeF minimumSize = m_minimumValueLabel->sizeThatFits({});
    m_minimumValueLabel->setFrame(
        QRectF(QPointF(pageRangeGeometry::roundPoints(content.left() - minimumSize.width() / 2),
                   content.top() + m_labelsOffset.y()),
            minimumSize));
    const QSizeF maximumSize = m_maximumValueLabel->sizeThatFits({});
    m_maximumValueLabel->setFrame(
        QRectF(QPointF(pageRangeGeometry::roundPoints(content.right() - maximumSize.width() / 2),
                   content.top() + m_labelsOffset.y()),
            maximumSize));

    const qreal labelsY = pageRangeGeometry::roundPoints(m_trackImageView->frame().center().y()) + m_labelsOffset.y();
    for (qsizetype i = 0; i < m_divisionLabels.size() && i < m_divisions.size(); ++i) {
        Label *label = m_divisionLabels[i];
        const QSizeF size = label->sizeThatFits({});
        label->setFrame(QRectF(
            QPointF(pageRangeGeometry::roundPoints(xForValue(m_divisions[i]) - size.width() / 2), labelsY), size));
    }
}

View *KRPageRangeSelectionTouchControll::hitTest(const QPointF &point)
{
    return View::hitTest(point);
}

QSizeF KRPageRangeSelectionTouchControll::sizeThatFits(const QSizeF &) const
{
    // Adds up the height down to the labels, then the taller end label and the bottom inset. The
    // width is the current one; the proposed size is not used.
    const qreal top = bounds().top() + contentInsets().top() + elementsInsets().top() + m_labelsOffset.y();
    const qreal labels
        = std::max(m_minimumValueLabel->sizeThatFits({}).height(), m_maximumValueLabel->sizeThatFits({}).height());
    return QSizeF(frame().width(), top + labels + contentInsets().bottom());
}

qreal KRPageRangeSelectionTouchControll::divisionOffset() const
{
    // Reads the labels as they are placed now, so the result is valid after a layout. It is 0 when
    // a single value is allowed.
    return pageRangeGeometry::divisionOffset(
        m_minimumValueLabel->frame().center().x(), m_maximumValueLabel->frame().center().x(), maxRange());
}

QRectF KRPageRangeSelectionTouchControll::locationForRange(const GBRange &range) const
{
    return pageRangeGeometry::locationForRange(
        range, maxRange(), m_minimumValueLabel->frame().center().x(), divisionOffset());
}

qreal KRPageRangeSelectionTouchControll::xForValue(quint64 value) const
{
    return locationForRange(GBRange { value, 0 }).x();
}

void KRPageRangeSelectionTouchControll::setPanThumbnailImageViews(const QList<ImageView *> &thumbnails)
{
    // Old highlights are cleared before new ones are set, so a thumbnail in both lists ends up
    // highlighted.
    for (ImageView *thumbnail : std::as_const(m_panThumbnailImageViews))
        thumbnail->setHighlighted(false);
    m_panThumbnailImageViews = thumbnails;
    for (ImageView *thumbnail : thumbnails)
        thumbnail->setHighlighted(true);
    setNeedsLayout();
    layoutIfNeeded();
}

// Returns a thumbnail without a parent. Its two images let setHighlighted() alone switch between
// the resting and the held look.
ImageView *KRPageRangeSelectionTouchControll::generateThumbnailImageView()
{
    auto *thumbnail = new ImageView();
    thumbnail->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("page-range-thumbnail-image")));
    thumbnail->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("page-range-thumbnail-image-active")));
    thumbnail->setContentMode(ContentMode::Center);
    thumbnail->setUserInteractionEnabled(true);
    thumbnail->setBackgroundColor(Qt::transparent);
    thumbnail->setOpaque(false);
    return thumbnail;
}

bool KRPageRangeSelectionTouchControll::beginWithGestureRecognizer(GestureRecognizer *recognizer)
{
    // Answers whether a drag may start and picks up nothing itself. A second gesture is refused
    // while thumbnails are held, and pan() and longPress() ignore the answer.
    return recognizer && recognizer->view() && m_panThumbnailImageViews.isEmpty();
}

void KRPageRangeSelectionTouchControll::endWithGestureRecognizer(GestureRecognizer *)
{
    // Disabling a recognizer cancels it, and its action comes back here.
    if (m_ending)
        return;
    m_ending = true;
    // Letting go of the thumbnails makes pan() ignore further movement, since it does nothing
    // while the list is empty.
    setPanThumbnailImageViews({});
    const std::initializer_list<GestureRecognizer *> recognizers { m_panGestureRecognizer,
        m_longPressGestureRecognizer };
    for (GestureRecognizer *recognizer : recognizers) {
        // Switching off cancels a running gesture and switching on again makes the recognizer
        // ready for the next touch. Both are reset, so the end of either gesture ends the other as
        // well.
        recognizer->setEnabled(false);
        recognizer->setEnabled(true);
    }
    m_ending = false;
}

void KRPageRangeSelectionTouchControll::pan(GestureRecognizer *recognizer)
{
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        beginWithGestureRecognizer(recognizer);
        break;
    case GestureRecognizer::State::Changed: {
        // A pan that started without taking hold of a thumbnail must not change the selection.
        if (m_panThumbnailImageViews.isEmpty())
            break;
        // Read once before addDivision(), which may change the layout, so the steps and the
        // remainder use the same width. At 10 points per step a drag of 27 gives 3 steps and
        // leaves -3; a drag of 4 gives none and keeps building up.
        const qreal offset = divisionOffset();
        const QPointF translation = m_panGestureRecognizer->translationInView(this);
        const qint64 steps = pageRangeGeometry::stepsForTranslation(translation.x(), offset);
        if (std::llabs(steps) < 1)
            break;
        addDivision(steps);
        // The part of a step not used carries over to the next movement.
        m_panGestureRecognizer->setTranslation(QPointF(translation.x() - qreal(steps) * offset, translation.y()), this);
        setNeedsLayout();
        layoutIfNeeded();
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        endWithGestureRecognizer(nullptr);
        break;
    default:
        break;
    }
}

void KRPageRangeSelectionTouchControll::longPress(GestureRecognizer *recognizer)
{
    // Handles just the start and end of a touch; movement is left to pan(). Lifting the finger
    // without moving therefore still releases the thumbnails.
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        beginWithGestureRecognizer(recognizer);
        break;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        endWithGestureRecognizer(nullptr);
        break;
    default:
        break;
    }
}

std::optional<bool> KRPageRangeSelectionTouchControll::gestureRecognizerShouldBegin(GestureRecognizer *recognizer)
{
    if (recognizer->view() == this)
        return true;
    // A recognizer that belongs to another view may begin only when its touch lies outside this
    // control.
    return !bounds().contains(recognizer->locationInView(this));
}

std::optional<bool> KRPageRangeSelectionTouchControll::gestureRecognizerShouldRecognizeSimultaneously(
    GestureRecognizer *, GestureRecognizer *other)
{
    View *view = other ? other->view() : nullptr;
    // Lets the press and the pan of this view run together, which dragging relies on. Recognizers
    // on enclosing or unrelated views are refused, as is a null one.
    return view && (view == this || view->isDescendantOfView(this));
}

bool KRPageRangeSelectionTouchControll::isTouchOnThumbnail(GestureRecognizer *recognizer, ImageView *thumbnail) const
{
    // Widens the target by 10 points on each side, so a 20 by 20 thumbnail reacts within 40 by 40.
    // The frame and the touch share coordinates when the thumbnail is a direct subview.
    return thumbnail && thumbnail->frame().adjusted(-10, -10, 10, 10).contains(recognizer->locationInView(this));
}

void KRPageRangeSelectionTouchControll::placeThumbnail(ImageView *thumbnail, quint64 value)
{
    // Centres the thumbnail on its value and on the line of the track. The end labels must already
    // be in place, since xForValue() measures from them.
    const QSizeF size = thumbnail->sizeThatFits({});
    thumbnail->setFrame(QRectF(QPointF(pageRangeGeometry::roundPoints(xForValue(value) - size.width() / 2),
                                   pageRangeGeometry::roundPoints(contentFrame().top() - size.height() / 2)),
        size));
}
