/*
 * Lets a controller show another one full screen and routes dismissals to whichever end of the
 * presentation applies. The layout manager it holds marks the place as taken: presenting creates
 * it with this host as delegate, and its dismissal callback clears the child's parent link and
 * destroys it, which makes room for the next child.
 */
#include "KRFullScreenPresentation.h"

#include "platform/ui/ViewController.h"

KRFullScreenPresentationHost::~KRFullScreenPresentationHost()
{
    // The manager member is destroyed after this body, so the link back to the host is cut first.
    if (m_fullScreenLayoutManager)
        m_fullScreenLayoutManager->setDelegate(nullptr);
}

void KRFullScreenPresentationHost::presentControllerInFullScreen(
    std::shared_ptr<platform::ui::ViewController> controller, bool animated)
{
    if (!controller || m_fullScreenLayoutManager)
        return;
    // Must precede the std::move below, which empties the pointer.
    if (auto *child = dynamic_cast<KRFullScreenPresentationChild *>(controller.get()))
        child->setFullScreenParentController(m_self);
    m_fullScreenLayoutManager = std::make_unique<KRFullScreenLayoutManager>(std::move(controller));
    m_fullScreenLayoutManager->setDelegate(this);
    m_fullScreenLayoutManager->showControllerAnimated(animated);
}

void KRFullScreenPresentationHost::dismissControllerFromFullScreenAnimated(
    bool animated, std::function<void()> completion)
{
    if (m_fullScreenLayoutManager)
        m_fullScreenLayoutManager->hideControllerAnimated(animated, std::move(completion));
    else if (completion)
        completion();
}

platform::ui::ViewController *KRFullScreenPresentationHost::fullScreenController() const
{
    return m_fullScreenLayoutManager ? m_fullScreenLayoutManager->controller() : nullptr;
}

void KRFullScreenPresentationHost::fullScreenLayoutManagerDidDismissController(KRFullScreenLayoutManager *manager)
{
    if (manager != m_fullScreenLayoutManager.get())
        return;
    if (auto *child = dynamic_cast<KRFullScreenPresentationChild *>(manager->controller()))
        child->setFullScreenParentController(nullptr);
    manager->setDelegate(nullptr);
    // Destroys the manager that is making this very call; finishHiding() touches none of its
    // members afterwards.
    m_fullScreenLayoutManager.reset();
}

// The completion is moved from only when the result is true; on false the caller still holds it
// for the system dismissal.
bool KRFullScreenPresentationHost::dismissThroughFullScreen(bool animated, std::function<void()> &completion)
{
    if (m_fullScreenLayoutManager) {
        m_fullScreenLayoutManager->hideControllerAnimated(animated, std::move(completion));
        return true;
    }
    if (auto *parent = dynamic_cast<KRFullScreenPresentationParent *>(m_fullScreenParent.data())) {
        parent->dismissControllerFromFullScreenAnimated(animated, std::move(completion));
        return true;
    }
    return false;
}
