/*
 * Draws an on/off switch by sliding one view, holding both state images and the thumb, under a
 * rounded mask. The state is in m_turnedOn, and layoutSubviews() puts images and position at rest
 * for it. Taps and drags both end in the animated setOn(), which sends ValueChanged once the slide
 * is over; changes without animation send nothing. Image order matters: the fade relies on which
 * state image lies at the back.
 */
#include "MPSwitcher.h"

#include "platform/Application.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QtCore/QLocale>

using namespace platform::ui;

namespace {

// The application's texts are English; other languages get the symbol images.
bool englishImages()
{
    // Only the first preferred language counts: "en-US" gets the English images, and so does an
    // empty list.
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() || languages.first().startsWith(QLatin1String("en"));
}

} // namespace

MPSwitcher::MPSwitcher()
{
    setup();
    m_backgroundConnection = QObject::connect(platform::Application::shared(), &platform::Application::didEnterBackground, this,
        [this] { setNeedsLayout(); layoutIfNeeded(); });
}

MPSwitcher::~MPSwitcher()
{
    QObject::disconnect(m_backgroundConnection);
}

void MPSwitcher::setup()
{
    const bool english = englishImages();
    const QImage on = platform::NamedImageCache::imageNamed(english ? QStringLiteral("Switcher_ON") : QStringLiteral("Switcher_I"));
    const QImage off = platform::NamedImageCache::imageNamed(english ? QStringLiteral("Switcher_OFF") : QStringLiteral("Switcher_O"));
    // Pixels become logical units: a 154x54 image with a ratio of 2 gives 77x27, the same as the
    // size used when the image is missing.
    const QSizeF size = on.isNull() ? QSizeF(77, 27) : QSizeF(on.size()) / on.devicePixelRatio();
    const qreal w = size.width();
    const qreal h = size.height();
    setFrame(QRectF(0, 0, w, h));

    m_maskView = new View(QRectF(0, 0, w, h));
    m_maskView->setCornerRadius(h / 2);
    m_maskView->setClipsToBounds(true);
    m_mainView = new View(QRectF(0, 0, w, h));
    // The on image sits left of the main view's origin; a view draws only inside its widget, so
    // the widget reaches that far or the on state shows just the thumb.
    m_mainView->setDrawingOutsets(QMarginsF(w - h, 0, 0, 0));
    m_offImage = new ImageView(QRectF(0, 0, w, h));
    m_offImage->setImage(off);
    m_onImage = new ImageView(QRectF(0, 0, w, h));
    m_onImage->setImage(on);
    m_thumb = new ImageView(QRectF(0, 0, h, h));
    m_thumb->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Switcher_Circle")));
    m_mainView->addSubview(m_offImage);
    m_mainView->addSubview(m_onImage);
    m_mainView->addSubview(m_thumb);
    m_maskView->addSubview(m_mainView);
    addSubview(m_maskView);
    // Touches must land on the switch itself, which holds the recognizers.
    for (View *view : { m_maskView, m_mainView, static_cast<View *>(m_offImage), static_cast<View *>(m_onImage), static_cast<View *>(m_thumb) })
        view->setUserInteractionEnabled(false);

    m_centerOFFState = QPointF(w / 2, h / 2);
    // The slide is w - h long. At 77x27 the centre goes from 38.5 to 88.5. The on image is centred
    // at -11.5 and spans -50 to 27, so moving by 50 brings it exactly under the mask and the thumb
    // to the right end.
    m_centerONState = QPointF(1.5 * w - h, h / 2);
    m_offImage->setCenter(QPointF(w / 2, h / 2));
    m_onImage->setCenter(QPointF(h - w / 2, h / 2));
    m_thumb->setCenter(QPointF(h / 2, h / 2));

    m_pan = new PanGestureRecognizer([this](GestureRecognizer *r) { handlePan(r); });
    m_pan->setDelegate(this);
    addGestureRecognizer(m_pan);
    m_tap = new TapGestureRecognizer([this](GestureRecognizer *r) { handleTap(r); });
    m_tap->setDelegate(this);
    addGestureRecognizer(m_tap);
    m_turnedOn = false;
    setNeedsLayout();
}

