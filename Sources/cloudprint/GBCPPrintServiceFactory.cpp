/*
 * Lets callers obtain a cloud print service without including its class.
 */
#include "GBCPPrintServiceFactory.h"

#include "GBCPPrintService.h"

std::shared_ptr<GBPrintService> GBCPPrintServiceFactory::serviceWithIDAndEmail(
    const QString &printerID, const QString &email)
{
    return GBCPPrintService::createWithIDAndEmail(printerID, email);
}
