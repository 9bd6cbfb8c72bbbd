#pragma once

#include "OVService.h"
#include "OVUser.h"

#include <QtCore/QString>

// How the SDK turns a user or a service into the base address of its requests.
class HttpConnection
{
public:
    // The user's host name as text, with the enterprise suffix; empty when it has none.
    static QString getUserUrlString(const OVUserPtr &user);
    // Enterprise services live under "gd" below the user's host; an address that already holds
    // "/gd" is left alone.
    static void checkEnterpriseAddress(QString &address, const OVUserPtr &user);
    // The service's own network host (with the scheme of the user's address when it has none),
    // else the user's address; with the enterprise suffix either way.
    static QString getNetworkAddressFromService(const OVServicePtr &service, const OVUserPtr &user);
};
