/*
 * Declares an account list that listens on several sides at once: to the accounts manager for
 * accounts coming and going, to each account's storage for changed details, and to the add-account
 * picker for a new configuration. What it cannot settle itself, presenting a browser or reporting
 * a configured account, goes to its own delegate. Device variants supply the way the add-account
 * picker is shown and may override the edit button, the edit toggle and the opening of an account.
 * The row order is the order of the account list, and row handling relies on that.
 */
#pragma once

#include "KRAccountProviderPickerViewController.h"
#include "KRCloudAccountsManager.h"
#include "KRCloudAccountsSlaveController.h"

#include <memory>

// Needed ahead of the class because the delegate interface names it in its parameters.
class KRFavouriteAccountsPickerViewController;

class KRFavouriteAccountsPickerViewControllerDelegate
{
public:
    virtual ~KRFavouriteAccountsPickerViewControllerDelegate() = default;
    // Empty by default, so a delegate interested only in browsing need not override it.
    virtual void favouriteAccountsPickerViewControllerDidConfigureAccount(
        KRFavouriteAccountsPickerViewController *, const std::shared_ptr<MPAccount> &)
    { }
    // Without an override a picker opens no browser.
    virtual std::optional<bool> favouriteAccountsPickerViewControllerWantToPresentStorageController(
        KRFavouriteAccountsPickerViewController *, const std::shared_ptr<platform::ui::ViewController> &)
    {
        // An empty answer makes showDocumentStorageForAccount() put the earlier selection back and
        // not remember the browser.
        return std::nullopt;
    }
};

// The signed-in accounts, with an add-account row at the end while a provider is still free; an
// edit mode removes accounts, and with browsing on a tap opens the account's folder browser.
class KRFavouriteAccountsPickerViewController : public KRTableViewController,
                                                public MPCloudStorageDelegate,
                                                public KRCloudAccountsSlaveController,
                                                public KRCloudAccountsManagerDelegate,
                                                public KRAccountProviderPickerViewControllerDelegate
{
    Q_OBJECT

public:
    // The tablet variant on tablets, else the phone variant; style 0 plain, 1 grouped, -1 the
    // variant's own default.
    static std::shared_ptr<KRFavouriteAccountsPickerViewController> favouriteAccountsPickerViewControllerWithManager(
        const std::shared_ptr<KRCloudAccountsManager> &manager, int style = -1);

    // Passes the style on as it is. Only the static function above turns -1 into a variant's
    // default, so give a real style when constructing directly.
    KRFavouriteAccountsPickerViewController(std::shared_ptr<KRCloudAccountsManager> manager, int style);
    ~KRFavouriteAccountsPickerViewController() override;

    KRFavouriteAccountsPickerViewControllerDelegate *delegate() const { return m_delegate; }
    // Stored as a bare pointer: the delegate must outlive this controller or be reset to null
    // first.
    void setDelegate(KRFavouriteAccountsPickerViewControllerDelegate *delegate) { m_delegate = delegate; }
    const std::shared_ptr<KRCloudAccountsManager> &cloudAccountsManager() const { return m_cloudAccountsManager; }
    bool allowBrowsing() const { return m_allowBrowsing; }
    // Affects taps and the disclosure arrow, but does not reload the table, so rows already drawn
    // keep their old accessory until they are refreshed.
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }
    bool autoselectAccountOnFirstLaunch() const { return m_autoselectAccountOnFirstLaunch; }
    void setAutoselectAccountOnFirstLaunch(bool autoselect) { m_autoselectAccountOnFirstLaunch = autoselect; }
    // While the delegate is being asked to present a browser, this is already the account being
    // opened.
    const std::shared_ptr<MPAccount> &selectedAccount() const { return m_selectedAccount; }
    // Null until the add-account row is first tapped outside edit mode; each such tap replaces it.
    const std::shared_ptr<KRAccountProviderPickerViewController> &selectAccountController() const
    {
        return m_selectAccountController;
    }
    const QList<std::shared_ptr<MPAccount>> &accounts() const { return m_accounts; }
    bool didEnterEditModeBySwipe() const { return m_didEnterEditModeBySwipe; }

    void selectLastConfiguredAccount();
    virtual void showDocumentStorageForAccount(const std::shared_ptr<MPAccount> &account, bool animated);
    void rebuildAccounts();
    // Use this to replace the list as a whole, because it also moves the storage delegate
    // registrations.
    void setupNewAccounts(const QList<std::shared_ptr<MPAccount>> &accounts);
    int numberOfRows() const;
    virtual void setupBarButtonItemsIsEditing(bool editing);
    virtual void edit();
    // The picker passed in already has its delegate set, so a variant only has to bring it on
    // screen.
    virtual void showAddAccountViewController(const std::shared_ptr<KRAccountProviderPickerViewController> &picker) = 0;

    platform::ui::NavigationItem *ownerNavigationItem();
    platform::ui::ViewController *rootViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override
    {
        // True for the add-account row as well; editingStyleForRowAtIndexPath() is what keeps the
        // delete control off it.
        return true;
    }
    std::optional<platform::ui::TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &indexPath) override;
    void commitEditingStyle(platform::ui::TableView *tableView, platform::ui::TableViewCell::EditingStyle style,
        const platform::ui::IndexPath &indexPath) override;
    void willBeginEditingRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;
    void didEndEditingRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;

    void accountProviderPickerViewControllerDidConfigureAccount(
        KRAccountProviderPickerViewController *picker, const std::shared_ptr<MPAccount> &account) override;
    void cloudAccountsManagerDidConfigureAccount(KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &) override;
    void cloudAccountsManagerDidInvalidateAccount(
        KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &account) override;
    void cloudStorageDidUpdateAccountInfo(MPCloudStorage *storage) override;
    void cloudStorageWantPresentViewController(MPCloudStorage *, platform::ui::ViewController *controller) override;

protected:
    // Base right-button set-up shared by the variants.
    void setupEditButton(bool editing, platform::ui::NavigationItem *item);
    // Changes the selection only, without opening a browser or touching m_shownBrowser.
    void setSelectedAccount(const std::shared_ptr<MPAccount> &account) { m_selectedAccount = account; }
    void passConfiguredAccount(const std::shared_ptr<MPAccount> &account);
    bool isAddAccountRow(int row) const;

private:
    void deleteAccount(const std::shared_ptr<MPAccount> &account);

    std::shared_ptr<KRCloudAccountsManager> m_cloudAccountsManager;
    KRFavouriteAccountsPickerViewControllerDelegate *m_delegate = nullptr;
    bool m_allowBrowsing = false;
    bool m_autoselectAccountOnFirstLaunch = false;
    std::shared_ptr<MPAccount> m_selectedAccount;
    // Kept so that its delegate can be cleared when it is replaced or when this controller is
    // destroyed.
    std::shared_ptr<KRAccountProviderPickerViewController> m_selectAccountController;
    // The index is the row number. Entries must not be null, since cells and comparisons
    // dereference them.
    QList<std::shared_ptr<MPAccount>> m_accounts;
    // Set when a row begins editing by itself, and cleared when that ends or when edit() toggles
    // the mode.
    bool m_didEnterEditModeBySwipe = false;
    // Weak, so remembering the browser does not keep it alive. It blocks a second browser for the
    // same account only while the first exists and has a parent.
    std::weak_ptr<platform::ui::ViewController> m_shownBrowser;
    // Deferred calls hold only weak copies, so destroying the controller makes those expire.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
