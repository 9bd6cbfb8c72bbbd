#include "GBSNMPMessage.h"
#include "GBSNMPDecoder.h"
#include "GBSNMPEncoder.h"
#include "GBSNMPResponce.h"

#include "foundation/KRIPv4Address.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray intElement(qint64 value, quint8 type = GBSNMPTag::Integer)
{
    GBSNMPEncoder encoder;
    EXPECT_TRUE(encoder.encodeIntValue(value, type));
    return encoder.data();
}

const QByteArray sender = KRIPv4Address(QStringLiteral("127.0.0.1"), 161).data();

// A GetResponse with the bindings given as raw bytes (each a whole SEQUENCE).
QByteArray responseWithBindings(const QByteArray &bindings, qint64 requestID = 7, qint64 errorStatus = 0)
{
    GBSNMPEncoder list;
    list.appendData(bindings, GBSNMPTag::Sequence);
    GBSNMPEncoder pdu;
    pdu.encodeIntValue(requestID, GBSNMPTag::Integer);
    pdu.encodeIntValue(errorStatus, GBSNMPTag::Integer);
    pdu.encodeIntValue(0, GBSNMPTag::Integer);
    pdu.appendData(list.data());
    GBSNMPEncoder message;
    message.encodeIntValue(0, GBSNMPTag::Integer);
    message.encodeStringValue(QStringLiteral("public"), GBSNMPTag::OctetString);
    message.appendData(pdu.data(), GBSNMPTag::GetResponse);
    GBSNMPEncoder outer;
    outer.appendData(message.data(), GBSNMPTag::Sequence);
    return outer.data();
}

QByteArray binding(const QString &oid, const QByteArray &value)
{
    GBSNMPEncoder inner;
    EXPECT_TRUE(inner.encodeOIDValue(oid, GBSNMPTag::ObjectIdentifier));
    inner.appendData(value);
    GBSNMPEncoder outer;
    outer.appendData(inner.data(), GBSNMPTag::Sequence);
    return outer.data();
}

} // namespace

