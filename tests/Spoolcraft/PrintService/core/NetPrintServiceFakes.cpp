/*
 * Registers TestNetPrintService for its Bonjour type while static objects are initialised, and
 * offers a function through which a test can confirm that this has happened.
 */
#include "NetPrintServiceFakes.h"

namespace {
const bool registeredNetPrintServiceFakes = [] {
    KRNetPrintService::registerNetPrintServiceClass(
        { QStringLiteral("TestNetPrintService"), QStringLiteral("_pdl-datastream._tcp."),
            [](const KRNetPrintService::NetServicePtr &netService) -> KRNetPrintService::Ptr {
                return std::make_shared<TestNetPrintService>(netService);
            } });
    return true;
}();
} // namespace

bool testNetPrintServiceRegistered()
{
    return registeredNetPrintServiceFakes;
}
