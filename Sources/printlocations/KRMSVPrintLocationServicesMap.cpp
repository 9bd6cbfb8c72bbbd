#include "KRMSVPrintLocationServices.h"

#include "Sources/printers/KRMSVPrinterCalloutViewController.h"

std::optional<QGeoCoordinate> KRMSVPrintLocationServices::coordinateForPrinter(const GBPrinter &printer)
{
    return KRPrintLocationServices::coordinateForPrinter(printer);
}

std::shared_ptr<KRMSVPrinterCalloutViewController> KRMSVPrintLocationServices::newPrinterCalloutViewController(
    const GBPrinter::Ptr &printer)
{
    return KRPrintLocationServices::newPrinterCalloutViewController(printer);
}

QSizeF KRMSVPrintLocationServices::calloutContentSize()
{
    return KRPrintLocationServices::calloutContentSize();
}
