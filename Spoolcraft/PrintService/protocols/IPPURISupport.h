#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// Print-server addresses and the parts of IPP addresses.
namespace IPPURI_Support {

int defaultIPPPort();

// "ipp://server/resource" when both are given and the result is an IPP address; an IPv6 literal
// server gets its brackets.
std::optional<QUrl> namedServer(const QString &server, const QString &resource);

std::optional<QUrl> localServerURI();
std::optional<QUrl> namedServerURI(const QString &server);
std::optional<QUrl> localServerAdminURI();
std::optional<QUrl> namedServerAdminURI(const QString &server);
std::optional<QUrl> localServerAdminConfURI();
std::optional<QUrl> namedServerAdminConfURI(const QString &server);
std::optional<QUrl> localServerAdminLogURI();
std::optional<QUrl> namedServerAdminLogURI(const QString &server);
std::optional<QUrl> localServerClassesURI();
std::optional<QUrl> namedServerClassesURI(const QString &server);
std::optional<QUrl> localServerNamedClassURI(const QString &className);
std::optional<QUrl> namedServerNamedClassURI(const QString &server, const QString &className);
std::optional<QUrl> localServerJobsURI();
std::optional<QUrl> namedServerJobsURI(const QString &server);
std::optional<QUrl> localServerJobURI(qint64 jobId);
std::optional<QUrl> namedServerJobURI(const QString &server, qint64 jobId);
std::optional<QUrl> localServerPrintersURI();
std::optional<QUrl> namedServerPrintersURI(const QString &server);
std::optional<QUrl> localServerNamedPrinterURI(const QString &printer);
std::optional<QUrl> namedCUPSServerNamedPrinterURI(const QString &server, const QString &printer);
std::optional<QUrl> namedIPPServerNamedPrinterURI(const QString &server, const QString &printer);
std::optional<QUrl> localServerNamedPrinterPPDURI(const QString &printer);
std::optional<QUrl> namedServerNamedPrinterPPDURI(const QString &server, const QString &printer);

bool isIPPURL(const QUrl &url);
bool _isValidJobURI(const QUrl &url);
bool _isValidPrinterURI(const QUrl &url);
std::optional<qint64> jobId(const QUrl &url);
std::optional<QString> printQueueName(const QUrl &url);
// "scheme://host:port/" (or without port); an IPv6 host in brackets.
QUrl hostURL(const QUrl &url);

// A host for an address: an IPv6 literal in brackets, anything else as it stands.
QString hostForURL(const QString &host);

} // namespace IPPURI_Support
