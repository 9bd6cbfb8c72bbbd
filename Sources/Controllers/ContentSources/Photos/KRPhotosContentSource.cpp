/*
 * Offers the photo albums as a content source: it owns the library and builds the menu cell and
 * the screens when they are first needed. contentViewController() picks the album list or the
 * no-access notice by the authorization status; a chosen album then opens a grid, and photos
 * chosen there open a preview. Library updates flow back here to renew the cell's count, to
 * replace the notice once access is granted and to leave a grid when no photos remain. Dismissal
 * drops the screens but keeps the library and the cell, so the next showing builds new screens on
 * the same library.
 */
#include "KRPhotosContentSource.h"

#include "KRPhotosUIBuilder.h"
#include "KRiPadAssetsGroupViewController.h"

#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSuggestionWithStepsViewController.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"

#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

namespace {

// Constructed during static initialization, so no code here has to call for the registration.
const KRContentSourceRegistrar<KRPhotosContentSource> kPhotosContentSourceRegistrar(
    QStringLiteral("KRPhotosContentSource"));

} // namespace

KRPhotosContentSource::KRPhotosContentSource()
{
    KRPhotosUIBuilder::installForPhotoScreens();
}

KRPhotosContentSource::~KRPhotosContentSource()
{
    contentSourceDidDismiss();
    // Null if nothing ever asked for the library. The screens share it, so it may live on and has
    // to forget this source.
    if (m_assetsLibrary)
        m_assetsLibrary->removeDelegate(this);
    // A table that shows the cell owns it; one never shown goes with the source.
    if (m_contentCell && !m_contentCell->parent())
        delete m_contentCell.data();
}

QString KRPhotosContentSource::title() const
{
    return platform::localizedString(QStringLiteral("cPhotos"));
}

QImage KRPhotosContentSource::icon() const
{
    return KRUIBuilder::image(QStringLiteral("Main_menu_photo_icon"));
}

QImage KRPhotosContentSource::homeScreenIcon() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-photo-normal"));
}

QImage KRPhotosContentSource::homeScreenIconHighlighted() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-photo-pressed"));
}

const std::shared_ptr<KRAssetsLibrary> &KRPhotosContentSource::assetsLibrary()
{
    if (!m_assetsLibrary) {
        m_assetsLibrary = std::make_shared<KRAssetsLibrary>();
        // The member is set and the delegate added before any reading starts: no report is missed,
        // and a call that comes back through assetsLibrary() finds this library instead of making
        // a second one.
        m_assetsLibrary->addDelegate(this);
        // On tablets the album list starts reading when it comes on screen.
        if (!MPUIBuilder::isTablet())
            m_assetsLibrary->enumerateAutomatically();
    }
    return m_assetsLibrary;
}

platform::ui::TableViewCell *KRPhotosContentSource::contentCell()
{
    if (!m_contentCell) {
        m_contentCell = new KRContentSourceTableViewCell();
        m_contentCell->textLabel()->setText(title());
        m_contentCell->imageView()->setImage(KRUIBuilder::image(QStringLiteral("Main_menu_photo_icon")));
        m_contentCell->imageView()->setHighlightedImage(
            KRUIBuilder::image(QStringLiteral("Main_menu_photo_icon_pressed")));
        // The member is already set at this point, so a listener that answers the notification by
        // calling contentCell() gets this cell and starts no recursion.
        updateContentCell();
    }
    return m_contentCell;
}

void KRPhotosContentSource::updateContentCell()
{
    if (m_contentCell && m_contentCell->detailTextLabel()) {
        // Asking for the status makes the library on first use, so on phones building the menu
        // cell can be what starts the first enumeration.
        const bool authorized = assetsLibrary()->authorizationStatus() == 2;
        // Without access the count is left blank, so that it does not read as an empty library.
        m_contentCell->detailTextLabel()->setText(
            authorized ? QString::number(assetsLibrary()->numberOfAssets()) : QString());
    }
    notifyDidUpdateCell();
}

