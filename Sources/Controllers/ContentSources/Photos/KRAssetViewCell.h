#pragma once

#include "KRAsset.h"

#include "platform/ui/CollectionView.h"

class KRImageWithCheckmarkView;

// One tile of the photo grid: the photo's thumbnail, with a check box while editing (multiple
// selection) that is checked while the tile is selected.
class KRAssetViewCell : public platform::ui::CollectionViewCell
{
    Q_OBJECT

public:
    static inline const QString ReuseIdentifier = QStringLiteral("KRAssetCellIdentifier");

    explicit KRAssetViewCell(const QRectF &frame = QRectF());

    KRImageWithCheckmarkView *thumbnailView() const { return m_thumbnailView; }
    void updateWithAsset(const KRAssetPtr &asset);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void prepareForReuse() override;

private:
    KRImageWithCheckmarkView *m_thumbnailView;
    bool m_editing = false;
};
