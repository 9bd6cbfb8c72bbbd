#pragma once

#include "KRViewController.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

class KRActivationManagerViewController;

class KRActivationManagerViewControllerDelegate
{
public:
    virtual ~KRActivationManagerViewControllerDelegate() = default;
    // The sign-in screen is about to close, signed in or not.
    virtual void activationManagerWillClose(KRActivationManagerViewController *) { }
};

// The cloud sign-in screens. The cloud subsystem registers the flow in use; until it does there is
// no sign-in flow to offer.
class KRActivationManagerViewController : public KRViewController
{
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<KRActivationManagerViewController>()>;

    // A new sign-in flow; null while none is registered.
    static std::shared_ptr<KRActivationManagerViewController> activationViewController();
    static bool isActivationAvailable();
    // An empty factory unregisters.
    static void setActivationViewControllerFactory(Factory factory);
    // Completes a waiting sign-in with the code of a verification link; false when the link is not
    // taken (no flow registered, no code awaited, no code in the link).
    static bool handleActivationWithURL(const QUrl &url);
    // What the registered flow does with verification links; empty unregisters.
    static void setActivationURLHandler(std::function<bool(const QUrl &)> handler);

    // Resets the flow and presents it over the application's top screen.
    virtual void activate() = 0;
    // Seconds to wait after a completed sign-in before closing what lies behind it.
    virtual double activationCompletePreferredDelay() const { return 0; }

    void addDelegate(KRActivationManagerViewControllerDelegate *delegate) { m_delegates.addDelegate(delegate); }
    void removeDelegate(KRActivationManagerViewControllerDelegate *delegate) { m_delegates.removeDelegate(delegate); }

protected:
    void notifyDelegatesWillClose();

private:
    GBDelegateMultiplexer<KRActivationManagerViewControllerDelegate> m_delegates;
};
