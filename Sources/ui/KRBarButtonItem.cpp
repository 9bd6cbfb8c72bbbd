/*
 * Wraps a button in a bar button item and forwards title, image, colours and enabled state to it,
 * so that the button holds the values the getters return. Set-up runs after construction: each
 * class calls its base version first, then replaces the insets and refits the frame. Background
 * images are stored per bar metrics, and changing the metrics applies the matching set and refits
 * the button.
 */
#include "KRBarButtonItem.h"
#include "KRInterfaceConditions.h"

#include "KRBarButton.h"
#include "KRButtonWithCustomView.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <algorithm>

using platform::ui::Control;
using platform::ui::EdgeInsets;

namespace {

// Takes top, left, bottom, right, while EdgeInsets is built from left, top, right, bottom; passing
// the numbers straight through would swap the sides.
EdgeInsets insets(qreal top, qreal left, qreal bottom, qreal right)
{
    return EdgeInsets(left, top, right, bottom);
}

} // namespace

KRBarButtonItem::KRBarButtonItem(platform::ui::View *customView)
{
    // The button is created here and not replaced afterwards, so the other methods use it without
    // a null check.
    if (customView)
        m_button = new KRButtonWithCustomView(customView);
    else
        m_button = new KRBarButton(platform::ui::Button::Type::Custom);
    m_button->setExclusiveTouch(true);
    setCustomView(m_button);
    m_button->setEnabled(true);
}

void KRBarButtonItem::setupButton()
{
    // Old targets go first, so that setting up a second time does not make one tap trigger the
    // action twice.
    m_button->removeAllTargets();
    m_button->addTarget([this](Control *) { buttonTap(); }, Control::TouchUpInside);
    // For a KRBarButton with a title, these insets add 12 + 11 = 23 to the fitted width.
    m_button->setTitleEdgeInsets(insets(0, 12, 0, 11));
    m_button->setImageEdgeInsets(modernSystem() ? insets(1, 0, 0, -2) : insets(1, 5, 0, 1));
    setupButtonFrame();
}

qreal KRBarButtonItem::height() const
{
    return 28;
}

void KRBarButtonItem::buttonTap()
{
    // An item without an action does nothing.
    trigger();
}

void KRBarButtonItem::setupButtonFrame()
{
    m_button->sizeToFit();
    const qreal h = height();
    const QRectF frame = m_button->frame();
    // The fitted height is discarded for height(), and the width is never less than that: with a
    // height of 28, a fitted 20 by 17 becomes 28 by 28, and 60 by 17 becomes 60 by 28.
    m_button->setFrame(QRectF(frame.topLeft(), QSizeF(std::max(frame.width(), h), h)));
}

void KRBarButtonItem::setupButtonBackgroundImages()
{
    for (const auto &[state, image] : backgroundImages(m_barMetrics))
        m_button->setBackgroundImage(image, state);
}

std::map<unsigned, QImage> &KRBarButtonItem::backgroundImages(int barMetrics)
{
    // Metrics 0 select the default set; any other value selects the landscape set.
    return barMetrics == 0 ? m_backgroundImagesForDefaultBarMetrics : m_backgroundImagesForLandscapeBarMetrics;
}

const std::map<unsigned, QImage> &KRBarButtonItem::backgroundImages(int barMetrics) const
{
    return barMetrics == 0 ? m_backgroundImagesForDefaultBarMetrics : m_backgroundImagesForLandscapeBarMetrics;
}

void KRBarButtonItem::setBarMetrics(int metrics)
{
    if (metrics == m_barMetrics)
        return;
    // Stored before the two calls below, because both depend on it: the first picks the image set
    // by it, the second asks height(), which subclasses derive from it.
    m_barMetrics = metrics;
    setupButtonBackgroundImages();
    setupButtonFrame();
}

void KRBarButtonItem::setPositionAdjustment(const QPointF &offset)
{
    m_positionAdjustment = offset;
    m_button->setPositionAdjustment(offset);
    m_button->setNeedsLayout();
}

// The state is ignored here and for the shadow offset: a single title label serves all states.
void KRBarButtonItem::setTitleFont(const QFont &font, unsigned)
{
    m_button->titleLabel()->setFont(font);
}

QFont KRBarButtonItem::titleFont(unsigned) const
{
    return m_button->titleLabel()->font();
}

void KRBarButtonItem::setTitleTextColor(const QColor &color, unsigned state)
{
    m_button->setTitleColor(color, state);
}

