#pragma once

#include "GBPrinter.h"

#include <functional>

// What the preview's print command asks of a print location: its directory's disclaimer and the
// number of files a job may hold. The print-location subsystem fills the hooks at start-up; until
// then no disclaimer is due and any number of files is allowed. Main thread.
namespace GBPrinterMSVAdditions {

struct Hooks
{
    std::function<bool(const GBPrinter &)> showDisclaimer;
    std::function<void(GBPrinter &, bool)> setShowDisclaimer;
    std::function<bool(const GBPrinter &)> hasPermanentDisclaimer;
    std::function<quint64(const GBPrinter &)> maxJobFileNumber;
};
// Unset members fall back to the defaults.
Hooks &hooks();

// The directory's disclaimer must be shown before printing.
bool showDisclaimer(const GBPrinter &printer);
void setShowDisclaimer(GBPrinter &printer, bool show);
// The directory shows its disclaimer at every print.
bool hasPermanentDisclaimer(const GBPrinter &printer);
// Files allowed in one job; 0 for no limit.
quint64 maxJobFileNumber(const GBPrinter &printer);

} // namespace GBPrinterMSVAdditions
