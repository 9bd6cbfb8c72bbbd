/*
 * Checks network endpoints that are held as raw socket address bytes in one fixed layout: 16 bytes
 * with family 2 for IPv4, 28 bytes with family 30 for IPv6. Endpoints are built from text, bytes,
 * archives and system socket addresses, and the tests compare the resulting bytes or text. Input
 * of the wrong length or family gives a null object. The fixed layout differs from the system's
 * own structures where those have other family numbers or no length byte, so conversion in both
 * directions is tested as well.
 */
#include "foundation/KRIPAddress.h"
#include "foundation/KRIPv4Address.h"
#include "foundation/KRIPv6Address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Builds the 28 stored bytes of an IPv6 endpoint by hand, independent of the class under test:
// length, family, port at 2, address at 8 and scope ID at 24. Bytes 4 to 7 stay zero.
QByteArray ipv6Data(const char *literal, quint16 port, quint32 scopeID)
{
    QByteArray data(28, '\0');
    data[0] = 28;
    data[1] = 30;
    // The port is stored high byte first: 9100 is 0x238c, so the bytes are 23 and 8c.
    data[2] = char(port >> 8);
    data[3] = char(port & 0xff);
    in6_addr address {};
    EXPECT_EQ(inet_pton(AF_INET6, literal, &address), 1);
    // inet_pton already gives the address in network order, so its 16 bytes are copied as they
    // are.
    std::memcpy(data.data() + 8, &address, 16);
    // Unlike the port, the scope ID is kept in the byte order of the machine.
    std::memcpy(data.data() + 24, &scopeID, 4);
    return data;
}

// Writes arbitrary "data" under an address class name, as a damaged or foreign archive would.
struct ForgedAddress : platform::Coding
{
    QString className;
    QVariant data;
    // The archive records this name, which makes the unarchiver build that address class from the
    // forged value.
    QString archiveClassName() const override { return className; }
    void encodeWithCoder(KeyedArchiver &coder) const override { coder.encodeValue(data, "data"); }
};

} // namespace

TEST(KRIPAddressTest, IPv4AddressFromTextAndPort)
{
    const auto address = KRIPAddress::addressWithString("192.168.1.20", 9100);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->isIPv4Address());
    EXPECT_FALSE(address->isIPv6Address());
    EXPECT_EQ(address->data(), QByteArray::fromHex("1002238cc0a801140000000000000000"));
    EXPECT_EQ(address->addressFamily(), 2);
    EXPECT_EQ(address->port(), 9100u);
    EXPECT_EQ(address->addressString(), "192.168.1.20");
    EXPECT_EQ(address->hostString(), "192.168.1.20");
    EXPECT_EQ(address->addressStringWithPort(), "192.168.1.20:9100");
    EXPECT_EQ(address->hostStringWithPort(), "192.168.1.20:9100");

    // Refused here are an IPv6 literal, a host name, three groups instead of four, a group above
    // 255, empty text and a leading space. Some classic parsers do accept the three-group form.
    for (const char *text : { "::1", "printer.local", "192.168.1", "192.168.1.256", "", " 192.168.1.20" })
        EXPECT_EQ(KRIPAddress::addressWithString(QString::fromUtf8(text), 9100), nullptr) << text;
    // A C string ends at the NUL, so a conversion that looked no further would see a valid
    // address; the whole text has to be judged.
    const QString withNul = QStringLiteral("192.168.1.20") + QChar(0) + QStringLiteral("junk");
    EXPECT_FALSE(KRIPAddress::isIPv4IPAddress(withNul));

    EXPECT_FALSE(KRIPAddress::isIPv6IPAddress("1234"));
    EXPECT_TRUE(KRIPAddress::isIPv6IPAddress("fe80::1"));
    // "::" may stand once in an address, since with two the number of zero groups in each would be
    // unknown.
    EXPECT_FALSE(KRIPAddress::isIPv6IPAddress("fe80::1::2"));

    // The classic conversion gives all ones for text that is no address.
    EXPECT_EQ(KRIPv4Address("printer.local", 1).addressString(), "255.255.255.255");
    // A default address already has its length and family bytes; port and address are zero.
    EXPECT_EQ(KRIPv4Address().data(), QByteArray::fromHex("10020000000000000000000000000000"));
}

