#pragma once

#include "Sources/ui/KRTableViewCell.h"

// An album row: poster at the left edge, the name, and the photo count in parentheses right
// after it (or at the right edge, the name shortened, when the row is too narrow).
class KRPhotoLibraryTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRPhotoLibraryTableViewCell(Style style = Style::Value1, const QString &reuseIdentifier = QString());

    qreal imageTopOffset() const { return m_imageTopOffset; }
    void setImageTopOffset(qreal offset);
    static qreal detailTextLabelLeftOffset();

    void layoutSubviews() override;

private:
    qreal m_imageTopOffset = 0.0;
};
