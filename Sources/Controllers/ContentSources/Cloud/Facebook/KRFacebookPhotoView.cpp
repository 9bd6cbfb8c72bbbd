#include "KRFacebookPhotoView.h"

#include "KRFacebookCloudStoragePhotosFile.h"

#include "Sources/Controllers/ContentSources/Photos/KRImageWithCheckmarkView.h"
#include "Sources/ui/KRActivityIndicatorView.h"

KRFacebookPhotoView::KRFacebookPhotoView(const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file)
    : m_file(file)
    , m_thumbnailView(new KRImageWithCheckmarkView(bounds()))
{
    m_thumbnailView->setBorderInsets(platform::ui::EdgeInsets(1.0, 1.0, 1.0, 1.0));
    addSubview(m_thumbnailView);
    updateThumbnailView();
}

// The load's handler holds only a guard of this view: a view that goes before its load ends
// leaves nothing to unbind, and must not unbind the handler of the view that took the load over.
KRFacebookPhotoView::~KRFacebookPhotoView() = default;

void KRFacebookPhotoView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void KRFacebookPhotoView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    const QRectF inset = platform::ui::insetRect(bounds(), m_contentInsets);
    m_thumbnailView->setFrame(inset);
    if (!m_hasThumbnailLoaded && (!m_file || m_file->thumbnail().isNull()) && !m_activityIndicator) {
        m_activityIndicator = new KRActivityIndicatorView;
        m_activityIndicator->sizeToFit();
        addSubview(m_activityIndicator);
        if (m_file) {
            QPointer<KRFacebookPhotoView> guard(this);
            // A view made for this file earlier (its row was rebuilt) may still wait for the load,
            // and the file keeps one handler only: this view takes the load over.
            m_file->unbindThumbnailLoadingCompletionHandler();
            // Any end of the loading ends the spinner, a photo without a thumbnail source too.
            m_file->loadThumbnailWithCompletionHandler([guard](MPCloudStorageItem *, const QImage &, const platform::ErrorPtr &) {
                if (!guard)
                    return;
                guard->m_hasThumbnailLoaded = true;
                guard->setNeedsLayout();
            });
        }
    }
    const QImage thumbnail = m_file ? m_file->thumbnail() : QImage();
    if (m_hasThumbnailLoaded || !thumbnail.isNull()) {
        if (m_activityIndicator) {
            m_activityIndicator->removeFromSuperview();
            m_activityIndicator->deleteLater();
            m_activityIndicator.clear();
        }
        m_thumbnailView->setImage(thumbnail);
        return;
    }
    if (!m_activityIndicator->isAnimating())
        m_activityIndicator->startAnimating();
    const QSizeF size = m_activityIndicator->frame().size();
    m_activityIndicator->setFrame(QRectF(QPointF(platform::ui::roundHalfAway(inset.center().x() - size.width() / 2),
                                             platform::ui::roundHalfAway(inset.center().y() - size.height() / 2)),
        size));
}

void KRFacebookPhotoView::updateThumbnail()
{
    if (m_file && !m_file->thumbnail().isNull())
        return;
    m_hasThumbnailLoaded = false;
    m_thumbnailView->setImage(QImage());
    setNeedsLayout();
}

void KRFacebookPhotoView::setSelected(bool selected)
{
    m_selected = selected;
    updateThumbnailView();
}

void KRFacebookPhotoView::setChecked(bool checked)
{
    m_checked = checked;
    updateThumbnailView();
}

void KRFacebookPhotoView::setEditing(bool editing)
{
    m_editing = editing;
    updateThumbnailView();
}

void KRFacebookPhotoView::updateThumbnailView()
{
    m_thumbnailView->setHighlighted(m_checked || m_selected);
    m_thumbnailView->setChecked(m_checked);
    m_thumbnailView->setCheckboxHidden(!m_editing);
}
