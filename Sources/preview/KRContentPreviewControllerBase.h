#pragma once

#include "KRContentPreviewHolderController.h"
#include "KRContentPreviewToolbarController.h"
#include "KRPreviewSuggestionViewController.h"

#include "KRCoachMarkViewController.h"
#include "Sources/printers/KRDisclaimerToPrintViewController.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

#include <array>
#include <functional>
#include <memory>

class KRAlertController;
class KRContentPreviewControllerBase;
class KRHintController;
class KRPrintProgressController;
class KRPrintProgressControllerDelegate;

namespace platform::ui {
class NavigationController;
} // namespace platform::ui

// What the phone and tablet previews tell their owner; every method is optional.
class KRContentPreviewControllerBaseDelegate : public KRContentPreviewHolderControllerDelegate
{
public:
    // The preview is about to push another screen.
    virtual void contentPreviewControllerWillShowController(
        KRContentPreviewController *, const std::shared_ptr<platform::ui::ViewController> &)
    {
    }
    virtual void contentPreviewControllerShouldEnableLeftBarButtonItem(KRContentPreviewController *, bool) { }
};

// The facts the print command decides on, gathered from the printer, the sign-in and the documents.
struct KRPrintCommandFacts
{
    bool publicLocation = false; // the printer is a public print location
    bool mobileLocation = false; // the printer is a mobile print location
    bool signedIn = false;
    bool showDisclaimer = false;
    bool contentSupported = true;
    bool registrationNeeded = false; // a document must be rendered online and nobody is signed in
    bool filesAllowed = true;
    bool printingPhotos = false;
    bool renderQualitySelected = false;
};

// Where the print command stops: a refusal, a question, or the print progress screen.
enum class KRPrintCommandStep {
    ActivationRequiredAlert,
    Disclaimer,
    PrintingNotSupportedAlert,
    MaxNumberOfFilesExceededAlert,
    RenderQualitySheet,
    PrintProgress,
};

