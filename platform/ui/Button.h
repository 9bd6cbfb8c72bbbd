/*
 * Stores the look of a control as sparse maps keyed by the whole state mask, and resolves them on
 * demand. The ForState getters take any mask, and the current getters pass the live state() to
 * them. Subclasses change the geometry through the four virtual rectangle methods, which layout
 * and drawing call with the insets and alignment already stored.
 */
#pragma once

#include "Control.h"
#include "platform/ResizableImage.h"

#include <QtGui/QFont>

#include <map>

namespace platform::ui {

class ImageView;
class Label;

// A control with a title, an image and a background image for each state; a state without its own
// value shows the normal state's. Insets move the content, the title and the image.
class Button : public Control
{
    Q_OBJECT

public:
    // Set once at construction, where it picks the font, the starting title and the default size;
    // later it still decides the fallback title colour and the minimum height. DetailDisclosure,
    // InfoLight and InfoDark are all set up with the same "i".
    enum class Type { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

    explicit Button(Type type = Type::Custom, const QRectF &frame = QRectF());
    Type buttonType() const { return m_type; }

    // The state is matched as an exact mask. In this setter and the ones below, a null or invalid
    // value removes that state's entry instead of storing it.
    void setTitle(const QString &title, unsigned state = Normal);
    QString titleForState(unsigned state) const;
    void setTitleColor(const QColor &color, unsigned state = Normal);
    QColor titleColorForState(unsigned state) const;
    void setTitleShadowColor(const QColor &color, unsigned state = Normal);
    QColor titleShadowColorForState(unsigned state) const;
    void setImage(const QImage &image, unsigned state = Normal);
    QImage imageForState(unsigned state) const;
    void setBackgroundImage(const ResizableImage &image, unsigned state = Normal);
    // Wraps the plain image and passes it to the overload above, so both kinds share one map and
    // the same removal rule.
    void setBackgroundImage(const QImage &image, unsigned state = Normal)
    {
        setBackgroundImage(ResizableImage { image, {} }, state);
    }
    ResizableImage backgroundImageForState(unsigned state) const;

    QString currentTitle() const { return titleForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }
    QImage currentImage() const { return imageForState(state()); }
    ResizableImage currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Text, text colour, shadow colour and visibility set directly on the label last only until
    // the next refresh(). The font is not touched there, so it can be changed here.
    Label *titleLabel() const { return m_titleLabel; }
    ImageView *imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool v)
    {
        m_adjustsImage = v;
        update();
    }
    bool adjustsImageWhenDisabled() const { return m_adjustsImageDisabled; }
    void setAdjustsImageWhenDisabled(bool v)
    {
        m_adjustsImageDisabled = v;
        update();
    }
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool v) { m_showsTouch = v; }
    bool reversesTitleShadowWhenHighlighted() const { return m_reversesShadow; }
    void setReversesTitleShadowWhenHighlighted(bool v) { m_reversesShadow = v; }

    virtual QRectF backgroundRectForBounds(const QRectF &bounds) const;
    // Runs first in layout: its result is the content rectangle handed to the title and image
    // methods below, so an override moves both.
    virtual QRectF contentRectForBounds(const QRectF &bounds) const;
    virtual QRectF titleRectForContentRect(const QRectF &contentRect) const;
    virtual QRectF imageRectForContentRect(const QRectF &contentRect) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // Resolves everything again, since each value may differ in the new state.
    void stateChanged() override;

private:
    template <typename T> static T lookup(const std::map<unsigned, T> &values, unsigned state, const T &fallback);
    QSizeF titleSize() const;
    QSizeF imageSize() const;
    void refresh();

    Type m_type;
    // A missing key means "fall back". The setters keep null images, null titles and invalid
    // colours out of these maps, so lookup() can take a found entry as a real value.
    std::map<unsigned, QString> m_titles;
    std::map<unsigned, QColor> m_titleColors;
    std::map<unsigned, QColor> m_shadowColors;
    std::map<unsigned, QImage> m_images;
    std::map<unsigned, ResizableImage> m_backgrounds;
    Label *m_titleLabel;
    ImageView *m_imageView;
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    // The constructor turns this off for System buttons.
    bool m_adjustsImage = true;
    bool m_adjustsImageDisabled = true;
    bool m_showsTouch = false;
    bool m_reversesShadow = false;
};

} // namespace platform::ui
