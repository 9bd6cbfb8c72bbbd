#pragma once

#include "Sources/ui/KRSearchBar.h"

namespace platform::ui {
class ImageView;
}

// The search bar of the printers lists: a border image behind it and a flatter field.
class KRPrintersListSearchBar : public KRSearchBar
{
    Q_OBJECT

public:
    explicit KRPrintersListSearchBar(const QRectF &frame = QRectF());

    bool shouldShowTopSeparator() const { return m_shouldShowTopSeparator; }
    // A double border on tablets while set, else a single one.
    void setShouldShowTopSeparator(bool show);
    platform::ui::ImageView *separatorImageView() const { return m_separatorImageView; }

    // On tablets, without the cancel button, the field runs past the bar's right edge.
    QRectF searchTextFieldFrame() const override;

private:
    bool m_shouldShowTopSeparator = false;
    platform::ui::ImageView *m_separatorImageView = nullptr;
};
