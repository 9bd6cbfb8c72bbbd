#pragma once

#include "KRAssetsLibrary.h"

#include "Sources/ui/KRCollectionViewController.h"

#include <QtCore/QPointer>

class KRAssetsGroupViewController;
class KRSuggestionViewController;
#include "Sources/ui/KRViewWithLabel.h"

namespace platform::ui {
class BarButtonItem;
}

// Told which photos the user chose in a grid.
class KRAssetsGroupViewControllerDelegate
{
public:
    virtual ~KRAssetsGroupViewControllerDelegate() = default;
    virtual void assetsGroupViewControllerDidSelectAssets(KRAssetsGroupViewController *, const QList<KRAssetPtr> &) { }
};

// The photos of one album as tiles, newest first: a tap sends that photo; in multiple selection
// the ticked photos are sent together, in the order they were ticked.
class KRAssetsGroupViewController : public KRCollectionViewController, public KRAssetsGroupDelegate
{
    Q_OBJECT

public:
    struct LayoutValues
    {
        QSizeF itemSize;
        qreal lineSpacing;
        qreal interitemSpacing;
        platform::ui::EdgeInsets sectionInset;
        platform::ui::EdgeInsets tileBorderInsets;
    };

    KRAssetsGroupViewController(KRAssetsGroupPtr assetsGroup, KRAssetsLibrary *assetsLibrary);
    ~KRAssetsGroupViewController() override;

    const KRAssetsGroupPtr &assetsGroup() const { return m_assetsGroup; }
    KRAssetsLibrary *assetsLibrary() const { return m_assetsLibrary; }
    KRAssetsGroupViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRAssetsGroupViewControllerDelegate *delegate) { m_delegate = delegate; }

    bool multipleSelectionMode() const { return m_multipleSelectionMode; }
    virtual void setMultipleSelectionMode(bool multiple);
    QList<KRAssetPtr> selectedAssets() const { return m_mutableSelectedAssets; }
    virtual std::shared_ptr<platform::ui::BarButtonItem> printButtonItem();
    KRViewWithLabel *titleView() const { return m_titleView; }
    KRSuggestionViewController *suggestionViewController() const { return m_suggestionViewController.get(); }

    // Actions.
    void selectPhotos();
    void cancel();
    virtual void printPhotos();

    virtual void reloadData();
    virtual LayoutValues layoutValues() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int numberOfItemsInSection(platform::ui::CollectionView *, int) override;
    platform::ui::CollectionViewCell *cellForItemAtIndexPath(
        platform::ui::CollectionView *, const platform::ui::IndexPath &indexPath) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView *, const platform::ui::IndexPath &indexPath) override;
    void didDeselectItemAtIndexPath(platform::ui::CollectionView *, const platform::ui::IndexPath &indexPath) override;

    void assetsGroupDidUpdate(KRAssetsGroup *) override;
    void assetsGroupDidFinishEnumeration(KRAssetsGroup *) override;
    void assetsLibraryDidChange();
    // The store has thumbnails it had not when they were asked for: the tiles on show take theirs.
    void thumbnailsDidBecomeReady();

protected:
    virtual void setupNavigationItems();
    virtual QColor suggestionBackgroundColor() const { return QColor(); }
    void updateWithAssetsGroup(KRAssetsGroup *group);
    void updateTitle();
    // A phone wider than four tiles and their gaps widens the tiles, so that a row still fills it.
    void fitTilesToWidth();
    void updatePrintButton();
    void setupSuggestionIfNeeded();
    void sendSelection();
    void trackAlbumScreen();
    std::shared_ptr<platform::ui::BarButtonItem> multiSelectButtonItem();
    QList<KRAssetPtr> currentAssets() const;
    // The application's styled items show their title and state on a button of their own.
    static void setItemTitle(platform::ui::BarButtonItem *item, const QString &title);
    static void setItemEnabled(platform::ui::BarButtonItem *item, bool enabled);

private:
    KRAssetsGroupPtr m_assetsGroup;
    // Not retained: the photos source owns it.
    QPointer<KRAssetsLibrary> m_assetsLibrary;
    KRAssetsGroupViewControllerDelegate *m_delegate = nullptr;
    bool m_multipleSelectionMode = false;
    QList<KRAssetPtr> m_mutableSelectedAssets;
    QPointer<KRViewWithLabel> m_titleView;
    QString m_savedGroupName;
    std::shared_ptr<KRSuggestionViewController> m_suggestionViewController;
    bool m_observing = false;
    // The album re-read its photos and has not sorted them yet.
    bool m_updatePending = false;
};
