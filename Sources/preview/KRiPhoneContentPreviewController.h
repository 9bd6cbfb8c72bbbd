/*
 * Declares a screen controller that sits between a document preview, a bottom toolbar and a print
 * progress screen, and takes the callbacks of all three itself. The toolbar and progress
 * controllers are held by shared pointer, while views, bar items and the tap recognizer are only
 * watched through QPointer. Single-tap handling, a delayed timer and the full-screen switch share
 * one timer id, and a group of saved fields holds the look of the bars so that it can be put back.
 */
#pragma once

#include "KRContentPreviewControllerBase.h"

#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/printconfig/KRPrintConfigurationViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <chrono>

// A forward declaration is enough here because std::shared_ptr may name an incomplete type. Code
// that creates the object or calls its members needs the full header.
class KRiPhonePrintConfigurationViewController;

namespace platform::ui {
class BarButtonItem;
class View;
} // namespace platform::ui

// The phone preview: the holder between the navigation bar and the printer and print toolbar, the
// print settings and the photo edit screen from the navigation bar, full-screen view on a single
// tap, and a print handed to the phone progress screen on a copy of the print info. It posts the
// start and the end of each print.
class KRiPhoneContentPreviewController : public KRContentPreviewControllerBase,
                                         public KRPrintProgressControllerDelegate,
                                         public KRPrintConfigurationViewControllerDelegate,
                                         public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    // A single tap switches full-screen view after this, unless a second tap comes first.
    static constexpr std::chrono::milliseconds FullScreenToggleDelay { 500 };
    static constexpr qreal FullScreenEditButtonHeight = 42;
    static constexpr qreal FullScreenEditButtonMargin = 16;
    static constexpr qreal SuggestionHintWidth = 280;

    KRiPhoneContentPreviewController(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRiPhoneContentPreviewController() override;

    // The look of this screen.
    static void registerUIBuilder();

    // The pointer is plain, unlike the shared one from printProgressController(), so a caller that
    // keeps it does not extend the toolbar controller's life.
    KRContentPreviewToolbarController *toolbarController() override;
    // Reads as null when no toolbar view has been set and again once that view has been destroyed,
    // so callers must test the result.
    platform::ui::View *toolbar() const { return m_toolbar; }
    // Callers that pass only the view get the change without animation, because animated defaults
    // to false.
    void setToolbar(platform::ui::View *toolbar, bool animated = false);
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden);

    // Made on first use on a copy of the print info.
    std::shared_ptr<KRPrintProgressController> printProgressController() override;
    // Makes this object the receiver of printProgressControllerWillStart() and
    // printProgressControllerDidFinish(). The pointer carries no ownership, so whoever stores it
    // must not use it after this controller is gone.
    KRPrintProgressControllerDelegate *printProgressDelegate() override { return this; }
    // The progress screen of the running print, without making one.
    std::shared_ptr<KRiPhonePrintConfigurationViewController> configurationController() const
    {
        // Null as long as m_configurationController is unset, so test it before use. The returned
        // copy shares ownership and keeps the progress screen alive for as long as the caller
        // holds it.
        return m_configurationController;
    }

    // This getter and the three after it return watched pointers, so each gives null both before
    // its object exists and after that object is destroyed.
    platform::ui::BarButtonItem *settingsItem() const { return m_settingsItem; }
    platform::ui::BarButtonItem *editItem() const { return m_editItem; }
    platform::ui::Button *fullScreenEditButton() const { return m_fullScreenEditButton; }
    platform::ui::TapGestureRecognizer *tapRecognizer() const { return m_tapRecognizer; }
    // Zero stands for no timer. The id therefore has to go back to 0 when the timer fires or is
    // cancelled, or this would go on answering true.
    bool isFullScreenToggleScheduled() const { return m_toggleFullScreenTimer != 0; }
    bool editControllerPresent() const { return m_editControllerPresent; }
    bool isBlockingViewAppear() const { return m_blockingViewAppear; }

    platform::ui::ViewController *mainViewController();
    bool isFullScreenMode() const;
    bool IsEditingEnabled() const;
    int closeButtonSide() const override { return 1; }
    // Rotation is allowed in every state of this screen; supportedInterfaceOrientations() is the
    // separate place to restrict the directions.
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    QSizeF suggestionHintContentSize() const override;
    bool canSwipeBack() const override;

    void setPrintEnabled(bool enabled) override;
    void update() override;
    void updateEditItem();
    void setupToolbar();
    void setupNavigationBar();
    void showPrintProgress() override;
    void showSugestionHintController() override;

    // Bar items and buttons.
    void printSettings();
    void edit();
    void close();
    void pushViewController(const std::shared_ptr<platform::ui::ViewController> &controller);

    void showDisclaimerViewController(const std::shared_ptr<KRDisclaimerToPrintViewController> &disclaimer) override;
    void dismissDisclaimerViewControllerIsCancelled(bool cancelled) override;

    // Full-screen view.
    void handleTap(platform::ui::GestureRecognizer *recognizer);
    // Only one timer id is stored, so a pending timer has to be cancelled before another is set.
    // Overwriting the id would leave the earlier timer running with no way to stop it.
    void setupToggleFullScreenTimer();
    void toggleFullScreen();
    void showFullScreenEditButtonIfNeeded();
    void hideFullScreenEditButtonIfNeeded();
    void applicationDidEnterBackground();

    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override;
    void layoutPreviewHolder() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Toolbar.
    void contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *) override;
    void contentPreviewToolbarControllerRequiresPrinterSelection(KRContentPreviewToolbarController *) override;

    // Print settings screen.
    void printConfigurationViewControllerRequiresAttributesUpdate(KRPrintConfigurationViewController *) override;

    // Print progress screen.
    void printProgressControllerWillStart(KRPrintProgressController *controller) override;
    void printProgressControllerDidFinish(KRPrintProgressController *controller, const QVariantMap &resultInfo) override;

    // Holder callbacks.
    void previewHolderControllerWillLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;
    void previewHolderControllerDidChangeContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDocumentTypeDidChange(
        KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo) override;
    void previewHolderControllerDidChangeAttributes(KRPreviewHolderController *holder) override;
    void previewHolderControllerShouldClose(KRPreviewHolderController *holder) override;
    void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<platform::ui::ViewController> &controller) override;

    // Tap recognizer.
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
        platform::ui::GestureRecognizer *, platform::ui::GestureRecognizer *) override;

    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(KRCoachMarkViewController *) override;
    void shouldUpdateCoachMark() override;

