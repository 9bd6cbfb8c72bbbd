// The job history makes the cloud print service of a cloud job through the cloud print library.
#include "GBCPPrintServiceFactory.h"
#include "GBCPPrintServiceMaker.h"

namespace {
const bool cloudJobServiceMakerRegistered = [] {
    GBCPPrintServiceMaker::setMaker(&GBCPPrintServiceFactory::serviceWithIDAndEmail);
    return true;
}();
} // namespace
