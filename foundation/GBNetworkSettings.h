#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// Facts about the device's network.
class GBNetworkSettings
{
public:
    // The proxies the system configures for web traffic: "HTTPEnable", "HTTPProxy", "HTTPPort",
    // "HTTPSEnable", "HTTPSProxy", "HTTPSPort" (the enable flags 0 or 1).
    static QVariantMap systemProxySettings();
    // The first IPv4 address among the interfaces, in the system's order, that is not
    // 127.0.0.1; null when there is none.
    static QString systemIPAddress();
    // Whether the Internet in general is reachable without first making a connection.
    static bool isConnectedToTheNetwork();
};
