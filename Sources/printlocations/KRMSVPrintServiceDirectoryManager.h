#pragma once

#include "KRMSVPrintServiceDirectory.h"

// Remembers, in the user defaults, the directories whose disclaimer the user dismissed for good.
namespace KRMSVPrintServiceDirectoryManager {

inline const QString DirectoriesWithoutDisclaimerKey = QStringLiteral("print-service-directories-without-disclaimer");

// False once the directory was saved; true otherwise, also when nothing is stored.
bool showDisclaimerForMSVPrintServiceDirectory(const KRMSVPrintServiceDirectory &directory);
// Adds the directory's ID once and writes through at once; a directory without an ID is ignored.
void saveDirectoryWithoutDisclaimer(const KRMSVPrintServiceDirectory &directory);

} // namespace KRMSVPrintServiceDirectoryManager
