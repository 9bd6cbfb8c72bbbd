#pragma once

#include "KRIPAddress.h"

// An IPv4 endpoint; its bytes are always 16 bytes of family 2.
class KRIPv4Address : public KRIPAddress
{
public:
    // 0.0.0.0, port 0.
    KRIPv4Address();
    // The address of a dotted literal; text that is no address gives 255.255.255.255, so callers
    // check it first with isIPv4IPAddress.
    KRIPv4Address(const QString &string, quint64 port);
    // Null unless the bytes are IPv4 socket address data.
    static std::shared_ptr<KRIPv4Address> createWithData(const QByteArray &data);
    // Null unless the archive holds IPv4 socket address data under "data".
    static std::shared_ptr<KRIPv4Address> decode(platform::KeyedUnarchiver &coder);

    quint64 port() const override { return portBytes(); }
    void setPort(quint64 port) override { setPortBytes(port); }
    QString addressString() const override;
    void setAddressString(const QString &string) override;
    QString addressStringWithPort() const override;
    QString hostString() const override { return addressString(); }
    QString hostStringWithPort() const override;

    bool isIPv4Address() const override { return true; }
    std::shared_ptr<KRIPAddress> copy() const override;
    QString archiveClassName() const override { return QStringLiteral("KRIPv4Address"); }

private:
    explicit KRIPv4Address(const QByteArray &data);
};
