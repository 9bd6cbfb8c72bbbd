/*
 * Prints the failed assertion to stderr, then aborts without unwinding, so no destructors run.
 */
#include "KitStatus.h"

#include <cstdio>
#include <cstdlib>

namespace trak {

void KitAssertFailed(const char *function, const char *file, const char *expression)
{
    std::fprintf(stderr, "trak: assertion failed in %s (%s): %s\n", function, file, expression);
    std::abort();
}

} // namespace trak
