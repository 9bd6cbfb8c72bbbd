/*
 * Shows the application settings and a document opened from outside as named preview screens,
 * driving the application's own controllers with demonstration data. Both show functions return
 * false for a name outside their list. The settings path installs a keychain, accounts and, when
 * asked, a signed-in answer in shared objects before it makes the settings controller. The open-in
 * path sets the coach marks and the copy folder, hands a PDF to the document manager, then waits
 * for the preview to show pages or an error. Objects whose address is handed to shared managers
 * are static, because they must outlive the call.
 */
#include "ApplicationPreviews.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsManager.h"
#include "Sources/cloudprint/MPOAuthCenter.h"
#include "Sources/preview/KRComplexContentPreviewController.h"
#include "Sources/preview/KRContentPreviewControllerBase.h"
#include "Sources/preview/KRContentPreviewHolderController.h"
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/preview/PreviewPreviews.h"
#include "Sources/settings/Application/KRApplicationSettingsViewController.h"
#include "Sources/settings/Application/KRDocumentInteractionManager.h"
#include "Sources/settings/Application/KRIntentContentSource.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/KRCoachMarkViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/FileKeychainBackend.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

namespace demo {

using namespace platform::ui;

namespace {

// Answers "signed in" for the settings' signed-in form; nothing is stored.
class SettingsDemoSignIn : public KRSignInCenterBackend
{
public:
    bool isAuthorized() const override { return true; }
    // Signing out changes nothing here: isAuthorized goes on answering true.
    void invalidate() override { }
    QString preferredActivationTitle() const override { return {}; }
};

} // namespace

QStringList applicationSettingsScreenNames()
{
    return { QStringLiteral("settings"), QStringLiteral("settings-signed-in") };
}

// The settings as the home screen's gear opens them: pushed on phones, a form sheet over the home
// on tablets. Two e-mail accounts in a keychain of the demonstration's own.
bool showApplicationSettingsScreen(platform::ui::Window &window, const QString &name)
{
    if (!applicationSettingsScreenNames().contains(name))
        return false;
    // Both are static because the keychain is installed by address and is needed after this
    // function returns. The folder is declared first, so it is destroyed last and its files are
    // still there while the keychain goes.
    static QTemporaryDir folder;
    static platform::FileKeychainBackend keychain(
        folder.filePath(QStringLiteral("items.store")), folder.filePath(QStringLiteral("items.key")));
    // Installed before the credentials are registered and the accounts manager is first used here,
    // so the accounts below are read from and written to the demonstration's keychain.
    platform::KeychainBackend::install(&keychain);
    KREmailAccountsManager::registerCredentials();
    KREmailAccountsManager &accounts = KREmailAccountsManager::sharedEmailAccountsManager();
    // Accounts stay in the shared manager between calls, so they are added only when it has none.
    // Showing the second settings screen in the same run does not double them.
    if (accounts.emailAccounts().isEmpty()) {
        for (const QString &address : { QStringLiteral("jane.doe@example.org"), QStringLiteral("jane@corp.example") }) {
            KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
            account->setAddress(address);
            account->setHostname(QStringLiteral("mail.example.org"));
            account->setProtocol(KREmailAccountBase::IMAPProtocol);
            accounts.addEmailAccount(account);
        }
    }
    if (name == QLatin1String("settings-signed-in")) {
        // Static because the sign-in centre is given its address and goes on using it while the
        // settings are on screen.
        static SettingsDemoSignIn signedIn;
        KRSignInCenterBinding::defaultCenter().setBackend(&signedIn);
        platform::UserDefaults::standard().registerDefaults(
            { { MPOAuthCenter::EmailAddressDefaultsKey, QStringLiteral("jane.doe@example.com") } });
        KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery([] { return true; });
    }
    // The home screen comes first because both ways of showing the settings start from the
    // window's root controller.
    KRApplicationMain::showHomeScreen(window);
    auto settings = KRApplicationSettingsViewController::applicationSettingsViewController();
    // Tablets present the settings without animation, inside a navigation controller of their own.
    // Phones push them onto the home's, and if the root is not a NavigationController nothing is
    // pushed.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad) {
        auto navigation = std::make_shared<KRNavigationController>(settings);
        navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
        window.rootViewController()->presentViewController(navigation, false);
    } else if (auto *home = dynamic_cast<NavigationController *>(window.rootViewController())) {
        home->pushViewController(settings, false);
    }
    window.layoutIfNeeded();
    return true;
}

QStringList openInScreenNames()
{
    return { QStringLiteral("open-in"), QStringLiteral("tablet-open-in"), QStringLiteral("tablet-open-in-hints") };
}