std::shared_ptr<KRAssetsLibraryViewController> KRPhotosContentSource::assetsLibraryViewController()
{
    if (!m_assetsLibraryViewController) {
        m_assetsLibraryViewController = std::make_shared<KRAssetsLibraryViewController>(assetsLibrary());
        m_assetsLibraryViewController->setDelegate(this);
    }
    return m_assetsLibraryViewController;
}

std::shared_ptr<KRColumnViewController> KRPhotosContentSource::navigationAssetsLibraryViewController()
{
    if (!m_navigationAssetsLibraryViewController) {
        // The list sits in a holder at the bottom of the column stack. That is why tablets later
        // pop to rootViewController(), while phones pop to the list itself.
        m_navigationAssetsLibraryViewController = std::make_shared<KRColumnViewController>(
            std::make_shared<KRColumnHolderViewController>(assetsLibraryViewController()));
    }
    return m_navigationAssetsLibraryViewController;
}

std::shared_ptr<KRSuggestionWithStepsViewController> KRPhotosContentSource::errorStatusController()
{
    if (!m_errorStatusController) {
        m_errorStatusController = std::make_shared<KRSuggestionWithStepsViewController>(KRStepsSetPhotoLibrary);
        m_errorStatusController->setContentAlignment(KRSuggestionAlignmentCenter);
        m_errorStatusController->setHeader(platform::localizedString(QStringLiteral("cNoAccessToPhotos")));
        m_errorStatusController->setText(platform::localizedString(QStringLiteral("cEnableAccess")));
    }
    return m_errorStatusController;
}

std::shared_ptr<KRNavigationController> KRPhotosContentSource::navigationErrorStatusController()
{
    if (!m_navigationErrorStatusController) {
        // Used on phones only, where the notice is modal. It wraps the same
        // errorStatusController() that tablets show directly, so assetsLibraryDidUpdate() can test
        // that one controller for both.
        m_navigationErrorStatusController = std::make_shared<KRNavigationController>(errorStatusController());
        m_navigationErrorStatusController->navigationBar()->setTranslucent(false);
    }
    return m_navigationErrorStatusController;
}

std::shared_ptr<platform::ui::ViewController> KRPhotosContentSource::contentViewController()
{
    KRPhotosUIBuilder::installForPhotoScreens();
    KRContentSource::setupGANCustomVariables(this);
    const bool tablet = MPUIBuilder::isTablet();
    // Stored because isContentViewControllerModal() has to answer for the controller handed out
    // here, even if the user changes the access afterwards. A status of 0, not yet asked, leads to
    // the list and not to the notice.
    m_showsErrorStatus = assetsLibrary()->authorizationStatus() == 1;
    if (m_showsErrorStatus) {
        if (tablet)
            return errorStatusController();
        return navigationErrorStatusController();
    }
    if (tablet)
        return navigationAssetsLibraryViewController();
    return assetsLibraryViewController();
}

bool KRPhotosContentSource::isContentViewControllerModal() const
{
    // Reflects the last contentViewController() call, so it has to be asked after that call.
    return !MPUIBuilder::isTablet() && m_showsErrorStatus;
}

void KRPhotosContentSource::contentSourceDidDismiss()
{
    // A screen still held by a navigation stack outlives the reset below, so it has to lose its
    // plain pointer to this source first.
    if (m_assetsLibraryViewController)
        m_assetsLibraryViewController->setDelegate(nullptr);
    m_assetsLibraryViewController.reset();
    m_navigationAssetsLibraryViewController.reset();
    if (m_assetsGroupController)
        m_assetsGroupController->setDelegate(nullptr);
    m_assetsGroupController.reset();
    m_assetsGroupHolderController.reset();
    m_errorStatusController.reset();
    m_navigationErrorStatusController.reset();
    m_previewController.reset();
}

