/*
 * Runs one crop mode of the print settings, from its bar icon to the photo area written into the
 * print info. Opening builds a crop screen from the data source's preview and the crop saved last
 * time; closing reads the screen back, saves that crop and sends it to the print info. The saved
 * margins carry the crop from one screen to the next, so they must be read before the inherited
 * close lets go of the screen.
 */
#include "KRPrintConfigurationCropController.h"

#include "KRCropGeometry.h"
#include "KRPhotoCropViewController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

struct KRCropModeLook
{
    // Matched against the controller's crop mode by value, so the rows need not be consecutive or
    // in order.
    int mode;
    const char *titleKey;
    // Also the stem of the highlighted image's name, which setup() forms by adding "-active".
    const char *image;
    const char *analytics;
};

constexpr KRCropModeLook kCropModeLooks[] = {
    { 0, "cFreeform", "header-setting-icon-freeform", "Freeform" },
    { 1, "cSquare", "header-setting-icon-square", "square" },
    { 3, "cSquare3_5x5", "header-setting-icon-35-5", "3.5x5" },
    { 4, "cSquare4x6", "header-setting-icon-4-6", "4x6" },
    { 5, "cSquare5x7", "header-setting-icon-5-7", "5x7" },
};

// Searches by mode and falls back to the first row: mode 2 has no row, so it gets the freeform
// title, icon and tracking name, while the controller itself still holds 2.
const KRCropModeLook &cropModeLook(int mode)
{
    for (const KRCropModeLook &look : kCropModeLooks)
        if (look.mode == mode)
            return look;
    return kCropModeLooks[0];
}

} // namespace

KRPrintConfigurationCropController::KRPrintConfigurationCropController(
    const std::shared_ptr<GBPrintInfo> &printInfo, int cropMode)
    : KRPrintConfigurationDetailsController(printInfo)
    , m_cropMode(cropMode)
{ }

std::shared_ptr<KRPrintConfigurationCropController> KRPrintConfigurationCropController::create(
    const std::shared_ptr<GBPrintInfo> &printInfo, int cropMode)
{
    auto made = std::make_shared<KRPrintConfigurationCropController>(printInfo, cropMode);
    // setup() is virtual, so it runs on the finished object and not from the constructor.
    made->setup();
    return made;
}

void KRPrintConfigurationCropController::setup()
{
    KRPrintConfigurationDetailsController::setup();
    const KRCropModeLook &look = cropModeLook(m_cropMode);
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QLatin1String(look.titleKey)));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QLatin1String(look.image)));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QLatin1String(look.image) + QLatin1String("-active")));
    setTabBarItem(item);
    m_savedCropArea = QMarginsF();
}

void KRPrintConfigurationCropController::appearAnimated(bool animated)
{
    // The path joins a device prefix to the mode's tracking name: mode 3 on a tablet gives
    // "/preview/crop/3.5x5".
    if (KRGATracker::isTrackingEnabled())
        KRGATracker::trackScreen(
            (MPUIBuilder::isTablet() ? QLatin1String("/preview/crop/") : QLatin1String("/edit/crop/"))
            + QLatin1String(cropModeLook(m_cropMode).analytics));
    KRPrintConfigurationControllerDataSource *source = dataSource();
    // Without a data source or a preview the screen gets a null image, and below an identity
    // transform.
    const QImage image = source ? source->previewImage().value_or(QImage()) : QImage();
    auto screen = std::make_shared<KRPhotoCropViewController>(image, m_cropMode);
    const QTransform preview = source ? source->previewTransform().value_or(QTransform()) : QTransform();
    screen->setImageTransform(KRCropGeometry::turnAndFlip(preview));
    screen->setCropEdge(m_savedCropArea);
    // Must come before the inherited call, which hands the stored details controller to the
    // appearance.
    setDetailsViewController(screen);
    KRPrintConfigurationDetailsController::appearAnimated(animated);
}

KRPhotoCropViewController *KRPrintConfigurationCropController::photoCropViewController() const
{
    return dynamic_cast<KRPhotoCropViewController *>(detailsViewController().get());
}

QMarginsF KRPrintConfigurationCropController::adjusteCropEdge() const
{
    const KRPhotoCropViewController *screen = photoCropViewController();
    if (!screen)
        return m_savedCropArea;
    return KRCropGeometry::adjustedCropEdge(screen->cropEdge(), screen->imageTransform());
}

QRectF KRPrintConfigurationCropController::selectedPhotoArea() const
{
    return KRCropGeometry::selectedArea(adjusteCropEdge());
}

void KRPrintConfigurationCropController::disapearAnimated(bool animated)
{
    // Nothing was shown, so nothing was cropped.
    if (!photoCropViewController())
        return;
    // Taken while the screen still exists; once the inherited call has dropped it,
    // adjusteCropEdge() could only return the old saved value.
    m_savedCropArea = adjusteCropEdge();
    if (printInfo())
        printInfo()->setSelectedPhotoArea(KRCropGeometry::selectedArea(m_savedCropArea));
    KRPrintConfigurationDetailsController::disapearAnimated(animated);
}
