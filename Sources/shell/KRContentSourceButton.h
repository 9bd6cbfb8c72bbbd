#pragma once

#include "Sources/ui/KRButton.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// A content source's tile on the home page: a large icon above the source's title on a card.
class KRContentSourceButton : public KRButton
{
    Q_OBJECT

public:
    explicit KRContentSourceButton(const QRectF &frame = QRectF());

    QString contentSourceTitle() const;
    void setContentSourceTitle(const QString &title);
    QImage contentSourceIcon() const;
    void setContentSourceIcon(const QImage &icon);
    QImage contentSourceIconHighlighted() const;
    void setContentSourceIconHighlighted(const QImage &icon);

    // Ignored while force-highlighted; otherwise the title and the icon follow.
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;

    // Made on first use.
    platform::ui::Label *contentSourceTitleLabel();
    platform::ui::ImageView *iconImageView();

private:
    platform::ui::Label *m_contentSourceTitleLabel = nullptr;
    platform::ui::ImageView *m_iconImageView = nullptr;
};
