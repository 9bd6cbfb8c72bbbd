#pragma once

#include "platform/ui/CollectionView.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// One tile of a value grid: a picture above a two-line title, and the value background while chosen.
// It keeps its highlight to itself: touching it fades the background in, leaving it fades it out.
class KRSettingValueCell : public platform::ui::CollectionViewCell
{
    Q_OBJECT

public:
    static QString reuseIdentifier() { return QStringLiteral("KRSettingValueCellIdentifier"); }

    explicit KRSettingValueCell(const QRectF &frame = QRectF());

    platform::ui::ImageView *imageView() const { return m_imageView; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    QImage image() const;
    void setImage(const QImage &image);
    QString title() const;
    void setTitle(const QString &title);
    bool isHighlighted() const { return m_highlighted; }

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;

private:
    void setup();

    platform::ui::ImageView *m_imageView = nullptr;
    platform::ui::Label *m_titleLabel = nullptr;
    bool m_highlighted = false;
};
