/*
 * Runs the print command of a preview screen, together with the hints, alerts and disclaimer
 * around it. print() starts a fresh command and handles sign-in and disclaimer for public
 * locations; performPrinting() then checks content, registration, file count and photo quality,
 * and either shows one alert or sheet or goes on to the progress screen. Agreeing to the
 * disclaimer or choosing a quality enters performPrinting() again. Holder callbacks switch
 * m_printEnabled off during loading and decide it anew afterwards. Screens that report back here
 * have their delegates cleared before they are let go.
 */
#include "KRContentPreviewControllerBase.h"

#include "KRPreviewSpoolCacheKeeper.h"

#include "ApplicationAdditions.h"
#include "KRAlertController.h"
#include "KRHintController.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/printconfig/KRPrintConfigurationOptions.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverBackgroundView.h"
#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrinterMSVAdditions.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "documents/Types/KRUTI.h"
#include "foundation/AffineTransformFunctions.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QtCore/QtMath>

#include <atomic>

namespace {

// Set once the Wi-Fi suggestion was shown in this run of the application.
std::atomic_bool gPreviewSuggestionShownInThisRun { false };

const QString kPreviewAnalyticsCategory = QStringLiteral("Preview");

QString previewText(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

} // namespace

const std::array<KRContentPreviewControllerBase::RenderQualityChoice, 4> &
KRContentPreviewControllerBase::renderQualityChoices()
{
    // The order here is the order of the rows in the quality sheet, and the number goes to the
    // print info unchanged, so picking cMedium sets 0.6.
    static const std::array<RenderQualityChoice, 4> choices { { { "cOriginalSize", 1.0f }, { "cLarge", 0.9f },
        { "cMedium", 0.6f }, { "cSmall", 0.2f } } };
    return choices;
}

KRContentPreviewControllerBase::KRContentPreviewControllerBase(
    const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo)
    : KRContentPreviewHolderController(documentInfos, printInfo)
{
    setTitle(previewText("cPreview"));
}

KRContentPreviewControllerBase::~KRContentPreviewControllerBase()
{
    // The scheduled callback captures this object, so it must not stay pending.
    platform::Scheduler::current().cancel(m_coachMarkTimer);
    releaseCoachMark();
    // The disclaimer and the suggestion content hold a pointer to this object and may be owned
    // elsewhere too, so both are detached. The suggestion content is reached through its hint
    // controller, as no member keeps it directly.
    if (m_disclaimerViewController)
        m_disclaimerViewController->setDelegate(nullptr);
    if (m_suggestionHintController) {
        if (auto *content = dynamic_cast<KRPreviewSuggestionViewController *>(
                m_suggestionHintController->contentViewController()))
            content->setDelegate(nullptr);
    }
}

// Decides the first step of a command from the facts alone, in the order print() follows. At a
// public location, sign-in comes before the disclaimer, and both come before any content check: a
// signed-in user with a pending disclaimer gets Disclaimer even when the content is not supported.
KRPrintCommandStep KRContentPreviewControllerBase::printStep(const KRPrintCommandFacts &facts)
{
    if (facts.publicLocation) {
        if (!facts.signedIn)
            return KRPrintCommandStep::ActivationRequiredAlert;
        if (facts.showDisclaimer)
            return KRPrintCommandStep::Disclaimer;
    }
    return performPrintingStep(facts);
}

// The first failing check wins, so unsupported content together with too many files gives
// PrintingNotSupportedAlert alone. The disclaimer is not looked at, because this step also follows
// the user's agreement to it.
KRPrintCommandStep KRContentPreviewControllerBase::performPrintingStep(const KRPrintCommandFacts &facts)
{
    if (!facts.contentSupported)
        return KRPrintCommandStep::PrintingNotSupportedAlert;
    if (facts.registrationNeeded)
        return KRPrintCommandStep::ActivationRequiredAlert;
    if (!facts.filesAllowed)
        return KRPrintCommandStep::MaxNumberOfFilesExceededAlert;
    // Only photos sent to a mobile location ask for a quality. Once one is chosen,
    // renderQualitySelected lets the same facts pass on to PrintProgress.
    if (facts.mobileLocation && facts.printingPhotos && !facts.renderQualitySelected)
        return KRPrintCommandStep::RenderQualitySheet;
    return KRPrintCommandStep::PrintProgress;
}

quint64 KRContentPreviewControllerBase::configurationOptionsForDocumentInfos(
    const QList<KRDocumentInfoPtr> &documentInfos)
{
    quint64 options = KRPrintConfigurationOptions::FollowCurrentPrinter | KRPrintConfigurationOptions::PrinterSection;
    for (const auto &document : documentInfos) {
        const KRUTIPtr type = document ? document->UTI() : nullptr;
        // One printable document that is not plain text is enough for the colour option. A single
        // plain text document gets PageRange without colour; two documents, one of them plain text
        // and the other another printable type, get colour without PageRange.
        if (type && type->isPrintableUTI() && !type->isPlainTextUTI()) {
            options |= KRPrintConfigurationOptions::ColorForDocuments;
            break;
        }
    }
    if (documentInfos.size() == 1)
        options |= KRPrintConfigurationOptions::PageRange;
    return options;
}

// Names the edits worth reporting in a user transform. Small deviations count as no edit, and one
// transform can give several events, in the order Crop, Swipe, Rotate.
QStringList KRContentPreviewControllerBase::photoEditEventsForUserTransform(const QTransform &userTransform)
{
    QStringList events;
    if (userTransform.isIdentity())
        return events;
    // The band includes its low end and excludes its high end: a scale of 0.95 is no crop, while
    // 1.05 is one.
    const auto outsideBand = [](qreal value, qreal low, qreal high) { return value < low || value >= high; };
    const QSizeF scale = KRAffineTransformGetScale(userTransform);
    if (outsideBand(scale.width(), 0.95, 1.05) || outsideBand(scale.height(), 0.95, 1.05))
        events << QStringLiteral("Crop");
    const QPointF move = KRAffineTransformGetTranslation(userTransform);
    // A move of (4.9, -5) adds nothing, while (5, 0) adds Swipe, since one axis outside the band
    // is enough.
    if (outsideBand(move.x(), -5, 5) || outsideBand(move.y(), -5, 5))
        events << QStringLiteral("Swipe");
    const qreal angle = KRAffineTransformGetRotationAngle(userTransform);
    // The bounds are 5 and 355 degrees in radians, both excluded: 3 or 357 degrees adds nothing,
    // 90 degrees adds Rotate.
    if (angle > 0.08726646259971647 && angle < 6.19591884457987)
        events << QStringLiteral("Rotate");
    return events;
}

KRContentPreviewControllerBaseDelegate *KRContentPreviewControllerBase::baseDelegate() const
{
    // Gives null both without a delegate and for one that implements only the plain preview
    // interface, so callers test the result before using the extra callbacks.
    return dynamic_cast<KRContentPreviewControllerBaseDelegate *>(delegate());
}

QString KRContentPreviewControllerBase::printButtonTitle() const
{
    const auto holder = previewHolderController();
    // Without a holder the count is 0, which gives the same plain title as one document. From two
    // on, the title carries the number.
    const int count = holder ? holder->numberOfDocuments() : 0;
    if (count < 2)
        return previewText("cPrint");
    return previewText("cPrintNumber").arg(count);
}

GBPrinter::Ptr KRContentPreviewControllerBase::printer() const
{
    return printersManager().currentPrinter();
}

quint64 KRContentPreviewControllerBase::configurationOptions() const
{
    return configurationOptionsForDocumentInfos(documentInfos());
}

GBPrintInfo::Ptr KRContentPreviewControllerBase::configurationPrintInfo() const
{
    const auto documents = documentInfos();
    if (documents.isEmpty())
        return nullptr;
    for (const auto &document : documents) {
        const KRUTIPtr type = document ? document->UTI() : nullptr;
        // One document that is null, has no type or is not printable withholds the print info for
        // the whole list.
        if (!type || !type->isPrintableUTI())
            return nullptr;
    }
    return printInfo();
}

bool KRContentPreviewControllerBase::isContentValid() const
{
    // Narrows the holder's own answer by m_printEnabled. Code that computes m_printEnabled must
    // ask the base class version, or a false value would keep itself false.
    return KRContentPreviewHolderController::isContentValid() && m_printEnabled;
}

void KRContentPreviewControllerBase::setPrintEnabled(bool enabled)
{
    m_printEnabled = enabled;
}

bool KRContentPreviewControllerBase::isPrintingPhotos() const
{
    // One image among the documents is enough to treat the whole job as photos.
    for (const auto &document : documentInfos()) {
        if (document && document->isImageDocumentInfo())
            return true;
    }
    return false;
}

// Each document must pass in one of two ways: the printer takes its MIME type, or a spool
// generator can convert it with the current print info. Without a printer only the second way
// remains, and an empty list passes.
bool KRContentPreviewControllerBase::canPrintContent() const
{
    const auto current = printer();
    const auto info = printInfo();
    for (const auto &document : documentInfos()) {
        if (!document)
            return false;
        // A type the printer takes directly skips the making of a generator.
        if (current && current->canPrintContentOfMIMEType(document->MIMEType()))
            continue;
        const auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(document);
        if (!generator || !generator->canPerformPrintSpoolGeneration(info))
            return false;
    }
    return true;
}

bool KRContentPreviewControllerBase::isSignedIn() const
{
    return KRSignInCenterBinding::defaultCenter().isAuthorized();
}

bool KRContentPreviewControllerBase::isRegistrationNeeded() const
{
    // The first document that needs external rendering settles the answer: registration is needed
    // exactly when the user is signed out. If none needs it, signing in does not matter.
    const auto info = printInfo();
    for (const auto &document : documentInfos()) {
        const auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(document);
        if (generator && generator->isExternalPrintRenderingRequiredForPrintInfo(info))
            return !isSignedIn();
    }
    return false;
}

bool KRContentPreviewControllerBase::isAllowedNumberOfFilesSelected() const
{
    const auto current = printer();
    if (!current || !GBPrinterKinds::isMSVPrinter(*current))
        return true;
    const quint64 maximum = GBPrinterMSVAdditions::maxJobFileNumber(*current);
    // A maximum of 0 means no limit. With a maximum of 5, five files pass and six do not. Printers
    // of other kinds, or no printer at all, returned true above.
    return maximum == 0 || quint64(documentInfos().size()) <= maximum;
}

bool KRContentPreviewControllerBase::isRenderQualitySelectionSupported() const
{
    const auto current = printer();
    return current && GBPrinterKinds::isMSRPrinter(*current) && isPrintingPhotos();
}

// Gathers the state anew on each call, so a second pass after a disclaimer or quality choice sees
// the current printer, documents and sign-in state rather than those of the first pass.
KRPrintCommandFacts KRContentPreviewControllerBase::printCommandFacts() const
{
    KRPrintCommandFacts facts;
    const auto current = printer();
    facts.publicLocation = current && GBPrinterKinds::isMSVPrinter(*current);
    facts.mobileLocation = current && GBPrinterKinds::isMSRPrinter(*current);
    facts.signedIn = isSignedIn();
    // Read for any printer, but printStep() considers it only when publicLocation is set.
    facts.showDisclaimer = current && GBPrinterMSVAdditions::showDisclaimer(*current);
    facts.contentSupported = canPrintContent();
    facts.registrationNeeded = isRegistrationNeeded();
    facts.filesAllowed = isAllowedNumberOfFilesSelected();
    facts.printingPhotos = isPrintingPhotos();
    facts.renderQualitySelected = m_renderQualitySelected;
    return facts;
}

QString KRContentPreviewControllerBase::coachMarkID() const
{
    const auto holder = previewHolderController();
    return holder ? holder->coachMarkID() : QString();
}

bool KRContentPreviewControllerBase::shouldShowCoachMark() const
{
    return !KRCoachMarkViewController::coachMarkWasShown(coachMarkID());
}

std::shared_ptr<KRAlertController> KRContentPreviewControllerBase::presentedAlertController() const
{
    // The preview does not own the alert, so this is null once the alert has gone away.
    return m_alertController.lock();
}

platform::ui::NavigationController *KRContentPreviewControllerBase::previewNavigationController() const
{
    // The navigation controller this screen sits in comes first; the one given to
    // setNavigationController() is the fallback.
    if (auto *own = navigationController())
        return own;
    return m_navigationController.data();
}

void KRContentPreviewControllerBase::setNavigationController(platform::ui::NavigationController *navigationController)
{
    m_navigationController = navigationController;
}

void KRContentPreviewControllerBase::print()
{
    m_alertController.reset();
    // Each new print command asks for the photo quality again. performPrinting() must not clear
    // this flag, since it is entered again right after the choice.
    m_renderQualitySelected = false;
    const auto current = printer();
    if (current && GBPrinterKinds::isMSVPrinter(*current)) {
        if (!isSignedIn()) {
            showActivationRequiredAlert();
            return;
        }
        if (GBPrinterMSVAdditions::showDisclaimer(*current)) {
            KRGATracker::trackScreen(QStringLiteral("/printing/agreement"));
            // Without a disclaimer screen to agree on, the print does not go on.
            if (auto disclaimer = KRDisclaimerToPrintViewController::disclaimerWithMSVPrinter(current)) {
                // The command pauses here. It continues in
                // disclaimerToPrintViewControllerWantsToPrint() if the user agrees.
                disclaimer->setDelegate(this);
                showDisclaimerViewController(disclaimer);
            }
            return;
        }
    }
    performPrinting();
}

// The second half of the command, also entered from the disclaimer and from the quality sheet.
// Each entry checks everything again, so a change made while one of them was open is taken into
// account.
void KRContentPreviewControllerBase::performPrinting()
{
    m_alertController.reset();
    switch (performPrintingStep(printCommandFacts())) {
    case KRPrintCommandStep::PrintingNotSupportedAlert:
        showPrintingNotSupportedAllert();
        return;
    case KRPrintCommandStep::ActivationRequiredAlert:
        showActivationRequiredAlert();
        return;
    case KRPrintCommandStep::MaxNumberOfFilesExceededAlert:
        showMaxNumberOfFilesExceededAlert();
        return;
    case KRPrintCommandStep::RenderQualitySheet:
        selectRenderQuality();
        return;
    // performPrintingStep() does not return Disclaimer; the case is there to keep the switch
    // complete, and both cases go on to print.
    case KRPrintCommandStep::Disclaimer:
    case KRPrintCommandStep::PrintProgress:
        break;
    }
    const auto info = printInfo();
    if (info) {
        // The printer is taken from the print info, not from the printers manager. If it is of
        // another type than GBPrinter, the cast gives null and the network requirement stays as it
        // is.
        if (const auto infoPrinter = std::dynamic_pointer_cast<GBPrinter>(info->printer());
            infoPrinter && infoPrinter->isInternetConnectionRequired())
            MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(true);
    }
    // The progress screen copies the print info while the holder's placement is in it.
    const auto holder = previewHolderController();
    if (info && holder) {
        // The print info is shared with the preview, so its own transform is put back afterwards.
        // Without that, the placement meant for this one print would stay in the info.
        const QTransform remembered = info->transform();
        info->setTransform(holder->transform());
        showPrintProgress();
        info->setTransform(remembered);
    } else {
        showPrintProgress();
    }
    // Reached only after the checks have passed, so a command stopped by an alert or the quality
    // sheet reports no edits.
    sendPhotoEditAnalytics();
}

void KRContentPreviewControllerBase::sendPhotoEditAnalytics()
{
    const auto documents = documentInfos();
    const auto holder = previewHolderController();
    // Edits are reported for exactly one image document, since the user transform is read from the
    // holder as a whole.
    if (!holder || documents.size() != 1 || !documents.first() || !documents.first()->isImageDocumentInfo())
        return;
    for (const QString &action : photoEditEventsForUserTransform(holder->userTransform()))
        KRGATracker::trackEventWithCategory(kPreviewAnalyticsCategory, action);
}

void KRContentPreviewControllerBase::update()
{
    KRContentPreviewHolderController::update();
    if (auto *toolbar = toolbarController())
        toolbar->updateWithPrinter(printer());
}

void KRContentPreviewControllerBase::showDisclaimerViewController(
    const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer)
{
    // Keeps a reference for as long as the disclaimer is open;
    // dismissDisclaimerViewControllerIsCancelled() gives it up.
    m_disclaimerViewController = disclaimer;
}

void KRContentPreviewControllerBase::dismissDisclaimerViewControllerIsCancelled(bool)
{
    // The delegate is cleared before the reference is dropped, because another owner may keep the
    // screen alive and it could still report back.
    if (m_disclaimerViewController)
        m_disclaimerViewController->setDelegate(nullptr);
    m_disclaimerViewController.reset();
}

void KRContentPreviewControllerBase::willBeDismissed()
{
    // Closing the preview while the disclaimer is open counts as cancelling it, and nothing is
    // printed.
    if (m_disclaimerViewController)
        dismissDisclaimerViewControllerIsCancelled(true);
}

void KRContentPreviewControllerBase::notifyWillShowController(const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (auto *owner = baseDelegate())
        owner->contentPreviewControllerWillShowController(this, controller);
}

void KRContentPreviewControllerBase::notifyShouldClose()
{
    if (auto *owner = delegate())
        owner->contentPreviewControllerShouldClose(this);
}

void KRContentPreviewControllerBase::notifyShouldEnableLeftBarButtonItem(bool enable)
{
    if (auto *owner = baseDelegate())
        owner->contentPreviewControllerShouldEnableLeftBarButtonItem(this, enable);
}

void KRContentPreviewControllerBase::presentAlertController(const std::shared_ptr<KRAlertController> &alert)
{
    m_alertController = alert;
    // An action sheet is presented in this controller, while a plain alert is given no presenter.
    alert->presentInViewController(alert->style() == KRAlertController::ActionSheetStyle ? this : nullptr, true);
}

void KRContentPreviewControllerBase::showPrintingNotSupportedAllert()
{
    const auto current = printer();
    if (current && GBPrinterKinds::isMSRPrinter(*current))
        KRGATracker::trackScreen(QStringLiteral("/preview/error-preview-msv-not-support"));
    // The alert also works without a current printer; the name in its text is then empty.
    const QString name = current ? current->humanReadableName() : QString();
    auto alert = KRAlertController::alertControllerWithTitle(previewText("cMSVDoesntSupportFileTypeTitile"),
        previewText("cServiceDoesNotSupport").arg(name), KRAlertController::AlertViewStyle);
    alert->setCancelWithTitle(previewText("cDismiss"));
    presentAlertController(alert);
}

void KRContentPreviewControllerBase::showMaxNumberOfFilesExceededAlert()
{
    const auto current = printer();
    if (current && GBPrinterKinds::isMSRPrinter(*current))
        KRGATracker::trackScreen(QStringLiteral("/preview/error-preview-msv-max-files"));
    const QString name = current ? current->humanReadableName() : QString();
    // The limit is read again for the text, from the same source isAllowedNumberOfFilesSelected()
    // checks against.
    const quint64 maximum = current ? GBPrinterMSVAdditions::maxJobFileNumber(*current) : 0;
    auto alert = KRAlertController::alertControllerWithTitle(previewText("cServiceMaxFiles"),
        previewText("cServiceMaxFilesDescription").arg(name).arg(maximum), KRAlertController::AlertViewStyle);
    alert->setCancelWithTitle(previewText("cDismiss"));
    presentAlertController(alert);
}

void KRContentPreviewControllerBase::showActivationRequiredAlert()
{
    KRGATracker::trackScreen(QStringLiteral("/preview/activation-required"));
    const auto current = printer();
    // The alert serves two situations, signing in for a public location and registration for
    // external rendering, and this choice selects the matching text.
    const bool publicLocation = current && GBPrinterKinds::isMSVPrinter(*current);
    auto alert = KRAlertController::alertControllerWithTitle(previewText("cActivationRequired"),
        previewText(publicLocation ? "cActivateForServicePrinting" : "cActivationRequiredForOrvio"),
        KRAlertController::AlertViewStyle);
    alert->setCancelWithTitle(previewText("cCancel"));
    // The action captures nothing of this object, so it can run even after the preview is gone.
    alert->addActionWithTitle(previewText("cActivate"), [](KRAlertController *) {
        if (const auto activation = KRActivationManagerViewController::activationViewController())
            activation->activate();
    });
    presentAlertController(alert);
}

void KRContentPreviewControllerBase::selectRenderQuality()
{
    KRGATracker::trackScreen(QStringLiteral("/preview/sending/resolutions"));
    auto sheet = KRAlertController::alertControllerWithTitle(
        previewText("cChooseResolution"), QString(), KRAlertController::ActionSheetStyle);
    sheet->setCancelWithTitle(previewText("cCancel"));
    // The sheet may outlive the preview. The guard turns null with it, and a late tap then does
    // nothing.
    QPointer<KRContentPreviewControllerBase> guard(this);
    for (const auto &choice : renderQualityChoices()) {
        // The number is copied into the action, so the action does not depend on the loop
        // variable.
        const float quality = choice.quality;
        sheet->addActionWithTitle(previewText(choice.titleKey), [guard, quality](KRAlertController *) {
            if (!guard)
                return;
            if (const auto info = guard->printInfo())
                info->setRenderQuaility(quality);
            // Set before performPrinting() is entered again. Otherwise performPrintingStep() would
            // return RenderQualitySheet once more, and the sheet would reappear after each choice.
            guard->m_renderQualitySelected = true;
            guard->performPrinting();
        });
    }
    presentAlertController(sheet);
}

// The suggestion needs a signed-in user, no earlier showing in this run and no hint on screen.
// Then either an empty printer list or a reachable cell network is enough.
bool KRContentPreviewControllerBase::shouldShowSuggestion() const
{
    if (wasSuggestionShownInThisRun())
        return false;
    // A stored count of 6 still passes; 7 stops the suggestion for good, until the counter is
    // reset.
    if (platform::UserDefaults::standard().integerForKey(PreviewSuggestionCounterKey) > 6)
        return false;
    if (isSuggestionHintVisible())
        return false;
    if (!isSignedIn())
        return false;
    return printersManager().printers().isEmpty()
        || MPNetworkTasksManager::sharedInternetTasksManager().isCellNetworkReachable();
}

quint64 KRContentPreviewControllerBase::suggestionHintCounter()
{
    // A negative stored value reads as 0, as it would otherwise turn into a huge unsigned count.
    return quint64(qMax<qint64>(0, platform::UserDefaults::standard().integerForKey(PreviewSuggestionCounterKey)));
}

void KRContentPreviewControllerBase::setSuggestionHintCounter(quint64 counter)
{
    auto &defaults = platform::UserDefaults::standard();
    // Zero is a full reset: the stored counter goes away and the suggestion may be shown again in
    // this run.
    if (counter == 0) {
        gPreviewSuggestionShownInThisRun = false;
        defaults.removeObjectForKey(PreviewSuggestionCounterKey);
        defaults.synchronize();
        return;
    }
    // Any other value marks the suggestion as shown in this run, even one above
    // MaxSuggestionCount, for which the stored counter keeps its last value.
    gPreviewSuggestionShownInThisRun = true;
    if (counter <= MaxSuggestionCount) {
        defaults.setInteger(qint64(counter), PreviewSuggestionCounterKey);
        defaults.synchronize();
    }
}

bool KRContentPreviewControllerBase::wasSuggestionShownInThisRun()
{
    return gPreviewSuggestionShownInThisRun;
}

KRHintController *KRContentPreviewControllerBase::suggestionHintController()
{
    // Made on first request and kept, so the content size is computed once, from the view's size
    // at that moment.
    if (!m_suggestionHintController) {
        auto content = std::make_shared<KRPreviewSuggestionViewController>(
            previewText("cSuggestion"), previewText("cTurnWifiOnPrinter"));
        // The buttons of the suggestion come back through
        // previewSuggestionViewControllerShouldDismiss() and
        // previewSuggestionViewControllerShouldOpenURL().
        content->setDelegate(this);
        m_suggestionHintController = KRHintController::create(content);
        m_suggestionHintController->setHintBackgrountViewClass(
            KRHintBackgroundViewClass::of<KRiPhonePrintConfigurationTabBarPopoverBackgroundView>());
        m_suggestionHintController->setHintContentSize(
            content->preferredContentSizeForSize(suggestionHintContentSize()));
    }
    return m_suggestionHintController.get();
}

bool KRContentPreviewControllerBase::isSuggestionHintVisible() const
{
    return m_suggestionHintController && m_suggestionHintController->isVisible();
}

void KRContentPreviewControllerBase::showSugestionHintController() { }

QSizeF KRContentPreviewControllerBase::suggestionHintContentSize() const
{
    // Before the view is loaded the result is QSizeF(), an invalid size of -1 by -1. The cast is
    // needed because view() is called from a const method.
    return isViewLoaded() ? const_cast<KRContentPreviewControllerBase *>(this)->view()->bounds().size() : QSizeF();
}

bool KRContentPreviewControllerBase::shouldShowActivationRequiredAlert() const
{
    // Known printers make the reminder unnecessary, whatever the stored setting says.
    if (!printersManager().printers().isEmpty())
        return false;
    const QVariant stored = platform::UserDefaults::standard().objectForKey(ShowActivationRequiredAlertKey);
    // No stored value counts as true, so the alert is due until
    // setShouldShowActivationRequiredAlert(false) has been called.
    return stored.isValid() ? stored.toBool() : true;
}

void KRContentPreviewControllerBase::setShouldShowActivationRequiredAlert(bool show)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBool(show, ShowActivationRequiredAlertKey);
    defaults.synchronize();
}

