/*
 * Holds one child screen at a time: the list of e-mail clients when accounts exist, the
 * add-account screen when there are none. setupViewController picks the child from the manager's
 * accounts and installViewController swaps it in. Notifications from the clients manager lead back
 * there when the first client arrives or the last one leaves. m_allowBrowsing decides whether a
 * new account is opened or just confirmed with a message. Work that has to wait for a later pass
 * is scheduled with m_deferredContext and checks that the holder still exists.
 */
#include "KREmailAccountsHolderController.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailClientsViewController.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/mail/IMAPClient.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

using platform::ui::ViewController;

std::shared_ptr<KREmailAccountsHolderController> KREmailAccountsHolderController::create(
    KREmailAccountsManager *emailAccountsManager)
{
    std::shared_ptr<KREmailClientsManager> clients = KREmailClientsManager::create(emailAccountsManager);
    // Without a clients manager there is no holder at all. The constructor itself accepts null,
    // which is why other methods still test the pointer.
    if (!clients)
        return nullptr;
    return std::make_shared<KREmailAccountsHolderController>(std::move(clients));
}

KREmailAccountsHolderController::KREmailAccountsHolderController(
    std::shared_ptr<KREmailClientsManager> emailClientsManager)
    : m_emailClientsManager(std::move(emailClientsManager))
{
    if (m_emailClientsManager)
        m_emailClientsManager->addDelegate(this);
    // Every way into e-mail comes here before its first connection.
    platform::IMAPClient::readTrustedAuthoritiesAhead();
}

KREmailAccountsHolderController::~KREmailAccountsHolderController()
{
    if (m_emailClientsManager)
        m_emailClientsManager->removeDelegate(this);
}

// The type of the child tells which screen is installed, so no separate flag has to be kept in
// step. Null means the other screen or none.
KREmailClientsViewController *KREmailAccountsHolderController::emailClientsViewController() const
{
    return qobject_cast<KREmailClientsViewController *>(m_viewController.get());
}

KRAddEmailAccountViewController *KREmailAccountsHolderController::addEmailAccountViewController() const
{
    return qobject_cast<KRAddEmailAccountViewController *>(m_viewController.get());
}

void KREmailAccountsHolderController::setupViewController()
{
    if (!m_emailClientsManager)
        return;
    KREmailAccountsManager &accounts = m_emailClientsManager->emailAccountsManager();
    std::shared_ptr<ViewController> next;
    if (!accounts.emailAccounts().isEmpty()) {
        // A child of the right kind is kept, so repeated calls do not discard the list and its
        // selection.
        if (emailClientsViewController())
            return;
        // The class is compared exactly: a subclass of KRColumnHolderViewController does not count
        // as a column here.
        const bool inColumn = parentViewController()
            && parentViewController()->metaObject() == &KRColumnHolderViewController::staticMetaObject;
        auto list = KREmailClientsViewController::emailClientsViewController(inColumn ? 0 : 1, m_emailClientsManager);
        if (!list)
            return;
        list->setOwner(this);
        list->setAllowBrowsing(m_allowBrowsing);
        // The list's class gets the builder registered for the holder's own class. This comes
        // before installViewController, which asks the list for its view.
        MPUIManager::sharedManager().setUIBuilder(
            MPUIManager::sharedManager().UIBuilderForClass(metaObject()), list->metaObject());
        next = list;
    } else {
        if (addEmailAccountViewController())
            return;
        auto add = KRAddEmailAccountViewController::create(&accounts);
        if (!add)
            return;
        add->setOwner(this);
        next = add;
    }
    installViewController(next);
}

void KREmailAccountsHolderController::installViewController(const std::shared_ptr<ViewController> &controller)
{
    if (!controller || controller == m_viewController)
        return;
    // The old child has to leave before the new one is stored, because dismissViewController works
    // on m_viewController and ends by clearing it.
    dismissViewController();
    m_viewController = controller;
    addChildViewController(controller);
    platform::ui::View *childView = controller->view();
    childView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    childView->setFrame(view()->bounds());
    view()->addSubview(childView);
    didAddChildViewController(controller.get());
    setTitle(controller->title());
    // A child installed while the holder is on screen appears with it.
    if (viewAppearanceState().value(KRViewDidAppear) && !viewAppearanceState().value(KRViewWillDisappear)) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void KREmailAccountsHolderController::dismissViewController()
{
    if (!m_viewController)
        return;
    // This second reference keeps the child alive to the end of the method, even if a callback
    // during the removal clears m_viewController.
    const std::shared_ptr<ViewController> child = m_viewController;
    willRemoveChildViewController(child.get());
    // The transition encloses the removal of the view, so the child is told that it will disappear
    // while its view is still in place and that it did once the view has gone.
    child->beginAppearanceTransition(false, false);
    child->view()->removeFromSuperview();
    child->endAppearanceTransition();
    detachChildViewController(child.get());
    m_viewController.reset();
}

void KREmailAccountsHolderController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    setupViewController();
}

void KREmailAccountsHolderController::viewDidAppear(bool animated)
{
    KRContainerViewController::viewDidAppear(animated);
    // Messages open in a web-rendered preview: the engine starts now, between the user's taps,
    // rather than within the tap on the first message.
    if (m_allowBrowsing)
        platform::WebView::startEngineAhead();
}

