#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtGui/QImage>

// What every printer view shows of a printer beside its names.
namespace GBPrinterAdditions {

// The status dot: "Bubble_grey" unavailable, "Bubble_green" ready, else "Bubble_red".
QString statusImageNameForPrinter(const GBPrinter &printer);
QImage statusImageForPrinter(const GBPrinter &printer);

} // namespace GBPrinterAdditions
