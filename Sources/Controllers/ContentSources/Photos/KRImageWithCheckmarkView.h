#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

// A photo tile's content: the thumbnail (aspect-filled) with a check box in its bottom-right
// corner that shows a check mark when the photo is chosen.
class KRImageWithCheckmarkView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRImageWithCheckmarkView(const QRectF &frame = QRectF());

    platform::ui::ImageView *thumbnailView() const { return m_thumbnailView; }
    platform::ui::ImageView *checkmarkView() const { return m_checkmarkView; }
    QImage image() const;
    void setImage(const QImage &image);

    bool isChecked() const;
    void setChecked(bool checked);
    bool isCheckboxHidden() const;
    void setCheckboxHidden(bool hidden);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    platform::ui::EdgeInsets borderInsets() const { return m_borderInsets; }
    void setBorderInsets(const platform::ui::EdgeInsets &insets);

    static QColor defaultBackgroundColor();

    void layoutSubviews() override;

private:
    platform::ui::ImageView *m_thumbnailView;
    platform::ui::ImageView *m_checkmarkView;
    bool m_highlighted = false;
    platform::ui::EdgeInsets m_borderInsets;
};
