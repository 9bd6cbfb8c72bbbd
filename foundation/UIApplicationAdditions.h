#pragma once

#include <QtCore/QString>

// The application class's additions that need no screen.
namespace UIApplicationAdditions {

// Sets analytics custom variable 1 to the kind of Internet connection: "WiFi", "3G" or "NONE".
void setupGANConnectionTypeCustomVariable();

// The connection type as setupGANConnectionTypeCustomVariable() reports it.
QString connectionTypeForFlags(quint32 flags);

} // namespace UIApplicationAdditions