void KRContentPreviewControllerBase::showCoachMarksIfNeeded()
{
    // The timer has fired when this runs, so its identifier is cleared and not cancelled later.
    m_coachMarkTimer = 0;
    // Keeps to one coach mark at a time and skips an identifier already recorded as shown.
    if (m_coachMarkController || !shouldShowCoachMark())
        return;
    m_coachMarkController = std::make_shared<KRCoachMarkViewController>();
    // Delegate and data source are in place before show(), so the coach mark can ask for its hints
    // and report a dismissal from the start.
    m_coachMarkController->setDelegate(this);
    m_coachMarkController->setDataSource(this);
    m_coachMarkController->show();
    KRGATracker::trackScreen(
        coachMarkID() == ImageCoachMarkID ? QStringLiteral("/preview/photos/coachmark") : QStringLiteral("/preview/coachmark"));
}

void KRContentPreviewControllerBase::didShowCoachMark()
{
    // Recorded under the identifier of the current holder, the same one shouldShowCoachMark()
    // looks up, so photos and other content are remembered separately where their identifiers
    // differ.
    KRCoachMarkViewController::setWasShown(true, coachMarkID());
}

void KRContentPreviewControllerBase::releaseCoachMark()
{
    if (!m_coachMarkController)
        return;
    // The member is emptied first and the local keeps the coach mark alive through dismiss(). With
    // its delegate cleared, this dismissal does not reach coachMarkViewControllerDidDismiss(), so
    // it is not recorded as seen.
    const auto coachMark = std::move(m_coachMarkController);
    m_coachMarkController.reset();
    coachMark->setDelegate(nullptr);
    coachMark->setDataSource(nullptr);
    coachMark->dismiss();
}

