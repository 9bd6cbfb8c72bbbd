// Puts the settings subsystem's parental lock behind the browser's interface at start-up.
#include "KRWebRestrictions.h"

#include "Sources/settings/KRRestrictionsManager.h"
#include "Sources/settings/KRStandaloneRestrictionsValidateViewController.h"
#include "Sources/settings/KRValidatePinViewController.h"

#include <QtCore/QList>

namespace {

// Turns the PIN controller's delegate call into the plain callback the browser gave; each screen
// below owns one and lends its address to its controller.
class SettingsWebPinDelegate : public KRValidatePinViewControllerDelegate
{
public:
    explicit SettingsWebPinDelegate(std::function<void()> accepted)
        : m_accepted(std::move(accepted))
    { }
    void pinViewControllerDidValidatePin(KRPinViewController *) override
    {
        if (m_accepted)
            m_accepted();
    }

private:
    std::function<void()> m_accepted;
};

class SettingsInScreenWebPin : public KRWebPinScreen
{
public:
    explicit SettingsInScreenWebPin(std::function<void()> accepted)
        : m_delegate(std::move(accepted))
        , m_controller(std::make_shared<KRRestrictionsValidatePinViewController>())
    {
        m_controller->setTranslucent(false);
        m_controller->setAnimation(2);
        m_controller->setDelegate(&m_delegate);
    }
    // viewController() hands out shared ownership, so the controller can live on after this
    // wrapper; clearing the raw pointer keeps it from calling a destroyed delegate.
    ~SettingsInScreenWebPin() override { m_controller->setDelegate(nullptr); }
    std::shared_ptr<platform::ui::ViewController> viewController() override { return m_controller; }
    void presentInViewController(platform::ui::ViewController *host, bool animated) override
    {
        m_controller->presentInViewController(host, animated);
    }
    void dismissAnimated(bool animated) override { m_controller->dismissAnimated(animated); }
    bool isPresented() const override { return m_controller->isPresented(); }
    void close() override { m_controller->dismissAnimated(false); }

private:
    // Declared before the controller, hence built before it and destroyed after it.
    SettingsWebPinDelegate m_delegate;
    std::shared_ptr<KRRestrictionsValidatePinViewController> m_controller;
};

// Wraps the screen that stands by itself: presenting is a no-op here, so the caller shows
// viewController() itself, and dismissal is the same as close() whatever the animated flag says.
class SettingsStandaloneWebPin : public KRWebPinScreen
{
public:
    explicit SettingsStandaloneWebPin(std::function<void()> accepted)
        : m_delegate(std::move(accepted))
        , m_controller(std::make_shared<KRStandaloneRestrictionsValidateViewController>())
    {
        m_controller->setDelegate(&m_delegate);
    }
    ~SettingsStandaloneWebPin() override { m_controller->setDelegate(nullptr); }
    std::shared_ptr<platform::ui::ViewController> viewController() override { return m_controller; }
    void presentInViewController(platform::ui::ViewController *, bool) override { }
    void dismissAnimated(bool) override { close(); }
    // A loaded view counts as a presented screen; this wrapper keeps no flag of its own.
    bool isPresented() const override { return m_controller->isViewLoaded(); }
    void close() override { m_controller->close(); }

private:
    SettingsWebPinDelegate m_delegate;
    std::shared_ptr<KRStandaloneRestrictionsValidateViewController> m_controller;
};

// Translates between the browser's lock interface and the settings manager: queries go to the
// manager of the moment, and its delegate calls fan out to the listeners. Listeners are raw
// pointers and must be removed before they die.
class SettingsWebRestrictions : public KRWebRestrictions, private KRRestrictionsManagerDelegate
{
public:
    ~SettingsWebRestrictions() override
    {
        if (m_manager)
            m_manager->removeDelegate(this);
    }

    bool isWebPasscodeRequired() const override
    {
        // The area is looked up anew each time and can be absent; then the passcode is neither
        // required nor accepted, and setting acceptance does nothing.
        KRRestrictionArea *area = manager()->restrictionAreaWithName(WebAreaName);
        return area && area->isPasscodeRequired();
    }
    bool isWebPasscodeAccepted() const override
    {
        KRRestrictionArea *area = manager()->restrictionAreaWithName(WebAreaName);
        return area && area->isPasscodeAccepted();
    }
    void setWebPasscodeAccepted(bool accepted) override
    {
        if (KRRestrictionArea *area = manager()->restrictionAreaWithName(WebAreaName))
            area->setPasscodeAccepted(accepted);
    }
    void addListener(KRWebRestrictionsListener *listener) override
    {
        // Called for its side effect: it registers this object as the manager's delegate. Without
        // it, a listener added before any query would hear nothing.
        manager();
        if (listener && !m_listeners.contains(listener))
            m_listeners << listener;
    }
    void removeListener(KRWebRestrictionsListener *listener) override { m_listeners.removeAll(listener); }
    std::unique_ptr<KRWebPinScreen> makeInScreenPinView(std::function<void()> accepted) override
    {
        return std::make_unique<SettingsInScreenWebPin>(std::move(accepted));
    }
    std::unique_ptr<KRWebPinScreen> makeStandalonePinScreen(std::function<void()> accepted) override
    {
        return std::make_unique<SettingsStandaloneWebPin>(std::move(accepted));
    }

private:
    // The shared manager may be replaced by a reset; the lock follows the one of the moment.
    std::shared_ptr<KRRestrictionsManager> manager() const
    {
        // On the first call m_manager is null and just gets bound; after a replacement the old
        // manager loses this delegate before the new one gains it. The shared pointer keeps the
        // old manager alive until then.
        auto shared = KRRestrictionsManager::sharedRestrictionsManagerPointer();
        if (shared != m_manager) {
            if (m_manager)
                m_manager->removeDelegate(const_cast<SettingsWebRestrictions *>(this));
            m_manager = shared;
            m_manager->addDelegate(const_cast<SettingsWebRestrictions *>(this));
        }
        return m_manager;
    }
    void restrictionsManagerDidEnableRestrictions(KRRestrictionsManager *, bool enabled) override
    {
        // The loop runs over a copy, so a listener may add or remove entries from within its call;
        // the change counts from the next notification.
        for (KRWebRestrictionsListener *listener : QList(m_listeners))
            listener->webRestrictionsDidEnable(enabled);
    }
    void restrictionsManagerDidChangeRestrictionsForArea(KRRestrictionsManager *, KRRestrictionArea *area) override
    {
        // A change to another area says nothing about the browser and is dropped.
        if (!area || area->name() != WebAreaName)
            return;
        for (KRWebRestrictionsListener *listener : QList(m_listeners))
            listener->webRestrictionsDidChangeWebArea(area->isPasscodeRequired());
    }

    mutable std::shared_ptr<KRRestrictionsManager> m_manager;
    QList<KRWebRestrictionsListener *> m_listeners;
};

// The settings' manager is read on first use, after the application object exists.
const bool kWebRestrictionsBindingInstalled = [] {
    // The constant exists for its initialiser, which runs during static initialisation.
    // Constructing the lock leaves m_manager null, so no manager is touched yet.
    KRWebRestrictions::install(std::make_shared<SettingsWebRestrictions>());
    return true;
}();

} // namespace