// The base of the phone and tablet previews: the print button's state and title, the options
// handed to the print-settings screens, the print command with its checks, refusals and the
// render-size sheet, the print analytics, the one-time coach marks, the Wi-Fi suggestion, the
// sign-in reminder and the print-location disclaimer. The subclasses show the toolbar, the
// print-settings screen and the print progress screen.
class KRContentPreviewControllerBase : public KRContentPreviewHolderController,
                                       public KRContentPreviewToolbarControllerDelegate,
                                       public KRPreviewSuggestionViewControllerDelegate,
                                       public KRDisclaimerToPrintViewControllerDelegate,
                                       public KRCoachMarkViewControllerDelegate,
                                       public KRCoachMarkViewControllerDataSource
{
    Q_OBJECT

public:
    static inline const QString PreviewSuggestionCounterKey = QStringLiteral("PreviewSuggestionCounter");
    static inline const QString ShowActivationRequiredAlertKey
        = QStringLiteral("KRContentPreviewShowActivationRequiredAlert");
    static inline const QString ImageCoachMarkID = QStringLiteral("KRContentPreviewCoachMarkID_image");
    static inline const QString DocumentCoachMarkID = QStringLiteral("KRContentPreviewCoachMarkID_document");
    // The suggestion is shown while the counter is below this.
    static constexpr quint64 MaxSuggestionCount = 7;

    // The render quality each choice of the render-size sheet gives, in the sheet's order.
    struct RenderQualityChoice
    {
        const char *titleKey;
        float quality;
    };
    static const std::array<RenderQualityChoice, 4> &renderQualityChoices();

    KRContentPreviewControllerBase(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRContentPreviewControllerBase() override;

    // Where print() and performPrinting() stop for the facts; PrintProgress goes on to print.
    static KRPrintCommandStep printStep(const KRPrintCommandFacts &facts);
    static KRPrintCommandStep performPrintingStep(const KRPrintCommandFacts &facts);
    // Bits 1 (printable content that is not plain text), 2 and 8 (always) and 4 (one document).
    static quint64 configurationOptionsForDocumentInfos(const QList<KRDocumentInfoPtr> &documentInfos);
    // The "Preview" events a print of one photo placed by the user reports: "Crop", "Swipe", "Rotate".
    static QStringList photoEditEventsForUserTransform(const QTransform &userTransform);

    KRContentPreviewControllerBaseDelegate *baseDelegate() const;

    QString printButtonTitle() const;
    // Always the printers manager's current printer.
    GBPrinter::Ptr printer() const override;
    quint64 configurationOptions() const;
    GBPrintInfo::Ptr configurationPrintInfo() const;
    bool isContentValid() const override;
    bool isPrintEnabled() const { return m_printEnabled; }
    virtual void setPrintEnabled(bool enabled);
    bool isLoadingContent() const { return m_loadingContent; }
    bool isRenderQualitySelected() const { return m_renderQualitySelected; }
    bool isPrintingPhotos() const;
    virtual bool canPrintContent() const;
    virtual bool isRegistrationNeeded() const;
    bool isAllowedNumberOfFilesSelected() const;
    bool isRenderQualitySelectionSupported() const;
    KRPrintCommandFacts printCommandFacts() const;

    virtual KRContentPreviewToolbarController *toolbarController() { return nullptr; }
    virtual std::shared_ptr<KRPrintProgressController> printProgressController() { return nullptr; }
    // The print started from here, once made; the form listens to it.
    std::shared_ptr<KRPrintProgressController> existingPrintProgressController() const { return m_printProgressController; }
    void setPrintProgressController(const std::shared_ptr<KRPrintProgressController> &controller);

    QString coachMarkID() const;
    virtual bool shouldShowCoachMark() const;
    KRCoachMarkViewController *coachMarkController() const { return m_coachMarkController.get(); }
    KRDisclaimerToPrintViewController *disclaimerViewController() const { return m_disclaimerViewController.get(); }
    // The alert or sheet the last print attempt ended in; null when it ended otherwise.
    std::shared_ptr<KRAlertController> presentedAlertController() const;

    // The screen's own navigation controller, else the one set (a screen hosted by another).
    platform::ui::NavigationController *previewNavigationController() const;
    void setNavigationController(platform::ui::NavigationController *navigationController);

    // The print command.
    void print();
    void performPrinting();
    virtual void showPrintProgress() { }
    void update() override;

    virtual void showDisclaimerViewController(const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer);
    virtual void dismissDisclaimerViewControllerIsCancelled(bool cancelled);
    void willBeDismissed() override;

    void notifyWillShowController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void notifyShouldClose();
    void notifyShouldEnableLeftBarButtonItem(bool enable);

    // Refusals and the render-size sheet.
    void showPrintingNotSupportedAllert();
    void showMaxNumberOfFilesExceededAlert();
    void showActivationRequiredAlert();
    void selectRenderQuality();

    // The Wi-Fi suggestion.
    bool shouldShowSuggestion() const;
    static quint64 suggestionHintCounter();
    // Above 0 marks the suggestion shown in this run and stores values up to 7; 0 forgets both.
    static void setSuggestionHintCounter(quint64 counter);
    static bool wasSuggestionShownInThisRun();
    KRHintController *suggestionHintController();
    bool isSuggestionHintVisible() const;
    virtual void showSugestionHintController();
    virtual QSizeF suggestionHintContentSize() const;

    // The sign-in reminder after the coach marks.
    bool shouldShowActivationRequiredAlert() const;
    static void setShouldShowActivationRequiredAlert(bool show);

    // Coach marks.
    virtual void showCoachMarksIfNeeded();
    virtual void didShowCoachMark();
    virtual void shouldUpdateCoachMark() { }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didMoveToParentViewController(platform::ui::ViewController *parent) override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // Holder callbacks.
    void previewHolderControllerWillLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;
    void previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidChangeContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerShouldUpdateCoachmark(KRPreviewHolderController *holder) override;

    // Disclaimer, suggestion and coach-mark callbacks.
    void disclaimerToPrintViewControllerShouldCancel(KRDisclaimerToPrintViewController *disclaimer) override;
    void disclaimerToPrintViewControllerWantsToPrint(KRDisclaimerToPrintViewController *disclaimer) override;
    void previewSuggestionViewControllerShouldDismiss(KRPreviewSuggestionViewController *) override;
    void previewSuggestionViewControllerShouldOpenURL(KRPreviewSuggestionViewController *, const QUrl &url) override;
    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(KRCoachMarkViewController *) override;
    void coachMarkViewControllerDidDismiss(KRCoachMarkViewController *controller, bool byUser) override;

protected:
    void presentAlertController(const std::shared_ptr<KRAlertController> &alert);
    // The form's own progress screen for the documents and a copy of the settings of this moment.
    using PrintProgressMaker = std::function<std::shared_ptr<KRPrintProgressController>(
        const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &)>;
    // The print made once: later edits in the preview do not reach it. None without holder or settings.
    std::shared_ptr<KRPrintProgressController> printProgressControllerMadeBy(const PrintProgressMaker &make);
    // Who hears the print: the form.
    virtual KRPrintProgressControllerDelegate *printProgressDelegate() { return nullptr; }

private:
    void sendPhotoEditAnalytics();
    void releaseCoachMark();
    bool isSignedIn() const;

    bool m_printEnabled = false;
    bool m_loadingContent = false;
    bool m_renderQualitySelected = false;
    std::shared_ptr<KRCoachMarkViewController> m_coachMarkController;
    std::shared_ptr<KRDisclaimerToPrintViewController> m_disclaimerViewController;
    std::shared_ptr<KRHintController> m_suggestionHintController;
    std::weak_ptr<KRAlertController> m_alertController;
    std::shared_ptr<KRPrintProgressController> m_printProgressController;
    QPointer<platform::ui::NavigationController> m_navigationController;
    platform::Scheduler::TimerId m_coachMarkTimer = 0;
};
