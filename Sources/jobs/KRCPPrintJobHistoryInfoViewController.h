#pragma once

#include "KRPrintJobHistoryInfoViewController.h"
#include "MPCPPrintJobHistoryJob.h"

#include "GBPrintersManager.h"
#include "KRJobHistoryPrintersManagerBrowsingHandler.h"

class KRJobStatusSection;
class KRProgressSection;

// The details of a cloud print job: its progress live and the cloud printer it went to, which
// the printers manager looks up each time the screen is about to appear.
class KRCPPrintJobHistoryInfoViewController : public KRPrintJobHistoryInfoViewController,
                                              public GBPrintersManagerDelegate,
                                              public KRPrintersManagerDelegateJobHistoryAddition
{
    Q_OBJECT

public:
    explicit KRCPPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job);
    ~KRCPPrintJobHistoryInfoViewController() override;

    std::shared_ptr<MPCPPrintJobHistoryJob> cloudPrintJobHistoryJob() const;
    void setJob(const KRPrintJobHistoryJobPtr &job) override;

    const GBPrinter::Ptr &printer() const { return m_printer; }
    const std::shared_ptr<KRProgressSection> &progressSection() const { return m_progressSection; }
    const std::shared_ptr<KRJobStatusSection> &jobStatusSection() const { return m_jobStatusSection; }

    // The base step, then the sections.
    void updateWithJob(const KRPrintJobHistoryJobPtr &job) override;
    void performCancel() override;
    void performRemove() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void printersManagerDidStart(GBPrintersManager *manager) override;
    void printersManagerDidStop(GBPrintersManager *manager) override;
    void printersManagerDidFindPrinterForHistoryJob(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const KRPrintJobHistoryRecordPtr &job) override;
    void printersManagerFailedToFindPrinterForHistoryJob(
        GBPrintersManager *manager, const KRPrintJobHistoryRecordPtr &job, const platform::ErrorPtr &error) override;

private:
    void printProgressMessageDidChange();
    void observeJob(bool observe);

    GBPrinter::Ptr m_printer;
    std::shared_ptr<KRProgressSection> m_progressSection;
    std::shared_ptr<KRJobStatusSection> m_jobStatusSection;
    QMetaObject::Connection m_progressConnection;
    // Whether this screen is among the printers manager's delegates.
    bool m_joinedPrintersManager = false;
};
