/*
 * Shows a single photo and drives the loading of its thumbnail. The load starts from
 * layoutSubviews(), not from the constructor, so a view that is never laid out asks for nothing.
 * The setters for the three flags pass through updateThumbnailView(), which maps them onto the
 * thumbnail view.
 */
#pragma once

#include "Sources/ui/KRActivityIndicatorView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>

#include <memory>

class KRFacebookCloudStoragePhotosFile;
class KRImageWithCheckmarkView;

// One photo of a grid row: its thumbnail with a check box, and a spinner while the thumbnail
// loads (once per photo, again only after updateThumbnail() found none).
class KRFacebookPhotoView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRFacebookPhotoView(const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file);
    ~KRFacebookPhotoView() override;

    const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file() const { return m_file; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);
    bool isSelected() const { return m_selected; }
    bool isChecked() const { return m_checked; }
    bool isEditing() const { return m_editing; }
    void setSelected(bool selected);
    void setChecked(bool checked);
    void setEditing(bool editing);
    bool hasThumbnailLoaded() const { return m_hasThumbnailLoaded; }
    KRActivityIndicatorView *activityIndicator() const { return m_activityIndicator; }
    KRImageWithCheckmarkView *thumbnailView() const { return m_thumbnailView; }

    void updateThumbnail();
    void layoutSubviews() override;

private:
    // Checked or selected highlights the photo; the check box shows only while editing.
    void updateThumbnailView();

    std::shared_ptr<KRFacebookCloudStoragePhotosFile> m_file;
    platform::ui::EdgeInsets m_contentInsets;
    bool m_selected = false;
    bool m_checked = false;
    bool m_editing = false;
    // Set at the end of a load even if it brought no image, which keeps layout from asking again.
    bool m_hasThumbnailLoaded = false;
    // Present while a load is awaited; layout starts a load only when this is null.
    QPointer<KRActivityIndicatorView> m_activityIndicator;
    KRImageWithCheckmarkView *m_thumbnailView;
};
