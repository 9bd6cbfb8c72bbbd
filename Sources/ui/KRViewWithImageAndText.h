#pragma once

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// A small image with a one- or two-line text beside it, inside horizontal and vertical margins.
class KRViewWithImageAndText : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRViewWithImageAndText(const QRectF &frame = QRectF());

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QString text() const { return m_text; }
    void setText(const QString &text);
    // Width: horizontal margin, height: vertical margin.
    QSizeF contentCapInsets() const { return m_contentCapInsets; }
    void setContentCapInsets(const QSizeF &insets);

    platform::ui::ImageView *imageView() const { return m_imageView; }
    platform::ui::Label *label() const { return m_label; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    QImage m_image;
    QString m_text;
    platform::ui::ImageView *m_imageView;
    platform::ui::Label *m_label;
    QSizeF m_contentCapInsets { 10, 10 };
};
