#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <sys/socket.h>

#include <memory>

// Tests on socket address bytes in the address value's own layout (see KRIPAddress).
namespace AddressExtension {
// Exactly 16 bytes with family byte 2.
bool isIPv4AddressData(const QByteArray &data);
// Exactly 28 bytes with family byte 30.
bool isIPv6AddressData(const QByteArray &data);
} // namespace AddressExtension

// One network endpoint of a printer: an IP address with a port, kept as socket address bytes in a
// fixed layout that is also the archive format, the same on every platform:
//   IPv4, 16 bytes: length 16, family 2, port (network order), address (4 bytes), 8 zero bytes.
//   IPv6, 28 bytes: length 28, family 30, port (network order), flow information (4 bytes),
//                   address (16 bytes), scope ID (4 bytes, host order).
// Conversion to the system's own socket address happens only where a socket is used.
// Equality is identity. The class is abstract: KRIPv4Address and KRIPv6Address read the bytes.
class KRIPAddress : public platform::Coding
{
public:
    static constexpr quint8 IPv4Family = 2;
    static constexpr quint8 IPv6Family = 30;
    static constexpr int IPv4DataLength = 16;
    static constexpr int IPv6DataLength = 28;

    // An IPv4 address for an IPv4 literal, else null (IPv6 literals too).
    static std::shared_ptr<KRIPAddress> addressWithString(const QString &string, quint64 port);
    // An address of either family for an IPv4 or IPv6 literal, else null.
    static std::shared_ptr<KRIPAddress> addressWithIPString(const QString &string, quint64 port);
    // An IPv4 address for IPv4 socket address bytes, else null (IPv6 bytes too).
    static std::shared_ptr<KRIPAddress> addressWithData(const QByteArray &data);
    // Four decimal numbers 0 to 255 separated by dots.
    static bool isIPv4IPAddress(const QString &string);
    // False without a ":", else whether it is an IPv6 literal.
    static bool isIPv6IPAddress(const QString &string);

    // The bytes of a system socket address (AF_INET or AF_INET6) in the layout above; empty for
    // other families or a short structure.
    static QByteArray dataFromSystemSocketAddress(const sockaddr *address, socklen_t length);
    // This address as a system socket address for connect() and sendto(); false when the bytes
    // are not a complete address.
    bool systemSocketAddress(sockaddr_storage *address, socklen_t *length) const;

    ~KRIPAddress() override;

    const QByteArray &data() const { return m_mutableData; }
    // Byte 1 of the socket address (0 when there is none).
    quint8 addressFamily() const;

    virtual quint64 port() const = 0;
    // Only the low 16 bits are stored.
    virtual void setPort(quint64 port) = 0;
    virtual QString addressString() const = 0;
    // Text that does not parse leaves the address unchanged.
    virtual void setAddressString(const QString &string) = 0;
    virtual QString addressStringWithPort() const = 0;
    virtual QString hostString() const = 0;
    virtual QString hostStringWithPort() const = 0;

    virtual bool isIPv4Address() const { return false; }
    virtual bool isIPv6Address() const { return false; }

    // A new address of the same class with a copy of the bytes.
    virtual std::shared_ptr<KRIPAddress> copy() const = 0;
    QString description() const;

    // Archived as one entry, "data", under the concrete class's name.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;

protected:
    explicit KRIPAddress(const QByteArray &data);

    quint16 portBytes() const;
    void setPortBytes(quint64 port);

    QByteArray m_mutableData;
};

using KRIPAddressPtr = std::shared_ptr<KRIPAddress>;
