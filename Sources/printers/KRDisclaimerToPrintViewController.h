#pragma once

#include "Sources/ui/KRViewController.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <functional>
#include <memory>

class KRDisclaimerToPrintViewController;

// The answer of the user to a print location's disclaimer; optional.
class KRDisclaimerToPrintViewControllerDelegate
{
public:
    virtual ~KRDisclaimerToPrintViewControllerDelegate() = default;
    virtual void disclaimerToPrintViewControllerShouldCancel(KRDisclaimerToPrintViewController *) { }
    virtual void disclaimerToPrintViewControllerWantsToPrint(KRDisclaimerToPrintViewController *) { }
};

// The disclaimer a print location shows before printing, with an agree-and-print button. The
// print-location subsystem registers the screen it makes; until then there is none.
class KRDisclaimerToPrintViewController : public KRViewController
{
    Q_OBJECT

public:
    using Maker = std::function<std::shared_ptr<KRDisclaimerToPrintViewController>(const GBPrinter::Ptr &printer)>;

    // An empty maker unregisters.
    static void setMaker(Maker maker);
    // A new disclaimer screen for the printer; null while none is registered or without a printer.
    static std::shared_ptr<KRDisclaimerToPrintViewController> disclaimerWithMSVPrinter(const GBPrinter::Ptr &printer);

    explicit KRDisclaimerToPrintViewController(const GBPrinter::Ptr &printer);
    ~KRDisclaimerToPrintViewController() override;

    GBPrinter::Ptr printer() const { return m_printer; }
    KRDisclaimerToPrintViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRDisclaimerToPrintViewControllerDelegate *delegate) { m_delegate = delegate; }

    void notifyShouldCancel();
    void notifyWantsToPrint();

private:
    GBPrinter::Ptr m_printer;
    KRDisclaimerToPrintViewControllerDelegate *m_delegate = nullptr;
};
