// Feeds arbitrary datagrams to the SNMP message decoder and the BER primitives: every input must
// end in a message or nothing, never a read past the data or a crash.
#include "GBSNMPDecoder.h"
#include "GBSNMPMessage.h"
#include "GBSNMPResponce.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray sender = QByteArray::fromHex("1002 00a1 7f000001 0000000000000000");

    if (const auto message = GBSNMPMessage::messageWithData(bytes)) {
        for (const auto &variable : *message->variablesList())
            (void)variable->encode();
        (void)message->encode();
    }
    for (const auto &responce : GBSNMPResponce::responcesListWithData(bytes, sender))
        (void)responce->description();

    // The primitives on their own, each over the whole input.
    GBSNMPDecoder decoder(bytes);
    quint8 tag = 0;
    int length = 0;
    while (decoder.bytesLeft() > 0) {
        if (!decoder.decodeHeaderAndGetType(&tag, &length)) {
            decoder.skipData(1);
            continue;
        }
        switch (tag % 3) {
        case 0:
            (void)decoder.decodeIntegerOfLength(length);
            break;
        case 1:
            (void)decoder.decodeOIDOfLength(length);
            break;
        default:
            (void)decoder.decodeStringOfLength(length);
            break;
        }
    }
    return 0;
}
