/*
 * Each function looks its hook up afresh in one shared, unlocked table, so a hook installed or
 * replaced later takes effect at the next call; an unset one yields false, 0 or no action.
 */
#include "GBPrinterMSVAdditions.h"

namespace GBPrinterMSVAdditions {

Hooks &hooks()
{
    static Hooks installed;
    return installed;
}

bool showDisclaimer(const GBPrinter &printer)
{
    return hooks().showDisclaimer ? hooks().showDisclaimer(printer) : false;
}

void setShowDisclaimer(GBPrinter &printer, bool show)
{
    if (hooks().setShowDisclaimer)
        hooks().setShowDisclaimer(printer, show);
}

bool hasPermanentDisclaimer(const GBPrinter &printer)
{
    return hooks().hasPermanentDisclaimer ? hooks().hasPermanentDisclaimer(printer) : false;
}

quint64 maxJobFileNumber(const GBPrinter &printer)
{
    return hooks().maxJobFileNumber ? hooks().maxJobFileNumber(printer) : 0;
}

} // namespace GBPrinterMSVAdditions