namespace {

// Stands for the tablet home screen: shows what the source asks to present.
class OpenInDemoHome : public KRContentSourceDelegate
{
public:
    explicit OpenInDemoHome(platform::ui::Window &window)
        : m_window(window)
    { }
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        // The controller replaces the window's root instead of being presented over it. A null one
        // leaves the current root in place.
        if (controller)
            m_window.setRootViewController(controller);
    }

private:
    platform::ui::Window &m_window;
};

} // namespace

// "Quarterly report.pdf" opened here from a file manager, as the open-in source shows it.
bool showOpenInScreen(platform::ui::Window &window, const QString &name)
{
    if (!openInScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);
    // The coach marks were seen on an earlier document, unless the hints are the point.
    const bool hints = name.endsWith(QLatin1String("-hints"));
    if (hints)
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
    for (const QString &coachMark :
        { KRContentPreviewControllerBase::ImageCoachMarkID, KRContentPreviewControllerBase::DocumentCoachMarkID }) {
        // Both the set of shown hints and the shown flag are written for each coach mark, in
        // either mode, so the result does not depend on what an earlier screen left behind.
        KRCoachMarkViewController::setShownHints(hints
                ? QSet<QString>()
                : QSet<QString> { KRiPadContentPreviewController::PrinterSelectionHintName,
                    KRiPadContentPreviewController::SwipePagesHintName,
                    KRiPadContentPreviewController::PrintSettingsHintName },
            coachMark);
        KRCoachMarkViewController::setWasShown(!hints, coachMark);
    }

    // The copies go to a folder of their own, so the copy keeps the document's name.
    const QString copies = demoFolder(QStringLiteral("open-in-demo"), true);
    // Has to be set before the document is handed over below, since that is when the copy is made.
    KRDocumentInteractionManager::sharedInstance().setFolder(copies);

    // A plain root for the window to hold until the source asks for its preview to be presented,
    // which then takes its place.
    auto home = std::make_shared<KRViewController>();
    showRoot(window, home);
    window.layoutIfNeeded();
    // Static so that the source and its screens live on after the return. A later call releases
    // the earlier source by assigning a new one.
    static std::shared_ptr<KRContentSource> source;
    source = KRContentSourcesRegistry::newContentSource(KRIntentContentSource::ClassName);
    // The source holds screens: it goes while the application stands.
    qAddPostRoutine([] { source.reset(); });
    static OpenInDemoHome presenter(window);
    if (!source)
        return false;
    // The delegate is added before the document is handed over; otherwise the request to present
    // the preview would find nobody to carry it out.
    source->addDelegate(&presenter);
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(writePhotoRowDemoPDF()));
    // The pages come once the preview has looked at the file.
    const auto *intent = dynamic_cast<KRIntentContentSource *>(source.get());
    // Declared outside the wait because the condition fills it in on each pass and the steps after
    // the wait use the last value.
    std::shared_ptr<KRPreviewHolderSpooledDocumentController> holder;
    processEventsUntil(
        [&] {
            // Any link of this chain may still be null while the preview is being set up: the
            // source's type, its preview controller, the inner preview or its holder. Each null
            // leads to a null holder, which makes the condition false and keeps the wait going.
            const auto complex = std::dynamic_pointer_cast<KRComplexContentPreviewController>(
                intent ? intent->previewController() : nullptr);
            // A document that needs no conversion shows in the print preview itself.
            const auto preview = !complex             ? nullptr
                : complex->contentPreviewController() ? complex->contentPreviewController()
                                                      : complex->printPreviewController();
            holder = preview ? std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(
                         preview->previewHolderController())
                             : nullptr;
            // An installed error view ends the wait as well, so a file that cannot be shown does
            // not use up the whole limit.
            return holder && (holder->isPDFViewInstalled() || holder->isErrorViewInstalled());
        },
        10000);
    platform::ui::Animation::finishAll();
    // Null when no holder was found or the holder shows something other than a PDF; the page
    // layout steps are then skipped.
    if (const auto pdf
        = holder ? std::dynamic_pointer_cast<KRPreviewHolderPDFController>(holder->PDFHolderController()) : nullptr) {
        // The controller's views are laid out before the scroll view's own subviews, which depend
        // on the size it has just been given.
        pdf->layoutViews();
        pdf->scrollView()->layoutSubviews();
        // As the screen stands once the page number has had its time.
        pdf->pageNavigator()->hide(false);
    }
    window.layoutIfNeeded();
    return true;
}

} // namespace demo

void registerApplicationPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(
        QStringLiteral("settingsapp"), demo::applicationSettingsScreenNames(), &demo::showApplicationSettingsScreen);
    registry.add(QStringLiteral("settingsapp"), demo::openInScreenNames(), &demo::showOpenInScreen);
    // Names only the two "tablet-" screens, so "open-in" stays available on phones. The strings
    // have to match those in openInScreenNames exactly.
    registry.setTabletOnly({ QStringLiteral("tablet-open-in"), QStringLiteral("tablet-open-in-hints") });
}
