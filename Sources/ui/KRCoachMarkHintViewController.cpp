/*
 * Turns a hint's data into labels over an optional background image and keeps them beside the
 * related view. setup() builds the views once; show() adds them to the holder and starts watching
 * the related view's frame and the moves of its superviews. Either signal leads to layoutHint(),
 * which measures the labels, finds the anchor, shifts the block into the holder and sets the
 * frames. show() sets no frames itself. dismiss() stops the watching but keeps the views, so the
 * hint can be shown again.
 */
#include "KRCoachMarkHintViewController.h"

#include "ApplicationAdditions.h"
#include "KRCoachMarkHintTextBubbleViewController.h"
#include "KRCoachMarkHintWithArrowViewController.h"
#include "TextAttributesAdditions.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QtCore/QEvent>

#include <algorithm>

using namespace platform::ui;
namespace KVO = platform::KeyValueObserving;

namespace {

const QString kFrameKeyPath = QStringLiteral("frame");

// Text is measured against this much room when a size is "unlimited": the text engine works in
// fixed point and cannot take the largest double.
constexpr double kLargestFit = 100000;

double fitExtent(double v)
{
    // The largest double becomes 100000 and a negative width becomes 0.
    return std::clamp(v, 0.0, kLargestFit);
}

QSizeF fittingSize(const Label *label, double width)
{
    return label->sizeThatFits(QSizeF(fitExtent(width), kLargestFit));
}

TextAlignment alignmentFromCode(int code)
{
    // A missing attribute reads as 0, so it ends up left-aligned, as does an unknown code.
    switch (code) {
    case 1:
        return TextAlignment::Center;
    case 2:
        return TextAlignment::Right;
    default:
        return TextAlignment::Left;
    }
}

} // namespace

std::shared_ptr<KRCoachMarkHintViewController> KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(
    const std::shared_ptr<KRCoachMarkHint> &hint)
{
    if (auto arrow = std::dynamic_pointer_cast<KRCoachMarkHintWithArrow>(hint))
        return std::make_shared<KRCoachMarkHintWithArrowViewController>(arrow);
    if (auto bubble = std::dynamic_pointer_cast<KRCoachMarkHintTextBubble>(hint))
        return std::make_shared<KRCoachMarkHintTextBubbleViewController>(bubble);
    // A null hint, or one that is neither of these kinds, gives no controller, so callers have to
    // check.
    return nullptr;
}

KRCoachMarkHintViewController::KRCoachMarkHintViewController(std::shared_ptr<KRCoachMarkHint> hint)
    : m_hint(std::move(hint))
{
    setup();
}

KRCoachMarkHintViewController::~KRCoachMarkHintViewController()
{
    // Filters and the observer go before the object does, or views that outlive it would call into
    // freed memory. The labels and image may already be gone with their holder; their pointers are
    // then null.
    stopFollowingSuperviews();
    if (m_observedView)
        KVO::removeObserver(m_observedView, observer(), kFrameKeyPath);
    for (const QPointer<Label> &label : m_hintLabels)
        delete label.data();
    delete m_textBackgroundImageView.data();
}

void KRCoachMarkHintViewController::setup()
{
    if (!m_hint)
        return;
    const QStringList &strings = m_hint->hintStrings();
    for (int i = 0; i < strings.size(); ++i) {
        auto *label = new Label();
        label->setText(strings[i]);
        // A string without attributes gets an empty map, so the look-ups below fall back to their
        // defaults.
        const QVariantMap attributes = m_hint->textAttributesForHintStingAtIndex(i).value_or(QVariantMap());
        const QColor color = TextAttributesAdditions::textColor(attributes);
        if (color.isValid())
            label->setTextColor(color);
        if (auto font = TextAttributesAdditions::font(attributes))
            label->setFont(*font);
        const QVariantMap shadow = attributes.value(TextAttributesAdditions::shadowKey()).toMap();
        label->setShadowColor(shadow.value(TextAttributesAdditions::ShadowColorKey).value<QColor>());
        label->setShadowOffset(shadow.value(TextAttributesAdditions::ShadowOffsetKey).toSizeF());
        label->setNumberOfLines(std::max(0, attributes.value(KRTextAttributeTextLinesNumberKey).toInt()));
        label->setTextAlignment(alignmentFromCode(attributes.value(KRTextAttributeTextAlignmentKey).toInt()));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(m_hint->textBackgroundColor());
        label->setOpaque(false);
        m_hintLabels.emplace_back(label);
    }
    if (!m_hint->textBackgroundImage().isNull()) {
        m_textBackgroundImageView = new ImageView(m_hint->textBackgroundImage());
        m_textBackgroundImageView->setOpaque(false);
    }
}

