/*
 * Splits the tablet's print display between a thin view controller, which receives the platform's
 * view events, and a screen object, which holds the state and the controls. The screen owns the
 * view controller, and the view controller points back without owning. Print events come in
 * through the protected overrides of the base class, while the user's answers come back through
 * the delegate callbacks. Both work on the same flags and view pointers, so a handler has to allow
 * for a step that another one has already begun or ended.
 */
#pragma once

#include "KRPrintJobHistoryHolderController.h"
#include "KRPrintProgressControllerBase.h"
#include "KRPrintProgressHolderController.h"

#include "Sources/settings/KRRateApplicationManager.h"
#include "Sources/ui/KRViewController.h"

#include "KRPrintProgressView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>

// An incomplete type is enough here, as the screen keeps this controller in a shared_ptr, whose
// deleter is fixed where the object is created. Code that calls its methods needs the full header.
class KRiPadPrintJobHistoryHolderController;
class KRiPadPrintProgressController;

// The view of the tablet progress screen; tells the screen its appearance, layout and turns.
class KRiPadPrintProgressViewController : public KRViewController
{
    Q_OBJECT

public:
    explicit KRiPadPrintProgressViewController(KRiPadPrintProgressController *screen);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void willRotateToInterfaceOrientation(int toOrientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int toOrientation, double duration) override;
    // 0x1e is binary 11110: bits 1 to 4 are set and bit 0 is clear.
    unsigned supportedInterfaceOrientations() const override { return 0x1e; }

private:
    // Not owned. The screen holds this object through a shared_ptr, so an owning pointer here
    // would form a cycle and neither would be freed. It must not be followed once the screen is
    // gone.
    KRiPadPrintProgressController *m_screen;
};

// The tablet's print progress screen: an overlay that dims the window and slides a 116-point bar
// up from the bottom with the document, the progress and one action button; warnings, errors and
// the stop request are alerts. At the end it shows the result in the bar, then the job details of
// a release-code job, the promotion redirect or the rate prompt, and slides the bar away.
class KRiPadPrintProgressController : public KRPrintProgressControllerBase,
                                      public platform::ui::AlertViewDelegate,
                                      public KRRateApplicationManagerDelegate,
                                      public KRPrintProgressHolderControllerDelegate,
                                      public KRPrintJobHistoryHolderControllerDelegate
{
public:
    static constexpr qreal ProgressHolderHeight = 116;
    static constexpr double SlideDuration = 0.5;
    static constexpr double DimDuration = 0.2;
    static constexpr QSizeF CrossPromoSize { 480, 260 };
    static constexpr QSizeF JobHistoryPanelSize { 540, 450 };
    static constexpr qreal PanelRaise = 77;
    static constexpr QSizeF ButtonSize { 170, 40 };
    // A chrono duration, unlike the plain double durations above. To pass it to a function that
    // takes seconds as a double, convert it first: 3000 ms becomes 3.0, while the bare count would
    // mean 3000 seconds.
    static constexpr std::chrono::milliseconds EndDelay { 3000 };

    KRiPadPrintProgressController(
        const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRiPadPrintProgressController() override;

    KRiPadPrintProgressViewController *viewController() const { return m_viewController.get(); }
    platform::ui::View *view() const;
    // The view getters read QPointer fields, so they return null before the view is set and again
    // after it is destroyed. Callers should check the result.
    platform::ui::View *progressHolderView() const { return m_progressHolderView; }
    platform::ui::View *crossPromoHolderView() const { return m_crossPromoHolderView; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *documentNameLabel() const { return m_documentNameLabel; }
    platform::ui::ImageView *iconView();
    KRPrintProgressView *printProgressView() const { return m_printProgressView; }
    platform::ui::Button *button() const { return m_button; }
    void setButton(platform::ui::Button *button);
    platform::ui::Button *printInBackgroundButton();
    platform::ui::Button *doneButton();
    platform::ui::Button *stopButton();
    KRPrintProgressHolderController *printProgressHolderController() const
    {
        return m_printProgressHolderController.get();
    }
    // Replacing the holder drops the screen's share of the old one, so a raw pointer taken earlier
    // from the getter may no longer be valid.
    void setPrintProgressHolderController(const std::shared_ptr<KRPrintProgressHolderController> &holder);
    KRiPadPrintJobHistoryHolderController *jobHistoryHolderController() const
    {
        return m_jobHistoryHolderController.get();
    }
    // Starts as false, so false alone does not mean that the print failed; it may still be
    // running.
    bool didFinishSuccessfully() const { return m_didFinishSuccessfully; }
    bool slidingAnimationInProgress() const { return m_slidingAnimationInProgress; }
    bool isRedirectControllerShown() const { return m_redirectControllerShown; }
    bool isPresented() const;

    // Colours and hooks a subclass may change.
    virtual QColor progressHolderViewBackgroundColor() const;
    // While this class's constructor runs, a call to these hooks reaches the version here and not
    // a subclass's. Views that depend on them have to be set up later.
    virtual QColor textColor() const;
    virtual QColor dimmingBackgroundViewColor() const;
    virtual QColor defaultBackgroundViewColor() const;
    virtual bool shouldSlidePrintProgressView() const { return true; }
    virtual platform::ui::ViewController *rootViewController() const;
    // The view's bounds less the status bar from system version 7 on.
    QRectF adjustedContentFrame() const;

    using KRPrintProgressControllerBase::presentAnimated;
    // Without the using line above, these two overrides would hide any other base overloads of the
    // name. The completion is empty by default and must be tested before it is called, since
    // calling an empty std::function throws.
    void presentAnimated(bool animated, std::function<void()> completion = {}) override;
    // With a literal nullptr as second argument this overload is preferred to the one above,
    // because nullptr converts more directly to a pointer than to a std::function.
    void presentAnimated(
        bool animated, platform::ui::ViewController *fromController, std::function<void()> completion = {}) override;
    void dismissAnimated(bool animated, std::function<void()> completion = {}) override;

    void viewDidLoad();
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated);
    void viewDidDisappear(bool animated);
    void willRotateToInterfaceOrientation(int toOrientation, double duration);
    void setupFonts();
    void setupButtonFont();
    void layoutViews();

    void start() override;
    // Asks whether to stop.
    void stop() override;
    void printInBackground();
    void done();

    void showRateApplicationDialogOrFinish();
    void showRateApplicationDialogOrFinishWithTimeout(double seconds);
    void showRedirectController();
    void hideRedirectController();
    void showJobHistoryHolderController();
    void hideJobHistoryHolderController();
    // Slides the bar away, then reports the result.
    void notifyDidFinish();

    // One callback serves the screen's different alerts, so the index means nothing without the
    // alert it came from: the same index can answer a warning or the stop request.
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;
    // The spelling has to match the delegate's declaration exactly; with override, a correction
    // made only here would not compile.
    void rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state) override;
    void printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *holder) override;
    void printProgressHolderControllerWantToClose(KRPrintProgressHolderController *holder) override;
    // Has three outcomes: no value, false and true. Testing the optional itself only tells whether
    // a value is present, so a contained false still tests as true.
    std::optional<bool> printJobHistoryHolderControllertDidFinish(KRPrintJobHistoryHolderController *holder) override;

