#include "KRIPv4Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

QByteArray zeroIPv4AddressData()
{
    QByteArray data(KRIPAddress::IPv4DataLength, '\0');
    data[0] = char(KRIPAddress::IPv4DataLength);
    data[1] = char(KRIPAddress::IPv4Family);
    return data;
}

} // namespace

KRIPv4Address::KRIPv4Address()
    : KRIPAddress(zeroIPv4AddressData())
{ }

KRIPv4Address::KRIPv4Address(const QByteArray &data)
    : KRIPAddress(data)
{ }

KRIPv4Address::KRIPv4Address(const QString &string, quint64 port)
    : KRIPAddress(zeroIPv4AddressData())
{
    setPort(port);
    QByteArray bytes = string.toUtf8();
    // The classic conversion answers all ones for text that is no address; so does a NUL inside.
    const in_addr_t address = bytes.contains('\0') ? INADDR_NONE : inet_addr(bytes.constData());
    std::memcpy(m_mutableData.data() + 4, &address, 4);
}

std::shared_ptr<KRIPv4Address> KRIPv4Address::createWithData(const QByteArray &data)
{
    if (!AddressExtension::isIPv4AddressData(data))
        return nullptr;
    // Only family, port and address are read from the bytes: the length byte and the padding are
    // written as the system writes them, so that equal endpoints have equal bytes (replies are
    // matched to requests by them).
    QByteArray canonical = zeroIPv4AddressData();
    std::memcpy(canonical.data() + 2, data.constData() + 2, 6);
    return std::shared_ptr<KRIPv4Address>(new KRIPv4Address(canonical));
}

std::shared_ptr<KRIPv4Address> KRIPv4Address::decode(platform::KeyedUnarchiver &coder)
{
    // Archived bytes get the same length and family test as any other bytes.
    const QVariant data = coder.decodeValue(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QByteArray)
        return nullptr;
    return createWithData(data.toByteArray());
}

QString KRIPv4Address::addressString() const
{
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, m_mutableData.constData() + 4, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

void KRIPv4Address::setAddressString(const QString &string)
{
    const QByteArray bytes = string.toUtf8();
    in_addr address {};
    if (bytes.contains('\0') || inet_pton(AF_INET, bytes.constData(), &address) != 1)
        return;
    std::memcpy(m_mutableData.data() + 4, &address, 4);
}

QString KRIPv4Address::addressStringWithPort() const
{
    return QStringLiteral("%1:%2").arg(addressString()).arg(port());
}

QString KRIPv4Address::hostStringWithPort() const
{
    return QStringLiteral("%1:%2").arg(hostString()).arg(port());
}

std::shared_ptr<KRIPAddress> KRIPv4Address::copy() const
{
    return createWithData(m_mutableData);
}
