#pragma once

#include "KRIPAddress.h"

// An IPv6 endpoint; its bytes are always 28 bytes of family 30.
class KRIPv6Address : public KRIPAddress
{
public:
    // "::", port 0, scope ID 0.
    KRIPv6Address();
    // The address of an IPv6 literal (no brackets, no zone) with a port, scope ID 0; null for
    // text that is no IPv6 literal.
    static std::shared_ptr<KRIPv6Address> createWithString(const QString &string, quint64 port);
    // Null unless the bytes are IPv6 socket address data.
    static std::shared_ptr<KRIPv6Address> createWithData(const QByteArray &data);
    // Null unless the archive holds IPv6 socket address data under "data".
    static std::shared_ptr<KRIPv6Address> decode(platform::KeyedUnarchiver &coder);

    // The standard text form of a 16-byte IPv6 address; empty for other lengths.
    static QString addressStringFromIPv6Address(const QByteArray &address);

    quint64 port() const override { return portBytes(); }
    void setPort(quint64 port) override { setPortBytes(port); }
    QString addressString() const override;
    void setAddressString(const QString &string) override;
    // Without brackets.
    QString addressStringWithPort() const override;
    // A link-local (fe80) address carries its scope ID in its second group: fe80::1 with scope
    // ID 4 reads fe80:4::1.
    QString addressStringWithScopeID() const;
    QString hostString() const override;
    QString hostStringWithPort() const override;

    bool isIPv6Address() const override { return true; }
    std::shared_ptr<KRIPAddress> copy() const override;
    QString archiveClassName() const override { return QStringLiteral("KRIPv6Address"); }

private:
    explicit KRIPv6Address(const QByteArray &data);
    quint32 scopeID() const;
};
