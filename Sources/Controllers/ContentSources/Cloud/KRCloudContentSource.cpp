/*
 * Offers cloud storage as one of the app's content sources and decides how the accounts holder
 * appears: in a column, in a form sheet or on its own. The choice depends on the device and on
 * whether an account is signed in. Each holder comes from makeHolder(), shares one accounts
 * manager and reports back to this object. A sign-in returns through that delegate call and leads
 * to the new account being selected, while folder browsers opened from a holder use this object as
 * their presentation.
 */
#include "KRCloudContentSource.h"

#include "KRStorageContentPreviewDocumentInfo.h"

#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <mutex>

namespace {

// The preview asks which cloud file a document stands for.
class CloudStorageFileResolver : public KRContentPreviewStorageItemResolver
{
public:
    // The cast to void drops the type but keeps shared ownership, so the file stays alive while
    // the caller holds the result. A document of another kind gives null.
    std::shared_ptr<void> rootItemForDocumentInfo(const KRDocumentInfoPtr &documentInfo) override
    {
        auto cloud = std::dynamic_pointer_cast<KRStorageContentPreviewDocumentInfo>(documentInfo);
        return cloud ? std::static_pointer_cast<void>(cloud->storageFile()) : nullptr;
    }
};

// The constant exists for the side effects of its initialiser, which runs once while the program's
// static objects are set up. The registries called here must therefore work that early, without
// relying on statics of other source files.
const bool kCloudContentSourceRegistered = [] {
    KRContentSourcesRegistry::registerContentSource<KRCloudContentSource>(QStringLiteral("KRCloudContentSource"));
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KRCloudContentSource"), &KRCloudContentSource::resetData);
    KRContentPreviewController::setStorageItemResolver(std::make_shared<CloudStorageFileResolver>());
    return true;
}();

} // namespace

// Holders and the sheet may outlive the source, and they keep it as a raw delegate pointer, so the
// pointer is cleared here. The comparison with this leaves alone a delegate that someone else has
// set since.
KRCloudContentSource::~KRCloudContentSource()
{
    if (const auto sheet = m_sheet.lock(); sheet && sheet->delegate() == this)
        sheet->setDelegate(nullptr);
    for (const auto &weakHolder : m_holders) {
        if (const auto holder = weakHolder.lock(); holder && holder->delegate() == this)
            holder->setDelegate(nullptr);
    }
    // A table that shows the cell owns it; one never shown goes with the source.
    if (m_contentCell && !m_contentCell->parent())
        delete m_contentCell.data();
}

// Built on the first call and then shared by all sources, so its use does not depend on the order
// in which static objects are initialised.
const std::shared_ptr<KRCloudAccountsManager> &KRCloudContentSource::defaultCloudAccountsManager()
{
    static const std::shared_ptr<KRCloudAccountsManager> manager = std::make_shared<KRCloudAccountsManager>();
    return manager;
}

// Static, so the reset handler can run it without any source object existing.
void KRCloudContentSource::resetData()
{
    defaultCloudAccountsManager()->invalidateAllAccounts();
}

QString KRCloudContentSource::title() const
{
    return platform::localizedString(QStringLiteral("cCloud"));
}

QImage KRCloudContentSource::icon() const
{
    return KRUIBuilder::image(QStringLiteral("Main_menu_cloud_icon"));
}

QImage KRCloudContentSource::homeScreenIcon() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-cloud-normal"));
}

QImage KRCloudContentSource::homeScreenIconHighlighted() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-cloud-pressed"));
}

// The cell is held by a QPointer, which turns null when a table deletes the cell with itself. The
// next call then builds a new cell instead of returning a dangling pointer.
platform::ui::TableViewCell *KRCloudContentSource::contentCell()
{
    if (!m_contentCell) {
        m_contentCell = new KRContentSourceTableViewCell(CellIdentifier);
        m_contentCell->imageView()->setImage(KRUIBuilder::image(QStringLiteral("Main_menu_cloud_icon")));
        m_contentCell->imageView()->setHighlightedImage(
            KRUIBuilder::image(QStringLiteral("Main_menu_cloud_icon_pressed")));
        m_contentCell->textLabel()->setText(title());
    }
    return m_contentCell;
}

std::shared_ptr<KRCloudAccountsHolderController> KRCloudContentSource::makeHolder()
{
    auto holder = std::make_shared<KRCloudAccountsHolderController>(defaultCloudAccountsManager());
    holder->setAllowBrowsing(true);
    holder->setDelegate(this);
    // Entries of destroyed holders are dropped before the new one is added, which keeps the list
    // from growing with each screen shown. With two dead holders and one alive, the list ends up
    // with two entries.
    std::erase_if(m_holders, [](const auto &weakHolder) { return weakHolder.expired(); });
    m_holders.push_back(holder);
    return holder;
}

// The column is built on first use and kept until contentSourceDidDismiss(), so repeated calls
// return the same one with its screens still pushed.
const std::shared_ptr<KRColumnViewController> &KRCloudContentSource::navigationController()
{
    if (!m_navigationController) {
        auto holder = makeHolder();
        m_navigationController
            = std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(holder));
    }
    // The builder is registered for the holder class, not for one holder, and is set on each call
    // even when the column already exists.
    if (MPUIBuilder::isTablet())
        MPUIManager::sharedManager().setUIBuilder(
            std::make_shared<KRiPadGroupedTableViewUIBuilder>(), &KRCloudAccountsHolderController::staticMetaObject);
    return m_navigationController;
}

