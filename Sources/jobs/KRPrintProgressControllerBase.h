#pragma once

#include "KRCrossPromoManagerBinding.h"
#include "KRPrintJobProcessor.h"
#include "KRPrintProgressController.h"
#include "KRPrintProgressWarningInfo.h"

#include "platform/Scheduler.h"
#include "platform/ui/AlertView.h"

#include <QtCore/QMultiHash>
#include <QtCore/QObject>

#include <chrono>

// The logic every print progress screen shares: it owns the request's job processor, turns its
// callbacks into status, progress, warnings and errors, keeps the request consistent across the
// background, and ends with a result for its delegate. It has no views: the phone and tablet
// screens show what it asks for by overriding the display operations. Main thread only.
class KRPrintProgressControllerBase : public KRPrintProgressController,
                                      public KRPrintJobProcessorDelegate,
                                      public KRCrossPromoManagerBindingDataSource
{
public:
    // The end reported after return from a background stop.
    static constexpr std::chrono::milliseconds BackgroundFailureFinishDelay { 3000 };

    KRPrintProgressControllerBase(
        const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPrintProgressControllerBase() override;

    QString title() const { return m_title; }
    std::shared_ptr<KRPrintJobProcessor> printJobProcessor() const { return m_printJobProcessor; }
    QList<KRDocumentInfoBindingPtr> documentInfos() const;
    bool isPrintingOnlyPhotos() const;

    KRPrintProgressWarningInfoPtr warningInfo() const { return m_warningInfo; }
    QVariantMap errorInfo() const { return m_errorInfo; }
    bool isPrintingCompleted() const { return m_printingCompleted; }
    bool printingIsCanceled() const { return m_printingIsCanceled; }
    bool printJobProcessorDidFailInBackground() const { return m_printJobProcessorDidFailInBackground; }
    KRCrossPromoViewControllerBindingPtr crossPromoController() const { return m_crossPromoController; }
    platform::ui::AlertView *stopJobAlertView() const { return m_stopJobAlertView; }
    platform::ui::AlertView *errorAlertView() const { return m_errorAlertView; }
    platform::ui::AlertView *warningAlertView() const { return m_warningAlertView; }

    using KRPrintProgressController::presentAnimated;
    void presentAnimated(bool animated, std::function<void()> completion = {}) override;
    void presentAnimated(
        bool animated, platform::ui::ViewController *fromController, std::function<void()> completion = {}) override;
    void dismissAnimated(bool animated, std::function<void()> completion = {}) override;
    // The screen is about to show.
    virtual void viewWillAppear(bool animated);

    void start() override;
    void stop() override;
    // Retry: stops a run that has not completed and starts again on the same screen. What the
    // stopped run reports meanwhile is not the end of the request.
    void retry();
    void didResolveWarning() override;
    KRPrintJobHistoryJobPtr historyJobToShow() const override;

    quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManagerBinding *manager) override;

    void notifyWillStart();
    void notifyWillStop();
    void notifyDidFinishSuccessfully(bool success);
    void notifyDidFinishWithResult(const QVariantMap &result);
    // No processor callback reaches the screen afterwards.
    void willBeDissmissed();

    void updateWithJobState(const QVariantMap &state);
    void showWarningWithJobState(const QVariantMap &state);
    void showErrorIfNeededWithTitle(const QString &title, const QString &message, const QString &actionButtonTitle);
    // The screen path with a query describing the printed file.
    QString generateGANURLWithBaseURLString(const QString &base, bool renderingDidFail) const;

    void printJobProcessorWillStart(KRPrintJobProcessor *processor) override;
    void printJobProcessorWillStartDocumentsLoading(KRPrintJobProcessor *processor) override;
    void printJobProcessorWillStartPrinting(KRPrintJobProcessor *processor) override;
    void printJobProcessorDidUpdateState(KRPrintJobProcessor *processor, const QVariantMap &state) override;
    void printJobProcessorDidUpdateStatus(
        KRPrintJobProcessor *processor, const QString &status, std::optional<double> progress) override;
    void printJobProcessorDidFailWithError(KRPrintJobProcessor *processor, const platform::ErrorPtr &error) override;
    void printJobProcessorDidFinish(KRPrintJobProcessor *processor, bool successfully) override;
    void printJobProcessorWillBeSuspended(KRPrintJobProcessor *processor) override;
    void printJobProcessorWillBeRestored(KRPrintJobProcessor *processor) override;

protected:
    // The screens' alerts: dismissable, their buttons answered by the delegate.
    static platform::ui::AlertView *makeAlert(platform::ui::AlertViewDelegate *delegate, const QString &title,
        const QString &message, const QString &cancel, const QString &other);
    // Lets an open alert go: it tells nothing more, and is closed when asked.
    static void detach(QPointer<platform::ui::AlertView> &alert, bool dismiss);

    // The stop confirmation, error and warning alerts of both screens, their buttons answered by
    // the delegate. A warning that comes while the stop confirmation is up waits behind it and is
    // shown when the stop is declined.
    enum class AlertAnswer {
        None,
        StopDeclined,
        StopConfirmed,
        ErrorCancelled,
        ErrorAction,
        WarningCancelled,
        WarningAction
    };
    // Asks whether to stop, once at a time.
    void showStopJobAlert(platform::ui::AlertViewDelegate *delegate);
    // Replaces the stop confirmation and the warning; false when an error is already up.
    bool showErrorAlert(platform::ui::AlertViewDelegate *delegate, const QString &title, const QString &message,
        const QString &actionButtonTitle);
    // Nothing while an error or the same warning is up; another warning is replaced.
    void showWarningAlert(platform::ui::AlertViewDelegate *delegate, const KRPrintProgressWarningInfoPtr &info);
    // Closed as declined, without the answer's handling.
    void hideStopJob() { detach(m_stopJobAlertView, true); }
    void closeWarningAlert();
    void closeErrorAlert() { detach(m_errorAlertView, true); }
    void closeAllAlerts();
    // Which alert was answered and how; the alert is gone afterwards. A declined stop shows the
    // warning that waited behind it.
    AlertAnswer takeAlertAnswer(platform::ui::AlertView *alert, int buttonIndex);

    // Display operations of the screens.
    virtual void updateWithStatus(const QString &status) { Q_UNUSED(status); }
    virtual void updateWithStatus(const QString &status, double progress)
    {
        Q_UNUSED(status);
        Q_UNUSED(progress);
    }
    virtual void showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info) { Q_UNUSED(info); }
    virtual void hideWarning();
    virtual void showErrorWithTitle(const QString &title, const QString &message, const QString &actionButtonTitle)
    {
        Q_UNUSED(title);
        Q_UNUSED(message);
        Q_UNUSED(actionButtonTitle);
    }
    virtual void hideError() { }
    virtual void finishPrinting() { }
    virtual void cancelPrinting();
    virtual void willStartDocumentsLoading() { }
    virtual void willStartPrinting() { }
    virtual void setupCrossPromoController(const KRCrossPromoViewControllerBindingPtr &controller);

    // Whether the application is in the background now.
    virtual bool isApplicationInBackground() const;

    // Delayed calls of this screen, cancelled by key or all at once; none runs after the screen
    // is gone.
    void performAfterDelay(const QString &key, std::chrono::milliseconds delay, std::function<void()> work);
    void cancelDelayedCalls(const QString &key);
    void cancelAllDelayedCalls();
    bool hasDelayedCall(const QString &key) const { return m_delayedCalls.contains(key); }
    // The key of a delayed end with failure; a suspension or an error in the background cancels
    // it, so screens that delay such an end use it.
    static QString delayedFailureFinishKey();

    void setWarningInfo(const KRPrintProgressWarningInfoPtr &info) { m_warningInfo = info; }
    KRCrossPromoManagerBinding *crossPromoManager();

private:
    void trackScreen(const QString &path) const;

    QString m_title;
    std::shared_ptr<KRPrintJobProcessor> m_printJobProcessor;
    KRPrintProgressWarningInfoPtr m_warningInfo;
    QVariantMap m_errorInfo;
    std::unique_ptr<KRCrossPromoManagerBinding> m_crossPromoManager;
    bool m_crossPromoManagerMade = false;
    KRCrossPromoViewControllerBindingPtr m_crossPromoController;
    bool m_printingCompleted = false;
    bool m_printingIsCanceled = false;
    bool m_printJobProcessorDidFailInBackground = false;
    bool m_stoppingForRetry = false;
    QPointer<platform::ui::AlertView> m_stopJobAlertView;
    QPointer<platform::ui::AlertView> m_errorAlertView;
    QPointer<platform::ui::AlertView> m_warningAlertView;
    KRPrintProgressWarningInfoPtr m_waitingWarning;
    QMultiHash<QString, platform::Scheduler::TimerId> m_delayedCalls;
    // Delayed calls run only while this lives.
    QObject m_delayContext;
};
