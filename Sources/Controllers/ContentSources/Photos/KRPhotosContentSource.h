/*
 * Declares a content source that implements the delegate interfaces of the photo library, the
 * album list and the grid, so one object receives the events of each step and keeps the screens
 * between them. A picked group arrives in assetsLibraryViewControllerDidSelectGroup(), and picked
 * assets arrive as a list in assetsGroupViewControllerDidSelectAssets(). Changes of the library
 * and of its availability come in through two more callbacks. The screens are held by shared
 * pointers, while the home screen's cell is only watched.
 */
#pragma once

#include "KRAssetsGroupViewController.h"
#include "KRAssetsLibraryViewController.h"

#include "Sources/shell/KRContentSourceBase.h"

#include <QtCore/QPointer>

// Forward declarations are enough here because these classes appear only inside std::shared_ptr,
// which may be declared and returned with an incomplete type. Code that calls into them has to
// include their headers itself.
class KRColumnHolderViewController;
class KRColumnViewController;
class KRContentPreviewController;
#include "Sources/ui/KRContentSourceTableViewCell.h"
class KRNavigationController;
class KRSuggestionWithStepsViewController;

// The device's photos on the home screen: the album list (or the screen that tells how to allow
// access), the grid of an album, and the chosen photos handed to the preview as "Photos".
class KRPhotosContentSource : public KRContentSourceBase,
                              public KRAssetsLibraryDelegate,
                              public KRAssetsLibraryViewControllerDelegate,
                              public KRAssetsGroupViewControllerDelegate
{
public:
    static inline const QString SourceName = QStringLiteral("Photos");

    KRPhotosContentSource();
    ~KRPhotosContentSource() override;

    QString name() const override { return SourceName; }
    QString title() const override;
    QImage icon() const override;
    QImage homeScreenIcon() const override;
    QImage homeScreenIconHighlighted() const override;
    double weight() const override { return -1; }
    platform::ui::TableViewCell *contentCell() override;
    // Returns the base type, so a caller that needs the album list itself asks
    // assetsLibraryViewController() instead.
    std::shared_ptr<platform::ui::ViewController> contentViewController() override;
    bool isContentViewControllerModal() const override;
    void contentSourceDidDismiss() override;

    const std::shared_ptr<KRAssetsLibrary> &assetsLibrary();
    std::shared_ptr<KRAssetsLibraryViewController> assetsLibraryViewController();
    std::shared_ptr<KRColumnViewController> navigationAssetsLibraryViewController();
    std::shared_ptr<KRSuggestionWithStepsViewController> errorStatusController();
    std::shared_ptr<KRNavigationController> navigationErrorStatusController();
    // Hands out the member as it stands and creates nothing, so the pointer is null until a grid
    // has been stored. Being a reference, it also follows later changes of the member; copy it to
    // keep one particular grid alive.
    const std::shared_ptr<KRAssetsGroupViewController> &assetsGroupController() const
    {
        return m_assetsGroupController;
    }
    const std::shared_ptr<KRColumnHolderViewController> &assetsGroupHolderController() const
    {
        return m_assetsGroupHolderController;
    }
    const std::shared_ptr<KRContentPreviewController> &previewController() const { return m_previewController; }

    void updateContentCell();

    void assetsLibraryDidUpdate(KRAssetsLibrary *, const KRAssetsLibraryUpdate &) override;
    void assetsLibraryViewControllerDidSelectGroup(
        KRAssetsLibraryViewController *, const KRAssetsGroupPtr &group) override;
    void assetsLibraryViewControllerDidChangeAvailability(KRAssetsLibraryViewController *) override;
    void assetsGroupViewControllerDidSelectAssets(
        KRAssetsGroupViewController *controller, const QList<KRAssetPtr> &assets) override;

private:
    // Members are destroyed in reverse order of declaration, so the references to the screens
    // below are dropped before the one to the library.
    std::shared_ptr<KRAssetsLibrary> m_assetsLibrary;
    // A QPointer does not keep the cell alive and turns null when the cell is deleted, so it needs
    // a check before each use.
    QPointer<KRContentSourceTableViewCell> m_contentCell;
    std::shared_ptr<KRAssetsLibraryViewController> m_assetsLibraryViewController;
    std::shared_ptr<KRColumnViewController> m_navigationAssetsLibraryViewController;
    std::shared_ptr<KRSuggestionWithStepsViewController> m_errorStatusController;
    std::shared_ptr<KRNavigationController> m_navigationErrorStatusController;
    std::shared_ptr<KRAssetsGroupViewController> m_assetsGroupController;
    std::shared_ptr<KRColumnHolderViewController> m_assetsGroupHolderController;
    std::shared_ptr<KRContentPreviewController> m_previewController;
    bool m_showsErrorStatus = false;
};
