// The job history makes the cloud print service of a cloud job through the cloud print library,
// and the cloud preview jobs remove their records through the history.
#include "GBCPPrintServiceFactory.h"
#include "GBCPPrintServiceMaker.h"
#include "KRCloudPrintJobHistoryBinding.h"
#include "KRPrintJobHistoryManager.h"

namespace {
const bool cloudJobServiceMakerRegistered = [] {
    GBCPPrintServiceMaker::setMaker(&GBCPPrintServiceFactory::serviceWithIDAndEmail);
    KRCloudPrintJobHistoryBinding::setRemover(
        [](const QString &jobID) { KRPrintJobHistoryManager::defaultManager().removeJobWithID(jobID); });
    return true;
}();
} // namespace
