/*
 * Converts IP endpoints between text, the fixed byte layout of KRIPAddress and the system's socket
 * address structures. The factories test their input and then leave the building to the IPv4 or
 * IPv6 class. The conversions work on one byte array, whose size and family byte decide how it is
 * read. Family numbers are translated in both directions, because the system's value for AF_INET6
 * differs between platforms (10 on Linux, 30 on macOS).
 */
#include "KRIPAddress.h"

#include "KRIPv4Address.h"
#include "KRIPv6Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace AddressExtension {

bool isIPv4AddressData(const QByteArray &data)
{
    // The size test comes first so that byte 1 exists when it is read; the length byte itself is
    // not tested.
    return data.size() == KRIPAddress::IPv4DataLength && quint8(data[1]) == KRIPAddress::IPv4Family;
}

bool isIPv6AddressData(const QByteArray &data)
{
    return data.size() == KRIPAddress::IPv6DataLength && quint8(data[1]) == KRIPAddress::IPv6Family;
}

} // namespace AddressExtension

namespace {

// Runs during static initialisation, so no set-up call is needed before decoding. The names must
// match archiveClassName(), under which the objects are archived.
const bool registered = [] {
    platform::KeyedUnarchiver::registerClass<KRIPv4Address>(QStringLiteral("KRIPv4Address"));
    platform::KeyedUnarchiver::registerClass<KRIPv6Address>(QStringLiteral("KRIPv6Address"));
    return true;
}();

// The text's bytes for the system's text-to-address conversion; empty when the text holds a NUL,
// which would otherwise cut it short and let a longer text pass.
QByteArray conversionBytes(const QString &string)
{
    const QByteArray bytes = string.toUtf8();
    return bytes.contains('\0') ? QByteArray() : bytes;
}

} // namespace

KRIPAddress::KRIPAddress(const QByteArray &data)
    : m_mutableData(data)
{ }

KRIPAddress::~KRIPAddress() = default;

std::shared_ptr<KRIPAddress> KRIPAddress::addressWithString(const QString &string, quint64 port)
{
    if (!isIPv4IPAddress(string))
        return nullptr;
    return std::make_shared<KRIPv4Address>(string, port);
}

std::shared_ptr<KRIPAddress> KRIPAddress::addressWithIPString(const QString &string, quint64 port)
{
    // The order does not affect the result: an IPv6 literal needs a colon, which a dotted IPv4
    // literal cannot hold.
    if (auto v4 = addressWithString(string, port))
        return v4;
    return KRIPv6Address::createWithString(string, port);
}

std::shared_ptr<KRIPAddress> KRIPAddress::addressWithData(const QByteArray &data)
{
    if (!AddressExtension::isIPv4AddressData(data))
        return nullptr;
    return KRIPv4Address::createWithData(data);
}

bool KRIPAddress::isIPv4IPAddress(const QString &string)
{
    const QByteArray bytes = conversionBytes(string);
    in_addr address {};
    return !bytes.isEmpty() && inet_pton(AF_INET, bytes.constData(), &address) == 1;
}

bool KRIPAddress::isIPv6IPAddress(const QString &string)
{
    if (!string.contains(QLatin1Char(':')))
        return false;
    const QByteArray bytes = conversionBytes(string);
    in6_addr address {};
    return !bytes.isEmpty() && inet_pton(AF_INET6, bytes.constData(), &address) == 1;
}

QByteArray KRIPAddress::dataFromSystemSocketAddress(const sockaddr *address, socklen_t length)
{
    if (!address || length < socklen_t(sizeof(sa_family_t)))
        return {};
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        sockaddr_in in;
        std::memcpy(&in, address, sizeof in);
        QByteArray data(IPv4DataLength, '\0');
        data[0] = char(IPv4DataLength);
        data[1] = char(IPv4Family);
        // The port is already in network order and is copied as it is: 9100 (0x238C) becomes the
        // bytes 0x23, 0x8C. Bytes 8 to 15 stay zero.
        std::memcpy(data.data() + 2, &in.sin_port, 2);
        std::memcpy(data.data() + 4, &in.sin_addr, 4);
        return data;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        sockaddr_in6 in6;
        std::memcpy(&in6, address, sizeof in6);
        QByteArray data(IPv6DataLength, '\0');
        data[0] = char(IPv6DataLength);
        data[1] = char(IPv6Family);
        std::memcpy(data.data() + 2, &in6.sin6_port, 2);
        std::memcpy(data.data() + 4, &in6.sin6_flowinfo, 4);
        std::memcpy(data.data() + 8, &in6.sin6_addr, 16);
        std::memcpy(data.data() + 24, &in6.sin6_scope_id, 4);
        return data;
    }
    return {};
}

bool KRIPAddress::systemSocketAddress(sockaddr_storage *address, socklen_t *length) const
{
    if (!address || !length)
        return false;
    // Cleared before the bytes are tested, so a false result from here on leaves a zeroed
    // structure and an untouched length.
    std::memset(address, 0, sizeof *address);
    if (AddressExtension::isIPv4AddressData(m_mutableData)) {
        sockaddr_in in {};
        in.sin_family = AF_INET;
        std::memcpy(&in.sin_port, m_mutableData.constData() + 2, 2);
        std::memcpy(&in.sin_addr, m_mutableData.constData() + 4, 4);
        std::memcpy(address, &in, sizeof in);
        *length = sizeof in;
        return true;
    }
    if (AddressExtension::isIPv6AddressData(m_mutableData)) {
        sockaddr_in6 in6 {};
        in6.sin6_family = AF_INET6;
        std::memcpy(&in6.sin6_port, m_mutableData.constData() + 2, 2);
        std::memcpy(&in6.sin6_flowinfo, m_mutableData.constData() + 4, 4);
        std::memcpy(&in6.sin6_addr, m_mutableData.constData() + 8, 16);
        std::memcpy(&in6.sin6_scope_id, m_mutableData.constData() + 24, 4);
        std::memcpy(address, &in6, sizeof in6);
        *length = sizeof in6;
        return true;
    }
    return false;
}

quint8 KRIPAddress::addressFamily() const
{
    return m_mutableData.size() > 1 ? quint8(m_mutableData[1]) : 0;
}

quint16 KRIPAddress::portBytes() const
{
    if (m_mutableData.size() < 4)
        return 0;
    // The casts to quint8 keep a byte of 0x80 or more from being sign-extended where char is
    // signed: 0x23, 0x8C gives 0x2300 | 0x8C = 9100.
    return quint16(quint8(m_mutableData[2]) << 8 | quint8(m_mutableData[3]));
}

void KRIPAddress::setPortBytes(quint64 port)
{
    if (m_mutableData.size() < 4)
        return;
    // Higher bits are dropped: 65616 (0x10050) is stored as 0x00, 0x50 and reads back as 80.
    m_mutableData[2] = char((port >> 8) & 0xff);
    m_mutableData[3] = char(port & 0xff);
}

QString KRIPAddress::description() const
{
    // Filling all places in one arg() call keeps inserted text from being searched for further
    // place markers. A family other than 2 is shown as AF_INET6.
    return QStringLiteral("<%1: 0x%2>\nAddress family: %3\nAddress string: %4\nPort: %5\nHost string: %6\n"
                          "Host string with port: %7\n")
        .arg(archiveClassName(), QString::number(quintptr(this), 16),
            addressFamily() == IPv4Family ? QStringLiteral("AF_INET") : QStringLiteral("AF_INET6"), addressString(),
            QString::number(port()), hostString(), hostStringWithPort());
}

void KRIPAddress::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_mutableData, QStringLiteral("data"));
}
