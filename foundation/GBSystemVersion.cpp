#include "GBSystemVersion.h"

#include "platform/Device.h"

#include <QtCore/QStringList>

#include <atomic>

namespace {

// The leading integer of a part ("3beta" gives 3); 0 when there is none or it is negative.
quint64 leadingValue(const QString &part)
{
    const QString trimmed = part.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && trimmed.at(end) == QLatin1Char('+'))
        ++end;
    quint64 value = 0;
    for (; end < trimmed.size() && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 128; ++end) {
        value = value * 10 + quint64(trimmed.at(end).unicode() - '0');
        if (value > 1000000)
            return 1000000; // far beyond any real version; keeps the sum from overflowing
    }
    return value;
}

quint64 versionFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint64 version = leadingValue(parts.value(0)) * 10000;
    if (parts.size() > 1)
        version += leadingValue(parts.at(1)) * 100;
    if (parts.size() > 2)
        version += leadingValue(parts.at(2));
    return version;
}

} // namespace

quint64 GBSystemVersion::version()
{
    // Two first callers at once store the same value.
    static std::atomic<quint64> cached { 0 };
    static std::atomic<quint64> cachedGeneration { 0 };
    platform::Device &device = platform::Device::current();
    const quint64 generation = device.generation();
    if (cached.load() != 0 && cachedGeneration.load() == generation)
        return cached.load();
    const quint64 value = versionFromText(device.systemVersion());
    cached.store(value);
    cachedGeneration.store(generation);
    return value;
}
