/*
 * Declares a grid row and the interface through which it reports the photo that was tapped. The
 * owner sets the delegate, the number of slots and the insets, then the choosing state, and then
 * passes the items of the row. The cell keeps one view per item and knows nothing of previews or
 * of how a selection is stored; after a toggle the owner calls updateWithTableViewItem() to show
 * the new state.
 */
#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRStorageTableViewCell.h"

#include "KRFacebookPhotoView.h"

#include "platform/ui/GestureRecognizer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class KRDocumentStorageTableViewItem;
class KRFacebookCloudStoragePhotosFile;
class KRFacebookPhotosTableViewCell;

// Receives a tap on a photo along with its cell, so the receiver can refresh that cell alone. The
// file is null if the item under the finger was not a photo file.
class KRFacebookPhotosTableViewCellDelegate
{
public:
    virtual ~KRFacebookPhotosTableViewCellDelegate() = default;
    virtual void facebookPhotosTableViewCell(
        KRFacebookPhotosTableViewCell *cell, const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file)
        = 0;
};

// One row of a photo grid: allowedNumberOfItems slots of equal width, filled from the left. A tap
// chooses the photo under the finger; a press highlights it until the finger moves.
class KRFacebookPhotosTableViewCell : public KRStorageTableViewCell, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    // The controller dequeues with this same identifier, so cells made with the default argument
    // are found again.
    static inline const QString CellIdentifier = QStringLiteral("kKRFacebookPhotoStorageItemCellIdentifier");

    explicit KRFacebookPhotosTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = CellIdentifier);

    KRFacebookPhotosTableViewCellDelegate *delegate() const { return m_delegate; }
    // The cell does not own the delegate, which must outlive it or be reset to null.
    void setDelegate(KRFacebookPhotosTableViewCellDelegate *delegate) { m_delegate = delegate; }
    unsigned allowedNumberOfItems() const { return m_allowedNumberOfItems; }
    void setAllowedNumberOfItems(unsigned count);
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);
    const QList<KRFacebookPhotoView *> &facebookPhotoViews() const { return m_facebookPhotoViews; }
    bool showSelection() const { return m_showSelection; }

    // The choosing state, kept apart from the table's own editing, which the table resets.
    void setShowSelection(bool show);
    // Expects at most allowedNumberOfItems() items, in the order shown; further ones would be
    // placed beyond the right edge.
    void updateWithTableViewItems(const QList<std::shared_ptr<KRDocumentStorageTableViewItem>> &items);
    void updateWithTableViewItem(const KRDocumentStorageTableViewItem &item) override;
    // Takes a point in the coordinates of contentView(); null over an empty slot.
    KRFacebookPhotoView *photoViewAtPoint(const QPointF &point) const;
    void layoutSubviews() override;

    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *) override { return true; }
    // Lets the press and the tap run side by side, so highlighting a photo does not keep the tap
    // from choosing it.
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *, platform::ui::GestureRecognizer *) override
    {
        return true;
    }

private:
    void tap(platform::ui::GestureRecognizer *recognizer);
    void longPress(platform::ui::GestureRecognizer *recognizer);

    KRFacebookPhotosTableViewCellDelegate *m_delegate = nullptr;
    unsigned m_allowedNumberOfItems = 4;
    platform::ui::EdgeInsets m_contentInsets;
    // In order from left to right; may hold fewer views than there are slots.
    QList<KRFacebookPhotoView *> m_facebookPhotoViews;
    bool m_showSelection = false;
    // A guarded pointer, because a reload during a press can delete the view.
    QPointer<KRFacebookPhotoView> m_pressedView;
};
