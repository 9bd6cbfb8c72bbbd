// Feeds arbitrary bytes to the IPP message decoder. Malformed input must give no message, never a
// crash or a hang; whatever decodes must describe itself and write back without failing hard.
#include "Spoolcraft/PrintService/protocols/IPPMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto message = IPPMessage::initWithDataRepresentation(bytes);
    if (!message)
        return 0;
    (void)message->description();
    (void)message->allNamedValues();
    const QByteArray written = message->dataRepresentation();
    if (!written.isEmpty())
        (void)IPPMessage::initWithDataRepresentation(written);
    return 0;
}
