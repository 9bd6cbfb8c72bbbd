#pragma once

// The figures the application's benchmarks print: one line "KIND: NAME VALUE UNIT" each.

#include "platform/ui/Animation.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <cstdio>

namespace benchfigures {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline void print(const char *kind, const char *name, double value, const char *unit)
{
    std::printf("%s: %s %.0f %s\n", kind, name, value, unit);
    std::fflush(stdout);
}

// The resident memory now, in MiB.
inline void printMemory(const char *kind, const char *name)
{
    print(kind, name, statusKiB("VmRSS:") / 1024.0, "MiB");
}

// The roads run transitions at once; ORVIO_BENCH_ANIMATIONS=1 draws them frame by frame, as a person
// sees them. Called after the device is set up.
inline void chooseAnimations(const char *kind)
{
    const bool animated = qEnvironmentVariableIntValue("ORVIO_BENCH_ANIMATIONS") != 0;
    if (animated)
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
    std::printf("%s: animations %s\n", kind, animated ? "drawn" : "at-once");
    std::fflush(stdout);
}

} // namespace benchfigures
