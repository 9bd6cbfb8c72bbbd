/*
 * Offers a bar item that adds a cloud printer to the contacts or removes it. The item acts on a
 * tap and opens no panel: appearAnimated() starts the toggle, whose answer either goes to
 * handleError() or refreshes the title and shows a confirmation. A timer tells the delegate,
 * independently of that answer, that the item has closed. The address book manager is shared by
 * update() and the toggle, so the title and the action work from the same object.
 */
#include "KRPrintConfigurationContactsController.h"

#include "KRPrintConfigurationRootController.h"
#include "KRPrintSettingTabBarItemBase.h"
#include "KRPrinterContactsActions.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using namespace platform::ui;

namespace {

// The variable exists for the side effect of its initializer, which registers the maker during
// static initialization.
const bool krContactsControllerRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().contacts = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationContactsController::create(printInfo);
    };
    return true;
}();

} // namespace

std::shared_ptr<KRPrintConfigurationContactsController> KRPrintConfigurationContactsController::create(
    const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // The base class has to be named, because this create() hides the base template of the same
    // name.
    return KRPrintConfigurationController::create<KRPrintConfigurationContactsController>(printInfo);
}

KRPrintConfigurationContactsController::KRPrintConfigurationContactsController(
    const std::shared_ptr<GBPrintInfo> &printInfo)
    : KRPrintConfigurationController(printInfo)
{ }

KRPrintConfigurationContactsController::~KRPrintConfigurationContactsController()
{
    *m_alive = false;
}

bool KRPrintConfigurationContactsController::isAvailable() const
{
    // Without a printer the item is not offered.
    const auto current = printer();
    return current && GBPrinterKinds::isCloudPrintPrinter(*current);
}

KRPrintersAddressBookManager &KRPrintConfigurationContactsController::printersAddressBookManager()
{
    // Made on first use, by update() or by a tap, so a controller that does neither creates no
    // manager.
    if (!m_printersAddressBookManager)
        m_printersAddressBookManager = std::make_unique<KRPrintersAddressBookManager>();
    return *m_printersAddressBookManager;
}

void KRPrintConfigurationContactsController::setup()
{
    auto *item = new KRPrintSettingTabBarItemBase();
    item->titleLabel()->setNumberOfLines(2);
    item->titleLabel()->setTextAlignment(TextAlignment::Center);
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("header-setting-icon-layout")));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("header-setting-icon-layout-active")));
    setTabBarItem(item);
}

void KRPrintConfigurationContactsController::update()
{
    // The cast is unchecked and relies on setup() having installed a KRPrintSettingTabBarItemBase;
    // putting in an item of another type would break it.
    auto *item = static_cast<KRPrintSettingTabBarItemBase *>(tabBarItem());
    if (!item)
        return;
    const bool mapped = printersAddressBookManager().printerAddedToAddressBook(printer());
    item->titleLabel()->setText(KRPrinterContactsActions::toggleTitle(mapped));
    // The new title can need a different width, so the bar is laid out again at once. An item that
    // is in no bar has nothing to lay out.
    if (View *bar = item->superview()) {
        bar->setNeedsLayout();
        bar->layoutIfNeeded();
    }
}

void KRPrintConfigurationContactsController::appearAnimated(bool)
{
    // The controller holds the one strong reference to the flag, so the weak pointer expires when
    // the controller is destroyed. The callback has to test it before touching this, as the
    // contacts may answer later than that.
    const std::weak_ptr<bool> alive = m_alive;
    KRPrinterContactsActions::toggle(
        printersAddressBookManager(), printer(), [this, alive](const platform::ErrorPtr &error, bool removed) {
            if (alive.expired())
                return;
            // After an error the title keeps its old text and no confirmation appears.
            if (error) {
                handleError(error);
                return;
            }
            // Reads the address book again, so the title now offers the opposite action.
            update();
            showMessage(KRPrinterContactsActions::confirmationMessage(removed), QString());
        });
    // The item does not stay selected.
    m_didDisappearTimer = std::make_unique<platform::Timer>(
        std::chrono::milliseconds(500), false, [this] { notifyDelegteDidDisapear(); });
    // The close is reported after 500 milliseconds even if the contacts have not answered yet or
    // have failed. Another tap replaces the timer held here.
    m_didDisappearTimer->start();
}

void KRPrintConfigurationContactsController::handleError(const platform::ErrorPtr &error)
{
    const auto suggestion = KRPrinterContactsActions::accessSuggestionForError(error);
    // An error without a suggestion ends here and shows nothing to the user.
    if (!suggestion)
        return;
    if (auto *navigation = dynamic_cast<NavigationController *>(suggestion.get()))
        navigation->navigationBar()->setTranslucent(false);
    if (ViewController *top = ApplicationAdditions::topViewController())
        top->presentViewController(suggestion, true);
}

void KRPrintConfigurationContactsController::showMessage(const QString &message, const QString &title)
{
    // The previous message controller is passed in and the returned one takes its place, so one at
    // most is held here.
    m_activityViewController = KRPrinterContactsActions::showMessage(m_activityViewController, message, title);
}
