#pragma once

#include "KREmailBoxesViewController.h"
#include "KREmailClientsManager.h"
#include "KREmailClientsTableViewSection.h"

#include "Sources/ui/KRSectionsTableViewController.h"

#include <QtCore/QPointer>

class KRAddEmailAccountViewController;

// The accounts list: a row per e-mail client, then the add-account row. With browsing a tap opens
// the account's mailboxes; while editing a tap opens its settings and rows can be deleted. The
// device variants decide the bar buttons and how screens are shown.
class KREmailClientsViewController : public KRSectionsTableViewController,
                                     public KREmailClientDelegate,
                                     public MPBackgroundTask,
                                     public KREmailBoxesViewControllerDelegate
{
    Q_OBJECT

public:
    // The tablet's or the phone's variant for the current device; null without a manager.
    static std::shared_ptr<KREmailClientsViewController> emailClientsViewController(
        int style, std::shared_ptr<KREmailClientsManager> emailClientsManager);

    // Keeps the manager: the list and its section may outlive the holder that made them.
    KREmailClientsViewController(int style, std::shared_ptr<KREmailClientsManager> emailClientsManager);
    ~KREmailClientsViewController() override;

    bool allowBrowsing() const { return m_allowBrowsing; }
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }
    bool didEnterEditModeBySwipe() const { return m_didEnterEditModeBySwipe; }
    KREmailClientsManager *emailClientsManager() const { return m_emailClientsManager.get(); }
    KREmailAccountsManager *emailAccountsManager() const;
    const KREmailClientPtr &selectedEmailClient() const { return m_selectedEmailClient; }
    void setSelectedEmailClient(const KREmailClientPtr &client) { m_selectedEmailClient = client; }
    platform::ui::ViewController *owner() const { return m_owner; }
    void setOwner(platform::ui::ViewController *owner) { m_owner = owner; }

    QList<std::shared_ptr<KRTableViewSection>> sections() const override;
    std::shared_ptr<KREmailClientsTableViewSection> emailClientsSection() const;
    // The owner when there is one, else the list: screens are pushed and popped through it.
    platform::ui::ViewController *rootViewController();

    // Device hooks.
    virtual void setupBarButtonItemsIsEditing(bool editing) = 0;
    virtual void selectEmailClient(const KREmailClientPtr &client, bool autoselectLastBox) = 0;
    virtual void editEmailClient(const KREmailClientPtr &client) = 0;
    virtual void showAddAccountViewController(const std::shared_ptr<KRAddEmailAccountViewController> &controller) = 0;

    // A tap on an account outside editing: remembers it and opens it.
    void selectEmailClient(const KREmailClientPtr &client);
    virtual void deselectEmailClientAnimated(bool animated);
    void pushViewControllerForEmailClient(const KREmailClientPtr &client, bool autoselectLastBox);
    KREmailClientPtr savedEmailClient();
    void saveEmailClient(const KREmailClientPtr &client);
    void update();
    void updateEditingState();
    void edit();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didMoveToParentViewController(platform::ui::ViewController *parent) override;

    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void commitEditingStyle(platform::ui::TableView *tableView, platform::ui::TableViewCell::EditingStyle style,
        const platform::ui::IndexPath &indexPath) override;
    void willBeginEditingRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;
    void didEndEditingRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;
    std::optional<QString> titleForDeleteConfirmationButtonForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &) override;
    void tableViewSectionNeedsReload(KRTableViewSection *section) override;

    void backgroundTaskDidBecomeActive() override;
    void emailBoxesViewControllerWillDisplayEmailBoxes(
        KREmailBoxesViewController *controller, const QList<KREmailBoxBasePtr> &boxes) override;

protected:
    // Context of the list's deferred calls: none runs after the list is gone.
    QObject *deferredContext() { return &m_deferredContext; }

private:
    std::shared_ptr<KREmailClientsManager> m_emailClientsManager;
    bool m_allowBrowsing = true;
    bool m_didEnterEditModeBySwipe = false;
    mutable std::shared_ptr<KREmailClientsTableViewSection> m_section;
    KREmailClientPtr m_selectedEmailClient;
    QPointer<platform::ui::ViewController> m_owner;
    QObject m_deferredContext;
};
