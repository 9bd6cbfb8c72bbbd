/*
 * Holds replaceable callbacks through which callers reach screens and link handling without
 * including the classes that provide them. A provider installs its callback with a setter, and the
 * matching function copies it out of the shared slots and runs it. Until something is installed,
 * each request gives a fallback: null for a screen, false for a link, a fixed text for a refusal
 * reason. One mutex guards all the slots, but it is not held while a callback runs.
 */
#include "KRAppServicesBinding.h"

#include <mutex>

namespace {

struct AppServicesSlots
{
    std::mutex mutex;
    KRAppServicesBinding::DiagnosticFactory diagnostic;
    KRAppServicesBinding::ScreenFactory settings;
    KRAppServicesBinding::ScreenFactory whatsNew;
    KRAppServicesBinding::ScreenFactory tuneYourApp;
    KRAppServicesBinding::URLHandler urlHandler;
    KRAppServicesBinding::URLRefusalReason urlRefusalReason;
};

// A function-local static is built on first use, so setters called from other files' static
// initializers find it ready whatever the initialization order.
AppServicesSlots &appServicesSlots()
{
    static AppServicesSlots installedServices;
    return installedServices;
}

// Returns a copy, and the lock ends with this function. A callback can therefore call back into
// this class, even to replace itself, without deadlocking on the non-recursive mutex.
template <typename T> T appServicesSlot(T AppServicesSlots::*member)
{
    auto &all = appServicesSlots();
    std::lock_guard lock(all.mutex);
    return all.*member;
}

// A later call replaces the earlier callback, and an empty value brings the fallback back. A
// request that has already copied the old callback still runs that one.
template <typename T> void setAppServicesSlot(T AppServicesSlots::*member, T value)
{
    auto &all = appServicesSlots();
    std::lock_guard lock(all.mutex);
    all.*member = std::move(value);
}

} // namespace

void KRAppServicesBinding::setDiagnosticViewControllerFactory(DiagnosticFactory factory)
{
    setAppServicesSlot(&AppServicesSlots::diagnostic, std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRAppServicesBinding::diagnosticViewControllerWithDelegate(
    KRDiagnosticViewControllerDelegate *delegate)
{
    const auto factory = appServicesSlot(&AppServicesSlots::diagnostic);
    // Callers must be ready for null, both when no factory is installed and when the factory
    // itself returns none.
    return factory ? factory(delegate) : nullptr;
}

void KRAppServicesBinding::setApplicationSettingsViewControllerFactory(ScreenFactory factory)
{
    setAppServicesSlot(&AppServicesSlots::settings, std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRAppServicesBinding::applicationSettingsViewController()
{
    const auto factory = appServicesSlot(&AppServicesSlots::settings);
    return factory ? factory() : nullptr;
}

void KRAppServicesBinding::setWhatsNewPagesViewControllerFactory(ScreenFactory factory)
{
    setAppServicesSlot(&AppServicesSlots::whatsNew, std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRAppServicesBinding::whatsNewPagesViewController()
{
    const auto factory = appServicesSlot(&AppServicesSlots::whatsNew);
    return factory ? factory() : nullptr;
}

void KRAppServicesBinding::setTuneYourAppViewControllerFactory(ScreenFactory factory)
{
    setAppServicesSlot(&AppServicesSlots::tuneYourApp, std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRAppServicesBinding::tuneYourAppViewController()
{
    const auto factory = appServicesSlot(&AppServicesSlots::tuneYourApp);
    return factory ? factory() : nullptr;
}

void KRAppServicesBinding::setOpenURLHandler(URLHandler handler)
{
    setAppServicesSlot(&AppServicesSlots::urlHandler, std::move(handler));
}

bool KRAppServicesBinding::handleURL(const QUrl &url, const QString &sourceApplication)
{
    const auto handler = appServicesSlot(&AppServicesSlots::urlHandler);
    // With no handler installed the link counts as refused, the same answer a handler gives for a
    // link it does not take.
    return handler ? handler(url, sourceApplication) : false;
}

void KRAppServicesBinding::setURLRefusalReason(URLRefusalReason reason)
{
    setAppServicesSlot(&AppServicesSlots::urlRefusalReason, std::move(reason));
}

QString KRAppServicesBinding::urlRefusalReason(const QUrl &url)
{
    // This slot is independent of the URL handler's, so a provider has to install both for
    // refusals to be explained in its own words.
    const auto reason = appServicesSlot(&AppServicesSlots::urlRefusalReason);
    return reason ? reason(url) : QStringLiteral("nothing opens links here");
}