std::vector<std::shared_ptr<KRCoachMarkHint>> KRContentPreviewControllerBase::hintsForCoachMarkViewController(
    KRCoachMarkViewController *)
{
    return {};
}

void KRContentPreviewControllerBase::coachMarkViewControllerDidDismiss(KRCoachMarkViewController *, bool byUser)
{
    // The activation alert follows the coach mark only when the user closed it, is signed out and
    // has no printers.
    if (!shouldShowSuggestion() && shouldShowActivationRequiredAlert() && !isSignedIn() && byUser) {
        // Stored before the alert is shown, so the reminder comes up once and not after each coach
        // mark.
        setShouldShowActivationRequiredAlert(false);
        showActivationRequiredAlert();
    }
    if (m_coachMarkController) {
        m_coachMarkController->setDelegate(nullptr);
        m_coachMarkController->setDataSource(nullptr);
        m_coachMarkController.reset();
    }
    // A dismissal by the program, such as one caused by leaving the screen, leaves the coach mark
    // unrecorded, and it can appear again on the next visit.
    if (byUser)
        didShowCoachMark();
}

void KRContentPreviewControllerBase::viewDidLoad()
{
    KRContentPreviewHolderController::viewDidLoad();
    if (auto *toolbar = toolbarController())
        toolbar->setDelegate(this);
    // Counted when the view loads without a current printer, and only while tracking is enabled.
    if (KRGATracker::isTrackingEnabled() && !printersManager().currentPrinter())
        KRGATracker::trackEventWithCategory(QStringLiteral("App"), QStringLiteral("No Printers Found"));
}

