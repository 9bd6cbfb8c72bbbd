#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/MapView.h"

// A print location on the map, at the position the print-location services know for it.
class KRMSVPrinterMapAnnotation : public platform::ui::MapAnnotation
{
public:
    // None for a printer without a position, or with both latitude and longitude 0.
    static std::shared_ptr<KRMSVPrinterMapAnnotation> MSVPrinterMapAnnotationWithPrinter(const GBPrinter::Ptr &printer);

    KRMSVPrinterMapAnnotation(GBPrinter::Ptr printer, const QGeoCoordinate &coordinate);

    QGeoCoordinate coordinate() const override { return m_coordinate; }
    QString title() const override;
    QString subtitle() const override;
    const GBPrinter::Ptr &printer() const { return m_printer; }

private:
    GBPrinter::Ptr m_printer;
    QGeoCoordinate m_coordinate;
};