TEST(GBSNMPMessageTest, GetRequestIsWrittenByteForByte)
{
    const auto message = GBSNMPMessage::messageForGetRequestWithOID(QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"));
    EXPECT_EQ(message->encode(),
        hex("30 29 02 01 00 04 06 70 75 62 6C 69 63 A0 1C 02 01 00 02 01 00 02 01 00 30 11 30 0F"
            "06 0B 2B 06 01 02 01 19 03 02 01 05 01 05 00"));
    // The same request with an ID and as GETNEXT differs only in those bytes.
    const QByteArray next
        = GBSNMPMessage::messageForGetNextRequestWithOID(QStringLiteral("1.3.6.1.2.1.25.3.2.1.5.1"), 0x12345)->encode();
    EXPECT_EQ(next.left(15), hex("30 2B 02 01 00 04 06 70 75 62 6C 69 63 A1 1E"));
    EXPECT_EQ(next.mid(15, 5), hex("02 03 01 23 45"));

    // Octet strings are 7-bit ASCII; other text goes out empty.
    GBSNMPEncoder ascii;
    EXPECT_TRUE(ascii.encodeStringValue(QStringLiteral("pub"), GBSNMPTag::OctetString));
    EXPECT_TRUE(ascii.encodeStringValue(QString::fromUtf8("caf\u00e9"), GBSNMPTag::OctetString));
    EXPECT_EQ(ascii.data(), hex("04 03 70 75 62 04 00"));
}

TEST(GBSNMPMessageTest, IntegersUseTheShortestTwosComplement)
{
    const struct
    {
        qint64 value;
        quint8 type;
        const char *bytes;
    } cases[] = {
        { 0, GBSNMPTag::Integer, "02 01 00" },
        { 127, GBSNMPTag::Integer, "02 01 7F" },
        { 128, GBSNMPTag::Integer, "02 02 00 80" },
        { -1, GBSNMPTag::Integer, "02 01 FF" },
        { -128, GBSNMPTag::Integer, "02 01 80" },
        { -129, GBSNMPTag::Integer, "02 02 FF 7F" },
        { 12345, GBSNMPTag::Integer, "02 02 30 39" },
        { INT32_MAX, GBSNMPTag::Integer, "02 04 7F FF FF FF" },
        { INT32_MIN, GBSNMPTag::Integer, "02 04 80 00 00 00" },
        { 0xFFFFFFFFll, GBSNMPTag::Gauge32, "42 05 00 FF FF FF FF" },
        { 0x80000000ll, GBSNMPTag::Counter32, "41 05 00 80 00 00 00" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(intElement(c.value, c.type), hex(c.bytes));
        GBSNMPDecoder decoder(hex(c.bytes));
        quint8 tag = 0;
        int length = 0;
        ASSERT_TRUE(decoder.decodeHeaderAndGetType(&tag, &length));
        // Received integers of every tag are 1 to 4 bytes: the five-byte unsigned ones are refused.
        const auto decoded = decoder.decodeIntegerOfLength(length);
        if (length > 4) {
            EXPECT_FALSE(decoded);
            continue;
        }
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.value);
    }
    GBSNMPEncoder encoder;
    EXPECT_FALSE(encoder.encodeIntValue(qint64(INT32_MAX) + 1, GBSNMPTag::Integer));
    EXPECT_FALSE(encoder.encodeIntValue(-1, GBSNMPTag::Gauge32));
    EXPECT_FALSE(encoder.encodeIntValue(0x100000000ll, GBSNMPTag::Counter32));
    EXPECT_TRUE(encoder.data().isEmpty());

    // Five content bytes are refused, and so is none.
    for (const char *bytes : { "05 00 00 00 00 01", "00", "06 00 00 00 00 00 01" }) {
        GBSNMPDecoder decoder(hex(bytes));
        const int length = quint8(hex(bytes).at(0));
        decoder.skipData(1);
        EXPECT_FALSE(decoder.decodeIntegerOfLength(length)) << bytes;
    }
}

TEST(GBSNMPMessageTest, ObjectIdentifiersRoundTrip)
{
    const struct
    {
        const char *text;
        const char *content;
    } cases[] = {
        { "1.3", "2B" },
        { "1.3.6.1.2.1.43.11.1.1.6.1.1", "2B 06 01 02 01 2B 0B 01 01 06 01 01" },
        { "1.3.6.1.4.1.47819.2.3", "2B 06 01 04 01 82 F5 4B 02 03" },
        { "0.0", "00" },
        { "2.999.3", "88 37 03" },
        { "1.3.127.128.16383.16384.2097151.2097152.268435455.4294967295",
            "2B 7F 81 00 FF 7F 81 80 00 FF FF 7F 81 80 80 00 FF FF FF 7F 8F FF FF FF 7F" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GBSNMPEncoder::OIDContent(QString::fromLatin1(c.text)), hex(c.content));
        GBSNMPDecoder decoder(hex(c.content));
        const auto text = decoder.decodeOIDOfLength(int(hex(c.content).size()));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, QString::fromLatin1(c.text));
    }
    // One leading dot is allowed; a text without a dot is the single byte 0; everything else that
    // is not dotted decimal is refused, and no text writes nothing.
    EXPECT_EQ(GBSNMPEncoder::OIDContent(QStringLiteral(".1.3.6")), hex("2B 06"));
    EXPECT_EQ(GBSNMPEncoder::OIDContent(QStringLiteral("5")), hex("00"));
    EXPECT_TRUE(GBSNMPEncoder::OIDContent(QString()).isEmpty());
    for (const char *bad : { "1..3", "1.3.", "1.3.x", "3.1", "1.40", "1.3.4294967296", "-1.3", "1. 3" })
        EXPECT_TRUE(GBSNMPEncoder::OIDContent(QString::fromLatin1(bad)).isEmpty()) << bad;
    // The content's last byte ends the last subidentifier even with its high bit set.
    GBSNMPDecoder open(hex("2B 86"));
    EXPECT_EQ(open.decodeOIDOfLength(2), QStringLiteral("1.3.6"));
    // A subidentifier beyond 32 bits does not decode.
    for (const char *bad : { "2B 90 80 80 80 00", "2B 8F FF FF FF FF 7F" }) {
        GBSNMPDecoder decoder(hex(bad));
        EXPECT_FALSE(decoder.decodeOIDOfLength(int(hex(bad).size()))) << bad;
    }
}