void KRContentPreviewControllerBase::viewWillAppear(bool animated)
{
    KRContentPreviewHolderController::viewWillAppear(animated);
    // Runs on each appearance, after the base class and before the toolbar is told.
    setupPreviewHolder();
    if (auto *toolbar = toolbarController())
        toolbar->viewWillAppear(animated);
}

void KRContentPreviewControllerBase::viewDidAppear(bool animated)
{
    KRContentPreviewHolderController::viewDidAppear(animated);
    if (auto *toolbar = toolbarController())
        toolbar->viewDidAppear(animated);
    if (shouldShowSuggestion()) {
        // Counting comes first. It also sets the flag for this run, so a second appearance does
        // not suggest again.
        setSuggestionHintCounter(suggestionHintCounter() + 1);
        showSugestionHintController();
    }
    ApplicationAdditions::setupGANConnectionTypeCustomVariable();
    // The analytics variables are refreshed on each appearance, since the printer may have changed
    // while the preview was covered. The pointer is null without a printer.
    const auto current = printersManager().currentPrinter();
    GBPrinter::setupGANPrintPathCustomVariables(current.get());
    GBPrinter::setupGANPrinterCustomVariables(current.get());
    if (const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager())
        accounts->setupGANCustomVariables();
    if (m_coachMarkController) {
        // A coach mark still present needs only a new layout of its hints.
        m_coachMarkController->layoutHints();
    } else {
        // A pending timer is replaced rather than joined by a second one. The coach mark is
        // started through the scheduler and not within this call.
        platform::Scheduler::current().cancel(m_coachMarkTimer);
        m_coachMarkTimer = platform::Scheduler::current().schedule(
            std::chrono::milliseconds(0), this, [this] { showCoachMarksIfNeeded(); });
    }
}

