/*
 * Builds settings, information and promotion screens by name and shows them in a window handed in
 * by the caller. The registration at the end ties each list of names to the function that can
 * build them. Each function compares the name itself and returns false for one it does not know,
 * so a new screen needs both an entry in the list and a branch in the function. The default
 * builder is installed before the screen's controllers are made.
 */
#include "SettingsPreviews.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Window.h"

namespace demo {

using namespace platform::ui;

// The parental lock, consent and information screens. Nothing here changes the stored lock: the
// PIN entry is the set-up of a new PIN with two digits typed.
static bool showSettingsScreen(Window &window, const QString &name)
{
    std::shared_ptr<ViewController> root;
    // Both names show the same restrictions screen; pin-entry then goes on to operate it.
    if (name == QLatin1String("pin-entry") || name == QLatin1String("parental-control")) {
        installDefaultBuilder();
        auto restrictions = std::make_shared<KRRestrictionsViewController>();
        root = std::make_shared<KRNavigationController>(restrictions);
        showRoot(window, root);
        // Forces the layout now instead of waiting for the event loop, so the steps below work on
        // a screen that is already laid out.
        window.layoutIfNeeded();
        // Without granted access the PIN steps are skipped and the plain restrictions screen
        // stays, which still counts as shown.
        if (name == QLatin1String("pin-entry") && restrictions->isAccessGranted()) {
            restrictions->enableSection()->switchElement()->setState(true);
            // The controller is told of the change explicitly, after the switch has been set, in
            // the order a user's tap would give. This has to come before the PIN view is asked for
            // in the next statement.
            restrictions->restrictionsTableViewSectionDidChangeState(restrictions->enableSection(), true);
            restrictions->setupPinViewController()->pinView()->insertText(QStringLiteral("12"));
        }
        return true;
    }
    if (name == QLatin1String("diagnostics")) {
        installDefaultBuilder();
        root = KRDiagnosticViewController::diagnosticViewControllerWithDelegate(nullptr);
    } else if (name == QLatin1String("information")) {
        installDefaultBuilder();
        root = std::make_shared<KRNavigationController>(GBInformationViewController::create());
    } else if (name == QLatin1String("whats-new")) {
        installDefaultBuilder();
        root = std::make_shared<KRWhatsNewPagesViewController>();
    } else if (name == QLatin1String("tune-your-app")) {
        installDefaultBuilder();
        root = std::make_shared<KRTuneYourAppController>();
    } else {
        // No builder has been installed and no root shown at this point, so an unknown name leaves
        // the window as it was.
        return false;
    }
    showRoot(window, root);
    return true;
}

// A promotion panel as the progress screen shows it: a card in the middle of a phone screen, a
// 480 x 260 container above the progress bar on a tablet.
static bool showCrossPromoScreen(Window &window, const QString &name)
{
    // The monitor is chosen first, so that an unknown name returns before the builder or the
    // window is touched.
    KRCrossPromoMonitorPtr monitor;
    if (name == QLatin1String("cross-promo-map"))
        monitor = std::make_shared<KRMSVCrossPromoMonitor>(nullptr);
    else if (name == QLatin1String("cross-promo-scan"))
        monitor = std::make_shared<KRTonebridgeCrossPromoMonitor>(nullptr);
    else if (name == QLatin1String("cross-promo-ink"))
        monitor = std::make_shared<KRVendloCrossPromoMonitor>(nullptr);
    else
        return false;
    installDefaultBuilder();
    auto root = std::make_shared<KRViewController>();
    showRoot(window, root);
    // The panel's background is made clear below, so this grey is what shows behind it.
    root->view()->setBackgroundColor(QColor(214, 218, 224));
    // Static, because only the panel's view is added to the root and the controller would
    // otherwise be released when this function returns. The next promotion preview replaces it, so
    // one panel at most is held here.
    static KRCrossPromoViewControllerPtr panel;
    panel = KRCrossPromoViewController::controllerForMonitor(monitor);
    // When the monitor yields no panel the result is false, while the empty root shown above stays
    // in the window.
    if (!panel)
        return false;
    const QRectF bounds = root->view()->bounds();
    // Centred across the screen in both cases. On a tablet of 1024 x 768 the panel's left edge is
    // (1024 - 480) / 2 = 272 and its top (768 - 260) / 2 - 77 = 177, raised by 77 from the middle.
    // On a phone 320 wide the left edge is 20 and the top is fixed at 120.
    const QRectF frame = MPUIBuilder::isTablet()
        ? QRectF((bounds.width() - 480) / 2, (bounds.height() - 260) / 2 - 77, 480, 260)
        : QRectF((bounds.width() - 280) / 2, 120, 280, 320);
    panel->view()->setFrame(frame);
    // The progress screens give the panel a clear background.
    panel->view()->setBackgroundColor(Qt::transparent);
    root->view()->addSubview(panel->view());
    // The panel's controller is not made a child of the root here, so its appearance calls are
    // given by hand: begin, then end, appearing and without animation.
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    // Lays the panel out once more after its frame is final and it has appeared.
    panel->layoutViews();
    return true;
}

} // namespace demo

void registerSettingsPreviews()
{
    // Both sets of names go into the same settings group, each with its own function, so a name
    // must be listed with the function that handles it.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("settings"),
        { QStringLiteral("pin-entry"), QStringLiteral("parental-control"), QStringLiteral("diagnostics"),
            QStringLiteral("information"), QStringLiteral("whats-new"), QStringLiteral("tune-your-app") },
        &demo::showSettingsScreen);
    // The paged what's-new lives in the tablet home screen's gadget only.
    registry.setTabletOnly({ QStringLiteral("whats-new") });
    registry.add(QStringLiteral("settings"),
        { QStringLiteral("cross-promo-map"), QStringLiteral("cross-promo-scan"), QStringLiteral("cross-promo-ink") },
        &demo::showCrossPromoScreen);
}