// Walks from the key window through the root's first child and its column down to the accounts
// holder. Any missing link or unexpected type gives null, so callers must check the result.
KRCloudAccountsHolderController *KRCloudContentSource::homeScreenColumnHolder()
{
    // The tablet home screen shows the column of its own source object, which need not be this one.
    platform::ui::Window *window = ApplicationAdditions::keyNormalWindow();
    platform::ui::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root || root->childViewControllers().empty())
        return nullptr;
    auto *home = dynamic_cast<KRiPadHomeScreenController *>(root->childViewControllers().front().get());
    KRColumnViewController *column = home ? home->columnViewController() : nullptr;
    auto *columnRoot = column ? dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()) : nullptr;
    return columnRoot ? dynamic_cast<KRCloudAccountsHolderController *>(columnRoot->viewController()) : nullptr;
}

// Picks one of three forms. A tablet with an account gets the column, a tablet without one gets a
// form sheet for adding it, and any other device gets the bare holder. Except for the column,
// which is reused, each call makes a new holder.
std::shared_ptr<platform::ui::ViewController> KRCloudContentSource::contentViewController()
{
    KRContentSource::setupGANCustomVariables(this);
    const bool tablet = MPUIBuilder::isTablet();
    if (tablet && !KRCloudAccountsManager::favouriteAccounts().isEmpty()) {
        m_contentViewController = navigationController();
    } else if (tablet) {
        auto holder = makeHolder();
        MPUIManager::sharedManager().setUIBuilder(
            std::make_shared<KRiPadGroupedTableViewUIBuilder>(), &KRCloudAccountsHolderController::staticMetaObject);
        auto navigation = std::make_shared<KRNavigationController>(holder);
        navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
        navigation->setDelegate(this);
        // The weak copy lets the destructor find the sheet even after contentSourceDidDismiss()
        // has dropped the strong reference, should something else still keep it alive.
        m_sheet = navigation;
        m_contentViewController = navigation;
    } else {
        auto holder = makeHolder();
        MPUIManager::sharedManager().setUIBuilder(
            std::make_shared<KRGroupedTableViewUIBuilder>(), &KRCloudAccountsHolderController::staticMetaObject);
        m_contentViewController = holder;
    }
    return m_contentViewController;
}

// Matches the cases of contentViewController(): just the tablet form sheet is modal. The accounts
// are read anew each time, so the answer turns from true to false once the first account is signed
// in.
bool KRCloudContentSource::isContentViewControllerModal() const
{
    if (!KRCloudAccountsManager::favouriteAccounts().isEmpty())
        return false;
    return MPUIBuilder::isTablet();
}

// Pushed screens are popped before the column is released. Both members have to be reset, as they
// may refer to the same column; the next navigationController() call then builds a new one.
void KRCloudContentSource::contentSourceDidDismiss()
{
    if (m_navigationController)
        m_navigationController->popToRootViewControllerAnimated(false);
    m_navigationController.reset();
    m_contentViewController.reset();
}

void KRCloudContentSource::navigationControllerWillShowViewController(
    platform::ui::NavigationController *navigation, platform::ui::ViewController *shown, bool)
{
    if (!shown)
        return;
    // A screen without a builder leaves the bar as it is but still gets its back button.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(shown))
        builder->setupNavigationBar(navigation->navigationBar());
    ViewControllerUIAdditions::setupBackButtonItem(shown);
}

void KRCloudContentSource::navigationControllerDidShowViewController(
    platform::ui::NavigationController *navigation, platform::ui::ViewController *shown, bool animated)
{
    // The sheet's own bookkeeping (its swipe back) still runs.
    if (auto *sheet = qobject_cast<KRNavigationController *>(navigation))
        sheet->navigationControllerDidShowViewController(navigation, shown, animated);
}

// Does nothing unless both the screen and its parent are given.
void KRCloudContentSource::presentController(
    const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent)
{
    if (parent && controller)
        ViewControllerNavigationAdditions::pushViewController(parent, controller, true);
}

void KRCloudContentSource::presentPreviewController(
    const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent)
{
    if (parent && controller)
        ViewControllerNavigationAdditions::pushViewController(parent, controller, true);
}

// A null controller is a request to go back: everything above the holder is popped.
std::optional<bool> KRCloudContentSource::cloudAccountsHolderControllerWantToPresentStorageController(
    KRCloudAccountsHolderController *holder, const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (controller) {
        // Set before the push, so the browser already has its presentation when it comes on
        // screen.
        if (auto *storageController = dynamic_cast<KRStorageViewController *>(controller.get()))
            storageController->setPresentation(this);
        ViewControllerNavigationAdditions::pushViewController(holder, controller, true);
    } else {
        ViewControllerNavigationAdditions::popToViewController(holder, holder, true);
    }
    return true;
}

// Off the tablet the holder that took the sign-in stays on screen and selects the account itself.
// On a tablet that holder may sit in a sheet about to close, so the selection is made in the home
// screen's column instead.
void KRCloudContentSource::cloudAccountsHolderControllerDidConfigureAccount(
    KRCloudAccountsHolderController *holder, const std::shared_ptr<MPAccount> &)
{
    if (!MPUIBuilder::isTablet()) {
        holder->selectLastConfiguredAccount();
        return;
    }
    const auto showAccounts = [this] {
        // The column has to be presented first, because homeScreenColumnHolder() looks up what is
        // on screen at that moment.
        notifyWantToPresentViewController(navigationController());
        if (KRCloudAccountsHolderController *shown = homeScreenColumnHolder())
            shown->selectLastConfiguredAccount();
    };
    // Presenting waits for the sheet's dismissal by being passed as its completion; without a
    // modal parent it runs at once.
    if (platform::ui::ViewController *parent = ViewControllerUIAdditions::modalParentViewController(holder))
        parent->dismissViewControllerAnimated(true, showAccounts);
    else
        showAccounts();
}