void KRContentPreviewControllerBase::viewWillDisappear(bool animated)
{
    KRContentPreviewHolderController::viewWillDisappear(animated);
    if (auto *toolbar = toolbarController())
        toolbar->viewWillDisappear(animated);
    // Cancelled before the screen goes away, so the coach mark does not come up over the next one.
    platform::Scheduler::current().cancel(m_coachMarkTimer);
    m_coachMarkTimer = 0;
    if (m_coachMarkController)
        m_coachMarkController->dismiss();
}

void KRContentPreviewControllerBase::viewDidDisappear(bool animated)
{
    KRContentPreviewHolderController::viewDidDisappear(animated);
    if (auto *toolbar = toolbarController())
        toolbar->viewDidDisappear(animated);
}

void KRContentPreviewControllerBase::didMoveToParentViewController(platform::ui::ViewController *parent)
{
    KRContentPreviewHolderController::didMoveToParentViewController(parent);
    // A null parent means the preview has been taken out of its container, so its spool caches are
    // no longer needed. A move to a new parent keeps them.
    if (!parent)
        KRPreviewSpoolCacheKeeper::resetCachesWhenIdle();
}

void KRContentPreviewControllerBase::willRotateToInterfaceOrientation(int orientation, double duration)
{
    KRContentPreviewHolderController::willRotateToInterfaceOrientation(orientation, duration);
    if (m_coachMarkController)
        m_coachMarkController->willRotateToInterfaceOrientation(orientation, duration);
}

