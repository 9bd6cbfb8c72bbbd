/*
 * Lists the providers that can still be signed in to and runs the sign-in of the tapped one. The
 * list is built on first use and kept until viewWillAppear resets it, so that row count, cells and
 * taps index the same list. A tap records the provider and starts it with this screen as issuer.
 * The answer comes back through modalOperationDidFinish or modalOperationDidCancel, and a finished
 * sign-in hands its account to the manager, then to the delegate.
 */
#include "KRAccountProviderPickerViewController.h"

#include "KRAccountProviderLogoCell.h"
#include "KRCloudAccountsManager.h"
#include "MPAccountProvidersRegistry.h"
#include "MPCloudStorage.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"

KRAccountProviderPickerViewController::KRAccountProviderPickerViewController(
    std::shared_ptr<KRCloudAccountsManager> manager)
    : KRTableViewController(1)
    , m_cloudAccountsManager(std::move(manager))
{
    // Registered for the class, not for this object: each new picker sets it again.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &KRAccountProviderPickerViewController::staticMetaObject);
}

KRAccountProviderPickerViewController::~KRAccountProviderPickerViewController()
{
    invalidate();
    // A sign-in that ends after this screen has gone reports to nobody.
    for (MPAccountProvider *provider : MPAccountProvidersRegistry::registeredAccountProviders()) {
        // Each registered storage is told, because invalidate() has already cleared the member
        // that named the pending one.
        if (auto *storage = dynamic_cast<MPCloudStorage *>(provider))
            storage->forgetConfigureIssuer(this);
    }
}

QList<MPAccountProvider *> KRAccountProviderPickerViewController::allowedCloudProvidersList()
{
    QList<MPAccountProvider *> allowed;
    for (MPAccountProvider *provider : MPAccountProvidersRegistry::registeredAccountProviders()) {
        if ((provider->providerType() & MPAccountProvider::ProviderTypeOfferedForSignIn) && !provider->isConfigured())
            allowed.append(provider);
    }
    return allowed;
}

const QList<MPAccountProvider *> &KRAccountProviderPickerViewController::allowedCloudProviders()
{
    // An empty optional means "not built yet"; an empty list is a valid result and is not built
    // again.
    if (!m_allowedCloudProviders)
        m_allowedCloudProviders = allowedCloudProvidersList();
    return *m_allowedCloudProviders;
}

void KRAccountProviderPickerViewController::setConfiguring(bool configuring)
{
    m_configuring = configuring;
    if (const auto left = navigationItem()->leftBarButtonItem())
        left->setEnabled(!configuring);
}

void KRAccountProviderPickerViewController::invalidate()
{
    // The member is cleared before the provider is called, so a second invalidate() does nothing.
    if (MPAccountProvider *provider = std::exchange(m_cloudProviderToConfigure, nullptr))
        provider->invalidateConfiguration();
}

void KRAccountProviderPickerViewController::close()
{
    invalidate();
    KRTableViewController::close();
}

void KRAccountProviderPickerViewController::viewDidLoad()
{
    KRTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QStringLiteral("cAddAccountEllipsis")));
}

void KRAccountProviderPickerViewController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    // The reset comes before the reload, which reads its rows from this list; accounts may have
    // come or gone while the screen was hidden.
    resetAllowedCloudProviders();
    if (platform::ui::TableView *table = tableView())
        table->reloadData();
}

int KRAccountProviderPickerViewController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    return section == 0 ? int(allowedCloudProviders().size()) : 0;
}

platform::ui::TableViewCell *KRAccountProviderPickerViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    auto *cell = tableView->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new KRAccountProviderLogoCell(platform::ui::TableViewCell::Style::Default, CellIdentifier);
    const QList<MPAccountProvider *> &providers = allowedCloudProviders();
    if (indexPath.row >= 0 && indexPath.row < providers.size())
        cell->imageView()->setImage(providers.at(indexPath.row)->providerLogo());
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupCell(cell, tableView, indexPath);
    return cell;
}

void KRAccountProviderPickerViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QList<MPAccountProvider *> providers = allowedCloudProviders();
    if (indexPath.row < 0 || indexPath.row >= providers.size())
        return;
    MPAccountProvider *provider = providers.at(indexPath.row);
    // Recorded before the provider starts, since modalOperationDidFinish gets the account from
    // this member.
    m_cloudProviderToConfigure = provider;
    provider->invalidateConfiguration();
    provider->configureWithIssuer(this);
    setConfiguring(true);
    auto *storage = dynamic_cast<MPCloudStorage *>(provider);
    KRGATracker::trackScreen(
        QStringLiteral("/settings/cloud/add/%1").arg(storage ? storage->storageName() : provider->providerName()));
}

platform::ui::ViewController *KRAccountProviderPickerViewController::rootViewControllerForModalOperationInterface()
{
    // A holder makes itself the owner, so the sign-in is rooted in the holder; a picker without an
    // owner is its own root.
    return owner() ? owner() : this;
}

void KRAccountProviderPickerViewController::modalOperationDidFinish()
{
    // Taken and cleared first: the delegate may drop this picker, and the invalidate() in its
    // destructor must not undo the configuration that has just finished.
    MPAccountProvider *provider = std::exchange(m_cloudProviderToConfigure, nullptr);
    const std::shared_ptr<MPAccount> account = provider ? provider->account() : nullptr;
    setConfiguring(false);
    if (!account)
        return;
    // The manager learns of the account before the delegate does. The delegate call stays last
    // because it can replace this picker.
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->setConfiguredAccount(account);
    if (m_delegate)
        m_delegate->accountProviderPickerViewControllerDidConfigureAccount(this, account);
}

void KRAccountProviderPickerViewController::modalOperationDidCancel()
{
    // The provider stays recorded, so a later invalidate() still reaches it and the next tap
    // overwrites it.
    setConfiguring(false);
}
