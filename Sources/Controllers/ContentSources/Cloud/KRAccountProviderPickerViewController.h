/*
 * Joins three roles in one screen: a table of providers, the issuer to which a sign-in reports,
 * and a source of news for a delegate. The manager is shared, while the delegate and the providers
 * are plain pointers that the screen does not own. A delegate must therefore be unset before it is
 * destroyed.
 */
#pragma once

#include "KRCloudAccountsSlaveController.h"
#include "MPCloudStorageProtocols.h"

#include "Sources/ui/KRTableViewController.h"

#include <memory>

class KRAccountProviderPickerViewController;
class KRCloudAccountsManager;

// Told when a sign-in has ended with an account. A cancelled sign-in, or one that ends without an
// account, is not reported. The picker may be taken off the screen during the call.
class KRAccountProviderPickerViewControllerDelegate
{
public:
    virtual ~KRAccountProviderPickerViewControllerDelegate() = default;
    virtual void accountProviderPickerViewControllerDidConfigureAccount(
        KRAccountProviderPickerViewController *, const std::shared_ptr<MPAccount> &)
    { }
};

// The providers the user can still sign in to, one logo row each; a tap starts that provider's
// sign-in with this screen as its issuer.
class KRAccountProviderPickerViewController : public KRTableViewController,
                                              public MPModalOperationIssuer,
                                              public KRCloudAccountsSlaveController
{
    Q_OBJECT

public:
    static inline const QString CellIdentifier = QStringLiteral("kKRAccountProviderCellIdentifier");

    explicit KRAccountProviderPickerViewController(std::shared_ptr<KRCloudAccountsManager> manager = nullptr);
    ~KRAccountProviderPickerViewController() override;

    // Registered providers offered for sign-in (type bit 2) and not signed in, in registry order.
    static QList<MPAccountProvider *> allowedCloudProvidersList();
    // Asks the registry afresh on each call, so it needs no picker and can differ from the list a
    // visible picker has cached.
    static int numberOfAccountsToConfigure() { return int(allowedCloudProvidersList().size()); }
    static bool hasAccountsToConfigure() { return numberOfAccountsToConfigure() > 0; }

    // The reference points into the cache and must not be used after resetAllowedCloudProviders().
    const QList<MPAccountProvider *> &allowedCloudProviders();
    void resetAllowedCloudProviders() { m_allowedCloudProviders.reset(); }

    KRAccountProviderPickerViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRAccountProviderPickerViewControllerDelegate *delegate) { m_delegate = delegate; }
    const std::shared_ptr<KRCloudAccountsManager> &cloudAccountsManager() const { return m_cloudAccountsManager; }
    MPAccountProvider *cloudProviderToConfigure() const { return m_cloudProviderToConfigure; }
    bool isConfiguring() const { return m_configuring; }
    void setConfiguring(bool configuring);

    // Abandons a sign-in in progress.
    void invalidate();
    void close();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override
    {
        return 65.0;
    }
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    platform::ui::ViewController *rootViewControllerForModalOperationInterface() override;
    void modalOperationDidFinish() override;
    void modalOperationDidCancel() override;

private:
    // Not owned; the holder sets it to null when it drops the picker or is destroyed.
    KRAccountProviderPickerViewControllerDelegate *m_delegate = nullptr;
    std::shared_ptr<KRCloudAccountsManager> m_cloudAccountsManager;
    // Without a value until first asked for, and again after a reset.
    std::optional<QList<MPAccountProvider *>> m_allowedCloudProviders;
    // Not owned. Set by a tap, cleared by invalidate() or a finished sign-in.
    MPAccountProvider *m_cloudProviderToConfigure = nullptr;
    bool m_configuring = false;
};
