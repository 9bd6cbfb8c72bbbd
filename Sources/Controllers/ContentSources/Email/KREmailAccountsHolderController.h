#pragma once

#include "KREmailClientsManager.h"

#include "Sources/ui/KRContainerViewController.h"

#include <QtCore/QObject>

class KRAddEmailAccountViewController;
class KREmailClientsViewController;

// Every way into e-mail: shows the add-account screen while no account exists and the accounts
// list otherwise, and switches as accounts come and go.
class KREmailAccountsHolderController : public KRContainerViewController, public KREmailClientsManagerDelegate
{
    Q_OBJECT

public:
    // Over a clients manager of its own (the settings' way in); null without an accounts manager.
    static std::shared_ptr<KREmailAccountsHolderController> create(KREmailAccountsManager *emailAccountsManager);
    explicit KREmailAccountsHolderController(std::shared_ptr<KREmailClientsManager> emailClientsManager);
    ~KREmailAccountsHolderController() override;

    bool allowBrowsing() const { return m_allowBrowsing; }
    void setAllowBrowsing(bool allow) { m_allowBrowsing = allow; }
    bool shouldCloseOnEmailClientAdding() const { return m_shouldCloseOnEmailClientAdding; }
    void setShouldCloseOnEmailClientAdding(bool close) { m_shouldCloseOnEmailClientAdding = close; }
    KREmailClientsManager *emailClientsManager() const { return m_emailClientsManager.get(); }
    platform::ui::ViewController *viewController() const { return m_viewController.get(); }
    KREmailClientsViewController *emailClientsViewController() const;
    KRAddEmailAccountViewController *addEmailAccountViewController() const;

    void setupViewController();
    void installViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void dismissViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutViews() override;
    void viewControllerWillGoBack(platform::ui::ViewController *controller) override;
    void didMoveToParentViewController(platform::ui::ViewController *parent) override;
    QString closeButtonTitle() const override;

    void emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;
    void emailClientsManagerDidRemoveEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;
    void emailClientsManagerDidUpdateEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;

private:
    void popToSelf(bool animated);

    std::shared_ptr<KREmailClientsManager> m_emailClientsManager;
    bool m_allowBrowsing = true;
    bool m_shouldCloseOnEmailClientAdding = false;
    std::shared_ptr<platform::ui::ViewController> m_viewController;
    // Context of the deferred reactions: none runs after the holder is gone.
    QObject m_deferredContext;
};
