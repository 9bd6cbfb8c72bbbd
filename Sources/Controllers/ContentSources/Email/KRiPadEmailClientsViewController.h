#pragma once

#include "KREmailClientsViewController.h"

// The tablet's accounts list: the chosen account keeps its selection mark while its mailboxes
// fill the next column; the add-account and account screens come as form sheets.
class KRiPadEmailClientsViewController : public KREmailClientsViewController
{
    Q_OBJECT

public:
    using KREmailClientsViewController::KREmailClientsViewController;
    using KREmailClientsViewController::selectEmailClient;

    // The list's own custom item when it stands alone, else its owner's.
    KRNavigationItem *customNavigationItem() override;
    // The Edit or Done button where it was installed; null before.
    platform::ui::BarButtonItem *editButtonItem() const { return m_editButtonItem.get(); }

    void setupBarButtonItemsIsEditing(bool editing) override;
    void deselectEmailClientAnimated(bool animated) override;
    void selectEmailClient(const KREmailClientPtr &client, bool autoselectLastBox) override;
    void showAddAccountViewController(const std::shared_ptr<KRAddEmailAccountViewController> &controller) override;
    void editEmailClient(const KREmailClientPtr &client) override;

    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    void reloadTable();

    std::shared_ptr<platform::ui::BarButtonItem> m_editButtonItem;
};
