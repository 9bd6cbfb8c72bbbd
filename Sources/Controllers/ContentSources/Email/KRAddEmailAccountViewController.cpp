/*
 * Shows the account presets as table rows and, on a choice, generates an account from the preset
 * and pushes its settings screen. Row count, cells and selection all index the one cached preset
 * list, so a row number means the same preset in each. Cell setup, header view and heights are
 * delegated to the UI builder, which the constructor registers before any table callback can ask
 * for it. When an owner is set, its navigation item and navigation controller are used in place of
 * this screen's own.
 */
#include "KRAddEmailAccountViewController.h"

#include "KREmailAccountPresetTableViewCell.h"
#include "KREmailAccountViewController.h"
#include "KRiPadAddEmailAccountBuilder.h"

#include "Sources/ui/KRAddEmailAccountBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

// Every new screen registers its class's builder for the device as it is now; the tablet twin
// is registered by name once.
void registerAddEmailAccountBuilder()
{
    static const bool twinRegistered = [] {
        KRUIBuilder::registerBuilderClass(QStringLiteral("KRiPadAddEmailAccountBuilder"),
            [] { return std::make_shared<KRiPadAddEmailAccountBuilder>(); });
        return true;
    }();
    (void)twinRegistered;
    // Keyed by this class's meta object and run for each new screen, so the builder chosen for the
    // current idiom replaces the earlier registration.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRAddEmailAccountBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &KRAddEmailAccountViewController::staticMetaObject);
}

} // namespace

std::shared_ptr<KRAddEmailAccountViewController> KRAddEmailAccountViewController::create(
    KREmailAccountsManager *manager)
{
    return manager ? std::make_shared<KRAddEmailAccountViewController>(manager) : nullptr;
}

KRAddEmailAccountViewController::KRAddEmailAccountViewController(KREmailAccountsManager *manager)
    : KRTableViewController(1)
    , m_emailAccountsManager(manager)
{
    registerAddEmailAccountBuilder();
}

// Built on first use and then kept. The optional tells "not loaded yet" from a loaded but empty
// list, so an empty result is not fetched again.
QList<KREmailAccountPresetPtr> KRAddEmailAccountViewController::emailAccountPresets()
{
    if (!m_emailAccountPresets)
        m_emailAccountPresets = KREmailAccountPreset::defaultEmailAccountPresets();
    return *m_emailAccountPresets;
}

void KRAddEmailAccountViewController::viewDidLoad()
{
    KRTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QStringLiteral("cAddingAccount")));
    // The owner is held weakly: once it is destroyed the pointer reads null and this screen's own
    // navigation item is used.
    ViewController *holder = m_owner ? m_owner.data() : this;
    holder->navigationItem()->setRightBarButtonItem(nullptr);
}

void KRAddEmailAccountViewController::viewDidAppear(bool animated)
{
    KRTableViewController::viewDidAppear(animated);
    KRGATracker::trackScreen(AnalyticsScreen);
}

int KRAddEmailAccountViewController::numberOfRowsInSection(TableView *, int)
{
    return int(emailAccountPresets().size());
}

TableViewCell *KRAddEmailAccountViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto presets = emailAccountPresets();
    if (indexPath.row < 0 || indexPath.row >= presets.size())
        return nullptr;
    // The cast gives null both when there is no cell to reuse and when the reused one is of
    // another class; either way a new cell is made.
    auto *cell = qobject_cast<KREmailAccountPresetTableViewCell *>(
        tableView->dequeueReusableCellWithIdentifier(KREmailAccountPresetTableViewCell::reuseIdentifier()));
    if (!cell)
        cell = new KREmailAccountPresetTableViewCell;
    cell->updateWithEmailAccountPreset(*presets.at(indexPath.row));
    // Runs for new and reused cells alike, after the preset has been filled in, so the builder
    // sees the final content.
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<QString> KRAddEmailAccountViewController::titleForHeaderInSection(TableView *, int)
{
    return platform::localizedString(QStringLiteral("cWeProvideEmailIntegration"));
}

View *KRAddEmailAccountViewController::viewForHeaderInSection(TableView *tableView, int section)
{
    return UIBuilderOrPlain(this)->headerForSection(section, tableView);
}

std::optional<qreal> KRAddEmailAccountViewController::heightForHeaderInSection(TableView *tableView, int section)
{
    return UIBuilderOrPlain(this)->headerHeightForSection(section, tableView);
}

std::optional<qreal> KRAddEmailAccountViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}

void KRAddEmailAccountViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the early returns below, so the row does not stay highlighted when no settings
    // screen opens.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto presets = emailAccountPresets();
    if (indexPath.row < 0 || indexPath.row >= presets.size())
        return;
    const KREmailAccountBasePtr account = presets.at(indexPath.row)->generateEmailAccount();
    const auto settings = KREmailAccountViewController::controllerWithEmailAccount(account, m_emailAccountsManager);
    if (!settings)
        return;
    // Passed on before the push, so the settings screen already has the flag when it is shown.
    settings->setShouldCloseOnFinish(m_shouldCloseOnFinish);
    ViewController *holder = m_owner ? m_owner.data() : this;
    if (NavigationController *navigation = holder->navigationController())
        navigation->pushViewController(settings, true);
    if (KRGATracker::isTrackingEnabled()) {
        // The name becomes a suffix of this screen's path; an account without one is reported as
        // "/settings/email/add/Other".
        const QString name = account->emailName();
        KRGATracker::trackScreen(
            QStringLiteral("%1/%2").arg(AnalyticsScreen, name.isEmpty() ? QStringLiteral("Other") : name));
    }
}