void KRPhotosContentSource::assetsLibraryViewControllerDidSelectGroup(
    KRAssetsLibraryViewController *list, const KRAssetsGroupPtr &group)
{
    const bool tablet = MPUIBuilder::isTablet();
    std::shared_ptr<KRAssetsGroupViewController> grid;
    if (tablet)
        grid = std::make_shared<KRiPadAssetsGroupViewController>(group, assetsLibrary().get());
    else
        grid = std::make_shared<KRAssetsGroupViewController>(group, assetsLibrary().get());
    // An earlier grid may still be held elsewhere; without a delegate its choices no longer reach
    // this source, which from here on tracks only the newest grid.
    if (m_assetsGroupController)
        m_assetsGroupController->setDelegate(nullptr);
    m_assetsGroupController = grid;
    grid->setDelegate(this);
    std::shared_ptr<platform::ui::ViewController> shown = grid;
    if (tablet) {
        // On tablets the holder is what gets pushed, so later checks of the top controller compare
        // with the holder and not with the grid.
        m_assetsGroupHolderController = std::make_shared<KRColumnHolderViewController>(grid);
        shown = m_assetsGroupHolderController;
    }
    ViewControllerNavigationAdditions::pushViewController(list, shown, true);
}

void KRPhotosContentSource::assetsLibraryViewControllerDidChangeAvailability(KRAssetsLibraryViewController *)
{
    // The list's wanted width depends on the notice, so whoever shows this source is told that the
    // content changed.
    notifyContentDidChange();
}

void KRPhotosContentSource::assetsGroupViewControllerDidSelectAssets(
    KRAssetsGroupViewController *controller, const QList<KRAssetPtr> &assets)
{
    QList<KRDocumentInfoPtr> documents;
    for (const KRAssetPtr &asset : assets) {
        auto document = std::make_shared<KRAssetDocumentInfo>();
        document->setAsset(asset);
        // Photos without a valid document are left out and the order is kept: if the second of
        // three is invalid, the preview gets the first and the third.
        if (document->isValid())
            documents.append(document);
    }
    // Every chosen photo went away meanwhile: there is nothing to preview.
    if (documents.isEmpty())
        return;
    m_previewController = KRContentPreviewController::contentPreviewWithDocumentInfos(documents);
    if (!m_previewController)
        return;
    m_previewController->setSource(SourceName);
    ViewControllerNavigationAdditions::pushViewController(controller, m_previewController, true);
}

void KRPhotosContentSource::assetsLibraryDidUpdate(KRAssetsLibrary *library, const KRAssetsLibraryUpdate &)
{
    // The notice counts as showing only when its view is in a window. isViewLoaded() is asked
    // first, because in the manner of UIKit view() would load the view just to test it.
    if (m_errorStatusController && m_errorStatusController->isViewLoaded() && m_errorStatusController->view()->window()
        && library->authorizationStatus() == 2) {
        // Access was granted while the user read how to allow it.
        std::shared_ptr<platform::ui::ViewController> list;
        if (MPUIBuilder::isTablet())
            list = navigationAssetsLibraryViewController();
        else
            list = assetsLibraryViewController();
        // Cleared before the list is announced, so isContentViewControllerModal() already answers
        // for the list if it is asked during the call.
        m_showsErrorStatus = false;
        notifyWantToPresentViewController(list);
        // Released only after the list has been offered in its place, so the notice stays alive
        // while it is being replaced.
        m_errorStatusController.reset();
        m_navigationErrorStatusController.reset();
    }
    updateContentCell();
    // The rest matters only when the last photo is gone and an album was opened at some time.
    // m_assetsGroupController stays set after the user goes back, so the checks below find out
    // whether the grid is still showing.
    if (library->numberOfAssets() != 0 || !m_assetsGroupController || !m_assetsLibraryViewController)
        return;
    if (MPUIBuilder::isTablet()) {
        // Pops only when the grid's holder is on top; with a preview above it the stack is left as
        // it is.
        if (m_navigationAssetsLibraryViewController && m_assetsGroupHolderController
            && m_navigationAssetsLibraryViewController->topViewController() == m_assetsGroupHolderController.get())
            ViewControllerNavigationAdditions::popToViewController(
                m_assetsGroupController.get(), m_navigationAssetsLibraryViewController->rootViewController(), true);
    } else {
        // Null when the list is in no navigation stack, and then there is nothing to pop.
        platform::ui::NavigationController *navigation = m_assetsLibraryViewController->navigationController();
        if (navigation && navigation->topViewController() == m_assetsGroupController.get())
            ViewControllerNavigationAdditions::popToViewController(
                m_assetsGroupController.get(), m_assetsLibraryViewController.get(), true);
    }
}
