#pragma once

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageTableViewCell.h"
#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageItem.h"

#include <QtCore/QPointer>


// An album row: its cover at the left in a square of the row's height, with a spinner there
// while the cover loads.
class KRFacebookAlbumTableViewCell : public KRStorageTableViewCell
{
    Q_OBJECT

public:
    using KRStorageTableViewCell::KRStorageTableViewCell;

    bool hasThumbnailLoaded() const { return m_hasThumbnailLoaded; }
    KRActivityIndicatorView *activityIndicator() const { return m_activityIndicator; }

    void updateWithTableViewItem(const KRDocumentStorageTableViewItem &item) override;
    void layoutSubviews() override;

private:
    void setArrowAccessory();

    QPointer<KRActivityIndicatorView> m_activityIndicator;
    bool m_hasThumbnailLoaded = false;
    // The row whose cover is on its way; a reused cell forgets the earlier one.
    std::weak_ptr<MPCloudStorageItem> m_loadingItem;
};
