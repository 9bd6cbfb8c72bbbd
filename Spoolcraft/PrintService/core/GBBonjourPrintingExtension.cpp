/*
 * Turns the TXT record and the resolved socket addresses of a printer's service into plain values.
 * bonjourDiscoveryInfo decodes the record and passes each value through stringFromTXTRecord,
 * dropping those that give null. The address functions work on the raw address bytes and skip
 * entries they cannot use. No state is kept between calls.
 */
#include "GBBonjourPrintingExtension.h"

#include "platform/TXTRecord.h"

#include <QtCore/QStringDecoder>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace GBBonjourPrintingExtension {

std::optional<QVariantMap> TXTRecordDictionary(const QByteArray &TXTRecordData)
{
    if (TXTRecordData.isEmpty())
        return std::nullopt;
    return platform::TXTRecord::dictionaryFromTXTRecordData(TXTRecordData);
}

QString stringFromTXTRecord(const QVariantMap &TXTRecord, const QString &key)
{
    const QVariant value = TXTRecord.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() != QMetaType::QByteArray)
        return {};
    const QByteArray bytes = value.toByteArray();
    // An empty value must not come back as null, or bonjourDiscoveryInfo would drop its key.
    if (bytes.isEmpty())
        return QStringLiteral("");
    // Stateless decoding counts a character cut off at the end as an error instead of holding it
    // back for a next call. hasError has an answer once the text has been decoded, so it is asked
    // afterwards.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString string = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return string;
}

QVariantMap bonjourDiscoveryInfo(const QByteArray &TXTRecordData)
{
    QVariantMap info;
    const auto record = TXTRecordDictionary(TXTRecordData);
    if (!record)
        return info;
    for (auto it = record->constBegin(); it != record->constEnd(); ++it) {
        const QString value = stringFromTXTRecord(*record, it.key());
        if (!value.isNull())
            info.insert(it.key(), value);
    }
    return info;
}

QList<KRIPAddressPtr> IPAddresses(const QList<QByteArray> &addresses)
{
    QList<KRIPAddressPtr> values;
    for (const QByteArray &data : addresses)
        if (auto address = KRIPAddress::addressWithData(data))
            values.append(std::move(address));
    // A stable sort keeps the resolved order within each address family.
    std::stable_sort(values.begin(), values.end(),
        [](const KRIPAddressPtr &a, const KRIPAddressPtr &b) { return a->addressFamily() < b->addressFamily(); });
    return values;
}

KRIPAddressPtr IPAddress(const QList<QByteArray> &addresses)
{
    const auto values = IPAddresses(addresses);
    return values.isEmpty() ? nullptr : values.first();
}

QString IPv4AddressWithAppendedPort(const QList<QByteArray> &addresses, bool appendPort)
{
    for (const QByteArray &data : addresses) {
        if (!AddressExtension::isIPv4AddressData(data))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, data.constData() + 4, text, sizeof text))
            return {};
        const QString address = QString::fromLatin1(text);
        if (!appendPort)
            return address;
        // The port is stored high byte first: 2 and 119 give 2 * 256 + 119 = 631. Without quint8,
        // a byte above 127 could count as negative.
        const int port = quint8(data[2]) << 8 | quint8(data[3]);
        return QStringLiteral("%1:%2").arg(address).arg(port);
    }
    return {};
}

QString IPv4Address(const QList<QByteArray> &addresses)
{
    return IPv4AddressWithAppendedPort(addresses, false);
}

QString IPv4AddressWithPort(const QList<QByteArray> &addresses)
{
    return IPv4AddressWithAppendedPort(addresses, true);
}

} // namespace GBBonjourPrintingExtension
