/*
 * Resolves a title, colours, an image and a background for the control's current state and shows
 * them through one label and one image view. Setters change a per-state map and call refresh(), as
 * does a state change; refresh() copies the resolved values into the subviews and asks for layout.
 * layoutSubviews() then places the image and title side by side as one block, while the background
 * is painted in drawRect(). The size and layout code reads the label's text, so it depends on
 * refresh() having run.
 */
#include "Button.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"

#include <QtGui/QPainter>

namespace platform::ui {

Button::Button(Type type, const QRectF &frame)
    : Control(frame)
    , m_type(type)
{
    // Both subviews must exist before the setTitle() calls below, because refresh() uses them
    // without a null check.
    m_imageView = new ImageView;
    m_titleLabel = new Label;
    m_titleLabel->setFont(type == Type::System ? Font::systemFont(15) : Font::boldSystemFont(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    if (type == Type::System) {
        m_adjustsImage = false;
    } else if (type == Type::DetailDisclosure || type == Type::InfoLight || type == Type::InfoDark) {
        setTitle(QStringLiteral("i"));
        m_titleLabel->setFont(Font::boldSystemFont(15));
    } else if (type == Type::ContactAdd) {
        setTitle(QStringLiteral("+"));
    }
    // The symbol types get a 22 by 22 frame when none is given: InfoLight with an empty rectangle
    // at (5, 5) becomes (5, 5, 22, 22). A System button keeps an empty frame.
    if (type != Type::Custom)
        setFrame(QRectF(frame.topLeft(), frame.isEmpty() && type != Type::System ? QSizeF(22, 22) : frame.size()));
    refresh();
}

// Tries the exact bit mask first, so a value stored for one bit is not found for a combination.
// With values for Highlighted and Normal only, Selected and Highlighted together give the Normal
// value.
template <typename T> T Button::lookup(const std::map<unsigned, T> &values, unsigned state, const T &fallback)
{
    auto it = values.find(state);
    if (it != values.end())
        return it->second;
    // Selected and highlighted together fall back to selected, then to normal.
    if (state & Selected) {
        it = values.find(Selected);
        if (it != values.end())
            return it->second;
    }
    it = values.find(Normal);
    return it != values.end() ? it->second : fallback;
}

void Button::setTitle(const QString &title, unsigned state)
{
    // A null string removes the entry, so the state falls back again. An empty but non-null string
    // is stored, which blanks the title for that state.
    if (title.isNull())
        m_titles.erase(state);
    else
        m_titles[state] = title;
    refresh();
}

QString Button::titleForState(unsigned state) const
{
    return lookup(m_titles, state, QString());
}

void Button::setTitleColor(const QColor &color, unsigned state)
{
    if (color.isValid())
        m_titleColors[state] = color;
    else
        m_titleColors.erase(state);
    refresh();
}

QColor Button::titleColorForState(unsigned state) const
{
    QColor fallback = m_type == Type::Custom ? QColor(Qt::white) : tintColor();
    // A System button shows touch by fading its tint to a fifth of full opacity, unless the exact
    // state has its own colour.
    if (m_type == Type::System && (state & Highlighted) && !m_titleColors.count(state))
        fallback.setAlphaF(0.2);
    // Runs after the highlight step, so Disabled wins when both bits are set.
    if (m_type == Type::System && (state & Disabled) && !m_titleColors.count(state))
        fallback = QColor(0, 0, 0, 64);
    // Returns before lookup(), which would otherwise pick the Normal colour and hide the faded or
    // disabled look.
    if (m_type == Type::System && !m_titleColors.count(state) && ((state & Highlighted) || (state & Disabled)))
        return fallback;
    return lookup(m_titleColors, state, fallback);
}

void Button::setTitleShadowColor(const QColor &color, unsigned state)
{
    if (color.isValid())
        m_shadowColors[state] = color;
    else
        m_shadowColors.erase(state);
    refresh();
}

QColor Button::titleShadowColorForState(unsigned state) const
{
    return lookup(m_shadowColors, state, QColor());
}

void Button::setImage(const QImage &image, unsigned state)
{
    if (image.isNull())
        m_images.erase(state);
    else
        m_images[state] = image;
    refresh();
}

QImage Button::imageForState(unsigned state) const
{
    return lookup(m_images, state, QImage());
}

void Button::setBackgroundImage(const ResizableImage &image, unsigned state)
{
    if (image.isNull())
        m_backgrounds.erase(state);
    else
        m_backgrounds[state] = image;
    refresh();
}

ResizableImage Button::backgroundImageForState(unsigned state) const
{
    return lookup(m_backgrounds, state, ResizableImage());
}

void Button::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::stateChanged()
{
    refresh();
}

void Button::refresh()
{
    const unsigned s = state();
    m_titleLabel->setText(titleForState(s));
    m_titleLabel->setTextColor(titleColorForState(s));
    QColor shadow = titleShadowColorForState(s);
    m_titleLabel->setShadowColor(shadow);
    QImage image = imageForState(s);
    // Darkens only an image borrowed from another state; one set for this exact state is shown as
    // it is. SourceAtop keeps the image's own alpha, so clear pixels stay clear, and black at 85
    // of 255 takes a third of the light: a white pixel goes from 255 to 170.
    if (!image.isNull() && m_adjustsImage && (s & Highlighted) && !m_images.count(s)) {
        QImage dark = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&dark);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(dark.rect(), QColor(0, 0, 0, 85));
        image = dark;
    }
    m_imageView->setImage(image);
    // The alpha is set on every refresh, so it returns to 1 once the button is enabled again.
    m_imageView->setAlpha(!image.isNull() && m_adjustsImageDisabled && (s & Disabled) && !m_images.count(s) ? 0.5 : 1);
    m_imageView->setHidden(image.isNull());
    m_titleLabel->setHidden(m_titleLabel->text().isEmpty());
    // A new title or image can differ in size from the last, so both frames have to be worked out
    // again.
    setNeedsLayout();
    update();
}

QSizeF Button::titleSize() const
{
    return m_titleLabel->text().isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF());
}

QSizeF Button::imageSize() const
{
    const QImage image = currentImage();
    // Uses the size in layout units, not pixels: an image 44 pixels wide with a device pixel ratio
    // of 2 counts as 22.
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

QRectF Button::backgroundRectForBounds(const QRectF &bounds) const
{
    return bounds;
}

QRectF Button::contentRectForBounds(const QRectF &bounds) const
{
    return bounds.marginsRemoved(m_contentInsets);
}

namespace {

// Places the content of the size in the rectangle as the control's alignment says.
qreal alignX(Control::HorizontalAlignment a, const QRectF &r, qreal w)
{
    switch (a) {
    case Control::HorizontalAlignment::Left:
        return r.left();
    case Control::HorizontalAlignment::Right:
        return r.right() - w;
    default:
        // Rounds the offset, not the final position: content 40 wide in a width of 101 starts 31
        // in from the left, as 30.5 rounds up.
        return r.left() + std::round((r.width() - w) / 2);
    }
}

qreal alignY(Control::VerticalAlignment a, const QRectF &r, qreal h)
{
    switch (a) {
    case Control::VerticalAlignment::Top:
        return r.top();
    case Control::VerticalAlignment::Bottom:
        return r.bottom() - h;
    default:
        return r.top() + std::round((r.height() - h) / 2);
    }
}

} // namespace

QRectF Button::imageRectForContentRect(const QRectF &content) const
{
    const QSizeF image = imageSize();
    if (image.isEmpty())
        return QRectF(content.center(), QSizeF());
    const QSizeF title = titleSize();
    const qreal totalWidth = image.width() + (title.isEmpty() ? 0 : title.width());
    // The image is aligned inside the content less its insets (negative insets widen it), so a
    // centred image moves by half the difference of opposite insets.
    const QRectF area = content.marginsRemoved(m_imageInsets);
    // Aligns the image and title as one block with the image first. With no insets, an image of 20
    // and a title of 60 centred in a width of 200 make a block of 80, so the image starts at 60
    // and the title at 80. Capping the block at the area's width keeps a long title from pushing a
    // centred image out past the left edge.
    return QRectF(alignX(contentHorizontalAlignment(), area, std::min(totalWidth, std::max<qreal>(0, area.width()))),
        alignY(contentVerticalAlignment(), area, image.height()), image.width(), image.height());
}

QRectF Button::titleRectForContentRect(const QRectF &content) const
{
    QSizeF title = titleSize();
    const QSizeF image = imageSize();
    if (title.isEmpty())
        return QRectF(content.center(), QSizeF());
    // The title gives way, not the image: with a content width of 100, an image of 20, a title of
    // 120 and no insets, the title is cut to 80 and starts at 20.
    const qreal available
        = std::max<qreal>(0, content.width() - image.width() - m_titleInsets.left() - m_titleInsets.right());
    title.setWidth(std::min(title.width(), available));
    const qreal totalWidth = image.width() + title.width();
    const qreal x
        = alignX(contentHorizontalAlignment(), content.marginsRemoved(m_titleInsets), totalWidth) + image.width();
    const qreal y = alignY(contentVerticalAlignment(), content.marginsRemoved(m_titleInsets), title.height());
    return QRectF(x, y, title.width(), title.height());
}

QSizeF Button::sizeThatFits(const QSizeF &) const
{
    const QSizeF title = titleSize();
    const QSizeF image = imageSize();
    QSizeF size(title.width() + image.width(), std::max(title.height(), image.height()));
    const ResizableImage background = currentBackgroundImage();
    // The background sets a minimum before the content insets are added, so a background 50 high
    // with insets of 5 above and below gives 60. Title and image insets do not count towards the
    // size.
    if (!background.isNull())
        size = size.expandedTo(background.size());
    size += QSizeF(m_contentInsets.left() + m_contentInsets.right(), m_contentInsets.top() + m_contentInsets.bottom());
    if (m_type == Type::System && size.height() < 30)
        size.setHeight(30);
    // Rounds up so that a fractional text width is not cut short.
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

void Button::layoutSubviews()
{
    const QRectF content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(QPainter &painter, const QRectF &rect)
{
    const ResizableImage background = currentBackgroundImage();
    if (!background.isNull())
        background.draw(painter, backgroundRectForBounds(rect));
    if (m_showsTouch && isHighlighted()) {
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect.center(), 20, 20);
    }
}

} // namespace platform::ui
