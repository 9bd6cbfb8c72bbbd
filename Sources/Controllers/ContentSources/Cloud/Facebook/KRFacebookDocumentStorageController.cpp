/*
 * Picks the controller that shows a folder of this storage and lays out the album list. A factory
 * registered at static initialisation looks at the item's container: a folder with a photos
 * address gets a photo controller, tablet or phone, and one without gets the album list.
 */
#include "KRFacebookDocumentStorageController.h"

#include "KRFacebookAlbumTableViewCell.h"
#include "KRFacebookCloudStoragePhotosFolder.h"
#include "KRiPadFacebookPhotosStorageController.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/TableView.h"

namespace {

// The variable exists for its initialiser, which registers the factory before any item is opened.
[[maybe_unused]] const bool facebookControllersRegistered = [] {
    KRDocumentStorageController::registerControllerFactory(&KRFacebookDocumentStorageController::controllerForCloudStorageItem);
    return true;
}();

} // namespace

std::shared_ptr<KRDocumentStorageController> KRFacebookDocumentStorageController::controllerForCloudStorageItem(
    const MPCloudStorageItemPtr &item)
{
    // A null item or another kind of container yields null, meaning that this factory has no
    // controller for it.
    auto *folder = item ? dynamic_cast<KRFacebookCloudStoragePhotosFolder *>(item->container()) : nullptr;
    if (!folder)
        return nullptr;
    if (!folder->photosURL().isEmpty()) {
        if (MPUIBuilder::isTablet())
            return std::make_shared<KRiPadFacebookPhotosStorageController>(item);
        return std::make_shared<KRFacebookPhotosStorageController>(item);
    }
    return std::make_shared<KRFacebookDocumentStorageController>(item);
}

KRStorageTableViewCell *KRFacebookDocumentStorageController::makeCell()
{
    return new KRFacebookAlbumTableViewCell(platform::ui::TableViewCell::Style::Subtitle, CellIdentifier);
}

void KRFacebookDocumentStorageController::viewDidLoad()
{
    KRDocumentStorageController::viewDidLoad();
    // Phones use the same 58 points here and in heightForRowAtIndexPath; change both together.
    if (!MPUIBuilder::isTablet())
        tableView()->setRowHeight(58.0);
}

std::optional<qreal> KRFacebookDocumentStorageController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (!MPUIBuilder::isTablet())
        return 58.0;
    return KRDocumentStorageController::heightForRowAtIndexPath(tableView, indexPath);
}