TEST(GBSNMPMessageTest, SetRequestWritesOnlyIntegerBindings)
{
    auto message = GBSNMPMessage::messageForSetRequest(3);
    message->variablesList()->addVariable(
        std::make_shared<GBSNMPVariable>(QStringLiteral("1.3.6.1.4.1.47819.1.1.0"), GBSNMPTag::Integer, 4));
    EXPECT_EQ(message->encode(),
        hex("30 2A 02 01 00 04 06 70 75 62 6C 69 63 A3 1D 02 01 03 02 01 00 02 01 00"
            "30 12 30 10 06 0B 2B 06 01 04 01 82 F5 4B 01 01 00 02 01 04"));
    auto empty = GBSNMPMessage::messageForSetRequest();
    empty->variablesList()->addVariable(
        std::make_shared<GBSNMPVariable>(QStringLiteral("1.3.6.1"), GBSNMPTag::OctetString, QStringLiteral("x")));
    // No binding list element at all when nothing can be written.
    EXPECT_EQ(empty->encode(), hex("30 16 02 01 00 04 06 70 75 62 6C 69 63 A3 09 02 01 00 02 01 00 02 01 00"));
}

TEST(GBSNMPMessageTest, ResponseValuesAreReadByTheBitsOfTheirTag)
{
    QByteArray bindings;
    bindings += binding(QStringLiteral("1.3.6.1.1"), hex("02 01 FF"));
    bindings += binding(QStringLiteral("1.3.6.1.2"), hex("04 04 00 00 80 FF"));
    bindings += binding(QStringLiteral("1.3.6.1.3"), hex("04 00")); // kept: an empty cell of a walk
    bindings += binding(QStringLiteral("1.3.6.1.4"), hex("05 00")); // kept: an error answer's echo
    bindings += binding(QStringLiteral("1.3.6.1.5"), hex("41 01 05")); // Counter32: no bit 0x02 or 0x04
    bindings += binding(QStringLiteral("1.3.6.1.6"), hex("42 02 00 80")); // Gauge32: bit 0x02
    bindings += binding(QStringLiteral("1.3.6.1.7"), hex("43 02 00 80")); // TimeTicks: bit 0x02
    bindings += binding(QStringLiteral("1.3.6.1.8"), hex("40 04 0A 01 02 03")); // IpAddress: no bit
    bindings += binding(QStringLiteral("1.3.6.1.9"), hex("06 03 2B 06 01")); // OID: bit 0x04, raw text
    bindings += binding(QStringLiteral("1.3.6.1.10"), hex("44 01 41")); // Opaque: bit 0x04, text
    bindings += binding(QStringLiteral("1.3.6.1.11"), hex("02 05 00 00 00 00 01")); // too long
    bindings += binding(QStringLiteral("1.3.6.1.12"), hex("02 02 00 80"));
    bindings += binding(QStringLiteral("1.3.6.1.13"), hex("42 05 00 FF FF FF FF")); // five bytes
    const auto responces = GBSNMPResponce::responcesListWithData(responseWithBindings(bindings), sender);
    ASSERT_EQ(responces.size(), 9);
    const struct
    {
        const char *oid;
        QVariant value;
        qint32 type;
    } expected[] = {
        { "1.3.6.1.1", qint64(-1), GBSNMPValueTypeInteger },
        { "1.3.6.1.2", QString::fromLatin1("\0\0\x80\xFF", 4), GBSNMPValueTypeOctetString },
        { "1.3.6.1.3", QString(""), GBSNMPValueTypeOctetString },
        { "1.3.6.1.4", QVariant(), GBSNMPValueTypeNull },
        { "1.3.6.1.6", qint64(128), GBSNMPValueTypeOther },
        { "1.3.6.1.7", qint64(128), GBSNMPValueTypeOther },
        { "1.3.6.1.9", QString::fromLatin1("\x2B\x06\x01", 3), GBSNMPValueTypeObjectIdentifier },
        { "1.3.6.1.10", QString("A"), GBSNMPValueTypeOther },
        { "1.3.6.1.12", qint64(128), GBSNMPValueTypeInteger },
    };
    for (int i = 0; i < responces.size(); ++i) {
        SCOPED_TRACE(expected[i].oid);
        EXPECT_EQ(responces[i]->OID(), QString::fromLatin1(expected[i].oid));
        EXPECT_EQ(responces[i]->value(), expected[i].value);
        EXPECT_EQ(responces[i]->valueType(), expected[i].type);
        EXPECT_EQ(responces[i]->address(), sender);
        EXPECT_EQ(responces[i]->requestID(), 7);
        EXPECT_EQ(responces[i]->command(), GBSNMPTag::GetResponse);
    }
    // The octet string keeps every byte as a character code 0 to 255.
    const QString mask = responces[1]->value().toString();
    ASSERT_EQ(mask.size(), 4);
    EXPECT_EQ(mask.at(2).unicode(), 0x80);
    EXPECT_EQ(mask.at(3).unicode(), 0xFF);
}

