/*
 * Declares the accounts list that fills its owner's navigation item and returns to itself before
 * handing on a newly configured account.
 */
#pragma once

#include "KRFavouriteAccountsPickerViewController.h"

// The phone accounts list: the add screen is pushed.
class KRiPhoneFavouriteAccountsPickerViewController : public KRFavouriteAccountsPickerViewController
{
    Q_OBJECT

public:
    // The style defaults to 1 here, to 0 in the tablet list; it goes unchanged to the base class.
    explicit KRiPhoneFavouriteAccountsPickerViewController(
        std::shared_ptr<KRCloudAccountsManager> manager, int style = 1);

    void setupBarButtonItemsIsEditing(bool editing) override;
    void showAddAccountViewController(const std::shared_ptr<KRAccountProviderPickerViewController> &picker) override;
    void accountProviderPickerViewControllerDidConfigureAccount(
        KRAccountProviderPickerViewController *picker, const std::shared_ptr<MPAccount> &account) override;
};