TEST(KRIPAddressTest, AddressOfEitherFamilyFromALiteral)
{
    const auto v6 = KRIPAddress::addressWithIPString("2001:db8::7", 9100);
    ASSERT_TRUE(v6);
    EXPECT_TRUE(v6->isIPv6Address());
    EXPECT_EQ(v6->data(), ipv6Data("2001:db8::7", 9100, 0));
    // The brackets keep the colons of the address apart from the one before the port.
    EXPECT_EQ(v6->hostStringWithPort(), "[2001:db8::7]:9100");
    EXPECT_EQ(KRIPv6Address::createWithString("::1", 631)->port(), 631u);

    const auto v4 = KRIPAddress::addressWithIPString("10.0.0.9", 9100);
    ASSERT_TRUE(v4);
    EXPECT_TRUE(v4->isIPv4Address());

    // Brackets, zones and ports belong to URLs and socket texts, not to a literal.
    for (const char *text : { "[::1]", "fe80::1%eth0", "::1:9100:", "fe80::1::2", "printer.local", "", "10.0.0.256" })
        EXPECT_EQ(KRIPAddress::addressWithIPString(QString::fromUtf8(text), 9100), nullptr) << text;
    // The text before the NUL is a valid address, so this fails if the rest is cut off unseen.
    EXPECT_EQ(KRIPv6Address::createWithString(QStringLiteral("::1") + QChar(0) + QStringLiteral("junk"), 1), nullptr);
}

TEST(KRIPAddressTest, PortAndAddressTextChanges)
{
    KRIPv4Address address("10.0.0.5", 631);
    // The port field has 16 bits, so 65536 + 80 wraps round to 80.
    address.setPort(65536 + 80);
    EXPECT_EQ(address.port(), 80u);
    // Unusable text leaves the old address in place, whereas the constructor turns it into
    // 255.255.255.255.
    address.setAddressString("not an address");
    EXPECT_EQ(address.addressString(), "10.0.0.5");
    address.setAddressString("10.0.0.6");
    EXPECT_EQ(address.hostStringWithPort(), "10.0.0.6:80");

    KRIPv6Address v6;
    EXPECT_EQ(v6.addressString(), "::");
    // IPv4 text is not mapped into an IPv6 address; it is ignored and "::" stays.
    v6.setAddressString("10.0.0.6");
    EXPECT_EQ(v6.addressString(), "::");
    v6.setAddressString("2001:db8::7");
    v6.setPort(9100);
    // The port is joined with a plain colon here, and the result also reads as an address whose
    // last group is 9100. The host form below is the one that keeps them apart.
    EXPECT_EQ(v6.addressStringWithPort(), "2001:db8::7:9100");
    EXPECT_EQ(v6.hostStringWithPort(), "[2001:db8::7]:9100");
}

TEST(KRIPAddressTest, FactoriesAcceptIPv4BytesOnly)
{
    const QByteArray v4 = QByteArray::fromHex("1002238cc0a801140000000000000000");
    const QByteArray v6 = ipv6Data("fe80::1", 9100, 4);

    ASSERT_TRUE(KRIPAddress::addressWithData(v4));
    // The base class factory takes the IPv4 layout alone; IPv6 bytes go through
    // KRIPv6Address::createWithData.
    EXPECT_EQ(KRIPAddress::addressWithData(v6), nullptr);
    // The length has to be exactly 16, so both 15 and 17 bytes are refused.
    EXPECT_EQ(KRIPAddress::addressWithData(v4.left(15)), nullptr);
    EXPECT_EQ(KRIPAddress::addressWithData(v4 + '\0'), nullptr);
    QByteArray wrongFamily = v4;
    // The length is still right, so this checks the family byte by itself.
    wrongFamily[1] = 30;
    EXPECT_EQ(KRIPAddress::addressWithData(wrongFamily), nullptr);
    EXPECT_EQ(KRIPAddress::addressWithData({}), nullptr);

    const auto address = KRIPv6Address::createWithData(v6);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->isIPv6Address());
    EXPECT_EQ(address->addressFamily(), 30);
    EXPECT_EQ(KRIPv6Address::createWithData(v4), nullptr);
    // One byte short of the 28 that the IPv6 layout needs.
    EXPECT_EQ(KRIPv6Address::createWithData(v6.left(27)), nullptr);
    EXPECT_EQ(KRIPv4Address::createWithData(v6), nullptr);
}