protected:
    using KRPrintProgressControllerBase::updateWithStatus;
    void updateWithStatus(const QString &status) override;
    void updateWithStatus(const QString &status, double progress) override;
    void showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info) override;
    void hideWarning() override;
    // Three strings of the same type in a row: the compiler will not notice if title, message and
    // button title are swapped.
    void showErrorWithTitle(const QString &title, const QString &message, const QString &actionButtonTitle) override;
    void hideError() override;
    void finishPrinting() override;
    void cancelPrinting() override;
    void willStartDocumentsLoading() override;
    void willStartPrinting() override;
    void setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller) override;

private:
    bool isPortrait() const;
    void layoutPortrait(const QRectF &bar);
    void layoutLandscape(const QRectF &bar);
    // Takes the orientation as a flag, where the layouts above are split into one method for each
    // orientation.
    void layoutResult(const QRectF &bar, bool portrait);
    QRectF centredPanelFrame(const QSizeF &size) const;
    void stopThePrint();
    void showResultInBar(bool statusHidden, const char *messageKey);

    std::shared_ptr<KRiPadPrintProgressViewController> m_viewController;
    // The QPointer fields do not keep their views alive or delete them; they turn null when the
    // view is destroyed elsewhere. The controllers, in contrast, are held by shared_ptr.
    QPointer<platform::ui::View> m_progressHolderView;
    QPointer<platform::ui::View> m_crossPromoHolderView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_documentNameLabel;
    QPointer<platform::ui::ImageView> m_iconView;
    QPointer<KRPrintProgressView> m_printProgressView;
    QPointer<platform::ui::Button> m_button;
    QPointer<platform::ui::Button> m_printInBackgroundButton;
    QPointer<platform::ui::Button> m_doneButton;
    QPointer<platform::ui::Button> m_stopButton;
    std::shared_ptr<KRPrintProgressHolderController> m_printProgressHolderController;
    std::shared_ptr<KRiPadPrintJobHistoryHolderController> m_jobHistoryHolderController;
    bool m_didFinishSuccessfully = false;
    bool m_slidingAnimationInProgress = false;
    bool m_redirectControllerShown = false;
    bool m_printStarted = false;
    // The bar is leaving; the result is reported once.
    bool m_leaving = false;
};
