#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Sources/ui/KRViewController.h"

#include <QtCore/QMarginsF>

#include <QtCore/QSizeF>

class KRMSVPrinterCalloutViewController;

class KRMSVPrinterCalloutViewControllerDelegate
{
public:
    virtual ~KRMSVPrinterCalloutViewControllerDelegate() = default;
    virtual void MSVPrinterCalloutViewControllerDidSelectPrinter(KRMSVPrinterCalloutViewController *) { }
};

// The content of a print location's callout on the map; the print-location subsystem makes it
// (KRPrintLocationServices) and reports the user's choice to print there.
class KRMSVPrinterCalloutViewController : public KRViewController
{
    Q_OBJECT

public:
    explicit KRMSVPrinterCalloutViewController(GBPrinter::Ptr printer)
        : m_printer(std::move(printer))
    { }

    // The callout's size on this device.
    static QSizeF contentSize();

    GBPrinter::Ptr MSVPrinter() const { return m_printer; }
    // Room kept around the callout's content; the device classes answer their own.
    virtual QMarginsF contentInsets() const { return QMarginsF(); }
    KRMSVPrinterCalloutViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRMSVPrinterCalloutViewControllerDelegate *delegate) { m_delegate = delegate; }

protected:
    void notifyDidSelectPrinter()
    {
        if (m_delegate)
            m_delegate->MSVPrinterCalloutViewControllerDidSelectPrinter(this);
    }

private:
    GBPrinter::Ptr m_printer;
    KRMSVPrinterCalloutViewControllerDelegate *m_delegate = nullptr;
};