TEST(KRIPAddressTest, LinkLocalAddressesShowTheirScope)
{
    const auto linkLocal = KRIPv6Address::createWithData(ipv6Data("fe80::1", 9100, 4));
    ASSERT_TRUE(linkLocal);
    EXPECT_EQ(linkLocal->addressString(), "fe80::1");
    // The scope ID is written as the second group, so fe80::1 with scope 4 becomes fe80:4::1. The
    // host strings use this form for link-local addresses, while addressString leaves the scope
    // out.
    EXPECT_EQ(linkLocal->addressStringWithScopeID(), "fe80:4::1");
    EXPECT_EQ(linkLocal->hostString(), "[fe80:4::1]");
    EXPECT_EQ(linkLocal->hostStringWithPort(), "[fe80:4::1]:9100");
    EXPECT_TRUE(linkLocal->description().contains("Address family: AF_INET6"));

    const auto global = KRIPv6Address::createWithData(ipv6Data("2001:db8::1", 80, 4));
    // The bytes hold scope 4 here too, but a global address is shown without it.
    EXPECT_EQ(global->hostString(), "[2001:db8::1]");
    // Only the exact fe80 group is link-local here.
    const auto nearby = KRIPv6Address::createWithData(ipv6Data("fe81::1", 80, 4));
    EXPECT_EQ(nearby->hostString(), "[fe81::1]");
}

TEST(KRIPAddressTest, CopiesAreDistinctObjectsWithTheSameBytes)
{
    const auto original = KRIPAddress::addressWithString("192.168.1.20", 9100);
    const auto copy = original->copy();
    ASSERT_TRUE(copy);
    // Compares the pointers, so it shows that a new object was made.
    EXPECT_NE(copy, original);
    // Copying through a base pointer has to keep the concrete class.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRIPv4Address>(copy));
    EXPECT_EQ(copy->data(), original->data());
    // Changing the copy must not reach the original, so the two cannot share their bytes.
    copy->setPort(161);
    EXPECT_EQ(original->port(), 9100u);

    const auto v6 = KRIPv6Address::createWithData(ipv6Data("fe80::1", 9100, 4));
    EXPECT_TRUE(std::dynamic_pointer_cast<KRIPv6Address>(v6->copy()));
}

TEST(KRIPAddressTest, ArchivesRoundTripTheConcreteClass)
{
    const auto v4 = KRIPAddress::addressWithString("192.168.1.20", 9100);
    // The base class is asked for, and the class name in the archive decides which concrete class
    // is built.
    const auto v4Back = KeyedUnarchiver::unarchiveObjectOfClass<KRIPAddress>(KeyedArchiver::archivedData(*v4));
    ASSERT_TRUE(v4Back);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRIPv4Address>(v4Back));
    EXPECT_EQ(v4Back->data(), v4->data());

    const auto v6 = KRIPv6Address::createWithData(ipv6Data("fe80::1", 9100, 4));
    const auto v6Back = KeyedUnarchiver::unarchiveObjectOfClass<KRIPAddress>(KeyedArchiver::archivedData(*v6));
    ASSERT_TRUE(v6Back);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRIPv6Address>(v6Back));
    EXPECT_EQ(v6Back->data(), v6->data());
}

TEST(KRIPAddressTest, ArchivedBytesOfTheWrongLengthOrFamilyAreRejected)
{
    const QByteArray v4 = QByteArray::fromHex("1002238cc0a801140000000000000000");
    const QByteArray v6 = ipv6Data("fe80::1", 9100, 4);
    // Each case pairs a class name with a value it must refuse: bytes cut short, 116 bytes in
    // place of 16, the other family's layout, an empty array, hex text instead of bytes, or no
    // value.
    const struct
    {
        const char *className;
        QVariant data;
    } cases[] = {
        { "KRIPv4Address", v4.left(2) },
        { "KRIPv4Address", v4.left(15) },
        { "KRIPv4Address", QByteArray(v4 + QByteArray(100, 'x')) },
        { "KRIPv4Address", v6 },
        { "KRIPv4Address", QByteArray() },
        { "KRIPv4Address", QString::fromLatin1(v4.toHex()) },
        { "KRIPv4Address", QVariant() },
        { "KRIPv6Address", v4 },
        { "KRIPv6Address", v6.left(8) },
    };
    for (const auto &c : cases) {
        ForgedAddress forged;
        forged.className = c.className;
        forged.data = c.data;
        // Refusal means a null object, not an address with some bytes filled in.
        EXPECT_EQ(KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(forged)), nullptr)
            << c.className << " " << c.data.toByteArray().toHex().constData();
    }
    // The same kind of forged archive with proper bytes is accepted, which shows that the refusals
    // above come from the data and not from the forging.
    ForgedAddress good;
    good.className = "KRIPv6Address";
    good.data = v6;
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectOfClass<KRIPv6Address>(KeyedArchiver::archivedData(good)));
}

