#pragma once

// Qt is not built with ThreadSanitizer, so hand-offs made inside Qt (posted events, thread pools)
// are invisible to it. These marks tell it about them; they cost nothing in ordinary builds.
// (Build with -DORVIO_TSAN=ON in a folder of its own; the test entry suppresses what Qt allocates
// and frees on different threads.)
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform::tsan {

// Everything this thread did before release(key) happens before whatever another thread does
// after a later acquire(key).
inline void release(const void *key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(key));
#else
    (void)key;
#endif
}

inline void acquire(const void *key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(key));
#else
    (void)key;
#endif
}

} // namespace platform::tsan