// Leaves the current image opaque at the back, the other transparent above it and the thumb on
// top. A layout during a drag or slide jumps to the resting position.
void MPSwitcher::layoutSubviews()
{
    Control::layoutSubviews();
    ImageView *current = m_turnedOn ? m_onImage : m_offImage;
    ImageView *other = m_turnedOn ? m_offImage : m_onImage;
    current->setAlpha(1);
    other->setAlpha(0);
    m_mainView->sendSubviewToBack(current);
    m_mainView->setCenter(m_turnedOn ? m_centerONState : m_centerOFFState);
}

void MPSwitcher::setOn(bool on)
{
    if (on == m_turnedOn)
        return;
    m_turnedOn = on;
    setNeedsLayout();
    layoutIfNeeded();
}

void MPSwitcher::setOn(bool on, bool animated)
{
    // There is no check for an unchanged state: a drag released on the side it began still has to
    // slide back.
    m_turnedOn = on;
    if (!animated) {
        setNeedsLayout();
        layoutIfNeeded();
        return;
    }
    animateToState(on);
}

void MPSwitcher::animateToState(bool on)
{
    // The image second from the back belongs to the state that is not at the back.
    const auto &children = m_mainView->subviews();
    auto *fading = children.size() > 1 ? dynamic_cast<ImageView *>(children[1]) : nullptr;
    // A tap from off finds the on image second and fades it in. A drag from off has already sent
    // the on image to the back, so the off image is second and fades out, or back in if the drag
    // returns.
    const qreal targetAlpha = fading == (on ? m_onImage : m_offImage) ? 1 : 0;
    const QPointF target = on ? m_centerONState : m_centerOFFState;
    // The switch can be destroyed before the animation ends; the guarded pointer lets the
    // completion notice.
    QPointer<MPSwitcher> self(this);
    Animation::animate(AnimationDuration, [this, fading, targetAlpha, target] {
            m_mainView->setCenter(target);
            if (fading)
                fading->setAlpha(targetAlpha);
        },
        [self](bool) {
            if (!self)
                return;
            self->setNeedsLayout();
            self->layoutIfNeeded();
            // Comes last, after the switch has settled, and whether or not the animation ran to
            // its end.
            self->sendActionsForControlEvents(ValueChanged);
        },
        0, Animation::Curve::EaseOut);
}

void MPSwitcher::handleTap(GestureRecognizer *recognizer)
{
    if (recognizer->state() == GestureRecognizer::State::Ended)
        setOn(!m_turnedOn, true);
}

void MPSwitcher::handlePan(GestureRecognizer *recognizer)
{
    auto *pan = static_cast<PanGestureRecognizer *>(recognizer);
    const qreal onX = m_centerONState.x();
    const qreal offX = m_centerOFFState.x();
    // Measured from the resting centre of the current state, which does not change during the
    // drag. With centres 38.5 and 88.5, a drag of 30 from off gives 68.5: 30 from off, 20 from on,
    // so past the middle. Exactly halfway, 63.5, counts as on.
    const qreal c = std::clamp((m_turnedOn ? onX : offX) + pan->translationInView(this).x(), offX, onX);
    const bool pastMiddle = c - offX >= onX - c;
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        // Puts the destination image beneath the current one, so that fading the upper image
        // reveals it.
        m_mainView->sendSubviewToBack(m_turnedOn ? m_offImage : m_onImage);
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        m_mainView->setCenter(QPointF(c, m_mainView->center().y()));
        const qreal span = onX - offX;
        // The image of the nearer state is opaque and the other fades: at 48.5 the on image has
        // alpha 0.4, at 68.5 the off image has 0.8. Both are opaque at the middle, so there is no
        // jump. The span test avoids dividing by zero when the images are square.
        if (span > 0 && pastMiddle) {
            m_offImage->setAlpha(1 - (2 * c - onX - offX) / span);
            m_onImage->setAlpha(1);
        } else if (span > 0) {
            m_onImage->setAlpha((2 * c - 2 * offX) / span);
            m_offImage->setAlpha(1);
        }
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        m_mainView->setCenter(QPointF(c, m_mainView->center().y()));
        // A cancelled drag settles on the nearer side just like a finished one.
        setOn(pastMiddle, true);
        break;
    default:
        break;
    }
}

std::optional<bool> MPSwitcher::gestureRecognizerShouldBegin(GestureRecognizer *)
{
    // Holds back taps and drags while disabled; setOn() from code still works.
    return isEnabled();
}