TEST(KRIPAddressTest, BytesFromOutsideAreKeptInTheSystemsOwnForm)
{
    // A length byte and padding other than the system writes (a foreign or damaged archive) do
    // not make an endpoint's bytes differ from the same endpoint's as a reply's sender gives them.
    const QByteArray sent = KRIPv4Address(QStringLiteral("192.168.1.20"), 161).data();
    // Length byte 0 and family 2, then the port and address taken from the proper bytes, then
    // eight bytes of padding that are not zero.
    const QByteArray odd = QByteArray::fromHex("0002") + sent.mid(2, 6) + QByteArray::fromHex("000000290000006f");
    const auto v4 = KRIPAddress::addressWithData(odd);
    ASSERT_TRUE(v4);
    // The length byte is back to 16 and the padding to zero, so endpoints can be compared byte by
    // byte.
    EXPECT_EQ(v4->data(), sent);
    EXPECT_EQ(v4->addressStringWithPort(), QStringLiteral("192.168.1.20:161"));
    sockaddr_storage storage {};
    socklen_t length = 0;
    ASSERT_TRUE(v4->systemSocketAddress(&storage, &length));
    // A trip through the system structure gives the same bytes again, as for the sender of a
    // reply.
    EXPECT_EQ(KRIPAddress::dataFromSystemSocketAddress(reinterpret_cast<sockaddr *>(&storage), length), sent);

    const QByteArray v6 = ipv6Data("2001:db8::1", 631, 0);
    QByteArray oddV6 = v6;
    // Spoils the length byte alone; the result has to show 28 there again.
    oddV6[0] = char(0x7f);
    const auto address = KRIPv6Address::createWithData(oddV6);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->data(), v6);
}

TEST(KRIPAddressTest, ConvertsToAndFromSystemSocketAddresses)
{
    // A real socket bound on loopback: its name converts to our bytes and back.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    // Port 0 lets the system pick a free port, so the test cannot collide with a port in use. That
    // is why a nonzero port is expected after the bind.
    const auto loopback = KRIPAddress::addressWithString("127.0.0.1", 0);
    sockaddr_storage storage {};
    socklen_t length = 0;
    ASSERT_TRUE(loopback->systemSocketAddress(&storage, &length));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&storage), length), 0);
    sockaddr_storage bound {};
    // getsockname reads the room available from this variable and writes the real length back into
    // it.
    socklen_t boundLength = sizeof bound;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &boundLength), 0);
    // The name has been copied into bound, so the socket is no longer needed.
    close(fd);

    const auto address = KRIPAddress::addressWithData(
        KRIPAddress::dataFromSystemSocketAddress(reinterpret_cast<sockaddr *>(&bound), boundLength));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->addressString(), "127.0.0.1");
    EXPECT_NE(address->port(), 0u);
    // sin_port is in network order and has to be swapped before it is compared with port().
    EXPECT_EQ(address->port(), ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port));

    // IPv6 keeps port, address and scope ID.
    const QByteArray v6 = ipv6Data("fe80::1", 9100, 4);
    const auto linkLocal = KRIPv6Address::createWithData(v6);
    ASSERT_TRUE(linkLocal->systemSocketAddress(&storage, &length));
    // The length is that of the IPv6 structure, not of the larger storage it was written to.
    ASSERT_EQ(length, socklen_t(sizeof(sockaddr_in6)));
    const auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    // This is the system's own AF_INET6, which need not be the 30 kept in the stored bytes.
    EXPECT_EQ(in6->sin6_family, AF_INET6);
    EXPECT_EQ(ntohs(in6->sin6_port), 9100);
    EXPECT_EQ(in6->sin6_scope_id, 4u);
    EXPECT_EQ(KRIPAddress::dataFromSystemSocketAddress(reinterpret_cast<sockaddr *>(&storage), length), v6);

    // Short structures and other families give no bytes.
    EXPECT_TRUE(KRIPAddress::dataFromSystemSocketAddress(reinterpret_cast<sockaddr *>(&storage), 8).isEmpty());
    // A family that is neither IPv4 nor IPv6 has no stored form, so the result is empty.
    sockaddr local {};
    local.sa_family = AF_UNIX;
    EXPECT_TRUE(KRIPAddress::dataFromSystemSocketAddress(&local, sizeof local).isEmpty());
    EXPECT_TRUE(KRIPAddress::dataFromSystemSocketAddress(nullptr, 0).isEmpty());
}
