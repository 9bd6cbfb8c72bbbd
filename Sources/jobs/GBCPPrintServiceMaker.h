#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

class GBPrintService;

// A cloud printer's print service by printer ID and e-mail address. The cloud print service
// installs the maker at start-up; until then, and for two empty arguments, there is none.
namespace GBCPPrintServiceMaker {
using Maker = std::function<std::shared_ptr<GBPrintService>(const QString &printerID, const QString &email)>;
void setMaker(Maker maker);
std::shared_ptr<GBPrintService> create(const QString &printerID, const QString &email);
} // namespace GBCPPrintServiceMaker
