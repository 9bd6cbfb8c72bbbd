// The job history makes the cloud print service of a cloud job through the cloud print library.
#include "GBCPPrintService.h"
#include "GBCPPrintServiceFactory.h"

namespace {
const bool cloudJobServiceMakerRegistered = [] {
    GBCPPrintService::setMaker(&GBCPPrintServiceFactory::serviceWithIDAndEmail);
    return true;
}();
} // namespace