void KREmailAccountsHolderController::layoutViews()
{
    KRContainerViewController::layoutViews();
    // Layout resizes a view that exists and does not cause the child's view to load.
    if (m_viewController && m_viewController->isViewLoaded())
        m_viewController->view()->setFrame(QRectF(QPointF(0, 0), view()->bounds().size()));
}

void KREmailAccountsHolderController::viewControllerWillGoBack(ViewController *controller)
{
    KRContainerViewController::viewControllerWillGoBack(controller);
    // The child sits inside the holder and hears of the step back through it, provided it
    // implements the hooks. With no child the cast gives null and nothing is called.
    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(m_viewController.get()))
        hooks->viewControllerWillGoBack(controller);
}

void KREmailAccountsHolderController::didMoveToParentViewController(ViewController *parent)
{
    KRContainerViewController::didMoveToParentViewController(parent);
    // A null parent means the holder has been taken out. The child is dropped then, even if
    // something else keeps the holder itself alive.
    if (!parent)
        dismissViewController();
}

QString KREmailAccountsHolderController::closeButtonTitle() const
{
    return platform::localizedString(MPUIBuilder::isTablet() ? QStringLiteral("cDone") : QStringLiteral("cClose"));
}

void KREmailAccountsHolderController::popToSelf(bool animated)
{
    ViewControllerNavigationAdditions::popToViewController(this, this, animated);
}

void KREmailAccountsHolderController::emailClientsManagerDidAddEmailClient(
    KREmailClientsManager *manager, const KREmailClientPtr &client)
{
    // Closing takes precedence: neither the list nor the confirmation is set up on a holder that
    // is about to go.
    if (m_shouldCloseOnEmailClientAdding) {
        close();
        return;
    }
    // Going from no client to one changes which child is right, so the add screen gives way to the
    // list. Going from one to two leaves the list in place.
    if (manager->emailClients().size() == 1)
        setupViewController();
    popToSelf(!m_allowBrowsing);
    if (m_allowBrowsing) {
        client->fetchEmailBoxes();
        // The account's screens are built on the next pass, so that this one (the add screens
        // leaving, the list arriving) and that one each fit in a frame; the listing has started.
        QPointer<KREmailAccountsHolderController> guard(this);
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard, client] {
            // By the time this runs the holder may be destroyed or the client invalidated. The
            // client is captured by value, so asking it is still possible.
            if (!guard || !client->isValid())
                return;
            if (KREmailClientsViewController *list = guard->emailClientsViewController())
                list->selectEmailClient(client);
        });
        return;
    }
    // Without browsing the account is not opened; a message with its description confirms the
    // addition. A missing account leaves that part of the text empty.
    const KREmailAccountBasePtr account = client->emailAccount();
    KRActivityViewController::showCompletitionViewWithMessage(
        platform::localizedString(QStringLiteral("cEmailAddedSuccesfully"))
            .arg(account ? account->accountDescription() : QString()));
}

void KREmailAccountsHolderController::emailClientsManagerDidRemoveEmailClient(
    KREmailClientsManager *manager, const KREmailClientPtr &client)
{
    const bool tablet = MPUIBuilder::isTablet();
    QPointer<KREmailAccountsHolderController> guard(this);
    // After the manager's notification has reached every delegate.
    if (!manager->emailClients().isEmpty() || (tablet && m_allowBrowsing)) {
        // The list stays when other clients remain, and on a tablet with browsing even when none
        // do. Only a selection of the removed client has to be cleared; if another one is
        // selected, nothing changes.
        KREmailClientsViewController *list = emailClientsViewController();
        if (!list || list->selectedEmailClient() != client)
            return;
        // The list is looked up again inside the closure, since the child may have been replaced
        // before it runs.
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard, tablet] {
            if (guard)
                if (KREmailClientsViewController *shown = guard->emailClientsViewController())
                    shown->deselectEmailClientAnimated(tablet);
        });
        return;
    }
    // Reached when the last client has gone, for example on a phone going from one to none.
    // setupViewController then reads the accounts afresh and, finding none, puts the add screen in
    // place of the list.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard] {
        if (!guard)
            return;
        guard->setupViewController();
        guard->popToSelf(!guard->m_allowBrowsing);
    });
}

void KREmailAccountsHolderController::emailClientsManagerDidUpdateEmailClient(
    KREmailClientsManager *, const KREmailClientPtr &client)
{
    const bool tablet = MPUIBuilder::isTablet();
    // On a tablet with browsing the stack is left alone, as the settings stand in a modal
    // presentation that is dismissed below. Otherwise the screens above the holder are popped.
    if (!(tablet && m_allowBrowsing))
        popToSelf(true);
    // An update that needs no new verification ends here, as does one in a holder without
    // browsing, which does not list boxes.
    if (!client->isVerificationRequired() || !m_allowBrowsing)
        return;
    if (tablet) {
        // The settings screen stood in a modal presentation over the top screen.
        if (ViewController *top = ApplicationAdditions::topViewController())
            if (ViewController *parent = ViewControllerUIAdditions::modalParentViewController(top))
                parent->dismissViewControllerAnimated(true);
        if (KREmailClientsViewController *list = emailClientsViewController())
            if (list->selectedEmailClient() == client)
                list->deselectEmailClientAnimated(true);
    }
    // Runs on phones and tablets alike: the client that needs verification is asked for its boxes
    // again after the screens over it have been taken away.
    client->fetchEmailBoxes();
}
