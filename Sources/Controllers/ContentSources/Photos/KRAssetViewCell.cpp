/*
 * Shows a photo's thumbnail in a grid tile and mirrors the cell's state onto the check mark view.
 * The base class holds the selected state, and the overrides copy it to the view after calling the
 * base.
 */
#include "KRAssetViewCell.h"

#include "KRImageWithCheckmarkView.h"

KRAssetViewCell::KRAssetViewCell(const QRectF &frame)
    : CollectionViewCell(frame)
    , m_thumbnailView(new KRImageWithCheckmarkView(QRectF(QPointF(), frame.size())))
{
    m_thumbnailView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    contentView()->addSubview(m_thumbnailView);
}

void KRAssetViewCell::updateWithAsset(const KRAssetPtr &asset)
{
    m_thumbnailView->setImage(asset ? asset->thumbnail() : QImage());
}

void KRAssetViewCell::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    m_thumbnailView->setCheckboxHidden(!editing);
}

void KRAssetViewCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    m_thumbnailView->setChecked(selected);
    m_thumbnailView->setHighlighted(selected);
}

void KRAssetViewCell::setHighlighted(bool highlighted)
{
    CollectionViewCell::setHighlighted(highlighted);
    m_thumbnailView->setChecked(isSelected());
    // A selected tile stays highlighted when the touch ends, because selection alone is enough to
    // keep it on.
    m_thumbnailView->setHighlighted(isSelected() || highlighted);
}

void KRAssetViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // Clears the previous photo's marks; the image stays until updateWithAsset() replaces it.
    m_thumbnailView->setChecked(false);
    m_thumbnailView->setHighlighted(false);
}
