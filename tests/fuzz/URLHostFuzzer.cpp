// Printer addresses, host names and URLs come from users (a typed address), from printers (their
// admin page, their job and printer URIs) and from the network (a resolved host). The input holds
// up to three lines: a host or address, a path or resource name, and a URL. Every reader of them
// must stay inside the text and agree with itself when it converts one way and back.
#include "FuzzSupport.h"

#include "IPPURISupport.h"
#include "MPNDXProvider.h"

#include "foundation/GBHTTPRequest.h"
#include "foundation/HostNameStringExtension.h"
#include "foundation/KRIPAddress.h"
#include "foundation/KRIPv4Address.h"
#include "foundation/KRIPv6Address.h"
#include "foundation/URLExtension.h"

#include <sys/socket.h>

namespace {

void urlFuzzAddress(const KRIPAddressPtr &address)
{
    if (!address)
        return;
    (void)address->description();
    (void)address->addressStringWithPort();
    (void)address->hostStringWithPort();
    sockaddr_storage storage;
    socklen_t length = 0;
    if (address->systemSocketAddress(&storage, &length)) {
        // The system's form converts back to the same bytes (the length byte is not read).
        if (KRIPAddress::dataFromSystemSocketAddress(reinterpret_cast<const sockaddr *>(&storage), length).mid(1)
            != address->data().mid(1))
            __builtin_trap();
    }
}

void urlFuzzHost(const QString &host, quint16 port)
{
    using namespace HostNameStringExtension;
    (void)isValidHostName(host);
    (void)isUnicodeHostName(host);
    const QString ascii = unicodeHostNameToPunycode(host);
    if (!ascii.isNull()) {
        // A name that encodes decodes back to itself unless it already held encoded labels.
        const QString back = punycodeHostNameToUnicode(ascii);
        if (!isPunycodeHostName(host) && !back.isNull() && back != host && !host.isEmpty())
            __builtin_trap();
    }
    (void)punycodeHostNameToUnicode(host);

    if (KRIPAddress::isIPv4IPAddress(host))
        urlFuzzAddress(KRIPAddress::addressWithString(host, port));
    if (KRIPAddress::isIPv6IPAddress(host)) {
        QByteArray zero(KRIPAddress::IPv6DataLength, '\0');
        zero[0] = char(KRIPAddress::IPv6DataLength);
        zero[1] = char(KRIPAddress::IPv6Family);
        auto v6 = KRIPv6Address::createWithData(zero);
        if (v6) {
            v6->setAddressString(host);
            v6->setPort(port);
            urlFuzzAddress(v6);
        }
    }
    (void)IPPURI_Support::hostForURL(host);
    if (const auto provider = MPNDXProvider::create(host))
        (void)provider->resourceURLForPath(QStringLiteral("/DevMgmt/DiscoveryTree.xml"));
}

void urlFuzzURL(const QUrl &url, const QUrl &other, const QString &name)
{
    (void)IPPURI_Support::isIPPURL(url);
    (void)IPPURI_Support::jobId(url);
    (void)IPPURI_Support::printQueueName(url);
    (void)IPPURI_Support::hostURL(url);
    (void)MPExtension::isPointingToSameResourceAsURL(url, other);
    (void)MPExtension::isBuildInApplicationURL(url);
    (void)MPExtension::valueOfQueryParameter(url, name);
    (void)MPExtension::URLByAppendingQueryWithParameters(url, { { name, QStringLiteral("1") } });
    if (url.isValid())
        (void)GBHTTPRequest::requestWithURL(url);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString host = lines.value(0);
    const QString resource = lines.value(1);
    const QString address = lines.value(2);
    const quint16 port = size >= 2 ? quint16(data[0] << 8 | data[1]) : 631;

    urlFuzzHost(host, port);
    (void)IPPURI_Support::namedServer(host, resource);
    (void)IPPURI_Support::namedServerNamedPrinterPPDURI(host, resource);
    (void)IPPURI_Support::namedServerJobURI(host, port);
    if (const auto provider = MPNDXProvider::create(QStringLiteral("192.0.2.1")))
        (void)provider->resourceURLForPath(resource);

    const QUrl strict(address, QUrl::StrictMode);
    const QUrl tolerant(address, QUrl::TolerantMode);
    urlFuzzURL(strict, tolerant, resource);
    urlFuzzURL(tolerant, QUrl(resource), host);

    // The raw bytes as socket address data, as a resolver hands it over.
    const QByteArray raw = orviofuzz::bytes(data, size);
    urlFuzzAddress(KRIPAddress::addressWithData(raw));
    urlFuzzAddress(KRIPv6Address::createWithData(raw));
    return 0;
}
