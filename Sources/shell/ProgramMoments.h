#pragma once

namespace platform::ui {
class Window;
}

// The moments of a start, for a benchmark to read: with the environment variable ORVIO_MOMENTS set
// (to anything but empty or 0), each moment writes one line "orvio-moment NAME MICROSECONDS" to the
// error output, the time read on the system's monotonic clock (CLOCK_MONOTONIC), so that the
// program that started this one can subtract its own reading before the start. Without the
// variable nothing is watched and nothing is written.
class ProgramMoments
{
public:
    static bool enabled();
    // Writes the moment's line, once per name ("main": the program's main function has begun).
    static void report(const char *name);
    // Watches the started window and the printers: "first-frame" once the window has drawn its
    // first frame, "printer-listed" once the printer list holds a printer, "printer-current" once a
    // printer is the current one (the home screen shows it).
    static void watchStart(platform::ui::Window &window);
};