TEST(GBSNMPMessageTest, MalformedDatagramsGiveNoResponses)
{
    const QByteArray good = responseWithBindings(binding(QStringLiteral("1.3.6.1.1"), hex("02 01 05")));
    ASSERT_EQ(GBSNMPResponce::responcesListWithData(good, sender).size(), 1);
    EXPECT_TRUE(GBSNMPResponce::responcesListWithData(good, QByteArray()).isEmpty());

    QList<QByteArray> bad;
    // Every truncation of a good message.
    for (int size = 0; size < good.size(); ++size)
        bad.append(good.left(size));
    auto patched = [&](int index, char byte) {
        QByteArray data = good;
        data[index] = byte;
        return data;
    };
    bad.append(patched(0, char(0x02))); // message tag without a constructed-sequence bit
    bad.append(patched(2, char(0x04))); // version tag without the integer bit
    bad.append(patched(4, char(0x02))); // version 2
    bad.append(patched(5, char(0x02))); // community tag without the octet-string bit
    bad += hex("30 84 FF FF FF FF 02 01 00"); // huge long-form length
    bad += hex("30 85 00 00 00 00 05"); // five length bytes
    bad += hex("30 80 02 01 00 00 00"); // indefinite length
    bad += hex("1F 01 00"); // multi-byte tag
    bad += hex("30 0B 02 01 00 04 00 A2 04 02 01 00"); // empty community
    bad += hex("30 0E 02 01 00 04 01 70 A2 06 02 01 00 02 01"); // PDU cut inside its fields
    for (const QByteArray &data : bad) {
        EXPECT_TRUE(GBSNMPResponce::responcesListWithData(data, sender).isEmpty()) << data.toHex(' ').toStdString();
        // A message cut inside its only binding still decodes, without variables.
        if (const auto message = GBSNMPMessage::messageWithData(data)) {
            EXPECT_EQ(message->variablesList()->variables().size(), 0) << data.toHex(' ').toStdString();
        }
    }
    for (const QByteArray &data : { patched(0, char(0x02)), patched(2, char(0x04)), patched(4, char(0x02)),
             patched(5, char(0x02)), bad.at(bad.size() - 1) })
        EXPECT_FALSE(GBSNMPMessage::messageWithData(data)) << data.toHex(' ').toStdString();
    // A PDU without a variable-binding list (as a SET with nothing to write goes out) is no
    // message to read.
    EXPECT_FALSE(GBSNMPMessage::messageWithData(
        hex("30 16 02 01 00 04 06 70 75 62 6C 69 63 A2 09 02 01 00 02 01 00 02 01 00")));

    // A broken binding is dropped and the others kept.
    QByteArray bindings = binding(QStringLiteral("1.3.6.1.1"), hex("02 01 01"));
    bindings += hex("30 05 04 03 2B 06 01"); // OID of the wrong tag
    bindings += hex("31 03 02 01 00"); // binding not a SEQUENCE
    bindings += binding(QStringLiteral("1.3.6.1.2"), hex("02 00")); // integer of no bytes
    bindings += binding(QStringLiteral("1.3.6.1.3"), hex("02 01 03"));
    const auto responces = GBSNMPResponce::responcesListWithData(responseWithBindings(bindings), sender);
    ASSERT_EQ(responces.size(), 2);
    EXPECT_EQ(responces[0]->value(), qint64(1));
    EXPECT_EQ(responces[1]->value(), qint64(3));
}

