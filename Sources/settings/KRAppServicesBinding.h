#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

// Told by the usage-data consent screen that the user has answered.
class KRDiagnosticViewControllerDelegate
{
public:
    virtual ~KRDiagnosticViewControllerDelegate() = default;
    virtual void diagnosticViewControllerShouldDismiss(platform::ui::ViewController *controller) = 0;
};

// The screens and services of the settings subsystem that the shell opens: the usage-data
// consent screen, the settings screen, the tablet home's what's-new and companion gadgets and
// the router of URLs other programs open here. The settings subsystem installs them at start-up;
// until then there is no consent screen, the settings button opens nothing and every URL is
// refused.
class KRAppServicesBinding
{
public:
    using DiagnosticFactory
        = std::function<std::shared_ptr<platform::ui::ViewController>(KRDiagnosticViewControllerDelegate *delegate)>;
    using ScreenFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    using URLHandler = std::function<bool(const QUrl &url, const QString &sourceApplication)>;

    KRAppServicesBinding() = delete;

    static void setDiagnosticViewControllerFactory(DiagnosticFactory factory);
    // A new consent screen telling the delegate (unretained); null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> diagnosticViewControllerWithDelegate(
        KRDiagnosticViewControllerDelegate *delegate);

    static void setApplicationSettingsViewControllerFactory(ScreenFactory factory);
    // A new settings screen (shown inside a navigation controller); null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> applicationSettingsViewController();

    static void setWhatsNewPagesViewControllerFactory(ScreenFactory factory);
    // The what's-new pages of the tablet home's gadget; null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> whatsNewPagesViewController();

    static void setTuneYourAppViewControllerFactory(ScreenFactory factory);
    // The companion-application list of the tablet home's gadget; null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> tuneYourAppViewController();

    static void setOpenURLHandler(URLHandler handler);
    // Why the router refuses a URL, in a few words; empty when it would take it.
    using URLRefusalReason = std::function<QString(const QUrl &url)>;
    static void setURLRefusalReason(URLRefusalReason reason);
    static QString urlRefusalReason(const QUrl &url);
    // Routes a URL another program opened here; false when it is refused or nothing routes URLs.
    static bool handleURL(const QUrl &url, const QString &sourceApplication);
};
