#pragma once

// Gives the cloud printer provider of the printing core its activity box and its alert. Runs
// at load; calling it again is harmless.
namespace KRCloudPrinterProviderUI {
void install();
}
