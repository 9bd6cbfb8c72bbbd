#pragma once

#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintJobHistoryInfoViewController.h"

#include "GBPrintersManager.h"
#include "KRJobHistoryPrintersManagerBrowsingHandler.h"

// The details of a job sent to a public print location: the location, its distance and
// telephone, the release code, the location's messages and information. The location's printer
// is asked of the printers manager each time the screen is about to appear.
class KRMSVPrintJobHistoryInfoViewController : public KRPrintJobHistoryInfoViewController,
                                               public GBPrintersManagerDelegate,
                                               public KRPrintersManagerDelegateJobHistoryAddition
{
    Q_OBJECT

public:
    explicit KRMSVPrintJobHistoryInfoViewController(const KRPrintJobHistoryJobPtr &job);
    ~KRMSVPrintJobHistoryInfoViewController() override;

    std::shared_ptr<KRMSVPrintJobHistoryJob> MSVJobHistoryJob() const;
    const GBPrinter::Ptr &printer() const { return m_printer; }

    QString removalMessage() const override;
    void updateWithJob(const KRPrintJobHistoryJobPtr &job) override;
    void performCancel() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void printersManagerDidFindPrinterForHistoryJob(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const KRPrintJobHistoryRecordPtr &job) override;

    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;

    void tableViewSectionNeedsShowViewController(
        KRTableViewSection *section, const std::shared_ptr<platform::ui::ViewController> &controller) override;
    void tableViewSectionShouldDismissContentViewController(KRTableViewSection *section, bool animated) override;

    // The analytics screen of the phone, null for an enterprise user.
    QString analyticsScreenName() const;

private:
    GBPrinter::Ptr m_printer;
    bool m_joinedPrintersManager = false;
};
