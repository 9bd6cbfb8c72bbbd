/*
 * Lays out an image at the left margin and a label to its right, centred vertically. The setters
 * store the value and lay out at once, and sizeThatFits() adds up the same margins to give the
 * size needed.
 */
#include "KRViewWithImageAndText.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRViewWithImageAndText::KRViewWithImageAndText(const QRectF &frame)
    : View(frame)
    , m_imageView(new ImageView)
    , m_label(new Label)
{
    m_label->setNumberOfLines(2);
    m_label->setBackgroundColor(Qt::transparent);
    m_label->setOpaque(false);
    m_label->setAutoresizingMask(FlexibleWidth);
    addSubview(m_imageView);
    addSubview(m_label);
}

void KRViewWithImageAndText::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    m_image = image;
    m_imageView->setImage(image);
    layoutSubviews();
}

void KRViewWithImageAndText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_label->setText(text);
    layoutSubviews();
}

void KRViewWithImageAndText::setContentCapInsets(const QSizeF &insets)
{
    m_contentCapInsets = insets;
    layoutSubviews();
}

void KRViewWithImageAndText::layoutSubviews()
{
    View::layoutSubviews();
    const qreal capW = m_contentCapInsets.width();
    const qreal capH = m_contentCapInsets.height();
    const QSizeF imageSize = m_imageView->image().size();
    m_imageView->setFrame(QRectF(QPointF(capW, capH), imageSize));
    const qreal labelX = m_imageView->frame().right() + capW;
    // With margins of 10, an image 20 wide and a view 200 wide, the label starts at 40 and may be
    // 150 wide. The lower bound of 0 covers views too narrow for any text.
    m_label->setFrame(QRectF(labelX, 0, std::max<qreal>(bounds().width() - capW - labelX, 0), bounds().height()));
    // The full frame sets the width for fitting; the fitted height is then centred, so 34 in a
    // view 60 high gives y = 13.
    m_label->sizeToFit();
    const QRectF f = m_label->frame();
    m_label->setFrame(QRectF(f.x(), roundHalfAway((bounds().height() - f.height()) * 0.5), f.width(), f.height()));
}

QSizeF KRViewWithImageAndText::sizeThatFits(const QSizeF &size) const
{
    const qreal capW = m_contentCapInsets.width();
    const qreal capH = m_contentCapInsets.height();
    const QSizeF imageSize = m_imageView->image().size();
    const qreal imageRight = capW + imageSize.width();
    const QSizeF label
        = m_label->sizeThatFits(QSizeF(std::max<qreal>(bounds().width() - imageRight - 2 * capW, 0), size.height()));
    // Three margins in width: one is already in imageRight, the others lie between image and label
    // and after the label. The taller of label and image with its margins sets the height.
    return QSizeF(imageRight + label.width() + 2 * capW, std::max(label.height(), imageSize.height() + 2 * capH));
}
