/*
 * Registers decode() with the keyed unarchiver at load, so archived print-location services can be
 * rebuilt by class name, and asks the service manager for the current user on each call instead of
 * storing one.
 */
#include "KRMSRPrintService.h"

namespace {
const bool registeredKRMSRPrintServiceArchive = [] {
    platform::KeyedUnarchiver::registerClass(KRMSRPrintService::ArchiveClassName, &KRMSRPrintService::decode);
    return true;
}();
} // namespace

OVUserPtr KRMSRPrintService::user() const
{
    Q_UNUSED(registeredKRMSRPrintServiceArchive);
    return KRMSVServiceManager::MSRUser();
}

std::shared_ptr<platform::Coding> KRMSRPrintService::decode(platform::KeyedUnarchiver &coder)
{
    auto service = std::make_shared<KRMSRPrintService>();
    service->initWithCoder(coder);
    return service;
}