void KRContentPreviewControllerBase::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRContentPreviewHolderController::didRotateFromInterfaceOrientation(fromOrientation);
    if (m_coachMarkController)
        m_coachMarkController->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRContentPreviewControllerBase::previewHolderControllerWillLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewHolderController::previewHolderControllerWillLoadContent(holder);
    // Printing stays off while content loads, and m_loadingContent stops an attribute change in
    // the meantime from switching it back on.
    setPrintEnabled(false);
    m_loadingContent = true;
}

void KRContentPreviewControllerBase::previewHolderControllerDidLoadContent(KRPreviewHolderController *holder)
{
    KRContentPreviewHolderController::previewHolderControllerDidLoadContent(holder);
    m_loadingContent = false;
    const auto current = printer();
    // A mobile location keeps the print button on even for content that cannot be printed. The
    // command then ends in PrintingNotSupportedAlert, which gives the user a reason.
    setPrintEnabled(canPrintContent() || (current && GBPrinterKinds::isMSRPrinter(*current)));
}

void KRContentPreviewControllerBase::previewHolderControllerDidFailLoadContent(
    KRPreviewHolderController *holder, const platform::ErrorPtr &error)
{
    KRContentPreviewHolderController::previewHolderControllerDidFailLoadContent(holder, error);
    m_loadingContent = false;
    // After a failed load nothing is printable, even at a mobile location.
    setPrintEnabled(false);
}

