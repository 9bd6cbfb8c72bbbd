#pragma once

#include "KRContentSource.h"

#include "foundation/GBDelegateMultiplexer.h"

// A content source that keeps its observers (unretained) and tells them through its notify
// helpers; the base every concrete source derives from.
class KRContentSourceBase : public KRContentSource
{
public:
    void addDelegate(KRContentSourceDelegate *delegate) override { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRContentSourceDelegate *delegate) override { m_delegatesHolder.removeDelegate(delegate); }
    const GBDelegateMultiplexer<KRContentSourceDelegate> &delegatesHolder() const { return m_delegatesHolder; }

protected:
    void notifyDidUpdateCell();
    void notifyContentDidChange();
    void notifyAvailabilityDidChange();
    void notifyDidUpdateCustomView();
    void notifyShouldDismissContentViewController(bool dismiss);
    void notifyWantToPresentViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void notifyWantToPresentModalViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void notifyWantModalAndPopoverControllersDismissal();

private:
    GBDelegateMultiplexer<KRContentSourceDelegate> m_delegatesHolder;
};
