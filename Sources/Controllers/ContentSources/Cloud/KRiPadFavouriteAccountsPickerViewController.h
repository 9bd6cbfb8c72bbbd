#pragma once

#include "KRFavouriteAccountsPickerViewController.h"

// The tablet accounts list: the add screen in a form sheet, the open account kept highlighted
// and its browser closed when the account is removed.
class KRiPadFavouriteAccountsPickerViewController : public KRFavouriteAccountsPickerViewController
{
    Q_OBJECT

public:
    explicit KRiPadFavouriteAccountsPickerViewController(
        std::shared_ptr<KRCloudAccountsManager> manager, int style = 0);

    bool isCommitingEditing() const { return m_commitingEditing; }
    // Its own when it is its own root screen, else the root screen's: the bar a column shows.
    KRNavigationItem *customNavigationItem() override;

    void setupBarButtonItemsIsEditing(bool editing) override;
    void showAddAccountViewController(const std::shared_ptr<KRAccountProviderPickerViewController> &picker) override;
    void showDocumentStorageForAccount(const std::shared_ptr<MPAccount> &account, bool animated) override;
    void edit() override;
    void updateForceSelection();

    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didEndEditingRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &path) override;
    void accountProviderPickerViewControllerDidConfigureAccount(
        KRAccountProviderPickerViewController *picker, const std::shared_ptr<MPAccount> &account) override;
    void cloudAccountsManagerDidInvalidateAccount(
        KRCloudAccountsManager *manager, const std::shared_ptr<MPAccount> &account) override;

private:
    bool m_commitingEditing = false;
};