void KRContentPreviewControllerBase::previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder)
{
    KRContentPreviewHolderController::previewHolderControllerDidChangeAttributes(holder);
    const auto current = printer();
    // Asks the base class directly, because this class's isContentValid() includes m_printEnabled:
    // once false, it could not become true again here.
    setPrintEnabled(KRContentPreviewHolderController::isContentValid() && !m_loadingContent
        && (canPrintContent() || (current && GBPrinterKinds::isMSRPrinter(*current))));
}

void KRContentPreviewControllerBase::previewHolderControllerDidChangeContent(KRPreviewHolderController *holder)
{
    KRContentPreviewHolderController::previewHolderControllerDidChangeContent(holder);
    // Can only switch printing off, when the last document has been removed. Switching it on is
    // left to the load and attribute callbacks.
    if (m_printEnabled && holder && holder->numberOfDocuments() < 1)
        setPrintEnabled(false);
}

void KRContentPreviewControllerBase::previewHolderControllerShouldUpdateCoachmark(KRPreviewHolderController *holder)
{
    KRContentPreviewHolderController::previewHolderControllerShouldUpdateCoachmark(holder);
    shouldUpdateCoachMark();
}

void KRContentPreviewControllerBase::disclaimerToPrintViewControllerShouldCancel(KRDisclaimerToPrintViewController *)
{
    dismissDisclaimerViewControllerIsCancelled(true);
}

