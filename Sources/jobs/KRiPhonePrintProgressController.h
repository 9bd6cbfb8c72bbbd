#pragma once

#include "KRPrintJobHistoryHolderController.h"
#include "KRPrintProgressControllerBase.h"
#include "KRPrintProgressHolderController.h"

#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

class KRiPhonePrintProgressViewController;
namespace platform::ui {
class ImageView;
class View;
} // namespace platform::ui

// The phone's print progress screen: laid over the presenting screen (a blurred, dimmed picture
// of it), with the promotion panel above and a 132-point panel of bars at the bottom; stopping,
// warnings and errors are asked with alerts. Its views live in a view controller it owns.
class KRiPhonePrintProgressController : public KRPrintProgressControllerBase,
                                        public platform::ui::AlertViewDelegate,
                                        public KRRateApplicationManagerDelegate,
                                        public KRPrintProgressHolderControllerDelegate,
                                        public KRPrintJobHistoryHolderControllerDelegate
{
public:
    static constexpr qreal ProgressHolderHeight = 132;
    static constexpr std::chrono::milliseconds EndDelay { 3000 };

    KRiPhonePrintProgressController(
        const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRiPhonePrintProgressController() override;

    KRiPhonePrintProgressViewController *viewController() const { return m_viewController.get(); }
    platform::ui::View *progressHolder() const;
    KRPrintProgressHolderController *printProgressBar() const { return m_printProgressBar.get(); }
    void setPrintProgressBar(const std::shared_ptr<KRPrintProgressHolderController> &bar);
    bool printJobStarted() const { return m_printJobStarted; }
    // The blurred picture of the presenting screen while presented.
    platform::ui::ImageView *blurImageView() const;
    bool isPresented() const;
    // Presenting waits for the blurred picture, made off the main thread.
    bool isPresentationPending() const { return bool(m_pendingPresentation); }
    // The preview refuses its back-swipe while this screen is up or on its way.
    bool canSwipeBack() const { return !isPresented() && !isPresentationPending(); }

    static QColor dimmingBackgroundViewColor();
    static QColor defaultBackgroundViewColor();

    using KRPrintProgressControllerBase::presentAnimated;
    void presentAnimated(bool animated, std::function<void()> completion = {}) override;
    void presentAnimated(
        bool animated, platform::ui::ViewController *fromController, std::function<void()> completion = {}) override;
    void dismissAnimated(bool animated, std::function<void()> completion = {}) override;
    void viewWillAppear(bool animated) override;

    // Asks whether to stop.
    void stop() override;
    void showJobFinishDialogIfRequired();

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;
    void rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state) override;

    void printProgressHolderControllerWantToStop(KRPrintProgressHolderController *holder) override;
    void printProgressHolderControllerWantBackgroundPrint(KRPrintProgressHolderController *holder) override;
    void printProgressHolderControllerWantToHide(KRPrintProgressHolderController *holder) override;
    void printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *holder) override;
    void printProgressHolderControllerWantToClose(KRPrintProgressHolderController *holder) override;

    // The details of a release-code job, presented in a navigation controller.
    KRPrintJobHistoryHolderController *jobHistoryHolderController() const { return m_jobHistoryHolderController.get(); }
    void presentJobHistoryHolderController();
    std::optional<bool> printJobHistoryHolderControllertDidFinish(KRPrintJobHistoryHolderController *holder) override;

protected:
    using KRPrintProgressControllerBase::updateWithStatus;
    void updateWithStatus(const QString &status) override;
    void updateWithStatus(const QString &status, double progress) override;
    void showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info) override;
    void hideWarning() override;
    void showErrorWithTitle(const QString &title, const QString &message, const QString &actionButtonTitle) override;
    void hideError() override;
    void finishPrinting() override;
    void cancelPrinting() override;
    void willStartDocumentsLoading() override;
    void willStartPrinting() override;
    void setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller) override;

private:
    void endAfterDelay(std::function<void()> end);
    void showCrossPromoPanel();
    void updateCrossPromoPanelVisibility();
    void ratePromptTookOver();
    void setBarButtonsEnabled(bool enabled);
    void presentOver(platform::ui::View *host, const QImage &blurred, bool animated, std::function<void()> completion);

    std::shared_ptr<KRiPhonePrintProgressViewController> m_viewController;
    std::shared_ptr<KRPrintProgressHolderController> m_printProgressBar;
    // An error ended the request (until a retry): the promotion is not shown again.
    bool m_failed = false;
    // The rate prompt took over the end of the print: the promotion stays away from then on.
    bool m_ratePromptShown = false;
    QPointer<platform::ui::ImageView> m_blurImageView;
    QPointer<platform::ui::View> m_dimmedView;
    bool m_printJobStarted = false;
    // Held while the blurred picture is made; dismissing or destroying the screen lets it go,
    // which calls the presentation off.
    struct PendingPresentation
    {
        QPointer<platform::ui::View> host;
        bool animated = false;
        std::function<void()> completion;
    };
    std::shared_ptr<PendingPresentation> m_pendingPresentation;
    std::shared_ptr<KRPrintJobHistoryHolderController> m_jobHistoryHolderController;
};
