#pragma once

#include "KRFacebookPhotosStorageController.h"

#include "Sources/ui/ViewControllerFinderAdditions.h"

// The tablet grid: five photos a row, in a column of its own.
class KRiPadFacebookPhotosStorageController : public KRFacebookPhotosStorageController, public KRColumnAdditionsHooks
{
    Q_OBJECT

public:
    using KRFacebookPhotosStorageController::KRFacebookPhotosStorageController;

    unsigned numberOfStorageItemsPerRow() const override { return 5; }
    double controllerWidthInColumn() override { return 703.0; }
    double barItemsOffset() override { return 20.0; }
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

protected:
    platform::ui::EdgeInsets cellContentInsets(int row) const override;
};
