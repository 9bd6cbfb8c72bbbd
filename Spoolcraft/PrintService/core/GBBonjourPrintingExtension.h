#pragma once

#include "KRIPAddress.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <optional>

// What a printer's Bonjour service tells: its TXT record and its resolved addresses. Each
// operation takes the service's TXT record data and its resolved socket addresses, in the
// KRIPAddress byte layout and in the order the service resolved them.
namespace GBBonjourPrintingExtension {

// The TXT record's raw values by key; nothing when the service has no TXT record data.
std::optional<QVariantMap> TXTRecordDictionary(const QByteArray &TXTRecordData);
// The value as a string: bytes must be valid UTF-8 (empty bytes give the empty string); null for
// an absent key, invalid UTF-8 or a value of another kind.
QString stringFromTXTRecord(const QVariantMap &TXTRecord, const QString &key);
// Every TXT value that decodes to a string, under its key; empty without a TXT record.
QVariantMap bonjourDiscoveryInfo(const QByteArray &TXTRecordData);

// The addresses that make an address value, IPv4 first.
QList<KRIPAddressPtr> IPAddresses(const QList<QByteArray> &addresses);
KRIPAddressPtr IPAddress(const QList<QByteArray> &addresses);
// The first IPv4 address as text, with ":" and the port when asked; null when there is none.
QString IPv4AddressWithAppendedPort(const QList<QByteArray> &addresses, bool appendPort);
QString IPv4Address(const QList<QByteArray> &addresses);
QString IPv4AddressWithPort(const QList<QByteArray> &addresses);

} // namespace GBBonjourPrintingExtension
