/*
 * Stacks two image views, the thumbnail inside the border insets and the check box above it. The
 * checked state has no field of its own: it is the highlighted flag of the box's image view, which
 * also chooses between the box and the mark. Changes that affect geometry only ask for a layout,
 * and layoutSubviews() places both views.
 */
#include "KRImageWithCheckmarkView.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIBuilder.h"

#include "platform/ui/ImageView.h"

KRImageWithCheckmarkView::KRImageWithCheckmarkView(const QRectF &frame)
    : View(frame)
    , m_thumbnailView(new platform::ui::ImageView())
    , m_checkmarkView(new platform::ui::ImageView())
{
    setClipsToBounds(true);
    setBackgroundColor(defaultBackgroundColor());
    m_thumbnailView->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
    m_thumbnailView->setClipsToBounds(true);
    m_thumbnailView->setBackgroundColor(Qt::white);
    addSubview(m_thumbnailView);
    m_checkmarkView->setImage(KRUIBuilder::image(QStringLiteral("PhotoCheckbox")));
    m_checkmarkView->setHighlightedImage(KRUIBuilder::image(QStringLiteral("PhotoCheckmark")));
    m_checkmarkView->setHidden(true);
    // Added after the thumbnail, so it is drawn on top of it.
    addSubview(m_checkmarkView);
}

QImage KRImageWithCheckmarkView::image() const
{
    return m_thumbnailView->image().image;
}

void KRImageWithCheckmarkView::setImage(const QImage &image)
{
    m_thumbnailView->setImage(image);
}

bool KRImageWithCheckmarkView::isChecked() const
{
    return m_checkmarkView->isHighlighted();
}

void KRImageWithCheckmarkView::setChecked(bool checked)
{
    if (checked == isChecked())
        return;
    m_checkmarkView->setHighlighted(checked);
    // The two images may differ in size, and the frame follows the one now shown.
    setNeedsLayout();
}

bool KRImageWithCheckmarkView::isCheckboxHidden() const
{
    return m_checkmarkView->isHidden();
}

void KRImageWithCheckmarkView::setCheckboxHidden(bool hidden)
{
    m_checkmarkView->setHidden(hidden);
}

void KRImageWithCheckmarkView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setBackgroundColor(highlighted ? QColor(Qt::black) : defaultBackgroundColor());
    // At 0.7 three tenths of the black behind come through, which darkens the photo.
    m_thumbnailView->setAlpha(highlighted ? 0.7 : 1.0);
}

void KRImageWithCheckmarkView::setBorderInsets(const platform::ui::EdgeInsets &insets)
{
    // The background colour shows in the strip that the insets leave free around the thumbnail.
    m_borderInsets = insets;
    setNeedsLayout();
}

QColor KRImageWithCheckmarkView::defaultBackgroundColor()
{
    if (MPUIBuilder::isTablet())
        return QColor::fromRgbF(0.73f, 0.72f, 0.73f, 1.0f);
    return QColor::fromRgbF(0.32f, 0.33f, 0.25f, 1.0f);
}

void KRImageWithCheckmarkView::layoutSubviews()
{
    View::layoutSubviews();
    m_thumbnailView->setFrame(platform::ui::insetRect(bounds(), m_borderInsets));
    // The image shown now decides where the box sits: its centre half its size from the corner.
    const QSizeF size = (isChecked() ? m_checkmarkView->highlightedImage() : m_checkmarkView->image()).size();
    m_checkmarkView->setFrame(QRectF(QPointF(), size));
    // In a 100 by 100 tile a 20 by 20 image gets its centre at (90, 90) and so ends flush with the
    // right and bottom edges.
    m_checkmarkView->setCenter(QPointF(bounds().width() - size.width() / 2, bounds().height() - size.height() / 2));
}
