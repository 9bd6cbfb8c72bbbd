#pragma once

#include "KREmailClientsViewController.h"

// The phone's accounts list: an Edit button on the right; screens are pushed.
class KRiPhoneEmailClientsViewController : public KREmailClientsViewController
{
    Q_OBJECT

public:
    using KREmailClientsViewController::KREmailClientsViewController;
    using KREmailClientsViewController::selectEmailClient;

    // The list's own navigation item when it stands alone, else its owner's.
    platform::ui::NavigationItem *activeNavigationItem();
    platform::ui::BarButtonItem *editButtonItem();

    void viewDidLoad() override;
    void setupBarButtonItemsIsEditing(bool editing) override;
    void selectEmailClient(const KREmailClientPtr &client, bool autoselectLastBox) override;
    void editEmailClient(const KREmailClientPtr &client) override;
    void showAddAccountViewController(const std::shared_ptr<KRAddEmailAccountViewController> &controller) override;

private:
    void installEditButton(const QString &title, bool enabled);
};
