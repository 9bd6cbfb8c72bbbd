#pragma once

#include <cstdint>

namespace trak {

// The kit's one set of status codes. 0 is success, a positive value an error that callers pass
// upward at once, a negative value a warning that lets the work go on.
enum KitStatus : int32_t {
    StatusOk = 0,
    StatusCancelled = 1,
    StatusSystemError = 2,
    StatusOutOfMemory = 3,
    StatusNoPrinter = 4,
    StatusScaleTooLarge = 5,
    StatusUnsupportedDevice = 16,
    StatusNotImplemented = 22,
    StatusNoInputWidth = 24,
    StatusOutputTooWide = 25,
    StatusInputTooWide = 26,
    StatusNoDeviceInput = 32,
    StatusNoDeviceID = 33,

    WarnModeDiffers = -1,
    WarnNoFullBleed = -6,
    WarnFullBleedThreeSides = -7,
    WarnPaperReplaced = -8,
    WarnBadMediaSource = -9,
    WarnFullBleedKind5 = -30,
    WarnFullBleedKind2 = -31,
};

// Stops the process: only a programming error inside the kit can get here.
[[noreturn]] void KitAssertFailed(const char *function, const char *file, const char *expression);

} // namespace trak

#define TRAK_ASSERT(condition, text)                                                                                   \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::trak::KitAssertFailed(__func__, __FILE__, text);                                                         \
    } while (false)
