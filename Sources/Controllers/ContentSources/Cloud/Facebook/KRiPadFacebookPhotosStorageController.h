#pragma once

#include "KRFacebookPhotosStorageController.h"

#include "Sources/ui/KRNavigationItem.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"

// The tablet grid: five photos a row, in a column holder of its own whose top bar carries the
// print button while photos are being chosen.
class KRiPadFacebookPhotosStorageController : public KRFacebookPhotosStorageController, public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    using KRFacebookPhotosStorageController::KRFacebookPhotosStorageController;

    unsigned numberOfStorageItemsPerRow() const override { return 5; }
    double controllerWidthInColumn() override { return 703.0; }
    double barItemsOffset() override { return 20.0; }
    KRNavigationItem *customTopNavigationItem() override;
    std::shared_ptr<platform::ui::ViewController> controllerToBePresentedInParentController(
        platform::ui::ViewController *container) override;
    void setupNavigationItemButtons() override;
    // The base's, with the holder's top bar shown exactly while choosing.
    void selectDocuments() override;
    void cancelMultipleSelection() override;
    // The grid has no title in its column: whatever the browser names it, it keeps none.
    void setTitle(const QString &) override { KRFacebookPhotosStorageController::setTitle(QString()); }
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

protected:
    platform::ui::EdgeInsets cellContentInsets(int row) const override;

private:
    void setTopBarHidden(bool hidden);

    std::unique_ptr<KRNavigationItem> m_customTopNavigationItem;
};
