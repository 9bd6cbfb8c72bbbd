#pragma once

class GBPrintService;

// Tray-state operations of a print service. A print service reads no trays itself (the state
// check uses the tray-state loader), so both do nothing and nothing is ever answered.
namespace GBTrayStateExtension {
void obtainTrayState(GBPrintService &service);
void cancelObtainingTrayState(GBPrintService &service);
} // namespace GBTrayStateExtension