// How a received message is read: tags by their bits, lengths of the enclosing elements not
// enforced, error fields that are no integer taken as 0.
TEST(GBSNMPMessageTest, ReceivedMessagesAreReadLeniently)
{
    const QByteArray good = responseWithBindings(binding(QStringLiteral("1.3.6.1.1"), hex("02 01 05")), 7, 2);
    auto patched = [&](int index, char byte) {
        QByteArray data = good;
        data[index] = byte;
        return data;
    };
    const int listAt = int(good.indexOf(hex("30 0B 30 09")));
    ASSERT_GT(listAt, 0);
    const struct
    {
        const char *what;
        QByteArray data;
        qint64 command;
        qint64 errorStatus;
    } cases[] = {
        { "message tag 0x31", patched(0, char(0x31)), GBSNMPTag::GetResponse, 2 },
        { "message length past the end", patched(1, char(0x7F)), GBSNMPTag::GetResponse, 2 },
        { "version -1", patched(4, char(0xFF)), GBSNMPTag::GetResponse, 2 },
        { "PDU tag 0x30", patched(13, char(0x30)), 0x30, 2 },
        { "PDU length past the end", patched(14, char(0x7F)), GBSNMPTag::GetResponse, 2 },
        { "binding list longer than what is left", patched(listAt + 1, char(0x0C)), GBSNMPTag::GetResponse, 2 },
        { "error status tagged 0x06", patched(good.indexOf(hex("02 01 02")), char(0x06)), GBSNMPTag::GetResponse, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto responces = GBSNMPResponce::responcesListWithData(c.data, sender);
        ASSERT_EQ(responces.size(), 1);
        EXPECT_EQ(responces[0]->OID(), QStringLiteral("1.3.6.1.1"));
        EXPECT_EQ(responces[0]->value(), qint64(5));
        EXPECT_EQ(responces[0]->command(), c.command);
        EXPECT_EQ(responces[0]->errorStatus(), c.errorStatus);
    }
    // The fields of a binding follow one another: a binding that states too short a length is
    // read whole, and the next one after it.
    {
        QByteArray bindings = binding(QStringLiteral("1.3.6.1.1"), hex("02 01 05"));
        bindings[1] = char(0x03);
        bindings += binding(QStringLiteral("1.3.6.1.2"), hex("02 01 06"));
        const auto responces = GBSNMPResponce::responcesListWithData(responseWithBindings(bindings), sender);
        ASSERT_EQ(responces.size(), 2);
        EXPECT_EQ(responces[0]->value(), qint64(5));
        EXPECT_EQ(responces[1]->OID(), QStringLiteral("1.3.6.1.2"));
    }
    // A list that states more than is left gives at most its first binding.
    {
        QByteArray data = responseWithBindings(binding(QStringLiteral("1.3.6.1.1"), hex("02 01 05"))
            + binding(QStringLiteral("1.3.6.1.2"), hex("02 01 06")));
        const int at = int(data.indexOf(hex("30 16 30 09")));
        ASSERT_GT(at, 0);
        data[at + 1] = char(0x17);
        const auto responces = GBSNMPResponce::responcesListWithData(data, sender);
        ASSERT_EQ(responces.size(), 1);
        EXPECT_EQ(responces[0]->OID(), QStringLiteral("1.3.6.1.1"));
    }

    // An error status of five bytes, or of none, counts as 0; the rest of the message is read.
    for (const char *status : { "02 05 00 00 00 00 02", "02 00" }) {
        QByteArray data = good;
        const int at = int(data.indexOf(hex("02 01 02")));
        data.replace(at, 3, hex(status));
        data[1] = char(data.size() - 2);
        data[14] = char(data[14] + hex(status).size() - 3);
        const auto responces = GBSNMPResponce::responcesListWithData(data, sender);
        ASSERT_EQ(responces.size(), 1) << status;
        EXPECT_EQ(responces[0]->errorStatus(), 0) << status;
        EXPECT_EQ(responces[0]->value(), qint64(5)) << status;
    }
}

TEST(GBSNMPMessageTest, DecoderReadsStopAtTheEnd)
{
    EXPECT_FALSE(GBSNMPDecoder::decoderWithData(QByteArray()));
    GBSNMPDecoder decoder(hex("01 02 03"));
    EXPECT_EQ(decoder.read(2), hex("01 02"));
    EXPECT_EQ(decoder.bytesLeft(), 1);
    EXPECT_FALSE(decoder.read(2));
    EXPECT_EQ(decoder.bytesLeft(), 0);
    EXPECT_EQ(decoder.currentData(), decoder.endData());
    decoder.skipData(10);
    EXPECT_EQ(decoder.currentData(), 3);
    EXPECT_FALSE(decoder.read(-1));
}
