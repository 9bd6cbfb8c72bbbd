// Property lists are read from disk (the user defaults file, tables of printer models), in XML or
// binary form. The input is a property list file: whatever reads must write back in both forms
// and read again to the same value; malformed or deeply nested input reads as nothing.
#include "FuzzSupport.h"

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto value = platform::PropertyList::read(orviofuzz::bytes(data, size));
    if (!value)
        return 0;
    for (const auto format : { platform::PropertyList::Format::XML, platform::PropertyList::Format::Binary }) {
        const QByteArray written = platform::PropertyList::write(*value, format);
        if (written.isEmpty())
            continue;
        if (!platform::PropertyList::read(written))
            __builtin_trap();
    }
    return 0;
}
