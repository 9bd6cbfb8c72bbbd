/*
 * Gives both tray-state operations empty bodies that ignore their service.
 */
#include "GBTrayStateExtension.h"

namespace GBTrayStateExtension {

void obtainTrayState(GBPrintService &) { }

void cancelObtainingTrayState(GBPrintService &) { }

} // namespace GBTrayStateExtension
