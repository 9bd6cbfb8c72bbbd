// Keyed archives are read back from files on disk (saved printers, favourites, print settings,
// cached printer answers), which anything with access to the user's folder can change. The input
// is an archive: it is read with every archived class of the print path registered, and whatever
// it yields is written and read again. A damaged archive must read as absent, never as a crash,
// and no nesting may exhaust the stack.
#include "FuzzSupport.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

// Links the libraries whose classes register themselves for unarchiving.
#include "TRAKPrintService.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    // The raster library registers its classes when it is loaded; make sure it is.
    (void)&TRAKPrintService::registerClass;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto object = platform::KeyedUnarchiver::unarchiveObject(orviofuzz::bytes(data, size));
    if (!object)
        return 0;
    // What was read must write, and read again as an object of the same class.
    const QByteArray written = platform::KeyedArchiver::archivedData(*object);
    const auto again = platform::KeyedUnarchiver::unarchiveObject(written);
    if (!again || again->archiveClassName() != object->archiveClassName())
        __builtin_trap();
    return 0;
}