QColor KRBarButtonItem::titleTextColorForState(unsigned state) const
{
    return m_button->titleColorForState(state);
}

void KRBarButtonItem::setTitleShadowColor(const QColor &color, unsigned state)
{
    m_button->setTitleShadowColor(color, state);
}

QColor KRBarButtonItem::titleShadowColorForState(unsigned state) const
{
    return m_button->titleShadowColorForState(state);
}

void KRBarButtonItem::setTitleShadowOffset(const QSizeF &offset, unsigned)
{
    m_button->titleLabel()->setShadowOffset(offset);
}

QSizeF KRBarButtonItem::titleShadowOffsetForState(unsigned) const
{
    return m_button->titleLabel()->shadowOffset();
}

void KRBarButtonItem::setBackgroundImage(const QImage &image, unsigned state, int barMetrics)
{
    // The image is filed under the metrics passed in, which need not be the current ones. The
    // button is given the current set, so an image for the other metrics waits until
    // setBarMetrics() switches to them.
    auto &images = backgroundImages(barMetrics);
    if (image.isNull())
        images.erase(state);
    else
        images[state] = image;
    setupButtonBackgroundImages();
}

QImage KRBarButtonItem::backgroundImageForState(unsigned state, int barMetrics) const
{
    const auto &images = backgroundImages(barMetrics);
    const auto it = images.find(state);
    return it == images.end() ? QImage() : it->second;
}

void KRBarButtonItem::setTitle(const QString &title)
{
    m_button->setTitle(title, Control::Normal);
    // The frame depends on the title, so it is refitted after the button has the new one;
    // setImage() follows the same order.
    setupButtonFrame();
    BarButtonItem::setTitle(title);
}

QString KRBarButtonItem::title() const
{
    return m_button->titleForState(Control::Normal);
}

void KRBarButtonItem::setImage(const QImage &image)
{
    m_button->setImage(image, Control::Normal);
    setupButtonFrame();
    BarButtonItem::setImage(image);
}

QImage KRBarButtonItem::image() const
{
    return m_button->imageForState(Control::Normal);
}

void KRBarButtonItem::setEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
    BarButtonItem::setEnabled(enabled);
}

bool KRBarButtonItem::isEnabled() const
{
    return m_button->isEnabled();
}

void KRBackBarButtonItem::setupButton()
{
    KRBarButtonItem::setupButton();
    button()->setTitleEdgeInsets(insets(-1, 10, 0, 12));
    platform::ui::Label *label = button()->titleLabel();
    label->setAdjustsFontSizeToFitWidth(true);
    // The scale is 12 divided by the font's size: 16 points give 0.75. At 10 points the quotient
    // 1.2 is capped to 1, so the text is not scaled, and a size that is not positive also gives 1
    // instead of a division by zero.
    const qreal pointSize = platform::ui::Font::pointSize(label->font());
    // Shrinks to fit, never below 12 points.
    label->setMinimumScaleFactor(pointSize > 0 ? std::min<qreal>(1, 12 / pointSize) : 1);
    button()->setImageEdgeInsets(modernSystem() ? insets(0, 1, 0, 9) : insets(1, 1, 0, 9));
    setupButtonFrame();
}

void KRiPadBarButtonItem::setupButton()
{
    KRBarButtonItem::setupButton();
    button()->setTitleEdgeInsets(insets(0, 14, 0, 14));
    button()->setImageEdgeInsets(modernSystem() ? insets(0, 7, 0, 7) : insets(1, 5, 0, 5));
    // The base set-up fitted the frame to its own insets, so it has to be fitted again: the title
    // insets now add 28 to the width instead of 23.
    setupButtonFrame();
}

qreal KRiPadBarButtonItem::height() const
{
    return barMetrics() == 0 ? 30 : 28;
}

void KRiPadBackBarButtonItem::setupButton()
{
    KRBackBarButtonItem::setupButton();
    // The -9 and 9 move the image to the left. When a KRBarButton is sized to its image, only the
    // positive 9 adds to the width.
    button()->setImageEdgeInsets(modernSystem() ? insets(0, -9, 0, 9) : EdgeInsets());
    setupButtonFrame();
}

qreal KRiPadBackBarButtonItem::height() const
{
    // Read by setupButtonFrame() through the virtual call, so a change of metrics from 0 to
    // another value takes the button from 30 to 28 high.
    return barMetrics() == 0 ? 30 : 28;
}