private:
    void installHolderView();
    void refreshConfigurationController();
    bool holderCurrentDocumentIsValid() const;
    void cancelFullScreenTimer();
    // Works from the m_saved fields, so it has meaningful values to put back only after a save;
    // m_didSaveNavigationBar is the flag that can tell the two cases apart.
    void restoreBarsState();

    // Shares ownership of the controller, whereas m_toolbar below only watches a view. Resetting
    // one does not clear the other, so a change of toolbar has to consider both.
    std::shared_ptr<KRContentPreviewToolbarController> m_toolbarController;
    // QPointer does not keep the view alive. It turns null when the view is destroyed, for example
    // along with its parent, instead of being left dangling.
    QPointer<platform::ui::View> m_toolbar;
    bool m_toolbarHidden = false;
    // Unlike the watched views, this screen stays alive until the pointer is reset or this
    // controller is destroyed, provided nobody else holds a copy.
    std::shared_ptr<KRiPhonePrintConfigurationViewController> m_configurationController;
    QPointer<platform::ui::BarButtonItem> m_settingsItem;
    QPointer<platform::ui::BarButtonItem> m_editItem;
    QPointer<platform::ui::Button> m_fullScreenEditButton;
    QPointer<platform::ui::TapGestureRecognizer> m_tapRecognizer;
    // Holds the id of the pending full-screen switch, or 0 when none is scheduled;
    // isFullScreenToggleScheduled() relies on that convention.
    platform::Scheduler::TimerId m_toggleFullScreenTimer = 0;
    bool m_editControllerPresent = false;
    bool m_blockingViewAppear = false;
    // Needed because the int and bool saved below start as 0 and false, which are also possible
    // real settings. Their values alone cannot show whether anything was saved.
    bool m_didSaveNavigationBar = false;
    int m_savedStatusBarStyle = 0;
    bool m_savedNavigationBarTranslucent = false;
    // An empty optional means no colour was recorded, which stays distinct from a recorded colour
    // that happens to be transparent or invalid.
    std::optional<QColor> m_savedWindowColor;
    std::optional<QColor> m_savedNavigationBackground;
};
