#pragma once

#include <QtCore/QString>

#include <functional>

// The application class's additions that need no screen.
namespace UIApplicationAdditions {

// Sets analytics custom variable 1 to the kind of Internet connection: "WiFi", "3G" or "NONE".
void setupGANConnectionTypeCustomVariable();

// The connection type as setupGANConnectionTypeCustomVariable() reports it.
QString connectionTypeForFlags(quint32 flags);

// Where the variable goes: the analytics facade installs its setter here at start-up. Until it
// does, nothing is reported.
void setCustomVariableHandler(std::function<void(int index, const QString &value)> handler);

} // namespace UIApplicationAdditions
