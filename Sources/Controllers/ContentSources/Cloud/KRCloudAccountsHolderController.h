/*
 * Container screen for cloud accounts that hears from both pickers and from the accounts manager,
 * since it implements the delegate interface of each. What concerns the surrounding app goes on to
 * one delegate of its own: that an account was configured, and that a storage screen wants to be
 * shown. A creator passes in the manager, then sets the browsing flag and the delegate, as
 * KRCloudContentSource does.
 */
#pragma once

#include "KRAccountProviderPickerViewController.h"
#include "KRCloudAccountsManager.h"
#include "KRFavouriteAccountsPickerViewController.h"

#include "Sources/ui/KRContainerViewController.h"

class KRCloudAccountsHolderController;

// Both calls have default bodies, so a delegate overrides just those it cares about.
class KRCloudAccountsHolderControllerDelegate
{
public:
    virtual ~KRCloudAccountsHolderControllerDelegate() = default;
    // KRCloudContentSource answers this by selecting the new account, on a tablet after first
    // closing the sheet the holder was shown in.
    virtual void cloudAccountsHolderControllerDidConfigureAccount(
        KRCloudAccountsHolderController *, const std::shared_ptr<MPAccount> &)
    { }
    // The default nullopt means the delegate has no say, which differs from an explicit true or
    // false. KRCloudContentSource answers true after it has pushed the controller, or, for a null
    // controller, gone back to the holder.
    virtual std::optional<bool> cloudAccountsHolderControllerWantToPresentStorageController(
        KRCloudAccountsHolderController *, const std::shared_ptr<platform::ui::ViewController> &)
    {
        return std::nullopt;
    }
};

// Shows the accounts list while an account is signed in, else the provider picker, and swaps
// them as accounts come and go.
class KRCloudAccountsHolderController : public KRContainerViewController,
                                        public KRAccountProviderPickerViewControllerDelegate,
                                        public KRFavouriteAccountsPickerViewControllerDelegate,
                                        public KRCloudAccountsManagerDelegate
{
    Q_OBJECT

public:
    explicit KRCloudAccountsHolderController(std::shared_ptr<KRCloudAccountsManager> manager);
    ~KRCloudAccountsHolderController() override;

    KRCloudAccountsHolderControllerDelegate *delegate() const { return m_delegate; }
    // The delegate is a raw pointer and is not owned. A delegate that may die before the holder
    // has to reset this to null first, as the destructor of KRCloudContentSource does.
    void setDelegate(KRCloudAccountsHolderControllerDelegate *delegate) { m_delegate = delegate; }
    bool allowBrowsing() const { return m_allowBrowsing; }
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }
    bool autoselectAccountOnFirstLaunch() const { return m_autoselectAccountOnFirstLaunch; }
    void setAutoselectAccountOnFirstLaunch(bool autoselect) { m_autoselectAccountOnFirstLaunch = autoselect; }
    const std::shared_ptr<KRCloudAccountsManager> &cloudAccountsManager() const { return m_cloudAccountsManager; }
    const std::shared_ptr<KRFavouriteAccountsPickerViewController> &favoriteAccountPicker() const
    {
        return m_favoriteAccountPicker;
    }
    const std::shared_ptr<KRAccountProviderPickerViewController> &accountProviderPicker() const
    {
        return m_accountProviderPicker;
    }

    // The picker shown.
    platform::ui::ViewController *viewController() const;
    // KRCloudContentSource calls this once a sign-in is reported, on a tablet for the holder in
    // the home screen's column.
    void selectLastConfiguredAccount();
    void close();
    void setupHolder();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutViews() override;

    void accountProviderPickerViewControllerDidConfigureAccount(
        KRAccountProviderPickerViewController *, const std::shared_ptr<MPAccount> &account) override;
    void favouriteAccountsPickerViewControllerDidConfigureAccount(
        KRFavouriteAccountsPickerViewController *, const std::shared_ptr<MPAccount> &account) override;
    std::optional<bool> favouriteAccountsPickerViewControllerWantToPresentStorageController(
        KRFavouriteAccountsPickerViewController *,
        const std::shared_ptr<platform::ui::ViewController> &controller) override;
    void cloudAccountsManagerDidConfigureAccount(
        KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &account) override;
    void cloudAccountsManagerDidInvalidateAccount(
        KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &) override;

private:
    void setFavoriteAccountPicker(const std::shared_ptr<KRFavouriteAccountsPickerViewController> &picker);
    void setAccountProviderPicker(const std::shared_ptr<KRAccountProviderPickerViewController> &picker);
    void installSlaveController(const std::shared_ptr<platform::ui::ViewController> &child);
    void dismissSlaveViewController(const std::shared_ptr<platform::ui::ViewController> &child);

    KRCloudAccountsHolderControllerDelegate *m_delegate = nullptr;
    bool m_allowBrowsing = false;
    bool m_autoselectAccountOnFirstLaunch = false;
    // Shared with whoever made the holder: KRCloudContentSource hands the same manager to each
    // holder it makes.
    std::shared_ptr<KRCloudAccountsManager> m_cloudAccountsManager;
    std::shared_ptr<KRFavouriteAccountsPickerViewController> m_favoriteAccountPicker;
    std::shared_ptr<KRAccountProviderPickerViewController> m_accountProviderPicker;
};
