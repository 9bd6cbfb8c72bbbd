#include "KRiPadFacebookPhotosStorageController.h"

std::optional<qreal> KRiPadFacebookPhotosStorageController::heightForRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &indexPath)
{
    return indexPath.row == 0 ? 122.0 : 115.0;
}

platform::ui::EdgeInsets KRiPadFacebookPhotosStorageController::cellContentInsets(int row) const
{
    return platform::ui::EdgeInsets(12.0, row == 0 ? 7.0 : 0.0, 12.0, 0.0);
}