platform::KeyValueObserver *KRCoachMarkHintViewController::observer()
{
    // Registrations are known by the observer interface's address, not the whole object's.
    return this;
}

View *KRCoachMarkHintViewController::holder() const
{
    return m_appearance ? m_appearance->holderView() : nullptr;
}

void KRCoachMarkHintViewController::addToHolder(View *view) const
{
    if (View *h = holder(); h && view)
        h->addSubview(view);
}

void KRCoachMarkHintViewController::show()
{
    // Added before the labels so that they lie on top of it.
    addToHolder(m_textBackgroundImageView);
    for (const QPointer<Label> &label : m_hintLabels)
        addToHolder(label);
    View *related = m_hint ? m_hint->relatedView() : nullptr;
    // The check on m_observedView keeps a second show() from registering twice. It is set only
    // when registration succeeds, so removal later matches what was added.
    if (related && !m_observedView
        && KVO::addObserver(related, this, kFrameKeyPath, KVO::OptionOld | KVO::OptionNew, nullptr))
        m_observedView = related;
    followSuperviews(related);
    m_visible = true;
}

void KRCoachMarkHintViewController::followSuperviews(View *related)
{
    // Drops the previous chain first, so showing again cannot leave filters on views that are no
    // longer superviews. The new chain begins with the related view itself and is taken as it
    // stands now.
    stopFollowingSuperviews();
    for (View *v = related; v; v = v->superview()) {
        v->installEventFilter(this);
        m_followedViews.emplace_back(v);
    }
}

void KRCoachMarkHintViewController::stopFollowingSuperviews()
{
    for (const QPointer<View> &v : m_followedViews)
        if (v)
            v->removeEventFilter(this);
    m_followedViews.clear();
}

bool KRCoachMarkHintViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll or slide of a superview moves the related view's widget without changing its frame.
    if (m_visible && event->type() == QEvent::Move)
        layoutHint();
    // The event is only watched here; the base decides whether it is consumed.
    return ViewController::eventFilter(watched, event);
}

void KRCoachMarkHintViewController::dismiss()
{
    if (!m_visible)
        return;
    m_visible = false;
    stopFollowingSuperviews();
    if (m_observedView)
        KVO::removeObserver(m_observedView, observer(), kFrameKeyPath);
    // Cleared so that the next show() registers again.
    m_observedView = nullptr;
    if (m_textBackgroundImageView)
        m_textBackgroundImageView->removeFromSuperview();
    for (const QPointer<Label> &label : m_hintLabels)
        if (label)
            label->removeFromSuperview();
}

void KRCoachMarkHintViewController::observeValueForKeyPath(
    const QString &keyPath, QObject *, const QVariantMap &change, void *)
{
    // Setting a frame to the value it already has does not cause a new layout.
    if (keyPath == kFrameKeyPath && change.value(KVO::ChangeOldKey) != change.value(KVO::ChangeNewKey))
        layoutHint();
}

QPointF KRCoachMarkHintViewController::anchorPointOfRelatedView() const
{
    View *related = m_hint ? m_hint->relatedView() : nullptr;
    if (!related)
        return QPointF();
    // A frame is in its superview's coordinates, so it goes from there to the window and on to the
    // holder. Without a superview it is taken as window coordinates already.
    QRectF r = related->frame();
    // Through the window, as the related view and the holder may sit in different branches.
    Window *window = ApplicationAdditions::keyNormalWindow();
    if (View *super = related->superview())
        r = super->convertRectToView(r, window);
    if (View *h = holder())
        r = h->convertRectFromView(r, window);
    const QPointF unit = m_hint->relatedViewAnchorPoint();
    // The unit point picks a spot within the rectangle: x 10, width 45 and unit 0.5 give 10 + 23 =
    // 33, as 22.5 rounds away from zero.
    return QPointF(r.x() + roundHalfAway(r.width() * unit.x()), r.y() + roundHalfAway(r.height() * unit.y()));
}

