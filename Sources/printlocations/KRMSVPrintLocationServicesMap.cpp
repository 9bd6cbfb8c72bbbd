/*
 * Tells the map where a printer lies and which callout to show at what size. A position must be
 * present, finite, in range and not (0, 0); otherwise the result is empty, so callers must test it
 * before placing anything.
 */
#include "KRMSVPrintLocationServices.h"
#include "GBPrinterMSVServiceAdditions.h"
#include "KRiPhoneMSVPrinterCalloutViewController.h"

#include "Sources/printers/KRMSVPrinterCalloutViewController.h"

#include <cmath>

std::optional<QGeoCoordinate> KRMSVPrintLocationServices::coordinateForPrinter(const GBPrinter &printer)
{
    const auto latitude = GBPrinterMSVAdditions::latitude(printer);
    const auto longitude = GBPrinterMSVAdditions::longitude(printer);
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return std::nullopt;
    // (0, 0) is what a service without a position sends.
    if (*latitude == 0 && *longitude == 0)
        return std::nullopt;
    const QGeoCoordinate coordinate(*latitude, *longitude);
    // Turns away out-of-range values such as latitude 91.
    if (!coordinate.isValid())
        return std::nullopt;
    return coordinate;
}

std::shared_ptr<KRMSVPrinterCalloutViewController> KRMSVPrintLocationServices::newPrinterCalloutViewController(
    const GBPrinter::Ptr &printer)
{
    return KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(printer);
}

QSizeF KRMSVPrintLocationServices::calloutContentSize()
{
    return KRiPhoneMSVPrinterCalloutViewController::deviceContentSize();
}
