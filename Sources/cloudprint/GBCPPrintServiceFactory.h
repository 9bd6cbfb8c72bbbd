#pragma once

#include <QtCore/QString>

#include <memory>

class GBPrintService;

// Cloud print services for code that names them only by printer ID and e-mail address.
namespace GBCPPrintServiceFactory {
// Null when both are empty; by e-mail alone when there is no ID.
std::shared_ptr<GBPrintService> serviceWithIDAndEmail(const QString &printerID, const QString &email);
} // namespace GBCPPrintServiceFactory