QPointF KRCoachMarkHintViewController::shiftInside(const QRectF &rect, const QRectF &area)
{
    // Along each axis: off the far side moves back, off the near side moves forth; wider than the
    // area starts at its near side.
    const auto along = [](double low, double high, double areaLow, double areaHigh) {
        // For an area from 10 to 310: a span from 280 to 340 gives -30, one from -5 to 50 gives
        // 15, and one from 0 to 400 is too wide and gives 10, lining up the near sides.
        if (high - low >= areaHigh - areaLow)
            return areaLow - low;
        if (low < areaLow)
            return areaLow - low;
        if (high > areaHigh)
            return areaHigh - high;
        return 0.0;
    };
    // With no room to fit into, such as a holder without a size, the hint stays where it is.
    if (area.isEmpty())
        return QPointF();
    return QPointF(along(rect.left(), rect.right(), area.left(), area.right()),
        along(rect.top(), rect.bottom(), area.top(), area.bottom()));
}

void KRCoachMarkHintViewController::layoutHint()
{
    if (!m_hint)
        return;
    const QSizeF maxSize = m_hint->maxTextSize();
    double blockWidth = 0;
    double blockHeight = 0;
    for (const QPointer<Label> &label : m_hintLabels) {
        if (!label)
            continue;
        // Each label is tried at the preferred width first. If it comes out too tall it is
        // measured again at the largest width, where it needs fewer lines: with a preferred width
        // of 120 and a limit of 300 by 60, text 100 high at 120 is refitted at 300.
        QSizeF size = fittingSize(label, m_hint->preferredWidth());
        if (size.height() > maxSize.height())
            size = fittingSize(label, maxSize.width());
        blockWidth = std::max(blockWidth, size.width());
        blockHeight += size.height();
    }
    // The minimum is applied last and so wins over the maximum: limits of 200 and 240 give 240.
    blockWidth = std::max(std::min(blockWidth, maxSize.width()), m_hint->minTextWidth());

    const QPointF anchor = anchorPointOfRelatedView();
    const QPointF offset = m_hint->textOffset();
    const QPointF unit = m_hint->textAnchorPoint();
    // The unit point says which spot of the block lands on the anchor plus offset. At the default
    // 0.5 across, anchor 200 and a block 101 wide give 200 - 51 = 149.
    double x = anchor.x() + offset.x() - roundHalfAway(blockWidth * unit.x());
    double y = anchor.y() + offset.y() - roundHalfAway(blockHeight * unit.y());
    // A hint near an edge is moved in so that its bubble stays whole on screen: along the edge it
    // points from, so that it never covers what it points at.
    if (View *h = holder()) {
        // Insets count only when there is an image; otherwise the bare text block is what has to
        // fit. A block from 20 to 120 with side insets of -18 is shown from 2 to 138.
        const QMarginsF insets = m_textBackgroundImageView ? m_hint->textBackgroundImageInsets() : QMarginsF();
        const QRectF shown = QRectF(x, y, blockWidth, blockHeight)
                                 .adjusted(insets.left(), insets.top(), -insets.right(), -insets.bottom());
        const QPointF shift
            = shiftInside(shown, h->bounds().marginsRemoved(QMarginsF(EdgeMargin, EdgeMargin, EdgeMargin, EdgeMargin)));
        // Only one axis of the shift is used. If the bubble spans 2 to 138, the anchor is at 70
        // and the area starts at 10, the block moves 8 to the right; an anchor beside the bubble
        // moves it up or down instead.
        if (shown.left() < anchor.x() && anchor.x() < shown.right())
            x += shift.x();
        else
            y += shift.y();
    }
    // Stored before the loop below advances y, as the background image and subclasses need the top
    // of the block.
    m_textBlockFrame = QRectF(x, y, blockWidth, blockHeight);

    QTransform turn;
    turn.rotateRadians(m_hint->textAngle());
    for (const QPointer<Label> &label : m_hintLabels) {
        if (!label)
            continue;
        // The turn from an earlier layout is removed first, so that the frame is set on an upright
        // label.
        label->setTransform(QTransform());
        // Measured again because the shared block width can differ from the width this label was
        // fitted to, and with it the number of lines.
        const double height = fittingSize(label, blockWidth).height();
        label->setFrame(QRectF(x, y, blockWidth, height));
        label->setTransform(turn);
        y += height;
    }

    if (m_textBackgroundImageView) {
        // Subtracting negative insets enlarges the image: a width of 100 with -18 on both sides
        // becomes 136.
        const QMarginsF insets = m_hint->textBackgroundImageInsets();
        m_textBackgroundImageView->setFrame(QRectF(x + insets.left(), m_textBlockFrame.y() + insets.top(),
            blockWidth - insets.left() - insets.right(), blockHeight - insets.top() - insets.bottom()));
    }
}
