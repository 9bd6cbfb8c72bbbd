/*
 * Checks the path from raw Bonjour data to the values a print service uses. TXT bytes are decoded
 * into a map, the attribute readers pick single keys out of such a map, and the address functions
 * choose the IPv4 entries from a list of raw socket addresses. The helpers on top build the byte
 * input, so that the tests can be written with readable text.
 */
#include "GBBonjourPrintingExtension.h"
#include "GBBonjourPrintingAttributes.h"
#include "foundation/KRIPv6Address.h"

#include <gtest/gtest.h>

using namespace GBBonjourPrintingExtension;

namespace {

// Puts one length byte before each entry, so no entry may be longer than 255 bytes.
QByteArray txtRecord(std::initializer_list<QByteArray> entries)
{
    QByteArray data;
    for (const QByteArray &entry : entries) {
        data.append(char(entry.size()));
        data.append(entry);
    }
    return data;
}

QByteArray ipv4(const char *literal, quint16 port)
{
    return KRIPAddress::addressWithString(literal, port)->data();
}

QByteArray ipv6(const char *literal, quint16 port)
{
    KRIPv6Address address;
    address.setAddressString(literal);
    address.setPort(port);
    return address.data();
}

} // namespace

TEST(GBBonjourPrintingExtensionTest, DiscoveryInfoHoldsTheValuesThatDecode)
{
    // Eight entries go in and six come out: "flag" has no equals sign, and in "bad" the lead byte
    // c3 is followed by "(", which is not valid UTF-8.
    const QByteArray txt = txtRecord({ "txtvers=1", "rp=raw", "ty=NQ Corin 2200dn", "note=Floor 2 \xc3\xa9tage",
        "empty=", "flag", "bad=\xc3(", "Product=(NQ Corin 2200dn)" });
    const QVariantMap info = bonjourDiscoveryInfo(txt);
    EXPECT_EQ(info.value("rp"), "raw");
    EXPECT_EQ(info.value("note"), QString::fromUtf8("Floor 2 étage"));
    EXPECT_EQ(info.value("empty"), "");
    // A key with nothing after the equals sign gives an empty but non-null string, which keeps it
    // apart from an absent key.
    EXPECT_FALSE(info.value("empty").toString().isNull());
    EXPECT_FALSE(info.contains("flag"));
    EXPECT_FALSE(info.contains("bad"));
    EXPECT_EQ(info.value("Product"), "(NQ Corin 2200dn)");
    EXPECT_FALSE(info.contains("product"));
    EXPECT_EQ(info.size(), 6);

    EXPECT_FALSE(TXTRecordDictionary({}));
    EXPECT_TRUE(bonjourDiscoveryInfo({}).isEmpty());
    // The length byte announces nine bytes but only two follow.
    EXPECT_TRUE(bonjourDiscoveryInfo(QByteArray("\x09rp", 3)).isEmpty()); // malformed

    const QVariantMap raw { { "s", "text" }, { "n", 5 } };
    EXPECT_EQ(stringFromTXTRecord(raw, "s"), "text");
    // A value of another type is not converted to text; it reads like an absent key.
    EXPECT_TRUE(stringFromTXTRecord(raw, "n").isNull());
    EXPECT_TRUE(stringFromTXTRecord(raw, "absent").isNull());
}

TEST(GBBonjourPrintingExtensionTest, AttributesReadTheirKeys)
{
    using namespace GBBonjourPrintingAttributes;
    const QVariantMap info { { "rp", "raw" }, { "note", "Office" }, { "ty", "NQ Corin 2200dn" },
        { "product", "(NQ Corin 2200dn)" }, { "pdl", "application/pdf, image/jpeg,application/PCLm" },
        { "adminurl", "http://printer.local/admin" } };
    EXPECT_EQ(printerQueueName(info), "raw");
    EXPECT_EQ(printerLocationNote(info), "Office");
    EXPECT_EQ(printerMakeAndModelDescription(info), "NQ Corin 2200dn");
    EXPECT_EQ(printerPPDProduct(info), "(NQ Corin 2200dn)");
    // The list is split at the commas and nothing is trimmed, so the space before image/jpeg stays
    // in the second item.
    EXPECT_EQ(printerPDLMIMETypes(info), (QStringList { "application/pdf", " image/jpeg", "application/PCLm" }));
    EXPECT_EQ(printerConfigurationURL(info), QUrl("http://printer.local/admin"));

    EXPECT_TRUE(printerQueueName({}).isNull());
    // Without the key there is no list at all, rather than an empty one.
    EXPECT_FALSE(printerPDLMIMETypes({}));
    EXPECT_FALSE(printerConfigurationURL({}).isValid());
    EXPECT_FALSE(printerConfigurationURL({ { "adminurl", "http://printer local/a b" } }).isValid());
    EXPECT_FALSE(printerConfigurationURL({ { "adminurl", "" } }).isValid());
}

TEST(GBBonjourPrintingExtensionTest, AddressesOfTheService)
{
    // An IPv6 address comes first and a two-byte fragment sits in the middle. Both are passed
    // over, the IPv4 entries keep their order, and the functions that return one address take the
    // first of them.
    const QList<QByteArray> addresses { ipv6("fe80::1", 9100), ipv4("192.168.1.20", 9100), QByteArray("\x10\x02", 2),
        ipv4("10.0.0.7", 631) };
    const auto values = IPAddresses(addresses);
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0]->hostStringWithPort(), "192.168.1.20:9100");
    EXPECT_EQ(values[1]->hostStringWithPort(), "10.0.0.7:631");
    EXPECT_EQ(IPAddress(addresses)->addressString(), "192.168.1.20");
    EXPECT_EQ(IPv4Address(addresses), "192.168.1.20");
    EXPECT_EQ(IPv4AddressWithPort(addresses), "192.168.1.20:9100");

    const QList<QByteArray> onlyIPv6 { ipv6("fe80::1", 9100), ipv6("2001:db8::2", 80) };
    EXPECT_TRUE(IPAddresses(onlyIPv6).isEmpty());
    EXPECT_EQ(IPAddress(onlyIPv6), nullptr);
    EXPECT_TRUE(IPv4Address(onlyIPv6).isNull());
    EXPECT_TRUE(IPv4AddressWithPort({}).isNull());
}