void KRContentPreviewControllerBase::disclaimerToPrintViewControllerWantsToPrint(
    KRDisclaimerToPrintViewController *disclaimer)
{
    // The printer whose disclaimer was agreed to takes precedence, as the current printer may have
    // changed while the screen was open.
    const auto current = disclaimer && disclaimer->printer() ? disclaimer->printer() : printer();
    if (current) {
        // After agreement the disclaimer stays due only for a printer with a permanent one; for
        // others the next print skips it.
        GBPrinterMSVAdditions::setShowDisclaimer(*current, GBPrinterMSVAdditions::hasPermanentDisclaimer(*current));
        if (const auto info = printInfo())
            current->savePrintInfoAsLastUsed(*info);
    }
    // Closed as not cancelled before printing goes on. performPrinting() does not check the
    // disclaimer, so a permanent one is not shown a second time for the same command.
    dismissDisclaimerViewControllerIsCancelled(false);
    performPrinting();
}

void KRContentPreviewControllerBase::previewSuggestionViewControllerShouldDismiss(KRPreviewSuggestionViewController *)
{
    if (m_suggestionHintController)
        m_suggestionHintController->dismissHintAnimated(true);
}

void KRContentPreviewControllerBase::previewSuggestionViewControllerShouldOpenURL(
    KRPreviewSuggestionViewController *, const QUrl &url)
{
    platform::ui::Application::shared().openURL(url);
}

void KRContentPreviewControllerBase::setPrintProgressController(
    const std::shared_ptr<KRPrintProgressController> &controller)
{
    // The same controller again changes nothing. A replaced one is detached first, so its late
    // reports do not mix with those of the new print.
    if (controller == m_printProgressController)
        return;
    if (m_printProgressController)
        m_printProgressController->setDelegate(nullptr);
    m_printProgressController = controller;
    if (controller)
        controller->setDelegate(printProgressDelegate());
}

std::shared_ptr<KRPrintProgressController> KRContentPreviewControllerBase::printProgressControllerMadeBy(
    const PrintProgressMaker &make)
{
    // While a progress controller is held it is returned as it is, so a repeated request does not
    // start a second print. Without a holder or print info there is nothing to print, and the
    // result is null.
    if (m_printProgressController)
        return m_printProgressController;
    const auto holder = previewHolderController();
    const auto info = printInfo();
    if (!holder || !info)
        return nullptr;
    // What prints is this copy: later edits in the preview do not reach the running print.
    const auto copy = info->copyPrintInfo();
    // The user's placement goes into the copy alone, so the shared print info needs no restoring
    // here.
    copy->setTransform(holder->transform());
    QList<KRDocumentInfoBindingPtr> documents;
    // The documents come from the holder and not from this controller, so the print follows what
    // the holder has at this moment.
    for (const auto &document : holder->documentInfos())
        documents << document;
    setPrintProgressController(make(documents, copy));
    copy->setContentSource(source());
    return m_printProgressController;
}
