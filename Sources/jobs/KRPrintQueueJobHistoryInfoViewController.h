#pragma once

#include "KRPrintJobHistoryInfoViewController.h"
#include "KRPrintQueueJobHistoryJob.h"

#include "GBPrintersManager.h"

class KRProgressSection;

// The details of a job of the application's print queue sent through the raster driver: its
// progress live, its warnings as alerts (go on, retry or cancel) and the printer it goes to.
class KRPrintQueueJobHistoryInfoViewController : public KRPrintJobHistoryInfoViewController,
                                                 public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    explicit KRPrintQueueJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job);
    ~KRPrintQueueJobHistoryInfoViewController() override;

    std::shared_ptr<KRPrintQueueJobHistoryJob> printQueueJobHistoryJob() const;
    void setJob(const KRPrintJobHistoryJobPtr &job) override;

    const std::shared_ptr<KRProgressSection> &progressSection() const { return m_progressSection; }
    bool isObservingWarningState() const { return m_observingWarningState; }
    KRDismissableAlertView *warningAlertView() const;
    using WarningAction = void (KRPrintQueueJobHistoryInfoViewController::*)();
    WarningAction warningAction() const { return m_warningAction; }

    // The base update, then the sections.
    void update() override;
    void checkWarning();
    void showWarningWithState(const QVariantMap &state);
    void hideCurrentAlert() override;
    void continuePrinting();
    void retryPrinting();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alertView, int index) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;

private:
    void printProgressMessageDidChange();
    void observeJob(bool observe);
    void observeWarningState(bool observe);

    std::shared_ptr<KRProgressSection> m_progressSection;
    bool m_observingWarningState = false;
    QPointer<KRDismissableAlertView> m_warningAlertView;
    WarningAction m_warningAction = nullptr;
    QMetaObject::Connection m_progressConnection;
    // Whether this screen is among the printers manager's delegates.
    bool m_joinedPrintersManager = false;
    QMetaObject::Connection m_warningConnection;
};
