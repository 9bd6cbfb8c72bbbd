/*
 * Shows an album row whose cover may arrive after the row is drawn. An item without a thumbnail
 * starts a load, and the album is remembered so that the answer redraws the cell only while it
 * still shows that album. Layout chooses between spinner and cover by the image present and the
 * loaded flag, which is why the answer sets the flag before it asks for layout.
 */
#include "KRFacebookAlbumTableViewCell.h"

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void KRFacebookAlbumTableViewCell::setArrowAccessory()
{
    // Off the tablet the accessory is left to the base class.
    if (!MPUIBuilder::isTablet())
        return;
    auto *arrow = new platform::ui::ImageView;
    arrow->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("list-menu-arrow-normal")));
    arrow->setHighlightedImage(platform::NamedImageCache::imageNamed(QStringLiteral("list-menu-arrow-pressed")));
    arrow->sizeToFit();
    setAccessoryView(arrow);
}

void KRFacebookAlbumTableViewCell::updateWithTableViewItem(const KRDocumentStorageTableViewItem &item)
{
    KRStorageTableViewCell::updateWithTableViewItem(item);
    setArrowAccessory();
    if (!item.thumbnail().isNull())
        return;
    m_hasThumbnailLoaded = false;
    const MPCloudStorageItemPtr album = item.storageItem();
    m_loadingItem = album;
    // Becomes null if the cell is destroyed before the answer comes.
    QPointer<KRFacebookAlbumTableViewCell> guard(this);
    // The answer may come after this call has returned, so it gets a row of its own instead of the
    // item reference.
    const auto row = std::make_shared<KRDocumentStorageTableViewItem>(album);
    // The album keeps one handler: a cell that showed it before a reload may still hold it.
    album->unbindThumbnailLoadingCompletionHandler();
    album->loadThumbnailWithCompletionHandler([guard, row](MPCloudStorageItem *loaded, const QImage &, const platform::ErrorPtr &) {
        // A cell reused for another album ignores the late answer of the first.
        if (!guard || guard->m_loadingItem.lock().get() != loaded)
            return;
        // Set on failure too, which ends the spinner.
        guard->m_hasThumbnailLoaded = true;
        // The base version is called on purpose: this class's own override would start another
        // load if the thumbnail were still null.
        guard->KRStorageTableViewCell::updateWithTableViewItem(*row);
        guard->setArrowAccessory();
        guard->setNeedsLayout();
    });
}

void KRFacebookAlbumTableViewCell::layoutSubviews()
{
    KRStorageTableViewCell::layoutSubviews();
    const qreal height = contentView()->bounds().height();
    platform::ui::Label *label = textLabel();
    QRectF text = label->frame();
    // With a height of 44 the text starts at 52, clear of the square cover.
    text.setLeft(height + 8.0);
    qreal right = contentView()->bounds().width();
    if (View *accessory = accessoryView())
        right = qMin(right, contentView()->convertRectFromView(accessory->bounds(), accessory).left());
    // Keeps the width from going negative when the accessory begins left of the text.
    text.setRight(qMax(text.left(), right));
    label->setFrame(text);

    // With a height of 44 and a top offset of 1 the cover is 44 wide and 42 high.
    const QRectF area(0.0, imageTopOffset(), height, height - (imageTopOffset() + 1.0));
    platform::ui::ImageView *image = imageView();
    if (image->image().image.isNull() && !m_hasThumbnailLoaded) {
        image->setHidden(true);
        if (!m_activityIndicator) {
            m_activityIndicator = new KRActivityIndicatorView;
            m_activityIndicator->sizeToFit();
            m_activityIndicator->setAutoresizingMask(platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
            contentView()->addSubview(m_activityIndicator);
        }
        if (!m_activityIndicator->isAnimating())
            m_activityIndicator->startAnimating();
        const QSizeF size = m_activityIndicator->frame().size();
        m_activityIndicator->setFrame(QRectF(QPointF(platform::ui::roundHalfAway((area.width() - size.width()) * 0.5),
                                                 platform::ui::roundHalfAway((area.height() - size.height()) * 0.5)),
            size));
        return;
    }
    // The image is hidden only where a spinner is ensured, so a spinner's presence tells that it
    // must be shown again.
    if (m_activityIndicator) {
        image->setHidden(false);
        image->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        m_activityIndicator->removeFromSuperview();
        m_activityIndicator->deleteLater();
        // Cleared at once because the deletion is deferred: the next load must make a new spinner,
        // not pick up this one.
        m_activityIndicator.clear();
    }
    image->setFrame(area);
}
