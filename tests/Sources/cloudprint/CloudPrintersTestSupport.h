#pragma once

#include "CloudPrintClientTestSupport.h"

namespace cloudprinttest {

// The steps the stand-in saw, by name, from its request log: "Printers" (with the query when it
// asks by e-mail), "Printer", "Email", "ProcessingElements", "Status".
inline QStringList printerStepsSince(testsupport::CloudServiceStandIn &standIn, int count)
{
    QStringList steps;
    for (const auto &request : standIn.server().requests().mid(count)) {
        const QByteArray path = request.path();
        if (!path.startsWith(testsupport::CloudServiceStandIn::PrintersPath))
            continue;
        if (path == testsupport::CloudServiceStandIn::PrintersPath)
            steps << (request.target.contains("?emailid=") ? QStringLiteral("Printers?emailid")
                                                           : QStringLiteral("Printers"));
        else if (path.endsWith("/emailaddress/"))
            steps << QStringLiteral("Email");
        else if (path.endsWith("/supportedprocessingelements/"))
            steps << QStringLiteral("ProcessingElements");
        else if (path.endsWith("/status/"))
            steps << QStringLiteral("Status");
        else
            steps << QStringLiteral("Printer");
    }
    return steps;
}

} // namespace cloudprinttest
