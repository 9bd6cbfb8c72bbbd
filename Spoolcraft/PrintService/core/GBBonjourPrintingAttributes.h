#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

// The TXT keys a printer's Bonjour discovery information (a decoded TXT dictionary) is read by.
// Absent keys give null or nothing.
namespace GBBonjourPrintingAttributes {

// "rp"
QString printerQueueName(const QVariantMap &discoveryInfo);
// "note"
QString printerLocationNote(const QVariantMap &discoveryInfo);
// "ty"
QString printerMakeAndModelDescription(const QVariantMap &discoveryInfo);
// "product", often in parentheses
QString printerPPDProduct(const QVariantMap &discoveryInfo);
// "pdl" split at every ",", pieces kept as they are
std::optional<QStringList> printerPDLMIMETypes(const QVariantMap &discoveryInfo);
// "adminurl"; an invalid URL when absent or no valid URL
QUrl printerConfigurationURL(const QVariantMap &discoveryInfo);

} // namespace GBBonjourPrintingAttributes
