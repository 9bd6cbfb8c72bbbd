/*
 * Turns a printer into a map pin, but just when the print-location services give a usable
 * position; the pin reads its two lines of text from the printer at each call.
 */
#include "KRMSVPrinterMapAnnotation.h"
#include "KRPrintLocationServices.h"

std::shared_ptr<KRMSVPrinterMapAnnotation> KRMSVPrinterMapAnnotation::MSVPrinterMapAnnotationWithPrinter(
    const GBPrinter::Ptr &printer)
{
    if (!printer)
        return nullptr;
    const std::optional<QGeoCoordinate> coordinate = KRPrintLocationServices::shared().coordinateForPrinter(*printer);
    // Just the exact pair 0, 0 counts as unset: latitude 0 with longitude 30 still gets a pin.
    if (!coordinate || !platform::ui::MapGeometry::isValidCoordinate(*coordinate)
        || (coordinate->latitude() == 0 && coordinate->longitude() == 0))
        return nullptr;
    return std::make_shared<KRMSVPrinterMapAnnotation>(printer, *coordinate);
}

// Needs a non-null printer, since title() and subtitle() dereference it unchecked.
KRMSVPrinterMapAnnotation::KRMSVPrinterMapAnnotation(GBPrinter::Ptr printer, const QGeoCoordinate &coordinate)
    : m_printer(std::move(printer))
    , m_coordinate(coordinate)
{ }

QString KRMSVPrinterMapAnnotation::title() const
{
    return m_printer->humanReadableName();
}

QString KRMSVPrinterMapAnnotation::subtitle() const
{
    return m_printer->name();
}
