#include "CloudPrintPreviews.h"
#include "Sources/cloudprint/KRCompleteVerificationViewController.h"
#include "Sources/cloudprint/KRIPadEmailActivationViewController.h"
#include "Sources/cloudprint/KROrvioActivationTableViewSection.h"
#include "Sources/cloudprint/MPOAuth1Center.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"

namespace demo {

using namespace platform::ui;

QStringList activationScreenNames()
{
    // Used both for registering and for refusing unknown names, so a new name also needs a branch
    // in showActivationScreen: anything not matched there falls through to the settings table.
    return { QStringLiteral("activation-email"), QStringLiteral("activation-code"),
        QStringLiteral("activation-section-signed-in"), QStringLiteral("activation-section-signed-out") };
}

namespace {

// Answers "signed in" for the signed-in form of the account section; nothing is stored.
class ActivationDemoSignIn : public KRSignInCenterBackend
{
public:
    // A fixed answer, which invalidate() does not change: signing out has no effect on this
    // backend.
    bool isAuthorized() const override { return true; }
    void invalidate() override { }
    QString preferredActivationTitle() const override
    {
        // Passed on to the real centre, so the title is not made up here.
        return MPOAuthCenter::defaultCenter().preferredActivationTitle();
    }
};

// The settings table with the account section alone.
class ActivationDemoSettings : public KRSectionsTableViewController
{
public:
    ActivationDemoSettings()
        : KRSectionsTableViewController(1)
        , m_section(std::make_shared<KROrvioActivationTableViewSection>())
    {
        setTitle(QStringLiteral("Settings"));
    }
    // Hands out the one section made in the constructor, so repeated calls see the same object and
    // its state.
    QList<std::shared_ptr<KRTableViewSection>> sections() const override { return { m_section }; }

private:
    std::shared_ptr<KROrvioActivationTableViewSection> m_section;
};

} // namespace

// The two sign-in steps as they open, and the settings' account section in both forms. The
// address comes from a registered (never stored) default.
bool showActivationScreen(platform::ui::Window &window, const QString &name)
{
    if (!activationScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The bundle's defaults, as at launch (the web centre's address is among them).
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A missing property list is passed over, and the demo address is registered either way.
    if (const auto registered = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
        defaults.registerDefaults(registered->toMap());
    defaults.registerDefaults({ { MPOAuthCenter::EmailAddressDefaultsKey, QStringLiteral("jane.doe@example.com") } });
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    // The step controllers and the navigation controller share this base type, so one showRoot()
    // call below serves every branch.
    std::shared_ptr<platform::ui::ViewController> content;
    if (name == QLatin1String("activation-email")) {
        if (tablet)
            content = std::make_shared<KRIPadEmailActivationViewController>();
        else
            content = std::make_shared<KREmailActivationViewController>();
    } else if (name == QLatin1String("activation-code")) {
        if (tablet)
            content = std::make_shared<KRIPadCompleteVerificationViewController>();
        else
            content = std::make_shared<KRCompleteVerificationViewController>();
    } else {
        if (name == QLatin1String("activation-section-signed-in")) {
            // Static because the binding is given only its address: a local object would be gone
            // when this function returns, while the screen is still up.
            static ActivationDemoSignIn signedIn;
            // Set before the settings table is made, so the section is created with the backend
            // already in place.
            KRSignInCenterBinding::defaultCenter().setBackend(&signedIn);
        }
        // The settings table sits in a navigation controller, whereas the two sign-in steps are
        // shown directly.
        content = std::make_shared<KRNavigationController>(std::make_shared<ActivationDemoSettings>());
    }
    showRoot(window, content);
    window.layoutIfNeeded();
    return true;
}

} // namespace demo

void registerCloudPrintPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    // Only names and a function pointer are handed over; the defaults and the backend are touched
    // when a screen is shown.
    registry.add(QStringLiteral("cloudprint"), demo::activationScreenNames(), &demo::showActivationScreen);
}
