#pragma once

#include "KRMSVDisclaimersViewController.h"

#include "Sources/printers/KRDisclaimerToPrintViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// Shown before printing to a print location whose directory's disclaimers are due: the
// disclaimers, a notice that they will not be shown again (unless shown at every print) and an
// agree-and-print button that follows the current printer's availability. Main thread.
class KRMSVDisclaimerToPrintViewController : public KRDisclaimerToPrintViewController, public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    explicit KRMSVDisclaimerToPrintViewController(const GBPrinter::Ptr &printer);
    ~KRMSVDisclaimerToPrintViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void cancel() { notifyShouldCancel(); }
    void agreeAndPrint() { notifyWantsToPrint(); }

    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;

    // Shows the notice: the directory does not show its disclaimers at every print.
    static bool showsNotice(const GBPrinter &printer);
    static QString noticeText(const GBPrinter &printer);

    KRMSVDisclaimersViewController *disclaimersViewController() const { return m_disclaimersViewController.get(); }
    platform::ui::Button *printButton() const { return m_printButton; }
    platform::ui::Label *noticeLabel() const { return m_noticeLabel; }

private:
    void leavePrintersManager();

    std::shared_ptr<KRMSVDisclaimersViewController> m_disclaimersViewController;
    platform::ui::Button *m_printButton = nullptr;
    platform::ui::Label *m_noticeLabel = nullptr;
    bool m_listening = false;
};
