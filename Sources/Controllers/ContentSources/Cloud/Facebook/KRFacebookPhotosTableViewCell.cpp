/*
 * Fills a table row with photo views and turns touches into choices of a photo.
 * updateWithTableViewItems() matches the new items with the views already there, so that a reload
 * keeps loaded thumbnails, and leaves the placing to layoutSubviews(). Both recognizers find the
 * photo with photoViewAtPoint(): a press only changes the highlight, a tap reports the file to the
 * delegate. The flag from setShowSelection() decides whether check boxes and check marks are
 * visible.
 */
#include "KRFacebookPhotosTableViewCell.h"

#include "KRFacebookCloudStoragePhotosFile.h"
#include "KRFacebookPhotoView.h"

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

KRFacebookPhotosTableViewCell::KRFacebookPhotosTableViewCell(Style style, const QString &reuseIdentifier)
    : KRStorageTableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    auto *tapRecognizer = new platform::ui::TapGestureRecognizer([this](platform::ui::GestureRecognizer *r) { tap(r); });
    tapRecognizer->setDelegate(this);
    addGestureRecognizer(tapRecognizer);
    auto *pressRecognizer
        = new platform::ui::LongPressGestureRecognizer([this](platform::ui::GestureRecognizer *r) { longPress(r); });
    // A tenth of a second is enough to show the highlight, so the photo responds while the finger
    // is still down.
    pressRecognizer->setMinimumPressDuration(0.1);
    pressRecognizer->setDelegate(this);
    addGestureRecognizer(pressRecognizer);
}

void KRFacebookPhotosTableViewCell::setAllowedNumberOfItems(unsigned count)
{
    // Layout divides by this number, so zero is raised to 1.
    m_allowedNumberOfItems = qMax(1u, count);
    setNeedsLayout();
}

void KRFacebookPhotosTableViewCell::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void KRFacebookPhotosTableViewCell::setShowSelection(bool editing)
{
    m_showSelection = editing;
    for (KRFacebookPhotoView *view : std::as_const(m_facebookPhotoViews))
        view->setEditing(editing);
}

void KRFacebookPhotosTableViewCell::updateWithTableViewItems(const QList<std::shared_ptr<KRDocumentStorageTableViewItem>> &items)
{
    QList<KRFacebookPhotoView *> views;
    bool made = false;
    for (const auto &item : items) {
        const auto file = std::dynamic_pointer_cast<KRFacebookCloudStoragePhotosFile>(item->storageItem());
        KRFacebookPhotoView *view = nullptr;
        for (KRFacebookPhotoView *old : std::as_const(m_facebookPhotoViews)) {
            // A view is kept when it shows the same file object. An item of another kind casts to
            // null, and such an item gets a new view each time.
            if (old->file() == file && file) {
                view = old;
                break;
            }
        }
        if (view) {
            // Has no effect if the thumbnail is there; otherwise it clears the view's loaded flag
            // so that its next layout can try again.
            view->updateThumbnail();
        } else {
            view = new KRFacebookPhotoView(file);
            view->setContentInsets(MPUIBuilder::isTablet() ? platform::ui::EdgeInsets(8.0, 15.0, 8.0, 0.0) /* left, top, right, bottom */
                                                           : platform::ui::EdgeInsets(2.0, 2.0, 2.0, 2.0));
            made = true;
        }
        // A selected item is marked only while choosing, so a selection left in the item does not
        // show in the plain grid.
        view->setChecked(item->isSelected() && m_showSelection);
        view->setEditing(m_showSelection);
        views.append(view);
    }
    // The size is compared too: going from photos a, b, c to a, b makes no new view, yet the view
    // of c has to go.
    if (made || views.size() != m_facebookPhotoViews.size()) {
        for (KRFacebookPhotoView *old : std::as_const(m_facebookPhotoViews)) {
            // The kept views are taken out as well; layoutSubviews() adds back each view that has
            // no superview.
            old->removeFromSuperview();
            if (!views.contains(old))
                old->deleteLater();
        }
        m_facebookPhotoViews = views;
        setNeedsLayout();
    }
}

void KRFacebookPhotosTableViewCell::updateWithTableViewItem(const KRDocumentStorageTableViewItem &item)
{
    for (KRFacebookPhotoView *view : std::as_const(m_facebookPhotoViews)) {
        // Called after a tap has toggled one photo; the other views of the row stay untouched.
        if (view->file() && view->file() == item.storageItem()) {
            view->setChecked(item.isSelected() && m_showSelection);
            view->setEditing(m_showSelection);
        }
    }
}

KRFacebookPhotoView *KRFacebookPhotosTableViewCell::photoViewAtPoint(const QPointF &point) const
{
    for (KRFacebookPhotoView *view : m_facebookPhotoViews) {
        // Frames are in the coordinates of contentView(), so the point must be as well.
        if (view->frame().contains(point))
            return view;
    }
    return nullptr;
}

void KRFacebookPhotosTableViewCell::layoutSubviews()
{
    KRStorageTableViewCell::layoutSubviews();
    const QRectF available = platform::ui::insetRect(bounds(), m_contentInsets);
    // Divided by the slots, not by the photos present: 320 points and 4 slots give 80 each, and a
    // row of three leaves the last 80 empty. Photos in a short last row thus line up with those
    // above.
    const qreal width = available.width() / m_allowedNumberOfItems;
    qreal x = available.left();
    for (KRFacebookPhotoView *view : std::as_const(m_facebookPhotoViews)) {
        view->setFrame(QRectF(x, available.top(), width, available.height()));
        // New and re-used views alike arrive here without a superview after the list was replaced;
        // on later layouts only the frame changes.
        if (!view->superview()) {
            view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
            contentView()->addSubview(view);
        }
        x += width;
    }
}

void KRFacebookPhotosTableViewCell::tap(platform::ui::GestureRecognizer *recognizer)
{
    KRFacebookPhotoView *view = photoViewAtPoint(recognizer->locationInView(contentView()));
    if (!view)
        return;
    // Removes the highlight a press may have set before the delegate acts on the tap.
    view->setSelected(false);
    if (m_delegate)
        m_delegate->facebookPhotosTableViewCell(this, view->file());
}

void KRFacebookPhotosTableViewCell::longPress(platform::ui::GestureRecognizer *recognizer)
{
    if (recognizer->state() == platform::ui::GestureRecognizer::State::Began) {
        m_pressedView = photoViewAtPoint(recognizer->locationInView(contentView()));
        if (m_pressedView)
            m_pressedView->setSelected(true);
    } else if (m_pressedView && recognizer->state() == platform::ui::GestureRecognizer::State::Changed) {
        // A finger that moves is more likely scrolling than choosing, so the highlight goes at the
        // first change and the view is forgotten.
        m_pressedView->setSelected(false);
        m_pressedView.clear();
    }
}
