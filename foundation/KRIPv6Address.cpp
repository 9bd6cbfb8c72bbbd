/*
 * Keeps an IPv6 endpoint in the 28-byte layout of KRIPAddress and turns it into text. Objects
 * start from a zeroed template or from bytes that passed the size and family test, and the setters
 * change only port or address bytes, so size and family hold for the object's life. Host strings
 * put the scope ID into link-local addresses; plain address strings leave it out.
 */
#include "KRIPv6Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

QByteArray zeroIPv6AddressData()
{
    QByteArray data(KRIPAddress::IPv6DataLength, '\0');
    data[0] = char(KRIPAddress::IPv6DataLength);
    data[1] = char(KRIPAddress::IPv6Family);
    return data;
}

constexpr int AddressOffset = 8;
constexpr int ScopeIDOffset = 24;

} // namespace

KRIPv6Address::KRIPv6Address()
    : KRIPAddress(zeroIPv6AddressData())
{ }

KRIPv6Address::KRIPv6Address(const QByteArray &data)
    : KRIPAddress(data)
{ }

std::shared_ptr<KRIPv6Address> KRIPv6Address::createWithString(const QString &string, quint64 port)
{
    // setAddressString() ignores text it cannot parse, so without this test bad text would give
    // "::" instead of null.
    if (!isIPv6IPAddress(string))
        return nullptr;
    auto address = std::shared_ptr<KRIPv6Address>(new KRIPv6Address(zeroIPv6AddressData()));
    address->setAddressString(string);
    address->setPort(port);
    return address;
}

std::shared_ptr<KRIPv6Address> KRIPv6Address::createWithData(const QByteArray &data)
{
    if (!AddressExtension::isIPv6AddressData(data))
        return nullptr;
    // The length byte is written as the system writes it, so that equal endpoints have equal bytes.
    QByteArray canonical = data;
    // Flow information and scope ID are kept, so endpoints that differ only in these still have
    // different bytes.
    canonical[0] = char(IPv6DataLength);
    return std::shared_ptr<KRIPv6Address>(new KRIPv6Address(canonical));
}

std::shared_ptr<KRIPv6Address> KRIPv6Address::decode(platform::KeyedUnarchiver &coder)
{
    // Archived bytes get the same length and family test as any other bytes.
    const QVariant data = coder.decodeValue(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QByteArray)
        return nullptr;
    return createWithData(data.toByteArray());
}

QString KRIPv6Address::addressStringFromIPv6Address(const QByteArray &address)
{
    if (address.size() != 16)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, address.constData(), text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

QString KRIPv6Address::addressString() const
{
    return addressStringFromIPv6Address(m_mutableData.mid(AddressOffset, 16));
}

void KRIPv6Address::setAddressString(const QString &string)
{
    const QByteArray bytes = string.toUtf8();
    in6_addr address {};
    if (bytes.contains('\0') || inet_pton(AF_INET6, bytes.constData(), &address) != 1)
        return;
    std::memcpy(m_mutableData.data() + AddressOffset, &address, 16);
}

QString KRIPv6Address::addressStringWithPort() const
{
    // ::1 with port 80 reads ::1:80 here; hostStringWithPort() sets the port apart as [::1]:80.
    return QStringLiteral("%1:%2").arg(addressString()).arg(port());
}

quint32 KRIPv6Address::scopeID() const
{
    quint32 scope = 0;
    // Copied bytewise in host order, as dataFromSystemSocketAddress() stored it, so the offset
    // need not be aligned.
    std::memcpy(&scope, m_mutableData.constData() + ScopeIDOffset, 4);
    return scope;
}

QString KRIPv6Address::addressStringWithScopeID() const
{
    // Works on a copy, so the stored address keeps its own second group.
    QByteArray address = m_mutableData.mid(AddressOffset, 16);
    if (quint8(address[0]) == 0xfe && quint8(address[1]) == 0x80) {
        const quint32 scope = scopeID();
        // Only the low 16 bits of the scope ID fit the group: 258 (0x0102) turns fe80::1 into
        // fe80:102::1. A scope ID of 0 clears the group.
        address[2] = char((scope >> 8) & 0xff);
        address[3] = char(scope & 0xff);
    }
    return addressStringFromIPv6Address(address);
}

QString KRIPv6Address::hostString() const
{
    return QStringLiteral("[%1]").arg(addressStringWithScopeID());
}

QString KRIPv6Address::hostStringWithPort() const
{
    return QStringLiteral("[%1]:%2").arg(addressStringWithScopeID()).arg(port());
}

std::shared_ptr<KRIPAddress> KRIPv6Address::copy() const
{
    return createWithData(m_mutableData);
}
