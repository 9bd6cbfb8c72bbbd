#pragma once

#include "KRPrintJobHistoryInfoViewController.h"

#include "Sources/ui/KRContainerViewController.h"

class KRPrintJobHistoryHolderController;

// Told when the user is done with a holder; the delegate closes it.
class KRPrintJobHistoryHolderControllerDelegate
{
public:
    virtual ~KRPrintJobHistoryHolderControllerDelegate() = default;
    // Not implemented by default: the holder then stays open.
    virtual std::optional<bool> printJobHistoryHolderControllertDidFinish(KRPrintJobHistoryHolderController *holder)
    {
        Q_UNUSED(holder);
        return std::nullopt;
    }
};

// Shows the detail screen of one job history record full size under a "Done" button, without its
// cancel and remove buttons; the progress screens open it after a job with a release code. The
// phone form goes into a navigation controller; it never closes itself.
class KRPrintJobHistoryHolderController : public KRContainerViewController
{
    Q_OBJECT

public:
    explicit KRPrintJobHistoryHolderController(const KRPrintJobHistoryJobPtr &job);
    ~KRPrintJobHistoryHolderController() override;

    // Null when no detail screen is registered for the record's class.
    const KRPrintJobHistoryInfoViewController::Ptr &historyViewController() const { return m_historyViewController; }
    KRPrintJobHistoryHolderControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintJobHistoryHolderControllerDelegate *delegate) { m_delegate = delegate; }

    QString title() const;
    void viewDidLoad() override;
    void done();

protected:
    std::shared_ptr<platform::ui::BarButtonItem> makeDoneItem();

private:
    KRPrintJobHistoryInfoViewController::Ptr m_historyViewController;
    KRPrintJobHistoryHolderControllerDelegate *m_delegate = nullptr;
};
